/*
 * Builds and runs the statistics of one FileData column, and reads the result back for the chart.
 * runStatistics checks the column, then runs the four statements of statisticsStatements in one
 * session-scoped transaction: three grouping counts go into work tables, and one join of them goes
 * into Count. statisticsChart reads Count back so that never-filled and blank groups come first.
 * It folds consecutive rows of one department into a ChartDepartment with one bar per value. The
 * null and empty labels are shared by the SQL that writes Count, the sort that reads it and the
 * chart's own labelling.
 */
#include "queries/statistics.h"
#include "platform/db/database.h"

#include <QVariant>

namespace queries {

QString notFilledLabel() {
    return QStringLiteral("（未填）");
}

QString blankLabel() {
    return QStringLiteral("（空白）");
}

namespace {
// As text on both engines, so that a numeric item's values and the labels share one column.
QString labelled(const QString& column) {
    // Null is tested first, because casting null gives null, which would otherwise reach the ELSE.
    // A null department reads （未填）, an empty one reads （空白）, and any other value is its own text,
    // a numeric 0 included as '0'.
    return QStringLiteral("CASE WHEN %1 IS NULL THEN '%2' WHEN CAST(%1 AS TEXT) = '' THEN '%3' "
                          "ELSE CAST(%1 AS TEXT) END")
        .arg(column, notFilledLabel(), blankLabel());
}
} // namespace

// tmp_all drives the join: each department and value pair with any employee appears once, and the
// men and women counts attach to it. A pair with no women gets null in 女 through the LEFT JOIN,
// and statisticsChart turns that into 0.
QStringList statisticsStatements(const QString& f) {
    // The joins match with IS NOT DISTINCT FROM, so that employees without a value for the item (null) get
    // their counts of men and women like every other group.
    return {
        QStringLiteral("select \"隶属部门\",%1,count(*) as 合计 into temp tmp_all from FileData group by "
                       "\"隶属部门\",%1")
            .arg(f),
        QStringLiteral(
            "select 隶属部门,%1,count(*) as 男 into temp tmp_gg from FileData where 性别='男' group by "
            "隶属部门,%1")
            .arg(f),
        QStringLiteral(
            "select 隶属部门,%1,count(*) as 女 into temp tmp_mm from FileData where 性别='女' group by "
            "隶属部门,%1")
            .arg(f),
        QStringLiteral("SELECT %2 as 隶属部门,%3 as 项目,a.男,b.女,c.合计 into temp count FROM tmp_all C "
                       "LEFT JOIN tmp_gg A ON (A.%1 IS NOT DISTINCT FROM C.%1) "
                       "and (A.\"隶属部门\" IS NOT DISTINCT FROM C.\"隶属部门\") "
                       "LEFT JOIN tmp_mm B ON (B.%1 IS NOT DISTINCT FROM C.%1) "
                       "and (B.\"隶属部门\" IS NOT DISTINCT FROM C.\"隶属部门\")")
            .arg(f, labelled(QStringLiteral("c.\"隶属部门\"")), labelled(QStringLiteral("c.") + f)),
    };
}

void runStatistics(db::Database& db, const QString& item) {
    // The column is checked before the transaction begins, and the checked name is what the
    // statements use as an identifier.
    const QString f = db.checkedColumn(QStringLiteral("FileData"), item);
    db::Transaction tx(db, db::TableScope::Session);
    for (const QString& statement : statisticsStatements(f))
        db.exec(statement);
    tx.commit();
}

namespace {
// The client-side twin of labelled(): it gives rows of a Count that still hold raw null or empty
// text the same labels.
QString label(const QVariant& v) {
    if (v.isNull()) return notFilledLabel();
    const QString text = v.toString();
    return text.isEmpty() ? blankLabel() : text;
}

// Never filled first, then empty, then the values in GBK order.
QString rank(const QString& column) {
    // Raw and labelled forms rank alike: null and '（未填）' rank 0, '' and '（空白）' rank 1, and
    // everything else ranks 2. gbk_order then orders the values within a rank.
    return QStringLiteral("CASE WHEN %1 IS NULL OR CAST(%1 AS TEXT) = '%2' THEN 0 "
                          "WHEN CAST(%1 AS TEXT) IN ('', '%3') THEN 1 ELSE 2 END")
        .arg(column, notFilledLabel(), blankLabel());
}
} // namespace

QVector<ChartDepartment> statisticsChart(db::Database& db) {
    QVector<ChartDepartment> out;
    if (!db.tableExists(QStringLiteral("Count"))) return out;
    auto st = db.prepare(
        QStringLiteral(
            "select 隶属部门, 项目, coalesce(男, 0), coalesce(女, 0), coalesce(合计, 0) from Count "
            "order by %1, gbk_order(隶属部门) NULLS FIRST, %2, gbk_order(项目) NULLS FIRST")
            .arg(rank(QStringLiteral("隶属部门")), rank(QStringLiteral("项目"))));
    QVariant department;
    bool first = true;
    while (st->step()) {
        const QVariant d = st->value(0);
        // The ORDER BY keeps each department's rows together, so a change from the previous row
        // starts a new department. isNull tells null from '' because both give an empty toString.
        // `first` starts the first department even though `department` begins as null.
        if (first || d.isNull() != department.isNull() || d.toString() != department.toString()) {
            out.append({label(d), {}});
            department = d;
            first = false;
        }
        ChartBar bar;
        bar.value = label(st->value(1));
        bar.men = int(st->intValue(2));
        bar.women = int(st->intValue(3));
        // For example, 合计 10, 男 6 and 女 3 give 1 employee of neither sex; a missing count arrives
        // as 0 through coalesce.
        bar.others = int(st->intValue(4)) - bar.men - bar.women;
        out.last().bars.append(bar);
    }
    return out;
}

QStringList withItemAdded(QStringList captions, const QString& caption) {
    // For example, [A, B] plus C gives [A, C, B], and an empty list plus C gives [C]. The form's
    // addItem uses the same rule.
    captions.insert(captions.isEmpty() ? 0 : 1, caption);
    return captions;
}

} // namespace queries
