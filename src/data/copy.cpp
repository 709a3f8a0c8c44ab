/*
 * Copies one database into another through db::Database. First, every source table is checked so
 * that a target table already holding rows refuses the copy before anything is written. Then,
 * inside one transaction, each table is created in the target when missing and its rows are
 * streamed with bulkLoad under the target's spelling of each column. The program's rules are
 * installed just before the commit.
 */
#include "data/copy.h"
#include "platform/db/dataset.h"
#include "store/schema.h"

namespace data {

namespace {
// Maps a declared column type through db::kindFromDeclaredType to the type used when creating a
// target table; any kind not listed becomes TEXT.
QString kindName(const QString& declared) {
    switch (db::kindFromDeclaredType(declared)) {
    case db::FieldKind::Memo:
        return QStringLiteral("LONGTEXT");
    case db::FieldKind::Integer:
        return QStringLiteral("INTEGER");
    case db::FieldKind::Float:
        return QStringLiteral("REAL");
    case db::FieldKind::Image:
        return QStringLiteral("BLOB");
    default:
        return QStringLiteral("TEXT");
    }
}
} // namespace

QVector<QPair<QString, int>> copyDatabase(db::Database& from, db::Database& to) {
    QVector<QPair<QString, int>> counts;
    const QStringList tables = from.tableNames();
    for (const QString& t : tables) {
        // The target's own name for t, empty when the table is absent there; an absent table needs
        // no row count.
        const QString there = to.canonicalTableName(t);
        if (!there.isEmpty() &&
            to.scalar(QStringLiteral("select count(*) from %1").arg(db::Database::quoteIdentifier(there)))
                    .toLongLong() > 0)
            throw db::SqlError(
                QStringLiteral("目标数据库 %1 的表 %2 中已有数据，没有复制任何内容").arg(to.path(), there));
    }
    // One transaction for every table; commit is reached only after all tables and the rules have
    // gone through.
    db::Transaction tx(to);
    for (const QString& t : tables) {
        const QString table = db::Database::quoteIdentifier(t);
        QStringList cols, quoted;
        // Rows are read in rowid order, so they reach the target in the source's stored order.
        auto source = from.prepare(QStringLiteral("select * from %1 order by rowid").arg(table));
        QStringList defs;
        for (int i = 0; i < source->columnCount(); ++i) {
            cols << source->columnName(i);
            quoted << db::Database::quoteIdentifier(source->columnName(i));
            defs << quoted.last() + QLatin1Char(' ') + kindName(source->declaredType(i));
        }
        if (!to.tableExists(t)) {
            // A table of the program's own is made as a new installation makes it, indexes
            // included; columns the source has beyond it are added. Any other table gets the
            // source's columns and kinds.
            const QString made = store::schemaSqlFor(t);
            if (made.isEmpty()) {
                to.connection().execScript(
                    QStringLiteral("CREATE TABLE %1 (%2)").arg(table, defs.join(QStringLiteral(", "))));
            } else {
                to.connection().execScript(made);
                const QStringList there = to.columnNames(t);
                // Compared without regard to case, so a source column "Name" matches a schema
                // column "NAME" and is not added a second time.
                for (int i = 0; i < cols.size(); ++i) {
                    if (!there.contains(cols[i], Qt::CaseInsensitive))
                        to.connection().execScript(
                            QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, defs[i]));
                }
            }
        }
        // The target's own spelling of each name: the server tells capitals apart.
        const QStringList there = to.columnNames(t);
        QStringList targetColumns;
        for (const QString& c : cols) {
            const auto same = std::find_if(there.begin(), there.end(), [&](const QString& n) {
                return n.compare(c, Qt::CaseInsensitive) == 0;
            });
            // A column found nowhere in the target keeps the source's spelling.
            targetColumns << db::Database::quoteIdentifier(same == there.end() ? c : *same);
        }
        const int rows = to.connection().bulkLoad(db::Database::quoteIdentifier(to.canonicalTableName(t)),
                                                  targetColumns, *source);
        counts.append({t, rows});
    }
    // Installed inside the same transaction, so the rules are committed together with the data.
    store::installRules(to);
    tx.commit();
    return counts;
}

} // namespace data
