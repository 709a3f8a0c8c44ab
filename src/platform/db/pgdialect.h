#pragma once
// The program's statements as the database server is sent them. The windows and the data modules
// write statements both engines read (gbk_order, NULLS FIRST/LAST, IS NOT DISTINCT FROM, named
// sub-queries); only what cannot be written alike is made up for here: parameter numbering, the row
// key, letter case of names, blob literals and the column kinds of new tables.
#include <QHash>
#include <QString>
#include <QStringList>

namespace db::pg {

struct Translation {
    QString sql;            // one statement, parameters as $1, $2, ...
    QStringList parameters; // the name behind each $n, with its ':' (empty for a '?')
    bool rows = false;      // a SELECT or WITH: gives rows
    bool insert = false;    // an INSERT: the new row keys come back
    bool catalogue = false; // CREATE, DROP or ALTER: the names known change
    bool star = false;      // a select list takes every column with '*'
    bool control = false;   // BEGIN, COMMIT, ROLLBACK, SAVEPOINT, RELEASE
    bool empty = false;     // nothing for the server to do (blanks, or a setting only the file has)
    bool more = false;      // a second statement follows the first
};

// The row key every table made through the kit has; a '*' never shows it.
inline constexpr const char* kRowKey = "rowid";

// `names` maps the lower-case form of every table and column name to the spelling it was made with.
Translation translate(const QString& sql, const QHash<QString, QString>& names);
// The statements of a script, in order (each without its semicolon).
QStringList splitScript(const QString& sql);

} // namespace db::pg
