#pragma once
#include <QString>
#include <QStringList>

namespace db {
class Database;
}

namespace store {

// The file of the embedded database inside the data directory.
inline QString databaseFileName() {
    return QStringLiteral("personnel.db");
}

// Statements that make every permanent table of a new installation.
QString schemaSql();
// Permanent tables, as they are spelt in the catalogue.
QStringList permanentTables();
// The statements that make one permanent table and its indexes (empty for an unknown table).
QString schemaSqlFor(const QString& table);
// Columns of a permanent table in catalogue order (empty for an unknown table).
QStringList catalogueColumns(const QString& table);

// Makes every permanent table and the root department in one transaction.
void createSchema(db::Database& db);

// The rules the database keeps itself, whatever path a write takes: no two employees share a
// non-empty employee number. Added to databases made before them; harmless to run again.
void installRules(db::Database& db);

// The text a write refused for a taken employee number fails with.
inline QString numberTakenText() {
    return QStringLiteral("数据库中已存在此员工编号，不能重复");
}

} // namespace store
