// The database server restarted under a running program: the action that meets the broken
// connection says so once, the next one connects again (lists are read again, a record being
// edited keeps its values), and while the server is still away each action says that once.
#include "dbengine.h"
#include "platform/db/dataset.h"
#include "serverrestart.h"

#include <QTemporaryDir>
#include <QtTest>
#include <functional>

namespace {
using testing::failureOf;

const QString kLost = QStringLiteral("与数据库服务器的连接已断开，正在重新连接…");
const QString kStillLost = QStringLiteral("与数据库服务器的连接仍然断开");

QVariant onServer(const QString& sql) {
    db::Database other;
    other.openServer(testing::testServer());
    return other.scalar(sql);
}
} // namespace

class ReconnectTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    db::Database d;

  private slots:
    void initTestCase() {
        if (!testing::onServer()) QSKIP("needs the test server");
    }

    void init() {
        testing::openEmptyDatabase(d, dir.filePath("unused.db"));
        d.connection().execScript("create table t (k integer, v text)");
        db::Transaction tx(d);
        for (int k = 1; k <= 300; ++k)
            d.exec("insert into t (k, v) values (:k, :v)", {{"k", k}, {"v", QString("v%1").arg(k)}});
        tx.commit();
    }

    void restartedServer() {
        db::Table list(&d, "t");
        list.setIndexFieldNames("k");
        list.open();
        QVERIFY(list.hasMoreRows()); // its cursor is open on the server
        QVERIFY(testing::stopServer());
        QVERIFY(testing::startServer());

        const QString first = failureOf([&] { d.exec("update t set v = 'neu' where k = 1"); });
        QVERIFY2(first.startsWith(kLost), qPrintable(first));
        QCOMPARE(first.count(QStringLiteral("详细信息：")), 1); // the server's own words, for support
        QCOMPARE(d.exec("update t set v = 'neu' where k = 1"), 1);
        QCOMPARE(onServer("select v from t where k = 1").toString(), QString("neu"));
        // The list, whose unread rows went with the old connection, is read again as a whole.
        QTRY_COMPARE(list.rowValue(0, 1).toString(), QString("neu"));
        QCOMPARE(list.recordCount(), 300);
        QVERIFY(list.fetchUntil(299)); // held by window: the far row is read on demand
        QCOMPARE(list.rowValue(299, 1).toString(), QString("v300"));
    }

    // A walk read a slice at a time meets the restarted server once and ends; begun again, it reads
    // every row.
    void walkOverARestartedServer() {
        db::Table list(&d, "t");
        list.setIndexFieldNames("k");
        list.open();
        const int k = list.fieldByName("k").index();
        int seen = 0;
        const auto count = [&seen](int, const db::CellView*) { ++seen; };
        list.beginWalk({k});
        QVERIFY(!list.walkOn(100, count));
        QVERIFY(testing::stopServer());
        QVERIFY(testing::startServer());

        const QString lost = failureOf([&] { list.walkOn(1000, count); });
        QVERIFY2(!lost.isEmpty(), "read on over a broken connection");
        QVERIFY(!list.isWalking());
        QVERIFY(!list.walkOn(1000, count)); // nothing more is read
        seen = 0;
        list.beginWalk({k});
        QVERIFY(list.walkOn(1000, count));
        QCOMPARE(seen, 300);
    }

    void editKeptForTheSave() {
        db::Table record(&d, "t");
        record.setIndexFieldNames("k");
        record.open();
        record.edit();
        record.fieldByName("v").setValue(QString("kept"));
        QVERIFY(testing::stopServer());
        QVERIFY(testing::startServer());

        const QString first = failureOf([&] { record.post(); });
        QVERIFY2(first.startsWith(kLost), qPrintable(first));
        QCOMPARE(record.state(), db::DatasetState::Edit);
        QCOMPARE(record.fieldByName("v").asString(), QString("kept"));
        record.post();
        QCOMPARE(record.state(), db::DatasetState::Browse);
        QCOMPARE(onServer("select v from t where k = 1").toString(), QString("kept"));
    }

    void serverStillDown() {
        QVERIFY(testing::stopServer());
        QStringList said;
        for (int i = 0; i < 3; ++i)
            said << failureOf([&] { d.exec("update t set v = 'b' where k = 2"); });
        said << failureOf([&] { d.scalar("select count(*) from t"); });
        QVERIFY(testing::startServer());
        QVERIFY2(said[0].startsWith(kLost), qPrintable(said[0]));
        for (int i = 1; i < said.size(); ++i) {
            QVERIFY2(said[i].startsWith(kStillLost), qPrintable(said[i]));
            QCOMPARE(said[i].count(QStringLiteral("详细信息：")), 1);
        }
        QCOMPARE(d.exec("update t set v = 'b' where k = 2"), 1);
        QCOMPARE(d.scalar("select v from t where k = 2").toString(), QString("b"));
    }

    // Reading a list again while the server is away keeps what it shows; once the server is back
    // the list is read again.
    void listKeptWhileServerDown() {
        db::Table list(&d, "t");
        list.setIndexFieldNames("k");
        list.open();
        list.fetchUntil(299);
        QVERIFY(testing::stopServer());
        const QString first = failureOf([&] { list.refresh(); });
        const QString second = failureOf([&] { list.refresh(); });
        const bool kept = list.isActive() && list.loadedRowCount() == 300;
        QVERIFY(testing::startServer());
        QVERIFY2(first.startsWith(kLost), qPrintable(first));
        QVERIFY2(second.startsWith(kStillLost), qPrintable(second));
        QVERIFY(kept);
        QVERIFY(list.fetchUntil(299)); // held by window: the far row is read on demand
        QCOMPARE(list.rowValue(299, 1).toString(), QString("v300"));
        d.exec("update t set v = 'neu' where k = 300");
        list.refresh();
        QCOMPARE(list.recordCount(), 300);
        QVERIFY(list.fetchUntil(299)); // held by window: the far row is read on demand
        QCOMPARE(list.rowValue(299, 1).toString(), QString("neu"));
    }

    // A transaction the server lost is not carried on outside one on a new connection.
    void noReconnectInsideTransaction() {
        {
            db::Transaction tx(d);
            d.exec("insert into t (k, v) values (1001, 'a')");
            QVERIFY(testing::stopServer());
            QVERIFY(testing::startServer());
            QVERIFY(failureOf([&] { d.exec("insert into t (k, v) values (1002, 'b')"); }).startsWith(kLost));
            QVERIFY(!failureOf([&] { d.exec("insert into t (k, v) values (1003, 'c')"); }).isEmpty());
            QVERIFY(!failureOf([&] { tx.commit(); }).isEmpty());
        }
        QCOMPARE(d.transactionDepth(), 0);
        QCOMPARE(d.scalar("select count(*) from t where k > 1000").toInt(), 0);
        QCOMPARE(d.scalar("select count(*) from t").toInt(), 300);
    }
};

QTEST_GUILESS_MAIN(ReconnectTest)
#include "tst_reconnect.moc"
