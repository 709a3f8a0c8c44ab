#include "platform/db/sqliteengine.h"
#include "platform/db/enginetext.h"
#include "platform/db/sqlerror.h"
#include "platform/text/gbkorder.h"

#include <QHash>
#include <QSet>
#include <sqlite3.h>

namespace db {

namespace {
QString errorText(sqlite3* db, const QString& statement = QString()) {
    return sqliteFailure(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)), statement);
}

// gbk_order(x): a text's GBK sort key as bytes, any other value as it is; the server has its own.
void gbkOrder(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray key = text::gbkSortBytes(text, sqlite3_value_bytes(argv[0]));
    sqlite3_result_blob(ctx, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

int compareGbk(void*, int aSize, const void* a, int bSize, const void* b) {
    return text::compareGbk(static_cast<const char*>(a), aSize, static_cast<const char*>(b), bSize);
}

// What the engine leaves after the first statement: true when it holds only blanks, semicolons and
// comments. Anything else would be dropped without a word, so it is refused instead.
bool onlyBlanks(const char* p, const char* end) {
    while (p < end) {
        if (*p == ';' || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') {
            ++p;
        } else if (p + 1 < end && p[0] == '-' && p[1] == '-') {
            while (p < end && *p != '\n')
                ++p;
        } else if (p + 1 < end && p[0] == '/' && p[1] == '*') {
            p += 2;
            while (p + 1 < end && !(p[0] == '*' && p[1] == '/'))
                ++p;
            p = p + 1 < end ? p + 2 : end;
        } else {
            return false;
        }
    }
    return true;
}
} // namespace

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(st_);
}

void SqliteStatement::check(int rc) const {
    if (rc != SQLITE_OK) throw SqlError(errorText(db_));
}

int SqliteStatement::parameterCount() const {
    return sqlite3_bind_parameter_count(st_);
}

QString SqliteStatement::parameterName(int index) const {
    const char* n = sqlite3_bind_parameter_name(st_, index);
    return n ? QString::fromUtf8(n) : QString();
}

void SqliteStatement::bind(int index, const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        check(sqlite3_bind_null(st_, index));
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
        check(sqlite3_bind_int64(st_, index, value.toLongLong()));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        check(sqlite3_bind_double(st_, index, value.toDouble()));
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        check(sqlite3_bind_blob64(st_, index, b.constData(), quint64(b.size()), SQLITE_TRANSIENT));
        break;
    }
    default: {
        const QByteArray t = value.toString().toUtf8();
        check(
            sqlite3_bind_text64(st_, index, t.constData(), quint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8));
    }
    }
}

void SqliteStatement::bindFrom(int index, const Statement& source, int column) {
    const auto* same = dynamic_cast<const SqliteStatement*>(&source);
    if (!same) {
        Statement::bindFrom(index, source, column);
        return;
    }
    check(sqlite3_bind_value(st_, index, sqlite3_column_value(same->st_, column)));
}

void SqliteStatement::clearBindings() {
    sqlite3_clear_bindings(st_);
}

bool SqliteStatement::step() {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    const QString msg = errorText(db_, QString::fromUtf8(sqlite3_sql(st_)));
    sqlite3_reset(st_);
    throw SqlError(msg);
}

void SqliteStatement::reset() {
    sqlite3_reset(st_);
}
bool SqliteStatement::isBusy() const {
    return sqlite3_stmt_busy(st_) != 0;
}
int SqliteStatement::columnCount() const {
    return sqlite3_column_count(st_);
}
QString SqliteStatement::columnName(int i) const {
    return QString::fromUtf8(sqlite3_column_name(st_, i));
}

QString SqliteStatement::declaredType(int i) const {
    const char* t = sqlite3_column_decltype(st_, i);
    return t ? QString::fromUtf8(t) : QString();
}

QString SqliteStatement::originTable(int i) const {
    const char* t = sqlite3_column_table_name(st_, i);
    return t ? QString::fromUtf8(t) : QString();
}

QString SqliteStatement::originName(int i) const {
    const char* t = sqlite3_column_origin_name(st_, i);
    return t ? QString::fromUtf8(t) : QString();
}

ValueType SqliteStatement::type(int i) const {
    switch (sqlite3_column_type(st_, i)) {
    case SQLITE_INTEGER:
        return ValueType::Integer;
    case SQLITE_FLOAT:
        return ValueType::Float;
    case SQLITE_TEXT:
        return ValueType::Text;
    case SQLITE_BLOB:
        return ValueType::Blob;
    default:
        return ValueType::Null;
    }
}

qint64 SqliteStatement::intValue(int i) const {
    return sqlite3_column_int64(st_, i);
}
double SqliteStatement::floatValue(int i) const {
    return sqlite3_column_double(st_, i);
}

QString SqliteStatement::textValue(int i) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
    return QString::fromUtf8(p, sqlite3_column_bytes(st_, i));
}

QByteArray SqliteStatement::rawText(int i) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
    return QByteArray(p, sqlite3_column_bytes(st_, i));
}

QByteArray SqliteStatement::blobValue(int i) const {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(st_, i));
    return QByteArray(p, sqlite3_column_bytes(st_, i));
}

QByteArrayView SqliteStatement::bytes(int i, ValueType type) const {
    const void* p = type == ValueType::Blob ? sqlite3_column_blob(st_, i)
                                            : static_cast<const void*>(sqlite3_column_text(st_, i));
    return QByteArrayView(static_cast<const char*>(p), sqlite3_column_bytes(st_, i));
}

QVariant SqliteStatement::value(int i) const {
    switch (type(i)) {
    case ValueType::Integer:
        return QVariant(intValue(i));
    case ValueType::Float:
        return QVariant(floatValue(i));
    case ValueType::Text:
        return QVariant(textValue(i));
    case ValueType::Blob:
        return QVariant(blobValue(i));
    default:
        return QVariant();
    }
}

bool SqliteStatement::readOnly() const {
    return sqlite3_stmt_readonly(st_) != 0;
}
QString SqliteStatement::sql() const {
    return QString::fromUtf8(sqlite3_sql(st_));
}

SqliteConnection::SqliteConnection(const QString& path, bool create, bool readOnly) : path_(path) {
    // One thread uses a connection; without the engine's own lock on every call a long result reads
    // in a fraction of the time.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX |
                      (create && !readOnly ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = sqliteFailure(rc, db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString());
        sqlite3_close(db_);
        db_ = nullptr;
        throw SqlError(QStringLiteral("无法打开数据库文件 %1\n%2").arg(path, msg), rc);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 5000);
    // Text sorts as the clerks' files always sorted it: ORDER BY gbk_order(姓名). The collation
    // stays for files whose own definitions name it.
    sqlite3_create_collation_v2(db_, "GBK", SQLITE_UTF8, nullptr, &compareGbk, nullptr);
    sqlite3_create_function_v2(db_, "gbk_order", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                               nullptr, &gbkOrder, nullptr, nullptr, nullptr);
    if (!readOnly) {
        // A new file keeps its freed pages apart so they can be given back (releaseFreeSpace); the
        // mode can only be chosen before the first table is made. A file made without it needs a
        // VACUUM to switch (bak --compact).
        try {
            auto st = prepare(QStringLiteral("PRAGMA page_count"));
            const bool empty = st->step() && st->intValue(0) == 0;
            st.reset();
            if (empty) execScript(QStringLiteral("PRAGMA auto_vacuum = INCREMENTAL"));
        } catch (const SqlError&) {
            // Not a database at all: the first statement says so.
        }
    }
}

SqliteConnection::~SqliteConnection() {
    sqlite3_close_v2(db_);
}

std::unique_ptr<Statement> SqliteConnection::prepare(const QString& sql) {
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &st, &tail);
    if (rc != SQLITE_OK) throw SqlError(errorText(db_, sql));
    if (!st) throw SqlError(QStringLiteral("没有要执行的语句，本次操作没有完成。"));
    auto statement = std::unique_ptr<Statement>(new SqliteStatement(db_, st));
    if (tail && !onlyBlanks(tail, text.constData() + text.size()))
        throw SqlError(QStringLiteral("一次只能执行一条语句，输入的文字含有多条，本次操作没有完成。\n") +
                       detailLine(sql.trimmed()));
    return statement;
}

void SqliteConnection::execScript(const QString& sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg =
            sqliteFailure(rc, err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errmsg(db_)), sql);
        sqlite3_free(err);
        throw SqlError(msg, rc);
    }
}

void SqliteConnection::backupTo(const QString& target) {
    SqliteConnection copy(target, true);
    sqlite3_backup* b = sqlite3_backup_init(copy.db_, "main", db_, "main");
    if (!b) throw SqlError(errorText(copy.db_), sqlite3_extended_errcode(copy.db_));
    // All pages in one step: the source stays in one read transaction, so the copy is one snapshot
    // however much the other connections write meanwhile (under WAL they are not held up).
    int rc = SQLITE_OK;
    for (int tries = 0; tries < 100; ++tries) {
        rc = sqlite3_backup_step(b, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
        sqlite3_sleep(50);
    }
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) throw SqlError(sqliteFailure(rc, QString::fromUtf8(sqlite3_errstr(rc))), rc);
    copy.execScript(QStringLiteral("PRAGMA journal_mode = DELETE;"));
}

qint64 SqliteConnection::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(db_);
}
int SqliteConnection::changes() const {
    return sqlite3_changes(db_);
}
qint64 SqliteConnection::totalChanges() const {
    return sqlite3_total_changes64(db_);
}

// The file's data version moves whenever another connection (another copy of the program) commits
// a change; the engine cannot say to which table.
QStringList SqliteConnection::changedByOthers() {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA data_version", -1, &st, nullptr) != SQLITE_OK) return {};
    const qint64 version = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    if (version < 0) return {};
    const bool changed = dataVersion_ >= 0 && version != dataVersion_;
    dataVersion_ = version;
    return changed ? QStringList{QStringLiteral("*")} : QStringList();
}

bool SqliteConnection::inTransaction() const {
    return sqlite3_get_autocommit(db_) == 0;
}

QStringList SqliteConnection::tableNames() {
    QStringList out;
    auto st = prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    while (st->step())
        out << st->textValue(0);
    return out;
}

QString SqliteConnection::canonicalTableName(const QString& table) {
    // The session's own table first: it is the one the name stands for.
    auto st = prepare(QStringLiteral(
        "SELECT name FROM (SELECT name, 0 AS k FROM sqlite_temp_master WHERE type IN ('table','view') AND "
        "lower(name) = lower(?1) UNION ALL SELECT name, 1 FROM sqlite_master WHERE type IN ('table','view') "
        "AND lower(name) = lower(?1)) ORDER BY k LIMIT 1"));
    st->bind(1, table);
    return st->step() ? st->textValue(0) : QString();
}

QStringList SqliteConnection::columnNames(const QString& canonicalTable) {
    QStringList out;
    auto st = prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    st->bind(1, canonicalTable);
    while (st->step())
        out << st->textValue(0);
    return out;
}

// A transaction that writes shared tables takes the file's write lock at once (a later upgrade could
// fail half-way); one that writes only temporary tables needs none, and leaves the other copies free.
void SqliteConnection::beginTransaction(TableScope writes) {
    execScript(writes == TableScope::Session ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
}

std::unique_ptr<SqliteConnection> SqliteConnection::openProgramFile(const QString& path, bool create) {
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
    return conn;
}

int SqliteConnection::bulkLoad(const QString& table, const QStringList& columns, Statement& source) {
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    auto insert = prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    int rows = 0;
    while (source.step()) {
        insert->reset();
        for (int i = 0; i < columns.size(); ++i)
            insert->bind(i + 1, source.value(i));
        insert->step();
        ++rows;
    }
    return rows;
}

namespace {
QString quoted(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// The definition of a new table: each column with its kind (none for one not known yet).
QString tableDefinition(const QString& table, const QStringList& names, const QStringList& types,
                        bool temporary) {
    QStringList defs;
    for (int i = 0; i < names.size(); ++i)
        defs << (quoted(names[i]) + (types[i].isEmpty() ? QString() : QLatin1Char(' ') + types[i]));
    return QStringLiteral("CREATE %1TABLE %2 (%3)")
        .arg(temporary ? QStringLiteral("TEMP ") : QString(), table, defs.join(QStringLiteral(", ")));
}
} // namespace

// While tables are made from selects, the file is read through a memory map. A grouped select
// walks an index and fetches each row's page at random: read one call at a time, every fetch copies
// 4 KB out of the system's cache, and that copying was half the time of the statistics. The map
// lasts to the end of the transaction (the statistics make four tables in one), so that its pages
// are not faulted in anew for each, and is given up then: plain reads keep their small resident
// memory. Without the map the same pages are read the ordinary way, so a refusal is no failure.
void SqliteConnection::mapReads(bool on) {
    constexpr qint64 kMapBytes = qint64(1) << 30; // a larger file is mapped this far
    if (mapped_ == on) return;
    sqlite3_exec(db_, QByteArray("PRAGMA mmap_size = " + QByteArray::number(on ? kMapBytes : 0)).constData(),
                 nullptr, nullptr, nullptr);
    mapped_ = on;
}

// The kinds of computed columns are read from the rows written, not from a trial run: a grouped
// statement would otherwise do all its work twice.
// A session table is a temporary one: the engine keeps it apart from the file (no other copy of the
// program sees it or waits for it) and looks a name up there first.
int SqliteConnection::replaceTable(const QString& name, const QString& select,
                                   const std::function<void(Statement&)>& bind, TableScope scope) {
    mapReads(true);
    struct Unmap {
        SqliteConnection& c;
        ~Unmap() {
            if (!c.inTransaction()) c.mapReads(false);
        }
    } unmap{*this};
    QStringList names, types;
    {
        auto st = prepare(select);
        QSet<QString> used;
        for (int i = 0; i < st->columnCount(); ++i) {
            const QString column = st->columnName(i);
            QString unique = column;
            for (int k = 1; used.contains(unique.toLower()); ++k)
                unique = column + QLatin1Char(':') + QString::number(k);
            used.insert(unique.toLower());
            names << unique;
            types << st->declaredType(i);
        }
    }
    const bool session = scope == TableScope::Session;
    const QString schema = session ? QStringLiteral("temp.") : QString();
    const QString table = schema + quoted(name);
    execScript(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
    execScript(tableDefinition(table, names, types, session));
    auto ins = prepare(QStringLiteral("INSERT INTO %1 %2").arg(table, select));
    bind(*ins);
    while (ins->step()) {
    }
    const int rows = changes();
    ins.reset();
    if (rows == 0 || !types.contains(QString())) return rows;
    QStringList probes;
    for (const QString& n : names)
        probes << QStringLiteral("typeof(%1)").arg(quoted(n));
    bool learned = false;
    {
        static const QHash<QString, QString> kinds{{QStringLiteral("integer"), QStringLiteral("INTEGER")},
                                                   {QStringLiteral("real"), QStringLiteral("REAL")},
                                                   {QStringLiteral("text"), QStringLiteral("TEXT")},
                                                   {QStringLiteral("blob"), QStringLiteral("BLOB")}};
        auto first =
            prepare(QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(probes.join(QLatin1Char(',')), table));
        first->step();
        for (int i = 0; i < names.size(); ++i) {
            if (!types[i].isEmpty()) continue;
            types[i] = kinds.value(first->textValue(i));
            learned = learned || !types[i].isEmpty();
        }
    }
    if (learned) {
        const QString typed = schema + quoted(name + QStringLiteral("__typed"));
        execScript(QStringLiteral("DROP TABLE IF EXISTS %1").arg(typed));
        execScript(tableDefinition(typed, names, types, session));
        execScript(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(typed, table));
        execScript(QStringLiteral("DROP TABLE %1").arg(table));
        execScript(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(typed, quoted(name)));
    }
    return rows;
}

void SqliteConnection::releaseFreeSpace(bool all) {
    // A picture of a few hundred kilobytes is worth a truncation; a row's odd freed page is not.
    constexpr qint64 kWorthIt = 1024 * 1024;
    if (inTransaction()) return;
    mapReads(false);
    try {
        auto number = [this](const char* pragma) {
            auto st = prepare(QString::fromLatin1(pragma));
            return st->step() ? st->intValue(0) : 0;
        };
        if (autoVacuum_ < 0) autoVacuum_ = int(number("PRAGMA auto_vacuum"));
        if (autoVacuum_ != 2) return; // 2: incremental
        const qint64 free = number("PRAGMA freelist_count");
        if (free == 0 || (!all && free * number("PRAGMA page_size") < kWorthIt)) return;
        execScript(QStringLiteral("PRAGMA incremental_vacuum"));
    } catch (const SqlError&) {
        // Busy with another copy of the program, say: the pages stay free for later writes.
    }
}

} // namespace db
