// The records centre and the statistics on the database server, 100,000 employees: a tree click on a
// department of 10,000 and "全部显示", each timed until the grid has painted its first screen, and the
// statistics run, each against psql running the same statement (as the server is sent it) in the
// same run, printing every row to /dev/null.
// Usage: QT_QPA_PLATFORM=offscreen bench_server [rows] [server folder]
// With HR_BENCH_SERVER (libpq connection settings) it uses that database, emptying it first;
// otherwise it starts a throw-away server with scripts/pg-test-server.sh in the folder and stops it
// at the end.
#include "../common/employees.h"
#include "../common/gridend.h"
#include "app/startup.h"
#include "platform/db/dataset.h"
#include "platform/db/pgengine.h"
#include "platform/ui/dbcontrols.h"
#include "queries/statistics.h"
#include "records/centrestatements.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryFile>
#include <cstdio>

namespace {

QString script() {
    return QStringLiteral(HR_SOURCE_DIR "/scripts/pg-test-server.sh");
}

QString run(const QString& program, const QStringList& args, bool* ok = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    const bool fine = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok) *ok = fine;
    if (!fine)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

double psql(const QString& conninfo, const QString& sql) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral("psql"), {"-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-d", conninfo, "-c", sql});
    p.waitForFinished(-1);
    const double ms = t.nsecsElapsed() / 1e6;
    if (p.exitCode() != 0) std::fprintf(stderr, "psql: %s\n", p.readAllStandardError().constData());
    return ms;
}

// One value in COPY's text form.
QByteArray copyValue(const QVariant& v) {
    if (v.isNull()) return "\\N";
    if (v.typeId() == QMetaType::QByteArray) return "\\\\x" + v.toByteArray().toHex();
    QByteArray out;
    for (const char c : v.toString().toUtf8()) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// FileData of the embedded file into the server's, through COPY: many times faster than row by row.
void copyEmployees(db::Database& file, const QString& conninfo) {
    const QStringList cols = store::catalogueColumns(QStringLiteral("FileData"));
    QStringList quoted;
    for (const QString& c : cols)
        quoted << db::Database::quoteIdentifier(c);
    QTemporaryFile data;
    data.open();
    auto st = file.prepare(QStringLiteral("select %1 from FileData order by rowid").arg(quoted.join(',')));
    QByteArray chunk;
    while (st->step()) {
        for (int i = 0; i < cols.size(); ++i) {
            if (i) chunk += '\t';
            chunk += copyValue(st->value(i));
        }
        chunk += '\n';
        if (chunk.size() > (1 << 20)) {
            data.write(chunk);
            chunk.clear();
        }
    }
    data.write(chunk);
    data.flush();
    bool ok = false;
    run(QStringLiteral("psql"),
        {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", conninfo, "-c",
         QStringLiteral("\\copy \"FileData\" (%1) from '%2'").arg(quoted.join(','), data.fileName()), "-c",
         "ANALYZE"},
        &ok);
    if (!ok) std::exit(1);
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app::setupApplication(app);
    const int rows = argc > 1 ? atoi(argv[1]) : 100000;
    const QString dir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath() + "/hr-bench-server";
    QString conninfo = qEnvironmentVariable("HR_BENCH_SERVER");
    const bool own = conninfo.isEmpty();
    if (own) {
        bool ok = false;
        conninfo = run(QStringLiteral("bash"), {script(), "start", dir}, &ok);
        if (!ok) return 1;
    }

    QElapsedTimer fillClock;
    fillClock.start();
    {
        // Generated in an embedded file first (as the records benchmark does), then copied.
        const QString file = QDir::tempPath() + "/hr-bench-server-fill.db";
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(file + suffix);
        db::Database local;
        local.open(file, true);
        store::createSchema(local);
        // Department 000_003 (生产部) holds every tenth employee: 10,000 of 100,000.
        bench::fill(local, rows, [](int r) { return r % 10 == 0 ? 2 : (r % 7 == 2 ? 3 : r % 7); });
        db::Database server;
        server.openServer(conninfo);
        server.connection().execScript(QStringLiteral("DROP SCHEMA public CASCADE; CREATE SCHEMA public"));
        server.openServer(conninfo);
        store::createSchema(server);
        copyEmployees(local, conninfo);
        local.close();
        QFile::remove(file);
    }
    std::printf("%d employees on the server (%s) in %.1f s\n", rows, qPrintable(conninfo),
                fillClock.elapsed() / 1000.0);

    db::Database db;
    db.openServer(conninfo);
    auto& pg = static_cast<db::PgConnection&>(db.connection());
    db::Query query(&db);
    query.setRequestLive(true);
    db::DataSource source(&query);
    dbui::DBGrid grid;
    grid.resize(1100, 700);
    grid.setDataSource(&source);
    grid.show();
    query.setSql("select * from filedata limit 50");
    query.open();
    grid.grab();

    const QString click = records::categoryStatement(4, "000_003", "生产部");
    const QString all = records::categoryStatement(1, "000_003", "生产部");
    struct Case {
        const char* name;
        QString sql;
    };
    const Case cases[] = {{"tree click (10,000)", click}, {"全部显示 (all)", all}};
    const int repeats = 5;
    // psql's own start and connection, charged to it in every figure below: shown beside them, with
    // the ratio to what is left once it is taken off.
    double start = 1e18;
    for (int i = 0; i < repeats; ++i)
        start = std::min(start, psql(conninfo, QStringLiteral("select 1")));
    std::printf("psql start and connection alone: %.1f ms (best of %d)\n", start, repeats);
    std::printf("%-22s %10s %10s %8s %12s %8s %10s\n", "action", "shown ms", "psql ms", "ratio", "w/o start",
                "rows", "rows read");
    for (const Case& c : cases) {
        const QString serverSql = pg.serverText(c.sql);
        double cli = 1e18, shown = 1e18;
        qint64 read = 0;
        int count = 0;
        psql(conninfo, serverSql); // warm
        for (int i = 0; i < repeats; ++i) {
            cli = std::min(cli, psql(conninfo, serverSql));
            query.close();
            const qint64 before = pg.rowsReceived();
            QElapsedTimer t;
            t.start();
            query.setSql(c.sql);
            query.open();
            grid.grab(); // paints the first screen
            shown = std::min(shown, t.nsecsElapsed() / 1e6);
            read = pg.rowsReceived() - before;
            count = query.recordCount();
        }
        std::printf("%-22s %10.1f %10.1f %8.3f %12.3f %8d %10lld\n", c.name, shown, cli, shown / cli,
                    shown / std::max(cli - start, 1.0), count, read);
    }
    {
        const QString lastNo =
            db.scalar("select 员工编号 from filedata order by rowid desc limit 1").toString();
        psql(conninfo, pg.serverText(all)); // warm
        double cliAll = 1e18;
        for (int i = 0; i < 3; ++i)
            cliAll = std::min(cliAll, psql(conninfo, pg.serverText(all)));
        bench::timeEndOfList(grid, query, all, lastNo, cliAll, "psql ms");
    }
    query.close();

    // The statistics: the same four statements, in one transaction on both sides.
    QString statements = QStringLiteral("BEGIN;");
    for (const QString& s : queries::statisticsStatements(db.checkedColumn("FileData", "学历"))) {
        const auto mt = db::Database::parseMakeTable(s);
        statements += QStringLiteral("DROP TABLE IF EXISTS \"%1\"; CREATE TABLE \"%1\" AS %2;")
                          .arg(mt.table, pg.serverText(mt.select));
    }
    statements += QStringLiteral("COMMIT;");
    psql(conninfo, statements); // warm
    double cli = 1e18, ours = 1e18;
    for (int i = 0; i < repeats; ++i) {
        cli = std::min(cli, psql(conninfo, statements));
        QElapsedTimer t;
        t.start();
        queries::runStatistics(db, "学历");
        ours = std::min(ours, t.nsecsElapsed() / 1e6);
    }
    std::printf(
        "statistics by 学历: %.1f ms, psql %.1f ms, ratio %.2f x, without psql's start %.2f x (best of %d)\n",
        ours, cli, ours / cli, ours / std::max(cli - start, 1.0), repeats);
    std::printf("peak memory %ld MB\n", bench::peakRssMb());
    db.close();
    if (own) run(QStringLiteral("bash"), {script(), "stop", dir});
    return 0;
}
