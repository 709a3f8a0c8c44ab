/*
 * Runs the program's statements on a PostgreSQL server through libpq, with PgConnection holding a
 * main connection and a second, read-only reader connection, and PgStatement translating,
 * describing, binding and stepping through one statement's rows. Reads made outside a transaction
 * become cursors on the reader inside one shared READ COMMITTED READ ONLY transaction; reads
 * inside the main connection's transaction, or of a session table, become WITH HOLD cursors on the
 * main connection. Writes run on the main connection, each wrapped in a savepoint when a
 * transaction is open so a failure leaves it usable, and writes that may want a table to
 * themselves first drain the reader's cursors into memory so its locks are gone. Generation
 * counters tie each cursor to the connection it was declared on, so a reconnect turns old cursors
 * into a connection-lost error. Passwords typed at the prompt are kept per connection settings
 * under a lock shared with worker threads.
 */
#include "platform/db/pgengine.h"
#include "platform/db/enginetext.h"
#include "platform/db/sqlerror.h"
#include "platform/db/sqltokens.h"

#include <libpq-fe.h>

#include <QCoreApplication>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

namespace db {

namespace {
// The server's type numbers the kit reads values by.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700,
              kFloat8 = 701, kNumeric = 1700;

// Gives the column kind a copied column gets when it has no table column behind it (see copyInto);
// any type number not listed becomes text, and an oid value goes to bigint because it is an
// unsigned 32-bit number that need not fit an integer.
QString serverTypeName(Oid type) {
    switch (type) {
    case kInt8:
    case kOid:
        return QStringLiteral("bigint");
    case kInt2:
    case kInt4:
        return QStringLiteral("integer");
    case kBool:
        return QStringLiteral("boolean");
    case kFloat4:
    case kFloat8:
        return QStringLiteral("double precision");
    case kNumeric:
        return QStringLiteral("numeric");
    case kBytea:
        return QStringLiteral("bytea");
    default:
        return QStringLiteral("text");
    }
}

// Doubles each double quote and wraps the name in quotes, so a"b becomes "a""b"; the quoting also
// keeps the server from folding the name to lower case.
QString quoted(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Owns one PGresult and clears it when the scope ends, including when a later step throws; copying
// is deleted so the result is cleared exactly once.
struct Result {
    PGresult* r;
    explicit Result(PGresult* p) : r(p) {}
    ~Result() { PQclear(r); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
};

// Notice processor that drops server notices (such as those of DROP TABLE IF EXISTS) instead of
// letting libpq print them.
void quiet(void*, const char*) {}

// Prefers the primary message field of the failed result; with no result or no such field it falls
// back to the connection's last error message, trimmed of its trailing line break.
QString engineText(PGconn* c, PGresult* r) {
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    return primary ? QString::fromUtf8(primary) : QString::fromUtf8(PQerrorMessage(c)).trimmed();
}

// Hands the error state (empty when the result has none), whether the connection is broken, the
// server's text and the statement to serverFailure, which builds the message the user sees.
QString errorText(PGconn* c, PGresult* r, const QByteArray& statement) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const QString text = engineText(c, r);
    return serverFailure(state ? QByteArray(state) : QByteArray(), !c || PQstatus(c) == CONNECTION_BAD, text,
                         QString::fromUtf8(statement));
}

// Only a finished command or a finished row set counts; COPY states, an empty query and every
// error count as failure.
bool succeeded(PGresult* r) {
    const ExecStatusType s = PQresultStatus(r);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

// A statement with its parameters, as text or (for blobs) as bytes.
PGresult* execWith(PGconn* c, const QByteArray& sql, const std::vector<std::optional<QByteArray>>& values,
                   const std::vector<bool>& binary) {
    // Builds libpq's parallel arrays: an empty optional becomes a null pointer, which the server
    // reads as SQL NULL. A type of 0 lets the server infer each parameter's type, while bytes go
    // as bytea in binary format so they need no escaping. `binary` may be shorter than `values`;
    // missing entries mean text. The final 0 asks for every result in text form, which is why
    // PgStatement parses cells with strtoll/strtod and decodes bytea hex itself.
    const int n = int(values.size());
    const auto count = size_t(n);
    std::vector<const char*> data(count);
    std::vector<int> lengths(count), formats(count);
    std::vector<Oid> types(count);
    for (int i = 0; i < n; ++i) {
        const auto& v = values[size_t(i)];
        data[size_t(i)] = v ? v->constData() : nullptr;
        lengths[size_t(i)] = v ? int(v->size()) : 0;
        const bool bin = i < int(binary.size()) && binary[size_t(i)];
        formats[size_t(i)] = bin ? 1 : 0;
        types[size_t(i)] = bin ? kBytea : 0;
    }
    return PQexecParams(c, sql.constData(), n, types.data(), data.data(), lengths.data(), formats.data(), 0);
}

// FETCH inside a savepoint, in one round trip: a fetch that fails (a value the statement cannot
// work out, say) is rolled back to it, so the transaction and its other cursors stay usable.
// Returns the FETCH's own result, failed or not.
PGresult* fetchGuarded(PGconn* c, const QByteArray& fetch) {
    // The three statements come back as one result each. The first result that is a row set (the
    // FETCH) or a failure (possibly the SAVEPOINT's own) is kept; every other one is cleared, and
    // all must be read until PQgetResult gives null before the connection takes another command.
    // After a failure the server skips the rest of the string, so the savepoint is rolled back and
    // released separately. A send that fails returns null, which PQresultStatus reports as a fatal
    // error to the callers.
    if (!PQsendQuery(c, ("SAVEPOINT hr_fetch; " + fetch + "; RELEASE hr_fetch").constData())) return nullptr;
    PGresult* kept = nullptr;
    bool failed = false;
    while (PGresult* r = PQgetResult(c)) {
        const ExecStatusType s = PQresultStatus(r);
        if (!kept && (s == PGRES_TUPLES_OK || !succeeded(r))) {
            kept = r;
            failed = !succeeded(r);
        } else {
            PQclear(r);
        }
    }
    if (failed) PQclear(PQexec(c, "ROLLBACK TO hr_fetch; RELEASE hr_fetch"));
    return kept;
}

// Statements that want no table to themselves: they never wait on a reader's read.
bool leavesReadersAlone(const pg::Translation& tr) {
    // Reads, inserts, transaction control and empty statements may run while reader cursors stay
    // open, and so may statements whose first word is UPDATE, DELETE, SET or SHOW; anything else
    // (CREATE, DROP, ALTER and the like) makes the caller drain the reader first. Example: "
    // Delete from t" is trimmed, its leading letters "Delete" lower-cased to "delete", so true.
    if (tr.rows || tr.insert || tr.control || tr.empty) return true;
    const QString text = tr.sql.trimmed();
    int end = 0;
    while (end < text.size() && text[end].isLetter())
        ++end;
    const QString first = text.left(end).toLower();
    return first == QLatin1String("update") || first == QLatin1String("delete") ||
           first == QLatin1String("set") || first == QLatin1String("show");
}

// One prompt for the whole process, made on first call; mayPrompt tests whether one has been set.
PasswordPrompt& passwordPrompt() {
    static PasswordPrompt prompt;
    return prompt;
}

// Passwords typed in this run, by the connection settings they were typed for. Connections are
// also made on worker threads (the reminder count), hence the lock.
QMutex& passwordLock() {
    static QMutex lock;
    return lock;
}
// Keyed by the full connection settings text, so two settings strings that differ in any way keep
// separate passwords.
std::map<QString, Secret>& typedPasswords() {
    static std::map<QString, Secret> passwords;
    return passwords;
}
// Returns a duplicate so the remembered password stays in the map; an empty Secret means none was
// typed for these settings.
Secret typedPassword(const QString& conninfo) {
    QMutexLocker locker(&passwordLock());
    const auto it = typedPasswords().find(conninfo);
    return it == typedPasswords().end() ? Secret() : it->second.duplicate();
}
// An empty password removes the entry; this is how a password the server refused is forgotten.
void rememberPassword(const QString& conninfo, Secret password) {
    QMutexLocker locker(&passwordLock());
    if (password.empty())
        typedPasswords().erase(conninfo);
    else
        typedPasswords()[conninfo] = std::move(password);
}
// The prompt is a window: asked on the program's main thread only.
bool mayPrompt() {
    // True only when a prompt is set and the caller is on the application's thread, or no
    // application object exists yet; worker threads fall through to a plain connection failure.
    const QCoreApplication* app = QCoreApplication::instance();
    return passwordPrompt() && (!app || QThread::currentThread() == app->thread());
}

// The password goes to libpq as a value of its own, never into the settings' text.
PGconn* connectWith(const QByteArray& conninfo, const Secret* password) {
    // With expand_dbname set to 1 libpq reads the whole settings string given as dbname as a
    // connection string and takes the password from its own keyword. Without a password,
    // PQconnectdb may still find one in the settings or a password file.
    if (!password) return PQconnectdb(conninfo.constData());
    const char* keys[] = {"dbname", "password", nullptr};
    const char* values[] = {conninfo.constData(), password->c_str(), nullptr};
    return PQconnectdbParams(keys, values, 1);
}

// Host and port shown in the prompt; libpq's defaults fill in when either is empty.
QString whereOf(PGconn* c) {
    const char* h = PQhost(c);
    const char* p = PQport(c);
    return QStringLiteral("%1:%2").arg(h && *h ? QString::fromUtf8(h) : QStringLiteral("localhost"),
                                       p && *p ? QString::fromUtf8(p) : QStringLiteral("5432"));
}

// Connects; when the server wants a password libpq has not got, or refuses one the clerk typed,
// asks the prompt (three tries at most).
PGconn* connectAskingPassword(const QString& conninfo) {
    // The first attempt uses the password typed earlier for these settings, if any, which is wiped
    // from this copy right after. Each of at most three retries happens only when the server asked
    // for a password libpq lacked, or refused the one this code supplied, and a prompt may be
    // shown. Other failures (server unreachable, say) break out and return the failed connection
    // for the caller to report. Example: a remembered password that has since changed is refused,
    // forgotten, the prompt is shown with the refusal text, and the new one is remembered once it
    // connects. Cancelling the prompt throws ConnectCancelled.
    const QByteArray settings = conninfo.toUtf8();
    Secret known = typedPassword(conninfo);
    bool ownPassword = !known.empty();
    PGconn* c = connectWith(settings, ownPassword ? &known : nullptr);
    known.clear();
    for (int tries = 0; c && PQstatus(c) != CONNECTION_OK && tries < 3; ++tries) {
        const bool needs = PQconnectionNeedsPassword(c);
        const bool refused = ownPassword && PQconnectionUsedPassword(c);
        if ((!needs && !refused) || !mayPrompt()) break;
        if (refused) rememberPassword(conninfo, Secret());
        const QString failure =
            refused ? connectFailure(QString::fromUtf8(PQerrorMessage(c)).trimmed()) : QString();
        const QString where = whereOf(c);
        PQfinish(c);
        c = nullptr;
        Secret password;
        if (!passwordPrompt()(where, failure, password)) throw ConnectCancelled();
        c = connectWith(settings, &password);
        ownPassword = true;
        if (c && PQstatus(c) == CONNECTION_OK) rememberPassword(conninfo, std::move(password));
    }
    return c;
}
} // namespace

// Replaces the prompt that mayPrompt and every later connection attempt use.
void setPasswordPrompt(PasswordPrompt prompt) {
    passwordPrompt() = std::move(prompt);
}

// After this, the next connection whose server wants a password asks for it again.
void forgetServerPasswords() {
    QMutexLocker locker(&passwordLock());
    typedPasswords().clear();
}

// ---- PgConnection

PgConnection::PgConnection(const QString& conninfo) {
    // A connection that failed even after the prompts is closed and nulled before the throw, so
    // the destructor never runs on a half-made object.
    conn_ = connectAskingPassword(conninfo);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        const QString msg =
            connectFailure(conn_ ? QString::fromUtf8(PQerrorMessage(conn_)).trimmed() : QString());
        const QString where = conn_ ? QStringLiteral("%1:%2").arg(host(), port()) : QString();
        PQfinish(conn_);
        conn_ = nullptr;
        throw SqlError(QStringLiteral("无法连接数据库服务器 %1\n%2").arg(where, msg));
    }
    // All text passes through fromUtf8/toUtf8, so the session's client encoding must be UTF-8.
    PQsetNoticeProcessor(conn_, &quiet, nullptr);
    PQsetClientEncoding(conn_, "UTF8");
    // The reader connects with the settings the main connection ended up with (a password given
    // through a prompt or a file included), so it reaches the same database as the same user.
    if (PQconninfoOption* options = PQconninfo(conn_)) {
        // Rebuilds the settings as keyword='value' pairs from the live connection, skipping empty
        // values; a backslash or single quote inside a value gets a backslash in front, as libpq's
        // connection string syntax reads it. Example: a password it's becomes password='it\'s'.
        for (PQconninfoOption* o = options; o->keyword; ++o) {
            if (!o->val || !*o->val) continue;
            QByteArray v(o->val);
            v.replace('\\', "\\\\").replace('\'', "\\'");
            conninfo_ += QByteArray(o->keyword) + "='" + v + "' ";
        }
        PQconninfoFree(options);
    }
    where_ = QStringLiteral("%1@%2:%3").arg(QString::fromUtf8(PQdb(conn_)), host(), port());
    // Order matters: the lock timeout is set first, the helper functions exist before any
    // statement can use gbk_order, and names_ is filled before prepare's first translation.
    applyLockTimeout(conn_);
    installHelpers();
    refreshNames();
}

PgConnection::~PgConnection() {
    // Statements still reading from the reader are told their cursor is gone, so their own
    // closeCursor later finds nothing to close and never touches the freed connection.
    for (PgStatement* st : readers_) {
        st->cursor_.clear();
        st->onReader_ = false;
    }
    PQfinish(reader_);
    PQfinish(conn_);
    conninfo_.fill('\0'); // it may hold a password typed in this run
}

PGconn* PgConnection::reader() {
    // A broken reader is dropped only when no statement still holds a cursor on it, since those
    // statements refer to it; otherwise the broken one is returned and its next command fails.
    if (reader_ && PQstatus(reader_) != CONNECTION_OK && readers_.empty()) {
        PQfinish(reader_);
        reader_ = nullptr;
        readerOpen_ = false;
    }
    if (!reader_) {
        reader_ = PQconnectdb(conninfo_.constData());
        if (!reader_ || PQstatus(reader_) != CONNECTION_OK) {
            const QString msg =
                connectFailure(reader_ ? QString::fromUtf8(PQerrorMessage(reader_)).trimmed() : QString());
            PQfinish(reader_);
            reader_ = nullptr;
            // The server is out of reach: the main connection is most likely gone as well.
            lost_ = true;
            throw SqlError(QStringLiteral("无法连接数据库服务器 %1:%2\n%3").arg(host(), port(), msg));
        }
        PQsetNoticeProcessor(reader_, &quiet, nullptr);
        PQsetClientEncoding(reader_, "UTF8");
        // A list is read again by window from a row's place on; a scan of a large table that joined
        // another one half-way would give its rows in another order.
        PQclear(PQexec(reader_, "SET synchronize_seqscans = off"));
        // -1 differs from any lock timeout setLockTimeout can store (it keeps at least 1), so a
        // new reader always receives the timeout before its first transaction.
        readerLockTimeoutMs_ = -1;
    }
    // One reader transaction serves every cursor declared while it is open; it begins at the first
    // read after the last one ended. A failed BEGIN is reported through failure(), which marks the
    // connection lost when the reader is gone.
    if (!readerOpen_) {
        if (readerLockTimeoutMs_ != lockTimeoutMs_) {
            applyLockTimeout(reader_);
            readerLockTimeoutMs_ = lockTimeoutMs_;
        }
        // Read committed: every cursor sees what was committed before it was declared, the main
        // connection's own writes outside a transaction included. Read only: a read here can never
        // hold a row lock that a write of the main connection would wait for.
        PGresult* r = PQexec(reader_, "BEGIN ISOLATION LEVEL READ COMMITTED READ ONLY");
        if (!succeeded(r)) {
            const QString msg = failure(reader_, r, QByteArray());
            PQclear(r);
            throw SqlError(msg);
        }
        PQclear(r);
        readerOpen_ = true;
    }
    return reader_;
}

void PgConnection::endReader() {
    // Returns at once when no reader transaction is open, so calling it twice is harmless.
    if (!readerOpen_) return;
    readerOpen_ = false;
    // Nothing was written: ending it only lets go of its snapshot and locks (and closes its cursors).
    PQclear(PQexec(reader_, "ROLLBACK"));
}

void PgConnection::releaseReader(PgStatement* st) {
    // Only the statement's own cursor is closed while others still read; when the last reader
    // leaves, the whole transaction ends instead, releasing its snapshot and locks.
    const auto it = std::find(readers_.begin(), readers_.end(), st);
    if (it == readers_.end()) return;
    readers_.erase(it);
    if (readers_.empty())
        endReader();
    else
        PQclear(PQexec(reader_, ("CLOSE " + st->cursor_).constData()));
}

void PgConnection::quietReader() {
    // Works on a copy because drain closes each cursor, which erases that statement from readers_.
    // Each drained statement keeps its remaining rows in memory, so its caller can still step
    // through them after the reader's transaction has ended.
    const auto open = readers_;
    for (PgStatement* st : open)
        st->drain();
    endReader();
}

void PgConnection::quietReaderBefore(const pg::Translation& tr) {
    // Drains only when a reader transaction is open and the statement may need a table to itself.
    if (readerOpen_ && !leavesReadersAlone(tr)) quietReader();
}

QString PgConnection::host() const {
    const char* h = conn_ ? PQhost(conn_) : nullptr;
    return h && *h ? QString::fromUtf8(h) : QStringLiteral("localhost");
}

QString PgConnection::port() const {
    const char* p = conn_ ? PQport(conn_) : nullptr;
    return p && *p ? QString::fromUtf8(p) : QStringLiteral("5432");
}

// Sets the session's lock_timeout in milliseconds; the result is discarded, so a refusal here goes
// unreported.
void PgConnection::applyLockTimeout(PGconn* c) {
    PQclear(PQexec(c, QByteArray("SET lock_timeout = " + QByteArray::number(lockTimeoutMs_)).constData()));
}

void PgConnection::setLockTimeout(int milliseconds) {
    // At least 1 ms, because a lock_timeout of 0 on the server means waiting without limit.
    lockTimeoutMs_ = qMax(1, milliseconds);
    applyLockTimeout(conn_);
    // The reader takes it before its next transaction.
}

bool PgConnection::readsSessionTable(const QString& sql) const {
    // Lower-case match of the tables a statement names against the session tables copyInto made;
    // such reads must run on the main connection, since a temporary table is seen by its own
    // session alone.
    if (sessionTables_.isEmpty()) return false;
    for (const QString& table : sql::tablesNamed(sql))
        if (sessionTables_.contains(table.toLower())) return true;
    return false;
}

QString PgConnection::failure(PGconn* c, PGresult* r, const QByteArray& statement) {
    // While the connection is up, the error belongs to the statement; otherwise lost_ is set so
    // reconnectIfLost acts on the next call, and a connection-lost message is returned.
    if (c && PQstatus(c) == CONNECTION_OK) return errorText(c, r, statement);
    lost_ = true;
    return connectionLost(engineText(c, r));
}

void PgConnection::reconnectIfLost() {
    // Does nothing while neither connection has reported a loss and the main connection still
    // looks healthy.
    if (!lost_ && PQstatus(conn_) == CONNECTION_OK) return;
    // Every cursor of the reader goes with it; it connects again when next wanted.
    for (PgStatement* st : readers_) {
        st->cursor_.clear();
        st->onReader_ = false;
    }
    readers_.clear();
    PQfinish(reader_);
    reader_ = nullptr;
    readerOpen_ = false;
    // Bumping the generation makes cursorLost() true for every statement whose cursor was declared
    // on the old reader.
    ++readerGeneration_;
    // Only the reader may have seen the loss: the main connection is asked whether it still works.
    bool alive = false;
    if (PQstatus(conn_) == CONNECTION_OK) {
        // A status of OK only reflects the last exchange, so a trivial query checks that the
        // server really still answers.
        PGresult* r = PQexec(conn_, "SELECT 1");
        alive = succeeded(r) && PQstatus(conn_) == CONNECTION_OK;
        PQclear(r);
    }
    if (!alive) {
        // Its own settings again, the password typed in this run included.
        PQreset(conn_);
        if (PQstatus(conn_) != CONNECTION_OK)
            throw SqlError(reconnectFailed(QString::fromUtf8(PQerrorMessage(conn_)).trimmed()));
        PQsetClientEncoding(conn_, "UTF8");
        applyLockTimeout(conn_);
        // Bumped only when the main session was really replaced; WITH HOLD cursors on a main
        // connection that survived stay valid.
        ++mainGeneration_;
        // The session's own tables went with the old session.
        sessionTables_.clear();
    }
    lost_ = false;
    // After any reconnect the next changedByOthers listens again and reports "*" once, since
    // notifications may have been missed meanwhile.
    if (listening_) {
        listening_ = false;
        missed_ = true;
    }
    refreshNames();
    if (onReconnected) onReconnected();
}

// Every copy of the program listens on one channel; a writer names the tables it changed, and the
// server delivers that when (and only if) the writer's transaction commits.
static const char kChangesChannel[] = "hr_changes";

// The first call only starts listening and returns nothing, or "*" after a reconnect. Later calls
// read whatever has arrived without blocking and collect the payloads of notifications on the
// channel sent by other sessions; this session's own announcements are skipped by process id. An
// empty payload stands for "*", and each named table is listed once per call. A failed read marks
// the connection lost and returns what was gathered.
QStringList PgConnection::changedByOthers() {
    QStringList out;
    if (!listening_) {
        PQclear(runPlain((QByteArray("LISTEN ") + kChangesChannel).constData()));
        listening_ = true;
        if (missed_) out << QStringLiteral("*");
        missed_ = false;
        return out;
    }
    if (!PQconsumeInput(conn_)) {
        lost_ = true;
        return out;
    }
    const int self = PQbackendPID(conn_);
    while (PGnotify* n = PQnotifies(conn_)) {
        if (n->be_pid != self && qstrcmp(n->relname, kChangesChannel) == 0) {
            const QString table = QString::fromUtf8(n->extra).toLower();
            if (!out.contains(table)) out << (table.isEmpty() ? QStringLiteral("*") : table);
        }
        PQfreemem(n);
    }
    return out;
}

// One NOTIFY per table in a single round trip, each name with its single quotes doubled; inside a
// transaction the server holds them until commit. Failure throws through runPlain.
void PgConnection::announce(const QStringList& tables) {
    if (tables.isEmpty()) return;
    QByteArray sql;
    for (const QString& t : tables) {
        QByteArray name = t.toUtf8();
        name.replace('\'', "''");
        sql += QByteArray("NOTIFY ") + kChangesChannel + ", '" + name + "';";
    }
    PQclear(runPlain(sql.constData()));
}

void PgConnection::fail(PGresult* r) {
    // The message is built and the error state kept in lastState_ (prepare's retry reads it)
    // before the result is cleared, since both read its fields.
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const QString msg = failure(conn_, r, statement_);
    lastState_ = state ? QByteArray(state) : QByteArray();
    PQclear(r);
    throw SqlError(msg);
}

PGresult* PgConnection::runPlain(const char* sql) {
    // statement_ is what fail names in its message; the caller owns and must clear the returned
    // result.
    statement_ = sql;
    PGresult* r = PQexec(conn_, sql);
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) fail(r);
    return r;
}

PGresult* PgConnection::guarded(const std::function<PGresult*()>& call) {
    // The server aborts a whole transaction after one failed statement, so inside a transaction
    // each call gets a savepoint: released on success, rolled back to and released on failure,
    // before fail throws. statement_ is saved and restored because running the SAVEPOINT
    // overwrites it. Outside a transaction the call runs alone, and a failure affects only itself.
    const bool inside = inTransaction();
    const QByteArray statement = statement_;
    if (inside) PQclear(runPlain("SAVEPOINT hr_statement"));
    statement_ = statement;
    PGresult* r = call();
    const ExecStatusType s = PQresultStatus(r);
    const bool ok = s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    if (inside) {
        PQclear(
            PQexec(conn_, ok ? "RELEASE hr_statement" : "ROLLBACK TO hr_statement; RELEASE hr_statement"));
    }
    if (!ok) fail(r);
    return r;
}

PGresult* PgConnection::run(const QByteArray& sql, const std::vector<std::optional<QByteArray>>& values,
                            const std::vector<bool>& binary) {
    statement_ = sql;
    // Parameters go through the extended protocol; the savepoint logic of guarded applies.
    return guarded([&] { return execWith(conn_, sql, values, binary); });
}

// runPlain throws if the DO block fails, so a connection whose helpers cannot be set up never
// finishes its constructor. The advisory lock is held until the end of the block's transaction,
// serializing clients that install at once, and the comment text on gbk_order(text) is the version
// mark compared on each connect to decide whether to make the functions again.
void PgConnection::installHelpers() {
    // Memo text is text the catalogue can tell apart. GBK order gives each text a key of bytes
    // that sorts as the embedded engine's GBK collation does: ASCII as it is, GBK characters by
    // their two-byte code, every other character after all of those (0xFF and its four-byte
    // GB18030 code; beyond the BMP last, since their codes are higher), characters the program's
    // converter cannot write after the rest of the BMP (0xFF 0x85 0x00 and the code point), and a
    // few characters whose code the server's converter gives differently from the program's, by
    // the program's. Names in common characters alone take the quick way. Numbers keep their order
    // by value. Made anew when a server database carries an older version; one clerk at a time.
    PQclear(runPlain(R"SQL(DO $$BEGIN
PERFORM pg_advisory_xact_lock(hashtext('hr helpers'));
IF to_regtype('longtext') IS NULL THEN CREATE DOMAIN longtext AS text; END IF;
IF to_regprocedure('gbk_order(text)') IS NULL
   OR obj_description(to_regprocedure('gbk_order(text)'), 'pg_proc') IS DISTINCT FROM 'hr gbk order 2' THEN
  CREATE OR REPLACE FUNCTION gbk_order_key(t text) RETURNS bytea LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS '
    SELECT coalesce(string_agg(CASE ascii(c)
      WHEN 7743 THEN ''\xa8bc'' WHEN 40884 THEN ''\xfe59'' WHEN 40885 THEN ''\xfe61''
      WHEN 40886 THEN ''\xfe66'' WHEN 40887 THEN ''\xfe67'' WHEN 40888 THEN ''\xfe6d''
      WHEN 40889 THEN ''\xfe7e'' WHEN 40890 THEN ''\xfe90'' WHEN 40891 THEN ''\xfea0''
      WHEN 59277 THEN ''\xff8500e78d'' WHEN 59278 THEN ''\xff8500e78e'' WHEN 59279 THEN ''\xff8500e78f''
      WHEN 59280 THEN ''\xff8500e790'' WHEN 59281 THEN ''\xff8500e791'' WHEN 59282 THEN ''\xff8500e792''
      WHEN 59283 THEN ''\xff8500e793'' WHEN 59284 THEN ''\xff8500e794'' WHEN 59285 THEN ''\xff8500e795''
      WHEN 59286 THEN ''\xff8500e796'' WHEN 59335 THEN ''\xff8135f437'' WHEN 59414 THEN ''\xff8500e816''
      WHEN 59415 THEN ''\xff8500e817'' WHEN 59416 THEN ''\xff8500e818'' WHEN 59422 THEN ''\xff8500e81e''
      WHEN 59430 THEN ''\xff8500e826'' WHEN 59435 THEN ''\xff8500e82b'' WHEN 59436 THEN ''\xff8500e82c''
      WHEN 59441 THEN ''\xff8500e831'' WHEN 59442 THEN ''\xff8500e832'' WHEN 59451 THEN ''\xff8500e83b''
      WHEN 59459 THEN ''\xff8500e843'' WHEN 59476 THEN ''\xff8500e854'' WHEN 59477 THEN ''\xff8500e855''
      WHEN 59492 THEN ''\xff8500e864'' WHEN 65040 THEN ''\xa6d9'' WHEN 65041 THEN ''\xa6db''
      WHEN 65042 THEN ''\xa6da'' WHEN 65043 THEN ''\xa6dc'' WHEN 65044 THEN ''\xa6dd''
      WHEN 65045 THEN ''\xa6de'' WHEN 65046 THEN ''\xa6df'' WHEN 65047 THEN ''\xa6ec''
      WHEN 65048 THEN ''\xa6ed'' WHEN 65049 THEN ''\xa6f3''
      ELSE CASE WHEN octet_length(convert_to(c, ''GB18030'')) = 4
                THEN ''\xff''::bytea || convert_to(c, ''GB18030'') ELSE convert_to(c, ''GB18030'') END
      END, ''''::bytea ORDER BY n), ''''::bytea)
    FROM regexp_split_to_table(t, '''') WITH ORDINALITY AS s(c, n)';
  CREATE OR REPLACE FUNCTION gbk_order(t text) RETURNS bytea LANGUAGE sql IMMUTABLE PARALLEL SAFE AS '
    SELECT CASE WHEN t !~ ''[^\x01-\x7f\u4e00-\u9fa5]'' THEN convert_to(t, ''GB18030'') ELSE gbk_order_key(t) END';
  COMMENT ON FUNCTION gbk_order(text) IS 'hr gbk order 2';
END IF;
IF to_regprocedure('gbk_order(bigint)') IS NULL THEN
  CREATE FUNCTION gbk_order(n bigint) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS 'SELECT n';
  CREATE FUNCTION gbk_order(n double precision) RETURNS double precision LANGUAGE sql IMMUTABLE STRICT
    PARALLEL SAFE AS 'SELECT n';
END IF;
END$$)SQL"));
}

void PgConnection::refreshNames() {
    // Lists tables, views and partitioned tables of the current schema and of the session's
    // temporary schema, together with their live columns; UNION keeps each spelling once.
    Result r(runPlain("SELECT c.relname FROM pg_class c JOIN pg_namespace s ON s.oid = c.relnamespace "
                      "WHERE c.relkind IN ('r','v','p') AND (s.nspname = current_schema() "
                      "OR s.oid = pg_my_temp_schema()) "
                      "UNION SELECT a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                      "JOIN pg_namespace s ON s.oid = c.relnamespace WHERE c.relkind IN ('r','v','p') "
                      "AND (s.nspname = current_schema() OR s.oid = pg_my_temp_schema()) "
                      "AND a.attnum > 0 AND NOT a.attisdropped"));
    names_.clear();
    for (int i = 0; i < PQntuples(r.r); ++i) {
        const QString name = QString::fromUtf8(PQgetvalue(r.r, i, 0));
        const QString lower = name.toLower();
        // When two spellings fold to one lower-case form, the all-lower-case spelling wins;
        // otherwise the first row seen stays. Example: tables "Emp" and "emp" give names_["emp"] =
        // "emp".
        if (!names_.contains(lower) || name == lower) names_.insert(lower, name);
    }
    names_.insert(QString::fromLatin1(pg::kRowKey), QString::fromLatin1(pg::kRowKey));
    // Table numbers may now name other tables, so the per-table column cache starts over.
    columns_.clear();
    knownTables_.clear();
}

const PgConnection::ColumnInfo* PgConnection::column(unsigned table, int col) {
    // 0 means the result column comes from an expression, not a table.
    if (table == 0) return nullptr;
    if (!knownTables_.contains(table)) {
        // Marked known before the query, so a table whose lookup fails or finds nothing is not
        // asked again until refreshNames.
        knownTables_.insert(table);
        const QByteArray id = QByteArray::number(table);
        const char* values[1] = {id.constData()};
        PGresult* r =
            PQexecParams(conn_,
                         "SELECT c.relname, a.attnum, a.attname, format_type(a.atttypid, a.atttypmod) "
                         "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                         "WHERE a.attrelid = $1::oid AND a.attnum > 0",
                         1, nullptr, values, nullptr, nullptr, 0);
        if (PQresultStatus(r) == PGRES_TUPLES_OK) {
            for (int i = 0; i < PQntuples(r); ++i) {
                ColumnInfo info{QString::fromUtf8(PQgetvalue(r, i, 0)),
                                QString::fromUtf8(PQgetvalue(r, i, 2)),
                                QString::fromUtf8(PQgetvalue(r, i, 3))};
                // Key packs the table number above the column number: table 16384, column 3 gives
                // 16384 * 65536 + 3.
                columns_.insert(quint64(table) << 16 | quint64(std::atoi(PQgetvalue(r, i, 1))), info);
            }
        }
        PQclear(r);
    }
    const auto it = columns_.constFind(quint64(table) << 16 | quint64(col));
    return it == columns_.constEnd() ? nullptr : &*it;
}

std::unique_ptr<Statement> PgConnection::prepare(const QString& sql) {
    // Each attempt translates afresh, so after refreshNames the new spellings are used.
    for (int attempt = 0;; ++attempt) {
        pg::Translation tr = pg::translate(sql, names_);
        // Only one statement per call; a script goes through execScript.
        if (tr.more)
            throw SqlError(QStringLiteral("一次只能执行一条语句，输入的文字含有多条，本次操作没有完成。\n") +
                           detailLine(sql.trimmed()));
        // Blank text is an error; text the translation leaves nothing of (a setting only the
        // embedded engine has) becomes a statement that does nothing, run as a write with no rows.
        if (tr.empty) {
            if (sql.trimmed().isEmpty())
                throw SqlError(QStringLiteral("没有要执行的语句，本次操作没有完成。"));
            tr.sql = QStringLiteral("SELECT 1 WHERE false");
            tr.rows = false;
        }
        try {
            auto st = std::unique_ptr<PgStatement>(new PgStatement(this, sql, std::move(tr)));
            // Decided before describe, because step must know whether the read has to stay on the
            // main connection.
            st->sessionRead_ = st->tr_.rows && readsSessionTable(sql);
            st->describe();
            return st;
        } catch (const SqlError&) {
            // Another clerk may have made the table meanwhile: learn the names once more, then retry.
            const bool unknownName = lastState_ == "42P01" || lastState_ == "42703";
            if (attempt > 0 || !unknownName) throw;
            refreshNames();
        }
    }
}

void PgConnection::execScript(const QString& sql) {
    // Statements are translated one at a time, so names refreshed after a CREATE are known to the
    // statements after it.
    for (const QString& one : pg::splitScript(sql)) {
        const pg::Translation tr = pg::translate(one, names_);
        if (tr.empty) continue;
        quietReaderBefore(tr);
        const QByteArray text = tr.sql.toUtf8();
        statement_ = text;
        // Transaction control runs plain, without a savepoint around it; inserts and reads go
        // through run, everything else through guarded as a simple query.
        PGresult* r = tr.control             ? runPlain(text.constData())
                      : tr.insert || tr.rows ? run(text)
                                             : guarded([&] { return PQexec(conn_, text.constData()); });
        changes_ = std::atoi(PQcmdTuples(r));
        totalChanges_ += changes_;
        // The translated INSERT returns the new row keys; the last row's first value becomes the
        // last inserted id.
        if (tr.insert && PQntuples(r) > 0) lastId_ = std::atoll(PQgetvalue(r, PQntuples(r) - 1, 0));
        PQclear(r);
        if (tr.catalogue) refreshNames();
    }
}

bool PgConnection::inTransaction() const {
    // Anything but idle counts, a failed transaction and a command in progress included.
    return PQtransactionStatus(conn_) != PQTRANS_IDLE;
}

// A server transaction takes its locks as it goes, whatever it is to write.
void PgConnection::beginTransaction(TableScope) {
    // The scope is not used: the server locks as statements run.
    PQclear(runPlain("BEGIN"));
}

int PgConnection::replaceTable(const QString& table, const QString& select,
                               const std::function<void(Statement&)>& bind, TableScope scope) {
    // The server copies the rows and the columns' kinds in one statement of its own. A session
    // table keeps the name as the program wrote it: a shared table of another spelling is not it.
    const QString existing = scope == TableScope::Shared ? canonicalTableName(table) : QString();
    auto st = prepare(select);
    // bind fills the prepared statement's parameters, which copyInto then sends with the CREATE.
    bind(*st);
    return static_cast<PgStatement&>(*st).copyInto(quoted(existing.isEmpty() ? table : existing), scope);
}

namespace {
// One value in COPY's text form: \N for null, bytes as \x hex, backslashes and line breaks escaped.
void appendCopyValue(QByteArray& out, Statement& source, int i) {
    // Each case writes one value in COPY's text format; only Text falls through to the escaping
    // below.
    switch (source.type(i)) {
    case ValueType::Null:
        out += "\\N";
        return;
    case ValueType::Integer:
        out += QByteArray::number(source.intValue(i));
        return;
    case ValueType::Float:
        // 17 significant digits give back the same double when read.
        out += QByteArray::number(source.floatValue(i), 'g', 17);
        return;
    case ValueType::Blob:
        // Two backslashes in the stream: COPY unescapes them to one, leaving \x and hex, which
        // bytea reads as hex. Example: bytes 01 FF become \\x01ff.
        out += "\\\\x" + source.blobValue(i).toHex();
        return;
    case ValueType::Text:
        break;
    }
    // Text bytes go as they are except the four characters COPY would misread; example a<tab>b
    // becomes a\tb.
    for (const char c : source.rawText(i)) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
}
} // namespace

int PgConnection::bulkLoad(const QString& table, const QStringList& columns, Statement& source) {
    // COPY writes the table, so reader cursors are drained first.
    quietReader();
    const QByteArray copy =
        QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(QLatin1Char(','))).toUtf8();
    // Messages name the load as an INSERT into the table instead of the COPY text.
    statement_ = "INSERT INTO " + table.toUtf8();
    int rows = 0;
    PQclear(guarded([&]() -> PGresult* {
        PGresult* start = PQexec(conn_, copy.constData());
        // A COPY that did not start returns its own result for guarded to fail on.
        if (PQresultStatus(start) != PGRES_COPY_IN) return start;
        PQclear(start);
        QByteArray chunk;
        bool sent = true;
        try {
            // Rows are read from the source as columns.size() values each, from source columns 0
            // onward, and sent in chunks of about 256 KiB; a refused chunk stops the loop.
            while (sent && source.step()) {
                for (int i = 0; i < columns.size(); ++i) {
                    if (i > 0) chunk += '\t';
                    appendCopyValue(chunk, source, i);
                }
                chunk += '\n';
                ++rows;
                if (chunk.size() >= 256 * 1024) {
                    sent = PQputCopyData(conn_, chunk.constData(), int(chunk.size())) == 1;
                    chunk.clear();
                }
            }
        } catch (const SqlError&) {
            // A source error ends the COPY with an error text so the server discards the rows,
            // reads out every result, and rethrows.
            PQputCopyEnd(conn_, "the rows to copy could not be read");
            while (PGresult* r = PQgetResult(conn_))
                PQclear(r);
            throw;
        }
        if (sent && !chunk.isEmpty()) sent = PQputCopyData(conn_, chunk.constData(), int(chunk.size())) == 1;
        PQputCopyEnd(conn_, nullptr);
        PGresult* last = nullptr;
        // The last result is the COPY's final status, which guarded checks.
        while (PGresult* r = PQgetResult(conn_)) {
            PQclear(last);
            last = r;
        }
        return last;
    }));
    // The count is of rows read from the source, not of rows the server reports.
    changes_ = rows;
    totalChanges_ += rows;
    return rows;
}

QStringList PgConnection::tableNames() {
    // Ordinary and partitioned tables of the current schema only, sorted; views and session tables
    // are left out.
    Result r(runPlain("SELECT c.relname FROM pg_class c JOIN pg_namespace s ON s.oid = c.relnamespace "
                      "WHERE c.relkind IN ('r','p') AND s.nspname = current_schema() ORDER BY c.relname"));
    QStringList out;
    for (int i = 0; i < PQntuples(r.r); ++i)
        out << QString::fromUtf8(PQgetvalue(r.r, i, 0));
    return out;
}

QString PgConnection::canonicalTableName(const QString& table) {
    const QByteArray name = table.toUtf8();
    const char* values[1] = {name.constData()};
    // Cleared so a failure message names no program statement.
    statement_.clear();
    Result r(guarded([&] {
        // Case-insensitive match; the session's own table sorts first, then the exact spelling
        // ahead of others. No match gives an empty name.
        return PQexecParams(conn_,
                            // The session's own table first: it is the one the name stands for.
                            "SELECT c.relname FROM pg_class c JOIN pg_namespace s ON s.oid = c.relnamespace "
                            "WHERE c.relkind IN ('r','v','p') AND (s.nspname = current_schema() "
                            "OR s.oid = pg_my_temp_schema()) AND lower(c.relname) = lower($1) "
                            "ORDER BY s.oid = pg_my_temp_schema() DESC, c.relname = $1 DESC LIMIT 1",
                            1, nullptr, values, nullptr, nullptr, 0);
    }));
    return PQntuples(r.r) > 0 ? QString::fromUtf8(PQgetvalue(r.r, 0, 0)) : QString();
}

QStringList PgConnection::columnNames(const QString& canonicalTable) {
    const QByteArray name = canonicalTable.toUtf8();
    const QByteArray key = QByteArray(pg::kRowKey);
    const char* values[2] = {name.constData(), key.constData()};
    statement_.clear();
    Result r(guarded([&] {
        // Exact name, session copy first; the row key is left out, and columns come in table
        // order.
        return PQexecParams(
            conn_,
            "SELECT a.attname FROM pg_attribute a WHERE a.attrelid = (SELECT c.oid "
            "FROM pg_class c JOIN pg_namespace s ON s.oid = c.relnamespace WHERE c.relname = $1 "
            "AND (s.nspname = current_schema() OR s.oid = pg_my_temp_schema()) "
            "ORDER BY s.oid = pg_my_temp_schema() DESC LIMIT 1) "
            "AND a.attnum > 0 AND NOT a.attisdropped AND a.attname <> $2 ORDER BY a.attnum",
            2, nullptr, values, nullptr, nullptr, 0);
    }));
    QStringList out;
    for (int i = 0; i < PQntuples(r.r); ++i)
        out << QString::fromUtf8(PQgetvalue(r.r, i, 0));
    return out;
}

// ---- PgStatement

PgStatement::PgStatement(PgConnection* conn, const QString& text, pg::Translation tr)
    : conn_(conn), text_(text), tr_(std::move(tr)), translated_(tr_.sql.toUtf8()) {
    // One slot per parameter; unbound slots send NULL as text.
    values_.resize(size_t(tr_.parameters.size()));
    binary_.resize(size_t(tr_.parameters.size()), false);
}

PgStatement::~PgStatement() {
    // The cursor is closed first, which may end the reader's transaction, then the held results
    // are freed.
    closeCursor();
    clearRows();
}

void PgStatement::clearRows() {
    PQclear(result_);
    result_ = nullptr;
    for (PGresult* r : queued_)
        PQclear(r);
    queued_.clear();
    // Also forgets a drain error, so a reset statement starts clean.
    drainError_.reset();
}

void PgStatement::describe() {
    // Only statements that give rows are described; others learn nothing before they run.
    if (!tr_.rows) return;
    PGconn* c = conn_->conn_;
    conn_->statement_ = translated_;
    // Described before anything else runs: the next plain statement drops the unnamed one.
    PGresult* d = conn_->guarded([&] {
        // The unnamed prepared statement is described without running; as guarded, a failure
        // inside a transaction rolls back to the savepoint and throws, which prepare's retry
        // catches.
        PGresult* r = PQprepare(c, "", translated_.constData(), int(values_.size()), nullptr);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) return r;
        PQclear(r);
        return PQdescribePrepared(c, "");
    });
    // rawCount_ counts every result column, the row key included; raw keeps the server's position.
    // Example: SELECT * from a table of rowid and name gives rawCount_ 2 and one visible column
    // with raw 1.
    rawCount_ = PQnfields(d);
    const QString key = QString::fromLatin1(pg::kRowKey);
    for (int i = 0; i < rawCount_; ++i) {
        Column col;
        col.name = QString::fromUtf8(PQfname(d, i));
        col.type = PQftype(d, i);
        col.table = PQftable(d, i);
        col.tableColumn = PQftablecol(d, i);
        col.raw = i;
        // The row key comes with '*' but is no column of the record.
        if (tr_.star && col.table != 0 && col.name == key) continue;
        columns_.push_back(col);
    }
    PQclear(d);
    // Per visible column: decoded bytes and the row they belong to (-1 for none).
    decoded_.assign(columns_.size(), QByteArray());
    decodedRow_.assign(columns_.size(), -1);
}

QString PgStatement::parameterName(int index) const {
    // 1-based; an index out of range gives an empty name.
    return index >= 1 && index <= tr_.parameters.size() ? tr_.parameters[index - 1] : QString();
}

void PgStatement::bind(int index, const QVariant& value) {
    // 1-based index.
    if (index < 1 || index > int(values_.size()))
        throw SqlError(QStringLiteral("参数序号 %1 超出范围").arg(index));
    auto& slot = values_[size_t(index - 1)];
    // Reset first, so a slot that held bytes and now gets text goes as text.
    binary_[size_t(index - 1)] = false;
    if (!value.isValid() || value.isNull()) {
        slot.reset();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Bool:
        // Integral values, booleans included, go as decimal text: true becomes "1".
        slot = QByteArray::number(value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        slot = QByteArray::number(value.toDouble(), 'g', 17);
        break;
    case QMetaType::QByteArray:
        slot = value.toByteArray();
        // Only a QByteArray is sent as binary bytea; any other type goes as its string in UTF-8.
        binary_[size_t(index - 1)] = true;
        break;
    default:
        slot = value.toString().toUtf8();
    }
}

void PgStatement::clearBindings() {
    // Every slot goes back to NULL.
    for (auto& v : values_)
        v.reset();
}

bool PgStatement::cursorLost() const {
    // The generation recorded at DECLARE against the current one of the connection the cursor
    // lives on.
    return cursorGeneration_ != (onReader_ ? conn_->readerGeneration_ : conn_->mainGeneration_);
}

void PgStatement::closeCursor() {
    if (cursor_.isEmpty()) return;
    // A lost cursor has nothing left to close; a reader cursor goes through releaseReader, which
    // may end the reader transaction; on the main connection CLOSE is sent only while it is up and
    // its transaction has not failed, since a failed transaction refuses commands until rolled
    // back.
    if (cursorLost()) {
        // Gone with the connection it was on.
    } else if (onReader_) {
        conn_->releaseReader(this);
    } else if (PQstatus(conn_->conn_) == CONNECTION_OK &&
               PQtransactionStatus(conn_->conn_) != PQTRANS_INERROR) {
        PQclear(PQexec(conn_->conn_, ("CLOSE " + cursor_).constData()));
    }
    cursor_.clear();
    onReader_ = false;
}

void PgStatement::fetch() {
    PQclear(result_);
    result_ = nullptr;
    row_ = -1;
    if (cursorLost()) {
        cursor_.clear();
        done_ = true;
        throw SqlError(connectionLost(QString()));
    }
    PGconn* c = onReader_ ? conn_->reader_ : conn_->conn_;
    const QByteArray sql = "FETCH FORWARD " + QByteArray::number(batch_) + " FROM " + cursor_;
    // On the reader, or inside the main connection's open transaction, the fetch goes in a
    // savepoint; an idle main connection (a WITH HOLD cursor kept past commit) has no transaction
    // to take one.
    PGresult* r = onReader_ || PQtransactionStatus(c) == PQTRANS_INTRANS ? fetchGuarded(c, sql)
                                                                         : PQexec(c, sql.constData());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const bool onMain = !onReader_;
        const QString msg = conn_->failure(c, r, translated_);
        closeCursor();
        done_ = true;
        conn_->statement_ = translated_;
        // On the main connection fail records the error state, clears the result and throws
        // itself; the clear and throw below are reached only for the reader.
        if (onMain) conn_->fail(r);
        PQclear(r);
        throw SqlError(msg);
    }
    result_ = r;
    conn_->rowsReceived_ += PQntuples(r);
    // A short batch is the last: the cursor goes at once, and with it the reader's locks.
    if (PQntuples(r) < batch_) closeCursor();
    // The first screen comes with the first batch; after it larger ones, for fewer round trips.
    batch_ = qMin(batch_ * 10, 10000);
}

void PgStatement::drain() {
    // Only reader cursors are drained; main-connection cursors never hold the reader's locks.
    if (cursor_.isEmpty() || !onReader_) return;
    if (cursorLost()) {
        drainError_ = connectionLost(QString());
        cursor_.clear();
        return;
    }
    // The rest of the rows are read at once and queued; an error is kept and thrown by step only
    // after the queued rows.
    PGresult* r = fetchGuarded(conn_->reader_, "FETCH ALL FROM " + cursor_);
    if (PQresultStatus(r) == PGRES_TUPLES_OK) {
        conn_->rowsReceived_ += PQntuples(r);
        queued_.push_back(r);
    } else {
        drainError_ = conn_->failure(conn_->reader_, r, translated_);
        PQclear(r);
    }
    closeCursor();
}

bool PgStatement::step() {
    // The first step declares the cursor or runs the statement; later steps only move through
    // rows.
    if (!started_) {
        started_ = true;
        done_ = false;
        if (tr_.rows) {
            // Cursor names are numbered per connection: hr_c1, hr_c2, and so on.
            const QByteArray name = "hr_c" + QByteArray::number(++conn_->cursors_);
            if (conn_->inTransaction() || sessionRead_) {
                // The writer's own transaction: its uncommitted rows are to be seen; a session table
                // is seen by this connection alone. A cursor kept past the commit (or declared
                // outside a transaction) is read out by the server then.
                PQclear(conn_->run("DECLARE " + name + " NO SCROLL CURSOR WITH HOLD FOR " + translated_,
                                   values_, binary_));
                onReader_ = false;
            } else {
                PGconn* c = conn_->reader();
                const bool nested = !conn_->readers_.empty();
                // A later cursor on an open reader transaction is declared in a savepoint, so a
                // failing DECLARE does not abort the transaction under the other cursors; a
                // failing first cursor simply ends the transaction.
                if (nested) PQclear(PQexec(c, "SAVEPOINT hr_declare"));
                PGresult* r =
                    execWith(c, "DECLARE " + name + " NO SCROLL CURSOR FOR " + translated_, values_, binary_);
                if (!succeeded(r)) {
                    const QString msg = conn_->failure(c, r, translated_);
                    PQclear(r);
                    if (nested)
                        PQclear(PQexec(c, "ROLLBACK TO hr_declare; RELEASE hr_declare"));
                    else
                        conn_->endReader();
                    done_ = true;
                    throw SqlError(msg);
                }
                PQclear(r);
                if (nested) PQclear(PQexec(c, "RELEASE hr_declare"));
                conn_->readers_.push_back(this);
                onReader_ = true;
            }
            cursor_ = name;
            cursorGeneration_ = onReader_ ? conn_->readerGeneration_ : conn_->mainGeneration_;
            batch_ = 100;
            fetch();
        } else {
            // A statement with no rows runs at once: the reader is drained if needed, counts and
            // the last id are updated, names refreshed after catalogue changes, and step returns
            // false.
            conn_->quietReaderBefore(tr_);
            PGresult* r = conn_->run(translated_, values_, binary_);
            conn_->changes_ = std::atoi(PQcmdTuples(r));
            conn_->totalChanges_ += conn_->changes_;
            if (tr_.insert && PQntuples(r) > 0)
                conn_->lastId_ = std::atoll(PQgetvalue(r, PQntuples(r) - 1, 0));
            PQclear(r);
            if (tr_.catalogue) conn_->refreshNames();
            done_ = true;
            return false;
        }
    }
    if (done_) return false;
    ++row_;
    // Row numbers repeat across batches (row 0 of each), so every step forgets the decoded bytes;
    // without this a new batch's row 0 would reuse the previous batch's decoding.
    std::fill(decodedRow_.begin(), decodedRow_.end(), -1);
    if (result_ && row_ < PQntuples(result_)) return true;
    // Queued rows come first, then a kept drain error, then further fetches; empty results loop on
    // to the next source.
    for (;;) {
        if (!queued_.empty()) {
            PQclear(result_);
            result_ = queued_.front();
            queued_.pop_front();
            row_ = 0;
            if (PQntuples(result_) > 0) return true;
        } else if (drainError_) {
            const QString msg = *drainError_;
            clearRows();
            done_ = true;
            throw SqlError(msg);
        } else if (!cursor_.isEmpty()) {
            fetch();
            row_ = 0;
            if (PQntuples(result_) > 0) return true;
        } else {
            break;
        }
    }
    // No source is left: cursor closed, results freed, and later steps return false.
    closeCursor();
    clearRows();
    done_ = true;
    return false;
}

void PgStatement::reset() {
    // Back to before the first step; bindings stay, so the statement can run again with the same
    // or new values.
    closeCursor();
    clearRows();
    row_ = -1;
    started_ = false;
    done_ = false;
}

QString PgStatement::columnName(int i) const {
    // i counts visible columns, from 0, without a range check.
    return columns_[size_t(i)].name;
}

// The server's formatted type of the source column (its length or precision included); empty for
// expression columns.
QString PgStatement::declaredType(int i) const {
    const Column& c = columns_[size_t(i)];
    const auto* info = conn_->column(c.table, c.tableColumn);
    return info ? info->type : QString();
}

QString PgStatement::originTable(int i) const {
    const Column& c = columns_[size_t(i)];
    const auto* info = conn_->column(c.table, c.tableColumn);
    return info ? info->table : QString();
}

QString PgStatement::originName(int i) const {
    const Column& c = columns_[size_t(i)];
    const auto* info = conn_->column(c.table, c.tableColumn);
    return info ? info->name : QString();
}

bool PgStatement::isNull(int i) const {
    // With no result or before the first row each value reads as null, so the getters give 0 or
    // empty.
    return !result_ || row_ < 0 || PQgetisnull(result_, row_, columns_[size_t(i)].raw);
}

const char* PgStatement::cell(int i) const {
    // Precondition: a current row exists; the pointer lives as long as the current result.
    return PQgetvalue(result_, row_, columns_[size_t(i)].raw);
}

ValueType PgStatement::type(int i) const {
    if (isNull(i)) return ValueType::Null;
    switch (columns_[size_t(i)].type) {
    case kBool:
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return ValueType::Integer;
    case kFloat4:
    case kFloat8:
        return ValueType::Float;
    case kNumeric:
        // A numeric's text with a point, an exponent or N (NaN) is a float: "12.50" is Float, "12"
        // is Integer.
        return std::strpbrk(cell(i), ".eEN") ? ValueType::Float : ValueType::Integer;
    case kBytea:
        return ValueType::Blob;
    default:
        return ValueType::Text;
    }
}

qint64 PgStatement::intValue(int i) const {
    if (isNull(i)) return 0;
    const char* v = cell(i);
    // A boolean arrives as "t" or "f".
    if (columns_[size_t(i)].type == kBool) return *v == 't' ? 1 : 0;
    // Text with a point or exponent is parsed as a double and truncated: "2.9" gives 2.
    if (std::strpbrk(v, ".eE")) return qint64(std::strtod(v, nullptr));
    return std::strtoll(v, nullptr, 10);
}

double PgStatement::floatValue(int i) const {
    return isNull(i) ? 0.0 : std::strtod(cell(i), nullptr);
}

QString PgStatement::textValue(int i) const {
    // Takes the bytes by the cell's own kind, so a bytea column's text comes from its decoded
    // bytes rather than its hex.
    const QByteArrayView b = bytes(i, type(i));
    return QString::fromUtf8(b);
}

QByteArray PgStatement::rawText(int i) const {
    // Always the server's text form, which for bytea is the hex text.
    return bytes(i, ValueType::Text).toByteArray();
}

QByteArrayView PgStatement::bytes(int i, ValueType type) const {
    if (isNull(i)) return {};
    const int raw = columns_[size_t(i)].raw;
    if (type == ValueType::Blob && columns_[size_t(i)].type == kBytea) {
        // Decoding is cached per column for the current row only; the returned view lasts until
        // the next step or result change.
        if (decodedRow_[size_t(i)] != row_) {
            const char* v = PQgetvalue(result_, row_, raw);
            const int n = PQgetlength(result_, row_, raw);
            // Hex form: "\x4142" gives "AB"; any other form is copied as sent.
            decoded_[size_t(i)] = n >= 2 && v[0] == '\\' && v[1] == 'x'
                                      ? QByteArray::fromHex(QByteArray::fromRawData(v + 2, n - 2))
                                      : QByteArray(v, n);
            decodedRow_[size_t(i)] = row_;
        }
        return QByteArrayView(decoded_[size_t(i)]);
    }
    return QByteArrayView(PQgetvalue(result_, row_, raw), PQgetlength(result_, row_, raw));
}

QByteArray PgStatement::blobValue(int i) const {
    return bytes(i, ValueType::Blob).toByteArray();
}

// One CREATE TABLE ... AS: the server may read the source with parallel workers, which it never
// does for an INSERT ... SELECT (the statistics' grouped reads took nearly twice psql's time). The
// row key is numbered in the same statement and then made the key new rows continue from.
int PgStatement::copyInto(const QString& table, TableScope scope) {
    QStringList picks, aliases;
    QSet<QString> used;
    // Every raw column gets an alias c0, c1, ..., the hidden row key included, so duplicate or odd
    // source names cannot clash inside the wrapper.
    for (int i = 0; i < rawCount_; ++i)
        aliases << QStringLiteral("c%1").arg(i);
    for (size_t i = 0; i < columns_.size(); ++i) {
        const Column& c = columns_[i];
        QString unique = c.name;
        // Names are made unique without regard to case and kept off the row key: two columns
        // "name" become "name" and "name:1".
        for (int k = 1; used.contains(unique.toLower()) || unique == QLatin1String(pg::kRowKey); ++k)
            unique = c.name + QLatin1Char(':') + QString::number(k);
        used.insert(unique.toLower());
        // Cast to the source column's declared type where there is one, else to the kind its type
        // number maps to.
        const auto* info = conn_->column(c.table, c.tableColumn);
        picks << QStringLiteral("s.c%1::%2 AS %3")
                     .arg(c.raw)
                     .arg(info ? info->type : serverTypeName(c.type), quoted(unique));
    }
    const QString key = quoted(QString::fromLatin1(pg::kRowKey));
    picks << QStringLiteral("row_number() OVER () AS ") + key;
    // The session's tables live in its own schema, which no other connection (our reader included)
    // sees or locks: naming it keeps a shared table of the same name out of reach.
    const bool session = scope == TableScope::Session;
    const QString target = session ? QStringLiteral("pg_temp.") + table : table;
    // A shared table is dropped and made anew, which would wait on the reader's locks, so those
    // are let go first.
    if (!session) conn_->quietReader();
    PQclear(conn_->run("DROP TABLE IF EXISTS " + target.toUtf8()));
    const QByteArray make = QStringLiteral("CREATE %1TABLE %2 AS SELECT %3 FROM (%4) AS s(%5)")
                                .arg(session ? QStringLiteral("TEMP ") : QString(), table,
                                     picks.join(QLatin1Char(',')), tr_.sql, aliases.join(QLatin1Char(',')))
                                .toUtf8();
    PGresult* r = conn_->run(make, values_, binary_);
    const int rows = std::atoi(PQcmdTuples(r));
    PQclear(r);
    // The key continues after the copied rows: 250 rows give START WITH 251.
    PQclear(conn_->run(QStringLiteral("ALTER TABLE %1 ADD PRIMARY KEY (%2), ALTER COLUMN %2 ADD GENERATED BY "
                                      "DEFAULT AS IDENTITY (START WITH %3)")
                           .arg(target, key)
                           .arg(qint64(rows) + 1)
                           .toUtf8()));
    if (session) {
        // The table arrives quoted; quotes are stripped and doubled quotes undone before the
        // lower-case name is kept for readsSessionTable.
        QString name = table.mid(1, table.size() - 2);
        name.replace(QLatin1String("\"\""), QLatin1String("\""));
        conn_->sessionTables_.insert(name.toLower());
    }
    conn_->changes_ = rows;
    conn_->totalChanges_ += rows;
    // The new table and its columns must be in names_ before later statements are translated.
    conn_->refreshNames();
    return rows;
}

} // namespace db
