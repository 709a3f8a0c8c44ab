/*
 * Backs up, checks, restores and compacts the program's SQLite database, and runs these from the
 * command line. makeBackup copies the database to a .part name, checks the copy, records its
 * SHA-256 both in a .sha256 file beside it and as a line in the folder's backup-list.txt, and only
 * then renames it to its personnel-<stamp>.db name. checkChecksum and listBackups read those two
 * records back. restoreBackup refuses a backup whose recorded sums differ, or that has none unless
 * told otherwise. It then copies the backup beside the database, keeps the current file under a
 * second name by a hard link and renames the copy over it. Files are put in place by writing under
 * a second name, fsync and rename, with the folder synced afterwards, and runCommandLine turns one
 * parsed action into an exit status.
 */
#include "backup/backup.h"
#include "platform/db/enginetext.h"
#include "platform/db/sqlerror.h"
#include "platform/db/sqliteengine.h"
#include "platform/text/appdirs.h"
#include "platform/text/cmdline.h"
#include "store/schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <unistd.h>

namespace backup {

namespace {

// Puts what was written to `path` (a file or a folder's entries) on the disk before the next step.
bool syncPath(const QString& path) {
    // Opened read-only: fsync needs only a descriptor, and a folder opened this way makes a
    // finished rename inside it durable.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// On POSIX, rename replaces an existing `to` in one step, so a reader sees the old file or the new
// one and never a mix; false when the rename fails.
bool renameOver(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// `base` + ".db" in `folder`, or base-2.db, base-3.db, … when taken.
QString freeName(const QString& folder, const QString& base) {
    QDir dir(folder);
    QString name = base + QStringLiteral(".db");
    // Example: with personnel-X.db and personnel-X-2.db present, n reaches 3 and the result is
    // personnel-X-3.db. Only the .db name is tested, not its .part or checksum files.
    for (int n = 2; QFileInfo::exists(dir.filePath(name)); ++n)
        name = QStringLiteral("%1-%2.db").arg(base).arg(n);
    return dir.filePath(name);
}

// Second-resolution stamp used in backup and set-aside names; backupTime parses the same pattern
// back.
QString stamp(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

// The engine's complaint about one file, in a sentence for the user.
QString notDatabase(const QString& why) {
    return QStringLiteral("不是可用的数据库文件。%1").arg(why);
}

// A database file with what the engine may leave beside it after a failed write.
void removeWithCompanions(const QString& path) {
    // The suffixes are the side files SQLite may keep beside a database: rollback journal,
    // write-ahead log and its shared-memory index. Each removal is tried, and failures are
    // ignored.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// The detail line of a translated engine message, or an empty string.
QString detailOf(const QString& message) {
    // The fixed text db::detailLine puts before any detail; the first line starting with it is
    // taken as the detail.
    const QString prefix = db::detailLine(QString());
    for (const QString& line : message.split(QLatin1Char('\n')))
        if (line.startsWith(prefix)) return line;
    return QString();
}

// Why writing the copy failed, in the backup's own words: the engine's sentences speak of saving a
// change, which a backup never makes.
QString copyFailure(const db::SqlError& e, const QString& folder) {
    QString sentence;
    // The low byte of an extended SQLite result code is its primary code, so an
    // SQLITE_IOERR_WRITE, for example, lands on SQLITE_IOERR here.
    switch (e.code() & 0xff) {
    case SQLITE_FULL:
        sentence =
            QStringLiteral("备份文件夹所在的磁盘已满，没有做成备份。请清理磁盘或换一个备份文件夹后再备份。");
        break;
    case SQLITE_IOERR:
        sentence = QStringLiteral("写入备份文件时出错（磁盘可能已满或出了故障），没有做成备份。请检查磁盘或换"
                                  "一个备份文件夹后再备份。");
        break;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        sentence = QStringLiteral("不能在备份文件夹 %1 中写入文件，没有做成备份。"
                                  "请换一个文件夹，或请管理员给它加上写入权限。")
                       .arg(native(folder));
        break;
    default:
        // Any other code keeps the engine's own message unchanged.
        return QStringLiteral("备份失败：%1").arg(e.text());
    }
    // The engine's detail line, when there is one, is kept under the backup's own sentence.
    const QString detail = detailOf(e.text());
    return QStringLiteral("备份失败：") + sentence +
           (detail.isEmpty() ? QString() : QLatin1Char('\n') + detail);
}

QString writeFailure(const QString& what, const QString& folder) {
    return QStringLiteral(
               "备份失败：不能在备份文件夹 %1 中写入%2（磁盘可能已满，或没有写入权限），没有做成备份。")
        .arg(native(folder), what);
}

// Starts with '#', so readList skips it; the fields it names are those writeList puts on each
// line.
constexpr char kListHeader[] = "# 人事管理系统的备份清单：文件名、字节数、SHA-256、备份时间，以制表符分开\n";

// One backup's line in its folder's list.
struct ListEntry {
    QString name;
    // Stays -1 unless a size is read; readList drops any entry whose size is not a non-negative
    // number.
    qint64 size = -1;
    QByteArray sha256;
    // Parsed from an ISO date field and never checked, so it may be invalid.
    QDateTime made;
};

bool isHexSum(const QByteArray& text) {
    // Exactly 64 lowercase hex digits, the length of a SHA-256 in hex; callers lowercase the text
    // first.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(QString::fromLatin1(text)).hasMatch();
}

// The lines of the list into `entries`; a line that names a file but cannot be read as an entry is left
// out, its name put in `garbled`. False when the list is there but cannot be read.
bool readList(const QString& folder, QList<ListEntry>* entries, QSet<QString>* garbled) {
    QFile f(listFile(folder));
    // No list yet is not an error: it just yields no entries.
    if (!f.exists()) return true;
    // A list that exists but cannot be opened is the only false result.
    if (!f.open(QIODevice::ReadOnly)) return false;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        // Blank lines and the '#' header are skipped without being counted as garbled.
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QList<QByteArray> parts = line.split('\t');
        const QString name = QString::fromUtf8(parts.value(0));
        ListEntry e;
        e.name = name;
        bool sized = false;
        // The size is parsed only when a sum field follows. For example, the line "a.db\t12" has
        // two parts, stays unsized and puts a.db into `garbled`.
        if (parts.size() >= 3) e.size = parts[1].toLongLong(&sized);
        e.sha256 = parts.value(2).toLower();
        // A missing or bad time leaves `made` invalid but does not make the line garbled.
        e.made = QDateTime::fromString(QString::fromLatin1(parts.value(3)), Qt::ISODate);
        if (parts.size() < 3 || !sized || e.size < 0 || !isHexSum(e.sha256)) {
            if (garbled) garbled->insert(name);
            continue;
        }
        entries->append(e);
    }
    return true;
}

// Writes the list anew beside the backups: to a second name, flushed, then renamed over the list, so
// that it is at every moment the old list or the new one.
bool writeList(const QString& folder, const QList<ListEntry>& entries) {
    const QString file = listFile(folder);
    // Readers only ever open the list's own name, never this .part.
    const QString part = file + QStringLiteral(".part");
    QByteArray text(kListHeader);
    for (const ListEntry& e : entries)
        text += e.name.toUtf8() + '\t' + QByteArray::number(e.size) + '\t' + e.sha256 + '\t' +
                e.made.toString(Qt::ISODate).toLatin1() + '\n';
    bool written = false;
    {
        QFile f(part);
        written =
            f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size() && f.flush();
    }
    // On any failure the .part is removed and the old list stays as it was.
    if (!written || !syncPath(part) || !renameOver(part, file)) {
        QFile::remove(part);
        return false;
    }
    // Makes the rename durable; its result does not change the outcome, since the list is already
    // in place.
    syncPath(folder);
    return true;
}

// Puts `entry` into the list in place of any of the same name, and drops the lines of backups no
// longer there. One writer at a time: two backups at once would each lose the other's line.
bool addToList(const QString& folder, const ListEntry& entry) {
    // The lock file sits beside the list; tryLock waits up to 10000 ms for another writer before
    // this returns false.
    QLockFile lock(listFile(folder) + QStringLiteral(".lock"));
    if (!lock.tryLock(10000)) return false;
    QList<ListEntry> entries;
    // No garbled set is passed, so garbled lines are not written back.
    if (!readList(folder, &entries, nullptr)) return false;
    QList<ListEntry> kept;
    for (const ListEntry& e : entries)
        if (e.name != entry.name && QFileInfo::exists(QDir(folder).filePath(e.name))) kept << e;
    kept << entry;
    return writeList(folder, kept);
}

// Same locking as addToList, but silent: a timeout, an unreadable list or a failed write leaves
// the list unchanged.
void removeFromList(const QString& folder, const QString& name) {
    QLockFile lock(listFile(folder) + QStringLiteral(".lock"));
    if (!lock.tryLock(10000)) return;
    QList<ListEntry> entries;
    if (!readList(folder, &entries, nullptr)) return;
    QList<ListEntry> kept;
    for (const ListEntry& e : entries)
        if (e.name != name) kept << e;
    // Rewritten only when a line was actually removed.
    if (kept.size() != entries.size()) writeList(folder, kept);
}

} // namespace

// The file named by store::databaseFileName inside text::dataDir.
QString databaseFile() {
    return QDir(text::dataDir()).filePath(store::databaseFileName());
}

// A "backup" folder inside the data folder.
QString defaultBackupFolder() {
    return QDir(text::dataFolder()).filePath(QStringLiteral("backup"));
}

// The same stamp makeBackup uses, without the -2, -3 suffix freeName may add.
QString backupFileName(const QDateTime& when) {
    return QStringLiteral("personnel-%1.db").arg(stamp(when));
}

QString checksumFile(const QString& backup) {
    return backup + QStringLiteral(".sha256");
}

// The file is read through the hash; an empty result means it could not be opened or read, and
// callers treat that as a failure.
QByteArray sha256Hex(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f)) return {};
    return hash.result().toHex();
}

QString listFile(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("backup-list.txt"));
}

Checksum checkChecksum(const QString& backup) {
    // Every sum recorded for the backup must hold: its own file beside it and its line in the folder's
    // list (either may have been lost; one alone still vouches for the content).
    QList<QByteArray> expected;
    QFile f(checksumFile(backup));
    if (f.exists()) {
        // A checksum file that cannot be read or understood vouches for nothing: as bad as a wrong sum.
        if (!f.open(QIODevice::ReadOnly)) return Checksum::Differs;
        // Only the first line is read, up to 4096 bytes, and its first 64 characters kept. This
        // also accepts the "sum  name" layout makeBackup writes.
        const QByteArray sum = f.readLine(4096).trimmed().left(64).toLower();
        if (!isHexSum(sum)) return Checksum::Differs;
        expected << sum;
    }
    const QFileInfo info(backup);
    QList<ListEntry> entries;
    QSet<QString> garbled;
    // An unreadable list counts against the backup as well.
    if (!readList(info.absolutePath(), &entries, &garbled)) return Checksum::Differs;
    // A garbled line naming this backup gives Differs even when the checksum file holds.
    if (garbled.contains(info.fileName())) return Checksum::Differs;
    for (const ListEntry& e : entries) {
        if (e.name != info.fileName()) continue;
        // A size mismatch decides the result without hashing.
        if (e.size != info.size()) return Checksum::Differs;
        expected << e.sha256;
    }
    // Neither record exists, so there is nothing to compare against.
    if (expected.isEmpty()) return Checksum::Missing;
    const QByteArray actual = sha256Hex(backup);
    if (actual.isEmpty()) return Checksum::Differs;
    // Every recorded sum must equal the actual one; a correct .sha256 file with a stale list line
    // still gives Differs.
    for (const QByteArray& sum : expected)
        if (sum != actual) return Checksum::Differs;
    return Checksum::Holds;
}

QDateTime backupTime(const QString& backup) {
    // Matches the names makeBackup gives, with or without freeName's -N suffix.
    static const QRegularExpression named(QStringLiteral(R"(^personnel-(\d{8}-\d{6})(-\d+)?\.db$)"));
    const QFileInfo info(backup);
    const auto m = named.match(info.fileName());
    QDateTime when;
    if (m.hasMatch()) when = QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMdd-HHmmss"));
    // Falls back to the file's modification time when the name has no readable stamp.
    return when.isValid() ? when : info.lastModified();
}

QString checksumText(Checksum state) {
    switch (state) {
    case Checksum::Holds:
        return QStringLiteral("校验正确");
    case Checksum::Differs:
        return QStringLiteral("校验不符");
    // Missing shares this text with any other value.
    default:
        return QStringLiteral("无校验值");
    }
}

QString checksumDiffersText() {
    return QStringLiteral("备份文件与它的校验值不符，备份后被改动过或已损坏。");
}

QString checksumMissingText(const QString& backup) {
    return QStringLiteral(
               "这个备份（%1 做的）在哪里都没有校验值：旁边没有校验文件，备份文件夹的备份清单里也没有它。"
               "无法检查它的内容在备份后是否被改动过。")
        .arg(backupTime(backup).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// Returns an empty string for a readable database holding every permanent table; otherwise one
// sentence on the first problem found.
QString checkBackup(const QString& file) {
    const QFileInfo info(file);
    if (!info.exists()) return QStringLiteral("文件 %1 不存在").arg(native(file));
    if (!info.isFile()) return QStringLiteral("%1 不是文件").arg(native(file));
    // An empty file is rejected before opening, since SQLite would treat it as a new, empty
    // database.
    if (info.size() == 0) return QStringLiteral("文件 %1 是空的").arg(native(file));
    try {
        db::SqliteConnection conn(file, false, true);
        QStringList problems;
        {
            // Asks for at most 20 problems; a healthy file answers with the single row "ok".
            auto st = conn.prepare(QStringLiteral("PRAGMA integrity_check(20)"));
            while (st->step())
                problems << st->textValue(0);
        }
        // The problems are joined onto one line so that the detail stays a single line.
        if (problems != QStringList{QStringLiteral("ok")})
            return QStringLiteral("数据库已损坏，不能使用。\n%1")
                .arg(db::detailLine(
                    problems.join(QStringLiteral("；")).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        QSet<QString> present;
        {
            // Names are compared in lower case because SQLite table names ignore case.
            auto st =
                conn.prepare(QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'table'"));
            while (st->step())
                present.insert(st->textValue(0));
        }
        QStringList missing;
        for (const QString& table : store::permanentTables())
            if (!present.contains(table.toLower())) missing << db::tableTitle(table);
        if (!missing.isEmpty())
            return QStringLiteral("不是本系统的数据库，缺少数据表：%1")
                .arg(missing.join(QStringLiteral("、")));
    } catch (const db::SqlError& e) {
        // A file that SQLite cannot open or read as a database ends up here.
        return notDatabase(e.text());
    }
    return QString();
}

// Returns the final path of the new backup. On any failure it throws BackupError with a sentence
// for the user, after removing what it wrote.
QString makeBackup(const QString& database, const QString& folder, const QDateTime& when) {
    if (!QFileInfo(database).isFile())
        throw BackupError(QStringLiteral("找不到数据库文件 %1").arg(native(database)));
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw BackupError(QStringLiteral("无法创建备份文件夹 %1").arg(native(folder)));
    const QString target = freeName(folder, QStringLiteral("personnel-%1").arg(stamp(when)));
    // Written under a name no listing takes for a backup, and renamed once complete and checked, so
    // that a run cut short never leaves something that looks like a backup.
    const QString part = target + QStringLiteral(".part");
    // Clears what an earlier run cut short may have left under the same .part name.
    removeWithCompanions(part);
    std::unique_ptr<db::SqliteConnection> source;
    try {
        source = std::make_unique<db::SqliteConnection>(database, false);
    } catch (const db::SqlError& e) {
        throw BackupError(QStringLiteral("备份失败：%1").arg(e.text()));
    }
    try {
        // A failed copy has its .part and side files removed, and copyFailure rewords the error.
        source->backupTo(part);
    } catch (const db::SqlError& e) {
        removeWithCompanions(part);
        throw BackupError(copyFailure(e, folder));
    }
    // The source connection is closed before the copy is checked.
    source.reset();
    // The copy is checked like any backup; a bad copy is removed and never renamed.
    const QString problem = checkBackup(part);
    if (!problem.isEmpty()) {
        removeWithCompanions(part);
        throw BackupError(QStringLiteral("备份失败，做出的副本不完整：%1").arg(problem));
    }
    // The checksums go into place first, beside the backup and in the folder's list: a backup is never
    // there without them, and either one alone still checks it.
    const QByteArray sum = sha256Hex(part);
    const QString name = QFileInfo(target).fileName();
    const QString sumFile = checksumFile(target);
    const QString sumPart = sumFile + QStringLiteral(".part");
    bool written = false;
    {
        QFile f(sumPart);
        // Written as the sum, two spaces and the final name, the layout the sha256sum tool prints
        // and checks.
        written = !sum.isEmpty() && f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                  f.write(sum + "  " + QFile::encodeName(name) + '\n') > 0 && f.flush();
    }
    // Removes every file this call wrote; the list line is handled separately.
    auto undo = [&] {
        removeWithCompanions(part);
        QFile::remove(sumPart);
        QFile::remove(sumFile);
    };
    if (!written || !syncPath(sumPart) || !renameOver(sumPart, sumFile)) {
        undo();
        throw BackupError(writeFailure(QStringLiteral("校验文件"), folder));
    }
    // The list records the size of the .part, which the rename keeps.
    if (!addToList(folder, {name, QFileInfo(part).size(), sum, when})) {
        undo();
        throw BackupError(writeFailure(QStringLiteral("备份清单"), folder));
    }
    // The backup gets its name only after both records are in place; if this last step fails, its
    // list line is taken back too.
    if (!syncPath(part) || !renameOver(part, target)) {
        undo();
        removeFromList(folder, name);
        throw BackupError(writeFailure(QStringLiteral("备份文件"), folder));
    }
    // Makes the renames in the folder durable.
    syncPath(folder);
    return target;
}

// Returns the name the old database was kept under, or an empty string when there was no database
// to keep.
QString restoreBackup(const QString& backupFile, const QString& database, const QDateTime& when,
                      bool withoutChecksum) {
    // Damage inside a row passes the engine's own checks: only the checksum shows it.
    const Checksum sum = QFileInfo(backupFile).isFile() ? checkChecksum(backupFile) : Checksum::Missing;
    // A differing sum is refused first, before the file is opened as a database.
    if (sum == Checksum::Differs)
        throw BackupError(QStringLiteral("不能用这个备份恢复：%1").arg(checksumDiffersText()));
    const QString problem = checkBackup(backupFile);
    if (!problem.isEmpty()) throw BackupError(QStringLiteral("不能用这个备份恢复：%1").arg(problem));
    // A backup with no recorded sum passes only when withoutChecksum is set, which the
    // --no-checksum option does.
    if (sum == Checksum::Missing && !withoutChecksum)
        throw BackupError(QStringLiteral("不能用这个备份恢复：%1确实要用它恢复时，请加 --no-checksum。")
                              .arg(checksumMissingText(backupFile)));
    const QFileInfo current(database);
    // Compared by canonical path, so a link or relative path to the database is recognised.
    if (current.exists() && current.canonicalFilePath() == QFileInfo(backupFile).canonicalFilePath())
        throw BackupError(QStringLiteral("所选的文件就是当前的数据库，无需恢复。"));
    const QString dataFolder = current.absolutePath();
    if (!QFileInfo(dataFolder).isDir())
        throw BackupError(QStringLiteral("数据目录 %1 不存在").arg(native(dataFolder)));

    // The copy is built in the database's own folder, so the final rename never crosses file
    // systems, which rename cannot do.
    const QString tmp = database + QStringLiteral(".restore-tmp");
    removeWithCompanions(tmp);
    QString aside;
    std::unique_ptr<db::SqliteConnection> held;
    try {
        // With no current database there is nothing to lock or keep aside.
        if (current.exists()) {
            held = std::make_unique<db::SqliteConnection>(database, false);
            // Leaving write-ahead logging needs the only connection to the file: while the program (or
            // anyone else) still has it open this fails, and the file is left alone. Afterwards the
            // file alone is the database, with no log beside it to be replayed onto the new one.
            QString mode;
            try {
                auto st = held->prepare(QStringLiteral("PRAGMA journal_mode = DELETE"));
                if (st->step()) mode = st->textValue(0);
            } catch (const db::SqlError&) {
            }
            // An engine error while switching leaves `mode` empty and is reported as the database
            // being in use.
            if (mode.compare(QStringLiteral("delete"), Qt::CaseInsensitive) != 0)
                throw BackupError(QStringLiteral(
                    "数据库正在被使用（人事管理系统可能还开着）。请关闭所有使用它的程序后再恢复。"));
            // Nobody may open it until it has been replaced.
            held->execScript(QStringLiteral("BEGIN EXCLUSIVE"));
        }
        {
            // In its own scope so that it is closed before the copy is checked.
            db::SqliteConnection source(backupFile, false, true);
            source.backupTo(tmp);
        }
        // The copy is checked again as it was written to disk.
        const QString copied = checkBackup(tmp);
        if (!copied.isEmpty()) throw BackupError(QStringLiteral("复制备份时出错：%1").arg(copied));
        if (!syncPath(tmp)) throw BackupError(QStringLiteral("无法写入 %1").arg(native(tmp)));
        if (held) {
            // The current file itself is kept aside under a second name: nothing to copy, and the
            // name "personnel.db" goes on pointing at it until the rename below.
            const QString name =
                freeName(dataFolder, QStringLiteral("personnel-before-restore-%1").arg(stamp(when)));
            // A hard link gives the current file a second name without copying it, while the held
            // connection keeps the file open and locked.
            if (::link(QFile::encodeName(database).constData(), QFile::encodeName(name).constData()) != 0)
                throw BackupError(QStringLiteral("无法把当前的数据库另存为 %1").arg(native(name)));
            aside = name;
        }
        // From here on, the database name points at the restored file and the old one is reachable
        // only as `aside`.
        if (!renameOver(tmp, database))
            throw BackupError(QStringLiteral("无法替换数据库文件 %1").arg(native(database)));
        syncPath(dataFolder);
    } catch (const db::SqlError& e) {
        // Nothing after the rename throws, so the database name still points at the old file here;
        // only the temporary copy and the second name are removed.
        removeWithCompanions(tmp);
        if (!aside.isEmpty()) QFile::remove(aside);
        throw BackupError(QStringLiteral("恢复失败：%1").arg(e.text()));
    } catch (...) {
        removeWithCompanions(tmp);
        if (!aside.isEmpty()) QFile::remove(aside);
        throw;
    }
    if (held) {
        try {
            // The exclusive transaction changed nothing; rolling it back and closing releases the
            // old file, now kept as `aside`.
            held->execScript(QStringLiteral("ROLLBACK"));
        } catch (const db::SqlError&) {
        }
        held.reset();
    }
    return aside;
}

namespace {
// Opens `database` as its only user: switching it out of write-ahead logging needs the only
// connection, so this fails while the program (or anyone else) has it open.
std::unique_ptr<db::SqliteConnection> openAlone(const QString& database) {
    auto conn = std::make_unique<db::SqliteConnection>(database, false);
    // A file that is no database (or a damaged one) says so here; reading never waits on another user.
    conn->prepare(QStringLiteral("SELECT count(*) FROM sqlite_master"))->step();
    QString mode;
    try {
        auto st = conn->prepare(QStringLiteral("PRAGMA journal_mode = DELETE"));
        if (st->step()) mode = st->textValue(0);
    } catch (const db::SqlError&) {
    }
    if (mode.compare(QStringLiteral("delete"), Qt::CaseInsensitive) != 0)
        throw BackupError(
            QStringLiteral("数据库正在被使用（人事管理系统可能还开着）。请关闭所有使用它的程序后再试。"));
    return conn;
}
} // namespace

// Returns the file size before and after; throws BackupError when the file is missing or in use,
// or when the engine fails.
std::pair<qint64, qint64> compactDatabase(const QString& database) {
    if (!QFileInfo(database).isFile())
        throw BackupError(QStringLiteral("找不到数据库文件 %1").arg(native(database)));
    const qint64 before = QFileInfo(database).size();
    try {
        auto conn = openAlone(database);
        // A new auto_vacuum setting on an existing database takes effect only through the
        // following VACUUM, which rewrites the file without its free pages.
        conn->execScript(QStringLiteral("PRAGMA auto_vacuum = INCREMENTAL; VACUUM;"));
    } catch (const db::SqlError& e) {
        throw BackupError(QStringLiteral("压缩失败：%1").arg(e.text()));
    }
    return {before, QFileInfo(database).size()};
}

// One entry per *.db file in the folder; .part, .restore-tmp and .sha256 names do not match this
// pattern.
QList<BackupInfo> listBackups(const QString& folder) {
    QList<BackupInfo> out;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
    for (const QFileInfo& f : files) {
        BackupInfo info;
        info.path = f.absoluteFilePath();
        info.size = f.size();
        info.time = backupTime(info.path);
        // Hashes every file, so a listing reads each backup in full.
        info.checksum = checkChecksum(info.path);
        out << info;
    }
    // Newest first; the stable sort keeps name order among equal times.
    std::stable_sort(out.begin(), out.end(),
                     [](const BackupInfo& a, const BackupInfo& b) { return a.time > b.time; });
    return out;
}

QString sizeText(qint64 bytes) {
    // Examples: 1572864 bytes gives "1.5 MB"; 1536 bytes gives (1536+1023)/1024 = 2, so kilobytes
    // round up to "2 KB"; below 1024 the plain byte count is shown.
    if (bytes >= 1024 * 1024) return QStringLiteral("%1 MB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
    if (bytes >= 1024) return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
    return QStringLiteral("%1 字节").arg(bytes);
}

// True when any argument other than a Qt option, or the value such an option takes, starts with
// '-'. Plain words alone do not select the command line.
bool isCommandLine(const QStringList& arguments) {
    for (int i = 0; i < arguments.size(); ++i) {
        bool takesValue = false;
        if (text::isQtOption(arguments[i], &takesValue)) {
            if (takesValue) ++i;
            continue;
        }
        if (arguments[i].startsWith(QLatin1Char('-'))) return true;
    }
    return false;
}

QString usageText(bool chinese) {
    // Both texts end with the data folder and the reason text::dataFolderReason gives for it.
    const text::DataFolderChoice& choice = text::dataFolderChoice();
    if (chinese)
        return QStringLiteral(
                   "用法：bak --backup 文件夹        把数据库备份到文件夹中（文件名带日期和时间）\n"
                   "      bak --restore 备份文件     检查备份后用它恢复数据库（当前数据库另存在 data "
                   "文件夹中）\n"
                   "          --no-checksum          恢复在哪里都没有校验值的旧备份\n"
                   "      bak --list 文件夹          列出文件夹中的备份（时间、字节数、文件、校验结果）\n"
                   "      bak --compact              压缩数据库，交还删除和替换照片后空出的空间\n"
                   "      以上均可加 --database 文件 指定数据库（默认为数据文件夹中的 data/personnel.db）\n"
                   "      bak --help | --version     显示本说明 | 版本\n"
                   "      不带参数时打开备份与恢复窗口。\n"
                   "数据文件夹：%1\n（%2）\n"
                   "退出码：0 成功，1 失败或拒绝，2 参数有误\n")
            .arg(native(choice.folder), text::dataFolderReason(choice, true));
    return QStringLiteral(
               "Usage: bak --backup FOLDER       back the database up into FOLDER (the name carries date and "
               "time)\n"
               "       bak --restore BACKUP      check BACKUP, then restore the database from it (the "
               "current\n"
               "                                 database is kept aside in the data folder)\n"
               "           --no-checksum         restore an old backup that has no checksum anywhere\n"
               "       bak --list FOLDER         list the backups in FOLDER (time, bytes, file, checksum)\n"
               "       bak --compact             compact the database, giving back the space of deleted "
               "rows\n"
               "       each takes --database FILE for another database (default: data/personnel.db\n"
               "       in the data folder)\n"
               "       bak --help | --version    show this help | the version\n"
               "       Without arguments bak opens its backup and restore window.\n"
               "Data folder: %1\n(%2)\n"
               "Exit status: 0 done, 1 failed or refused, 2 arguments not understood\n")
        .arg(native(choice.folder), text::dataFolderReason(choice, false));
}

// Returns the exit status: 0 done, 1 refused or failed, 2 arguments not understood. `out` gets
// results, and `err` gets messages and the usage text.
int runCommandLine(const QStringList& arguments, QString* out, QString* err, bool chinese) {
    const QString usage = usageText(chinese);
    QString action, value, database = databaseFile();
    bool withoutChecksum = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // --help and --version end parsing at once, before any later argument is looked at.
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            *out += usage;
            return 0;
        }
        if (a == QLatin1String("--version") || a == QLatin1String("-v")) {
            *out += QStringLiteral("bak %1\n").arg(text::programVersion());
            return 0;
        }
        bool takesValue = false;
        // Qt's own options and their values are skipped, as in isCommandLine.
        if (text::isQtOption(a, &takesValue)) {
            if (takesValue) ++i;
            continue;
        }
        if (a == QLatin1String("--no-checksum")) {
            withoutChecksum = true;
            continue;
        }
        // --compact is the only action that takes no value.
        if (a == QLatin1String("--compact")) {
            if (!action.isEmpty()) {
                *err += QStringLiteral("一次只能做一件事：%1 和 %2\n").arg(action, a) + usage;
                return 2;
            }
            action = a;
            continue;
        }
        const bool known = a == QLatin1String("--backup") || a == QLatin1String("--restore") ||
                           a == QLatin1String("--list") || a == QLatin1String("--database");
        // Every other option needs a non-empty argument after it; an unknown option lands here
        // too.
        if (!known || i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
            if (chinese)
                *err += (known ? QStringLiteral("参数 %1 后面缺少文件或文件夹\n").arg(a)
                               : QStringLiteral("不认识的参数：%1\n").arg(a)) +
                        usage;
            else
                *err += (known ? QStringLiteral("option %1 needs a file or folder\n").arg(a)
                               : QStringLiteral("unknown option: %1\n").arg(a)) +
                        usage;
            return 2;
        }
        if (a == QLatin1String("--database")) {
            // --database may come anywhere, and the last one given wins.
            database = arguments[++i];
            continue;
        }
        // A second action, as in "--backup a --list b", is refused with status 2.
        if (!action.isEmpty()) {
            *err += QStringLiteral("一次只能做一件事：%1 和 %2\n").arg(action, a) + usage;
            return 2;
        }
        action = a;
        value = arguments[++i];
    }
    // No action at all, or --no-checksum without --restore, is not understood.
    if (action.isEmpty() || (withoutChecksum && action != QLatin1String("--restore"))) {
        *err += usage;
        return 2;
    }
    try {
        if (action == QLatin1String("--backup")) {
            // Only the path goes to `out`; the report with its size goes to `err`.
            const QString file = makeBackup(database, value);
            *out += native(file) + QLatin1Char('\n');
            *err +=
                QStringLiteral("备份完成：%1（%2）\n").arg(native(file), sizeText(QFileInfo(file).size()));
        } else if (action == QLatin1String("--compact")) {
            const auto sizes = compactDatabase(database);
            *err += QStringLiteral("压缩完成：%1 由 %2 变为 %3。\n")
                        .arg(native(database), sizeText(sizes.first), sizeText(sizes.second));
        } else if (action == QLatin1String("--restore")) {
            const QString aside =
                restoreBackup(value, database, QDateTime::currentDateTime(), withoutChecksum);
            *err += QStringLiteral("恢复完成：%1 已用 %2 替换。\n").arg(native(database), native(value));
            if (!aside.isEmpty()) *err += QStringLiteral("原来的数据库保存为 %1\n").arg(native(aside));
        } else {
            // --list needs an existing folder; a missing one is status 1, not 2.
            if (!QFileInfo(value).isDir()) {
                *err += QStringLiteral("文件夹 %1 不存在\n").arg(native(value));
                return 1;
            }
            // One tab-separated line per backup: time, bytes, path and checksum result.
            for (const BackupInfo& b : listBackups(value))
                *out += QStringLiteral("%1\t%2\t%3\t%4\n")
                            .arg(b.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                            .arg(b.size)
                            .arg(native(b.path), checksumText(b.checksum));
        }
    } catch (const BackupError& e) {
        *err += e.text() + QLatin1Char('\n');
        // A BackupError from any action becomes its message on `err` and status 1.
        return 1;
    }
    return 0;
}

} // namespace backup
