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

} // namespace records
