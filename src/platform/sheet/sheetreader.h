#pragma once
// Reading one sheet of a workbook row by row, whatever form it comes in: a BIFF5/8 .xls, the bare BIFF2
// record stream, an Excel 2007 .xlsx, or tab-separated GBK text lines (each value followed by a TAB, CR LF
// line ends, values holding a TAB, CR, LF or quote in double quotes). The form is told by the content, never
// by the file name.
//
// Every failure (damaged, truncated, empty, encrypted, too large, not a workbook) throws
// text::FileError with a message that names the file and says why. Memory stays bounded: rows come one
// at a time, zip entries and row and column numbers have limits.
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace sheet {

struct Cell {
    enum class Kind { Empty, Text, Number, Boolean, Error, Date, DateTime, Time };
    Kind kind = Kind::Empty;
    QString
        text; // Text; Error ("#DIV/0!"); Date "yyyy-MM-dd", DateTime "yyyy-MM-dd hh:mm:ss", Time "hh:mm:ss"
    double number = 0; // Number; Boolean 0 or 1

    bool isEmpty() const { return kind == Kind::Empty || (kind == Kind::Text && text.isEmpty()); }
    // The value as a spreadsheet shows it in its general format: whole numbers without a decimal point,
    // others with up to 15 significant digits, booleans as TRUE and FALSE, errors and dates as their text.
    QString displayText() const;
};

// Cells of one row by column, counted from 0; columns after the last filled cell may be absent.
using Row = std::vector<Cell>;

enum class SheetFormat { Biff2, Biff8, Xlsx, TabText };

struct ReadLimits {
    int maxRows = 1048576; // the most any spreadsheet program addresses
    int maxColumns = 16384;
    qint64 maxEntryBytes = 1024LL * 1024 * 1024; // one unpacked zip entry
    qint64 maxStringBytes = 256LL * 1024 * 1024; // unpacked shared-string table of an .xlsx
    // Cells of a BIFF5/8 sheet whose rows are out of order, which is gathered whole before its first
    // row is given (a sheet in order goes by row by row and holds none).
    qint64 maxCells = 8LL * 1024 * 1024;
};

class RowReader {
  public:
    virtual ~RowReader() = default;
    // The next row holding at least one cell, in ascending order; `row` is its number counted from 0.
    // Rows without cells are passed over (their numbers are missing). False after the last row.
    virtual bool next(int& row, Row& cells) = 0;
    SheetFormat format() const { return format_; }
    const QString& fileName() const { return fileName_; }

  protected:
    RowReader(SheetFormat format, const QString& fileName) : format_(format), fileName_(fileName) {}
    [[noreturn]] void fail(const QString& reason) const;

  private:
    SheetFormat format_;
    QString fileName_;
};

// Opens the file and tells its form by its first bytes.
std::unique_ptr<RowReader> openRows(const QString& path, const ReadLimits& limits = {});
// The same on bytes held in memory; `name` stands for the file in messages.
std::unique_ptr<RowReader> openRows(const QByteArray& bytes, const QString& name,
                                    const ReadLimits& limits = {});

// "无法读取文件 "name"：reason", the form of every reader's failure.
QString readFailure(const QString& fileName, const QString& reason);

} // namespace sheet
