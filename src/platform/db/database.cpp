#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/enginetext.h"
#include "platform/db/pgengine.h"
#include "platform/db/sqliteengine.h"
#include "platform/db/sqltokens.h"

#include <QFileInfo>
#include <QTimer>

namespace db {

namespace {
QSet<Database*>& openDatabases() {
    static QSet<Database*> all;
    return all;
}
} // namespace

Database::Database(QObject* parent) : QObject(parent) {
    openDatabases().insert(this);
}

Database::~Database() {
    openDatabases().remove(this);
    close();
}

void Database::checkOthersEverywhere() {
    const auto all = openDatabases();
    for (Database* db : all) {
        if (!openDatabases().contains(db)) continue;
        try {
            db->checkOthers();
        } catch (const SqlError&) {
            // Out of reach: the clerk's next action says so.
        }
    }
}

void Database::open(const QString& path, bool create) {
    close();
    conn_ = SqliteConnection::openProgramFile(path, create);
    path_ = path;
    depth_ = 0;
    startWatching();
}

void Database::openServer(const QString& conninfo) {
    close();
    auto conn = std::make_unique<PgConnection>(conninfo);
    conn->onReconnected = [this] { connectionRenewed(); };
    conn_ = std::move(conn);
    path_ = conn_->path();
    depth_ = 0;
    startWatching();
}

Engine Database::engine() const {
    return conn_ ? conn_->engine() : Engine::Embedded;
}

void Database::close() {
    for (Dataset* ds : datasets_)
        ds->dropPendingRead();
    if (conn_) conn_->releaseFreeSpace(true);
    conn_.reset();
    depth_ = 0;
    if (watch_) watch_->stop();
    changed_.clear();
    unannounced_.clear();
    seenChanges_ = -1;
}

Connection& Database::connection() {
    if (!conn_) throw SqlError(QStringLiteral("数据库没有打开"));
    return *conn_;
}

Connection& Database::ready() {
    Connection& c = connection();
    // Inside a transaction a connection made anew would run the rest of it outside one.
    if (depth_ == 0) c.reconnectIfLost();
    return c;
}

void Database::connectionRenewed() {
    const auto list = datasets_;
    for (Dataset* ds : list)
        ds->connectionRenewed();
}

void Database::bindAll(Statement& st, const Params& params) {
    const int n = st.parameterCount();
    for (int i = 1; i <= n; ++i) {
        const QString name = st.parameterName(i);
        const QString key = name.mid(1);
        if (name.isEmpty() || !params.contains(key))
            throw SqlError(QStringLiteral("参数 %1 没有值").arg(name.isEmpty() ? QString::number(i) : name));
        st.bind(i, params.value(key));
    }
}

std::unique_ptr<Statement> Database::prepare(const QString& sql, const Params& params) {
    auto st = ready().prepare(sql);
    bindAll(*st, params);
    noteStatement(sql);
    return st;
}

// ---- Changes

namespace {
// The table a statement writes to: "" when it writes none, "*" when it cannot be told.
QString writtenTable(const QString& sql) {
    int at = 0;
    while (at < sql.size() && sql.at(at).isSpace())
        ++at;
    const QString head = sql.mid(at, 7).toLower();
    static const char* const writes[] = {"insert", "replace", "update", "delete",
                                         "drop",   "create",  "alter",  "with"};
    bool writing = false;
    for (const char* w : writes)
        writing = writing || head.startsWith(QLatin1String(w));
    if (!writing && !head.startsWith(QLatin1String("--")) && !head.startsWith(QLatin1String("/*"))) return {};
    std::vector<const sql::Token*> t;
    const std::vector<sql::Token> all = sql::tokenize(sql);
    for (const sql::Token& token : all)
        if (!token.blank()) t.push_back(&token);
    if (t.empty()) return {};
    size_t i = 1;
    auto skip = [&](const char* word) {
        if (i < t.size() && t[i]->is(word)) {
            ++i;
            return true;
        }
        return false;
    };
    auto nameHere = [&]() -> QString {
        if (i >= t.size() || (t[i]->kind != sql::Kind::Word && t[i]->kind != sql::Kind::Quoted))
            return QStringLiteral("*");
        // schema.table: the table
        if (i + 2 < t.size() && t[i + 1]->isPunct(".")) return t[i + 2]->name();
        return t[i]->name();
    };
    const sql::Token& first = *t[0];
    if (first.is("insert") || first.is("replace")) {
        if (skip("or")) ++i;
        skip("into");
        return nameHere();
    }
    if (first.is("update")) {
        if (skip("or")) ++i;
        return nameHere();
    }
    if (first.is("delete")) {
        skip("from");
        return nameHere();
    }
    if (first.is("drop") || first.is("create") || first.is("alter")) {
        skip("temp") || skip("temporary");
        skip("unique");
        if (!skip("table")) return {}; // an index, a view, a trigger: no rows change
        if (skip("if")) {
            skip("not");
            skip("exists");
        }
        return nameHere();
    }
    // WITH … or a statement after a comment: whatever it writes, if anything.
    for (const sql::Token* k : t)
        if (k->is("insert") || k->is("update") || k->is("delete") || k->is("replace"))
            return QStringLiteral("*");
    return {};
}

// Outside a transaction: the tables written since the last time are told to the others.
void announceWritten(Connection& conn, QSet<QString>& unannounced) {
    if (unannounced.isEmpty()) return;
    const QStringList tables(unannounced.begin(), unannounced.end());
    unannounced.clear();
    try {
        conn.announce(tables);
    } catch (const SqlError&) {
        // The server went away: the others notice when it comes back (they read everything then).
    }
}
} // namespace

void Database::noteStatement(const QString& sql) {
    const QString table = writtenTable(sql);
    if (!table.isEmpty()) noteWrite(table);
}

void Database::noteWrite(const QString& table) {
    const QString key = table.isEmpty() ? QStringLiteral("*") : table.toLower();
    changed_[key].insert(writer_);
    unannounced_.insert(key);
    flushLater();
}

void Database::flushLater() {
    if (flushQueued_) return;
    flushQueued_ = true;
    QTimer::singleShot(0, this, &Database::flushChanges);
}

// Once the write is over: the others are told, then every dataset that reads a changed table.
void Database::flushChanges() {
    flushQueued_ = false;
    if (!conn_) {
        changed_.clear();
        unannounced_.clear();
        return;
    }
    if (depth_ > 0) return; // the end of the transaction comes back here
    const qint64 total = conn_->totalChanges();
    // Rows written past the kit (a statement prepared on the connection itself): which table is not
    // known, so every list reads again.
    if (total >= 0 && seenChanges_ >= 0 && total != seenChanges_ && changed_.isEmpty())
        changed_[QStringLiteral("*")].insert(nullptr);
    seenChanges_ = total;
    announceWritten(*conn_, unannounced_);
    if (changed_.isEmpty()) return;
    const Changes changes = changed_;
    changed_.clear();
    const auto list = datasets_;
    for (Dataset* ds : list)
        if (datasets_.contains(ds)) ds->tablesChanged(changes);
    emit dataChanged();
}

void Database::checkOthers() {
    if (!conn_ || depth_ > 0) return;
    const QStringList tables = conn_->changedByOthers();
    if (tables.isEmpty()) return;
    for (const QString& t : tables)
        changed_[t].insert(nullptr);
    flushChanges();
}

void Database::setWatchInterval(int ms) {
    watchMs_ = ms;
    if (watch_) watch_->setInterval(ms);
}

void Database::startWatching() {
    seenChanges_ = conn_ ? conn_->totalChanges() : -1;
    if (!watch_) {
        watch_ = new QTimer(this);
        connect(watch_, &QTimer::timeout, this, [this] {
            if (!Dataset::mayReadAgain()) return;
            try {
                checkOthers();
            } catch (const SqlError&) {
                // Out of reach: the clerk's next action says so.
            }
        });
    }
    watch_->setInterval(watchMs_);
    watch_->start();
    try {
        conn_->changedByOthers(); // starts counting (and listening)
    } catch (const SqlError&) {
    }
}

qint64 Database::lastInsertRowId() const {
    return conn_ ? conn_->lastInsertRowId() : 0;
}

int Database::exec(const QString& sql, const Params& params) {
    const MakeTable mt = parseMakeTable(sql);
    ready();
    finishPendingReads();
    if (mt.matched) return makeTable(mt, params);
    auto st = prepare(sql, params);
    while (st->step()) {
    }
    const int changed = connection().changes();
    st.reset();
    if (depth_ == 0) {
        conn_->releaseFreeSpace(false);
        // Committed already: the others are told now, not once control is back in the event loop.
        announceWritten(*conn_, unannounced_);
    }
    return changed;
}

QVariant Database::scalar(const QString& sql, const Params& params) {
    auto st = prepare(sql, params);
    if (!st->step()) return QVariant();
    return st->value(0);
}

// "SELECT list INTO [TEMP[ORARY] [TABLE]] t FROM rest" and "CREATE [TEMP[ORARY]] TABLE t AS SELECT ...".
Database::MakeTable Database::parseMakeTable(const QString& sql) {
    MakeTable mt;
    const std::vector<sql::Token> all = sql::tokenize(sql);
    std::vector<const sql::Token*> t; // the tokens that are not blanks
    for (const sql::Token& token : all)
        if (!token.blank()) t.push_back(&token);
    auto nameAt = [&](size_t i) {
        return i < t.size() && (t[i]->kind == sql::Kind::Word || t[i]->kind == sql::Kind::Quoted);
    };
    auto temporaryAt = [&](size_t i) { return i < t.size() && (t[i]->is("temp") || t[i]->is("temporary")); };
    if (t.size() > 4 && t[0]->is("create")) {
        size_t i = 1;
        const bool temporary = temporaryAt(i);
        if (temporary) ++i;
        if (i + 3 < t.size() && t[i]->is("table") && nameAt(i + 1) && t[i + 2]->is("as") &&
            t[i + 3]->is("select")) {
            mt.matched = true;
            mt.table = t[i + 1]->name();
            mt.select = sql.mid(t[i + 3]->pos);
            mt.scope = temporary ? TableScope::Session : TableScope::Shared;
        }
        return mt;
    }
    if (t.empty() || !t[0]->is("select")) return mt;
    // A top-level INTO (outside parentheses) before the first top-level FROM.
    int depth = 0;
    for (size_t i = 1; i < t.size(); ++i) {
        depth += t[i]->isPunct("(") - t[i]->isPunct(")");
        if (depth != 0) continue;
        if (t[i]->is("from")) break;
        if (!t[i]->is("into")) continue;
        size_t at = i + 1;
        // "into temp" alone names a table temp; "into temp t" makes t the session's own.
        const bool temporary = temporaryAt(at) && nameAt(at + 1) && !t[at + 1]->is("from");
        if (temporary) {
            ++at;
            if (t[at]->is("table") && nameAt(at + 1) && !t[at + 1]->is("from")) ++at;
        }
        if (!nameAt(at)) break;
        mt.matched = true;
        mt.table = t[at]->name();
        mt.select = sql.left(t[i]->pos) + (at + 1 < t.size() ? sql.mid(t[at + 1]->pos) : QString());
        mt.scope = temporary ? TableScope::Session : TableScope::Shared;
        break;
    }
    return mt;
}

// The new table keeps the declared types of the columns it copies, so a memo stays a memo and an
// image an image.
int Database::makeTable(const MakeTable& mt, const Params& params) {
    Transaction tx(*this, mt.scope);
    noteWrite(mt.table);
    const int rows = connection().replaceTable(
        mt.table, mt.select, [&](Statement& st) { bindAll(st, params); }, mt.scope);
    tx.commit();
    emit tableReplaced(mt.table);
    return rows;
}

QStringList Database::tableNames() {
    return ready().tableNames();
}

QString Database::canonicalTableName(const QString& table) {
    return ready().canonicalTableName(table);
}

bool Database::tableExists(const QString& table) {
    return !canonicalTableName(table).isEmpty();
}

QStringList Database::columnNames(const QString& table) {
    const QString name = canonicalTableName(table);
    if (name.isEmpty()) throw SqlError(QStringLiteral("表 %1 不存在").arg(tableTitle(table)));
    return connection().columnNames(name);
}

QString Database::checkedColumn(const QString& table, const QString& column) {
    const QString wanted = column.trimmed();
    for (const QString& c : columnNames(table))
        if (c.compare(wanted, Qt::CaseInsensitive) == 0) return quoteIdentifier(c);
    throw SqlError(QStringLiteral("字段“%1”不在表 %2 中").arg(wanted, tableTitle(table)));
}

QString Database::quoteIdentifier(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString Database::quoteLiteral(const QString& value) {
    QString v = value;
    v.replace(QLatin1Char('\''), QLatin1String("''"));
    // The engine reads a statement only up to a NUL: one inside the text goes in as char(0), joined
    // to the parts around it, so that the value stays whole and the statement stays readable.
    v.replace(QChar(0), QLatin1String("' || char(0) || '"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

void Database::begin(TableScope writes) {
    ready();
    finishPendingReads();
    if (depth_ == 0)
        connection().beginTransaction(writes);
    else
        connection().execScript(QStringLiteral("SAVEPOINT sp%1").arg(depth_));
    ++depth_;
}

void Database::commit() {
    if (depth_ <= 0) throw SqlError(QStringLiteral("没有进行中的事务"));
    if (depth_ == 1 && !unannounced_.isEmpty()) {
        // Heard by the others when (and only if) the transaction commits. A failure here leaves the
        // transaction to be rolled back, never committed unannounced.
        connection().announce(QStringList(unannounced_.begin(), unannounced_.end()));
        unannounced_.clear();
    }
    --depth_;
    connection().execScript(depth_ == 0 ? QStringLiteral("COMMIT")
                                        : QStringLiteral("RELEASE sp%1").arg(depth_));
    if (depth_ == 0) {
        conn_->releaseFreeSpace(false);
        flushLater();
    }
}

void Database::rollback() {
    if (depth_ <= 0) return;
    --depth_;
    if (depth_ == 0) {
        unannounced_.clear(); // nothing changed for the others
        flushLater();         // this copy's lists may hold rows that were rolled back
        connection().execScript(QStringLiteral("ROLLBACK"));
    } else
        connection().execScript(QStringLiteral("ROLLBACK TO sp%1; RELEASE sp%1").arg(depth_));
}

void Database::registerDataset(Dataset* ds) {
    datasets_.insert(ds);
}
void Database::unregisterDataset(Dataset* ds) {
    datasets_.remove(ds);
}

void Database::finishPendingReads(const Dataset* except) {
    const auto list = datasets_;
    for (Dataset* ds : list)
        if (ds != except) ds->finishPendingRead();
}

} // namespace db
