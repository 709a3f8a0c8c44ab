/*
 * Decides once per process where the program keeps the files it writes, and gives the paths inside
 * that folder. processDataFolderFacts gathers the program folder, whether it may be written, the
 * setting files and the user's data folder; chooseDataFolder turns those facts into a choice,
 * reading only the installation marker and the setting files from disk. dataFolderChoice caches
 * that choice, and every path helper below builds on it. prepareDataFolder creates the chosen
 * folder and copies the program folder's defaults into it. findFileNoCase and resolveFileNoCase
 * look names up without regard to letter case.
 */
#include "platform/text/appdirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace text {

QString systemName() {
    return QStringLiteral("quorvel-hr");
}

QString appDir() {
    return QCoreApplication::applicationDirPath();
}

QString installedMarkerName() {
    return QStringLiteral("INSTALLED");
}

QString dataFolderSetting(const QString& settingFile) {
    QFile file(settingFile);
    // A missing or unreadable file counts as naming no folder, so chooseDataFolder moves on to the
    // next file.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
    QString found;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Sections are skipped but not tracked, so a DataFolder key under any section counts.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('[')))
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        // The key is trimmed and compared without regard to case, so "datafolder=x" matches. A
        // line with no '=' or with an empty key is ignored.
        if (eq < 0 || line.left(eq).trimmed().compare(QLatin1String("DataFolder"), Qt::CaseInsensitive) != 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        // Only one surrounding pair of double quotes is removed: "\"/srv/p\"" becomes /srv/p. A
        // lone quote character is kept as it is.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        found = value; // the last line wins, as in every other settings file
    }
    // Because the last assignment wins, an empty "DataFolder =" on a later line cancels an earlier
    // folder.
    if (found.isEmpty()) return QString();
    // "~" becomes the home folder and "~/x" becomes home + "/x". Something like "~user" is not
    // expanded and is resolved as a relative path below.
    if (found == QLatin1String("~") || found.startsWith(QLatin1String("~/")))
        found = QDir::homePath() + found.mid(1);
    else if (QDir::isRelativePath(found))
        found = QFileInfo(settingFile).absoluteDir().filePath(found);
    return QDir::cleanPath(found);
}

DataFolderChoice chooseDataFolder(const DataFolderFacts& facts) {
    const bool installed = QFileInfo::exists(QDir(facts.programDir).filePath(installedMarkerName()));
    // A marker file overrides writability: an installed but writable folder still goes on to the
    // setting files.
    if (facts.programDirWritable && !installed)
        return {QDir::cleanPath(facts.programDir), DataFolderSource::BesideProgram, QString()};
    // Order matters here: the per-user file comes before the one under /etc, and the first
    // non-empty folder wins.
    for (const QString& file : facts.settingFiles) {
        const QString named = dataFolderSetting(file);
        if (!named.isEmpty()) return {named, DataFolderSource::SettingFile, file};
    }
    return {QDir::cleanPath(facts.userFolder), DataFolderSource::UserFolder, QString()};
}

DataFolderFacts processDataFolderFacts() {
    DataFolderFacts facts;
    facts.programDir = appDir();
    // Writability is sampled once, when the facts are gathered.
    facts.programDirWritable = QFileInfo(facts.programDir).isWritable();
    const QString name = systemName();
    const QString conf = name + QStringLiteral(".conf");
    facts.settingFiles << QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                              .filePath(name + '/' + conf)
                       << QStringLiteral("/etc/") + name + '/' + conf;
    // Not AppDataLocation itself: it follows the application's name, which differs between hr and bak.
    facts.userFolder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(name);
    return facts;
}

const DataFolderChoice& dataFolderChoice() {
    // The choice is made on the first call; C++ makes this initialisation thread-safe. Later edits
    // to setting files or the marker take effect only in a new process.
    static const DataFolderChoice choice = chooseDataFolder(processDataFolderFacts());
    return choice;
}

QString dataFolder() {
    return dataFolderChoice().folder;
}

QStringList seedDataFolder(const QString& defaultsDir, const QString& folder) {
    QStringList copied;
    const QDir from(defaultsDir);
    const QDir to(folder);
    // reports/ is copied only when the defaults have one; it is never created empty.
    for (const QString& part : {QStringLiteral("data"), QStringLiteral("txt"), QStringLiteral("reports")}) {
        if (part != QLatin1String("reports")) to.mkpath(part);
        if (!QFileInfo(from.filePath(part)).isDir()) continue;
        // Only files are visited, so empty subfolders of the defaults are not reproduced.
        QDirIterator it(from.filePath(part), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            // The name is relative to defaultsDir, for example "txt/sub/a.txt", so the target
            // keeps the same layout.
            const QString name = from.relativeFilePath(source);
            const QString target = to.filePath(name);
            if (QFileInfo::exists(target)) continue;
            to.mkpath(QFileInfo(name).path());
            // A failed copy is skipped silently and left out of the returned list.
            if (QFile::copy(source, target)) {
                // Installed files are read-only; the clerk's copy must not be.
                QFile::setPermissions(target,
                                      QFile::permissions(target) | QFile::WriteOwner | QFile::ReadOwner);
                copied << name;
            }
        }
    }
    return copied;
}

void prepareDataFolder() {
    const QString folder = dataFolder();
    // Beside the program, the data folder is the defaults folder itself, so there is nothing to
    // create or copy.
    if (dataFolderChoice().source == DataFolderSource::BesideProgram) return;
    QDir().mkpath(folder);
    seedDataFolder(appDir(), folder);
}

QString appPath(const QString& relativeName) {
    QString name = relativeName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir(appDir()).filePath(name);
}

QString dataDir() {
    return QDir(dataFolder()).filePath(QStringLiteral("data"));
}
QString txtDir() {
    return QDir(dataFolder()).filePath(QStringLiteral("txt"));
}
QString reportsDir() {
    return QDir(dataFolder()).filePath(QStringLiteral("reports"));
}
QString loginLogPath() {
    return QDir(dataFolder()).filePath(QStringLiteral("login.log"));
}

QString findFileNoCase(const QString& dir, const QString& name) {
    if (name.isEmpty()) return QString();
    const QDir folder(dir);
    const QString exact = folder.filePath(name);
    if (QFileInfo(exact).isFile()) return exact;
    // A missing folder gives an empty list, and so an empty result. Folders that carry the name
    // are never returned.
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return folder.filePath(entry);
    return QString();
}

QString resolveFileNoCase(const QString& dir, const QString& name) {
    const QString found = findFileNoCase(dir, name);
    // With no match, the exact spelling given is used, so a new file gets the caller's case.
    return found.isEmpty() ? QDir(dir).filePath(name) : found;
}

} // namespace text
