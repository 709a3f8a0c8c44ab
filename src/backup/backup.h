#pragma once
// Backups of the program's database: made with the engine's online backup (a consistent copy even
// while the program is writing), checked before a restore, and restored without ever leaving a
// half-written database in place. No widgets here; the window and the command line sit on top.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <utility>

namespace backup {

// A backup or restore that could not be done; text() is the whole message for the user.
class BackupError : public std::runtime_error {
  public:
    explicit BackupError(const QString& message)
        : std::runtime_error(message.toStdString()), text_(message) {}
    const QString& text() const { return text_; }

  private:
    QString text_;
};

// data/personnel.db in the program's data folder (text::dataFolder()), as the main program finds it.
QString databaseFile();
// The default folder for backups: "backup" in the data folder.
QString defaultBackupFolder();

// "personnel-20261213-042400.db": the time a backup was made is in its name.
QString backupFileName(const QDateTime& when);

// Copies `database` into `folder` (made when missing) under a name with the date and time; a name
// already taken gets "-2", "-3", … Returns the file made. The copy is checked like a restore would
// check it; a failed one is removed with whatever the engine left beside it.
QString makeBackup(const QString& database, const QString& folder,
                   const QDateTime& when = QDateTime::currentDateTime());

// Every backup has its checksum twice: beside it, "<backup>.sha256", one line "<SHA-256 in hex>  <file
// name>" as `sha256sum` writes it (and `sha256sum -c` reads it); and in its folder's list
// (listFile(folder)), one line a backup: name, size in bytes, SHA-256 and the time it was made, tab
// separated. Either alone still checks the backup when the other was lost.
QString checksumFile(const QString& backup);
QString listFile(const QString& folder);   // "backup-list.txt" in the folder
QByteArray sha256Hex(const QString& file); // empty when the file cannot be read
enum class Checksum { Holds, Missing, Differs };
// Whether the backup is still byte for byte what was backed up: Holds when every recorded sum holds,
// Missing when there is none anywhere (a backup of an older version), Differs otherwise (a recorded
// sum that does not hold or cannot be read counts against it).
Checksum checkChecksum(const QString& backup);
QString checksumText(Checksum state); // "校验正确", "无校验值", "校验不符"
// When the backup was made: from its name, else the file's modification time.
QDateTime backupTime(const QString& backup);

// Why `file` cannot be restored (it is missing, not a database, damaged, or lacks a table of the
// catalogue), or an empty string when it can. Opens the file read-only.
QString checkBackup(const QString& file);

// Replaces `database` with the backup after checking it: first its checksum (a backup without one,
// made by an older version, only when `withoutChecksum` is set), then the database in it. The backup is
// copied to a temporary name beside the target and flushed to disk; the current file is kept under a second
// name beside it
// ("personnel-before-restore-<date>-<time>.db") and the copy renamed over the target, so the target
// is at every moment either the old database or the new one. A refused backup, or a database still
// open in another program, leaves the current file exactly as it was. Returns the path of the file
// kept aside (empty when there was no current database).
QString restoreBackup(const QString& backupFile, const QString& database,
                      const QDateTime& when = QDateTime::currentDateTime(), bool withoutChecksum = false);
// The refusals of the checksum, for the user; a backup without any names the time it was made.
QString checksumDiffersText();
QString checksumMissingText(const QString& backup);

// Rewrites `database` without its free space and switches a file made by an older version to giving
// back freed space by itself (new files do so from the start). Refused while another program has the
// file open. Returns the sizes before and after.
std::pair<qint64, qint64> compactDatabase(const QString& database);

struct BackupInfo {
    QString path;
    QDateTime time; // from the name; the file's modification time for a name of another form
    qint64 size = 0;
    Checksum checksum = Checksum::Missing;
};
// The backups in `folder` ("*.db"), newest first.
QList<BackupInfo> listBackups(const QString& folder);

// "1.5 MB", "320 KB", "12 字节".
QString sizeText(qint64 bytes);

// The command line for scheduled jobs: "--backup DIR", "--restore FILE" (with "--no-checksum" for a
// backup that has none), "--list DIR", "--compact", each with an optional "--database FILE". Messages go to
// `err`. Returns the exit code: 0 done, 1 failed or refused, 2 the arguments were not understood. `arguments`
// excludes the program name.
// --help and --version answer on `out`; `chinese` chooses the language of the usage and of the errors
// about arguments (text::chineseCommandLine() in the program).
int runCommandLine(const QStringList& arguments, QString* out, QString* err, bool chinese = true);
// The usage, naming the data folder.
QString usageText(bool chinese);
// True when the arguments ask for the command line rather than the window.
bool isCommandLine(const QStringList& arguments);

} // namespace backup
