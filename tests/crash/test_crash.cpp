// Kills the program's write paths with SIGKILL at random moments and checks, after every kill, that
// the database is sound and that each operation is wholly there or wholly absent.
// HR_CRASH_KILLS sets the number of kills (default 240).
#include "childprocess.h"
#include "platform/db/database.h"
#include "queries/statistics.h"

#include <QElapsedTimer>
#include <QMap>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>
#include <csignal>

namespace {

constexpr int kEmployees = 1500;
constexpr int kImported = 1000; // the employees of one spreadsheet import (crash_child.cpp)

QVariant scalar(db::Database& db, const QString& sql) {
    return db.scalar(sql);
}

// Everything that must hold whatever moment the child died at; the broken rules, empty when none.
QStringList violations(const QString& file) {
    QStringList out;
    db::Database db;
    db.open(file); // replays the write-ahead log as the program's next start would
    const QString integrity = scalar(db, "PRAGMA integrity_check").toString();
    if (integrity != "ok") out << "integrity_check: " + integrity;
    if (scalar(db, "select count(*) from FileData where 员工编号 not like 'I%'").toInt() != kEmployees)
        out << "FileData lost or gained rows";
    // The spreadsheet import: none of its rows or all of them, each once.
    const int imported = scalar(db, "select count(*) from FileData where 员工编号 like 'I%'").toInt();
    const int distinct =
        scalar(db, "select count(distinct 员工编号) from FileData where 员工编号 like 'I%'").toInt();
    if ((imported != 0 && imported != kImported) || distinct != imported)
        out << QString("half import into FileData: %1 rows, %2 numbers").arg(imported).arg(distinct);
    // What a statistics run or a register import may have counted: FileData with or without them.
    auto wholeFileData = [](int n) { return n == kEmployees || n == kEmployees + kImported; };

    // A sub-record saved with its master change: the employee holds the newest row's value, and each
    // row starts from the value the one before it left.
    auto chain = [&](const QString& table, const QString& number, const QString& oldField,
                     const QString& newField, const QString& masterField, const QString& initial) {
        QString expected = initial;
        auto st = db.prepare(QString("select %1, %2 from %3 where 员工编号 = :n order by rowid")
                                 .arg(oldField, newField, table),
                             {{"n", number}});
        int row = 0;
        while (st->step()) {
            ++row;
            if (st->textValue(0) != expected)
                out << QString("%1 row %2 starts from %3, the employee had %4")
                           .arg(table)
                           .arg(row)
                           .arg(st->textValue(0), expected);
            expected = st->textValue(1);
        }
        const QString master =
            scalar(db, QString("select %1 from FileData where 员工编号 = '%2'").arg(masterField, number))
                .toString();
        if (master != expected)
            out << QString("%1 without its master change: employee has %2, newest row says %3")
                       .arg(table, master, expected);
    };
    chain("changes", "E00001", "原职务", "新职务", "职务", "职员");
    chain("Transfer", "E00002", "原部门", "新部门", "隶属部门", "部门2");

    {
        auto st = db.prepare("select ifnull(电话,''), ifnull(地址,''), ifnull(备注说明,'') from FileData "
                             "where 员工编号 = 'E00003'");
        st->step();
        if (st->textValue(0) != st->textValue(1) || st->textValue(1) != st->textValue(2))
            out << "employee saved in part: " + st->textValue(0) + " / " + st->textValue(1) + " / " +
                       st->textValue(2);
    }

    {
        auto st = db.prepare("select nodeid, nodename, parentid from tb1");
        QSet<QString> ids;
        QStringList parents;
        while (st->step()) {
            if (ids.contains(st->textValue(0))) out << "node number twice: " + st->textValue(0);
            ids.insert(st->textValue(0));
            parents << st->textValue(2);
            const QString name = st->textValue(1);
            if (name != "公司" && !name.startsWith("新部门") && !name.startsWith("改名"))
                out << "node with a strange name: " + name;
        }
        for (const QString& p : parents)
            if (p != "-1" && !ids.contains(p)) out << "node under a missing parent " + p;
    }

    // The statistics are the connection's own tables: whatever moment a run died at, nothing of it
    // reached the file, and the database's table Count is as the installation made it.
    if (!db.tableExists("Count"))
        out << "Count missing";
    else if (const int rows = scalar(db, "select count(*) from Count").toInt(); rows != 0)
        out << QString("%1 rows of a statistics run in the file's Count").arg(rows);
    for (const char* work : {"tmp_all", "tmp_gg", "tmp_mm"})
        if (db.tableExists(work)) out << QString("work table %1 in the file").arg(work);

    for (const QString& table : {QString("AddBook"), QString("ZJ")}) {
        const int rows = scalar(db, "select count(*) from " + table).toInt();
        if (rows != 0 && !wholeFileData(rows))
            out << QString("half import into %1: %2 rows").arg(table).arg(rows);
    }
    return out;
}

} // namespace

class TestCrash : public QObject {
    Q_OBJECT
  private slots:
    void killedAtRandomMomentsEveryOperationWholeOrAbsent();
};

void TestCrash::killedAtRandomMomentsEveryOperationWholeOrAbsent() {
    const QString child = crash::childProgram();
    const QString database = crash::childDatabase(child);
    QString output;
    QCOMPARE(crash::runChild(child, {"setup", QString::number(kEmployees)}, &output), 0);
    QVERIFY2(violations(database).isEmpty(), qPrintable(violations(database).join('\n')));

    const int kills =
        qEnvironmentVariableIsSet("HR_CRASH_KILLS") ? qEnvironmentVariableIntValue("HR_CRASH_KILLS") : 240;
    const quint32 seed = qEnvironmentVariableIsSet("HR_CRASH_SEED")
                             ? qEnvironmentVariableIntValue("HR_CRASH_SEED")
                             : QRandomGenerator::global()->generate() % 100000;
    QRandomGenerator random(seed);
    QMap<QString, int> killedDuring, finished;
    int betweenOperations = 0, beforeFirst = 0;
    QElapsedTimer clock;
    clock.start();
    for (int k = 0; k < kills; ++k) {
        QProcess p;
        p.setProcessEnvironment(crash::childEnvironment());
        p.start(child, {"work", QString::number(seed * 1000 + k + 1)});
        QVERIFY(p.waitForStarted());
        // A delay that often lands in the child's start-up, and mostly in its work.
        QThread::msleep(30 + random.bounded(900));
        QVERIFY2(p.state() == QProcess::Running,
                 qPrintable("the child ended by itself: " + QString::fromUtf8(p.readAllStandardError())));
        ::kill(pid_t(p.processId()), SIGKILL);
        QVERIFY(p.waitForFinished(10000));
        const QStringList lines =
            QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        for (const QString& l : lines)
            if (l.startsWith("done ")) ++finished[l.mid(5)];
        if (lines.isEmpty())
            ++beforeFirst;
        else if (lines.last().startsWith("op "))
            ++killedDuring[lines.last().mid(3)];
        else
            ++betweenOperations;
        const QStringList broken = violations(database);
        QVERIFY2(broken.isEmpty(), qPrintable(QString("after kill %1 (seed %2, last: %3):\n%4")
                                                  .arg(k + 1)
                                                  .arg(seed)
                                                  .arg(lines.value(lines.size() - 1), broken.join('\n'))));
    }
    QStringList during, done;
    int finishedTotal = 0;
    for (auto it = killedDuring.cbegin(); it != killedDuring.cend(); ++it)
        during << QString("%1 %2").arg(it.key()).arg(it.value());
    for (auto it = finished.cbegin(); it != finished.cend(); ++it) {
        done << QString("%1 %2").arg(it.key()).arg(it.value());
        finishedTotal += it.value();
    }
    qInfo().noquote() << QString("kills: %1 in %2 s (seed %3); every one followed by integrity_check ok and "
                                 "every rule holding")
                             .arg(kills)
                             .arg(clock.elapsed() / 1000.0, 0, 'f', 1)
                             .arg(seed);
    qInfo().noquote() << "killed during an operation:" << during.join(", ")
                      << "| between operations:" << betweenOperations << "| before the first:" << beforeFirst;
    qInfo().noquote() << "operations finished before the kills:" << finishedTotal
                      << "(" + done.join(", ") + ")";
    QVERIFY2(killedDuring.size() >= 5, "the kills should land inside most kinds of operation");
}

QTEST_GUILESS_MAIN(TestCrash)
#include "test_crash.moc"
