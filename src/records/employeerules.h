#pragma once
// The checks of the employee record: the employee number and the service years.
#include <QDate>
#include <QString>

namespace db {
class Database;
}

namespace records {

// Service years count calendar years only: month and day play no part. Empty for a text that is not
// a date written yyyy-MM-dd.
QString serviceYears(const QString& dateText, const QDate& today);

// True when the unit's service years are more than the total; an empty or non-numeric total cannot be
// compared and draws no complaint.
bool unitYearsExceedTotal(const QString& unitYears, const QString& totalYears);

// True when another FileData row than `exceptRowid` (-1: none) carries the employee number.
bool employeeNumberTaken(db::Database& db, const QString& number, qint64 exceptRowid);

// The rows that belong to an employee besides its FileData row: the seven kinds of sub-records and
// the certificate row (address-book cards stay: a contact may outlive the job). None when the number is
// empty or another employee shares it, so that a delete never takes someone else's history.
int employeeDependents(db::Database& db, const QString& number);
// Deletes those rows (the caller holds the transaction that also deletes the employee).
void deleteEmployeeDependents(db::Database& db, const QString& number);

// The statement listing the employee numbers and names of the others in department `dept` than
// the employee named `name`; the values go in as literals, whatever quotes they hold.
QString colleaguesStatement(const QString& dept, const QString& name);

} // namespace records
