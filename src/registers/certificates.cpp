/*
 * Holds the fixed lists and the two checks the certificates window relies on: the five image
 * fields, the columns a batch import copies, the duplicate-number query and the precondition of a
 * quick find.
 */
#include "registers/certificates.h"

namespace registers {

QStringList certificateImageFields() {
    return {QStringLiteral("身份证"), QStringLiteral("暂住证"), QStringLiteral("社保证"),
            QStringLiteral("医保证"), QStringLiteral("就业证")};
}

bool numberTakenByOther(db::Database& db, const QString& table, const QString& number, qint64 rowid) {
    // The table and column names go through canonicalTableName and checkedColumn before entering
    // the SQL text, so only the number and the rowid are bound as values.
    const QString sql = QStringLiteral("select 1 from %1 where %2 = :number and rowid <> :rowid limit 1")
                            .arg(db::Database::quoteIdentifier(db.canonicalTableName(table)),
                                 db.checkedColumn(table, QStringLiteral("员工编号")));
    // A null scalar means the query found no row, so the number is free for this record.
    return !db.scalar(sql, {{QStringLiteral("number"), number}, {QStringLiteral("rowid"), rowid}}).isNull();
}

QString quickFindProblem(db::Dataset& ds, const QString& field) {
    if (field.trimmed().isEmpty()) return QStringLiteral("请先选择查询条件");
    if (!ds.findField(field)) return QStringLiteral("没有名为“%1”的查询条件").arg(field);
    return QString();
}

QStringList certificateImportColumns() {
    return {QStringLiteral("员工编号"), QStringLiteral("姓名"), QStringLiteral("性别"),
            QStringLiteral("身份证号")};
}

} // namespace registers
