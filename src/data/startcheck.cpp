/*
 * Opens the program's database at start-up. When that fails, or the data folder cannot be written,
 * it probes the folder to tell which of a few causes applies, so the clerk gets one message with
 * the folder's full path. A process-wide flag is cleared by startDataModules and set by
 * noteDataModuleFailed, so data modules made later can see that an earlier one failed.
 */
#include "data/startcheck.h"
#include "data/datamodules.h"
#include "data/server.h"
#include "platform/db/sqlerror.h"
#include "platform/text/appdirs.h"
#include "platform/text/fileerror.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace data {

namespace {
bool& moduleFailed() {
    static bool failed = false;
    return failed;
}

enum class FolderState { Usable, ReadOnly, Full };

// What a write into the folder meets: a file is made there (and written, when `write`) and removed
// again.
FolderState probeFolder(const QString& dir, bool write) {
    const QByteArray probe = QFile::encodeName(QDir(dir).filePath(QStringLiteral(".hr-write-check")));
    const int fd = ::open(probe.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    // If the open itself fails, ENOSPC or EDQUOT count as a full disk and any other error as a
    // read-only folder.
    if (fd < 0) return errno == ENOSPC || errno == EDQUOT ? FolderState::Full : FolderState::ReadOnly;
    if (!write) {
        ::close(fd);
        ::unlink(probe.constData());
        return FolderState::Usable;
    }
    // Writing a block and syncing it makes a full disk show up even when creating an empty file
    // still succeeds. errno is saved after each call because close and unlink may change it.
    const QByteArray block(8192, '\0');
    const ssize_t written = ::write(fd, block.constData(), size_t(block.size()));
    const int writeErrno = errno;
    const int synced = ::fsync(fd);
    const int syncErrno = errno;
    ::close(fd);
    ::unlink(probe.constData());
    if (written != block.size() || synced != 0) {
        const int e = written != block.size() ? writeErrno : syncErrno;
        // The errno of the call that failed decides: EROFS, EACCES or EPERM mean read-only, and
        // anything else counts as a full disk.
        return e == EROFS || e == EACCES || e == EPERM ? FolderState::ReadOnly : FolderState::Full;
    }
    return FolderState::Usable;
}

QString readOnlyFolder(const QString& where) {
    return QStringLiteral("数据文件夹 %1 是只读的，本程序无法保存数据。\n"
                          "请让管理员给这个文件夹和其中的文件加上写入权限，然后重新启动本程序。")
        .arg(where);
}
} // namespace

QString openDataForStart() {
    QString failure;
    const QString dir = text::dataDir();
    const QString where = QDir::toNativeSeparators(QFileInfo(dir).absoluteFilePath());
    try {
        prepareInstallation();
        connectDataDirectory();
        // The engine may read a folder it cannot write (its log files left there by a copy that
        // ended abruptly): nothing could be saved, which is better said now than at every save.
        if (server().isEmpty() && probeFolder(dir, false) == FolderState::ReadOnly) {
            // The connection is closed before the message is returned, so a refused start leaves
            // no database open.
            closeDatabase();
            return readOnlyFolder(where);
        }
        return QString();
    } catch (const db::SqlError& e) {
        failure = e.text();
    } catch (const text::FileError& e) {
        failure = e.text();
    }
    // With a server set, the engine's own message is returned as it is; the folder checks below
    // concern only the file in the data folder.
    if (!server().isEmpty()) return failure;
    const QFileInfo info(dir);
    if (info.exists() && !info.isDir())
        return QStringLiteral("数据文件夹 %1 的位置上是一个文件，而不是文件夹，本程序无法保存数据。\n"
                              "请把这个文件移走或改名，然后重新启动本程序。")
            .arg(where);
    if (!info.exists())
        return QStringLiteral("无法建立数据文件夹 %1，本程序无法保存数据。\n"
                              "请确认程序所在的文件夹可以写入，或请管理员建立这个文件夹并允许本程序写入，"
                              "然后重新启动本程序。")
            .arg(where);
    // The folder exists, so a real write tells a read-only folder from a full disk. When both
    // work, the engine's message is added to a general one.
    switch (probeFolder(dir, true)) {
    case FolderState::ReadOnly:
        return readOnlyFolder(where);
    case FolderState::Full:
        return QStringLiteral("数据文件夹 %1 所在的磁盘空间已满，本程序无法打开其中的数据库。\n"
                              "请清理磁盘，腾出空间后重新启动本程序。")
            .arg(where);
    case FolderState::Usable:
        break;
    }
    return QStringLiteral("无法打开数据文件夹 %1 中的数据库，本程序不能启动。\n%2\n"
                          "处理好以后请重新启动本程序。")
        .arg(where, failure);
}

void startDataModules() {
    // Each new set of modules starts with the flag cleared.
    moduleFailed() = false;
}
bool dataModuleFailed() {
    return moduleFailed();
}
void noteDataModuleFailed() {
    moduleFailed() = true;
}

} // namespace data
