// Engine failures reach the clerk as a Chinese sentence saying what happened and what to do, with
// the engine's own words kept on a detail line. Each failure is made to really happen.
#include "dbengine.h"
#include "platform/db/dataset.h"
#include "platform/db/enginetext.h"
#include "platform/db/pgengine.h"
#include "platform/db/sqlerror.h"
#include "platform/db/sqliteengine.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <sqlite3.h>

namespace {
using testing::failureOf;

// Every line but the detail line is the clerk's: no English words there.
bool clerkLinesChinese(const QString& message) {
    // Three or more Latin letters in a row count as an English word, so runs of one or two letters
    // pass.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    static const QRegularExpression place(QStringLiteral("[A-Za-z0-9_./@:-]*[/@:.][A-Za-z0-9_./@:-]*"));
    // Set once a clerk line holds a Han character. A message with no such line fails, and so does
    // an empty message.
    bool any = false;
    for (QString line : message.split(QLatin1Char('\n'))) {
        // The detail line keeps the engine's English words, so it is skipped whole.
        if (line.startsWith(QStringLiteral("详细信息："))) continue;
        line.remove(place); // a file's path or a server's address
        if (line.contains(word)) return false;
        any = any || line.contains(han);
    }
    return any;
}

// QVERIFY inside this helper returns from the helper only, and the calling test runs on.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
} // namespace

class EngineTextTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Removes any file left by an earlier data row, then builds table t with one row 'a' in the
    // unique column v. The connection closes on return, so the caller opens the file alone.
    QString fresh(const QString& name) {
        const QString path = dir.filePath(name);
        QFile::remove(path);
        db::SqliteConnection c(path, true);
        c.execScript("create table t (k integer primary key, v text unique)");
        c.execScript("insert into t (v) values ('a')");
        return path;
    }

  private slots:
    // Each row names a failure to bring about, part of the Chinese sentence expected, and part of
    // the engine's text that must stay on the detail line.
    void embeddedFailures_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("detail");
        QTest::newRow("FULL") << "full"
                              << "磁盘空间已满，本次修改没有保存。请清理磁盘后再保存。"
                              << "database or disk is full";
        QTest::newRow("READONLY") << "readonly"
                                  << "数据库文件是只读的"
                                  << "readonly database";
        QTest::newRow("CANTOPEN") << "cantopen"
                                  << "数据库文件不存在，或本程序不能读写它所在的文件夹"
                                  << "unable to open database file";
        QTest::newRow("NOTADB") << "notadb"
                                << "不是本系统能识别的数据库"
                                << "file is not a database";
        QTest::newRow("CORRUPT") << "corrupt"
                                 << "数据库文件已损坏"
                                 << "malformed";
        QTest::newRow("BUSY") << "busy"
                              << "数据库正被其他用户或程序使用"
                              << "database is locked";
        QTest::newRow("BUSY naming the table")
            << "busy table"
            << "数据正被其他用户使用（表 员工档案），本次操作没有完成。请稍后再试。"
            << "database is locked";
        QTest::newRow("LOCKED") << "locked"
                                << "要修改的数据正被其他操作锁定"
                                << "table is locked";
        QTest::newRow("CONSTRAINT") << "constraint"
                                    << "要保存的数据不符合数据库的规则"
                                    << "UNIQUE constraint failed: t.v";
    }
    void embeddedFailures() {
        QFETCH(QString, kind);
        QFETCH(QString, sentence);
        QFETCH(QString, detail);
        QString message;
        if (kind == "full") {
            const QString path = fresh("full.db");
            db::SqliteConnection c(path, false);
            // Caps the file at 8 pages. Each insert below carries 4000 hex characters (2000 random
            // bytes), so the cap is reached well before the hundredth row, and the first failing
            // insert ends the loop.
            c.execScript("PRAGMA max_page_count = 8");
            message = failureOf([&] {
                // The appended counter keeps each v distinct, so the unique column never fails
                // first and the failure reported is the full disk.
                for (int i = 0; i < 100; ++i)
                    c.execScript(
                        QStringLiteral("insert into t (v) values (hex(randomblob(2000)) || %1)").arg(i));
            });
        } else if (kind == "readonly") {
            db::SqliteConnection c(fresh("ro.db"), false, true);
            message = failureOf([&] { c.prepare("insert into t (v) values ('b')")->step(); });
        } else if (kind == "cantopen") {
            // The folder does not exist, so the constructor itself fails and there is no
            // connection to use.
            message = failureOf([&] { db::SqliteConnection c(dir.filePath("no/such/folder/x.db"), true); });
        } else if (kind == "notadb") {
            const QString path = dir.filePath("garbage.db");
            // About 5,700 bytes of text (19 bytes repeated 300 times). The file is large enough to
            // hold a database header, but its first bytes are text, so opening it through Database
            // must fail.
            writeBytes(path, QByteArray("这不是数据库\n").repeated(300));
            message = failureOf([&] {
                db::Database d;
                d.open(path);
            });
        } else if (kind == "corrupt") {
            const QString path = fresh("corrupt.db");
            {
                // The inner block closes this connection before the file is rewritten byte by
                // byte.
                db::SqliteConnection c(path, false);
                // One transaction for 400 rows. The values run from 40 to 120 characters ("7"
                // repeated 40 times, "123" repeated 120 times), so the table spans many pages.
                c.execScript("begin");
                for (int i = 0; i < 400; ++i)
                    c.execScript(QStringLiteral("insert into t (v) values ('%1')")
                                     .arg(QString::number(i).repeated(40)));
                c.execScript("commit");
            }
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            // The file must span more than six 4096-byte pages, so the loop below has pages to
            // damage.
            QVERIFY(bytes.size() > 4096 * 6);
            // Every page after the first two (the schema, the free-page map) loses its header.
            for (qsizetype page = 4096 * 2; page < bytes.size(); page += 4096)
                for (int k = 0; k < 16; ++k)
                    bytes[page + k] = char(0xA5);
            // The damaged bytes are written back over the same file in place.
            f.seek(0);
            f.write(bytes);
            f.close();
            db::SqliteConnection c(path, false);
            message = failureOf([&] {
                auto st = c.prepare("select * from t");
                // Stepping to the end makes the engine visit every damaged page of t.
                while (st->step()) {
                }
            });
        } else if (kind == "busy") {
            const QString path = fresh("busy.db");
            db::SqliteConnection holder(path, false);
            db::SqliteConnection other(path, false);
            // With no busy timeout, the second connection fails at once instead of waiting for the
            // lock.
            other.execScript("PRAGMA busy_timeout = 0");
            // begin immediate takes the write lock, and the uncommitted insert keeps it held. This
            // leaves other's begin immediate unable to get the lock.
            holder.execScript("begin immediate; insert into t (v) values ('held')");
            message = failureOf([&] { other.execScript("begin immediate"); });
            // Releases the write lock before both connections close.
            holder.execScript("rollback");
        } else if (kind == "busy table") {
            const QString path = fresh("busytable.db");
            db::SqliteConnection holder(path, false);
            // FileData exists before other opens, so other's insert fails on the lock rather than
            // on a missing table. The message names the table as the clerk's 员工档案.
            holder.execScript("create table FileData (v text)");
            db::SqliteConnection other(path, false);
            other.execScript("PRAGMA busy_timeout = 0");
            holder.execScript("begin immediate; insert into t (v) values ('held')");
            message = failureOf([&] { other.prepare("insert into FileData (v) values ('x')")->step(); });
            holder.execScript("rollback");
        } else if (kind == "locked") {
            db::SqliteConnection c(fresh("locked.db"), false);
            // A second row keeps the read unfinished after its first step.
            c.execScript("insert into t (v) values ('b')");
            auto reading = c.prepare("select v from t");
            QVERIFY(reading->step());
            // Dropping a table that this same connection is still reading is refused as LOCKED,
            // not BUSY.
            message = failureOf([&] { c.execScript("drop table t"); });
        } else if (kind == "constraint") {
            db::SqliteConnection c(fresh("unique.db"), false);
            // 'a' is already in the unique column, put there by fresh.
            message = failureOf([&] { c.prepare("insert into t (v) values ('a')")->step(); });
        }
        QVERIFY2(message.contains(sentence), qPrintable(message));
        // The sentence alone is not enough: the engine's own text must follow the 详细信息： marker.
        QVERIFY2(message.contains(QStringLiteral("详细信息：")) && message.contains(detail),
                 qPrintable(message));
        QVERIFY2(clerkLinesChinese(message), qPrintable(message));
    }

    // A rule of the program's own already speaks to the clerk and is not dressed up as something else.
    void ownRulesKeepTheirText() {
        db::SqliteConnection c(fresh("rule.db"), false);
        // RAISE(ABORT, ...) fails the insert with this exact text. The text must come back
        // unchanged, with no sentence or detail line added.
        c.execScript("create trigger r before insert on t begin select raise(abort, '编号不能重复'); end");
        QCOMPARE(failureOf([&] { c.prepare("insert into t (v) values ('z')")->step(); }),
                 QString("编号不能重复"));
    }

    // A condition typed by hand that the engine cannot run: an unknown field or table is named as
    // the clerk wrote it, any other mistake said in general words, the engine's text as the detail.
    void typedStatementFaults_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("unknown column") << "select 工资 from t where 工资 > 1"
                                        << "没有名为“工资”的字段";
        QTest::newRow("unknown qualified column") << "select t.职称 from t"
                                                  << "没有名为“职称”的字段";
        // FileData is reported as 员工档案, the name the clerk knows it by, not the name the statement
        // typed.
        QTest::newRow("unknown table") << "select * from FileData"
                                       << "没有名为“员工档案”的表";
        // A syntax error names nothing, so only the general sentence is expected.
        QTest::newRow("syntax") << "select * from t where v = = 'a'"
                                << "数据库无法执行这条语句";
    }
    void typedStatementFaults() {
        QFETCH(QString, sql);
        QFETCH(QString, sentence);
        db::Database d;
        testing::openEmptyDatabase(d, dir.filePath("typed.db"));
        // Made through the bare connection. t has only columns k and v, so 工资 and 职称 are unknown.
        d.connection().execScript("create table t (k integer, v text)");
        const QString message = failureOf([&] {
            auto st = d.prepare(sql);
            st->step();
        });
        QVERIFY2(message.startsWith(sentence), qPrintable(message));
        // Exactly one detail line, starting on its own line after the sentence.
        QCOMPARE(message.count(QStringLiteral("\n详细信息：")), 1);
        QVERIFY2(clerkLinesChinese(message), qPrintable(message));
    }

    // The dataset kit's own refusals: each says what happened in Chinese, names the rows as the clerk
    // knows them (员工档案) and never by the program's object names (File_Query1, File_Table1).
    void datasetFailures_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("unknown field of a table") << "tableField"
                                                  << "员工档案中没有“工资”这一项。";
        QTest::newRow("unknown field of a query") << "queryField"
                                                  << "员工档案中没有“工资”这一项。";
        QTest::newRow("unknown field of a computed list") << "computedField"
                                                          << "没有“工资”这一项。";
        QTest::newRow("field by number") << "fieldNumber"
                                         << "员工档案中没有第 100 项。";
        QTest::newRow("not open") << "closed"
                                  << "员工档案的数据还没有读出，本次操作没有完成。";
        QTest::newRow("read-only list") << "readOnly"
                                        << "这里的员工档案只能查看，不能修改。";
        QTest::newRow("post while browsing") << "notEditing"
                                             << "员工档案没有在修改或新增中，本次操作没有完成。";
        QTest::newRow("empty statement") << "emptyQuery"
                                         << "没有要执行的查询语句，本次操作没有完成。";
        QTest::newRow("two statements") << "twoStatements"
                                        << "一次只能执行一条语句，输入的文字含有多条，本次操作没有完成。";
        QTest::newRow("missing table") << "missingTable"
                                       << "数据库中没有员工档案这张表。";
        QTest::newRow("unknown column named") << "checkedColumn"
                                              << "字段“工资”不在表 员工档案 中";
    }
    void datasetFailures() {
        QFETCH(QString, kind);
        QFETCH(QString, sentence);
        db::Database d;
        testing::openEmptyDatabase(d, dir.filePath("dataset.db"));
        // Without FileData, the missingTable row's open has nothing to read.
        if (kind != "missingTable")
            d.connection().execScript("create table FileData (员工编号 text, 姓名 text)");
        // Plain is reached only through a computed count, so the computedField message names no
        // table and starts at 没有.
        d.exec("create table Plain (k integer)");
        db::Table table(&d, "FileData");
        // The object names are set so the check at the end can show they never reach the message.
        table.setObjectName("File_Table1");
        db::Query query(&d);
        query.setObjectName("File_Query1");
        query.setSql("select 员工编号, 姓名 from FileData where 1 = 1");
        const QString message = failureOf([&] {
            if (kind == "tableField") {
                table.open();
                table.fieldByName("工资");
            } else if (kind == "queryField") {
                query.open();
                query.fieldByName("工资");
            } else if (kind == "computedField") {
                query.setSql("select count(*) as n from Plain");
                query.open();
                query.fieldByName("工资");
            } else if (kind == "fieldNumber") {
                table.open();
                // field(99) counts from zero, so the message calls it the 100th item.
                table.field(99);
            } else if (kind == "closed") {
                // The table was never opened.
                table.fieldByName("姓名");
            } else if (kind == "readOnly") {
                query.open();
                query.append();
            } else if (kind == "notEditing") {
                table.open();
                db::DataSource source(&table);
                // With auto-edit off, the table is still browsing when beginEdit is called, which
                // is the state the expected sentence reports.
                source.setAutoEdit(false);
                source.beginEdit();
            } else if (kind == "emptyQuery") {
                // Blank text counts as no statement at all.
                query.setSql("  ");
                query.open();
            } else if (kind == "twoStatements") {
                // Two statements in one prepare are refused, even though each alone is valid.
                d.prepare("select 1; select 2")->step();
            } else if (kind == "missingTable") {
                table.open();
            } else if (kind == "checkedColumn") {
                d.checkedColumn("FileData", "工资");
            }
        });
        QVERIFY2(message.startsWith(sentence), qPrintable(message));
        // Neither the object names nor the word 数据集 may leak into the clerk's text.
        QVERIFY2(!message.contains("File_") && !message.contains("数据集"), qPrintable(message));
        QVERIFY2(clerkLinesChinese(message), qPrintable(message));
    }

    // Codes hard to bring about on purpose get their sentence too.
    void codesByTable() {
        // Extended codes are expected to get the sentence of their primary code. For example,
        // SQLITE_BUSY_SNAPSHOT gets the BUSY sentence, and SQLITE_READONLY_DIRECTORY gets the
        // READONLY one.
        const QList<QPair<int, QString>> cases{{SQLITE_IOERR_WRITE, "读写数据库文件时出错"},
                                               {SQLITE_PERM, "没有访问数据库的权限"},
                                               {SQLITE_BUSY_SNAPSHOT, "数据库正被其他用户或程序使用"},
                                               {SQLITE_READONLY_DIRECTORY, "数据库文件是只读的"}};
        for (const auto& [code, sentence] : cases) {
            const QString m = db::sqliteFailure(code, "engine words");
            // The engine's text comes last, after a newline and the 详细信息： marker.
            QVERIFY2(m.startsWith(sentence) && m.endsWith("\n详细信息：engine words"), qPrintable(m));
        }
    }

    // Every sentence the translation can give, for each engine situation, is Chinese.
    void noSentenceLeftInEnglish() {
        // engineSentences gives each sentence on its own, without a detail line.
        for (const QString& s : db::engineSentences())
            QVERIFY2(clerkLinesChinese(s), qPrintable(s));
        // Every result code of the embedded engine that is a failure, with the engine's own words.
        for (int code = SQLITE_ERROR; code <= SQLITE_WARNING; ++code) {
            if (code == SQLITE_ROW || code == SQLITE_DONE) continue;
            // sqlite3_errstr supplies the engine's standard English text for the code, which must
            // land only on the detail line.
            QVERIFY2(clerkLinesChinese(db::sqliteFailure(code, QString::fromUtf8(sqlite3_errstr(code)))),
                     qPrintable(QString::number(code)));
        }
        // A detail holding Han characters must not upset the check either.
        QVERIFY(clerkLinesChinese(db::sqliteFailure(SQLITE_ERROR, "no such column: 工资")));
        // The server's SQLSTATE classes, a few states of each.
        for (const char* state :
             {"53100", "23505", "42501", "55P03", "40P01", "57014", "3D000", "28P01", "XX001", "08006",
              "57P01", "42703", "42P01", "42601", "22P02", "22012", "0A000", "25P02", "40001", "53300",
              "54000", "55000", "58P01", "P0002", "XX000", "F0000", "HV000", "72000"})
            QVERIFY2(clerkLinesChinese(db::serverFailure(state, false, "error text")), state);
        // No SQLSTATE at all, as when the client library reports a failure of its own.
        QVERIFY(clerkLinesChinese(db::serverFailure({}, false, "something libpq says")));
        // The program's own rules on the server keep their words, whatever they are.
        QCOMPARE(db::serverFailure("P0001", false, "rule text"), QString("rule text"));
        // Connection failures arrive as raw client text. Each one, recognised or not, must get a
        // Chinese sentence.
        for (const char* text : {"connection to server failed: Connection refused",
                                 "FATAL:  password authentication failed for user \"x\"",
                                 "FATAL:  database \"x\" does not exist", "timeout expired",
                                 "server closed the connection unexpectedly", "something else entirely"})
            QVERIFY2(clerkLinesChinese(db::connectFailure(text)), text);
        QVERIFY(clerkLinesChinese(db::serverFailure({}, true, "no connection to the server")));
    }

    // A statement that waits for a lock another session holds ends once the lock timeout has run
    // out, in Chinese, naming the tables in the clerk's words: a read of a list (on the reader), a
    // statement still being looked at, a change of a record another session is saving, and a table
    // made from a select.
    void lockWaitEnds_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("list read") << "read";
        QTest::newRow("statement prepared") << "prepare";
        QTest::newRow("record saved elsewhere") << "update";
        QTest::newRow("table made from a select") << "make";
    }
    void lockWaitEnds() {
        // Skipped unless a test server is configured.
        if (!testing::onServer()) QSKIP("needs the test server");
        QFETCH(QString, kind);
        db::Database holder;
        testing::openEmptyDatabase(holder, QString(), "locks");
        holder.connection().execScript("create table FileData (员工编号 text, 姓名 text);"
                                       "insert into FileData values ('1', '甲')");
        db::Database waiter;
        // search_path is set through the connection options, so the waiter's unqualified FileData
        // is the holder's table in the locks schema.
        waiter.openServer(testing::testServer() + " options='-c search_path=locks'");
        auto& pg = static_cast<db::PgConnection&>(waiter.connection());
        // A new connection starts with the program's default lock timeout.
        QCOMPARE(pg.lockTimeout(), db::kLockTimeoutMs);
        // On both connections: the reader's (a plain read) and the main one's (a read in a transaction).
        const QString setting = "select current_setting('lock_timeout')";
        // The server reports that default as 10s, here outside a transaction and below inside one,
        // so both of the waiter's connections carry it.
        QCOMPARE(waiter.scalar(setting).toString(), QString("10s"));
        {
            db::Transaction tx(waiter);
            QCOMPARE(waiter.scalar(setting).toString(), QString("10s"));
        }
        constexpr int kShort = 400;
        // 400 ms keeps the test short. The timing check at the end shows that this value, not the
        // default, ended the wait.
        pg.setLockTimeout(kShort);

        std::unique_ptr<db::Statement> prepared;
        // For the read case, the statement is prepared before the lock is taken, so only its step
        // waits.
        if (kind == "read") prepared = waiter.prepare("select 姓名 from FileData");
        holder.begin();
        // The update case holds a row lock through an uncommitted change to the very row the
        // waiter updates. The other cases take an access exclusive lock, which blocks even a plain
        // select.
        if (kind == "update")
            holder.exec("update FileData set 姓名 = '乙'");
        else
            holder.connection().execScript("lock table FileData in access exclusive mode");
        QElapsedTimer clock;
        clock.start();
        const QString message = failureOf([&] {
            if (kind == "read") {
                prepared->step();
            } else if (kind == "prepare") {
                waiter.prepare("select 姓名 from FileData")->step();
            } else if (kind == "update") {
                waiter.exec("update FileData set 姓名 = '丙' where 员工编号 = '1'");
            } else {
                waiter.exec("select 姓名 into temp 名单 from FileData");
            }
        });
        // Measured before the rollback, so the time covers only the wait.
        const qint64 waited = clock.elapsed();
        // Releases the lock so the final select on the same waiter can run.
        holder.rollback();
        QVERIFY2(message.startsWith(
                     "数据正被其他用户使用（表 员工档案），本次操作没有完成。请稍后再试。\n详细信息："),
                 qPrintable(message));
        // The server's own text, kept as the detail, mentions the lock timeout.
        QVERIFY2(message.contains("lock timeout"), qPrintable(message));
        QVERIFY2(clerkLinesChinese(message), qPrintable(message));
        // The wait must last at least kShort and stay below kLockTimeoutMs. Reaching the default
        // would mean setLockTimeout had no effect.
        QVERIFY2(waited >= kShort && waited < db::kLockTimeoutMs, qPrintable(QString::number(waited)));
        // Once the lock is let go the same connection goes on.
        QCOMPARE(waiter.scalar("select 姓名 from FileData").toString(), QString("甲"));
    }

    void serverFailures_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("detail");
        QTest::newRow("refused") << "refused"
                                 << "数据库服务器没有响应"
                                 << "Connection refused";
        QTest::newRow("wrong password") << "password"
                                        << "用户名或密码不正确"
                                        << "password authentication failed";
        QTest::newRow("missing database") << "nodb"
                                          << "数据库服务器上没有这个数据库"
                                          << "does not exist";
        QTest::newRow("connection lost") << "lost"
                                         << "与数据库服务器的连接已断开"
                                         << "terminating connection";
        QTest::newRow("duplicate") << "constraint"
                                   << "要保存的数据不符合数据库的规则"
                                   << "duplicate key";
    }
    void serverFailures() {
        if (!testing::onServer()) QSKIP("needs the test server");
        QFETCH(QString, kind);
        QFETCH(QString, sentence);
        QFETCH(QString, detail);
        db::setPasswordPrompt({});
        const QString server = testing::testServer();
        QString message;
        if (kind == "refused") {
            // Nothing listens on port 1 of the loopback address, so the connection is refused.
            message = failureOf([&] { db::PgConnection c("host=127.0.0.1 port=1 dbname=hr user=hr"); });
        } else if (kind == "password") {
            {
                db::PgConnection admin(server);
                // The DO block creates the role only when it is missing, so reruns against the
                // same server succeed. The password is then set on every run.
                admin.execScript(
                    "DO $$BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'hr_password') THEN "
                    "CREATE ROLE hr_password LOGIN; END IF; END$$");
                admin.execScript("ALTER ROLE hr_password PASSWORD 'right-one'");
            }
            // The role exists and has a password, so only the password is wrong.
            message = failureOf([&] { db::PgConnection c(server + " user=hr_password password=wrong-one"); });
        } else if (kind == "nodb") {
            message = failureOf([&] { db::PgConnection c(server + " dbname=hr_no_such_database"); });
        } else if (kind == "lost") {
            db::PgConnection victim(server);
            victim.execScript("select 1");
            {
                // Every other session of the database ends, as when the server restarts.
                db::PgConnection admin(server);
                // Ends every other session of this database, the victim's included. pg_backend_pid
                // spares the admin connection itself.
                admin.execScript("select pg_terminate_backend(pid) from pg_stat_activity "
                                 "where datname = current_database() and pid <> pg_backend_pid()");
            }
            // Gives the server time to end the victim's session before the victim is used again.
            QTest::qWait(200);
            message = failureOf([&] { victim.execScript("select 1"); });
        } else if (kind == "constraint") {
            db::Database d;
            testing::openEmptyDatabase(d, dir.filePath("unused.db"));
            d.connection().execScript("create table t (v text unique)");
            d.connection().execScript("insert into t values ('a')");
            // The second 'a' breaks the unique column.
            message = failureOf([&] { d.connection().execScript("insert into t values ('a')"); });
        }
        QVERIFY2(message.contains(sentence), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("详细信息：")) && message.contains(detail),
                 qPrintable(message));
        QVERIFY2(clerkLinesChinese(message), qPrintable(message));
    }
};

QTEST_GUILESS_MAIN(EngineTextTest)
#include "tst_enginetext.moc"
