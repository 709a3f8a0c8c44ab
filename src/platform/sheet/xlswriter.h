#pragma once
// A bare BIFF2 worksheet record stream (BOF, DIMENSIONS, cells, EOF), written straight to the file
// through one buffer, so memory stays flat however many rows go out.
#include <QFlags>
#include <QSaveFile>
#include <QString>
#include <QStringView>
#include <array>
#include <memory>

namespace sheet {

enum class CellAttribute {
    Hidden = 0x001,
    Locked = 0x002,
    Shaded = 0x004,
    BottomBorder = 0x008,
    TopBorder = 0x010,
    RightBorder = 0x020,
    LeftBorder = 0x040,
    LeftAligned = 0x080,
    Centred = 0x100,
    RightAligned = 0x200,
    Fill = 0x400,
};
Q_DECLARE_FLAGS(CellAttributes, CellAttribute)
Q_DECLARE_OPERATORS_FOR_FLAGS(CellAttributes)

// Writes to a temporary file beside the target; commit() renames it over the target. Until then (and
// when anything fails) an earlier file of that name stays as it was. Failures throw text::FileError
// naming the file and the system's reason.
class TXLSWriter {
  public:
    static constexpr quint16 GbkCodePage = 936;
    static constexpr int LabelBytes = 255;

    explicit TXLSWriter(const QString& fileName);
    ~TXLSWriter();
    TXLSWriter(const TXLSWriter&) = delete;
    TXLSWriter& operator=(const TXLSWriter&) = delete;

    quint16 MaxCols = 100;
    quint16 MaxRows = 1000;

    void WriteBOF();
    void WriteDimension();
    // Without it readers take the GBK text for the reader's own code page.
    void WriteCodePage(quint16 codePage = GbkCodePage);
    // GBK (GB18030 where GBK has no code), cut to 255 bytes on a character boundary. True when the
    // text was cut.
    bool WriteStringCell(quint16 row, quint16 column, CellAttributes attributes, QStringView text);
    bool WriteStringCellUtf8(quint16 row, quint16 column, CellAttributes attributes, const char* utf8,
                             qsizetype size);
    // An INTEGER record holds 0..65535; any other value goes out as a NUMBER with its exact value.
    void WriteIntegerCell(quint16 row, quint16 column, CellAttributes attributes, qint64 value);
    void WriteNumberCell(quint16 row, quint16 column, CellAttributes attributes, double value);
    void WriteEOF();
    // Writes DIMENSIONS again over the first one (at offset 10) and goes back to the end.
    void RewriteDimension();
    // Flushes and renames the finished file over the target.
    void commit();

    static std::array<char, 3> MakeCellAttributes(CellAttributes attributes);
    QString fileName() const { return fileName_; }

  private:
    void WriteWord(quint16 value);
    // Makes room for a record of up to `bytes` bytes and returns where it goes.
    char* room(qsizetype bytes);
    char* cellHeader(char* p, quint16 id, quint16 length, quint16 row, quint16 column,
                     CellAttributes attributes);
    bool finishLabel(char* record, char* textEnd);
    void flush();
    [[noreturn]] void fail(const QString& what);

    QString fileName_;
    QSaveFile file_;
    std::unique_ptr<char[]> buffer_; // records not yet written, from buffer_[0] to end_
    char* end_ = nullptr;
};

} // namespace sheet
