#pragma once
// Reads the plain BIFF2 record stream this program writes (and that of its earlier versions, which
// carried no code page record): text, integer, number, boolean and error cells, and the cached results
// of formulas; other records are passed over.
#include <QIODevice>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

namespace sheet {

struct Biff2Cell {
    enum class Kind { Label, Integer, Number, Boolean, Error };
    quint16 row = 0;
    quint16 column = 0;
    Kind kind = Kind::Label;
    // QString for a label (and an error's text such as "#DIV/0!"), int for an integer, double for a
    // number, bool for a boolean
    QVariant value;
};

// Cells one by one, in file order. Throws text::FileError naming the file when it cannot be read
// or is not such a stream.
class Biff2Reader {
  public:
    explicit Biff2Reader(const QString& fileName);
    // Reads from an open device; `fileName` names it in messages.
    Biff2Reader(QIODevice* device, const QString& fileName);
    ~Biff2Reader();
    bool next(Biff2Cell& cell); // false after EOF
    quint16 codePage() const { return codePage_; }
    quint16 rowBound() const { return rowBound_; } // last row + 1 from DIMENSIONS
    quint16 columnBound() const { return columnBound_; }
    bool sawEof() const { return sawEof_; }

    // The stream starts with a BOF this reader takes (0x0009, or 0x0809 saying worksheet).
    static bool looksLikeBiff2(const QByteArray& head);

  private:
    void start();
    // The body stays valid until the next record is read.
    bool readRecord(quint16& id, const char*& body, int& length);
    [[noreturn]] void fail(const QString& reason) const;
    QString decode(const char* bytes, int size) const;

    QString fileName_;
    std::unique_ptr<QIODevice> owned_;
    QIODevice* device_ = nullptr;
    quint16 codePage_ = 0;
    quint16 rowBound_ = 0;
    quint16 columnBound_ = 0;
    bool sawEof_ = false;
    // Records are cut from blocks read ahead: a read of the device for each record cost more than the rest.
    QByteArray buffer_;
    qsizetype at_ = 0;
};

// The whole sheet as rows of values; cells never written are invalid QVariants.
struct Biff2Sheet {
    quint16 codePage = 0;
    quint16 rowBound = 0;
    quint16 columnBound = 0;
    bool complete = false; // ended by an EOF record
    QVector<QVector<QVariant>> rows;
    QVector<QVector<Biff2Cell::Kind>> kinds;
};
Biff2Sheet readBiff2(const QString& fileName);

} // namespace sheet
