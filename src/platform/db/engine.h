#pragma once
// The one place that talks to the SQL engine. Everything above it speaks in
// Connection / Statement terms, so another engine only replaces this pair.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

enum class ValueType { Null, Integer, Float, Text, Blob };

class Statement {
public:
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int parameterCount() const;
    QString parameterName(int index) const; // 1-based, with its leading ':'
    void bind(int index, const QVariant& value);
    void clearBindings();

    bool step(); // true while a row is there
    void reset();
    bool isBusy() const;

    int columnCount() const;
    QString columnName(int i) const;
    QString declaredType(int i) const; // empty for expressions
    QString originTable(int i) const;
    QString originName(int i) const; // the table column behind a result column
    ValueType type(int i) const;
    qint64 intValue(int i) const;
    double floatValue(int i) const;
    QString textValue(int i) const;
    QByteArray rawText(int i) const; // UTF-8 bytes as stored
    QByteArray blobValue(int i) const;
    // Text or blob bytes as stored (the column being of that type), valid until the next step.
    QByteArrayView bytes(int i, ValueType type) const;
    QVariant value(int i) const;
    bool readOnly() const;
    QString sql() const;

private:
    friend class Connection;
    Statement(sqlite3* db, sqlite3_stmt* st) : db_(db), st_(st) {}
    void check(int rc) const;
    sqlite3* db_;
    sqlite3_stmt* st_;
};

class Connection {
public:
    // Opens (and creates when create is set) the database file; a read-only connection never writes
    // to the file, not even to roll back a journal left behind.
    explicit Connection(const QString& path, bool create, bool readOnly = false);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // One statement; a text holding a second one is refused, so that none is silently dropped.
    std::unique_ptr<Statement> prepare(const QString& sql);
    // A script: runs every statement of the text in turn, without parameters.
    void execScript(const QString& sql);
    qint64 lastInsertRowId() const;
    int changes() const;
    bool inTransaction() const;
    QString path() const { return path_; }

    // Copies the whole database into `target` (made or overwritten) with the engine's online backup:
    // one consistent snapshot even while other connections write. The copy ends up in rollback-journal
    // mode, so that the file alone is the database. Throws SqlError.
    void backupTo(const QString& target);

private:
    sqlite3* db_ = nullptr;
    QString path_;
};

} // namespace db
