#include "records/employeerules.h"
#include "platform/db/database.h"

namespace records {

QString serviceYears(const QString& dateText, const QDate& today) {
    const QDate picked = QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
    if (!picked.isValid()) return QString();
    return QString::number(today.year() - picked.year());
}

bool unitYearsExceedTotal(const QString& unitYears, const QString& totalYears) {
    bool unitOk = false, totalOk = false;
    const int unit = unitYears.trimmed().toInt(&unitOk);
    const int total = totalYears.trimmed().toInt(&totalOk);
    return unitOk && totalOk && unit > total;
}

bool employeeNumberTaken(db::Database& db, const QString& number, qint64 exceptRowid) {
    const QVariant found =
        db.scalar(QStringLiteral("select count(*) from FileData where 员工编号=:BH and rowid<>:RID"),
                  {{QStringLiteral("BH"), number}, {QStringLiteral("RID"), exceptRowid}});
    return found.toLongLong() > 0;
}

} // namespace records
