/*
 * Ships the default lists inside the program as Qt resources under :/defaultlists and copies into
 * a txt folder each one it does not already have. defaultListNames gives the resource names in
 * sorted order, and installDefaultLists checks each against the folder, ignoring case. It writes
 * each new file atomically and throws FileError on the first failure.
 */
#include "platform/text/defaultlists.h"

#include "platform/text/appdirs.h"
#include "platform/text/fileerror.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

// The lists are compiled into the core library, which is static: the linker keeps the resource only
// when something names its initialiser.
static void initDefaultListResources() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in this free function.
    Q_INIT_RESOURCE(txt);
}

namespace text {
namespace {
const QString kResourceDir = QStringLiteral(":/defaultlists");
}

QStringList defaultListNames() {
    // Registering before each listing makes the resource available however early the first call
    // comes.
    initDefaultListResources();
    return QDir(kResourceDir).entryList(QDir::Files, QDir::Name);
}

QStringList installDefaultLists(const QString& txtDir) {
    if (!QDir().mkpath(txtDir))
        throw FileError(QStringLiteral("无法创建文件夹 \"%1\"").arg(QDir::toNativeSeparators(txtDir)));
    QStringList copied;
    for (const QString& name : defaultListNames()) {
        // An existing "mz.txt" blocks "Mz.txt", so case variants never pile up.
        if (!findFileNoCase(txtDir, name).isEmpty()) continue;
        QFile source(kResourceDir + QLatin1Char('/') + name);
        if (!source.open(QIODevice::ReadOnly))
            throw FileError(QStringLiteral("无法打开文件 \"%1\"").arg(source.fileName()));
        const QByteArray bytes = source.readAll();
        const QString path = QDir(txtDir).filePath(name);
        // QSaveFile writes to a temporary file and puts it in place only on commit(), so a failure
        // never leaves a partial list under the real name.
        QSaveFile target(path);
        if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.commit())
            throw FileError(QStringLiteral("无法创建文件 \"%1\"：%2")
                                .arg(QDir::toNativeSeparators(path), target.errorString()));
        copied.append(name);
    }
    return copied;
}

} // namespace text
