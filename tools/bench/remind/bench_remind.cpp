// Times the reminders on generated employees against the sqlite3 command doing the same work in the same
// run: the fourteen counts of a refresh, the status-bar notice's background count, and the workbook of
// the grid hand-over for a full sheet (65,535 rows), with a target beside the workbook writer's own share.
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
    const int handed = std::min(rows, 65535);
    const QString tsv = dir + "/grid.tsv";
    const QString xlsx = dir + "/grid.xlsx";
    // The writer's own share: the same values, taken from sqlite3's text (a few MB, where the values
    // held as such would raise the peak memory), written alone.
    sqliteCli(file, QStringLiteral(".mode tabs\n.output %1\n%2;").arg(tsv, select));
    QList<QByteArray> lines;
    {
        QFile f(tsv);
        if (f.open(QIODevice::ReadOnly)) lines = f.readAll().split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    }
    const auto textRow = [&](int r) {
        QVector<QVariant> out;
        for (const QByteArray& v : lines[r].split('\t'))
            out << (v.isEmpty() ? QVariant() : QVariant(QString::fromUtf8(v)));
        return out;
    };
    const QVector<exchange::GridSheetColumn> sheetColumns = [&] {
        QVector<exchange::GridSheetColumn> out;
        for (const QString& c : columns.split(", "))
            out << exchange::GridSheetColumn{c, 93, true};
        return out;
    }();
    double cliTsv = 1e18, grid = 1e18, writerAlone = 1e18;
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
        for (const QString& c : columns.split(", "))
            fields << q.fieldByName(c).index();
        exchange::writeGridWorkbook(xlsx, sheetColumns, -12, records, [&](int r) {
            q.fetchUntil(r);
            QVector<QVariant> out;
            for (int f : fields)
                out << q.rowValue(r, f);
            return out;
        });
        grid = std::min(grid, t.nsecsElapsed() / 1e6);
        t.restart();
        exchange::writeGridWorkbook(xlsx, sheetColumns, -12, int(lines.size()), textRow);
        writerAlone = std::min(writerAlone, t.nsecsElapsed() / 1e6);
    }
    // The reference counts only when sqlite3 wrote every row: a failed start would make any ratio look good.
    {
        QFile written(tsv);
        int lines = 0;
        if (written.open(QIODevice::ReadOnly))
            while (!written.atEnd())
                lines += written.readLine().endsWith('\n');
        std::printf("sqlite3's reference wrote %d rows to %s (%lld bytes)\n", lines, qPrintable(tsv),
                    written.size());
        if (lines != handed) {
            std::fprintf(stderr, "the reference should have written %d rows\n", handed);
            return 1;
        }
    }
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
        std::printf(
            "  parts of the reading (cumulative): open+count %.1f, fetch %.1f, unpack %.1f ms (%lld)\n",
            opened, fetched, unpacked, sum);
    }
    // The workbook writer (its XML and the compression) is the larger part and has a floor of its own,
    // several times what sqlite3 takes to write the rows as text; the target is its share, measured in
    // the same run on the same values, and four times sqlite3's time for reading the grid's rows (all
    // their columns) and handing them over.
    const double writerRatio = writerAlone / cliTsv;
    const double target = writerRatio + 4;
    std::printf("grid hand-over of %d rows x 9 columns: %.1f ms (%.1f MB), sqlite3 writing them as TSV "
                "%.1f ms, ratio %.2f x (target <= %.2f x, the writer alone %.2f x + 4 x: %s)\n",
                handed, grid, QFileInfo(xlsx).size() / 1e6, cliTsv, grid / cliTsv, target, writerRatio,
                grid / cliTsv <= target ? "met" : "NOT met");
    std::printf("peak memory %ld MB\n", peakRssMb());
    return 0;
}
