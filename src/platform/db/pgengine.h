#pragma once
// The database server engine: several clerks on one shared database. Statements are translated
// by the dialect (pgdialect.*); rows are read through a cursor, a batch at a time.
//
// Outside a transaction a read runs on a second connection of its own (the reader), in a read-only
// transaction that stays open while any of its cursors does: the server then works out only the rows
// asked for so far, and the first screen costs no more than the first screen. Inside a transaction
// reads stay on the main connection, so that they see its own uncommitted writes. The reader's
// transaction holds the locks of what it reads; before the main connection changes the catalogue
// (DROP, ALTER, a table made from a select ...) the open reader cursors are read out into memory and
// the reader's transaction ends, so that the change never waits on our own reads.
#include "platform/db/engine.h"
#include "platform/db/pgdialect.h"
#include "platform/db/secret.h"
#include "platform/db/sqlerror.h"

#include <QHash>
#include <QSet>
#include <deque>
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

// How long a statement waits for a lock another clerk holds (a table being made anew, a record being
// saved) before it gives up with a message naming the tables, rather than leaving a window frozen.
inline constexpr int kLockTimeoutMs = 10000;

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
    // columns' kinds; returns the rows written. A session table is a temporary one of the main
    // connection: made without disturbing the reader, and waiting on no other clerk.
    int copyInto(const QString& table, TableScope scope);

  private:
    friend class PgConnection;
    PgStatement(PgConnection* conn, const QString& text, pg::Translation tr);
    struct Column {
        QString name;
        unsigned type = 0;  // the server's type of the value
        unsigned table = 0; // the table behind it (0 for an expression)
        int tableColumn = 0;
        int raw = 0; // index in the server's row
    };
    void describe();
    void fetch();
    void closeCursor();
    // Reads what the reader cursor still has into memory and closes it (the reader is to end).
    void drain();
    void clearRows();
    // The cursor was on a connection since made anew: it is gone with it.
    bool cursorLost() const;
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
    bool onReader_ = false;             // the open cursor lives on the reader connection
    bool sessionRead_ = false;          // it reads a session table: never on the reader
    int cursorGeneration_ = 0;          // of the connection it lives on
    std::deque<pg_result*> queued_;     // batches read ahead of the rows being stepped through
    std::optional<QString> drainError_; // a failure met while reading ahead, told at the next step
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
    void beginTransaction(TableScope writes) override;
    void reconnectIfLost() override;
    QStringList changedByOthers() override;
    void announce(const QStringList& tables) override;
    qint64 totalChanges() const override { return totalChanges_; }
    // Called after the connection was made anew: every cursor of the old one is gone.
    std::function<void()> onReconnected;
    bool lost() const { return lost_; }
    int bulkLoad(const QString& table, const QStringList& columns, Statement& source) override;
    int replaceTable(const QString& table, const QString& select, const std::function<void(Statement&)>& bind,
                     TableScope scope = TableScope::Shared) override;

    QString host() const;
    QString port() const;

    // The lock timeout of both connections, kLockTimeoutMs unless set (tests shorten it). Set outside
    // a transaction: one rolled back would take the setting back with it.
    void setLockTimeout(int milliseconds);
    int lockTimeout() const { return lockTimeoutMs_; }

    // A statement of the program's dialect as the server is sent it (for comparisons with psql).
    QString serverText(const QString& sql) const { return pg::translate(sql, names_).sql; }
    // Rows the server has sent through cursors so far, on both connections.
    qint64 rowsReceived() const { return rowsReceived_; }
    // Cursors open on the reader connection, and whether its transaction is open.
    int readerCursors() const { return int(readers_.size()); }
    bool readerBusy() const { return readerOpen_; }

  private:
    friend class PgStatement;
    struct ColumnInfo {
        QString table, name, type;
    };
    // Runs one statement (a savepoint around it inside a transaction, so that a failed statement
    // leaves the transaction usable, as the embedded engine does). Throws SqlError naming, for a
    // lock waited on too long, the tables of `sql`.
    pg_result* run(const QByteArray& sql, const std::vector<std::optional<QByteArray>>& values = {},
                   const std::vector<bool>& binary = {});
    pg_result* runPlain(const char* sql);
    pg_result* guarded(const std::function<pg_result*()>& call);
    [[noreturn]] void fail(pg_result* r);
    // The clerk's text for a failure on `c` of `statement`; a failure that left the connection
    // broken marks it lost, to be made anew at the next action.
    QString failure(pg_conn* c, pg_result* r, const QByteArray& statement);
    void applyLockTimeout(pg_conn* c);
    // Whether a select names a table of the session's own (made with TableScope::Session): only the
    // main connection sees those, so it is read there.
    bool readsSessionTable(const QString& sql) const;
    void refreshNames();
    const ColumnInfo* column(unsigned table, int col);
    void installHelpers();
    // The reader connection with its read-only transaction open (connected on first use).
    pg_conn* reader();
    // A reader cursor of `st` is finished with: closed, and the reader's transaction ended with the last.
    void releaseReader(PgStatement* st);
    // Before a statement of the main connection that may want a table to itself: read the open reader
    // cursors out and end the reader's transaction.
    void quietReader();
    void quietReaderBefore(const pg::Translation& tr);
    void endReader();

    pg_conn* conn_ = nullptr;
    QByteArray conninfo_;
    pg_conn* reader_ = nullptr;
    bool readerOpen_ = false;
    std::vector<PgStatement*> readers_;
    qint64 rowsReceived_ = 0;
    QString where_;
    QHash<QString, QString> names_;
    QHash<quint64, ColumnInfo> columns_;
    QSet<unsigned> knownTables_;
    qint64 lastId_ = 0;
    int changes_ = 0;
    qint64 totalChanges_ = 0;
    bool listening_ = false; // LISTEN was sent on the main connection
    bool missed_ = false;    // made anew: what others announced meanwhile was not heard
    int cursors_ = 0;
    QByteArray lastState_;        // the SQLSTATE of the last failure
    QByteArray statement_;        // what the main connection runs, for the text of its failure
    QSet<QString> sessionTables_; // lower case; gone with the connection that made them
    int lockTimeoutMs_ = kLockTimeoutMs;
    int readerLockTimeoutMs_ = -1; // as last set on the reader
    bool lost_ = false;            // a failure broke a connection; the next action connects again
    int mainGeneration_ = 0, readerGeneration_ = 0; // counted up when that connection is made anew
};

} // namespace db
