#pragma once
// Moving a company's file between the embedded database and the shared server, table by table.
#include "platform/db/database.h"

#include <QPair>
#include <QVector>

namespace data {
// Copies every table of `from` (pictures included) into `to`, in one transaction: all of it or
// nothing. Tables missing in `to` are made with the source's columns and kinds; a target table
// that already holds rows is refused before anything is written. Returns (table, rows) per table.
// Throws db::SqlError.
QVector<QPair<QString, int>> copyDatabase(db::Database& from, db::Database& to);
} // namespace data
