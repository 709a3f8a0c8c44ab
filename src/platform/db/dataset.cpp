#include "platform/db/dataset.h"
#include "platform/db/enginetext.h"
#include "platform/db/sqltokens.h"

#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <cstring>

namespace db {

FieldKind kindFromDeclaredType(const QString& declared) {
    const QString t = declared.toUpper();
    if (t.isEmpty()) return FieldKind::Unknown;
    if (t.contains(QLatin1String("INT"))) return FieldKind::Integer;
    if (t.contains(QLatin1String("LONGTEXT")) || t.contains(QLatin1String("MEMO")) ||
        t.contains(QLatin1String("CLOB")))
        return FieldKind::Memo;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT"))) return FieldKind::Text;
    if (t.contains(QLatin1String("BLOB")) || t.contains(QLatin1String("IMAGE")) ||
        t == QLatin1String("BYTEA"))
        return FieldKind::Image;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
        t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("NUM")))
        return FieldKind::Float;
    return FieldKind::Unknown;
}

QVariant CellView::toVariant() const {
    switch (type) {
    case ValueType::Integer:
        return QVariant(integer);
    case ValueType::Float:
        return QVariant(real);
    case ValueType::Text:
        return QVariant(QString::fromUtf8(bytes));
    case ValueType::Blob:
        return QVariant(bytes.toByteArray());
    default:
        return QVariant();
    }
}

// ---- Field

bool Field::isNull() const {
    const QVariant v = ds_->bufferValue(index_);
    return !v.isValid() || v.isNull();
}
QVariant Field::value() const {
    return ds_->bufferValue(index_);
}
QString Field::asString() const {
    const QVariant v = value();
    if (!v.isValid() || v.isNull()) return QString();
    if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return v.toString();
}
qint64 Field::asInteger() const {
    return value().toLongLong();
}
double Field::asFloat() const {
    return value().toDouble();
}
QByteArray Field::asBytes() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
    return v.toString().toUtf8();
}
void Field::setValue(const QVariant& v) {
    ds_->setBufferValue(index_, v);
}

// ---- RowStore

namespace {
QString noDatabase() {
    return QStringLiteral("没有连接数据库，本次操作没有完成。请关闭窗口后重新打开再试。");
}

enum Tag : char { TNull = 0, TInt = 1, TFloat = 2, TText = 3, TBlob = 4 };

void putBytes(QByteArray& out, char tag, const QByteArray& b) {
    out.append(tag);
    const quint32 n = quint32(b.size());
    out.append(reinterpret_cast<const char*>(&n), sizeof n);
    out.append(b);
}

QVariant readAt(const char*& p) {
    const char tag = *p++;
    switch (tag) {
    case TInt: {
        qint64 v;
        std::memcpy(&v, p, sizeof v);
        p += sizeof v;
        return QVariant(v);
    }
    case TFloat: {
        double v;
        std::memcpy(&v, p, sizeof v);
        p += sizeof v;
        return QVariant(v);
    }
    case TText:
    case TBlob: {
        quint32 n;
        std::memcpy(&n, p, sizeof n);
        p += sizeof n;
        QVariant v = tag == TText ? QVariant(QString::fromUtf8(p, int(n))) : QVariant(QByteArray(p, int(n)));
        p += n;
        return v;
    }
    default:
        return QVariant();
    }
}

void skipAt(const char*& p) {
    const char tag = *p++;
    if (tag == TInt || tag == TFloat)
        p += 8;
    else if (tag == TText || tag == TBlob) {
        quint32 n;
        std::memcpy(&n, p, sizeof n);
        p += sizeof n + n;
    }
}
} // namespace

QByteArray RowStore::pack(const QVector<QVariant>& values) {
    QByteArray out;
    out.reserve(values.size() * 8);
    for (const QVariant& v : values) {
        if (!v.isValid() || v.isNull()) {
            out.append(char(TNull));
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Bool: {
            out.append(char(TInt));
            const qint64 x = v.toLongLong();
            out.append(reinterpret_cast<const char*>(&x), sizeof x);
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            out.append(char(TFloat));
            const double x = v.toDouble();
            out.append(reinterpret_cast<const char*>(&x), sizeof x);
            break;
        }
        case QMetaType::QByteArray:
            putBytes(out, TBlob, v.toByteArray());
            break;
        default:
            putBytes(out, TText, v.toString().toUtf8());
        }
    }
    out.squeeze();
    return out;
}

void RowStore::clear() {
    std::deque<QByteArray>().swap(rows_);
    std::deque<qint64>().swap(rowids_);
}

void RowStore::append(const QByteArray& packed, qint64 rowid) {
    rows_.push_back(packed);
    rowids_.push_back(rowid);
}

QByteArray RowStore::pack(const Statement& st, int skipColumn) {
    // Packed in a buffer kept from row to row, then copied once: one allocation per row read.
    static thread_local std::vector<char> buffer(4096);
    size_t at = 0;
    auto room = [&at](size_t n) {
        if (at + n > buffer.size()) buffer.resize(2 * (at + n));
        return buffer.data() + at;
    };
    const int n = st.columnCount();
    for (int i = 0; i < n; ++i) {
        if (i == skipColumn) continue;
        const ValueType type = st.type(i);
        switch (type) {
        case ValueType::Integer: {
            char* p = room(1 + sizeof(qint64));
            *p = char(TInt);
            const qint64 x = st.intValue(i);
            std::memcpy(p + 1, &x, sizeof x);
            at += 1 + sizeof x;
            break;
        }
        case ValueType::Float: {
            char* p = room(1 + sizeof(double));
            *p = char(TFloat);
            const double x = st.floatValue(i);
            std::memcpy(p + 1, &x, sizeof x);
            at += 1 + sizeof x;
            break;
        }
        case ValueType::Text:
        case ValueType::Blob: {
            const QByteArrayView b = st.bytes(i, type);
            const quint32 size = quint32(b.size());
            char* p = room(1 + sizeof size + size);
            *p = type == ValueType::Text ? char(TText) : char(TBlob);
            std::memcpy(p + 1, &size, sizeof size);
            if (size) std::memcpy(p + 1 + sizeof size, b.data(), size);
            at += 1 + sizeof size + size;
            break;
        }
        default:
            *room(1) = char(TNull);
            ++at;
        }
    }
    return QByteArray(buffer.data(), qsizetype(at));
}

void RowStore::insert(int at, const QByteArray& packed, qint64 rowid) {
    rows_.insert(rows_.begin() + at, packed);
    rowids_.insert(rowids_.begin() + at, rowid);
}

void RowStore::remove(int at) {
    rows_.erase(rows_.begin() + at);
    rowids_.erase(rowids_.begin() + at);
}

void RowStore::prepend(RowStore&& front) {
    rows_.insert(rows_.begin(), std::make_move_iterator(front.rows_.begin()),
                 std::make_move_iterator(front.rows_.end()));
    rowids_.insert(rowids_.begin(), front.rowids_.begin(), front.rowids_.end());
    front.clear();
}

void RowStore::dropFront(int n) {
    n = qMin(n, size());
    rows_.erase(rows_.begin(), rows_.begin() + n);
    rowids_.erase(rowids_.begin(), rowids_.begin() + n);
}

void RowStore::dropBack(int n) {
    n = qMin(n, size());
    rows_.erase(rows_.end() - n, rows_.end());
    rowids_.erase(rowids_.end() - n, rowids_.end());
}

QVector<QVariant> RowStore::row(const QByteArray& packed, int columns) {
    QVector<QVariant> out;
    out.reserve(columns);
    const char* p = packed.constData();
    for (int i = 0; i < columns; ++i)
        out.append(readAt(p));
    return out;
}

void RowStore::view(const QByteArray& packed, CellView* out, int columns) {
    const char* p = packed.constData();
    for (int i = 0; i < columns; ++i) {
        CellView& c = out[i];
        const char tag = *p++;
        switch (tag) {
        case TInt:
            c.type = ValueType::Integer;
            std::memcpy(&c.integer, p, sizeof c.integer);
            p += sizeof c.integer;
            break;
        case TFloat:
            c.type = ValueType::Float;
            std::memcpy(&c.real, p, sizeof c.real);
            p += sizeof c.real;
            break;
        case TText:
        case TBlob: {
            c.type = tag == TText ? ValueType::Text : ValueType::Blob;
            quint32 n;
            std::memcpy(&n, p, sizeof n);
            p += sizeof n;
            c.bytes = QByteArrayView(p, qsizetype(n));
            p += n;
            break;
        }
        default:
            c.type = ValueType::Null;
        }
    }
}

QVariant RowStore::value(const QByteArray& packed, int column) {
    const char* p = packed.constData();
    for (int i = 0; i < column; ++i)
        skipAt(p);
    return readAt(p);
}

namespace {
// Where a statement's own ORDER BY and LIMIT stand (outside quotes, brackets and comments).
struct TopLevel {
    int orderAt = -1;
    bool limitAfterOrder = false;
    bool limit = false; // a LIMIT or OFFSET of its own
};

TopLevel topLevel(const QString& sql) {
    const std::vector<sql::Token> tokens = sql::tokenize(sql);
    TopLevel t;
    t.orderAt = sql::lastTopLevel(tokens, "order");
    const int limitAt = qMax(sql::lastTopLevel(tokens, "limit"), sql::lastTopLevel(tokens, "offset"));
    t.limit = limitAt >= 0;
    t.limitAfterOrder = t.orderAt >= 0 && limitAt > t.orderAt;
    return t;
}

// The statement without a trailing ORDER BY, which changes no count but would make the engine sort
// everything once more. Kept when a LIMIT follows it.
QString withoutTrailingOrder(const QString& sql) {
    const TopLevel t = topLevel(sql);
    return t.orderAt < 0 || t.limitAfterOrder ? sql : sql.left(t.orderAt);
}

QString withoutTrailingSemicolons(const QString& sql) {
    QString out = sql.trimmed();
    while (out.endsWith(QLatin1Char(';')))
        out.chop(1);
    return out;
}

// One term of a statement's top-level ORDER BY: the expression as written, its direction and where it
// puts nulls when it says so (0: the engine's own place for the direction).
struct OrderTerm {
    QString expr;
    bool desc = false;
    int nulls = 0; // 1 first, 2 last
};

// The statement before its top-level ORDER BY, and the terms of that ORDER BY; false when it has none
// or a term cannot be read.
bool splitOrder(const QString& sql, QString* before, std::vector<OrderTerm>* terms) {
    const std::vector<sql::Token> tokens = sql::tokenize(sql);
    const sql::OrderByAt at = sql::orderByAt(tokens);
    if (at.order < 0) return false;
    *before = sql.left(tokens[at.order].pos);
    const size_t by = at.by + 1;
    terms->clear();
    std::vector<const sql::Token*> term;
    auto finish = [&] {
        OrderTerm t;
        if (term.size() >= 2 && term[term.size() - 2]->is("nulls")) {
            if (term.back()->is("first"))
                t.nulls = 1;
            else if (term.back()->is("last"))
                t.nulls = 2;
            else
                return false;
            term.resize(term.size() - 2);
        }
        if (!term.empty() && (term.back()->is("asc") || term.back()->is("desc"))) {
            t.desc = term.back()->is("desc");
            term.pop_back();
        }
        if (term.empty()) return false;
        t.expr = sql.mid(term.front()->pos, term.back()->end() - term.front()->pos);
        terms->push_back(t);
        term.clear();
        return true;
    };
    int depth = 0;
    for (size_t i = by; i < tokens.size(); ++i) {
        const sql::Token& t = tokens[i];
        if (t.blank()) continue;
        depth += t.isPunct("(") - t.isPunct(")");
        if (depth == 0 && t.isPunct(",")) {
            if (!finish()) return false;
            continue;
        }
        if (depth == 0 && t.isPunct(";")) break;
        term.push_back(&t);
    }
    return finish();
}

// The terms again, or each turned the other way round: the nulls at the other end too, which flipping
// the direction alone does where the engine's own place for them is used.
QString orderClause(const std::vector<OrderTerm>& terms, bool reversed) {
    QStringList out;
    for (const OrderTerm& t : terms) {
        const bool desc = t.desc != reversed;
        const int nulls = reversed && t.nulls ? 3 - t.nulls : t.nulls;
        out << t.expr +
                   (desc       ? QStringLiteral(" DESC")
                    : reversed ? QStringLiteral(" ASC")
                               : QString()) +
                   (nulls == 1   ? QStringLiteral(" NULLS FIRST")
                    : nulls == 2 ? QStringLiteral(" NULLS LAST")
                                 : QString());
    }
    return QStringLiteral("ORDER BY ") + out.join(QStringLiteral(", "));
}

// A query (not a PRAGMA, say) can be read again from any row's place on.
bool readableByWindow(const QString& sql) {
    static const QRegularExpression start(
        QStringLiteral(R"RE(^(?:\s|--[^\n]*\n|/\*.*?\*/)*(?:select|with|\()(?!\w))RE"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return start.match(sql).hasMatch();
}

// Rows tied in a statement's order come in whatever order the engine's sort gives them, and that
// differs between a whole read and a window's read (a bounded sort), between a read forwards and one
// backwards, and between the engines: the row id settles them, so that every read of the list agrees.
// The server reads a table without an order of its own in the order its pages hold the rows (a changed
// row may move to the end); there a list is read in row-id order, as the embedded file reads a table.
QString settledOrder(const QString& sql, bool server) {
    const QString inner = withoutTrailingSemicolons(sql);
    const TopLevel t = topLevel(inner);
    if (t.limit) return sql;
    if (t.orderAt < 0) return server ? inner + QStringLiteral("\nORDER BY __rowid__") : sql;
    QString before;
    std::vector<OrderTerm> terms;
    if (!splitOrder(inner, &before, &terms)) return sql;
    if (terms.back().expr.compare(QLatin1String("__rowid__"), Qt::CaseInsensitive) == 0) return sql;
    terms.push_back({QStringLiteral("__rowid__"), false, 0});
    return before + orderClause(terms, false);
}

// The embedded engine reads a single table without an order of its own, an index or a subquery in
// row-id order: its rows can then be read from the end as well.
bool inRowidOrder(Database& db, const QString& sql, const Params& params) {
    if (db.engine() != Engine::Embedded) return false;
    const TopLevel t = topLevel(sql);
    if (t.orderAt >= 0 || t.limit) return false;
    static const QRegularExpression plainScan(QStringLiteral(R"RE(^SCAN (TABLE )?\S+( AS \S+)?$)RE"));
    try {
        auto plan =
            db.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + withoutTrailingSemicolons(sql), params);
        int steps = 0;
        bool plain = false;
        while (plan->step()) {
            plain = plainScan.match(plan->textValue(plan->columnCount() - 1)).hasMatch();
            ++steps;
        }
        return steps == 1 && plain;
    } catch (const SqlError&) {
        return false;
    }
}

// Column i of the statement's current row as stored, the way a packed row gives it.
inline void viewCell(const Statement& st, int i, CellView& c) {
    c.type = st.type(i);
    switch (c.type) {
    case ValueType::Integer:
        c.integer = st.intValue(i);
        break;
    case ValueType::Float:
        c.real = st.floatValue(i);
        break;
    case ValueType::Text:
    case ValueType::Blob:
        c.bytes = st.bytes(i, c.type);
        break;
    default:
        break;
    }
}

// The statement's values as stored, the way a packed row gives them.
void viewStatement(const Statement& st, int skipColumn, CellView* out) {
    const int n = st.columnCount();
    for (int i = 0, k = 0; i < n; ++i) {
        if (i == skipColumn) continue;
        viewCell(st, i, out[k++]);
    }
}
// The same for `columns` only, the other cells left as they are.
void viewColumns(const Statement& st, int skipColumn, CellView* out, const std::vector<int>& columns) {
    for (const int k : columns) {
        const int i = skipColumn >= 0 && k >= skipColumn ? k + 1 : k;
        viewCell(st, i, out[k]);
    }
}
// Steps `st`; a step that fails lets it go, so that nothing reads on from a broken read.
bool stepOrDrop(std::unique_ptr<Statement>& st) {
    try {
        return st->step();
    } catch (...) {
        st.reset();
        throw;
    }
}
} // namespace

// ---- Dataset

Dataset::Dataset(Database* db, QObject* parent) : QObject(parent), db_(db) {
    if (db_) db_->registerDataset(this);
}

Dataset::~Dataset() {
    if (db_) db_->unregisterDataset(this);
}

void Dataset::setDatabase(Database* db) {
    if (isActive()) close();
    if (db_) db_->unregisterDataset(this);
    db_ = db;
    if (db_) db_->registerDataset(this);
}

QString Dataset::title() const {
    if (!title_.isEmpty()) return title_;
    const QString table = sourceTable();
    if (table.isEmpty()) return QString();
    const QString shown = tableTitle(table);
    // A table the program has no Chinese name for is named by nobody rather than by its code.
    return shown.compare(table, Qt::CaseInsensitive) == 0 ? QString() : shown;
}

QString Dataset::said(const QString& sentence, const QString& untitled) const {
    const QString t = title();
    return t.isEmpty() ? untitled : sentence.arg(t);
}

void Dataset::requireActive() const {
    if (state_ == DatasetState::Inactive)
        throw SqlError(
            said(QStringLiteral("%1的数据还没有读出，本次操作没有完成。请关闭窗口后重新打开再试。"),
                 QStringLiteral("数据还没有读出，本次操作没有完成。请关闭窗口后重新打开再试。")));
}

bool Dataset::canModify() const {
    return isActive() && rowidColumn_ >= 0 && !target_.isEmpty();
}

void Dataset::notify(void (Dataset::*sig)()) {
    if (disabled_ > 0) {
        missed_ = true;
        return;
    }
    (this->*sig)();
}

void Dataset::notifyState() {
    notify(&Dataset::stateChanged);
    if (stale_ && state_ == DatasetState::Browse) rereadLater();
}

void Dataset::open() {
    if (isActive()) return;
    if (!db_) throw SqlError(noDatabase());
    const QString sql = selectSql();
    const Params params = selectParams();
    auto st = db_->prepare(sql, params);
    fields_.clear();
    rowidColumn_ = -1;
    for (int i = 0; i < st->columnCount(); ++i) {
        const QString name = st->columnName(i);
        if (name == QLatin1String("__rowid__")) {
            rowidColumn_ = i;
            continue;
        }
        const int index = int(fields_.size());
        const QString origin = st->originName(i);
        fields_.push_back(
            std::make_unique<Field>(this, index, name, kindFromDeclaredType(st->declaredType(i)), origin));
    }
    rows_.clear();
    base_ = 0;
    pinnedRow_ = -1;
    pinned_.clear();
    fetched_ = 0;
    target_ = rowidColumn_ >= 0 ? writeTable() : QString();
    offsetReads_ = readableByWindow(sql);
    QString opened = sql;
    if (offsetReads_ && rowidColumn_ >= 0) {
        const QString settled = settledOrder(sql, db_->engine() == Engine::Server);
        if (settled != sql) {
            try {
                st = db_->prepare(settled, params);
                opened = settled;
            } catch (const SqlError&) {
                // Not a statement that takes an order from outside: read as it is written.
            }
        }
    }
    pending_ = std::move(st);
    openedSql_ = opened;
    openedParams_ = params;
    words_.clear();
    for (const sql::Token& t : sql::tokenize(opened))
        if (t.kind == sql::Kind::Word || t.kind == sql::Kind::Quoted) words_.insert(t.name().toLower());
    stale_ = false;
    total_ = -1;
    counted_ = false;
    state_ = DatasetState::Browse;
    modified_ = false;
    fetchRows(64);
    // Computed columns learn their kind from the first value read.
    if (rows_.size() > 0)
        for (auto& f : fields_)
            if (f->kind() == FieldKind::Unknown) {
                const QVariant v = rows_.value(0, f->index());
                FieldKind k = FieldKind::Unknown;
                if (v.typeId() == QMetaType::LongLong)
                    k = FieldKind::Integer;
                else if (v.typeId() == QMetaType::Double)
                    k = FieldKind::Float;
                else if (v.typeId() == QMetaType::QString)
                    k = FieldKind::Text;
                else if (v.typeId() == QMetaType::QByteArray)
                    k = FieldKind::Image;
                if (k != FieldKind::Unknown)
                    f = std::make_unique<Field>(this, f->index(), f->name(), k, f->originName());
            }
    fieldIndex_.clear();
    for (int i = int(fields_.size()) - 1; i >= 0; --i)
        fieldIndex_.insert(fields_[size_t(i)]->name().toLower(), i);
    cur_ = rows_.size() > 0 ? 0 : -1;
    bof_ = true;
    eof_ = rows_.size() == 0;
    loadCurrent();
    notify(&Dataset::layoutChanged);
    notifyState();
    notify(&Dataset::recordChanged);
    if (afterOpen) afterOpen(*this);
    if (afterScroll) afterScroll(*this);
}

void Dataset::close() {
    if (!isActive()) return;
    pending_.reset();
    stale_ = false;
    walk_.reset();
    total_ = -1;
    counted_ = false;
    rows_.clear();
    base_ = 0;
    pinnedRow_ = -1;
    pinned_.clear();
    fields_.clear();
    fieldIndex_.clear();
    buffer_.clear();
    cur_ = -1;
    bof_ = eof_ = true;
    state_ = DatasetState::Inactive;
    target_.clear();
    modified_ = false;
    notify(&Dataset::layoutChanged);
    notifyState();
}

bool Dataset::fetchRows(int n) {
    if (!pending_) return false;
    int got = 0;
    while (got < n) {
        if (!stepOrDrop(pending_)) {
            pending_.reset();
            break;
        }
        rows_.append(*pending_, rowidColumn_, rowidColumn_ >= 0 ? pending_->intValue(rowidColumn_) : -1);
        ++got;
    }
    fetched_ += got;
    // The count and the read share one snapshot, so they agree; a statement whose rows depend on
    // chance (random()) may not, and then whoever showed the counted rows must look again.
    if (!pending_) {
        const int end = base_ + rows_.size();
        const bool differs = counted_ && total_ != end;
        total_ = end;
        counted_ = false;
        if (differs) notify(&Dataset::rowsChanged);
    }
    if (offsetReads_) trimWindow(base_ + rows_.size() - 1);
    if (pending_) settleLater();
    return got > 0;
}

void Dataset::settleLater() {
    if (settleQueued_) return;
    settleQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        settleQueued_ = false;
        try {
            settleRead();
        } catch (const SqlError&) {
            // A read that breaks here is told by the next action that needs those rows.
            pending_.reset();
        }
    });
}

// The rest of a list is read again by window when it is wanted; a statement that cannot be read from
// a row's place on is read to its end now.
void Dataset::settleRead() {
    if (!pending_) return;
    if (offsetReads_)
        pending_.reset();
    else
        fetchAll();
}

void Dataset::fetchAll() {
    while (pending_)
        fetchRows(4096);
}

bool Dataset::fetchUntil(int row) {
    return isActive() && holdRow(row);
}

bool Dataset::holdsRow(int row) const {
    return stored(row) != nullptr;
}

const QByteArray* Dataset::stored(int row) const {
    if (row < 0) return nullptr;
    if (row >= base_ && row < base_ + rows_.size()) return &rows_.packed(row - base_);
    return row == pinnedRow_ ? &pinned_ : nullptr;
}

qint64 Dataset::storedRowid(int row) const {
    if (row >= base_ && row < base_ + rows_.size()) return rows_.rowid(row - base_);
    return row >= 0 && row == pinnedRow_ ? pinnedRowid_ : -1;
}

void Dataset::replaceStored(int row, const QByteArray& packed) {
    if (row >= base_ && row < base_ + rows_.size()) rows_.replace(row - base_, packed);
    if (row >= 0 && row == pinnedRow_) pinned_ = packed;
}

// The current record leaves the result: the rows after it move up one, the cursor stays on the place.
void Dataset::forgetCurrent() {
    const int row = cur_;
    if (row >= base_ && row < base_ + rows_.size())
        rows_.remove(row - base_);
    else if (row < base_)
        --base_;
    if (pinnedRow_ == row)
        pinnedRow_ = -1;
    else if (pinnedRow_ > row)
        --pinnedRow_;
    if (total_ > 0) --total_;
    const int n = totalRows();
    if (cur_ >= n) cur_ = n - 1;
    if (cur_ >= 0 && !holdRow(cur_)) cur_ = -1;
    eof_ = n == 0;
    bof_ = cur_ <= 0;
}

void Dataset::pin(int row) {
    pinnedRow_ = row;
    pinned_ = rows_.packed(row - base_);
    pinnedRowid_ = rows_.rowid(row - base_);
}

// Drops rows from the end of the window farther from `near` until it holds at most keep_ rows. The
// current record is kept aside, so that it reads (and posts) the same wherever the window goes.
void Dataset::trimWindow(int near) {
    const int excess = rows_.size() - keep_;
    if (excess <= 0) return;
    const int end = base_ + rows_.size();
    if (near - base_ >= end - 1 - near) {
        if (cur_ >= base_ && cur_ < base_ + excess) pin(cur_);
        rows_.dropFront(excess);
        base_ += excess;
    } else {
        if (cur_ >= end - excess && cur_ < end) pin(cur_);
        rows_.dropBack(excess);
        pending_.reset(); // it no longer reads on from the end of the window
    }
}

// Makes `row` readable: reading on when it lies a little past the window, else reading the rows around
// it from their place in the result.
bool Dataset::holdRow(int row) {
    if (row < 0) return false;
    if (stored(row)) return true;
    if (total_ >= 0 && row >= total_) return false;
    if (!offsetReads_) {
        while (pending_ && row >= rows_.size())
            fetchRows(qMax(kReadRows, row - rows_.size() + kReadRows));
        return stored(row) != nullptr;
    }
    const int end = base_ + rows_.size();
    if (row >= end && row - end < keep_) {
        if (!pending_) {
            pending_ = db_->prepare(windowSql(end, -1), openedParams_);
        }
        fetchRows(row - end + kReadRows);
        return stored(row) != nullptr;
    }
    // Rows read before the window are fewer than it keeps, so that trimming it keeps them.
    const int before = qMin(4 * kReadRows, keep_ / 2);
    if (row < base_ && base_ - row <= before) {
        const int from = qMax(0, base_ - before);
        readWindow(from, base_ - from);
    } else {
        int from = qMax(0, row - kReadRows / 2);
        if (total_ >= 0) from = qMax(0, qMin(from, total_ - kReadRows));
        readWindow(from, kReadRows);
    }
    return stored(row) != nullptr;
}

// Reads rows [from, from + rows) by a read of the opened statement from that place on: put before
// the window when they end where it begins, else in its place.
void Dataset::readWindow(int from, int rows) {
    RowStore got;
    const int fromEnd = total_ >= 0 ? total_ - from - rows : -1;
    const QString backwards = fromEnd >= 0 && fromEnd < from ? backwardSql(fromEnd, rows) : QString();
    if (!backwards.isEmpty()) {
        // Nearer the end: read backwards from it, instead of past every row before (which, on a
        // sorted list, is a sort of the whole result).
        RowStore back;
        auto st = db_->prepare(backwards, openedParams_);
        while (st->step())
            back.append(*st, rowidColumn_, st->intValue(rowidColumn_));
        if (back.size() == rows)
            for (int i = rows - 1; i >= 0; --i)
                got.append(back.packed(i), back.rowid(i));
        else
            fetched_ += back.size(); // rows gone meanwhile: read forwards after all
    }
    if (got.size() == 0) {
        auto st = db_->prepare(windowSql(from, rows), openedParams_);
        while (st->step())
            got.append(*st, rowidColumn_, rowidColumn_ >= 0 ? st->intValue(rowidColumn_) : -1);
    }
    fetched_ += got.size();
    if (got.size() < rows && (got.size() > 0 || from == 0)) {
        // Fewer rows than there were: another clerk deleted some meanwhile.
        const int end = from + got.size();
        const bool differs = total_ >= 0 && total_ != end;
        total_ = end;
        counted_ = false;
        if (differs) notify(&Dataset::rowsChanged);
    }
    if (got.size() == rows && from + rows == base_) {
        rows_.prepend(std::move(got));
        base_ = from;
        trimWindow(from);
        return;
    }
    if (cur_ >= base_ && cur_ < base_ + rows_.size()) pin(cur_);
    rows_ = std::move(got);
    base_ = from;
    pending_.reset();
}

int Dataset::countRows() {
    if (offsetReads_) {
        try {
            // Line breaks around it, so that a trailing line comment cannot swallow the parenthesis.
            const QString inner = withoutTrailingSemicolons(withoutTrailingOrder(openedSql_));
            auto st = db_->prepare(QStringLiteral("SELECT count(*) FROM (\n%1\n) AS counted").arg(inner),
                                   openedParams_);
            if (st->step()) return int(st->intValue(0));
        } catch (const SqlError&) {
            // Not a statement that can be counted from outside: it is read whole instead.
        }
    }
    offsetReads_ = false;
    fetchAll();
    return base_ + rows_.size();
}

// The rows [count - skip - rows, count - skip) of the opened statement, last first: the statement in
// its reverse order. Empty when it has no order that can be turned round without changing which rows
// are tied.
QString Dataset::backwardSql(int skip, int rows) const {
    if (rowidColumn_ < 0) return QString();
    const QString inner = withoutTrailingSemicolons(openedSql_);
    const QString tail = QStringLiteral("\nLIMIT %1 OFFSET %2").arg(rows).arg(skip);
    QString before;
    std::vector<OrderTerm> terms;
    if (!topLevel(inner).limit && splitOrder(inner, &before, &terms) &&
        terms.back().expr.compare(QLatin1String("__rowid__"), Qt::CaseInsensitive) == 0)
        return before + orderClause(terms, true) + tail;
    if (inRowidOrder(*db_, inner, openedParams_))
        return QStringLiteral("SELECT * FROM (\n%1\n) ORDER BY __rowid__ DESC").arg(inner) + tail;
    return QString();
}

// Rows [from, from + rows) of the opened statement; all from `from` on when rows < 0.
QString Dataset::windowSql(int from, int rows) const {
    const QString inner = withoutTrailingSemicolons(openedSql_);
    const bool server = db_->engine() == Engine::Server;
    const QString limit = rows >= 0 ? QString::number(rows)
                          : server  ? QStringLiteral("ALL")
                                    : QStringLiteral("-1");
    const QString tail = QStringLiteral("\nLIMIT %1 OFFSET %2").arg(limit).arg(from);
    if (topLevel(inner).limit)
        return QStringLiteral("SELECT * FROM (\n%1\n) AS window_rows").arg(inner) + tail;
    return inner + tail;
}

int Dataset::totalRows() {
    if (total_ < 0) {
        const bool reading = bool(pending_);
        const int n = countRows();
        if (total_ < 0) {
            total_ = n;
            counted_ = reading;
        }
    }
    return total_;
}

int Dataset::resultRowCount() {
    if (!isActive()) return 0;
    return totalRows() + (state_ == DatasetState::Insert ? 1 : 0);
}

int Dataset::knownRowCount() const {
    if (!isActive() || total_ < 0) return -1;
    return total_ + (state_ == DatasetState::Insert ? 1 : 0);
}

// Reading on changes no row that was there: a grid that counted the rows has nothing to redraw. A
// short rest is read now; what is past the window is read again, by window, when it is asked for.
void Dataset::finishPendingRead() {
    walk_.reset();
    if (!offsetReads_) {
        fetchAll();
        return;
    }
    while (pending_ && rows_.size() < keep_)
        fetchRows(qMin(4096, keep_ - rows_.size()));
    pending_.reset();
}

void Dataset::dropPendingRead() {
    pending_.reset();
    walk_.reset();
}

// A list being browsed is read again once control is back in the event loop (not in the middle of
// the action that connected again); a record being edited keeps the clerk's values for the save, and
// its list is read again once it is saved or dropped.
void Dataset::connectionRenewed() {
    const bool unread = bool(pending_);
    pending_.reset();
    walk_.reset();
    total_ = -1;
    counted_ = false;
    if (state_ == DatasetState::Browse) {
        readAgainLater();
    } else if (isEditing() && unread) {
        auto link = std::make_shared<QMetaObject::Connection>();
        *link = connect(this, &Dataset::stateChanged, this, [this, link] {
            if (isEditing()) return;
            disconnect(*link);
            if (state_ == DatasetState::Browse) readAgainLater();
        });
    }
}

void Dataset::readAgainLater() {
    QTimer::singleShot(0, this, [this] {
        if (state_ != DatasetState::Browse) return;
        try {
            refresh();
        } catch (const SqlError&) {
            // Lost again: the rows read so far stay, and the next action says what happened.
        }
    });
}

int Dataset::loadedRowCount() const {
    if (!isActive()) return 0;
    return (total_ >= 0 ? total_ : base_ + rows_.size()) + (state_ == DatasetState::Insert ? 1 : 0);
}

QVariant Dataset::rowValue(int row, int column) const {
    if (column < 0 || column >= int(fields_.size())) return QVariant();
    if (state_ == DatasetState::Insert) {
        if (row == insertAt_) return buffer_.value(column);
        if (row > insertAt_) --row;
    } else if (state_ == DatasetState::Edit && row == cur_) {
        return buffer_.value(column);
    }
    const QByteArray* p = stored(row);
    return p ? RowStore::value(*p, column) : QVariant();
}

QVector<QVariant> Dataset::rowValuesStored(int row) const {
    const QByteArray* p = stored(row);
    return p ? RowStore::row(*p, int(fields_.size())) : QVector<QVariant>(int(fields_.size()));
}

QVector<QVariant> Dataset::rowValues(int row) const {
    const int n = int(fields_.size());
    if (isEditing() && row == (state_ == DatasetState::Insert ? insertAt_ : cur_)) return buffer_;
    if (state_ == DatasetState::Insert && row > insertAt_) --row;
    const QByteArray* p = stored(row);
    return p ? RowStore::row(*p, n) : QVector<QVariant>(n);
}

int Dataset::scan(const std::function<bool(int, const CellView*, qint64, const Statement*)>& visit,
                  const std::vector<int>* columns) {
    const int n = int(fields_.size());
    std::vector<CellView> cells(size_t(qMax(n, 1)));
    int row = 0;
    if (base_ == 0) {
        // What is held from the first row on, reading on into the window while it has room.
        for (;;) {
            if (row < rows_.size()) {
                rows_.view(row, cells.data(), n);
                if (!visit(row, cells.data(), rows_.rowid(row), nullptr)) return row;
                ++row;
                continue;
            }
            if (!pending_ || (offsetReads_ && rows_.size() >= keep_)) break;
            fetchRows(offsetReads_ ? qMin(kReadRows, keep_ - rows_.size()) : kReadRows);
        }
        if (!pending_ && total_ >= 0 && row >= total_) return row;
    }
    // The rest streams past: read on (the statement is the walk's now, as it leaves the window behind),
    // or the statement read once more with the rows seen skipped.
    std::unique_ptr<Statement> st;
    int skip = 0;
    if (pending_ && base_ == 0 && row == rows_.size()) {
        st = std::move(pending_);
    } else {
        st = db_->prepare(openedSql_, openedParams_);
        skip = row;
    }
    bool stopped = false;
    if (columns) std::fill(cells.begin(), cells.end(), CellView());
    while (st->step()) {
        ++fetched_;
        if (skip > 0) {
            --skip;
            continue;
        }
        if (columns)
            viewColumns(*st, rowidColumn_, cells.data(), *columns);
        else
            viewStatement(*st, rowidColumn_, cells.data());
        if (!visit(row, cells.data(), rowidColumn_ >= 0 ? st->intValue(rowidColumn_) : -1, st.get())) {
            stopped = true;
            break;
        }
        ++row;
    }
    if (!stopped) readToTheEnd(row);
    return row;
}

// A read to the end of the statement found `rows` rows: the length is known, and whoever showed
// another one must look again.
void Dataset::readToTheEnd(int rows) {
    const bool differs = total_ >= 0 && total_ != rows;
    total_ = rows;
    counted_ = false;
    if (differs) notify(&Dataset::rowsChanged);
}

void Dataset::checkColumns(const std::vector<int>& columns) const {
    for (const int c : columns)
        if (c < 0 || c >= int(fields_.size()))
            throw SqlError(said(QStringLiteral("%1中没有第 %2 项。"), QStringLiteral("没有第 %2 项。"))
                               .replace(QLatin1String("%2"), QString::number(c + 1)));
}

int Dataset::walkRows(const std::function<void(int row, const CellView* cells)>& visit) {
    requireActive();
    checkBrowseMode();
    return readRows(visit);
}

int Dataset::walkRows(const std::vector<int>& columns,
                      const std::function<void(int row, const CellView* cells)>& visit) {
    requireActive();
    checkBrowseMode();
    return readRows(columns, visit);
}

// The new record of an insert is the last row and is not among the stored ones, and the record being
// edited keeps its stored values beside the edit: a scan meets neither edit.
int Dataset::readRows(const std::function<void(int row, const CellView* cells)>& visit) {
    requireActive();
    return scan([&](int row, const CellView* cells, qint64, const Statement*) {
        visit(row, cells);
        return true;
    });
}

QVariant Dataset::storedValue(int row, int column) const {
    if (column < 0 || column >= int(fields_.size())) return QVariant();
    const QByteArray* p = stored(row);
    return p ? RowStore::value(*p, column) : QVariant();
}

int Dataset::readRows(const std::vector<int>& columns,
                      const std::function<void(int row, const CellView* cells)>& visit) {
    requireActive();
    checkColumns(columns);
    return scan(
        [&](int row, const CellView* cells, qint64, const Statement*) {
            visit(row, cells);
            return true;
        },
        &columns);
}

void Dataset::beginWalk(const std::vector<int>& columns) {
    requireActive();
    if (state_ != DatasetState::Browse)
        throw SqlError(said(QStringLiteral("%1正在修改中，请先保存或取消修改再试。"),
                            QStringLiteral("数据正在修改中，请先保存或取消修改再试。")));
    checkColumns(columns);
    walk_.reset();
    walkColumns_ = columns;
    walked_ = 0;
    // A list read in row-id order is walked by its row ids with only the columns wanted: the same
    // rows in the same order, at a fraction of the cost of every column of a wide table. Names that
    // one column could be taken for another (the same but for case) keep the whole statement.
    walkNarrow_ = false;
    if (rowidColumn_ >= 0 && !columns.empty() && fieldIndex_.size() == qsizetype(fields_.size())) {
        const QString inner = withoutTrailingSemicolons(openedSql_);
        if (inRowidOrder(*db_, inner, openedParams_)) {
            QStringList names;
            for (const int c : columns)
                names << QStringLiteral("walk_rows.") + Database::quoteIdentifier(fields_[size_t(c)]->name());
            try {
                walk_ = db_->prepare(
                    QStringLiteral("SELECT %1 FROM (\n%2\n) AS walk_rows ORDER BY walk_rows.__rowid__")
                        .arg(names.join(QStringLiteral(", ")), inner),
                    openedParams_);
                walkNarrow_ = true;
                return;
            } catch (const SqlError&) {
                // Read as it is written.
            }
        }
    }
    walk_ = db_->prepare(openedSql_, openedParams_);
}

bool Dataset::walkOn(int rows, const std::function<void(int row, const CellView* cells)>& visit) {
    if (!walk_) return false;
    if (state_ != DatasetState::Browse) {
        walk_.reset();
        return false;
    }
    std::vector<CellView> cells(size_t(qMax(int(fields_.size()), 1)));
    for (int i = 0; i < rows; ++i) {
        if (!stepOrDrop(walk_)) {
            walk_.reset();
            readToTheEnd(walked_);
            return true;
        }
        ++fetched_;
        if (walkNarrow_) {
            for (size_t k = 0; k < walkColumns_.size(); ++k)
                viewCell(*walk_, int(k), cells[size_t(walkColumns_[k])]);
        } else {
            viewColumns(*walk_, rowidColumn_, cells.data(), walkColumns_);
        }
        visit(walked_, cells.data());
        ++walked_;
    }
    return false;
}

Field& Dataset::field(int i) {
    if (i < 0 || i >= int(fields_.size()))
        throw SqlError(said(QStringLiteral("%1中没有第 %2 项。"), QStringLiteral("没有第 %2 项。"))
                           .replace(QLatin1String("%2"), QString::number(i + 1)));
    return *fields_[size_t(i)];
}

Field* Dataset::findField(const QString& name) {
    const auto it = fieldIndex_.constFind(name.toLower());
    return it == fieldIndex_.constEnd() ? nullptr : fields_[size_t(*it)].get();
}

Field& Dataset::fieldByName(const QString& name) {
    requireActive();
    Field* f = findField(name);
    if (!f)
        throw SqlError(said(QStringLiteral("%1中没有“%2”这一项。"), QStringLiteral("没有“%2”这一项。"))
                           .replace(QLatin1String("%2"), name));
    return *f;
}

QStringList Dataset::fieldNames() const {
    QStringList out;
    for (const auto& f : fields_)
        out << f->name();
    return out;
}

// Browsing reads straight from the packed row; only editing keeps a record buffer.
QVariant Dataset::bufferValue(int i) const {
    if (isEditing()) return buffer_.value(i);
    const QByteArray* p = stored(cur_);
    if (!p || i < 0 || i >= int(fields_.size())) return QVariant();
    return RowStore::value(*p, i);
}

void Dataset::setBufferValue(int i, const QVariant& v) {
    requireActive();
    if (!isEditing())
        throw SqlError(said(QStringLiteral("%1没有在修改或新增中，本次操作没有完成。"),
                            QStringLiteral("数据没有在修改或新增中，本次操作没有完成。")));
    if (i < 0 || i >= buffer_.size()) return;
    buffer_[i] = v;
    assigned_[i] = true;
    modified_ = true;
    if (disabled_ > 0)
        missed_ = true;
    else
        emit fieldChanged(i);
}

void Dataset::loadCurrent() {
    if (!isEditing()) {
        buffer_.clear();
        return;
    }
    const int n = int(fields_.size());
    if (const QByteArray* p = stored(cur_))
        buffer_ = RowStore::row(*p, n);
    else
        buffer_ = QVector<QVariant>(n);
    assigned_ = QVector<bool>(n, false);
}

void Dataset::scrolled() {
    loadCurrent();
    notify(&Dataset::recordChanged);
    if (afterScroll) afterScroll(*this);
}

bool Dataset::isEmpty() const {
    if (state_ == DatasetState::Insert) return false;
    return total_ >= 0 ? total_ == 0 : rows_.size() == 0 && base_ == 0 && !pending_;
}

void Dataset::checkBrowseMode() {
    requireActive();
    if (state_ == DatasetState::Insert && !modified_)
        cancel();
    else if (isEditing()) {
        if (modified_)
            post();
        else
            cancel();
    }
}

void Dataset::first() {
    checkBrowseMode();
    const int before = cur_;
    cur_ = holdRow(0) ? 0 : -1;
    bof_ = true;
    eof_ = cur_ < 0;
    if (cur_ != before || cur_ >= 0) scrolled();
}

void Dataset::last() {
    checkBrowseMode();
    int n = totalRows();
    // Rows deleted by another clerk since the count shorten the result as it is read.
    if (n > 0 && !holdRow(n - 1) && total_ >= 0 && total_ < n) n = holdRow(total_ - 1) ? total_ : 0;
    cur_ = n - 1;
    eof_ = true;
    bof_ = n == 0;
    scrolled();
}

void Dataset::next() {
    checkBrowseMode();
    if (holdRow(cur_ + 1)) {
        ++cur_;
        bof_ = false;
        eof_ = false;
        scrolled();
    } else {
        eof_ = true;
    }
}

void Dataset::prior() {
    checkBrowseMode();
    if (cur_ > 0 && holdRow(cur_ - 1)) {
        --cur_;
        bof_ = false;
        eof_ = false;
        scrolled();
    } else {
        bof_ = true;
    }
}

void Dataset::moveTo(int row) {
    checkBrowseMode();
    if (!holdRow(row)) return;
    if (row == cur_) return;
    cur_ = row;
    bof_ = eof_ = false;
    scrolled();
}

int Dataset::recordCount() {
    requireActive();
    return totalRows();
}

bool Dataset::locate(const QString& fieldName, const QVariant& value) {
    checkBrowseMode();
    catchUp();
    const int col = fieldByName(fieldName).index();
    const QString wanted = value.toString();
    const bool wantNull = !value.isValid() || value.isNull();
    int found = -1;
    QByteArray packed;
    qint64 rowid = -1;
    const auto match = [&](int row, const CellView* cells, qint64 id, const Statement* st) {
        const QVariant v = cells[col].toVariant();
        const bool isNull = !v.isValid() || v.isNull();
        if (!(wantNull ? isNull : (!isNull && v.toString() == wanted))) return true;
        found = row;
        if (st) packed = RowStore::pack(*st, rowidColumn_);
        rowid = id;
        return false;
    };
    scan(match);
    if (found < 0 && db_) {
        // Perhaps another clerk has just added it: ask, and look once more in what is stored now.
        db_->checkOthers();
        if (catchUp()) scan(match);
    }
    if (found < 0) return false;
    if (!stored(found)) {
        pinnedRow_ = found;
        pinned_ = packed;
        pinnedRowid_ = rowid;
    }
    if (found != cur_) {
        cur_ = found;
        bof_ = eof_ = false;
        scrolled();
    }
    return true;
}

Dataset::Bookmark Dataset::bookmark() const {
    Bookmark b;
    b.row = cur_;
    if (stored(cur_)) b.rowid = storedRowid(cur_);
    return b;
}

void Dataset::gotoBookmark(const Bookmark& b) {
    checkBrowseMode();
    int target = -1;
    if (b.rowid >= 0 && rowidColumn_ >= 0) {
        // Where it was, else wherever it has gone.
        if (b.row >= 0 && holdRow(b.row) && storedRowid(b.row) == b.rowid) {
            target = b.row;
        } else {
            QByteArray packed;
            scan([&](int row, const CellView*, qint64 id, const Statement* st) {
                if (id != b.rowid) return true;
                target = row;
                if (st) packed = RowStore::pack(*st, rowidColumn_);
                return false;
            });
            if (target >= 0 && !stored(target)) {
                pinnedRow_ = target;
                pinned_ = packed;
                pinnedRowid_ = b.rowid;
            }
        }
    } else if (b.row >= 0 && holdRow(b.row)) {
        target = b.row;
    }
    if (target < 0) throw SqlError(QStringLiteral("记录已不存在"));
    cur_ = target;
    bof_ = eof_ = false;
    scrolled();
}

void Dataset::append() {
    checkBrowseMode();
    if (!canModify())
        throw SqlError(said(QStringLiteral("这里的%1只能查看，不能修改。"),
                            QStringLiteral("这里的数据只能查看，不能修改。")));
    walk_.reset();
    const int rows = totalRows();
    savedCur_ = cur_;
    insertAt_ = rows;
    cur_ = insertAt_;
    const int n = int(fields_.size());
    buffer_ = QVector<QVariant>(n);
    assigned_ = QVector<bool>(n, false);
    modified_ = false;
    state_ = DatasetState::Insert;
    bof_ = eof_ = false;
    notify(&Dataset::rowsChanged);
    notifyState();
    notify(&Dataset::recordChanged);
    if (onNewRecord) {
        onNewRecord(*this);
        // Values set by the new-record handler alone do not make the record worth keeping.
        modified_ = false;
    }
}

void Dataset::edit() {
    requireActive();
    if (isEditing()) return;
    if (!canModify())
        throw SqlError(said(QStringLiteral("这里的%1只能查看，不能修改。"),
                            QStringLiteral("这里的数据只能查看，不能修改。")));
    if (!holdRow(cur_)) throw SqlError(QStringLiteral("没有可以修改的记录"));
    walk_.reset();
    state_ = DatasetState::Edit;
    loadCurrent();
    modified_ = false;
    notifyState();
}

void Dataset::post() {
    requireActive();
    if (!isEditing()) return;
    if (beforePost) beforePost(*this);
    QStringList cols;
    Params params;
    for (const auto& f : fields_) {
        if (f->originName().isEmpty() || !assigned_[f->index()]) continue;
        params.insert(QStringLiteral("p%1").arg(cols.size()), buffer_[f->index()]);
        cols << Database::quoteIdentifier(f->originName());
    }
    if (state_ == DatasetState::Insert) {
        insertRow(cols, params);
    } else {
        if (!cols.isEmpty() && updateRow(cols, params) == 0) rereadAfterConflict();
        replaceStored(cur_, RowStore::pack(buffer_));
    }
    state_ = DatasetState::Browse;
    modified_ = false;
    notify(&Dataset::rowsChanged);
    notifyState();
    if (afterPost) afterPost(*this);
}

void Dataset::insertRow(const QStringList& cols, const Params& params) {
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral(":p%1").arg(i);
    const QString table = Database::quoteIdentifier(target_);
    const QString sql = cols.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    {
        Database::WriterScope writer(*db_, this);
        db_->exec(sql, params);
    }
    const QByteArray row = RowStore::pack(buffer_);
    const qint64 rowid = db_->lastInsertRowId();
    if (!pending_ && base_ + rows_.size() == insertAt_) {
        rows_.append(row, rowid);
    } else {
        pinnedRow_ = insertAt_;
        pinned_ = row;
        pinnedRowid_ = rowid;
    }
    if (total_ >= 0) ++total_;
    cur_ = insertAt_;
    insertAt_ = -1;
    trimWindow(cur_);
}

// Other clerks (on the server, or another copy of the program on the same file) and other datasets
// of this program may hold the same row: it is written only as it was read, so that nobody's change
// is overwritten unseen. IS NOT DISTINCT FROM compares with the column's own conversions, so a value
// reads back equal to what was stored from it. Returns the rows written (0: someone was first).
int Dataset::updateRow(const QStringList& cols, Params params) {
    QStringList sets;
    for (int i = 0; i < cols.size(); ++i)
        sets << QStringLiteral("%1 = :p%2").arg(cols[i]).arg(i);
    params.insert(QStringLiteral("rid"), storedRowid(cur_));
    const QString where = QStringLiteral("rowid = :rid") + asRead(params);
    Database::WriterScope writer(*db_, this);
    return db_->exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                         .arg(Database::quoteIdentifier(target_), sets.join(QLatin1Char(',')), where),
                     params);
}

QString Dataset::asRead(Params& params) const {
    QString where;
    const QVector<QVariant> read = rowValuesStored(cur_);
    for (const auto& f : fields_) {
        if (f->originName().isEmpty()) continue;
        const QString key = QStringLiteral("o%1").arg(f->index());
        where += QStringLiteral(" AND %1 IS NOT DISTINCT FROM :%2")
                     .arg(Database::quoteIdentifier(f->originName()), key);
        params.insert(key, read[f->index()]);
    }
    return where;
}

namespace {
// Whether the clerk left a value as it was read: a box typed into and emptied again holds empty
// text where there was none, and a number typed into a box is text where the row gave a number.
bool sameValue(const QVariant& a, const QVariant& b) {
    const auto blank = [](const QVariant& v) {
        return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
    };
    if (blank(a) || blank(b)) return blank(a) && blank(b);
    if (a.typeId() == b.typeId()) return a == b;
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    return a.toString() == b.toString();
}
} // namespace

// Another connection changed or deleted the record meanwhile: it is read again (or dropped), the
// edit ends and the clerk is told.
void Dataset::rereadAfterConflict(bool deleting) {
    QStringList cols;
    std::vector<int> at;
    for (const auto& f : fields_) {
        if (f->originName().isEmpty()) continue;
        cols << Database::quoteIdentifier(f->originName());
        at.push_back(f->index());
    }
    auto st = db_->prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = :rid")
                               .arg(cols.join(QLatin1Char(',')), Database::quoteIdentifier(target_)),
                           {{QStringLiteral("rid"), storedRowid(cur_)}});
    const bool still = st->step();
    const QVector<QVariant> read = rowValuesStored(cur_);
    QVector<QVariant> row = read;
    if (still)
        for (size_t i = 0; i < at.size(); ++i)
            row[at[i]] = st->value(int(i));
    st.reset();
    // What the clerk changed goes with the refusal, beside what is stored now.
    const QVector<QVariant> mine = buffer_;
    QVector<ConflictError::Change> changes;
    for (const int i : deleting ? std::vector<int>() : at)
        if (assigned_.value(i) && !sameValue(mine.value(i), read.value(i)))
            changes.push_back({i, still ? row[i] : QVariant(), mine.value(i)});
    state_ = DatasetState::Browse;
    modified_ = false;
    QString text;
    if (still) {
        replaceStored(cur_, RowStore::pack(row));
        text =
            deleting
                ? QStringLiteral("该记录已被其他用户修改或删除，已重新读出它现在的内容，没有删除任何记录。")
                : QStringLiteral("该记录已被其他用户修改，已重新读出它现在的内容，您的修改没有保存。");
    } else {
        forgetCurrent();
        text = deleting ? QStringLiteral("该记录已被其他用户修改或删除，已重新读出，没有删除任何记录。")
                        : QStringLiteral("该记录已被其他用户删除，您的修改没有保存。");
    }
    loadCurrent();
    notify(&Dataset::rowsChanged);
    notifyState();
    notify(&Dataset::recordChanged);
    throw ConflictError(text, !still, mine, changes);
}

void Dataset::cancel() {
    requireActive();
    if (state_ == DatasetState::Insert) {
        state_ = DatasetState::Browse;
        insertAt_ = -1;
        const int rows = totalRows();
        cur_ = savedCur_ < rows ? savedCur_ : rows - 1;
        if (cur_ < 0 && rows > 0) cur_ = 0;
        if (cur_ >= 0 && !holdRow(cur_)) cur_ = -1;
        eof_ = rows == 0;
        modified_ = false;
        loadCurrent();
        notify(&Dataset::rowsChanged);
        notifyState();
        notify(&Dataset::recordChanged);
        if (afterScroll) afterScroll(*this);
    } else if (state_ == DatasetState::Edit) {
        state_ = DatasetState::Browse;
        modified_ = false;
        loadCurrent();
        notifyState();
        notify(&Dataset::recordChanged);
    }
}

void Dataset::remove() {
    requireActive();
    if (state_ == DatasetState::Insert) {
        cancel();
        return;
    }
    if (state_ == DatasetState::Edit) cancel();
    if (!holdRow(cur_)) throw SqlError(QStringLiteral("没有可以删除的记录"));
    if (!canModify())
        throw SqlError(said(QStringLiteral("这里的%1只能查看，不能修改。"),
                            QStringLiteral("这里的数据只能查看，不能修改。")));
    if (beforeDelete) beforeDelete(*this);
    // Only the record the clerk saw: a row id another clerk's new record took since, or a record
    // changed meanwhile, is not deleted.
    Params params{{QStringLiteral("rid"), storedRowid(cur_)}};
    const QString where = QStringLiteral("rowid = :rid") + asRead(params);
    int deleted = 0;
    {
        Database::WriterScope writer(*db_, this);
        deleted = db_->exec(
            QStringLiteral("DELETE FROM %1 WHERE %2").arg(Database::quoteIdentifier(target_), where), params);
    }
    if (deleted == 0) rereadAfterConflict(true);
    forgetCurrent();
    notify(&Dataset::rowsChanged);
    scrolled();
}

void Dataset::refresh() {
    requireActive();
    checkBrowseMode();
    // What other copies committed is read too (and the other lists are told).
    if (db_) db_->checkOthers();
    const Bookmark b = bookmark();
    // Asked first whether the statement can be prepared: a list that cannot be read again (the
    // server out of reach) keeps what it shows.
    if (db_) db_->prepare(selectSql(), selectParams());
    disableControls();
    try {
        close();
        open();
        if (b.row >= 0) {
            try {
                gotoBookmark(b);
            } catch (const SqlError&) {
                const int rows = totalRows();
                if (b.row < rows)
                    moveTo(b.row);
                else if (rows > 0)
                    moveTo(rows - 1);
            }
        }
    } catch (...) {
        enableControls();
        throw;
    }
    enableControls();
}

namespace {
std::function<bool()>& readAgainGate() {
    static std::function<bool()> gate;
    return gate;
}
} // namespace

void Dataset::setReadAgainGate(std::function<bool()> gate) {
    readAgainGate() = std::move(gate);
}

bool Dataset::mayReadAgain() {
    const auto& gate = readAgainGate();
    return !gate || gate();
}

void Dataset::tablesChanged(const Database::Changes& changes) {
    if (!isActive()) return;
    bool affected = false;
    for (auto it = changes.begin(); it != changes.end() && !affected; ++it) {
        // Its own writes are in its rows already.
        if (it.value().size() == 1 && it.value().contains(this)) continue;
        affected = it.key() == QLatin1String("*") || words_.contains(it.key());
    }
    if (!affected) return;
    stale_ = true;
    rereadLater();
}

void Dataset::rereadLater(int delayMs) {
    if (rereadQueued_) return;
    rereadQueued_ = true;
    QTimer::singleShot(delayMs, this, [this] {
        rereadQueued_ = false;
        if (!stale_ || !isActive() || state_ != DatasetState::Browse) return; // an edit ends: notifyState
        if (!mayReadAgain()) {
            rereadLater(200);
            return;
        }
        try {
            readAgainInPlace();
        } catch (const SqlError&) {
            // Out of reach: it keeps what it shows, and the next action says what happened.
        }
    });
}

// A list that has gone stale and is being asked about now reads again first.
bool Dataset::catchUp() {
    if (!stale_ || state_ != DatasetState::Browse) return false;
    readAgainInPlace();
    return true;
}

void Dataset::readAgainInPlace() {
    requireActive();
    if (state_ != DatasetState::Browse) {
        stale_ = true;
        return;
    }
    // Asked first: a list that cannot be read again (the server out of reach) keeps what it shows.
    auto st = db_->prepare(openedSql_, openedParams_);
    bool sameColumns = st->columnCount() == int(fields_.size()) + (rowidColumn_ >= 0 ? 1 : 0);
    for (int i = 0, k = 0; sameColumns && i < st->columnCount(); ++i) {
        if (i == rowidColumn_) {
            sameColumns = st->columnName(i) == QLatin1String("__rowid__");
            continue;
        }
        sameColumns = st->columnName(i) == fields_[size_t(k++)]->name();
    }
    if (!sameColumns) {
        // The table was made anew with other columns: opened afresh.
        st.reset();
        refresh();
        return;
    }
    stale_ = false;
    walk_.reset();
    pending_.reset();
    const int oldCur = cur_;
    const qint64 rowid = storedRowid(cur_);
    const QByteArray before = stored(cur_) ? *stored(cur_) : QByteArray();
    const int oldBase = base_;
    const int held = qMin(rows_.size(), keep_);
    total_ = -1;
    counted_ = false;
    rows_.clear();
    base_ = 0;
    pinnedRow_ = -1;
    pinned_.clear();
    if (oldBase == 0 || !offsetReads_) {
        pending_ = std::move(st);
        fetchRows(qMax(64, held));
    } else {
        st.reset();
        const int n = totalRows();
        const int rows = qMin(n, qMax(kReadRows, held));
        if (rows > 0) readWindow(qMax(0, qMin(oldBase, n - rows)), rows);
    }
    auto heldAt = [&](qint64 id) {
        for (int i = 0; i < rows_.size(); ++i)
            if (rows_.rowid(i) == id) return base_ + i;
        return -1;
    };
    int found = rowid >= 0 ? heldAt(rowid) : -1;
    // Rows came before it: it may be a little further on.
    while (found < 0 && rowid >= 0 && pending_ && rows_.size() < keep_) {
        const int from = rows_.size();
        fetchRows(kReadRows);
        for (int i = from; i < rows_.size() && found < 0; ++i)
            if (rows_.rowid(i) == rowid) found = base_ + i;
    }
    if (found < 0 && oldCur >= 0) {
        // Gone (or far away now): the record at its place is current, or the last.
        found = oldCur;
        if (!holdRow(found)) {
            const int n = totalRows();
            found = n > 0 && holdRow(n - 1) ? n - 1 : -1;
        }
    }
    cur_ = found;
    bof_ = eof_ = cur_ < 0;
    notify(&Dataset::rowsChanged);
    const QByteArray* now = stored(cur_);
    if (cur_ != oldCur || storedRowid(cur_) != rowid || !now || *now != before) scrolled();
}

void Dataset::disableControls() {
    ++disabled_;
}

void Dataset::enableControls() {
    if (disabled_ > 0 && --disabled_ == 0 && missed_) {
        missed_ = false;
        emit layoutChanged();
        emit stateChanged();
        emit recordChanged();
    }
}

// ---- Table

Table::Table(Database* db, const QString& tableName, QObject* parent)
    : Dataset(db, parent), table_(tableName) {}

void Table::setTableName(const QString& name) {
    if (isActive()) close();
    table_ = name;
}

QString Table::selectSql() const {
    if (table_.isEmpty()) throw SqlError(QStringLiteral("没有指定表名"));
    Database* db = database();
    const QString name = db->canonicalTableName(table_);
    if (name.isEmpty()) throw SqlError(QStringLiteral("数据库中没有%1这张表。").arg(tableTitle(table_)));
    QString sql = QStringLiteral("SELECT rowid AS __rowid__, * FROM %1").arg(Database::quoteIdentifier(name));
    if (!index_.trimmed().isEmpty()) {
        QStringList order;
        for (const QString& col : index_.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            order << QStringLiteral("gbk_order(%1) NULLS FIRST").arg(db->checkedColumn(name, col));
        sql += QStringLiteral(" ORDER BY ") + order.join(QLatin1Char(','));
    }
    return sql;
}

QString Table::writeTable() const {
    return database() ? database()->canonicalTableName(table_) : QString();
}

// ---- Query

Query::Query(Database* db, QObject* parent) : Dataset(db, parent) {}

void Query::setSql(const QString& text) {
    if (isActive()) close();
    sql_ = text.split(QLatin1Char('\n'));
}

// "SELECT list FROM table [[AS] alias] [WHERE …] [ORDER …]" on one table, without DISTINCT,
// grouping, joins or unions: its rows can be written back.
Query::LiveForm Query::liveForm(const QString& sql) {
    LiveForm lf;
    const std::vector<sql::Token> all = sql::tokenize(sql);
    std::vector<const sql::Token*> t; // the tokens that are not blanks
    for (const sql::Token& token : all) {
        if (token.blank()) continue;
        if (token.is("group") || token.is("union") || token.is("join") || token.is("having")) return lf;
        t.push_back(&token);
    }
    if (t.size() < 4 || !t[0]->is("select") || t[1]->is("distinct")) return lf;
    size_t from = 1;
    for (int depth = 0; from < t.size() && !(depth == 0 && t[from]->is("from")); ++from)
        depth += t[from]->isPunct("(") - t[from]->isPunct(")");
    auto name = [&](size_t i) {
        return i < t.size() && (t[i]->kind == sql::Kind::Word || t[i]->kind == sql::Kind::Quoted);
    };
    if (from == 1 || !name(from + 1)) return lf;
    size_t next = from + 2;
    QString alias;
    if (next < t.size() && t[next]->is("as")) ++next;
    static const char* const notAliases[] = {"where", "order",   "left",  "right", "inner",
                                             "cross", "natural", "limit", "join"};
    const bool aliased = name(next) && std::none_of(std::begin(notAliases), std::end(notAliases),
                                                    [&](const char* w) { return t[next]->is(w); });
    if (aliased) alias = t[next++]->text;
    if (next < t.size() && !t[next]->is("where") && !t[next]->is("order")) return lf;
    lf.table = t[from + 1]->name();
    if (alias.isEmpty()) alias = Database::quoteIdentifier(lf.table);
    lf.sql = sql.left(t[1]->pos) + alias + QStringLiteral(".rowid AS __rowid__, ") + sql.mid(t[1]->pos);
    return lf;
}

QString Query::selectSql() const {
    const QString text = sqlText();
    if (text.trimmed().isEmpty()) throw SqlError(QStringLiteral("没有要执行的查询语句，本次操作没有完成。"));
    if (live_) {
        const LiveForm lf = liveForm(text);
        if (!lf.table.isEmpty()) return lf.sql;
    }
    return text;
}

Params Query::selectParams() const {
    Params p = params_;
    if (master_ && master_->dataset() && master_->dataset()->isActive()) {
        Dataset* m = master_->dataset();
        for (const QString& name : m->fieldNames()) {
            if (!p.contains(name)) p.insert(name, m->fieldByName(name).value());
        }
    }
    return p;
}

QString Query::writeTable() const {
    if (!live_) return QString();
    const QString t = liveForm(sqlText()).table;
    return t.isEmpty() || !database() ? QString() : database()->canonicalTableName(t);
}

bool Query::canModify() const {
    return live_ && Dataset::canModify();
}

void Query::setMasterSource(DataSource* master) {
    master_ = master;
    if (master) connect(master, &DataSource::recordChanged, this, &Query::masterMoved);
}

void Query::masterMoved() {
    if (!isActive()) return;
    close();
    open();
}

int Query::execSQL() {
    if (!database()) throw SqlError(noDatabase());
    if (isActive()) close();
    return database()->exec(sqlText(), selectParams());
}

// ---- DataSource

DataSource::DataSource(Dataset* ds, QObject* parent) : QObject(parent) {
    setDataset(ds);
}

void DataSource::setDataset(Dataset* ds) {
    for (const auto& c : links_)
        disconnect(c);
    links_.clear();
    ds_ = ds;
    if (ds) {
        links_ << connect(ds, &Dataset::stateChanged, this, &DataSource::stateChanged);
        links_ << connect(ds, &Dataset::recordChanged, this, &DataSource::recordChanged);
        links_ << connect(ds, &Dataset::fieldChanged, this, &DataSource::fieldChanged);
        links_ << connect(ds, &Dataset::rowsChanged, this, &DataSource::rowsChanged);
        links_ << connect(ds, &Dataset::layoutChanged, this, &DataSource::layoutChanged);
    }
    emit datasetChanged();
}

void DataSource::beginEdit() {
    if (!ds_ || !ds_->isActive())
        throw SqlError(QStringLiteral("数据还没有读出，本次操作没有完成。请关闭窗口后重新打开再试。"));
    if (ds_->isEditing()) return;
    if (!autoEdit_) {
        const QString title = ds_->title();
        throw SqlError(title.isEmpty()
                           ? QStringLiteral("数据没有在修改或新增中，本次操作没有完成。")
                           : QStringLiteral("%1没有在修改或新增中，本次操作没有完成。").arg(title));
    }
    ds_->edit();
}

} // namespace db
