#pragma once
#include <QString>
#include <QStringList>

namespace text {

// The program's name on the system: its package, its command, its folder in each user's data and
// config folders.
QString systemName();

// The folder of the executable (companion programs, the guide, the installed templates), never the
// working directory.
QString appDir();
// appDir() joined with a relative name; "txt\Mz.txt" and "txt/Mz.txt" are the same name.
QString appPath(const QString& relativeName);

// Where the files the program writes live (data/, txt/, reports/, login.log, backup/): beside the
// executable when that folder may be written, as in the build folder or a copy on a shared drive.
// An installed program (a folder it may not write, or one holding the installation's marker file) keeps
// them in a folder of the user's instead, unless a setting file names a folder shared by several
// accounts.
enum class DataFolderSource { BesideProgram, SettingFile, UserFolder };
struct DataFolderChoice {
    QString folder;
    DataFolderSource source = DataFolderSource::BesideProgram;
    QString settingFile; // the file that named the folder, for SettingFile
};
struct DataFolderFacts {
    QString programDir;
    bool programDirWritable = true;
    QStringList settingFiles; // the first that names a folder wins
    QString userFolder;
};
DataFolderChoice chooseDataFolder(const DataFolderFacts& facts);
// The name of the file that an installation puts beside the executables.
QString installedMarkerName();
// The folder a setting file names ("DataFolder = /srv/personnel"; a relative one is taken from the
// file's own folder, "~/" from the home folder), or an empty string when it names none or is missing.
QString dataFolderSetting(const QString& settingFile);
// This process's facts: its executable's folder, /etc/<name>/<name>.conf after the one in the user's
// config folder, and the user's data folder.
DataFolderFacts processDataFolderFacts();
// This process's choice, made once.
const DataFolderChoice& dataFolderChoice();
QString dataFolder();

// Gives a data folder apart from the program its first contents: every file under data/, txt/ and
// reports/ of `defaultsDir` that `folder` does not have yet is copied in; nothing there is ever
// replaced. Makes data/ and txt/. Returns the relative names copied.
QStringList seedDataFolder(const QString& defaultsDir, const QString& folder);
// seedDataFolder() from the program's folder into this process's data folder, when they differ.
void prepareDataFolder();

QString dataDir();
QString txtDir();
QString reportsDir();
QString loginLogPath();

// The path of the file in `dir` whose name equals `name` without regard to letter case, or an empty
// string when there is none. An exact match wins; among several case variants the first in sorted
// order is taken, so every reader and writer reaches the same one.
QString findFileNoCase(const QString& dir, const QString& name);

// The existing file that findFileNoCase() finds, or else dir/name under the exact name given, for creation.
QString resolveFileNoCase(const QString& dir, const QString& name);

} // namespace text
