/*
 * Holds the rules for an employee record that need either plain arithmetic or the database.
 * Service years are worked out from a date text, and unit years are compared with total years. One
 * check makes sure an employee number is used by only one FileData row. The rows that hang off an
 * employee are counted and deleted across one fixed list of eight tables. Counting and deleting
 * share the ownsNumber guard and that list, so the number shown before a delete matches what the
 * delete removes.
 */
#include "records/employeerules.h"
#include "platform/db/database.h"

#include <QStringList>

namespace records {

QString serviceYears(const QString& dateText, const QDate& today) {
    const QDate picked = QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
    if (!picked.isValid()) return QString();
    // Only the year parts are subtracted. For example, 2010-12-31 with today 2024-01-01 gives
    // "14", and a date in a later year than today gives a negative number.
    return QString::number(today.year() - picked.year());
}

bool unitYearsExceedTotal(const QString& unitYears, const QString& totalYears) {
    bool unitOk = false, totalOk = false;
    const int unit = unitYears.trimmed().toInt(&unitOk);
    const int total = totalYears.trimmed().toInt(&totalOk);
    // Both texts must parse after trimming. " 12 " against "10" is true, and "12" against "" is
    // false.
    return unitOk && totalOk && unit > total;
}

// The row with rowid exceptRowid is left out of the count, so saving the record being edited does
// not clash with its own number.
bool employeeNumberTaken(db::Database& db, const QString& number, qint64 exceptRowid) {
    const QVariant found =
        db.scalar(QStringLiteral("select count(*) from FileData where 员工编号=:BH and rowid<>:RID"),
                  {{QStringLiteral("BH"), number}, {QStringLiteral("RID"), exceptRowid}});
    return found.toLongLong() > 0;
}

namespace {
const QStringList& dependentTables() {
    static const QStringList tables{QStringLiteral("Work"),     QStringLiteral("Society"),
                                    QStringLiteral("Training"), QStringLiteral("Prize"),
                                    QStringLiteral("Test"),     QStringLiteral("Transfer"),
                                    QStringLiteral("changes"),  QStringLiteral("ZJ")};
    return tables;
}

// The result is true for a non-blank number held by at most one FileData row. That includes zero
// rows, so a number no employee holds still counts as owned.
bool ownsNumber(db::Database& db, const QString& number) {
    return !number.trimmed().isEmpty() &&
           db.scalar(QStringLiteral("select count(*) from FileData where 员工编号=:BH"),
                     {{QStringLiteral("BH"), number}})
                   .toLongLong() <= 1;
}
} // namespace

int employeeDependents(db::Database& db, const QString& number) {
    if (!ownsNumber(db, number)) return 0;
    qint64 n = 0;
    for (const QString& table : dependentTables())
        n += db.scalar(QStringLiteral("select count(*) from %1 where 员工编号=:BH").arg(table),
                       {{QStringLiteral("BH"), number}})
                 .toLongLong();
    // This is the sum over all eight tables, e.g. 3 Work rows and 1 ZJ row give 4.
    return int(n);
}

void deleteEmployeeDependents(db::Database& db, const QString& number) {
    // This uses the same guard as the count, so the delete runs exactly when the count could be
    // above zero.
    if (!ownsNumber(db, number)) return;
    for (const QString& table : dependentTables())
        db.exec(QStringLiteral("delete from %1 where 员工编号=:BH").arg(table),
                {{QStringLiteral("BH"), number}});
}

// Both values are embedded as quoted literals because the result is statement text, not a bound
// query.
QString colleaguesStatement(const QString& dept, const QString& name) {
    return QStringLiteral(" select 员工编号,姓名 from Filedata where 隶属部门=%1 and 姓名<>%2")
        .arg(db::Database::quoteLiteral(dept), db::Database::quoteLiteral(name));
}

} // namespace records
