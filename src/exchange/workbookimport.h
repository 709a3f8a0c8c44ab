#pragma once
// Appending employees to FileData from a workbook: the first sheet's rows from the top, columns in
// FileData's field order (the program's own text export: its fields without the photo), up to the
// first wholly empty row. A first row holding FileData's field names, as the program's own spreadsheet
// export writes it, is a title row and is passed over.
//
// All or nothing: the rows go in within one transaction, and any refusal (a row with values but no
// employee number, a value a field cannot take, a row wider than FileData, an employee number already
// in FileData or twice in the file, no row to import, a damaged file) leaves FileData as it was.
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

// Reads the file and appends its employees. An employee without `nodeid` is filed under the
// department its 隶属部门 names when exactly one node of the tree has that name.
// Throws ImportError for a refusal, text::FileError for a file that cannot be read, db::SqlError
// from the database; in every case nothing is written.
ImportSummary importEmployees(db::Database& db, const QString& fileName, const ImportProgress& progress = {});

// The one closing message: the number of rows imported, where an empty row ended the reading early,
// and who was not filed under a department.
QString importSummaryText(const ImportSummary& summary);

// Spreadsheet column letters of a column counted from 0 (0 → A, 26 → AA).
QString columnLetters(int column);

} // namespace exchange
