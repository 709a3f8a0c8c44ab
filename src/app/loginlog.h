#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace loginlog {

// The four lines one successful login adds to "login.log".
QStringList entryLines(const QString& userName, bool administrator, const QDateTime& when);
// Reads the whole file (when it exists), adds the lines and writes the whole file back in GBK with
// CR LF after every line. Lines already there are kept byte for byte. Throws text::FileError.
void append(const QString& path, const QStringList& lines);
// Splits file bytes into lines the way the log is read: CR LF, CR or LF end a line.
QList<QByteArray> splitLines(const QByteArray& bytes);

} // namespace loginlog
