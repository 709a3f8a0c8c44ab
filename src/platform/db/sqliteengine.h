#pragma once
// The embedded engine: one database file on this machine.
#include "platform/db/engine.h"

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class SqliteStatement final : public Statement {
  public:
    ~SqliteStatement() override;

    int parameterCount() const override;
    QString parameterName(int index) const override;
    void bind(int index, const QVariant& value) override;
    void bindFrom(int index, const Statement& source, int column) override;
    void clearBindings() override;

    bool step() override;
    void reset() override;
    bool isBusy() const override;

    int columnCount() const override;
    QString columnName(int i) const override;
    QString declaredType(int i) const override;
    QString originTable(int i) const override;
    QString originName(int i) const override;
    ValueType type(int i) const override;
    qint64 intValue(int i) const override;
    double floatValue(int i) const override;
    QString textValue(int i) const override;
    QByteArray rawText(int i) const override;
    QByteArray blobValue(int i) const override;
    QByteArrayView bytes(int i, ValueType type) const override;
    QVariant value(int i) const override;
    bool readOnly() const override;
    QString sql() const override;

  private:
    friend class SqliteConnection;
    SqliteStatement(sqlite3* db, sqlite3_stmt* st) : db_(db), st_(st) {}
    void check(int rc) const;
    sqlite3* db_;
    sqlite3_stmt* st_;
};

class SqliteConnection final : public Connection {
  public:
    // Opens (and creates when create is set) the database file; a read-only connection never writes
    // to the file, not even to roll back a journal left behind.
    explicit SqliteConnection(const QString& path, bool create, bool readOnly = false);
    ~SqliteConnection() override;
    // The connection the program works on: WAL journal (readers and one writer side by side), LIKE
    // that tells capitals apart, no foreign keys. Throws SqlError naming the file.
    static std::unique_ptr<SqliteConnection> openProgramFile(const QString& path, bool create);

    Engine engine() const override { return Engine::Embedded; }
    std::unique_ptr<Statement> prepare(const QString& sql) override;
    void execScript(const QString& sql) override;
    qint64 lastInsertRowId() const override;
    int changes() const override;
    bool inTransaction() const override;
    QString path() const override { return path_; }
    QStringList tableNames() override;
    QString canonicalTableName(const QString& table) override;
    QStringList columnNames(const QString& canonicalTable) override;
    void beginTransaction(TableScope writes) override;
    int bulkLoad(const QString& table, const QStringList& columns, Statement& source) override;
    int replaceTable(const QString& table, const QString& select, const std::function<void(Statement&)>& bind,
                     TableScope scope = TableScope::Shared) override;
    void releaseFreeSpace(bool all) override;
    QStringList changedByOthers() override;
    qint64 totalChanges() const override;

    // Copies the whole database into `target` (made or overwritten) with the engine's online backup:
    // one consistent snapshot even while other connections write. The copy ends up in rollback-journal
    // mode, so that the file alone is the database. Throws SqlError.
    void backupTo(const QString& target);

  private:
    sqlite3* db_ = nullptr;
    QString path_;
    // The file's auto-vacuum mode, read once: it changes only by a VACUUM of the whole file.
    int autoVacuum_ = -1;
    void mapReads(bool on);
    bool mapped_ = false;
    qint64 dataVersion_ = -1; // the file's data version when last asked
};

} // namespace db
