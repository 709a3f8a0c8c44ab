// Times the statistics run and a universal query on generated employees against the sqlite3 command
// doing the same work in the same run.
#include "../common/employees.h"
#include "platform/db/dataset.h"
#include "queries/querystatements.h"
#include "queries/statistics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

using namespace bench;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto [rows, dir, file] = bench::arguments(argc, argv, "hr-bench-queries");
    bench::makeDatabase(file, rows);
    const int repeats = 5;

    // The statistics: the same four statements, in one transaction on both sides.
    QString script = QStringLiteral("BEGIN;");
    db::Database db;
    db.open(file, false);
    for (const QString& s : queries::statisticsStatements(db.checkedColumn("FileData", "学历"))) {
        const auto mt = db::Database::parseMakeTable(s);
        script += QStringLiteral("DROP TABLE IF EXISTS \"%1\"; CREATE TABLE \"%1\" AS %2;")
                      .arg(mt.table, mt.select);
    }
    script += QStringLiteral("COMMIT;");
    sqliteCli(file, script); // warm
    double cli = 1e18, ours = 1e18;
    for (int i = 0; i < repeats; ++i) {
        cli = std::min(cli, sqliteCli(file, script));
        QElapsedTimer t;
        t.start();
        queries::runStatistics(db, "学历");
        ours = std::min(ours, t.nsecsElapsed() / 1e6);
    }
    std::printf("%d employees, statistics by 学历: %.1f ms, sqlite3 %.1f ms, ratio %.2f x (best of %d)\n",
                rows, ours, cli, ours / cli, repeats);

    // A universal query matching about half the employees: the first screen and its count line against
    // sqlite3 printing every matching row.
    queries::QueryInput in;
    in.c1 = {"性别", "=", "男"};
    const QStringList statement = queries::queryStatement(db, queries::Family::Basic, in);
    const QString all = statement.join(' ');
    double print = 1e18, first = 1e18;
    int matched = 0;
    for (int i = 0; i < repeats; ++i) {
        print = std::min(print, sqliteCli(file, all));
        QElapsedTimer t;
        t.start();
        db::Query q(&db);
        q.setRequestLive(true);
        queries::runQuery(q, statement);
        matched = queries::matchingRows(q);
        for (int r = 0; r < 40 && r < q.loadedRowCount(); ++r)
            q.rowValues(r);
        first = std::min(first, t.nsecsElapsed() / 1e6);
    }
    std::printf(
        "universal query matching %d rows: first screen and count %.1f ms, sqlite3 printing all %.1f ms, "
        "ratio %.3f x\n",
        matched, first, print, first / print);
    std::printf("peak memory %ld MB\n", bench::peakRssMb());
    return 0;
}
