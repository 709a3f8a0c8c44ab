// Times the reminders on generated employees against the sqlite3 command doing the same work in the same
// run: the fourteen counts of a refresh, the status-bar notice's background count, and the workbook of
// the grid hand-over for a full sheet (65,535 rows).
#include "../common/employees.h"
#include "exchange/gridsheet.h"
#include "platform/db/dataset.h"
#include "queries/remindstatements.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

using namespace bench;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto [rows, dir, file] = bench::arguments(argc, argv, "hr-bench-remind");
    // Dates spread over about three years around today, so that every kind matches some employees.
    bench::makeDatabase(file, rows, {}, [](db::Database& db) {
        db.exec("update FileData set "
                "合同签定日期 = date('now', '-' || (abs(random()) % 1100) || ' days'), "
                "合同终止日期 = date('now', '+' || (abs(random()) % 1100) || ' days'), "
                "入本单位日期 = date('now', '-' || (abs(random()) % 1100) || ' days'), "
                "开始试用日期 = date('now', '-' || (abs(random()) % 1100) || ' days'), "
                "终止试用日期 = date('now', '+' || (abs(random()) % 1100) || ' days'), "
                "离职日期 = case when abs(random()) % 10 = 0 then date('now', '-' || (abs(random()) % 1100) "
                "|| ' days') end");
    });
    const int repeats = 5;
    const QDate today = QDate::currentDate();

    // A refresh: fourteen counts, then the month's leavers opened in the shared query (first screen).
    QString script;
    for (int i = 0; i < queries::kRemindKindCount; ++i)
        script += queries::remindCountStatement(i, today) + QStringLiteral(";");
    db::Database db;
    db.open(file, false);
    sqliteCli(file, script); // warm
    double cli = 1e18, counts = 1e18, refresh = 1e18;
    QVector<int> n;
    for (int i = 0; i < repeats; ++i) {
        cli = std::min(cli, sqliteCli(file, script));
        QElapsedTimer t;
        t.start();
        n = queries::remindCounts(db, today);
        counts = std::min(counts, t.nsecsElapsed() / 1e6);
        t.restart();
        n = queries::remindCounts(db, today);
        db::Query q(&db);
        q.setSql(queries::remindStatement(13, today));
        q.open();
        for (int r = 0; r < 40 && r < q.loadedRowCount(); ++r)
            q.rowValues(r);
        refresh = std::min(refresh, t.nsecsElapsed() / 1e6);
    }
    QStringList shown;
    for (int c : n)
        shown << QString::number(c);
    std::printf("%d employees, counts %s\n", rows, qPrintable(shown.join(' ')));
    std::printf(
        "fourteen counts: %.1f ms; refresh with the leavers' first screen: %.1f ms; sqlite3 running the "
        "fourteen select count(*): %.1f ms; ratios %.2f x and %.2f x (best of %d)\n",
        counts, refresh, cli, counts / cli, refresh / cli, repeats);

    // The notice: its own connection opened and today's counts, as the background thread does them.
    double notice = 1e18;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer t;
        t.start();
        db::Database own;
        own.open(file, false);
        const QString text = queries::remindNotice(queries::remindCounts(own, today));
        notice = std::min(notice, t.nsecsElapsed() / 1e6);
        if (i == 0) std::printf("notice: %s\n", qPrintable(text));
    }
    std::printf(
        "notice in the background (own connection + counts): %.1f ms; the main thread only starts it\n",
        notice);

    // The hand-over of a full sheet: the reminders' nine columns of 65,535 employees into a workbook,
    // against sqlite3 writing the same rows as tab-separated text.
    const QString columns =
        "员工编号, 姓名, 性别, 隶属部门, 出生年月, 合同签定日期, 合同终止日期, 开始试用日期, 终止试用日期";
    const QString select = QStringLiteral("select %1 from filedata limit 65535").arg(columns);
    const QString tsv = dir + "/grid.tsv";
    const QString xlsx = dir + "/grid.xlsx";
    double cliTsv = 1e18, grid = 1e18;
    for (int i = 0; i < 3; ++i) {
        cliTsv =
            std::min(cliTsv, sqliteCli(file, QStringLiteral(".mode tabs\n.output %1\n%2;").arg(tsv, select)));
        QElapsedTimer t;
        t.start();
        db::Query q(&db);
        q.setSql(QStringLiteral("select * from filedata limit 65535"));
        q.open();
        const int records = q.resultRowCount();
        QVector<int> fields;
        QVector<exchange::GridSheetColumn> sheetColumns;
        for (const QString& c : columns.split(", ")) {
            fields << q.fieldByName(c).index();
            sheetColumns << exchange::GridSheetColumn{c, 93, true};
        }
        exchange::writeGridWorkbook(xlsx, sheetColumns, -12, records, [&](int r) {
            q.fetchUntil(r);
            QVector<QVariant> out;
            for (int f : fields)
                out << q.rowValue(r, f);
            return out;
        });
        grid = std::min(grid, t.nsecsElapsed() / 1e6);
    }
    // The reference counts only when sqlite3 wrote every row: a failed start would make any ratio look good.
    {
        QFile written(tsv);
        int lines = 0;
        if (written.open(QIODevice::ReadOnly))
            while (!written.atEnd())
                lines += written.readLine().endsWith('\n');
        const int expected = std::min(rows, 65535);
        std::printf("sqlite3's reference wrote %d rows to %s (%lld bytes)\n", lines, qPrintable(tsv),
                    written.size());
        if (lines != expected) {
            std::fprintf(stderr, "the reference should have written %d rows\n", expected);
            return 1;
        }
    }
    double writerAlone = 0;
    {
        QElapsedTimer t;
        t.start();
        db::Query q(&db);
        q.setSql(QStringLiteral("select * from filedata limit 65535"));
        q.open();
        const int records = q.resultRowCount();
        const double opened = t.nsecsElapsed() / 1e6;
        q.fetchUntil(records - 1);
        const double fetched = t.nsecsElapsed() / 1e6;
        qint64 sum = 0;
        for (int r = 0; r < records; ++r)
            sum += q.rowValues(r).size();
        const double unpacked = t.nsecsElapsed() / 1e6;
        t.restart();
        QVector<exchange::GridSheetColumn> cols(9, exchange::GridSheetColumn{"c", 93, true});
        exchange::writeGridWorkbook(xlsx, cols, -12, 65535, [](int r) {
            return QVector<QVariant>(9, QVariant(QStringLiteral("张三%1").arg(r)));
        });
        writerAlone = t.nsecsElapsed() / 1e6;
        std::printf("  parts: open+count %.1f, fetch %.1f, unpack %.1f ms (%lld); writer alone %.1f ms\n",
                    opened, fetched, unpacked, sum, writerAlone);
    }
    // The workbook writer alone (XML and its compression) takes about six times what sqlite3 takes to
    // write the rows as text; reading the grid's rows and handing them over may take as much again.
    constexpr double handOverTarget = 12;
    std::printf("grid hand-over of 65,535 rows x 9 columns: %.1f ms (%.1f MB), sqlite3 writing them as TSV "
                "%.1f ms, ratio %.2f x (target <= %.0f x: %s; the writer alone %.2f x)\n",
                grid, QFileInfo(xlsx).size() / 1e6, cliTsv, grid / cliTsv, handOverTarget,
                grid / cliTsv <= handOverTarget ? "met" : "NOT met", writerAlone / cliTsv);
    std::printf("peak memory: %ld MB\n", peakRssMb());
    return 0;
}
