#include "platform/db/dataset.h"
#include "platform/db/sqltokens.h"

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
    if (t.contains(QLatin1String("BLOB")) || t.contains(QLatin1String("IMAGE")) || t == QLatin1String("BYTEA"))
        return FieldKind::Image;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
        t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("NUM")))
        return FieldKind::Float;
    return FieldKind::Unknown;
}

QVariant CellView::toVariant() const {
    switch (type) {
    case ValueType::Integer: return QVariant(integer);
    case ValueType::Float: return QVariant(real);
    case ValueType::Text: return QVariant(QString::fromUtf8(bytes));
    case ValueType::Blob: return QVariant(bytes.toByteArray());
    default: return QVariant();
    }
}

// ---- Field

bool Field::isNull() const {
    const QVariant v = ds_->bufferValue(index_);
    return !v.isValid() || v.isNull();
}
QVariant Field::value() const { return ds_->bufferValue(index_); }
QString Field::asString() const {
    const QVariant v = value();
    if (!v.isValid() || v.isNull()) return QString();
    if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return v.toString();
}
qint64 Field::asInteger() const { return value().toLongLong(); }
double Field::asFloat() const { return value().toDouble(); }
QByteArray Field::asBytes() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
    return v.toString().toUtf8();
}
void Field::setValue(const QVariant& v) { ds_->setBufferValue(index_, v); }

// ---- RowStore

namespace {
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
    default: return QVariant();
    }
}

void skipAt(const char*& p) {
    const char tag = *p++;
    if (tag == TInt || tag == TFloat) p += 8;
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
        case QMetaType::QByteArray: putBytes(out, TBlob, v.toByteArray()); break;
        default: putBytes(out, TText, v.toString().toUtf8());
        }
    }
    out.squeeze();
    return out;
}

void RowStore::clear() {
    rows_.clear();
    rows_.shrink_to_fit();
    rowids_.clear();
    rowids_.shrink_to_fit();
}

void RowStore::append(const QVector<QVariant>& values, qint64 rowid) {
    rows_.push_back(pack(values));
    rowids_.push_back(rowid);
}

void RowStore::append(const Statement& st, int skipColumn, qint64 rowid) {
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
    rows_.emplace_back(buffer.data(), qsizetype(at));
    rowids_.push_back(rowid);
}

void RowStore::insert(int at, const QVector<QVariant>& values, qint64 rowid) {
    rows_.insert(rows_.begin() + at, pack(values));
    rowids_.insert(rowids_.begin() + at, rowid);
}

void RowStore::replace(int at, const QVector<QVariant>& values) { rows_[size_t(at)] = pack(values); }

void RowStore::remove(int at) {
    rows_.erase(rows_.begin() + at);
    rowids_.erase(rowids_.begin() + at);
}

QVector<QVariant> RowStore::row(int at, int columns) const {
    QVector<QVariant> out;
    out.reserve(columns);
    const char* p = rows_[size_t(at)].constData();
    for (int i = 0; i < columns; ++i) out.append(readAt(p));
    return out;
}

void RowStore::view(int at, CellView* out, int columns) const {
    const char* p = rows_[size_t(at)].constData();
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
        default: c.type = ValueType::Null;
        }
    }
}

QVariant RowStore::value(int at, int column) const {
    const char* p = rows_[size_t(at)].constData();
    for (int i = 0; i < column; ++i) skipAt(p);
    return readAt(p);
}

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

void Dataset::requireActive() const {
    if (state_ == DatasetState::Inactive)
        throw SqlError(QStringLiteral("%1：数据集没有打开").arg(objectName().isEmpty() ? QStringLiteral("数据集")
                                                                                         : objectName()));
}

bool Dataset::canModify() const { return isActive() && rowidColumn_ >= 0 && !target_.isEmpty(); }

void Dataset::notify(void (Dataset::*sig)()) {
    if (disabled_ > 0) {
        missed_ = true;
        return;
    }
    (this->*sig)();
}

void Dataset::notifyState() { notify(&Dataset::stateChanged); }

void Dataset::open() {
    if (isActive()) return;
    if (!db_) throw SqlError(QStringLiteral("数据集没有连接数据库"));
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
    target_ = rowidColumn_ >= 0 ? writeTable() : QString();
    pending_ = std::move(st);
    openedSql_ = sql;
    openedParams_ = params;
    counted_ = -1;
    state_ = DatasetState::Browse;
    modified_ = false;
    fetchRows(64);
    // Computed columns learn their kind from the first value read.
    if (rows_.size() > 0)
        for (auto& f : fields_)
            if (f->kind() == FieldKind::Unknown) {
                const QVariant v = rows_.value(0, f->index());
                FieldKind k = FieldKind::Unknown;
                if (v.typeId() == QMetaType::LongLong) k = FieldKind::Integer;
                else if (v.typeId() == QMetaType::Double) k = FieldKind::Float;
                else if (v.typeId() == QMetaType::QString) k = FieldKind::Text;
                else if (v.typeId() == QMetaType::QByteArray) k = FieldKind::Image;
                if (k != FieldKind::Unknown)
                    f = std::make_unique<Field>(this, f->index(), f->name(), k, f->originName());
            }
    fieldIndex_.clear();
    for (int i = int(fields_.size()) - 1; i >= 0; --i) fieldIndex_.insert(fields_[size_t(i)]->name().toLower(), i);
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
    counted_ = -1;
    rows_.clear();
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
        bool more;
        try {
            more = pending_->step();
        } catch (...) {
            pending_.reset();
            throw;
        }
        if (!more) {
            pending_.reset();
            break;
        }
        rows_.append(*pending_, rowidColumn_, rowidColumn_ >= 0 ? pending_->intValue(rowidColumn_) : -1);
        ++got;
    }
    // The count and the read share one snapshot, so they agree; a statement whose rows depend on
    // chance (random()) may not, and then whoever showed the counted rows must look again.
    if (!pending_ && counted_ >= 0) {
        const bool differs = counted_ != rows_.size();
        counted_ = -1;
        if (differs) notify(&Dataset::rowsChanged);
    }
    return got > 0;
}

void Dataset::fetchAll() {
    while (pending_) fetchRows(4096);
}

void Dataset::fetchUntil(int row) {
    while (pending_ && row >= rows_.size())
        fetchRows(qMax(256, row - rows_.size() + 1));
}

namespace {
// The statement without a trailing ORDER BY, which changes no count but would make the engine sort
// everything once more. Kept when a LIMIT follows it.
QString withoutTrailingOrder(const QString& sql) {
    const std::vector<sql::Token> tokens = sql::tokenize(sql);
    const int orderAt = sql::lastTopLevel(tokens, "order");
    return orderAt < 0 || sql::lastTopLevel(tokens, "limit") > orderAt ? sql : sql.left(orderAt);
}
} // namespace

int Dataset::countRows() {
    try {
        // Line breaks around it, so that a trailing line comment cannot swallow the parenthesis.
        QString inner = withoutTrailingOrder(openedSql_).trimmed();
        while (inner.endsWith(QLatin1Char(';')))
            inner.chop(1);
        auto st = db_->prepare(QStringLiteral("SELECT count(*) FROM (\n%1\n) AS counted").arg(inner), openedParams_);
        if (st->step()) return int(st->intValue(0));
    } catch (const SqlError&) {
        // Not a statement that can be counted from outside (a PRAGMA, say): read it instead.
    }
    fetchAll();
    return rows_.size();
}

int Dataset::resultRowCount() {
    if (!isActive()) return 0;
    if (pending_ && counted_ < 0) counted_ = countRows();
    const int rows = pending_ ? qMax(counted_, rows_.size()) : rows_.size();
    return rows + (state_ == DatasetState::Insert ? 1 : 0);
}

int Dataset::knownRowCount() const {
    if (!isActive() || (pending_ && counted_ < 0)) return -1;
    const int rows = pending_ ? qMax(counted_, rows_.size()) : rows_.size();
    return rows + (state_ == DatasetState::Insert ? 1 : 0);
}

// Reading on changes no row that was there: a grid that counted the rows has nothing to redraw.
void Dataset::finishPendingRead() {
    fetchAll();
}

void Dataset::dropPendingRead() { pending_.reset(); }

int Dataset::loadedRowCount() const { return rows_.size() + (state_ == DatasetState::Insert ? 1 : 0); }

QVariant Dataset::rowValue(int row, int column) const {
    if (column < 0 || column >= int(fields_.size())) return QVariant();
    if (state_ == DatasetState::Insert) {
        if (row == insertAt_) return buffer_.value(column);
        if (row > insertAt_) --row;
    } else if (state_ == DatasetState::Edit && row == cur_) {
        return buffer_.value(column);
    }
    if (row < 0 || row >= rows_.size()) return QVariant();
    return rows_.value(row, column);
}

QVector<QVariant> Dataset::rowValues(int row) const {
    const int n = int(fields_.size());
    if (isEditing() && row == (state_ == DatasetState::Insert ? insertAt_ : cur_)) return buffer_;
    if (state_ == DatasetState::Insert && row > insertAt_) --row;
    if (row < 0 || row >= rows_.size()) return QVector<QVariant>(n);
    return rows_.row(row, n);
}

int Dataset::walkRows(const std::function<void(int row, const CellView* cells)>& visit) {
    requireActive();
    checkBrowseMode();
    const int n = int(fields_.size());
    std::vector<CellView> cells(size_t(qMax(n, 1)));
    int row = 0;
    for (;; ++row) {
        if (row >= rows_.size() && !fetchRows(256)) break;
        rows_.view(row, cells.data(), n);
        visit(row, cells.data());
    }
    return row;
}

Field& Dataset::field(int i) {
    if (i < 0 || i >= int(fields_.size())) throw SqlError(QStringLiteral("字段序号 %1 超出范围").arg(i));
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
        throw SqlError(QStringLiteral("%1：没有找到字段“%2”")
                           .arg(objectName().isEmpty() ? QStringLiteral("数据集") : objectName(), name));
    return *f;
}

QStringList Dataset::fieldNames() const {
    QStringList out;
    for (const auto& f : fields_) out << f->name();
    return out;
}

// Browsing reads straight from the packed row; only editing keeps a record buffer.
QVariant Dataset::bufferValue(int i) const {
    if (isEditing()) return buffer_.value(i);
    if (cur_ < 0 || cur_ >= rows_.size() || i < 0 || i >= int(fields_.size())) return QVariant();
    return rows_.value(cur_, i);
}

void Dataset::setBufferValue(int i, const QVariant& v) {
    requireActive();
    if (!isEditing()) throw SqlError(QStringLiteral("数据集不在编辑或插入状态"));
    if (i < 0 || i >= buffer_.size()) return;
    buffer_[i] = v;
    assigned_[i] = true;
    modified_ = true;
    if (disabled_ > 0) missed_ = true;
    else emit fieldChanged(i);
}

void Dataset::loadCurrent() {
    if (!isEditing()) {
        buffer_.clear();
        return;
    }
    const int n = int(fields_.size());
    if (cur_ >= 0 && cur_ < rows_.size()) buffer_ = rows_.row(cur_, n);
    else buffer_ = QVector<QVariant>(n);
    assigned_ = QVector<bool>(n, false);
}

void Dataset::scrolled() {
    loadCurrent();
    notify(&Dataset::recordChanged);
    if (afterScroll) afterScroll(*this);
}

bool Dataset::isEmpty() const { return rows_.size() == 0 && !pending_ && state_ != DatasetState::Insert; }

void Dataset::checkBrowseMode() {
    requireActive();
    if (state_ == DatasetState::Insert && !modified_) cancel();
    else if (isEditing()) {
        if (modified_) post();
        else cancel();
    }
}

void Dataset::first() {
    checkBrowseMode();
    const int before = cur_;
    cur_ = rows_.size() > 0 ? 0 : -1;
    bof_ = true;
    eof_ = rows_.size() == 0;
    if (cur_ != before || cur_ >= 0) scrolled();
}

void Dataset::last() {
    checkBrowseMode();
    fetchAll();
    cur_ = rows_.size() - 1;
    eof_ = true;
    bof_ = rows_.size() == 0;
    scrolled();
}

void Dataset::next() {
    checkBrowseMode();
    if (cur_ + 1 >= rows_.size()) fetchRows(256);
    if (cur_ + 1 < rows_.size()) {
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
    if (cur_ > 0) {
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
    while (row >= rows_.size() && pending_) fetchRows(row - rows_.size() + 1);
    if (row < 0 || row >= rows_.size()) return;
    if (row == cur_) return;
    cur_ = row;
    bof_ = eof_ = false;
    scrolled();
}

int Dataset::recordCount() {
    requireActive();
    fetchAll();
    return rows_.size();
}

bool Dataset::locate(const QString& fieldName, const QVariant& value) {
    checkBrowseMode();
    const int col = fieldByName(fieldName).index();
    fetchAll();
    const QString wanted = value.toString();
    const bool wantNull = !value.isValid() || value.isNull();
    for (int r = 0; r < rows_.size(); ++r) {
        const QVariant v = rows_.value(r, col);
        const bool isNull = !v.isValid() || v.isNull();
        if (wantNull ? isNull : (!isNull && v.toString() == wanted)) {
            if (r != cur_) {
                cur_ = r;
                bof_ = eof_ = false;
                scrolled();
            }
            return true;
        }
    }
    return false;
}

Dataset::Bookmark Dataset::bookmark() const {
    Bookmark b;
    b.row = cur_;
    if (cur_ >= 0 && cur_ < rows_.size()) b.rowid = rows_.rowid(cur_);
    return b;
}

void Dataset::gotoBookmark(const Bookmark& b) {
    checkBrowseMode();
    int target = -1;
    if (b.rowid >= 0 && rowidColumn_ >= 0) {
        fetchAll();
        for (int r = 0; r < rows_.size(); ++r)
            if (rows_.rowid(r) == b.rowid) {
                target = r;
                break;
            }
    } else if (b.row >= 0) {
        while (b.row >= rows_.size() && pending_) fetchRows(256);
        if (b.row < rows_.size()) target = b.row;
    }
    if (target < 0) throw SqlError(QStringLiteral("记录已不存在"));
    cur_ = target;
    bof_ = eof_ = false;
    scrolled();
}

void Dataset::append() {
    checkBrowseMode();
    if (!canModify()) throw SqlError(QStringLiteral("不能修改只读的数据集"));
    fetchAll();
    savedCur_ = cur_;
    insertAt_ = rows_.size();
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
    if (!canModify()) throw SqlError(QStringLiteral("不能修改只读的数据集"));
    if (cur_ < 0 || cur_ >= rows_.size()) throw SqlError(QStringLiteral("没有可以修改的记录"));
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
        rows_.replace(cur_, buffer_);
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
    const QString sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                       : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                             .arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    db_->exec(sql, params);
    rows_.insert(insertAt_, buffer_, db_->lastInsertRowId());
    cur_ = insertAt_;
    insertAt_ = -1;
}

// Other clerks (on the server, or another copy of the program on the same file) and other datasets
// of this program may hold the same row: it is written only as it was read, so that nobody's change
// is overwritten unseen. IS NOT DISTINCT FROM compares with the column's own conversions, so a value
// reads back equal to what was stored from it. Returns the rows written (0: someone was first).
int Dataset::updateRow(const QStringList& cols, Params params) {
    QStringList sets;
    for (int i = 0; i < cols.size(); ++i)
        sets << QStringLiteral("%1 = :p%2").arg(cols[i]).arg(i);
    params.insert(QStringLiteral("rid"), rows_.rowid(cur_));
    QString where = QStringLiteral("rowid = :rid");
    const QVector<QVariant> read = rows_.row(cur_, int(fields_.size()));
    for (const auto& f : fields_) {
        if (f->originName().isEmpty()) continue;
        const QString key = QStringLiteral("o%1").arg(f->index());
        where += QStringLiteral(" AND %1 IS NOT DISTINCT FROM :%2").arg(Database::quoteIdentifier(f->originName()), key);
        params.insert(key, read[f->index()]);
    }
    return db_->exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                         .arg(Database::quoteIdentifier(target_), sets.join(QLatin1Char(',')), where),
                     params);
}

// Another connection changed or deleted the record meanwhile: it is read again (or dropped), the
// edit ends and the clerk is told.
void Dataset::rereadAfterConflict() {
    QStringList cols;
    std::vector<int> at;
    for (const auto& f : fields_) {
        if (f->originName().isEmpty()) continue;
        cols << Database::quoteIdentifier(f->originName());
        at.push_back(f->index());
    }
    auto st = db_->prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = :rid")
                               .arg(cols.join(QLatin1Char(',')), Database::quoteIdentifier(target_)),
                           {{QStringLiteral("rid"), rows_.rowid(cur_)}});
    const bool still = st->step();
    QVector<QVariant> row = rows_.row(cur_, int(fields_.size()));
    if (still)
        for (size_t i = 0; i < at.size(); ++i)
            row[at[i]] = st->value(int(i));
    st.reset();
    state_ = DatasetState::Browse;
    modified_ = false;
    QString text;
    if (still) {
        rows_.replace(cur_, row);
        text = QStringLiteral("该记录已被其他用户修改，已重新读出它现在的内容，您的修改没有保存。");
    } else {
        rows_.remove(cur_);
        if (cur_ >= rows_.size()) cur_ = rows_.size() - 1;
        eof_ = rows_.size() == 0;
        bof_ = cur_ <= 0;
        text = QStringLiteral("该记录已被其他用户删除，您的修改没有保存。");
    }
    loadCurrent();
    notify(&Dataset::rowsChanged);
    notifyState();
    notify(&Dataset::recordChanged);
    throw SqlError(text);
}

void Dataset::cancel() {
    requireActive();
    if (state_ == DatasetState::Insert) {
        state_ = DatasetState::Browse;
        insertAt_ = -1;
        cur_ = savedCur_ < rows_.size() ? savedCur_ : rows_.size() - 1;
        if (cur_ < 0 && rows_.size() > 0) cur_ = 0;
        eof_ = rows_.size() == 0;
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
    if (cur_ < 0 || cur_ >= rows_.size()) throw SqlError(QStringLiteral("没有可以删除的记录"));
    if (!canModify()) throw SqlError(QStringLiteral("不能修改只读的数据集"));
    if (beforeDelete) beforeDelete(*this);
    db_->exec(QStringLiteral("DELETE FROM %1 WHERE rowid = :rid").arg(Database::quoteIdentifier(target_)),
              {{QStringLiteral("rid"), rows_.rowid(cur_)}});
    rows_.remove(cur_);
    if (cur_ >= rows_.size()) cur_ = rows_.size() - 1;
    eof_ = rows_.size() == 0;
    bof_ = cur_ <= 0;
    notify(&Dataset::rowsChanged);
    scrolled();
}

void Dataset::refresh() {
    requireActive();
    checkBrowseMode();
    const Bookmark b = bookmark();
    disableControls();
    try {
        close();
        open();
        if (b.row >= 0) {
            try {
                gotoBookmark(b);
            } catch (const SqlError&) {
                if (b.row < rows_.size()) moveTo(b.row);
                else if (rows_.size() > 0) moveTo(rows_.size() - 1);
            }
        }
    } catch (...) {
        enableControls();
        throw;
    }
    enableControls();
}

void Dataset::disableControls() { ++disabled_; }

void Dataset::enableControls() {
    if (disabled_ > 0 && --disabled_ == 0 && missed_) {
        missed_ = false;
        emit layoutChanged();
        emit stateChanged();
        emit recordChanged();
    }
}

// ---- Table

Table::Table(Database* db, const QString& tableName, QObject* parent) : Dataset(db, parent), table_(tableName) {}

void Table::setTableName(const QString& name) {
    if (isActive()) close();
    table_ = name;
}

QString Table::selectSql() const {
    if (table_.isEmpty()) throw SqlError(QStringLiteral("没有指定表名"));
    Database* db = database();
    const QString name = db->canonicalTableName(table_);
    if (name.isEmpty()) throw SqlError(QStringLiteral("表 %1 不存在").arg(table_));
    QString sql = QStringLiteral("SELECT rowid AS __rowid__, * FROM %1").arg(Database::quoteIdentifier(name));
    if (!index_.trimmed().isEmpty()) {
        QStringList order;
        for (const QString& col : index_.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            order << QStringLiteral("gbk_order(%1) NULLS FIRST").arg(db->checkedColumn(name, col));
        sql += QStringLiteral(" ORDER BY ") + order.join(QLatin1Char(','));
    }
    return sql;
}

QString Table::writeTable() const { return database() ? database()->canonicalTableName(table_) : QString(); }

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
    static const char* const notAliases[] = {"where", "order", "left",  "right", "inner",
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
    if (text.trimmed().isEmpty()) throw SqlError(QStringLiteral("%1：SQL 语句为空").arg(objectName()));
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

bool Query::canModify() const { return live_ && Dataset::canModify(); }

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
    if (!database()) throw SqlError(QStringLiteral("数据集没有连接数据库"));
    if (isActive()) close();
    return database()->exec(sqlText(), selectParams());
}

// ---- DataSource

DataSource::DataSource(Dataset* ds, QObject* parent) : QObject(parent) { setDataset(ds); }

void DataSource::setDataset(Dataset* ds) {
    for (const auto& c : links_) disconnect(c);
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
    if (!ds_ || !ds_->isActive()) throw SqlError(QStringLiteral("数据集没有打开"));
    if (ds_->isEditing()) return;
    if (!autoEdit_) throw SqlError(QStringLiteral("数据集不在编辑或插入状态"));
    ds_->edit();
}

} // namespace db
