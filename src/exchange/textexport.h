#pragma once
// The text export of FileData: one line per record in the table's order, every field but the photo
// followed by a TAB, CR LF line ends, GBK (GB18030 where GBK has no code), no title line. A value
// holding a TAB, CR, LF or double quote is written between double quotes with its quotes doubled,
// so that every line keeps its number of columns; every other value goes out as it is.
#include <QByteArray>
#include <QString>
#include <functional>

namespace db {
class Database;
}

namespace exchange {

// Told the lines written so far, now and then; returning false stops the export (nothing is written).
using TextExportProgress = std::function<bool(int lines)>;

// Streams the rows from the database into the file, written under a temporary name and renamed over
// `fileName` when complete. Returns the number of lines. Throws text::FileError naming the file, or
// db::SqlError; an earlier file of that name is then left as it was.
int exportFileDataText(db::Database& db, const QString& fileName, const TextExportProgress& progress = {});

// One value as the export writes it (UTF-8 in, GBK out), quoted when it must be.
void appendTextValue(QByteArray& out, const char* utf8, qsizetype size);

} // namespace exchange
