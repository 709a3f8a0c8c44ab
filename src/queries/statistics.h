#pragma once
// The statistics: men, women and all employees of FileData for each department and value of one
// column (the statistic item), written into the table Count through three work tables. All four are
// the connection's own (temporary) tables: clerks running statistics at once each get their own, and
// none waits on another's (docs/engine.md).
#include <QString>
#include <QStringList>
#include <QVector>

namespace db {
class Database;
}

namespace queries {

// What Count holds, and so the grid, the print and the chart show, for a department or value never
// filled (null) and for one left empty: two groups of their own that would otherwise both read blank.
QString notFilledLabel(); // （未填）
QString blankLabel();     // （空白）

// The four statements for an item already quoted as an identifier, in the order they run. The last
// writes the department and the value as text, null and empty ones by their labels.
QStringList statisticsStatements(const QString& quotedItem);

// Checks the item against FileData's columns (a mistyped one throws a db::SqlError and nothing runs)
// and runs the four statements in one transaction: Count is replaced whole or left as it was.
void runStatistics(db::Database& db, const QString& item);

// The list of statistic items after adding `caption`: second place, or the only item of an empty list.
QStringList withItemAdded(QStringList captions, const QString& caption);

// The last run, the table Count, as the chart shows it: for each department one stacked bar per item
// value, of men, women and employees of neither (合计 less the other two).
struct ChartBar {
    QString value;
    int men = 0;
    int women = 0;
    int others = 0;
};
struct ChartDepartment {
    QString name;
    QVector<ChartBar> bars;
};
// Departments and values in GBK order after the never filled and the empty ones, which read
// "（未填）" and "（空白）" also in a Count made before the labels. No table Count yet gives no departments.
QVector<ChartDepartment> statisticsChart(db::Database& db);

} // namespace queries
