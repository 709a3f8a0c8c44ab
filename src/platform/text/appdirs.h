#pragma once
#include <QString>

namespace text {

// Everything the program reads or writes lives beside its executable, never in the working directory.
QString appDir();
// appDir() joined with a relative name; "txt\Mz.txt" and "txt/Mz.txt" are the same name.
QString appPath(const QString& relativeName);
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
