// The password prompt of the server connection: asked only when the server wants a password libpq
// has not got, asked again after a refusal, a cancel that connects nothing, and a password typed
// once serving the run's later connections. The test server asks role hr_password for its password.
#include "dbengine.h"
#include "platform/db/pgengine.h"

#include <QThread>
#include <QUuid>
#include <QtTest>

namespace {
struct Asked {
    QString where, failure;
};
} // namespace

class ServerPasswordTest : public QObject {
    Q_OBJECT
    QString password;
    QString settings; // the test server as hr_password
    QList<Asked> asked;

    // A prompt that answers from `answers` in turn (an empty QString cancels) and records each question.
    void answerWith(const QStringList& answers) {
        asked.clear();
        db::setPasswordPrompt([this, answers](const QString& where, const QString& failure, db::Secret& out) {
            asked << Asked{where, failure};
            if (asked.size() > answers.size() || answers[asked.size() - 1].isEmpty()) return false;
            QString typed = answers[asked.size() - 1];
            out = db::Secret::takeFrom(typed);
            return true;
        });
    }
    QString currentUser(db::Database& db) { return db.scalar("select current_user").toString(); }

  private slots:
    void initTestCase() {
        if (!testing::onServer()) return;
        // No password from the clerk's own files.
        qputenv("PGPASSFILE", QByteArray("/nonexistent/pgpass"));
        qunsetenv("PGPASSWORD");
        qunsetenv("PGSERVICEFILE");
        password = QStringLiteral("密'码-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        db::Database admin;
        admin.openServer(testing::testServer());
        QString literal = password;
        literal.replace("'", "''");
        admin.connection().execScript(
            "DO $$BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'hr_password') THEN "
            "CREATE ROLE hr_password LOGIN; END IF; END$$");
        admin.connection().execScript(QStringLiteral("ALTER ROLE hr_password PASSWORD '%1'").arg(literal));
        // Like the program's own login it works in the database's schema (made anew by other tests).
        admin.connection().execScript("GRANT USAGE, CREATE ON SCHEMA public TO hr_password");
        settings = testing::testServer() + QStringLiteral(" user=hr_password");
    }
    void cleanup() {
        db::setPasswordPrompt({});
        db::forgetServerPasswords();
    }

    void takenPasswordIsUtf8AndLeavesTheTextEmpty() {
        QString text = QString::fromUtf8("pä密😀");
        const QByteArray expected = text.toUtf8();
        const db::Secret s = db::Secret::takeFrom(text);
        QCOMPARE(QByteArray(s.c_str()), expected);
        QVERIFY(text.isEmpty());
        QString none;
        QVERIFY(db::Secret::takeFrom(none).empty());
    }

    void withoutPromptLibpqSaysWhy() {
        if (!testing::onServer()) QSKIP("needs the test server");
        db::Database db;
        try {
            db.openServer(settings);
            QFAIL("connected without a password");
        } catch (const db::SqlError& e) {
            QVERIFY2(e.text().contains("password"), qPrintable(e.text()));
        }
        QVERIFY(!db.isOpen());
    }

    void refusedPasswordIsAskedAgainThenRemembered() {
        if (!testing::onServer()) QSKIP("needs the test server");
        answerWith({"wrong", password});
        db::Database db;
        db.openServer(settings);
        QCOMPARE(currentUser(db), QString("hr_password"));
        QCOMPARE(asked.size(), 2);
        QVERIFY(asked[0].failure.isEmpty());
        QVERIFY2(asked[1].failure.contains("password authentication failed"), qPrintable(asked[1].failure));
        // The test server listens on a socket in its folder, on the default port.
        const QString host = testing::testServer().section("host=", 1).section(' ', 0, 0);
        QCOMPARE(asked[0].where, host + ":5432");

        // The program's next connection to the same server does not ask again ...
        db::Database second;
        second.openServer(settings);
        QCOMPARE(asked.size(), 2);
        QCOMPARE(currentUser(second), QString("hr_password"));
        // ... until the run forgets it.
        db::forgetServerPasswords();
        answerWith({password});
        db::Database third;
        third.openServer(settings);
        QCOMPARE(asked.size(), 1);
        // A role that needs no password is never asked for one.
        answerWith({});
        db::Database trusted;
        trusted.openServer(testing::testServer());
        QVERIFY(asked.isEmpty());
    }

    // The prompt is a window: a connection made on a worker thread is never asked, and connects
    // with a password the clerk typed on the main thread.
    void workerThreadsAreNotAsked() {
        if (!testing::onServer()) QSKIP("needs the test server");
        answerWith({password});
        QString error, user;
        auto connectOnWorker = [&] {
            std::unique_ptr<QThread> worker(QThread::create([&] {
                try {
                    db::Database db;
                    db.openServer(settings);
                    user = currentUser(db);
                } catch (const db::SqlError& e) {
                    error = e.text();
                }
            }));
            worker->start();
            worker->wait();
        };
        connectOnWorker();
        QVERIFY(asked.isEmpty());
        QVERIFY2(error.contains("password"), qPrintable(error));
        db::Database db;
        db.openServer(settings);
        QCOMPARE(asked.size(), 1);
        error.clear();
        connectOnWorker();
        QCOMPARE(user, QString("hr_password"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void cancelConnectsNothing() {
        if (!testing::onServer()) QSKIP("needs the test server");
        answerWith({"wrong", QString()});
        db::Database db;
        QVERIFY_THROWS_EXCEPTION(db::ConnectCancelled, db.openServer(settings));
        QCOMPARE(asked.size(), 2);
        QVERIFY(!db.isOpen());
    }

    void threeRefusalsEndWithTheServersAnswer() {
        if (!testing::onServer()) QSKIP("needs the test server");
        answerWith({"a", "b", "c", "d"});
        db::Database db;
        try {
            db.openServer(settings);
            QFAIL("connected with a wrong password");
        } catch (const db::ConnectCancelled&) {
            QFAIL("reported as cancelled");
        } catch (const db::SqlError& e) {
            QVERIFY2(e.text().contains("password authentication failed"), qPrintable(e.text()));
        }
        QCOMPARE(asked.size(), 3);
        QVERIFY(!db.isOpen());
    }
};

QTEST_GUILESS_MAIN(ServerPasswordTest)
#include "tst_serverpassword.moc"
