// Times the export of generated employees to .xls (and .xlsx) against the sqlite3 command writing the
// same rows as tab-separated text to a file. Usage: bench_xls [rows] [folder] [xls|xlsx]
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
    const int rows = argc > 1 ? atoi(argv[1]) : 65535;
    const QString dir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath() + "/hr-bench-xls";
    QDir().mkpath(dir);
    const QString file = dir + "/bench.db";
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(file + suffix);
    {
        db::Database db;
        db.open(file, true);
        store::createSchema(db);
        fill(db, rows);
        db.connection().execScript("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    const QString sql = QStringLiteral("select * from filedata");
    sqliteToFile(file, sql, dir + "/warm.txt"); // page cache warm for both sides
    const double cli = sqliteToFile(file, sql, dir + "/rows.txt");

    db::Database db;
    db.open(file, false);
    const long restMb = peakRssMb();
    std::printf("%d employees, sqlite3 -separator tab to a file: %.1f ms (%lld bytes)\n", rows, cli,
                QFileInfo(dir + "/rows.txt").size());
    const QString only = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    for (const bool xlsx : {false, true}) {
        if (!only.isEmpty() && only != (xlsx ? "xlsx" : "xls")) continue;
        db::Query q(&db);
        q.setSql(sql);
        QElapsedTimer t;
        t.start();
        q.open();
        const QString out = dir + (xlsx ? "/bench.xlsx" : "/bench.xls");
        if (xlsx)
            exchange::DataSetToXLSX(q, out);
        else
            exchange::DataSetToXLS(q, out);
        const double ms = t.nsecsElapsed() / 1e6;
        std::printf("DataSetToXLS%s: %.1f ms, %d columns, %lld bytes, ratio %.2f x sqlite3\n",
                    xlsx ? "X" : "", ms, q.fieldCount(), QFileInfo(out).size(), ms / cli);
    }
    std::printf("peak memory %ld MB (at rest before the exports %ld MB)\n", peakRssMb(), restMb);
    return 0;
}
