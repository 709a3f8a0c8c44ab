#pragma once
// Appending employees to FileData from a workbook: every row of the first sheet below its titles, wholly
// empty rows passed over. When the sheet has a title row (as the program's own export writes it or as
// clerks title their own sheets, perhaps below a title line) each column goes to the field its title
// names, or to the one the clerk picked; otherwise columns are in FileData's field order (the program's
// own text export: its fields without the photo).
//
// All or nothing: the rows, and the departments made for them, go in within one transaction, and any
// refusal (a row with values but no employee number, or with a title or a line of text for one, a value
// a field cannot take, a row wider than FileData, an employee number already in FileData or twice in
// the file, no row to import, a damaged file) leaves FileData and the tree as they were.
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

// A 隶属部门 name and the imported employees who carry it.
struct DepartmentCount {
    QString name;
    int employees = 0;
    bool operator==(const DepartmentCount& o) const { return name == o.name && employees == o.employees; }
};

// A department node an employee is filed under.
struct DepartmentNode {
    QString nodeid;
    QString parentid;
};
// Makes the department of that name (within the import's transaction) and returns it.
using DepartmentMaker = std::function<DepartmentNode(const QString& name)>;
// Asked, once the whole sheet has been read and checked and before anything is committed, about the
// 隶属部门 names of unfiled employees that no node has (in the order the sheet names them first).
// Returns the maker of those departments, or an empty one to leave their employees unfiled.
using DepartmentQuestion = std::function<DepartmentMaker(const QList<DepartmentCount>& missing)>;

struct ImportSummary {
    int imported = 0;
    QList<DepartmentCount> created;   // departments made for the import; their employees are filed
    QList<DepartmentCount> missing;   // names no node has, left so: their employees are not filed
    QList<DepartmentCount> ambiguous; // names more than one node has: their employees are not filed
    QStringList unfiled;              // "编号 姓名" of employees with neither a node nor a 隶属部门
};

// Told the rows read so far, now and then; returning false stops the import (nothing is imported).
using ImportProgress = std::function<bool(int rows)>;

// A field a column can go to.
struct ImportField {
    QString name;
    db::FieldKind kind;
};
// FileData's fields a clerk's column can go to, in table order: all but the photo and the node
// numbers (an employee is filed by the department its 隶属部门 names).
QList<ImportField> importFields(db::Database& db);

// The columns of a sheet and where each goes.
struct SheetColumns {
    bool titled = false;      // a row names the columns; it and the rows above it hold no employee
    int titleRow = -1;        // that row, counted from 0
    QStringList titles;       // of each column, when titled
    QStringList fields;       // the field each column goes to; empty: not imported
    QList<sheet::Row> sample; // the first rows with employees (up to five), as read
    QList<int> sampleRows;    // their row numbers, counted from 0
    QList<sheet::Row> top;    // the rows with content among the sheet's first ten: where titles may be
    QList<int> topRows;       // their row numbers
};
constexpr int kSampleRows = 5;
constexpr int kTitleSearchRows = 10;
// The longest employee number a clerk could mean; a longer one is a title line or a note.
constexpr int kMaxNumberLength = 30;
// readColumns' titleRow: look for the titles, or read the sheet by position.
constexpr int kFindTitleRow = -2;
constexpr int kNoTitleRow = -1;

// Reads the top of the file and proposes the columns' fields. The titles are the first of the sheet's
// first ten rows in which at least three cells are titles fieldForTitle knows (or, failing that, a
// first row all of text that names a field); each column goes to the field its title names (each
// field to its first column only). Without titles the sheet is read by position in FileData's order.
// `titleRow` takes the row the clerk picked instead, or kNoTitleRow.
SheetColumns readColumns(db::Database& db, const QString& fileName, int titleRow = kFindTitleRow);

// The same, with the columns as given (those of readColumns, perhaps changed by the clerk); a column
// with cells beyond `columns.fields` is refused. Values go in as storedValue makes them. Wholly empty
// rows are passed over; every row below the titles is read and checked before anything is committed.
ImportSummary importEmployees(db::Database& db, const QString& fileName, const SheetColumns& columns,
                              const ImportProgress& progress = {},
                              const DepartmentQuestion& departments = {});

// Reads the file and appends its employees, with the columns readColumns proposes. An employee without
// `nodeid` is filed under the department its 隶属部门 names when exactly one node of the tree has that
// name, or under the one `departments` makes for it.
// Throws ImportError for a refusal, text::FileError for a file that cannot be read, db::SqlError
// from the database; in every case nothing is written.
ImportSummary importEmployees(db::Database& db, const QString& fileName, const ImportProgress& progress = {},
                              const DepartmentQuestion& departments = {});

// The one closing message: the number of rows imported, the departments made, and the departments
// (with their counts) and employees left unfiled.
QString importSummaryText(const ImportSummary& summary);

// "生产部（120 人）、…", at most twenty names.
QString departmentList(const QList<DepartmentCount>& departments);

// Spreadsheet column letters of a column counted from 0 (0 → A, 26 → AA).
QString columnLetters(int column);

} // namespace exchange
