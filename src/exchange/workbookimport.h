#pragma once
// Appending employees to FileData from a workbook: the first sheet's rows from the top, up to the first
// wholly empty row. When the first row is a title row (text naming fields, as the program's own export
// writes it or as clerks title their own sheets) each column goes to the field its title names, or to
// the one the clerk picked; otherwise columns are in FileData's field order (the program's own text
// export: its fields without the photo).
//
// All or nothing: the rows go in within one transaction, and any refusal (a row with values but no
// employee number, a value a field cannot take, a row wider than FileData, an employee number already
// in FileData or twice in the file, no row to import, a damaged file) leaves FileData as it was.
#include "platform/db/dataset.h"
#include "platform/sheet/sheetreader.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace db {
class Database;
}

namespace exchange {

// The import was refused; nothing was written. The text names the file and, for a value, the row,
// the column and the reason; for employee numbers, the numbers and their rows.
class ImportError : public std::runtime_error {
  public:
    explicit ImportError(const QString& message)
        : std::runtime_error(message.toStdString()), text_(message) {}
    const QString& text() const { return text_; }

  private:
    QString text_;
};

struct ImportSummary {
    int imported = 0;
    // The empty row (counted from 1) that ended the reading while rows with values follow it; 0 if none.
    int emptyRow = 0;
    // "编号 姓名" of imported employees left without a department node: their 隶属部门 names no
    // department, or more than one.
    QStringList unfiled;
};

// Told the rows read so far, now and then; returning false stops the import (nothing is imported).
using ImportProgress = std::function<bool(int rows)>;

// A field a column can go to.
struct ImportField {
    QString name;
    db::FieldKind kind;
};
// FileData's fields but the photo, in table order.
QList<ImportField> importFields(db::Database& db);

// The columns of a sheet and where each goes.
struct SheetColumns {
    bool titled = false;      // the first row names the columns and holds no employee
    QStringList titles;       // of each column, when titled
    QStringList fields;       // the field each column goes to; empty: not imported
    QList<sheet::Row> sample; // the first rows with employees (up to five), as read
    QList<int> sampleRows;    // their row numbers, counted from 0
};
constexpr int kSampleRows = 5;

// Reads the top of the file and proposes the columns' fields: by title (fieldForTitle, each field to
// its first column only) when the first row is a title row, else by position.
SheetColumns readColumns(db::Database& db, const QString& fileName);

// The same, with the columns as given (those of readColumns, perhaps changed by the clerk); a column
// with cells beyond `columns.fields` is refused. Values go in as storedValue makes them.
ImportSummary importEmployees(db::Database& db, const QString& fileName, const SheetColumns& columns,
                              const ImportProgress& progress = {});

// Reads the file and appends its employees, with the columns readColumns proposes. An employee without
// `nodeid` is filed under the department its 隶属部门 names when exactly one node of the tree has that name.
// Throws ImportError for a refusal, text::FileError for a file that cannot be read, db::SqlError
// from the database; in every case nothing is written.
ImportSummary importEmployees(db::Database& db, const QString& fileName, const ImportProgress& progress = {});

// The one closing message: the number of rows imported, where an empty row ended the reading early,
// and who was not filed under a department.
QString importSummaryText(const ImportSummary& summary);

// Spreadsheet column letters of a column counted from 0 (0 → A, 26 → AA).
QString columnLetters(int column);

} // namespace exchange
