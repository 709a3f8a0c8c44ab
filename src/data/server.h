#pragma once
// The database server the program works on instead of the file in the data directory.
#include <QString>

namespace data {
// libpq's connection settings ("host=… port=… dbname=… user=…", never a password); empty for the
// file in the data directory (the default). Set before the first data module opens the database.
void setServer(const QString& conninfo);
QString server();

// The connection settings of section `name` of `iniFile` (data/server.ini beside the program:
// host, port, database, user). A password is refused there: libpq takes it from ~/.pgpass or the
// service file. Throws db::SqlError naming the file and the section.
QString serverFromIni(const QString& iniFile, const QString& name);
} // namespace data
