#pragma once
// The engine interface under the dataset kit. Everything above it speaks in Connection / Statement
// terms; the embedded file (sqliteengine.*) and the database server (pgengine.*) each implement it.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace db {

enum class ValueType { Null, Integer, Float, Text, Blob };
enum class Engine { Embedded, Server };
// Whose a table is. Shared: a table of the database, seen by every clerk. Session: this connection's
// own (a temporary table of the engine), seen and locked by nobody else, gone when the connection
// closes; while it exists its name stands for it rather than for a shared table of the same name.
enum class TableScope { Shared, Session };

class Statement {
  public:
    virtual ~Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    virtual int parameterCount() const = 0;
    virtual QString parameterName(int index) const = 0; // 1-based, with its leading ':'
    virtual void bind(int index, const QVariant& value) = 0;
    // Binds the value `source` holds in `column` on its current row, as stored; a statement of the
    // same engine takes it without a round trip through QVariant (a copy of many rows is mostly that).
    virtual void bindFrom(int index, const Statement& source, int column) {
        bind(index, source.value(column));
    }
    virtual void clearBindings() = 0;

    virtual bool step() = 0; // true while a row is there
    virtual void reset() = 0;
    virtual bool isBusy() const = 0;

    virtual int columnCount() const = 0;
    virtual QString columnName(int i) const = 0;
    virtual QString declaredType(int i) const = 0; // empty for expressions
    virtual QString originTable(int i) const = 0;
    virtual QString originName(int i) const = 0; // the table column behind a result column
    virtual ValueType type(int i) const = 0;
    virtual qint64 intValue(int i) const = 0;
    virtual double floatValue(int i) const = 0;
    virtual QString textValue(int i) const = 0;
    virtual QByteArray rawText(int i) const = 0; // UTF-8 bytes as stored
    virtual QByteArray blobValue(int i) const = 0;
    // Text or blob bytes as stored (the column being of that type), valid until the next step.
    virtual QByteArrayView bytes(int i, ValueType type) const = 0;
    virtual QVariant value(int i) const;
    virtual bool readOnly() const = 0;
    virtual QString sql() const = 0;

  protected:
    Statement() = default;
};

class Connection {
  public:
    virtual ~Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    virtual Engine engine() const = 0;
    // One statement; a text holding a second one is refused, so that none is silently dropped.
    virtual std::unique_ptr<Statement> prepare(const QString& sql) = 0;
    // A script: runs every statement of the text in turn, without parameters.
    virtual void execScript(const QString& sql) = 0;
    virtual qint64 lastInsertRowId() const = 0;
    virtual int changes() const = 0;
    virtual bool inTransaction() const = 0;
    // The file, or the server's database as "database@host:port".
    virtual QString path() const = 0;

    // The catalogue, as the engine keeps it: tables, and a table's columns in their order (the
    // kit's own row key left out). Names come in the spelling they were made with.
    virtual QStringList tableNames() = 0;
    virtual QString canonicalTableName(const QString& table) = 0; // empty when none
    virtual QStringList columnNames(const QString& canonicalTable) = 0;
    // Writes the rows `source` steps through into `table` (a quoted name), one value per quoted
    // name of `columns`, the engine's quickest way; returns the rows written.
    virtual int bulkLoad(const QString& table, const QStringList& columns, Statement& source) = 0;
    // Makes `table` (as the program names it) anew from the rows of `select`, whose parameters
    // `bind` fills: copied columns keep their kinds (a memo stays a memo), computed ones take the
    // kind of their values. Returns the rows written.
    virtual int replaceTable(const QString& table, const QString& select,
                             const std::function<void(Statement&)>& bind,
                             TableScope scope = TableScope::Shared) = 0;
    // Opens a transaction (nested ones are savepoints, made by the caller). `writes` says what it is
    // to change: one that writes only the session's own tables takes no write lock on shared data.
    virtual void beginTransaction(TableScope writes) = 0;
    // Outside a transaction, after writes: gives the space of deleted rows and replaced pictures back
    // to the file system, all of it when `all` is set (at close), else once it is worth the work.
    // Never fails; an engine that manages its own space does nothing.
    virtual void releaseFreeSpace(bool all) { (void)all; }
    // Outside a transaction, before an action: a connection found broken by an earlier action is
    // made anew (throws SqlError while that fails). An engine without a connection to lose does nothing.
    virtual void reconnectIfLost() {}

    // Other copies of the program and other clerks. changedByOthers gives the tables (in lower case)
    // that other connections changed since it was last asked, "*" when the engine cannot tell which;
    // the first call only starts listening. announce tells the others which tables this connection
    // changed (inside a transaction it is heard when the transaction commits).
    virtual QStringList changedByOthers() { return {}; }
    virtual void announce(const QStringList& tables) { (void)tables; }
    // Rows this connection has written since it was made (-1 when the engine does not count them).
    virtual qint64 totalChanges() const { return -1; }

  protected:
    Connection() = default;
};

} // namespace db
