#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/enginetext.h"
#include "platform/db/pgengine.h"
#include "platform/db/sqliteengine.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace db {

Database::Database(QObject* parent) : QObject(parent) {}

Database::~Database() { close(); }

void Database::open(const QString& path, bool create) {
    close();
    auto conn = std::make_unique<SqliteConnection>(path, create);
    try {
        // Must run before any statement is active, or the engine ignores it.
        conn->execScript(QStringLiteral("PRAGMA case_sensitive_like = ON;"));
        conn->execScript(QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA foreign_keys = OFF;"));
        auto st = conn->prepare(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        st->step();
    } catch (const SqlError& e) {
        throw SqlError(QStringLiteral("无法打开数据库文件 %1\n%2").arg(path, e.text()));
    }
    conn_ = std::move(conn);
    path_ = path;
    depth_ = 0;
}

void Database::openServer(const QString& conninfo) {
    close();
    auto conn = std::make_unique<PgConnection>(conninfo);
    conn->onReconnected = [this] { connectionRenewed(); };
    conn_ = std::move(conn);
    path_ = conn_->path();
    depth_ = 0;
}

Engine Database::engine() const { return conn_ ? conn_->engine() : Engine::Embedded; }

void Database::close() {
    for (Dataset* ds : datasets_) ds->dropPendingRead();
    if (conn_) conn_->releaseFreeSpace(true);
    conn_.reset();
    depth_ = 0;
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
    for (Dataset* ds : list) ds->connectionRenewed();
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
    return st;
}

qint64 Database::lastInsertRowId() const { return conn_ ? conn_->lastInsertRowId() : 0; }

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
    if (depth_ == 0) conn_->releaseFreeSpace(false);
    return changed;
}

QVariant Database::scalar(const QString& sql, const Params& params) {
    auto st = prepare(sql, params);
    if (!st->step()) return QVariant();
    return st->value(0);
}

// "SELECT list INTO t FROM rest" and "CREATE TABLE t AS SELECT ...".
Database::MakeTable Database::parseMakeTable(const QString& sql) {
    MakeTable mt;
    static const QRegularExpression ctas(
        QStringLiteral(R"RE(^\s*create\s+table\s+("[^"]+"|\[[^\]]+\]|[^\s(]+)\s+as\s+(select\b.*)$)RE"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    auto m = ctas.match(sql);
    if (m.hasMatch()) {
        mt.matched = true;
        mt.table = m.captured(1);
        mt.select = m.captured(2);
    } else {
        if (!QRegularExpression(QStringLiteral(R"RE(^\s*select\b)RE"), QRegularExpression::CaseInsensitiveOption)
                 .match(sql)
                 .hasMatch())
            return mt;
        // Find a top-level INTO (outside quotes and parentheses) before the first top-level FROM.
        int depth = 0;
        QChar quote;
        int intoAt = -1;
        for (int i = 0; i < sql.size(); ++i) {
            const QChar c = sql[i];
            if (!quote.isNull()) {
                if (c == quote) quote = QChar();
                continue;
            }
            if (c == '\'' || c == '"' || c == '`') {
                quote = c;
                continue;
            }
            if (c == '[') {
                quote = QChar(']');
                continue;
            }
            if (c == '(') ++depth;
            else if (c == ')') --depth;
            else if (depth == 0 && (i == 0 || (!sql[i - 1].isLetterOrNumber() && sql[i - 1] != '_'))) {
                const QString word = sql.mid(i, 5).toLower();
                auto boundary = [&](int len) {
                    return i + len >= sql.size() || !(sql[i + len].isLetterOrNumber() || sql[i + len] == '_');
                };
                if (word.startsWith(QLatin1String("from")) && boundary(4)) break;
                if (word.startsWith(QLatin1String("into")) && boundary(4)) {
                    intoAt = i;
                    break;
                }
            }
        }
        if (intoAt < 0) return mt;
        static const QRegularExpression target(
            QStringLiteral(R"RE(^into\s+("[^"]+"|\[[^\]]+\]|[^\s]+)\s+)RE"), QRegularExpression::CaseInsensitiveOption);
        auto t = target.match(sql.mid(intoAt));
        if (!t.hasMatch()) return mt;
        mt.matched = true;
        mt.table = t.captured(1);
        mt.select = sql.left(intoAt) + sql.mid(intoAt + t.capturedLength(0));
    }
    QString& name = mt.table;
    if ((name.startsWith('"') && name.endsWith('"')) || (name.startsWith('[') && name.endsWith(']')))
        name = name.mid(1, name.size() - 2);
    return mt;
}

// The new table keeps the declared types of the columns it copies, so a memo stays a memo and an
// image an image; computed columns take the type of their first value. That type is read from the rows
// written, not from a trial run: a grouped statement would otherwise do all its work twice.
int Database::makeTable(const MakeTable& mt, const Params& params) {
    Transaction tx(*this);
    if (engine() == Engine::Server) {
        // The server copies the rows and the columns' kinds in one statement of its own.
        const QString existing = canonicalTableName(mt.table);
        auto st = prepare(mt.select, params);
        const int rows = static_cast<PgStatement&>(*st).copyInto(quoteIdentifier(existing.isEmpty() ? mt.table : existing));
        st.reset();
        tx.commit();
        emit tableReplaced(mt.table);
        return rows;
    }
    QStringList names, types;
    {
        auto st = prepare(mt.select, params);
        QSet<QString> used;
        for (int i = 0; i < st->columnCount(); ++i) {
            const QString name = st->columnName(i);
            QString unique = name;
            for (int k = 1; used.contains(unique.toLower()); ++k)
                unique = name + QLatin1Char(':') + QString::number(k);
            used.insert(unique.toLower());
            names << unique;
            types << st->declaredType(i);
        }
    }
    auto definition = [&](const QString& table) {
        QStringList defs;
        for (int i = 0; i < names.size(); ++i)
            defs << (quoteIdentifier(names[i]) +
                     (types[i].isEmpty() ? QString() : QLatin1Char(' ') + types[i]));
        return QStringLiteral("CREATE TABLE %1 (%2)").arg(table, defs.join(QStringLiteral(", ")));
    };
    const QString table = quoteIdentifier(mt.table);
    connection().execScript(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
    connection().execScript(definition(table));
    auto ins = prepare(QStringLiteral("INSERT INTO %1 %2").arg(table, mt.select), params);
    while (ins->step()) {
    }
    const int rows = connection().changes();
    ins.reset();
    if (rows > 0 && types.contains(QString())) {
        QStringList probes;
        for (const QString& n : names)
            probes << QStringLiteral("typeof(%1)").arg(quoteIdentifier(n));
        bool learned = false;
        {
            auto first = prepare(QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(probes.join(','), table));
            first->step();
            for (int i = 0; i < names.size(); ++i) {
                if (!types[i].isEmpty()) continue;
                const QString kind = first->textValue(i);
                if (kind == QLatin1String("integer"))
                    types[i] = QStringLiteral("INTEGER");
                else if (kind == QLatin1String("real"))
                    types[i] = QStringLiteral("REAL");
                else if (kind == QLatin1String("text"))
                    types[i] = QStringLiteral("TEXT");
                else if (kind == QLatin1String("blob"))
                    types[i] = QStringLiteral("BLOB");
                learned = learned || !types[i].isEmpty();
            }
        }
        if (learned) {
            const QString typed = quoteIdentifier(mt.table + QStringLiteral("__typed"));
            connection().execScript(QStringLiteral("DROP TABLE IF EXISTS %1").arg(typed));
            connection().execScript(definition(typed));
            connection().execScript(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(typed, table));
            connection().execScript(QStringLiteral("DROP TABLE %1").arg(table));
            connection().execScript(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(typed, table));
        }
    }
    tx.commit();
    emit tableReplaced(mt.table);
    return rows;
}

QStringList Database::tableNames() { return ready().tableNames(); }

QString Database::canonicalTableName(const QString& table) { return ready().canonicalTableName(table); }

bool Database::tableExists(const QString& table) { return !canonicalTableName(table).isEmpty(); }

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

void Database::begin() {
    ready();
    finishPendingReads();
    if (depth_ == 0) connection().beginTransaction();
    else connection().execScript(QStringLiteral("SAVEPOINT sp%1").arg(depth_));
    ++depth_;
}

void Database::commit() {
    if (depth_ <= 0) throw SqlError(QStringLiteral("没有进行中的事务"));
    --depth_;
    connection().execScript(depth_ == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE sp%1").arg(depth_));
    if (depth_ == 0) conn_->releaseFreeSpace(false);
}

void Database::rollback() {
    if (depth_ <= 0) return;
    --depth_;
    if (depth_ == 0) connection().execScript(QStringLiteral("ROLLBACK"));
    else connection().execScript(QStringLiteral("ROLLBACK TO sp%1; RELEASE sp%1").arg(depth_));
}

void Database::registerDataset(Dataset* ds) { datasets_.insert(ds); }
void Database::unregisterDataset(Dataset* ds) { datasets_.remove(ds); }

void Database::finishPendingReads(const Dataset* except) {
    const auto list = datasets_;
    for (Dataset* ds : list)
        if (ds != except) ds->finishPendingRead();
}

} // namespace db
