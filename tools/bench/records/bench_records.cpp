// The records centre on 100,000 employees: a tree click on a department of 10,000, "全部显示" and a
// title-click sort, each timed until the grid has painted its first screen, against the sqlite3
// command printing the whole result of the same statement.
// Usage: QT_QPA_PLATFORM=offscreen bench_records [rows] [folder]
#include "../common/employees.h"
#include "../common/gridend.h"
#include "app/startup.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "records/centrestatements.h"
#include "records/recordscentre.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QScrollBar>
#include <cstdio>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app::setupApplication(app); // the program's own font, as on screen
    const auto [rows, dir, file] = bench::arguments(argc, argv, "hr-bench-records");
    // Department 000_003 (生产部) holds every tenth employee: 10,000 of 100,000.
    bench::makeDatabase(file, rows, [](int r) { return r % 10 == 0 ? 2 : (r % 7 == 2 ? 3 : r % 7); });
    db::Database db;
    db.open(file, false);
    db::Query query(&db);
    query.setRequestLive(true);
    db::DataSource source(&query);
    dbui::DBGrid grid;
    grid.resize(1100, 700);
    grid.setDataSource(&source);
    grid.show();
    // Warm up fonts and styles once, so the first case is not charged for them.
    query.setSql("select * from filedata limit 50");
    query.open();
    grid.grab();

    const QString click = records::categoryStatement(4, "000_003", "生产部");
    const QString all = records::categoryStatement(1, "000_003", "生产部");
    // The title click sorts in GBK order; sqlite3 (which has no gbk_order) sorts in its own order.
    records::SortState sortState;
    const QString ascending = records::sortStatement(all, "姓名", sortState);
    const QString sorted = records::sortStatement(ascending, "姓名", sortState);
    QString binarySorted = sorted;
    binarySorted.replace(QStringLiteral("gbk_order(\"姓名\")"), QStringLiteral("\"姓名\""));
    struct Case {
        const char* name;
        QString sql;
        QString cliSql;
    };
    const Case cases[] = {{"tree click (10,000)", click, click},
                          {"全部显示 (all)", all, all},
                          {"title-click sort", sorted, binarySorted}};
    std::printf("%-22s %10s %12s %8s %8s\n", "action", "shown ms", "sqlite3 ms", "ratio", "rows");
    for (const Case& c : cases) {
        const double cli = bench::sqliteCli(file, c.cliSql);
        QElapsedTimer t;
        t.start();
        query.close();
        query.setSql(c.sql);
        query.open();
        grid.grab(); // paints the first screen
        const double shown = t.nsecsElapsed() / 1e6;
        std::printf("%-22s %10.1f %12.1f %8.3f %8d\n", c.name, shown, cli, shown / cli, query.recordCount());
    }

    // The end of the whole list: by Ctrl+End, and by the scroll bar dragged to the bottom.
    const double cliAll = bench::sqliteCli(file, all);
    const QString lastNo = db.scalar("select 员工编号 from filedata order by rowid desc limit 1").toString();
    bench::timeEndOfList(grid, query, all, lastNo, cliAll, "sqlite3 ms");
    // The same on the list sorted by name (going down): ties among the names end with the highest row id.
    const QString lastSorted =
        db.scalar(
              "select 员工编号 from filedata order by gbk_order(姓名) asc nulls first, rowid desc limit 1")
            .toString();
    bench::timeEndOfList(grid, query, sorted, lastSorted, bench::sqliteCli(file, binarySorted), "sqlite3 ms");
    std::printf("peak memory %ld MB\n", bench::peakRssMb());
    return 0;
}
