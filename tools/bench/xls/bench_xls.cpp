// Times the export of generated employees to .xls (and .xlsx) against the sqlite3 command writing the
// same rows as tab-separated text to a file, in the same run.
// Usage: bench_xls [employees=100000] [rows exported=65535] [folder] [xls|xlsx]
#include "exchange/xlsfile.h"
#include "platform/db/dataset.h"
#include "store/schema.h"

#include "../common/employees.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

using bench::fill;
using bench::peakRssMb;

namespace {

double sqliteToFile(const QString& db, const QString& sql, const QString& file) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setStandardOutputFile(file);
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-separator"), QStringLiteral("\t"), db, sql});
    p.waitForFinished(-1);
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The generator runs in a process of its own, so that its memory does not hide the export's peak.
    if (argc == 4 && QByteArray(argv[1]) == "--fill") {
        db::Database db;
        db.open(QString::fromLocal8Bit(argv[2]), true);
        store::createSchema(db);
        fill(db, atoi(argv[3]));
        db.connection().execScript("PRAGMA wal_checkpoint(TRUNCATE)");
        return 0;
    }
    const int employees = argc > 1 ? atoi(argv[1]) : 100000;
    const int rows = argc > 2 ? atoi(argv[2]) : 65535;
    const QString dir = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QDir::tempPath() + "/hr-bench-xls";
    const QString only = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    QDir().mkpath(dir);
    const QString file = dir + "/bench.db";
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(file + suffix);
    if (QProcess::execute(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--fill"), file, QString::number(employees)}) != 0)
        return 1;
    // As wide as "全部显示" shows it, as long as one .xls sheet holds.
    const QString sql = QStringLiteral("select * from filedata limit %1").arg(rows);
    sqliteToFile(file, sql, dir + "/rows.txt"); // page cache warm for both sides

    db::Database db;
    db.open(file, false);
    long restMb = 0;
    std::printf("%d employees, %d rows exported (%s)\n", employees, rows, qPrintable(sql));
    // The machine is shared: three rounds, each side timed right after the other, best of each.
    constexpr int rounds = 3;
    for (const bool xlsx : {false, true}) {
        if (!only.isEmpty() && only != (xlsx ? "xlsx" : "xls")) continue;
        const QString out = dir + (xlsx ? "/bench.xlsx" : "/bench.xls");
        double bestCli = 1e300, bestOwn = 1e300;
        int columns = 0;
        for (int round = 0; round < rounds; ++round) {
            const double cli = sqliteToFile(file, sql, dir + "/rows.txt");
            db::Query q(&db);
            q.setSql(sql);
            q.open(); // what a window shows before the export button is pressed
            if (!restMb) restMb = peakRssMb();
            QElapsedTimer t;
            t.start();
            if (xlsx)
                exchange::DataSetToXLSX(q, out);
            else
                exchange::DataSetToXLS(q, out);
            const double ms = t.nsecsElapsed() / 1e6;
            columns = q.fieldCount();
            std::printf(
                "  round %d: sqlite3 -separator tab to a file %.1f ms (%lld bytes), DataSetToXLS%s %.1f "
                "ms, ratio %.2f\n",
                round + 1, cli, QFileInfo(dir + "/rows.txt").size(), xlsx ? "X" : "", ms, ms / cli);
            bestCli = std::min(bestCli, cli);
            bestOwn = std::min(bestOwn, ms);
        }
        std::printf(
            "DataSetToXLS%s: best %.1f ms against sqlite3's best %.1f ms, %d columns, %lld bytes, ratio "
            "%.2f x sqlite3\n",
            xlsx ? "X" : "", bestOwn, bestCli, columns, QFileInfo(out).size(), bestOwn / bestCli);
    }
    std::printf("peak memory %ld MB (at rest, database and query open, %ld MB)\n", peakRssMb(), restMb);
    return 0;
}
