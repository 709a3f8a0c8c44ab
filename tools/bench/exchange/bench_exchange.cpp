// Times the text export of generated employees against sqlite3 writing the same columns as
// tab-separated text to a file, and the import of a 65,535-row workbook (the program's own .xls, and
// an .xlsx) against sqlite3's .import of the same rows as tab-separated text, each into a fresh
// database. Usage: bench_exchange [employees] [folder] [text|import|xls|xlsx] (xls and xlsx: that import
// alone)
#include "exchange/textexport.h"
#include "exchange/workbookimport.h"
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

double sqlite(const QString& db, const QStringList& args, const QString& out = QString()) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setStandardOutputFile(out.isEmpty() ? QProcess::nullDevice() : out);
    p.start(QStringLiteral("sqlite3"), QStringList{db} + args);
    p.waitForFinished(-1);
    if (p.exitCode() != 0) std::printf("sqlite3 failed: %s\n", p.readAllStandardError().constData());
    return t.nsecsElapsed() / 1e6;
}

void freshDatabase(const QString& file) {
    bench::removeDatabase(file);
    db::Database db;
    db.open(file, true);
    store::createSchema(db);
}

int count(const QString& file) {
    db::Database db;
    db.open(file, false);
    return db.scalar("select count(*) from FileData").toInt();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "--make-books") {
        db::Database db;
        db.open(QString::fromLocal8Bit(argv[2]), false);
        const QString dir = QString::fromLocal8Bit(argv[4]);
        db::Query q(&db);
        q.setSql(QString::fromUtf8(argv[3]));
        q.open();
        exchange::DataSetToXLS(q, dir + "/rows.xls");
        q.close();
        q.open();
        exchange::DataSetToXLSX(q, dir + "/rows.xlsx");
        return 0;
    }
    const auto [rows, dir, file] = bench::arguments(argc, argv, "hr-bench-exchange");
    bench::makeDatabase(file, rows);
    QStringList columns = store::catalogueColumns("FileData");
    columns.removeAll("照片");
    const QString textSql = QStringLiteral("select %1 from FileData").arg(columns.join(','));
    const QStringList tab{"-separator", "\t"};
    const QString only = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();

    // Text export.
    if (only.isEmpty() || only == "text") {
        sqlite(file, tab + QStringList{textSql}, dir + "/warm.txt"); // page cache warm for both sides
        double cli = 1e18, ours = 1e18;
        {
            db::Database db;
            db.open(file, false);
            const long before = peakRssMb();
            for (int i = 0; i < 3; ++i) {
                cli = std::min(cli, sqlite(file, tab + QStringList{textSql}, dir + "/cli.txt"));
                QElapsedTimer t;
                t.start();
                exchange::exportFileDataText(db, dir + "/export.xls");
                ours = std::min(ours, t.nsecsElapsed() / 1e6);
            }
            std::printf(
                "%d employees, text export: %.1f ms (%lld bytes) against sqlite3 -separator tab to a file "
                "%.1f ms (%lld bytes): ratio %.2f x; peak memory %ld MB (%ld MB before)\n",
                rows, ours, QFileInfo(dir + "/export.xls").size(), cli, QFileInfo(dir + "/cli.txt").size(),
                ours / cli, peakRssMb(), before);
        }
    }
    if (only == "text") return 0;

    // Import of 65,535 rows.
    const int sheetRows = std::min(rows, 65535);
    const QString pick = QStringLiteral("select * from FileData limit %1").arg(sheetRows);
    sqlite(file, tab + QStringList{pick}, dir + "/rows.tsv");
    // The workbooks are made through the dataset cursor, which holds every row: in a process of their
    // own, so that the peak memory below is the import's.
    QProcess maker;
    maker.start(QCoreApplication::applicationFilePath(), {"--make-books", file, pick, dir});
    maker.waitForFinished(-1);
    // The machine is shared: each import right after sqlite3's, best of three, by the clock and by
    // processor time (which waiting for a turn on a busy machine does not inflate; the writes the kernel
    // does for each side count in both).
    const auto cliImport = [&] {
        freshDatabase(dir + "/cli.db");
        const double cpu0 = cpuMs(RUSAGE_CHILDREN);
        const double wall =
            sqlite(dir + "/cli.db", {"-cmd", ".mode tabs", ".import " + dir + "/rows.tsv FileData"});
        return Timing{wall, cpuMs(RUSAGE_CHILDREN) - cpu0};
    };
    Timing bestCli = cliImport(); // page cache warm for both sides
    std::printf("sqlite3 .import of %d rows (tab-separated): %d rows in\n", sheetRows,
                count(dir + "/cli.db"));
    for (const char* book : {"rows.xls", "rows.xlsx"}) {
        if ((only == "xls" || only == "xlsx") && QLatin1String(book) != "rows." + only) continue;
        Timing best{1e18, 1e18};
        int imported = 0;
        const long before = peakRssMb();
        for (int i = 0; i < 3; ++i) {
            const Timing cli = cliImport();
            bestCli = {std::min(bestCli.wall, cli.wall), std::min(bestCli.cpu, cli.cpu)};
            freshDatabase(dir + "/ours.db");
            db::Database db;
            db.open(dir + "/ours.db", false);
            const double cpu0 = cpuMs(RUSAGE_SELF);
            QElapsedTimer t;
            t.start();
            imported = exchange::importEmployees(db, dir + "/" + book).imported;
            best = {std::min(best.wall, t.nsecsElapsed() / 1e6),
                    std::min(best.cpu, cpuMs(RUSAGE_SELF) - cpu0)};
        }
        std::printf(
            "import of %s (%lld bytes): %.1f ms against sqlite3 .import %.1f ms, %d rows in: ratio %.2f "
            "x sqlite3 .import (processor %.1f ms against %.1f ms, ratio %.2f); peak memory %ld MB "
            "(%ld MB before)\n",
            book, QFileInfo(dir + "/" + book).size(), best.wall, bestCli.wall, imported,
            best.wall / bestCli.wall, best.cpu, bestCli.cpu, best.cpu / bestCli.cpu, peakRssMb(), before);
    }
    return 0;
}
