// Times the dataset kit on 100,000 employees against the sqlite3 command doing the same statement.
// Usage: bench_dataset [rows] [folder]
#include "platform/db/dataset.h"
#include "store/schema.h"

#include "../common/employees.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

using bench::fill;
using bench::peakRssMb;
using bench::sqliteCli;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto [rows, dir, file] = bench::arguments(argc, argv, "hr-bench");
    bench::removeDatabase(file);
    {
        // The block closes this writing connection before the cases open their own on the same
        // file.
        db::Database db;
        db.open(file, true);
        store::createSchema(db);
        QElapsedTimer t;
        t.start();
        fill(db, rows);
        std::printf("filled %d employees in %.0f ms\n", rows, t.nsecsElapsed() / 1e6);
        // Folds the write-ahead log into the database file, so the sqlite3 command and the query
        // below read the same file with no log to replay.
        db.connection().execScript("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    db::Database db;
    db.open(file, false);
    struct Case {
        const char* name;
        QString sql;
    };
    const Case cases[] = {{"select * from filedata", "select * from filedata"},
                          {"nodeid like filter", "select * from filedata where nodeid like '%000_003%'"}};
    std::printf("%-28s %12s %12s %12s %10s\n", "statement", "first 50 ms", "all rows ms", "sqlite3 ms",
                "ratio");
    for (const Case& c : cases) {
        // The reference is taken before the query opens; sqliteCli ends the program if sqlite3
        // fails.
        const double cli = sqliteCli(file, c.sql);
        db::Query q(&db);
        q.setRequestLive(true);
        q.setSql(c.sql);
        QElapsedTimer t;
        t.start();
        q.open();
        QString sink;
        for (int i = 0; i < 50 && !q.eof(); ++i) {
            // Each row's 姓名 is read into sink, so the timed walk fetches a field value and not
            // just the row position.
            sink = q.fieldByName("姓名").asString();
            q.next();
        }
        // The timer is not restarted, so `all` below includes these first 50 rows.
        const double first = t.nsecsElapsed() / 1e6;
        int n = 50;
        while (!q.eof()) {
            sink = q.fieldByName("姓名").asString();
            q.next();
            ++n;
        }
        const double all = t.nsecsElapsed() / 1e6;
        // Both ratios divide by the same sqlite3 time: 12.0 ms first against 40.0 ms prints 0.300.
        std::printf("%-28s %12.1f %12.1f %12.1f %10.3f  (rows %d; first screen / sqlite3 = ratio)\n", c.name,
                    first, all, cli, first / cli, n);
        std::printf("%-28s %12s %12s %12s %10.3f  (walk all / sqlite3)\n", "", "", "", "", all / cli);
    }
    std::printf("peak memory %ld MB\n", peakRssMb());
    return 0;
}
