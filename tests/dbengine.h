#pragma once
// The engine a test runs on: the embedded file (the default) or the test server named by
// HR_TEST_SERVER (libpq connection settings), which CTest sets for the "…_server" entries.
#include "platform/db/database.h"

#include <QFile>

namespace testing {

inline QString testServer() { return qEnvironmentVariable("HR_TEST_SERVER"); }
inline bool onServer() { return !testServer().isEmpty(); }

// Opens an empty database: the file made anew, or the server's database emptied of every table.
inline void openEmptyDatabase(db::Database& db, const QString& file) {
    if (!onServer()) {
        QFile::remove(file);
        db.open(file, true);
        return;
    }
    db.openServer(testServer());
    db.connection().execScript(QStringLiteral("DROP SCHEMA public CASCADE; CREATE SCHEMA public"));
    db.openServer(testServer()); // the kit's helpers come back with the new connection
}

} // namespace testing
