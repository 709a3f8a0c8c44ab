#pragma once
// An .xlsx workbook written with libxlsxwriter: sheets, a bold title row, column widths, text-formatted
// ("@") columns and cells. Rows stream out as they are written (libxlsxwriter's constant-memory mode),
// so each sheet's rows must come in order, top to bottom.
#include <QString>
#include <QTemporaryFile>
#include <QVector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace sheet {

// Written under a temporary name beside the target and renamed over it by commit(); until then (and
// when anything fails) an earlier file of that name stays as it was. Failures throw text::FileError.
class WorkbookWriter {
  public:
    static constexpr int MaxRows = 1048576; // title row included
    static constexpr int MaxColumns = 16384;
    static constexpr int MaxTextLength = 32767;

    explicit WorkbookWriter(const QString& fileName);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // Starts a new sheet; the cells below go to it.
    void addSheet(const QString& name);
    // Width in characters; a text column shows what is typed into it as text, never as a number.
    void setColumn(int column, double width, bool text);
    void writeTitle(int row, int column, const QString& text);
    // An empty text writes no cell: the column's format covers its place.
    void writeText(int row, int column, const QString& text);
    // Valid UTF-8 as it stands, for writers of many cells: no conversion on the way.
    void writeTextUtf8(int row, int column, const char* utf8, qsizetype size);
    void writeNumber(int row, int column, double value);
    void commit();

    QString fileName() const { return fileName_; }

  private:
    void check(int error, const QString& what);
    void checkCell(int error, int row, int column);
    void writeString(int row, int column, const QByteArray& utf8, lxw_format* format);
    [[noreturn]] void fail(const QString& reason);

    QString fileName_;
    QTemporaryFile temporary_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* bold_ = nullptr;
    lxw_format* text_ = nullptr;
    QVector<bool> textColumns_;
    QVector<lxw_worksheet*> sheets_;
    QByteArray cell_; // one cell's text with its terminator, kept from cell to cell
};

} // namespace sheet
