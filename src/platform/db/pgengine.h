#pragma once
// The database server engine: several clerks on one shared database. Statements are translated
// by the dialect (pgdialect.*); rows are read through a cursor, a batch at a time.
#include "platform/db/engine.h"
#include "platform/db/pgdialect.h"
#include "platform/db/secret.h"
#include "platform/db/sqlerror.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <optional>
#include <vector>

struct pg_conn;
struct pg_result;

namespace db {

class PgConnection;

// Asked when the server wants a password libpq has not got (neither ~/.pgpass nor a service file
// gives one), and again when the one typed was refused: `where` is "host:port", `failure` the
// server's answer to the last try (empty the first time). Puts the password into `password` and
// returns true, or returns false when the clerk gives up. Without a prompt the connection fails
// with libpq's message.
using PasswordPrompt = std::function<bool(const QString& where, const QString& failure, Secret& password)>;
void setPasswordPrompt(PasswordPrompt prompt);
// A password typed once serves the run's later connections with the same settings (the program
// opens several); this forgets every one, overwriting them.
void forgetServerPasswords();

// The clerk cancelled the password prompt: nothing was connected, and there is nothing to report.
class ConnectCancelled : public SqlError {
public:
    ConnectCancelled() : SqlError(QStringLiteral("没有输入数据库服务器的密码，已取消连接")) {}
};

class PgStatement final : public Statement {
public:
    ~PgStatement() override;

    int parameterCount() const override { return int(tr_.parameters.size()); }
    QString parameterName(int index) const override;
    void bind(int index, const QVariant& value) override;
    void clearBindings() override;

    bool step() override;
    void reset() override;
    bool isBusy() const override { return started_ && !done_; }

    int columnCount() const override { return int(columns_.size()); }
    QString columnName(int i) const override;
    QString declaredType(int i) const override;
    QString originTable(int i) const override;
    QString originName(int i) const override;
    ValueType type(int i) const override;
    qint64 intValue(int i) const override;
    double floatValue(int i) const override;
    QString textValue(int i) const override;
    QByteArray rawText(int i) const override;
    QByteArrayView bytes(int i, ValueType type) const override;
    QByteArray blobValue(int i) const override;
    bool readOnly() const override { return tr_.rows; }
    QString sql() const override { return text_; }

    // Makes `table` (quoted) anew from this statement's rows, with the kit's row key and the
    // columns' kinds; returns the rows written.
    int copyInto(const QString& table);

private:
    friend class PgConnection;
    PgStatement(PgConnection* conn, const QString& text, pg::Translation tr);
    struct Column {
        QString name;
        unsigned type = 0;  // the server's type of the value
        unsigned table = 0; // the table behind it (0 for an expression)
        int tableColumn = 0;
        int raw = 0;        // index in the server's row
    };
    void describe();
    void fetch();
    void closeCursor();
    const char* cell(int i) const;
    bool isNull(int i) const;
    int rawCount_ = 0;

    PgConnection* conn_;
    QString text_;
    pg::Translation tr_;
    QByteArray translated_;
    std::vector<Column> columns_;
    std::vector<std::optional<QByteArray>> values_;
    std::vector<bool> binary_;
    QByteArray cursor_;
    pg_result* result_ = nullptr;
    int row_ = -1;
    int batch_ = 100;
    bool started_ = false;
    bool done_ = false;
    mutable std::vector<QByteArray> decoded_;
    mutable std::vector<int> decodedRow_;
};

class PgConnection final : public Connection {
public:
    // Connects with libpq's settings ("host=... port=... dbname=... user=..."; a password from
    // ~/.pgpass or the service file, else from the password prompt). Throws SqlError naming host
    // and port, ConnectCancelled when the clerk cancels the prompt.
    explicit PgConnection(const QString& conninfo);
    ~PgConnection() override;

    Engine engine() const override { return Engine::Server; }
    std::unique_ptr<Statement> prepare(const QString& sql) override;
    void execScript(const QString& sql) override;
    qint64 lastInsertRowId() const override { return lastId_; }
    int changes() const override { return changes_; }
    bool inTransaction() const override;
    QString path() const override { return where_; }
    QStringList tableNames() override;
    QString canonicalTableName(const QString& table) override;
    QStringList columnNames(const QString& canonicalTable) override;
    void beginTransaction() override;

    QString host() const;
    QString port() const;

private:
    friend class PgStatement;
    struct ColumnInfo {
        QString table, name, type;
    };
    // Runs one statement (a savepoint around it inside a transaction, so that a failed statement
    // leaves the transaction usable, as the embedded engine does). Throws SqlError.
    pg_result* run(const QByteArray& sql, const std::vector<std::optional<QByteArray>>& values = {},
                   const std::vector<bool>& binary = {});
    pg_result* runPlain(const char* sql);
    pg_result* guarded(const std::function<pg_result*()>& call);
    [[noreturn]] void fail(pg_result* r);
    void refreshNames();
    const ColumnInfo* column(unsigned table, int col);
    void installHelpers();

    pg_conn* conn_ = nullptr;
    QString where_;
    QHash<QString, QString> names_;
    QHash<quint64, ColumnInfo> columns_;
    QSet<unsigned> knownTables_;
    qint64 lastId_ = 0;
    int changes_ = 0;
    int cursors_ = 0;
    QByteArray lastState_; // the SQLSTATE of the last failure
};

} // namespace db
