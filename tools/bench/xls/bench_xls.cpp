// Times the export of generated employees to .xls (and .xlsx) against the sqlite3 command writing the
// same rows as tab-separated text to a file, in the same run; the .xlsx also against openpyxl's
// write-only workbook, time and file size.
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

using bench::cpuMs;
using bench::Timing;

Timing run(const QString& program, const QStringList& arguments) {
    const double cpu0 = cpuMs(RUSAGE_CHILDREN);
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, arguments);
    p.waitForFinished(-1);
    return {t.nsecsElapsed() / 1e6, cpuMs(RUSAGE_CHILDREN) - cpu0};
}

Timing sqliteToFile(const QString& db, const QString& sql, const QString& file) {
    const double cpu0 = cpuMs(RUSAGE_CHILDREN);
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setStandardOutputFile(file);
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-separator"), QStringLiteral("\t"), db, sql});
    p.waitForFinished(-1);
    return {t.nsecsElapsed() / 1e6, cpuMs(RUSAGE_CHILDREN) - cpu0};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The generator runs in a process of its own, so that its memory does not hide the export's peak.
    if (argc == 4 && QByteArray(argv[1]) == "--fill") {
        bench::makeDatabase(QString::fromLocal8Bit(argv[2]), atoi(argv[3]));
        return 0;
    }
    const int employees = argc > 1 ? atoi(argv[1]) : 100000;
    const int rows = argc > 2 ? atoi(argv[2]) : 65535;
    const QString dir = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QDir::tempPath() + "/hr-bench-xls";
    const QString only = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    QDir().mkpath(dir);
    const QString file = dir + "/bench.db";
    bench::removeDatabase(file);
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
    // The machine is shared: three rounds, each side timed right after the other, best of each, by the
    // clock and by processor time (which waiting for a turn on a busy machine does not inflate).
    constexpr int rounds = 3;
    for (const bool xlsx : {false, true}) {
        if (!only.isEmpty() && only != (xlsx ? "xlsx" : "xls")) continue;
        const QString out = dir + (xlsx ? "/bench.xlsx" : "/bench.xls");
        Timing bestCli{1e300, 1e300}, bestOwn{1e300, 1e300};
        int columns = 0;
        for (int round = 0; round < rounds; ++round) {
            const Timing cli = sqliteToFile(file, sql, dir + "/rows.txt");
            db::Query q(&db);
            q.setSql(sql);
            q.open(); // what a window shows before the export button is pressed
            if (!restMb) restMb = peakRssMb();
            const double cpu0 = cpuMs(RUSAGE_SELF);
            QElapsedTimer t;
            t.start();
            if (xlsx)
                exchange::DataSetToXLSX(q, out);
            else
                exchange::DataSetToXLS(q, out);
            const Timing own{t.nsecsElapsed() / 1e6, cpuMs(RUSAGE_SELF) - cpu0};
            columns = q.fieldCount();
            std::printf(
                "  round %d: sqlite3 -separator tab to a file %.1f ms (processor %.1f ms, %lld bytes), "
                "DataSetToXLS%s %.1f ms (processor %.1f ms), ratio %.2f (processor %.2f)\n",
                round + 1, cli.wall, cli.cpu, QFileInfo(dir + "/rows.txt").size(), xlsx ? "X" : "", own.wall,
                own.cpu, own.wall / cli.wall, own.cpu / cli.cpu);
            bestCli = {std::min(bestCli.wall, cli.wall), std::min(bestCli.cpu, cli.cpu)};
            bestOwn = {std::min(bestOwn.wall, own.wall), std::min(bestOwn.cpu, own.cpu)};
        }
        std::printf(
            "DataSetToXLS%s: best %.1f ms against sqlite3's best %.1f ms, ratio %.2f x sqlite3; processor "
            "time %.1f ms against %.1f ms, ratio %.2f; %d columns, %lld bytes\n",
            xlsx ? "X" : "", bestOwn.wall, bestCli.wall, bestOwn.wall / bestCli.wall, bestOwn.cpu,
            bestCli.cpu, bestOwn.cpu / bestCli.cpu, columns, QFileInfo(out).size());
        if (xlsx) {
            // The workbook's other anchor: openpyxl's write-only workbook of the same rows, once (it
            // takes many times as long), its time and its file beside ours.
            const QString theirs = dir + "/openpyxl.xlsx";
            QFile::remove(theirs);
            const Timing py = run(QStringLiteral("/usr/bin/python3"),
                                  {QStringLiteral(BENCH_XLS_DIR "/openpyxl_write.py"), file, sql, theirs});
            if (!QFileInfo::exists(theirs)) {
                std::printf("openpyxl write-only: did not run (python3-openpyxl missing?)\n");
                continue;
            }
            std::printf(
                "openpyxl write-only: %.1f ms (processor %.1f ms), %lld bytes; DataSetToXLSX ratio "
                "%.2f x openpyxl (processor %.2f), file %.2f x openpyxl's (%lld against %lld bytes)\n",
                py.wall, py.cpu, QFileInfo(theirs).size(), bestOwn.wall / py.wall, bestOwn.cpu / py.cpu,
                double(QFileInfo(out).size()) / double(QFileInfo(theirs).size()), QFileInfo(out).size(),
                QFileInfo(theirs).size());
        }
    }
    std::printf("peak memory %ld MB (at rest, database and query open, %ld MB)\n", peakRssMb(), restMb);
    return 0;
}
