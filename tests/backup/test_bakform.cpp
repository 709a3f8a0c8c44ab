// The backup window driven by clicks, its questions and messages answered through the Dialogs seam.
#include "backup/backup.h"
#include "backup/bakform.h"
#include "platform/db/database.h"
#include "platform/text/appdirs.h"
#include "platform/ui/dialogs.h"
#include "store/schema.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {
// SHA-256 of the whole file, or an empty array if it cannot be opened; equal hashes before and
// after show the database was not touched.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Count of FileData rows, which tells which state of the data is in place after a restore.
int employees(const QString& path) {
    db::Database db;
    db.open(path);
    return db.scalar("select count(*) from FileData").toInt();
}
} // namespace

// Drives TBak_Form with QTest clicks; boxes and file dialogs go through Dialogs::ScopedRecorder,
// which hands out queued answers and file names in order and records each box's kind, title, icon
// and text.
class TestBakForm : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void backupListedThenRestoredAndHrStarted();
    void damagedBackupRefusedAndNothingChanged();
    void folderChosenThroughTheDialog();
    void changedBackupRefusedByItsChecksum();
    void backupWithoutChecksumRestoredOnlyWhenConfirmed();
    void changedBackupWithoutItsSha256Refused();

  private:
    // Path of the live database as backup::databaseFile() reports it, set in init.
    QString database_;
    // Paths passed to backup::startProgram; empty means nothing was started.
    QStringList started_;
    // A new temporary folder for each test, deleted with its contents in cleanup.
    std::unique_ptr<QTemporaryDir> backups_;
};

// Each test starts with a data folder holding one employee, 001, and an empty file named hr, so
// text::appPath("hr") names an existing file.
void TestBakForm::init() {
    // The program folder is the test binary's own: data/ and a stand-in "hr" beside it.
    QDir(text::dataDir()).removeRecursively();
    QDir().mkpath(text::dataDir());
    database_ = backup::databaseFile();
    db::Database db;
    db.open(database_, true);
    store::createSchema(db);
    db.exec("insert into FileData (员工编号, 姓名) values ('001', '张三')");
    QFile hr(text::appPath("hr"));
    QVERIFY(hr.open(QIODevice::WriteOnly));
    started_.clear();
    // The replacement records the path and reports success, so the form goes on as after a start.
    backup::startProgram = [this](const QString& path) {
        started_ << path;
        return true;
    };
    backups_ = std::make_unique<QTemporaryDir>();
}

void TestBakForm::cleanup() {
    backups_.reset();
    QDir(text::dataDir()).removeRecursively();
}

void TestBakForm::backupListedThenRestoredAndHrStarted() {
    Dialogs::ScopedRecorder rec;
    TBak_Form form(database_);
    form.show();
    // The folder field starts at the backup folder beside the program until the test points it at
    // the temporary one.
    QCOMPARE(form.FolderEdit->text(), QDir::toNativeSeparators(text::appPath("backup")));
    form.FolderEdit->setText(backups_->path());
    form.refreshList();
    QCOMPARE(form.BackupList->topLevelItemCount(), 0);
    // With nothing listed there is nothing to restore, so the button is disabled.
    QVERIFY(!form.RestoreBtn->isEnabled());

    rec->answers << 0; // not now: stay in the window
    QTest::mouseClick(form.BackupBtn, Qt::LeftButton);
    // The backup ends with one question that both reports success and offers to start hr; answer 0
    // declines, so nothing starts and the window stays open.
    QCOMPARE(rec->shown.size(), 1);
    QCOMPARE(rec->shown[0].kind, QStringLiteral("question"));
    QVERIFY2(rec->shown[0].text.contains("备份完成") && rec->shown[0].text.contains("现在启动人事管理系统吗"),
             qPrintable(rec->shown[0].text));
    QCOMPARE(form.BackupList->topLevelItemCount(), 1);
    QTreeWidgetItem* item = form.BackupList->topLevelItem(0);
    // Columns: 0 date and time, 1 size in KB, 2 file name beginning personnel-, 3 checksum state
    // (used in later tests).
    QVERIFY(item->text(2).startsWith("personnel-"));
    QVERIFY(item->text(1).endsWith("KB"));
    QVERIFY(QDateTime::fromString(item->text(0), "yyyy-MM-dd HH:mm:ss").isValid());
    QVERIFY(form.RestoreBtn->isEnabled());
    QVERIFY(started_.isEmpty());
    QVERIFY(form.isVisible());

    {
        db::Database db;
        db.open(database_);
        db.exec("insert into FileData (员工编号) values ('002')");
    }
    QCOMPARE(employees(database_), 2);
    rec->shown.clear();
    rec->answers << 1 << 1; // restore: yes; start the program: yes
    QTest::mouseClick(form.RestoreBtn, Qt::LeftButton);
    // The first box confirms the restore; the second reports completion, names the kept copy
    // personnel-before-restore-..., and offers to start hr, which the second yes accepts, closing
    // the window.
    QCOMPARE(rec->shown.size(), 2);
    QVERIFY(rec->shown[0].text.contains("确定用备份"));
    QVERIFY2(rec->shown[1].text.contains("恢复完成") &&
                 rec->shown[1].text.contains("personnel-before-restore-"),
             qPrintable(rec->shown[1].text));
    QCOMPARE(employees(database_), 1);
    // Exactly one copy of the database as it was before the restore is kept in the data folder.
    QCOMPARE(QDir(text::dataDir()).entryList({"personnel-before-restore-*.db"}, QDir::Files).size(), 1);
    QCOMPARE(started_, QStringList{text::appPath("hr")});
    QVERIFY(!form.isVisible());
}

void TestBakForm::damagedBackupRefusedAndNothingChanged() {
    Dialogs::ScopedRecorder rec;
    TBak_Form form(database_);
    form.FolderEdit->setText(backups_->path());
    // A file bearing a backup's name that begins with the SQLite header and then holds 5000 filler
    // bytes is listed like a backup but cannot be opened as a database.
    const QString bad = backups_->filePath("personnel-20260101-000000.db");
    {
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("SQLite format 3").append(QByteArray(5000, '\x7f')));
    }
    form.refreshList();
    QCOMPARE(form.BackupList->topLevelItemCount(), 1);
    const QByteArray before = fileHash(database_);

    QTest::mouseClick(form.RestoreBtn, Qt::LeftButton);
    QCOMPARE(rec->shown.size(), 1); // refused before any question is asked
    QCOMPARE(rec->shown[0].title, QStringLiteral("错误"));
    QCOMPARE(rec->shown[0].icon, Dialogs::Icon::Error);
    QVERIFY2(rec->shown[0].text.contains("不能用这个备份恢复") && rec->shown[0].text.contains("没有改动"),
             qPrintable(rec->shown[0].text));
    // The live database is byte for byte unchanged.
    QCOMPARE(fileHash(database_), before);
    QVERIFY(started_.isEmpty());

    // The same file through "从文件恢复…".
    rec->shown.clear();
    // The recorder returns this path as the chosen file, so an "open" dialog appears before the
    // error box.
    rec->fileNames << bad;
    QTest::mouseClick(form.RestoreFileBtn, Qt::LeftButton);
    QCOMPARE(rec->shown.size(), 2);
    QCOMPARE(rec->shown[0].kind, QStringLiteral("open"));
    QCOMPARE(rec->shown[1].title, QStringLiteral("错误"));
    QCOMPARE(fileHash(database_), before);
    // Only personnel.db is left in the data folder: a refused restore leaves no pre-restore copy
    // and no other file.
    QCOMPARE(QDir(text::dataDir()).entryList(QDir::Files), QStringList{"personnel.db"});
}

void TestBakForm::folderChosenThroughTheDialog() {
    Dialogs::ScopedRecorder rec;
    TBak_Form form(database_);
    backup::makeBackup(database_, backups_->path());
    // The second backup gets a fixed date, so the list's date column can be checked exactly.
    backup::makeBackup(database_, backups_->path(), QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9)));
    // The folder dialog is answered with the temporary folder; choosing it fills the field with
    // native separators and refreshes the list with no separate call.
    rec->fileNames << backups_->path();
    QTest::mouseClick(form.FolderBtn, Qt::LeftButton);
    QCOMPARE(rec->shown.value(0).kind, QStringLiteral("folder"));
    QCOMPARE(form.FolderEdit->text(), QDir::toNativeSeparators(backups_->path()));
    QCOMPARE(form.BackupList->topLevelItemCount(), 2);
    QCOMPARE(form.BackupList->topLevelItem(1)->text(0), QStringLiteral("2020-05-06 07:08:09"));
    // "启动人事管理系统" starts the program beside this one and closes the window.
    form.show();
    QTest::mouseClick(form.StartBtn, Qt::LeftButton);
    QCOMPARE(started_, QStringList{text::appPath("hr")});
    QVERIFY(!form.isVisible());
}

// One byte of a name changed in the backup: the engine's check passes it, the window refuses it by
// its checksum before asking anything, and the current file stays byte for byte.
void TestBakForm::changedBackupRefusedByItsChecksum() {
    Dialogs::ScopedRecorder rec;
    {
        db::Database db;
        db.open(database_);
        // An ASCII marker as the name, so its bytes can be located in the backup file.
        db.exec("update FileData set 姓名 = 'NAME-OF-THE-EMPLOYEE'");
    }
    TBak_Form form(database_);
    form.FolderEdit->setText(backups_->path());
    rec->answers << 0;
    QTest::mouseClick(form.BackupBtn, Qt::LeftButton);
    QCOMPARE(form.BackupList->topLevelItemCount(), 1);
    QCOMPARE(form.BackupList->topLevelItem(0)->text(3), QStringLiteral("校验正确"));
    // Each item keeps its file's path as data under Qt::UserRole in column 0.
    const QString file = form.BackupList->topLevelItem(0)->data(0, Qt::UserRole).toString();
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const qsizetype at = bytes.indexOf("NAME-OF");
    QVERIFY(at > 0);
    // Changing N to M keeps the file structurally valid, so checkBackup finds nothing wrong and
    // only the checksum can catch it.
    bytes[at] = 'M';
    f.seek(0);
    f.write(bytes);
    f.close();
    QVERIFY(backup::checkBackup(file).isEmpty());
    form.refreshList();
    // After the refresh the row shows the mismatch before any restore is tried.
    QCOMPARE(form.BackupList->topLevelItem(0)->text(3), QStringLiteral("校验不符"));

    const QByteArray before = fileHash(database_);
    rec->shown.clear();
    rec->answers << 1 << 1; // would say yes to anything asked
    QTest::mouseClick(form.RestoreBtn, Qt::LeftButton);
    // Only the error box appears: the checksum refusal comes before any question, and the status
    // label repeats it.
    QCOMPARE(rec->shown.size(), 1);
    QCOMPARE(rec->shown[0].title, QStringLiteral("错误"));
    QCOMPARE(rec->shown[0].icon, Dialogs::Icon::Error);
    QVERIFY2(rec->shown[0].text.contains("校验值不符") && rec->shown[0].text.contains("没有改动"),
             qPrintable(rec->shown[0].text));
    QVERIFY(form.StatusLabel->text().contains("校验值不符"));
    QCOMPARE(fileHash(database_), before);
    // No pre-restore copy exists, because the restore never began.
    QCOMPARE(QDir(text::dataDir()).entryList({"personnel-before-restore-*"}, QDir::Files).size(), 0);
    QVERIFY(started_.isEmpty());
}

// A backup with no checksum anywhere (one of an older version): the window names its date, says its
// content cannot be checked and restores only on a yes.
void TestBakForm::backupWithoutChecksumRestoredOnlyWhenConfirmed() {
    Dialogs::ScopedRecorder rec;
    const QString file =
        backup::makeBackup(database_, backups_->path(), QDateTime(QDate(2025, 11, 7), QTime(18, 30, 5)));
    // With both the .sha256 file beside the backup and the folder's list file removed, no checksum
    // for it is recorded anywhere.
    QVERIFY(QFile::remove(file + ".sha256"));
    QVERIFY(QFile::remove(backup::listFile(backups_->path())));
    {
        db::Database db;
        db.open(database_);
        db.exec("insert into FileData (员工编号) values ('002')");
    }
    TBak_Form form(database_);
    form.FolderEdit->setText(backups_->path());
    form.refreshList();
    QCOMPARE(form.BackupList->topLevelItem(0)->text(3), QStringLiteral("无校验值"));
    const QByteArray before = fileHash(database_);
    rec->answers << 0; // no
    QTest::mouseClick(form.RestoreBtn, Qt::LeftButton);
    QCOMPARE(rec->shown.size(), 1);
    QCOMPARE(rec->shown[0].kind, QStringLiteral("question"));
    QVERIFY2(rec->shown[0].text.contains("2025-11-07 18:30:05 做的") &&
                 rec->shown[0].text.contains("无法检查它的内容"),
             qPrintable(rec->shown[0].text));
    // Declining leaves the database untouched.
    QCOMPARE(fileHash(database_), before);

    rec->shown.clear();
    rec->answers << 1 << 0; // yes, restore; do not start the program
    QTest::mouseClick(form.RestoreBtn, Qt::LeftButton);
    // The confirmation and then the completion box, whose offer to start hr was answered 0, so
    // nothing is started.
    QCOMPARE(rec->shown.size(), 2);
    QVERIFY2(rec->shown[1].text.contains("恢复完成"), qPrintable(rec->shown[1].text));
    QCOMPARE(employees(database_), 1);
}

// The checksum file beside a backup deleted and one byte of a name changed: the folder's list still
// knows the backup, so the window refuses it at once instead of asking about an old backup.
void TestBakForm::changedBackupWithoutItsSha256Refused() {
    Dialogs::ScopedRecorder rec;
    {
        db::Database db;
        db.open(database_);
        // A Chinese name, so its UTF-8 bytes can be found and one character swapped without
        // changing the file's length.
        db.exec("update FileData set 姓名 = '肖娥融'");
    }
    const QString file = backup::makeBackup(database_, backups_->path());
    // Only the .sha256 beside the backup is removed; the folder's list file written by makeBackup
    // still holds its checksum.
    QVERIFY(QFile::remove(file + ".sha256"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const qsizetype at = bytes.indexOf(QStringLiteral("肖娥融").toUtf8());
    QVERIFY(at > 0);
    bytes.replace(at, 3, QStringLiteral("肗").toUtf8()); // 肖 → 肗, the same length in UTF-8
    f.seek(0);
    f.write(bytes);
    f.close();
    QVERIFY(backup::checkBackup(file).isEmpty());
    TBak_Form form(database_);
    form.FolderEdit->setText(backups_->path());
    form.refreshList();
    // The list therefore reports 校验不符, not 无校验值.
    QCOMPARE(form.BackupList->topLevelItem(0)->text(3), QStringLiteral("校验不符"));
    const QByteArray before = fileHash(database_);
    rec->answers << 1 << 1; // would say yes to anything asked
    QTest::mouseClick(form.RestoreBtn, Qt::LeftButton);
    // One error box and no question, unlike the backup with no checksum at all.
    QCOMPARE(rec->shown.size(), 1);
    QCOMPARE(rec->shown[0].icon, Dialogs::Icon::Error);
    QVERIFY2(rec->shown[0].text.contains("校验值不符"), qPrintable(rec->shown[0].text));
    QCOMPARE(fileHash(database_), before);
    QVERIFY(started_.isEmpty());
}

QTEST_MAIN(TestBakForm)
#include "test_bakform.moc"
