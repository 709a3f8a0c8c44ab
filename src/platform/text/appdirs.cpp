#include "platform/text/appdirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace text {

QString appDir() {
    return QCoreApplication::applicationDirPath();
}

QString appPath(const QString& relativeName) {
    QString name = relativeName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir(appDir()).filePath(name);
}

QString dataDir() {
    return appPath(QStringLiteral("data"));
}
QString txtDir() {
    return appPath(QStringLiteral("txt"));
}
QString reportsDir() {
    return appPath(QStringLiteral("reports"));
}
QString loginLogPath() {
    return appPath(QStringLiteral("login.log"));
}

QString findFileNoCase(const QString& dir, const QString& name) {
    if (name.isEmpty()) return QString();
    const QDir folder(dir);
    const QString exact = folder.filePath(name);
    if (QFileInfo(exact).isFile()) return exact;
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return folder.filePath(entry);
    return QString();
}

QString resolveFileNoCase(const QString& dir, const QString& name) {
    const QString found = findFileNoCase(dir, name);
    return found.isEmpty() ? QDir(dir).filePath(name) : found;
}

} // namespace text
