#pragma once
// The engine a test runs on: the embedded file (the default) or the test server named by
// HR_TEST_SERVER (libpq connection settings), which CTest sets for the "…_server" entries.
#include "platform/db/database.h"
#include "platform/db/sqlerror.h"

#include <QFile>
#include <functional>

namespace testing {

// The engine's words for the failure `action` ends in; empty when it does not fail.
inline QString failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const db::SqlError& e) {
        return e.text();
    }
    return QString();
}

inline QString testServer() {
    return qEnvironmentVariable("HR_TEST_SERVER");
}
inline bool onServer() {
    return !testServer().isEmpty();
}

// Opens an empty database: the file made anew, or on the server a schema emptied of every table
// (`schema` other than public lets one test hold several databases there at once).
inline void openEmptyDatabase(db::Database& db, const QString& file,
                              const QString& schema = QStringLiteral("public")) {
    if (!onServer()) {
        QFile::remove(file);
        db.open(file, true);
        return;
    }
    db.openServer(testServer());
    db.connection().execScript(
        QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1").arg(schema));
    // The kit's helpers come back with the new connection, made in that schema.
    db.openServer(schema == QLatin1String("public")
                      ? testServer()
                      : testServer() + QStringLiteral(" options='-c search_path=%1'").arg(schema));
}

// A rule that refuses a change with `message` when `condition` holds (written on NEW or OLD; an
// empty one always holds), in the engine's own trigger language: tests make writes fail with it.
inline void refuseWith(db::Database& db, const QString& name, const QString& event, const QString& table,
                       const QString& condition, const QString& message) {
    if (!onServer()) {
        db.exec(QStringLiteral("create trigger %1 before %2 on %3 %4 begin select raise(abort, '%5'); end")
                    .arg(name, event, table,
                         condition.isEmpty() ? QString() : QStringLiteral("when ") + condition, message));
        return;
    }
    const QString row = event.compare(QLatin1String("delete"), Qt::CaseInsensitive) == 0
                            ? QStringLiteral("OLD")
                            : QStringLiteral("NEW");
    db.connection().execScript(
        QStringLiteral("create or replace function %1_rule() returns trigger language plpgsql as "
                       "$$begin if %2 then raise exception using message = '%3'; end if; return %4; end$$;"
                       "create trigger %1 before %5 on %6 for each row execute function %1_rule();")
            .arg(name, condition.isEmpty() ? QStringLiteral("true") : condition, message, row, event, table));
}

inline void dropRule(db::Database& db, const QString& name) {
    if (!onServer()) {
        db.exec(QStringLiteral("drop trigger if exists %1").arg(name));
        return;
    }
    db.connection().execScript(
        QStringLiteral(
            "do $$declare r record; begin for r in select tgrelid::regclass as t from pg_trigger "
            "where tgname = '%1' loop execute format('drop trigger %I on %s', '%1', r.t); end loop; "
            "end$$")
            .arg(name));
}

} // namespace testing
