#pragma once
// The seven kinds of an employee's sub-records: their queries, the statements that load one
// employee's rows, the fields a new row takes from the employee, and the tab buttons' work.
#include "platform/db/dataset.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace records {

enum class SubKind { Work, Society, Training, Prize, Test, Transfer, Changes };
inline constexpr int kSubKindCount = 7;
const QList<SubKind>& allSubKinds();

struct SubMemo {
    QString control; // object name of the pop-up memo
    QString field;
};

struct SubKindInfo {
    SubKind kind;
    QString tab;    // tab caption, also the editing window's caption
    QString select; // first line of the loading statement
    QString grid;   // object names of the tab's controls
    QString btnNew, btnEdit, btnDel;
    QList<SubMemo> memos;
    QList<QPair<QString, QString>> fillOnNew; // new row's field <- FileData field, in this order
};
const SubKindInfo& subKindInfo(SubKind kind);

db::Query& subQuery(SubKind kind);
db::DataSource& subSource(SubKind kind);

// The two lines that select one employee's rows; the number goes in as a quoted literal.
QStringList subRecordSql(SubKind kind, const QString& employeeNo);

// Close the kind's query, put in the employee's statement and open it live.
void OpenSubRecords(SubKind kind, const QString& employeeNo);
void OpenWorkRecords(const QString& employeeNo);
void OpenSocietyRecords(const QString& employeeNo);
void OpenTrainingRecords(const QString& employeeNo);
void OpenPrizeRecords(const QString& employeeNo);
void OpenTestRecords(const QString& employeeNo);
void OpenTransferRecords(const QString& employeeNo);
void OpenChangesRecords(const QString& employeeNo);
// All seven, in the order the record form loads them.
void OpenAllSubRecords(const QString& employeeNo);

// Appends a row to the kind's query and fills it from the current employee (File_Table1).
void appendSubRecord(SubKind kind);

// Opens the kind's editing window through ShowChildForm, owned by `owner`.
QWidget* showSubRecordForm(SubKind kind, QWidget* owner);

// The pending row of a dataset, so that a failed all-or-nothing save can put it back as it was.
struct PendingRow {
    db::DatasetState state = db::DatasetState::Inactive;
    db::Dataset::Bookmark bookmark;
    QVector<QVariant> values;
};
PendingRow capturePending(db::Dataset& ds);
// After a rollback: re-reads what the database kept and restores the pending insert or edit.
void restorePending(db::Dataset& ds, const PendingRow& row);

// Posts the kind's query and, in the same transaction, sets `masterField` of the current employee
// (File_Table1) to the row's `subField` and posts it. On any failure both are rolled back, the
// pending rows are put back as they were and the error is thrown on.
void postWithMaster(db::Query& sub, const QString& subField, const QString& masterField);

} // namespace records
