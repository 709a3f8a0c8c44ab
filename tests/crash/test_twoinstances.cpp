// Two processes on one database, each editing its own employee 1,000 times at once: every edit
// must be there afterwards; a write that meets the other's lock waits or fails loudly. Both also edit
// one and the same employee, on the file and on the database server (the "…_server" entry): a save of
// a record the other changed since it was read is refused and told, never written over the other's
// change. A second copy started on the file is told at its start that another one has it open.
#include "childprocess.h"
#include "dbengine.h"
#include "platform/db/database.h"

#include <QElapsedTimer>
#include <QtTest>

class TestTwoInstances : public QObject {
    Q_OBJECT
    QString child;

    // Starts one child per argument list, lets them go together and returns what each said.
    QStringList runTogether(const QList<QStringList>& argLists) {
        std::vector<std::unique_ptr<QProcess>> procs;
        for (const QStringList& args : argLists) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(crash::childEnvironment());
            p->start(child, args);
            if (!p->waitForStarted()) return {};
            procs.push_back(std::move(p));
        }
        for (auto& p : procs) {
            QElapsedTimer waited;
            waited.start();
            while (!p->canReadLine() && p->state() == QProcess::Running && waited.elapsed() < 60000)
                p->waitForReadyRead(1000);
            const QByteArray first = p->readLine();
            if (first.trimmed() != "ready") {
                for (auto& q : procs)
                    q->kill();
                return {QStringLiteral("not ready: ") + QString::fromUtf8(first + p->readAllStandardError())};
            }
        }
        for (auto& p : procs) {
            p->write("go\n");
            p->waitForBytesWritten(); // now, not when this test next waits on that process
            p->closeWriteChannel();
        }
        QStringList said;
        for (auto& p : procs) {
            const bool finished = p->waitForFinished(280000);
            QString text = QString::fromUtf8(p->readAllStandardOutput() + p->readAllStandardError());
            if (!finished || p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0)
                text = QStringLiteral("FAILED: ") + text;
            said << text;
        }
        return said;
    }

    // The database the children worked on.
    void openResult(db::Database& db) {
        if (testing::onServer())
            db.openServer(testing::testServer());
        else
            db.open(crash::childDatabase(child));
    }

  private slots:
    void init() {
        child = crash::childProgram();
        if (testing::onServer()) {
            db::Database db;
            testing::openEmptyDatabase(db, QString());
        }
        QString output;
        QCOMPARE(crash::runChild(child, {"setup", "20"}, &output), 0);
    }

    void thousandEditsEachAllKept() {
        const int edits =
            qEnvironmentVariableIsSet("HR_TWO_EDITS") ? qEnvironmentVariableIntValue("HR_TWO_EDITS") : 1000;
        QElapsedTimer clock;
        clock.start();
        const QStringList said = runTogether(
            {{"edit", "E00004", QString::number(edits)}, {"edit", "E00005", QString::number(edits)}});
        QCOMPARE(said.size(), 2);
        for (const QString& s : said) {
            QVERIFY2(!s.startsWith("FAILED") && !s.startsWith("not ready"), qPrintable(s));
            QVERIFY2(s.contains(QString("edits %1 failed 0").arg(edits)), qPrintable(s));
        }
        const double seconds = clock.elapsed() / 1000.0;

        db::Database db;
        openResult(db);
        if (!testing::onServer())
            QCOMPARE(db.scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        for (const QString number : {"E00004", "E00005"}) {
            QCOMPARE(
                db.scalar("select 备注说明 from FileData where 员工编号 = :n", {{"n", number}}).toString(),
                QString("编辑%1").arg(edits));
            // One work-history row for every edit, each edit once.
            QCOMPARE(db.scalar("select count(*) from Work where 员工编号 = :n", {{"n", number}}).toInt(),
                     edits);
            QCOMPARE(
                db.scalar("select count(distinct 工作单位) from Work where 员工编号 = :n", {{"n", number}})
                    .toInt(),
                edits);
        }
        // The other employees were not touched.
        QCOMPARE(db.scalar("select count(*) from FileData where 备注说明 is not null").toInt(), 2);
        qInfo().noquote()
            << QString("two instances%1: %2 edits each (%3 writes in all, each edit a FileData update "
                       "and a Work row) in %4 s; all kept")
                   .arg(testing::onServer() ? " on the server" : "")
                   .arg(edits)
                   .arg(4 * edits)
                   .arg(seconds, 0, 'f', 1);
    }

    void sameEmployeeSecondIsToldNothingOverwritten() {
        const int edits = qEnvironmentVariableIsSet("HR_SHARE_EDITS")
                              ? qEnvironmentVariableIntValue("HR_SHARE_EDITS")
                              : 300;
        QElapsedTimer clock;
        clock.start();
        const QStringList said = runTogether({{"share", "E00007", "A", QString::number(edits)},
                                              {"share", "E00007", "B", QString::number(edits)}});
        QCOMPARE(said.size(), 2);
        int told = 0;
        static const QRegularExpression tally(QStringLiteral("edits (\\d+) told (\\d+) failed (\\d+)"));
        for (const QString& s : said) {
            const auto m = tally.match(s);
            QVERIFY2(!s.startsWith("FAILED") && m.hasMatch(), qPrintable(s));
            QCOMPARE(m.captured(1).toInt(), edits);
            QCOMPARE(m.captured(3).toInt(), 0);
            told += m.captured(2).toInt();
        }
        // Each clerk saves `edits` times. Both read the record before either starts, so whichever saves
        // second meets the other's change at least once and is told rather than writing over it.
        QVERIFY2(told > 0, "the two clerks never met on the record");

        db::Database db;
        openResult(db);
        const QStringList marks = db.scalar("select 备注说明 from FileData where 员工编号 = 'E00007'")
                                      .toString()
                                      .split(';', Qt::SkipEmptyParts);
        QCOMPARE(marks.size(), 2 * edits);
        for (const QString name : {"A", "B"}) {
            // Every mark once, and each clerk's in the order saved.
            int next = 1;
            for (const QString& m : marks)
                if (m.startsWith(name + "-")) QCOMPARE(m, QString("%1-%2").arg(name).arg(next++));
            QCOMPARE(next, edits + 1);
        }
        QCOMPARE(db.scalar("select count(*) from FileData where 备注说明 is not null").toInt(), 1);
        qInfo().noquote() << QString("one employee, two clerks: %1 saves each in %2 s, %3 refused and told, "
                                     "none lost")
                                 .arg(edits)
                                 .arg(clock.elapsed() / 1000.0, 0, 'f', 1)
                                 .arg(told);
    }

    // One clerk only looks at the list of employees; the other adds one, changes the phone of the one
    // the first stands on, and deletes one. The first copy's list shows each within its check
    // interval, without a refresh, still standing on the same employee.
    void listFollowsTheOtherCopy() {
        QProcess watcher;
        watcher.setProcessEnvironment(crash::childEnvironment());
        watcher.start(child, {"watch", "E00003"});
        QVERIFY(watcher.waitForStarted());
        auto answer = [&](const QByteArray& ask) {
            if (!ask.isEmpty()) {
                watcher.write(ask + "\n");
                watcher.waitForBytesWritten();
            }
            QElapsedTimer waited;
            waited.start();
            while (!watcher.canReadLine() && watcher.state() == QProcess::Running && waited.elapsed() < 60000)
                watcher.waitForReadyRead(1000);
            return QString::fromUtf8(watcher.readLine()).trimmed();
        };
        QCOMPARE(answer(QByteArray()), QStringLiteral("ready"));
        db::Database db;
        openResult(db);
        db.exec("insert into FileData (员工编号, 姓名) values ('N0100', '新人')");
        const QString added = answer("rows 21");
        QVERIFY2(added.startsWith("rows 21 current E00003"), qPrintable(added));
        db.exec("update FileData set 电话 = '5550123' where 员工编号 = 'E00003'");
        const QString changed = answer("phone 5550123");
        QVERIFY2(changed.startsWith("rows 21 current E00003 phone 5550123"), qPrintable(changed));
        db.exec("delete from FileData where 员工编号 = 'E00010'");
        const QString deleted = answer("rows 20");
        QVERIFY2(deleted.startsWith("rows 20 current E00003"), qPrintable(deleted));
        watcher.closeWriteChannel();
        QVERIFY(watcher.waitForFinished());
        QCOMPARE(watcher.exitCode(), 0);
        qInfo().noquote() << "the other copy's list:" << added << "|" << changed << "|" << deleted;
    }

    // The first copy holds the file; the second is told so, with the first's process, and goes on;
    // once the first has died without cleaning up, the next start takes the file over silently.
    void secondCopyToldAtStart() {
        if (testing::onServer()) QSKIP("the server has no file to share");
        auto startCopy = [&](QProcess& p) {
            p.setProcessEnvironment(crash::childEnvironment());
            p.start(child, {"start"});
            if (!p.waitForStarted()) return QString();
            QElapsedTimer waited;
            waited.start();
            while (!p.canReadLine() && p.state() == QProcess::Running && waited.elapsed() < 60000)
                p.waitForReadyRead(1000);
            return QString::fromUtf8(p.readLine()).trimmed();
        };
        QProcess first, second, third;
        QCOMPARE(startCopy(first), QStringLiteral("ready held"));
        const QString told = startCopy(second);
        QVERIFY2(told.startsWith("ready told: 另一个人事管理系统已经打开了数据库") &&
                     told.contains(QString("进程 %1").arg(first.processId())),
                 qPrintable(told));
        second.write("end\n");
        QVERIFY(second.waitForFinished());
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(QFileInfo::exists(crash::childDatabase(child) + ".lock")); // the first one's, still there
        first.kill(); // ends without removing its lock file
        QVERIFY(first.waitForFinished());
        QVERIFY(QFileInfo::exists(crash::childDatabase(child) + ".lock"));
        QCOMPARE(startCopy(third), QStringLiteral("ready held"));
        third.write("end\n");
        QVERIFY(third.waitForFinished());
        QVERIFY(!QFileInfo::exists(crash::childDatabase(child) + ".lock"));
    }
};

QTEST_GUILESS_MAIN(TestTwoInstances)
#include "test_twoinstances.moc"
