/*
 * Drives app::run against a data folder made unusable in several ways, or against a database file
 * full of junk, and checks that it returns 1 after exactly one message box, recorded through
 * Dialogs::ScopedRecorder. Each dataFolderUnusable row first builds its breakage: a plain file
 * where the folder should be, removed permissions or a read-only bind mount, or a tiny tmpfs
 * filled to the brim. mounted_ is the state a test shares with cleanup, and a non-empty value
 * means there is a mount to undo. cleanup restores mounts and permissions before deleting, so the
 * next row starts with no data folder.
 */
#include "app/startup.h"
#include "data/datamodules.h"
#include "platform/text/appdirs.h"
#include "platform/ui/dialogs.h"
#include "store/schema.h"

#include <QProcess>
#include <QtTest>
#include <unistd.h>

// Start-up on a data folder that cannot be used: one box says what is wrong, where (the folder's
// full path) and what to do, and the program ends with a failure code; no data module, nor the
// login, repeats it.
namespace {
// Success means the command finished within 30 seconds, exited normally and returned 0; a program
// that cannot start also counts as failure, because waitForFinished then returns false.
bool runs(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
} // namespace

class StartupBrokenTest : public QObject {
    Q_OBJECT
    QString mounted_;

    // Builds a fresh installation in an emptied data folder and closes data::database() before and
    // after, so no open handle remains while the folder is later removed, re-permissioned or
    // mounted over.
    void makeDatabase() {
        data::database().close();
        QDir(text::dataDir()).removeRecursively();
        Dialogs::ScopedRecorder rec;
        QVERIFY(data::prepareInstallation());
        data::database().close();
    }

  private slots:
    // Order matters: the mount is undone first and owner read/write/execute restored next, because
    // a read-only folder's contents cannot be deleted; QFile::remove takes away the plain file of
    // the "file" row and removeRecursively the folder of the others.
    void cleanup() {
        data::database().close();
        if (!mounted_.isEmpty()) QVERIFY(runs("umount", {mounted_}));
        mounted_.clear();
        QFile(text::dataDir()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::remove(text::dataDir());
        QDir(text::dataDir()).removeRecursively();
    }

    // "what" is a fragment the single box must contain; both read-only rows expect the same
    // wording, so leftover log files must not change how the fault is reported.
    void dataFolderUnusable_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("what");
        QTest::newRow("a file named data") << "file"
                                           << "是一个文件，而不是文件夹";
        QTest::newRow("read-only folder") << "readonly"
                                          << "是只读的";
        // A copy that ended abruptly left the engine's log files: the file can be read, not written.
        QTest::newRow("read-only folder, log files left") << "readonly-logs"
                                                          << "是只读的";
        QTest::newRow("full disk") << "full"
                                   << "磁盘空间已满";
    }
    void dataFolderUnusable() {
        QFETCH(QString, kind);
        QFETCH(QString, what);
        const QString dir = text::dataDir();
        // The superuser ignores permission bits, so as root the read-only cases use a read-only
        // bind mount, and the full-disk case needs root to mount at all.
        const bool root = ::geteuid() == 0;
        if (kind == "file") {
            QDir(dir).removeRecursively();
            QFile f(dir);
            QVERIFY(f.open(QIODevice::WriteOnly)); // no folder can be made there
        } else if (kind.startsWith("readonly")) {
            makeDatabase();
            if (kind == "readonly-logs") {
                // The database is opened and written so the engine's -wal and -shm files exist;
                // copies are taken while it is still open and put back after it closes, because
                // closing may fold and remove them.
                const QString file = QDir(dir).filePath(store::databaseFileName());
                {
                    db::Database open;
                    open.open(file);
                    open.exec("insert into Info (单位名称) values ('甲')");
                    for (const char* log : {"-wal", "-shm"})
                        QVERIFY(QFile::copy(file + log, file + log + ".kept"));
                }
                for (const char* log : {"-wal", "-shm"}) {
                    QFile::remove(file + log);
                    QVERIFY(QFile::rename(file + log + ".kept", file + log));
                }
            }
            if (root) {
                // Permissions do not stop the superuser: the folder is mounted read-only instead.
                if (!runs("mount", {"--bind", dir, dir})) QSKIP("cannot mount here");
                mounted_ = dir;
                QVERIFY(runs("mount", {"-o", "remount,bind,ro", dir}));
            } else {
                QVERIFY(QFile(dir).setPermissions(QFile::ReadOwner | QFile::ExeOwner));
            }
        } else {
            if (!root) QSKIP("a small file system needs the superuser");
            QDir(dir).removeRecursively();
            QDir().mkpath(dir);
            // A 256 KB tmpfs holds at most 64 of the 4096-byte blocks; the loop stops at the first
            // short write or failed flush, leaving no room for the database.
            if (!runs("mount", {"-t", "tmpfs", "-o", "size=256k", "tmpfs", dir})) QSKIP("cannot mount here");
            mounted_ = dir;
            QFile filler(QDir(dir).filePath("filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        data::database().close();
        Dialogs::ScopedRecorder rec;
        // On failure every recorded text is printed, separated by --, to show which part repeated
        // the message.
        QCOMPARE(app::run(*qApp), 1);
        QVERIFY2(rec->shown.size() == 1, qPrintable(rec->texts().join("\n--\n")));
        const QString text = rec->shown.first().text;
        // The path is looked for in absolute form with native separators, since the message must
        // give the folder's full path.
        QVERIFY2(text.contains(QDir::toNativeSeparators(QFileInfo(dir).absoluteFilePath())),
                 qPrintable(text));
        QVERIFY2(text.contains(what), qPrintable(text));
        QVERIFY2(text.contains("请") && text.contains("重新启动"), qPrintable(text)); // what to do
    }

    // 8192 bytes of 'x' cannot pass as a database, so start-up fails; the single box must name the
    // database file, and the closing comparison proves start-up neither repaired nor overwrote it.
    void damagedDatabaseFile() {
        QDir().mkpath(text::dataDir());
        const QString file = QDir(text::dataDir()).filePath(store::databaseFileName());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray junk(8192, 'x');
        f.write(junk);
        f.close();
        data::database().close();
        Dialogs::ScopedRecorder rec;
        QCOMPARE(app::run(*qApp), 1);
        QVERIFY2(rec->shown.size() == 1, qPrintable(rec->texts().join("\n--\n")));
        QVERIFY2(rec->shown.first().text.contains(store::databaseFileName()),
                 qPrintable(rec->shown.first().text));
        QFile again(file);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), junk); // left exactly as it was
    }
};

QTEST_MAIN(StartupBrokenTest)
#include "test_startup_broken.moc"
