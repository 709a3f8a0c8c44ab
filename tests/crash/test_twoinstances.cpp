// Two processes on one database, each editing its own employee 1,000 times at once: every edit
// must be there afterwards; a write that meets the other's lock waits or fails loudly.
#include "childprocess.h"
#include "platform/db/database.h"

#include <QElapsedTimer>
#include <QtTest>

class TestTwoInstances : public QObject {
    Q_OBJECT
  private slots:
    void thousandEditsEachAllKept();
};

void TestTwoInstances::thousandEditsEachAllKept() {
    const int edits =
        qEnvironmentVariableIsSet("HR_TWO_EDITS") ? qEnvironmentVariableIntValue("HR_TWO_EDITS") : 1000;
    const QString child = crash::childProgram();
    QString output;
    QCOMPARE(crash::runChild(child, {"setup", "20"}, &output), 0);

    QElapsedTimer clock;
    clock.start();
    QProcess a, b;
    for (auto [p, number] : {std::pair{&a, "E00004"}, std::pair{&b, "E00005"}}) {
        p->setProcessEnvironment(crash::childEnvironment());
        p->start(child, {"edit", number, QString::number(edits)});
        QVERIFY(p->waitForStarted());
    }
    for (QProcess* p : {&a, &b}) {
        QVERIFY2(p->waitForFinished(280000), "an instance did not finish");
        const QString said = QString::fromUtf8(p->readAllStandardOutput() + p->readAllStandardError());
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0, qPrintable(said));
        QVERIFY2(said.contains(QString("edits %1 failed 0").arg(edits)), qPrintable(said));
    }
    const double seconds = clock.elapsed() / 1000.0;

    db::Database db;
    db.open(crash::childDatabase(child));
    QCOMPARE(db.scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    for (const QString number : {"E00004", "E00005"}) {
        QCOMPARE(db.scalar("select 备注说明 from FileData where 员工编号 = :n", {{"n", number}}).toString(),
                 QString("编辑%1").arg(edits));
        // One work-history row for every edit, each edit once.
        QCOMPARE(db.scalar("select count(*) from Work where 员工编号 = :n", {{"n", number}}).toInt(), edits);
        QCOMPARE(db.scalar("select count(distinct 工作单位) from Work where 员工编号 = :n", {{"n", number}})
                     .toInt(),
                 edits);
    }
    // The other employees were not touched.
    QCOMPARE(db.scalar("select count(*) from FileData where 备注说明 is not null").toInt(), 2);
    qInfo().noquote() << QString(
                             "two instances: %1 edits each (%2 writes in all, each edit a FileData update "
                             "and a Work row) in %3 s; all kept")
                             .arg(edits)
                             .arg(4 * edits)
                             .arg(seconds, 0, 'f', 1);
}

QTEST_GUILESS_MAIN(TestTwoInstances)
#include "test_twoinstances.moc"
