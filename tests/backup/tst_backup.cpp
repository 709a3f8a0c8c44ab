// The backup core: backups made while another connection writes, restores that keep the old
// database aside, damaged backups refused with the current file untouched, and the command line.
#include "backup/backup.h"
#include "platform/db/database.h"
#include "platform/db/sqliteengine.h"
#include "store/schema.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>
#include <unistd.h>

namespace {

// Hashes the whole file with SHA-256 and returns an empty array when the file cannot be opened, so
// comparing a missing file against a real one fails instead of throwing; the tests use it to show
// a database was left byte for byte as it was.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A database of the program's own kind, with one employee.
void makeDatabase(const QString& path, const QString& employee) {
    db::Database db;
    // The second argument is passed only where a helper makes a file that does not exist yet (here
    // and for the foreign database); later opens of existing files leave it out.
    db.open(path, true);
    store::createSchema(db);
    // Exactly one FileData row, keyed by the given number, so employees() on this file or on a
    // backup of it returns just that number.
    db.exec("insert into FileData (员工编号, 姓名) values (:n, :m)", {{"n", employee}, {"m", "张三"}});
}

// Returns the employee numbers sorted, so tests can compare against QStringList literals whatever
// order the rows were stored in.
QStringList employees(const QString& path) {
    db::Database db;
    db.open(path);
    QStringList out;
    auto st = db.prepare("select 员工编号 from FileData order by 员工编号");
    while (st->step())
        out << st->textValue(0);
    return out;
}

QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

// QVERIFY inside a void helper only returns from the helper: the failure is still recorded, but
// the calling test goes on after a failed open.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Each slot ending in _data supplies the rows for the slot of the same name without the suffix;
// QtTest runs the slots in the order declared here.
class TestBackup : public QObject {
    Q_OBJECT
  private slots:
    void backupWhileAnotherConnectionWrites();
    void restoreReplacesAndKeepsTheOldDatabaseAside();
    void damagedBackupRefusedCurrentUntouched_data();
    void damagedBackupRefusedCurrentUntouched();
    void restoreRefusedWhileTheDatabaseIsOpen();
    void listNewestFirstAndNamesNeverClash();
    void commandLine();
    void checksumWrittenAsSha256sumWritesIt();
    void changedByteRefusedCurrentUntouched_data();
    void changedByteRefusedCurrentUntouched();
    void backupWithoutChecksumOnlyWhenAskedFor();
    void fullDiskLeavesNothingBehind();
    void compactGivesFreedSpaceBack();
    void compactSaysWhatIsWrongWithTheFile_data();
    void compactSaysWhatIsWrongWithTheFile();
};

// The writer commits pairs of rows (Work and Prize, same number) as fast as it can; every backup
// taken meanwhile must hold whole pairs only and pass the restore's checks.
void TestBackup::backupWhileAnotherConnectionWrites() {
    QTemporaryDir dir;
    const QString database = dir.filePath("personnel.db");
    makeDatabase(database, "001");
    std::atomic<bool> stop{false};
    std::atomic<int> committed{0};
    // The writer has its own connection on its own thread, and each transaction inserts one Work
    // and one Prize row; a backup that caught one insert without the other would show unequal
    // counts below.
    std::thread writer([&] {
        db::Database w;
        w.open(database);
        // The loop checks the atomic stop flag before each transaction; i is stored in both rows
        // of a pair, so when only whole pairs are present the two maxima match.
        for (int i = 0; !stop; ++i) {
            db::Transaction tx(w);
            w.exec("insert into Work (员工编号, 工作单位) values ('001', :i)", {{"i", i}});
            w.exec("insert into Prize (员工编号, 名称) values ('001', :i)", {{"i", i}});
            tx.commit();
            // The count goes up only after the commit returns, so it never runs ahead of what is
            // really committed.
            ++committed;
        }
    });
    // Stopped and joined however this test ends.
    struct Join {
        // Destroyed in reverse order of declaration, this guard ends before the thread object, so
        // an early return from a failed QVERIFY stops and joins the writer instead of destroying a
        // joinable std::thread, which would call std::terminate.
        std::atomic<bool>& stop;
        std::thread& t;
        ~Join() {
            stop = true;
            t.join();
        }
    } join{stop, writer};
    const QString folder = dir.filePath("backups");
    QList<int> pairs;
    // Bounded waits on the writer's count: a writer that stopped fails the test instead of hanging it.
    auto waitForCommits = [&](int more) {
        // The deadline is 60000 ms, polled every millisecond; the result is re-checked after the
        // loop, so an expired deadline returns false.
        QDeadlineTimer deadline(60000);
        while (committed < more && !deadline.hasExpired())
            QThread::msleep(1);
        return committed >= more;
    };
    QVERIFY2(waitForCommits(50), "the writer did not commit 50 transactions within a minute");
    for (int n = 0; n < 8; ++n) {
        // The last backup comes after a commit the first one did not see, so that the backups are
        // shown to be taken while the writer goes on, whatever the machine's speed.
        if (n == 7) QVERIFY2(waitForCommits(pairs.first() + 1), "the writer stopped during the backups");
        // Read before the backup starts: every commit counted by then must be in the backup, which
        // is what work >= before checks.
        const int before = committed;
        const QString file = backup::makeBackup(database, folder);
        // checkBackup returns an empty string when the file passes and a message otherwise; it is
        // called a second time only to show that message on failure.
        QVERIFY2(backup::checkBackup(file).isEmpty(), qPrintable(backup::checkBackup(file)));
        // Read without the program's own opening, which would switch the file to write-ahead logging.
        db::SqliteConnection copy(file, false, true);
        auto value = [&](const char* sql) {
            auto st = copy.prepare(QString::fromUtf8(sql));
            st->step();
            return st->value(0);
        };
        // A backup in delete journal mode is a single file with no -wal beside it holding pages.
        QCOMPARE(value("PRAGMA journal_mode").toString(), QStringLiteral("delete"));
        const int work = value("select count(*) from Work").toInt();
        QCOMPARE(value("select count(*) from Prize").toInt(), work);
        // The numbers were bound into text columns, and max over text would compare as strings
        // (\"9\" above \"10\"), so both columns are cast to integer first.
        QCOMPARE(value("select max(cast(名称 as integer)) from Prize").toInt(),
                 value("select max(cast(工作单位 as integer)) from Work").toInt());
        QVERIFY(work >= before);
        pairs << work;
    }
    // All eight backups appear in the list, so backups taken close together never overwrite one
    // another.
    QCOMPARE(backup::listBackups(folder).size(), 8);
    QVERIFY2(pairs.last() > pairs.first(), "the writer went on while the backups were taken");
    qInfo().noquote() << QString("8 backups taken while another connection committed %1 transactions; each "
                                 "backup held whole transactions only (%2 to %3 pairs)")
                             .arg(int(committed))
                             .arg(pairs.first())
                             .arg(pairs.last());
    // Nothing but finished backups in the folder, each with its checksum, and their list.
    for (const QString& f : filesIn(folder)) {
        // Only finished backups, their .sha256 files and the list may be in the folder; any
        // temporary file a backup left behind fails here.
        QVERIFY2(f.endsWith(".db") || f.endsWith(".db.sha256") || f == "backup-list.txt", qPrintable(f));
        if (f.endsWith(".db")) QVERIFY2(QFileInfo::exists(folder + "/" + f + ".sha256"), qPrintable(f));
    }
    QVERIFY(QFileInfo::exists(backup::listFile(folder)));
}

void TestBackup::restoreReplacesAndKeepsTheOldDatabaseAside() {
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    QDir().mkpath(data);
    const QString database = data + "/personnel.db";
    makeDatabase(database, "001");
    // Taken before 002 is added, so a correct restore brings back a database with 001 only.
    const QString file = backup::makeBackup(database, dir.filePath("backups"));
    {
        db::Database db;
        db.open(database);
        db.exec("insert into FileData (员工编号) values ('002')");
    }
    const QByteArray before = fileHash(database);
    // Given a fixed time, restoreBackup returns the path of the old database moved aside, named
    // from the database's base name, \"-before-restore-\" and the time as yyyyMMdd-hhmmss.
    const QString aside =
        backup::restoreBackup(file, database, QDateTime(QDate(2026, 12, 13), QTime(4, 30, 0)));
    QCOMPARE(QFileInfo(aside).fileName(), QStringLiteral("personnel-before-restore-20261213-043000.db"));
    QCOMPARE(employees(database), QStringList{"001"});
    QCOMPARE(employees(aside), (QStringList{"001", "002"}));
    // The backup checks also pass on the restored live file.
    QVERIFY(backup::checkBackup(database).isEmpty());
    QVERIFY(fileHash(database) != before);
    // Only the database and the copy kept aside are left in the folder (no temporary file, no log).
    QStringList left = filesIn(data);
    // Opening the database the program's way may leave -wal and -shm files, so they are dropped
    // before comparing what is left.
    left.removeAll("personnel.db-wal");
    left.removeAll("personnel.db-shm");
    QCOMPARE(left, (QStringList{"personnel-before-restore-20261213-043000.db", "personnel.db"}));
    // The restored database opens as the program opens it, and the backup itself was not changed.
    db::Database again;
    again.open(database);
    QCOMPARE(again.scalar("select count(*) from FileData").toInt(), 1);
}

// kind chooses how bad.db is built and reason is a piece of text the check's message must contain;
// \"missing\" has no branch below, so bad.db is never written.
void TestBackup::damagedBackupRefusedCurrentUntouched_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing"
                             << "不存在";
    QTest::newRow("empty") << "empty"
                           << "是空的";
    QTest::newRow("text file") << "text"
                               << "不是可用的数据库文件";
    QTest::newRow("cut short") << "truncated"
                               << "损坏";
    QTest::newRow("pages overwritten") << "overwritten"
                                       << "损坏";
    QTest::newRow("another program's database") << "foreign"
                                                << "缺少数据表";
}

void TestBackup::damagedBackupRefusedCurrentUntouched() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    QDir().mkpath(data);
    const QString database = data + "/personnel.db";
    makeDatabase(database, "001");
    // A backup with enough pages that damage in its middle hits table pages.
    const QString good = dir.filePath("good.db");
    // 2000 rows of text of about 80 bytes each give roughly 160 KB, several dozen 4096-byte pages,
    // so the damage loop below hits table pages and not just the file header.
    makeDatabase(good, "900");
    {
        db::Database db;
        db.open(good);
        db::Transaction tx(db);
        for (int i = 0; i < 2000; ++i)
            db.exec("insert into Work (员工编号, 工作单位) values ('900', :t)",
                    {{"t", QString("单位%1").arg(i).repeated(8)}});
        tx.commit();
        // In delete journal mode every committed page is in good.db itself, so the bytes read next
        // are the whole database and not a file whose newest pages sit in a -wal.
        db.connection().execScript("PRAGMA journal_mode = DELETE");
    }
    QFile g(good);
    QVERIFY(g.open(QIODevice::ReadOnly));
    const QByteArray bytes = g.readAll();
    g.close();
    const QString bad = dir.filePath("bad.db");
    if (kind == "empty") {
        writeBytes(bad, {});
    } else if (kind == "text") {
        writeBytes(bad, QByteArray("这不是数据库\n").repeated(100));
    } else if (kind == "truncated") {
        // Keeps the first half of the bytes, cutting off the pages at the end.
        writeBytes(bad, bytes.left(bytes.size() / 2));
    } else if (kind == "overwritten") {
        QByteArray damaged = bytes;
        // Starts at the fourth 4096-byte page and steps five pages at a time, stopping a page
        // before the end; on each it overwrites 64 bytes from offset 100, e.g. bytes 12388 to
        // 12451, then 32868 to 32931.
        for (int i = 4096 * 3; i < damaged.size() - 4096; i += 4096 * 5)
            for (int k = 0; k < 64; ++k)
                damaged[i + 100 + k] = char(0xA5);
        writeBytes(bad, damaged);
    } else if (kind == "foreign") {
        // A valid database with a single table of its own, so it opens fine but lacks the
        // program's tables.
        db::Database other;
        other.open(bad, true);
        other.exec("create table notes (t text)");
        other.exec("insert into notes values ('x')");
    }
    const QByteArray before = fileHash(database);
    // The folder's file list is compared afterwards too, so a refused restore may not leave a
    // temporary file or a copy kept aside.
    const QStringList filesBefore = filesIn(data);
    const QString problem = backup::checkBackup(bad);
    QVERIFY2(!problem.isEmpty(), "the damaged backup passed the check");
    if (!reason.isEmpty()) QVERIFY2(problem.contains(reason), qPrintable(problem));
    // The engine's English words only on the detail line for support, never in what the clerk reads.
    for (QString line : problem.split('\n')) {
        if (line.startsWith("详细信息：")) continue;
        line.remove(QDir::toNativeSeparators(bad));
        QVERIFY2(!line.contains(QRegularExpression("[A-Za-z]{3,}")), qPrintable(problem));
    }
    try {
        // The restore must throw BackupError, and its text must include the same message
        // checkBackup gave.
        backup::restoreBackup(bad, database);
        QFAIL("a damaged backup was restored");
    } catch (const backup::BackupError& e) {
        QVERIFY2(e.text().contains(problem), qPrintable(e.text()));
    }
    QCOMPARE(fileHash(database), before);
    QCOMPARE(filesIn(data), filesBefore);
    QCOMPARE(employees(database), QStringList{"001"});
}

void TestBackup::restoreRefusedWhileTheDatabaseIsOpen() {
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    QDir().mkpath(data);
    const QString database = data + "/personnel.db";
    makeDatabase(database, "001");
    const QString file = backup::makeBackup(database, dir.filePath("backups"));
    // Kept open through the restore attempt, like the main program still running on the file.
    db::Database running; // the main program, still open
    running.open(database);
    running.exec("insert into FileData (员工编号) values ('002')");
    // Hashed after the insert, while the connection is still open.
    const QByteArray before = fileHash(database);
    try {
        backup::restoreBackup(file, database);
        QFAIL("restored under a running program");
    } catch (const backup::BackupError& e) {
        QVERIFY2(e.text().contains("正在被使用"), qPrintable(e.text()));
    }
    QCOMPARE(fileHash(database), before);
    // The open connection still sees both rows, so the refused restore did not disturb it.
    QCOMPARE(running.scalar("select count(*) from FileData").toInt(), 2);
    // Neither a temporary restore file nor a copy kept aside exists, so the refusal came before
    // anything was written or moved.
    QVERIFY(!QFileInfo::exists(database + ".restore-tmp"));
    QCOMPARE(QDir(data).entryList({"personnel-before-restore-*"}, QDir::Files).size(), 0);
}

void TestBackup::listNewestFirstAndNamesNeverClash() {
    QTemporaryDir dir;
    const QString database = dir.filePath("personnel.db");
    makeDatabase(database, "001");
    const QString folder = dir.filePath("b");
    const QDateTime t1(QDate(2026, 1, 2), QTime(3, 4, 5));
    const QDateTime t2(QDate(2026, 12, 1), QTime(8, 0, 0));
    const QString a = backup::makeBackup(database, folder, t1);
    // Made at the same second as a, so it gets the \"-2\" suffix instead of replacing a.
    const QString b = backup::makeBackup(database, folder, t1);
    const QString c = backup::makeBackup(database, folder, t2);
    QCOMPARE(QFileInfo(a).fileName(), QStringLiteral("personnel-20260102-030405.db"));
    QCOMPARE(QFileInfo(b).fileName(), QStringLiteral("personnel-20260102-030405-2.db"));
    // A file that is not a backup; the list below still has three entries.
    writeBytes(folder + "/notes.txt", "x");
    const auto list = backup::listBackups(folder);
    QCOMPARE(list.size(), 3);
    // The list is newest first: c, made at t2, comes before a and b, made at t1.
    QCOMPARE(list[0].path, QFileInfo(c).absoluteFilePath());
    QCOMPARE(list[0].time, t2);
    QCOMPARE(list[2].time, t1);
    QCOMPARE(list[0].size, QFileInfo(c).size());
    QVERIFY(list[0].size > 0);
    // Below 1024 the size is shown in bytes; 40 * 1024 = 40960 shows as \"40 KB\"; 3 * 1024 * 1024
    // / 2 = 1572864 shows as \"1.5 MB\".
    QCOMPARE(backup::sizeText(512), QStringLiteral("512 字节"));
    QCOMPARE(backup::sizeText(40 * 1024), QStringLiteral("40 KB"));
    QCOMPARE(backup::sizeText(3 * 1024 * 1024 / 2), QStringLiteral("1.5 MB"));
}

void TestBackup::commandLine() {
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    QDir().mkpath(data);
    const QString database = data + "/personnel.db";
    makeDatabase(database, "001");
    const QString folder = dir.filePath("cron");
    // Wraps runCommandLine, copying what it wrote to standard output and error into out and err
    // when these are given; the tests expect 0 for success, 1 for a failure and 2 for arguments
    // not understood.
    auto run = [&](const QStringList& args, QString* out = nullptr, QString* err = nullptr) {
        QString o, e;
        const int code = backup::runCommandLine(args, &o, &e);
        if (out) *out = o;
        if (err) *err = e;
        return code;
    };
    QString out, err;
    QCOMPARE(run({"--backup", folder, "--database", database}, &out, &err), 0);
    // On success the backup's path is printed on standard output; separators are converted back so
    // QFileInfo can find the file.
    const QString made = QDir::fromNativeSeparators(out.trimmed());
    QVERIFY2(QFileInfo(made).isFile(), qPrintable(out));
    QVERIFY(err.contains("备份完成"));

    QCOMPARE(run({"--list", folder, "--database", database}, &out), 0);
    QVERIFY(out.contains(QFileInfo(made).fileName()));

    // A file of text given as the backup to restore: exit code 1, and the database keeps its hash.
    writeBytes(dir.filePath("bad.db"), "garbage garbage garbage");
    const QByteArray before = fileHash(database);
    QCOMPARE(run({"--database", database, "--restore", dir.filePath("bad.db")}, nullptr, &err), 1);
    QVERIFY2(err.contains("不能用这个备份恢复"), qPrintable(err));
    QCOMPARE(fileHash(database), before);

    {
        db::Database db;
        db.open(database);
        // With every row deleted, only a real restore can bring 001 back.
        db.exec("delete from FileData");
    }
    QCOMPARE(run({"--database", database, "--restore", made}, nullptr, &err), 0);
    // The message names the copy of the old database kept aside.
    QVERIFY2(err.contains("personnel-before-restore-"), qPrintable(err));
    QCOMPARE(employees(database), QStringList{"001"});

    // Arguments that are not understood: exit code 2 and the usage.
    for (const QStringList& args : QList<QStringList>{{"--backup"},
                                                      {"--frobnicate", "x"},
                                                      {"--backup", folder, "--restore", made},
                                                      {"--database", database}}) {
        QCOMPARE(run(args, nullptr, &err), 2);
        QVERIFY2(err.contains("用法"), qPrintable(args.join(' ')));
    }
    // The arguments are understood but the database does not exist, so the code is 1 and not 2.
    QCOMPARE(run({"--backup", folder, "--database", dir.filePath("none.db")}, nullptr, &err), 1);
    QVERIFY(err.contains("找不到数据库文件"));
}

// The checksum file beside a backup is what `sha256sum` writes, so the tool itself checks it.
void TestBackup::checksumWrittenAsSha256sumWritesIt() {
    QTemporaryDir dir;
    const QString database = dir.filePath("personnel.db");
    makeDatabase(database, "001");
    const QString folder = dir.filePath("b");
    const QString file = backup::makeBackup(database, folder, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    QFile sum(file + ".sha256");
    QVERIFY(sum.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(sum.readAll()),
             QString::fromLatin1(fileHash(file).toHex()) + "  personnel-20260304-050607.db\n");
    QCOMPARE(backup::checkChecksum(file), backup::Checksum::Holds);
    QCOMPARE(backup::listBackups(folder).value(0).checksum, backup::Checksum::Holds);
    // The same sum in the folder's list, with the size and the time; a second backup adds its line,
    // and the line of a backup deleted meanwhile goes with the next one made.
    auto listLines = [&] {
        QFile list(backup::listFile(folder));
        if (!list.open(QIODevice::ReadOnly)) return QStringList{};
        QStringList lines = QString::fromUtf8(list.readAll()).split('\n', Qt::SkipEmptyParts);
        lines.removeIf([](const QString& l) { return l.startsWith('#'); });
        return lines;
    };
    // Each line of the list is tab-separated: file name, size in bytes, hex SHA-256 and the time
    // in ISO form.
    const QString line = QStringList{"personnel-20260304-050607.db", QString::number(QFileInfo(file).size()),
                                     QString::fromLatin1(fileHash(file).toHex()), "2026-03-04T05:06:07"}
                             .join('\t');
    QCOMPARE(listLines(), QStringList{line});
    const QString second = backup::makeBackup(database, folder, QDateTime(QDate(2026, 3, 5), QTime(1, 0, 0)));
    QCOMPARE(listLines().size(), 2);
    // Both files of the second backup are deleted by hand, so its line is stale until the next
    // backup rewrites the list.
    QVERIFY(QFile::remove(second) && QFile::remove(second + ".sha256"));
    backup::makeBackup(database, folder, QDateTime(QDate(2026, 3, 6), QTime(1, 0, 0)));
    const QStringList lines = listLines();
    // After the third backup there are two lines again, the first and the third; the deleted
    // backup's line is gone.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], line);
    QVERIFY2(lines[1].startsWith("personnel-20260306-010000.db\t"), qPrintable(lines[1]));
    // Skipped only after the checks above, so they still count where the tool is not installed.
    if (QStandardPaths::findExecutable("sha256sum").isEmpty()) QSKIP("sha256sum is not installed");
    QProcess tool;
    tool.setWorkingDirectory(folder);
    tool.start("sha256sum", {"-c", "personnel-20260304-050607.db.sha256"});
    QVERIFY(tool.waitForFinished());
    QCOMPARE(tool.exitCode(), 0);
    QCOMPARE(tool.readAllStandardOutput().trimmed(), QByteArray("personnel-20260304-050607.db: OK"));
}

void TestBackup::changedByteRefusedCurrentUntouched_data() {
    QTest::addColumn<QString>("damage");
    // damage chooses which byte is changed and where; lost removes one of the two records of the
    // sum afterwards.
    QTest::addColumn<QString>("lost"); // what was deleted besides: "sha256", "list" or nothing
    QTest::newRow("a byte of an account's row") << "account"
                                                << "";
    QTest::newRow("a byte of an employee's name") << "name"
                                                  << "";
    QTest::newRow("checksum file garbled") << "sum"
                                           << "";
    QTest::newRow("a name's byte, the .sha256 deleted") << "name"
                                                        << "sha256";
    QTest::newRow("a name's byte, the list deleted") << "name"
                                                     << "list";
    QTest::newRow("the list's line garbled, the .sha256 deleted") << "listline"
                                                                  << "sha256";
}

// One byte changed inside a row: the engine's own checks pass it, the checksum does not, whichever of
// the two records of it is left.
void TestBackup::changedByteRefusedCurrentUntouched() {
    QFETCH(QString, damage);
    QFETCH(QString, lost);
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    QDir().mkpath(data);
    const QString database = data + "/personnel.db";
    makeDatabase(database, "001");
    {
        db::Database db;
        db.open(database);
        db.exec(
            "insert into login (用户名, 密码, 用户类型) values ('admin', 'HASH-OF-THE-PASSWORD', '管理员')");
        db.exec("update FileData set 姓名 = 'NAME-OF-THE-EMPLOYEE'");
    }
    const QString file = backup::makeBackup(database, dir.filePath("backups"));
    {
        db::Database db;
        db.open(database);
        db.exec("insert into FileData (员工编号) values ('002')");
    }
    const QString list = backup::listFile(dir.filePath("backups"));
    // \"sum\" damages the .sha256 file, \"listline\" the folder's list, and the other kinds the
    // backup itself.
    QFile f(damage == "sum" ? file + ".sha256" : damage == "listline" ? list : file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // For \"sum\", index 10 falls inside the 64 hex digits at the start of the line; for
    // \"listline\", the first line starting with personnel- after a newline, 5 bytes in; for the
    // others, the first byte of the marker text.
    const qsizetype at = damage == "sum"        ? 10
                         : damage == "listline" ? bytes.indexOf("\npersonnel-") + 5
                                                : bytes.indexOf(damage == "account" ? "HASH-OF" : "NAME-OF");
    QVERIFY(at >= 0);
    if (damage == "sum")
        bytes[at] = bytes[at] == '0' ? '1' : '0'; // another hex digit
    else if (damage == "listline")
        bytes[bytes.indexOf('\t', bytes.indexOf('\t', at) + 1)] = ' '; // its size runs into its sum
    else
        bytes[at] = char(bytes[at] ^ 0x20);
    // The changed bytes are the same length as the file, so writing them from the start replaces
    // it exactly.
    f.seek(0);
    f.write(bytes);
    f.close();
    // Removing one record of the sum shows that the other alone still catches the change.
    if (lost == "sha256") QVERIFY(QFile::remove(file + ".sha256"));
    if (lost == "list") QVERIFY(QFile::remove(list));
    QVERIFY2(backup::checkBackup(file).isEmpty(), "the engine's own check sees the change");
    QCOMPARE(backup::checkChecksum(file), backup::Checksum::Differs);
    QCOMPARE(backup::listBackups(dir.filePath("backups")).value(0).checksum, backup::Checksum::Differs);

    const QByteArray before = fileHash(database);
    const QStringList filesBefore = filesIn(data);
    // Asking to restore without a checksum must not get past a checksum that is present and wrong.
    for (bool withoutChecksum : {false, true}) { // a wrong checksum is never overlooked
        try {
            backup::restoreBackup(file, database, QDateTime::currentDateTime(), withoutChecksum);
            QFAIL("a changed backup was restored");
        } catch (const backup::BackupError& e) {
            QVERIFY2(e.text().contains("校验值不符"), qPrintable(e.text()));
        }
    }
    QString err;
    QString out;
    // The command line gives exit code 1 and never reports a finished restore.
    QCOMPARE(backup::runCommandLine({"--restore", file, "--database", database}, &out, &err), 1);
    QVERIFY2(err.contains("校验值不符") && !err.contains("恢复完成"), qPrintable(err));
    QCOMPARE(fileHash(database), before);
    QCOMPARE(filesIn(data), filesBefore);
    // Both 001 and 002, the second added after the backup, so no restore happened.
    QCOMPARE(employees(database), (QStringList{"001", "002"}));
}

// A backup with no checksum anywhere (made before checksums existed): refused unless asked for, then
// restored. One whose .sha256 alone was lost is still checked by the folder's list.
void TestBackup::backupWithoutChecksumOnlyWhenAskedFor() {
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    QDir().mkpath(data);
    const QString database = data + "/personnel.db";
    makeDatabase(database, "001");
    const QString folder = dir.filePath("backups");
    const QString file =
        backup::makeBackup(database, folder, QDateTime(QDate(2025, 11, 7), QTime(18, 30, 5)));
    QVERIFY(QFile::remove(file + ".sha256"));
    // With the .sha256 gone, the folder's list still holds the sum, and it still matches.
    QCOMPARE(backup::checkChecksum(file), backup::Checksum::Holds);
    QVERIFY(QFile::remove(backup::listFile(folder)));
    // With both records gone there is nothing to check against.
    QCOMPARE(backup::checkChecksum(file), backup::Checksum::Missing);
    {
        db::Database db;
        db.open(database);
        db.exec("insert into FileData (员工编号) values ('002')");
    }
    const QByteArray before = fileHash(database);
    QString out, err;
    QCOMPARE(backup::runCommandLine({"--restore", file, "--database", database}, &out, &err), 1);
    // The refusal names the time the backup was made, says its content cannot be checked and names
    // the --no-checksum option.
    QVERIFY2(err.contains("2025-11-07 18:30:05 做的") && err.contains("无法检查它的内容") &&
                 err.contains("--no-checksum"),
             qPrintable(err));
    QCOMPARE(fileHash(database), before);
    QCOMPARE(backup::runCommandLine({"--list", folder}, &out, &err), 0);
    // With one backup in the folder, the list's output ends on its entry, marked as having no
    // checksum.
    QVERIFY2(out.contains(QFileInfo(file).fileName()) && out.trimmed().endsWith("无校验值"), qPrintable(out));
    err.clear();
    // With --no-checksum the same restore succeeds and brings back the database holding 001 only.
    QCOMPARE(backup::runCommandLine({"--restore", file, "--no-checksum", "--database", database}, &out, &err),
             0);
    QVERIFY2(err.contains("恢复完成"), qPrintable(err));
    QCOMPARE(employees(database), QStringList{"001"});
    // Only with a restore.
    QCOMPARE(
        backup::runCommandLine({"--backup", folder, "--no-checksum", "--database", database}, &out, &err), 2);
}

// A backup onto a disk with too little room: each attempt says so in the backup's own words (not the
// forms' "本次修改没有保存") and leaves nothing in the folder, neither a part nor the engine's journal.
void TestBackup::fullDiskLeavesNothingBehind() {
    // Mounting a tmpfs requires root, so other users skip the test.
    if (::geteuid() != 0) QSKIP("a small file system of its own needs root to mount");
    QTemporaryDir dir;
    const QString database = dir.filePath("personnel.db");
    makeDatabase(database, "001");
    {
        db::Database db;
        db.open(database);
        // A 400 KB photo makes the database larger than the 128 KB file system, so no backup can
        // fit.
        db.exec("update FileData set 照片 = :p", {{"p", QByteArray(400 * 1024, 'x')}});
    }
    const QString full = dir.filePath("full");
    QDir().mkpath(full);
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=128k", "tmpfs", full}) != 0)
        QSKIP("cannot mount a small file system here");
    // Declared only after the mount succeeded, so a skipped mount is never unmounted; the
    // destructor runs however the test ends.
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute("umount", {path}); }
    } unmount{full};
    auto left = [&] {
        // Hidden and system entries are listed too, so a leftover journal or hidden part of a
        // backup counts as something left.
        return QDir(full).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            // Each attempt is a second apart and so would get its own name; three failed attempts
            // in a row show that one failure leaves nothing in the way of the next.
            backup::makeBackup(database, full, QDateTime(QDate(2026, 5, 1), QTime(9, 0, attempt)));
            QFAIL("a backup was made on a full disk");
        } catch (const backup::BackupError& e) {
            QVERIFY2(e.text().startsWith("备份失败：备份文件夹所在的磁盘已满") &&
                         !e.text().contains("本次修改没有保存"),
                     qPrintable(e.text()));
        }
        QCOMPARE(left(), QStringList{});
    }
    QString out, err;
    QCOMPARE(backup::runCommandLine({"--backup", full, "--database", database}, &out, &err), 1);
    // On failure nothing is printed on standard output, where a successful backup prints its path.
    QVERIFY2(err.contains("备份失败") && !err.contains("本次修改没有保存") && out.isEmpty(), qPrintable(err));
    QCOMPARE(left(), QStringList{});
}

// A file made before freed space was given back: `--compact` switches it, and the space of a
// picture deleted afterwards goes back by itself.
void TestBackup::compactGivesFreedSpaceBack() {
    QTemporaryDir dir;
    const QString database = dir.filePath("personnel.db");
    {
        // Sets auto_vacuum to NONE and runs VACUUM so the setting is written into the file before
        // makeDatabase adds the program's tables to it.
        db::SqliteConnection old(database, true);
        old.execScript("PRAGMA auto_vacuum = NONE; CREATE TABLE made_before (x); VACUUM;");
    }
    makeDatabase(database, "001");
    // 8 MiB of one byte value, far larger than the rest of the database.
    const QByteArray picture(8 * 1024 * 1024, '\x5a');
    auto setPicture = [&](const QVariant& value) {
        db::Database db;
        db.open(database);
        db.exec("update FileData set 照片 = :p", {{"p", value}});
    };
    setPicture(picture);
    // Clearing the picture frees its pages; without auto-vacuum they stay in the file, so its size
    // stays above 8 MiB.
    setPicture(QVariant());
    const qint64 kept = QFileInfo(database).size();
    QVERIFY2(kept > picture.size(), "an older file keeps the freed space");

    QString out, err;
    QCOMPARE(backup::runCommandLine({"--compact", "--database", database}, &out, &err), 0);
    QVERIFY2(err.contains("压缩完成"), qPrintable(err));
    // After compacting, the freed pages are gone and the file is under 1 MiB.
    QVERIFY2(QFileInfo(database).size() < 1024 * 1024,
             qPrintable(QString::number(QFileInfo(database).size())));
    setPicture(picture);
    setPicture(QVariant());
    // After compacting, a picture stored and cleared again no longer leaves the file large, with
    // no second --compact.
    QVERIFY2(QFileInfo(database).size() < 1024 * 1024,
             qPrintable(QString::number(QFileInfo(database).size())));
    QCOMPARE(employees(database), QStringList{"001"});

    // Not while the program has the file open.
    db::Database running;
    running.open(database);
    // With another connection open, compacting is refused with code 1 and the in-use message.
    QCOMPARE(backup::runCommandLine({"--compact", "--database", database}, &out, &err), 1);
    QVERIFY2(err.contains("正在被使用"), qPrintable(err));
}

// A file that cannot be compacted is named for what it is, not taken for one in use.
void TestBackup::compactSaysWhatIsWrongWithTheFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("said");
    // 8192 bytes of 'x': no database header at all.
    QTest::newRow("not a database") << QByteArray(8192, 'x') << "不是本系统能识别的数据库";
    // Takes 16 bytes of the literal, its 15 characters and the terminating NUL, which is SQLite's
    // file header; the rest of the first page is 0xff, so the header is right but the page behind
    // it is not.
    QByteArray damaged("SQLite format 3", 16);
    damaged += QByteArray(4096 - 16, '\xff');
    QTest::newRow("damaged header") << damaged << "数据库";
}
void TestBackup::compactSaysWhatIsWrongWithTheFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString database = dir.filePath("personnel.db");
    QFile f(database);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QString out, err;
    QCOMPARE(backup::runCommandLine({"--compact", "--database", database}, &out, &err), 1);
    QVERIFY2(err.contains(said), qPrintable(err));
    QVERIFY2(!err.contains("正在被使用"), qPrintable(err));
    // The file, reopened after its close above, must hold exactly the bytes written, so a failed
    // compact changed nothing.
    QVERIFY2(f.open(QIODevice::ReadOnly) && f.readAll() == bytes, "the file is left as it was");
}

// Runs the tests without a GUI application object, so no display is needed.
QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
