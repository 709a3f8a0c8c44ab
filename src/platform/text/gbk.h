#pragma once
#include <QByteArray>
#include <QString>

namespace text {

// GBK at the file boundary, spoken as GB18030: byte-identical to GBK for every GBK character,
// and able to carry every other Unicode character as well, so nothing typed is lost on the way out.
QByteArray toGbk(const QString& text);

// Bytes that are not valid GB18030 come back as U+FFFD, one per undecodable byte; never fails.
QString fromGbk(const QByteArray& bytes);

// The same bytes as toGbk, appended through a table of every BMP character's code built once, for
// writers of many short texts (a spreadsheet of 65,535 rows) where a converter per call costs too much.
void appendGbk(QByteArray& out, QStringView text);
void appendGbkFromUtf8(QByteArray& out, const char* utf8, qsizetype size);
// The same into room the caller holds: at most 4 bytes per UTF-16 unit or per UTF-8 byte. Returns the end.
char* putGbk(char* out, QStringView text);
char* putGbkFromUtf8(char* out, const char* utf8, qsizetype size);

// The same text as fromGbk, through a table of the two-byte codes built once, for readers of many
// short texts (a spreadsheet of 65,535 rows).
QString fromGbkTable(const char* bytes, qsizetype size);

// How many of the first `limit` bytes hold whole GB18030 characters: a cut there never splits one.
qsizetype wholeCharacterPrefix(const char* bytes, qsizetype size, qsizetype limit);

} // namespace text
