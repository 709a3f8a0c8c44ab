#pragma once
#include <QString>
#include <QStringList>

namespace text {

// The names of the lists the program ships, under the names a new file is created with.
QStringList defaultListNames();

// Gives a new installation its lists: creates `txtDir` when missing and copies in every shipped list
// that is not there yet under any letter case. An existing file is never touched, so a clerk's own
// lists survive every start. Returns the names copied; throws text::FileError when one cannot be written.
QStringList installDefaultLists(const QString& txtDir);

} // namespace text
