#pragma once
// The database server the program works on instead of the file in the data directory.
#include <QString>

namespace data {
// libpq's connection settings ("host=… port=… dbname=… user=…", never a password); empty for the
// file in the data directory (the default). Set before the first data module opens the database.
void setServer(const QString& conninfo);
QString server();
} // namespace data
