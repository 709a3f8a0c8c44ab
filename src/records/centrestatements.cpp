#include "records/centrestatements.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/sqlerror.h"
#include "platform/db/sqltokens.h"
#include "platform/text/hzspell.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace records {

namespace {
// '%value%' with the value's own % and _ taken literally.
QString containsPattern(const QString& value) {
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return db::Database::quoteLiteral(QLatin1Char('%') + escaped + QLatin1Char('%')) +
           QStringLiteral(" ESCAPE '\\'");
}
} // namespace

QString categoryStatement(int mode, const QString& n, const QString& d) {
    const QString byNode = QStringLiteral("select * from filedata where nodeid like  ") + containsPattern(n);
    switch (mode) {
    case 1:
        return QStringLiteral("select * from filedata");
    case 2:
        return byNode + QStringLiteral(" and 离职类别 like  ") + containsPattern(QStringLiteral("辞职"));
    case 3:
        return byNode + QStringLiteral(" and 试用类别 like  ") + containsPattern(QStringLiteral("试用人员"));
    case 4:
        return byNode + QStringLiteral(" and 隶属部门 like  ") + containsPattern(d);
    case 5:
        // No category filled in: all three category fields empty or null.
        return byNode + QStringLiteral(" and coalesce(在职类别, '') = '' and coalesce(离职类别, '') = ''"
                                       " and coalesce(试用类别, '') = ''");
    default:
        return QString();
    }
}

OrderSplit splitOrderBy(const QString& sql) {
    const std::vector<db::sql::Token> tokens = db::sql::tokenize(sql);
    const db::sql::OrderByAt at = db::sql::orderByAt(tokens);
    if (at.order < 0) return {sql, QString()};
    const int orderAt = tokens[at.order].pos;
    QString base = sql.left(orderAt);
    while (!base.isEmpty() && base.back().isSpace())
        base.chop(1);
    return {base, sql.mid(orderAt)};
}

QString sortStatement(const QString& current, const QString& field, SortState& state) {
    if (current.trimmed().isEmpty()) return QString(); // nothing listed yet: nothing to sort
    QString base;
    bool wasAscending = false;
    if (!state.sorted.isEmpty() && current == state.sorted) {
        base = state.base;
        wasAscending = state.ascending;
    } else if (current == state.base) {
        base = state.base;
    } else {
        // Another window put its own statement into the shared query.
        const OrderSplit split = splitOrderBy(current);
        base = split.base;
        static const QRegularExpression asc(QStringLiteral("\\bASC\\b"));
        wasAscending = asc.match(split.order).hasMatch();
    }
    const bool ascending = !wasAscending;
    // Names sort as GBK sorts them (蔡 before 丁); gbk_order leaves a number as it is, so a numeric
    // column keeps its order by value. Empty fields come first going up, last going down.
    const QString statement =
        base + QStringLiteral(" ORDER BY gbk_order(") + db::Database::quoteIdentifier(field) +
        (ascending ? QStringLiteral(") ASC NULLS FIRST") : QStringLiteral(") DESC NULLS LAST"));
    state.base = base;
    state.sorted = statement;
    state.ascending = ascending;
    return statement;
}

const QStringList& quickLocateFields() {
    static const QStringList fields{QStringLiteral("员工编号"), QStringLiteral("姓名"),
                                    QStringLiteral("出生年月"), QStringLiteral("身份证号"),
                                    QStringLiteral("社保号"),   QStringLiteral("电话")};
    return fields;
}

namespace {

// Keys of one column of a list, row by row, kept while the list's rows stay as they are: the first
// search reads them (or they are made ahead, while the clerk types), later ones only compare bytes.
struct ColumnKeys {
    QString field;
    bool pinyin = false;       // the name's pinyin, else the value itself
    int column = -1;           // where the field was when the keys were read; -1 when it was not listed
    std::string bytes;         // each row's key, one after another
    std::vector<quint32> ends; // where each row's key ends in `bytes`
    // Pinyin keys: the rows by their first syllable and the first letter of the second (26 for none,
    // 27 for what is no letter), in list order, made by the first search that needs them.
    struct FirstSyllable {
        std::string_view syllable;
        std::array<std::vector<int>, 28> byNext;
    };
    std::vector<FirstSyllable> index;
    std::unordered_map<std::string_view, size_t> syllableAt; // where in `index` a first syllable is
    size_t indexedRows = 0;                                  // rows in the index so far

    // Forgets the keys; `release` gives their memory back too.
    void clear(bool release = false) {
        if (release) {
            std::string().swap(bytes);
            std::vector<quint32>().swap(ends);
            std::vector<FirstSyllable>().swap(index);
        }
        bytes.clear();
        ends.clear();
        index.clear();
        syllableAt = {};
        indexedRows = 0;
    }
};

struct ListKeys {
    std::vector<ColumnKeys> columns; // every column a search has asked for, read in one pass
    std::vector<int> wanted;         // the list's columns that pass reads
    int rows = -1;                   // rows the keys were read of; -1 when they must be read again
    bool walking = false;            // a walk of the list is making them
    bool watched = false;
    bool ahead = false;                // made ahead of the searches, and made again after each change
    const QObject* aheadFor = nullptr; // ... while this lives (the window that searches)
    bool scheduled = false;            // a slice of the walk is waiting for the event loop
    int slice = 1024;                  // rows a slice reads, fitted to the time a slice may take
};

// Node-based: a list's keys stay where they are while other lists come and go.
std::unordered_map<const db::Dataset*, ListKeys>& listKeys() {
    static std::unordered_map<const db::Dataset*, ListKeys> lists;
    return lists;
}

void scheduleKeys(db::Dataset& rows, ListKeys& list, int delayMs);

// The keys must be read again: a walk making them stops.
void dropWalk(db::Dataset& rows, ListKeys& list) {
    if (list.walking) rows.endWalk();
    list.walking = false;
    list.rows = -1;
}

ListKeys& keysOf(db::Dataset& rows) {
    ListKeys& keys = listKeys()[&rows];
    if (!keys.watched) {
        keys.watched = true;
        db::Dataset* list = &rows;
        // Any change of the rows, an edit of one of them included, makes the keys read again.
        const auto forget = [list] {
            const auto it = listKeys().find(list);
            if (it == listKeys().end()) return;
            ListKeys& keys = it->second;
            dropWalk(*list, keys);
            for (ColumnKeys& c : keys.columns)
                c.clear();
            // A burst of changes (a list read again, an edit posted) is over before they are made.
            if (keys.ahead) scheduleKeys(*list, keys, 30);
        };
        QObject::connect(&rows, &db::Dataset::rowsChanged, &rows, forget);
        QObject::connect(&rows, &db::Dataset::layoutChanged, &rows, forget);
        QObject::connect(&rows, &db::Dataset::fieldChanged, &rows, forget);
        QObject::connect(&rows, &QObject::destroyed, [list] { listKeys().erase(list); });
    }
    return keys;
}

// A value as the locate compares it: null apart from every text, the empty one included.
void appendValueKey(std::string& out, const db::CellView& cell) {
    switch (cell.type) {
    case db::ValueType::Null:
        out += '\0';
        return;
    case db::ValueType::Text:
    case db::ValueType::Blob:
        out += '\1';
        out.append(cell.bytes.data(), size_t(cell.bytes.size()));
        return;
    default:
        out += '\1';
        out += cell.toVariant().toString().toStdString();
    }
}

std::string valueKey(const QString& value) {
    return '\1' + value.toStdString();
}

// Asked for by the field's name: another statement may list the fields in other places.
ColumnKeys* findKeys(ListKeys& list, const QString& field, bool pinyin) {
    for (ColumnKeys& c : list.columns)
        if (c.field == field && c.pinyin == pinyin) return &c;
    return nullptr;
}

void wantKeys(db::Dataset& rows, ListKeys& list, const QString& field, bool pinyin) {
    if (findKeys(list, field, pinyin)) return;
    ColumnKeys c;
    c.field = field;
    c.pinyin = pinyin;
    list.columns.push_back(std::move(c));
    // The new column is read with the others, from the first row.
    dropWalk(rows, list);
}

bool keysCurrent(const db::Dataset& rows, const ListKeys& list) {
    return list.rows >= 0 && !rows.isEditing() && rows.knownRowCount() == list.rows;
}

// Starts the walk that reads every wanted key of every row of the list in one pass.
void beginKeys(db::Dataset& rows, ListKeys& list) {
    list.rows = -1;
    list.wanted.clear();
    for (ColumnKeys& c : list.columns) {
        c.clear();
        const db::Field* f = rows.findField(c.field);
        c.column = f ? f->index() : -1;
        if (c.column >= 0 && std::find(list.wanted.begin(), list.wanted.end(), c.column) == list.wanted.end())
            list.wanted.push_back(c.column);
    }
    rows.beginWalk(list.wanted);
    list.walking = true;
}

// Reads on for at most `count` rows; once the walk is over the keys are whole, unless the rows
// changed while they were read (the change forgot what was read).
void keyOn(db::Dataset& rows, ListKeys& list, int count) {
    const bool done = rows.walkOn(count, [&list](int row, const db::CellView* cells) {
        for (ColumnKeys& c : list.columns) {
            if (c.column < 0 || row != int(c.ends.size())) continue;
            const db::CellView& cell = cells[c.column];
            if (!c.pinyin)
                appendValueKey(c.bytes, cell);
            else if (cell.type == db::ValueType::Text)
                hzspell::appendNameKey(c.bytes, QString::fromUtf8(cell.bytes));
            else
                hzspell::appendNameKey(c.bytes, cell.toVariant().toString());
            c.ends.push_back(quint32(c.bytes.size()));
        }
    });
    if (!list.walking || rows.isWalking()) return;
    list.walking = false;
    const int read = rows.walkedRows();
    bool whole = done;
    for (const ColumnKeys& c : list.columns)
        whole = whole && (c.column < 0 || int(c.ends.size()) == read);
    list.rows = whole ? read : -1;
}

// Every wanted key of every row of the list, now: a walk that was making them ahead goes on from
// where it stopped. An edit is posted first, which forgets the keys; a second pass when the rows
// changed while they were read.
ListKeys& readKeys(db::Dataset& rows) {
    ListKeys& list = keysOf(rows);
    for (int pass = 0; pass < 2 && !keysCurrent(rows, list); ++pass) {
        rows.checkBrowseMode();
        if (!list.walking || !rows.isWalking()) beginKeys(rows, list);
        keyOn(rows, list, std::numeric_limits<int>::max());
    }
    return list;
}

// Row `row`'s key in `keys`.
std::string_view keyAt(const ColumnKeys& keys, size_t row) {
    const quint32 begin = row == 0 ? 0 : keys.ends[row - 1];
    return std::string_view(keys.bytes.data() + begin, keys.ends[row] - begin);
}

int letterSlot(char c) {
    return c >= 'a' && c <= 'z' ? c - 'a' : 27;
}

// Indexes at most `count` more rows of whole keys; true once every row is in the index.
bool indexSyllables(ColumnKeys& keys, size_t count = std::numeric_limits<size_t>::max()) {
    const size_t end =
        keys.ends.size() - keys.indexedRows > count ? keys.indexedRows + count : keys.ends.size();
    for (size_t row = keys.indexedRows; row < end; ++row) {
        const std::string_view key = keyAt(keys, row);
        const size_t space = key.find(' ');
        if (key.empty() || space == 0) continue; // no name, or none a search can reach
        const std::string_view first = key.substr(0, space);
        const auto [it, made] = keys.syllableAt.try_emplace(first, keys.index.size());
        if (made) keys.index.push_back({first, {}});
        const size_t next = space == std::string_view::npos ? key.size() : space + 1;
        keys.index[it->second].byNext[next < key.size() ? letterSlot(key[next]) : 26].push_back(int(row));
    }
    keys.indexedRows = end;
    return end == keys.ends.size();
}

// The rows whose pinyin key `query` picks, in list order. A first syllable that takes all of the
// typed letters picks all of its rows; one that takes only the start of them leaves the rest to the
// second syllable on, so only the rows whose second syllable begins with the letter that follows
// are compared.
std::vector<int> pinyinRows(ColumnKeys& keys, const QByteArray& query) {
    indexSyllables(keys);
    std::vector<int> rows;
    const char* typed = query.constData();
    const qsizetype typedSize = query.size();
    for (const ColumnKeys::FirstSyllable& first : keys.index) {
        const std::string_view s = first.syllable;
        qsizetype common = 0;
        while (common < qsizetype(s.size()) && common < typedSize && typed[common] == s[size_t(common)])
            ++common;
        if (common == 0) continue;
        if (common == typedSize) {
            for (const auto& list : first.byNext)
                rows.insert(rows.end(), list.begin(), list.end());
            continue;
        }
        bool tried[28] = {};
        for (qsizetype used = common; used >= 1; --used) {
            qsizetype after = used;
            if (typed[after] == ' ') {
                if (used < qsizetype(s.size())) continue; // a space closes a syllable typed whole only
                ++after;
            }
            const int slot = letterSlot(typed[after]);
            if (tried[slot]) continue;
            tried[slot] = true;
            for (const int row : first.byNext[slot]) {
                const std::string_view key = keyAt(keys, size_t(row));
                if (hzspell::keyMatches(query, key.data(), qsizetype(key.size()))) rows.push_back(row);
            }
        }
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// One slice of the walk that makes the keys ahead: a few milliseconds, so that the clerk's typing
// and scrolling go on between slices. An edit in progress waits for its end (which forgets the
// keys and asks for them again); a failure leaves the search to read them and say what went wrong.
void keysAhead(db::Dataset& rows) {
    const auto it = listKeys().find(&rows);
    if (it == listKeys().end()) return;
    ListKeys& list = it->second;
    list.scheduled = false;
    if (!rows.isActive() || rows.state() != db::DatasetState::Browse) return;
    if (keysCurrent(rows, list)) {
        // The walk is over: the names' index is made in slices of its own.
        bool whole = true;
        for (ColumnKeys& c : list.columns)
            if (c.pinyin) whole = indexSyllables(c, 100'000) && whole;
        if (!whole) scheduleKeys(rows, list, 0);
        return;
    }
    try {
        // A walk starts small: its first rows cost more (the statement begun, pages read).
        if (!list.walking || !rows.isWalking()) {
            beginKeys(rows, list);
            list.slice = 1024;
        }
        QElapsedTimer clock;
        clock.start();
        keyOn(rows, list, list.slice);
        constexpr qint64 kSliceNs = 8'000'000;
        const qint64 ns = qMax<qint64>(clock.nsecsElapsed(), 100'000);
        list.slice =
            int(std::clamp<qint64>(qint64(list.slice) * kSliceNs / ns, 256, qMin(list.slice * 4, 65536)));
    } catch (...) {
        // Nothing thrown here may leave the event loop's call.
        dropWalk(rows, list);
        return;
    }
    // Read on, or make the index once the keys are whole.
    if (list.walking || list.rows >= 0) scheduleKeys(rows, list, 0);
}

void scheduleKeys(db::Dataset& rows, ListKeys& list, int delayMs) {
    if (list.scheduled) return;
    list.scheduled = true;
    db::Dataset* target = &rows;
    QTimer::singleShot(delayMs, &rows, [target] { keysAhead(*target); });
}

void wantNameKeys(db::Dataset& rows, ListKeys& list) {
    wantKeys(rows, list, QStringLiteral("姓名"), true);
    wantKeys(rows, list, QStringLiteral("姓名"), false);
    wantKeys(rows, list, QStringLiteral("员工编号"), false);
}

QString valueText(std::string_view key) {
    return key.size() <= 1 ? QString() : QString::fromUtf8(key.data() + 1, qsizetype(key.size() - 1));
}

} // namespace

QList<NameMatch> pinyinLocate(db::Dataset& rows, const QString& typed) {
    QList<NameMatch> found;
    if (!rows.isActive()) return found;
    const QByteArray query = hzspell::pinyinQuery(typed);
    if (query.isEmpty()) return found;
    const QString name = QStringLiteral("姓名");
    const QString number = QStringLiteral("员工编号");
    rows.fieldByName(name); // an unknown field throws in the engine's words
    rows.fieldByName(number);
    ListKeys& list = keysOf(rows);
    wantNameKeys(rows, list);
    readKeys(rows);
    // The number and the name come with the keys: a match far from the rows held is not read again.
    ColumnKeys& keys = *findKeys(list, name, true);
    const ColumnKeys& names = *findKeys(list, name, false);
    const ColumnKeys& numbers = *findKeys(list, number, false);
    const std::vector<int> picked = pinyinRows(keys, query);
    // The matches are scattered over the list: their places, then their bytes, are asked of memory
    // all at once before they are read one by one.
    for (const ColumnKeys* c : {&names, &numbers})
        for (const int row : picked)
            __builtin_prefetch(c->ends.data() + (row > 0 ? row - 1 : 0));
    for (const ColumnKeys* c : {&names, &numbers})
        for (const int row : picked)
            __builtin_prefetch(c->bytes.data() + (row > 0 ? c->ends[size_t(row) - 1] : 0));
    found.reserve(qsizetype(picked.size()));
    for (const int row : picked)
        found.append({valueText(keyAt(numbers, size_t(row))), valueText(keyAt(names, size_t(row))), row});
    return found;
}

void requireConditionField(db::Dataset& rows, const QString& field) {
    const QString typed = field.trimmed();
    if (typed.isEmpty()) throw db::SqlError(QStringLiteral("请先从查询条件的列表中选择要按哪一项查找。"));
    if (!rows.findField(typed))
        throw db::SqlError(QStringLiteral("没有“%1”这一项，请从查询条件的列表中选择。").arg(typed));
}

bool quickLocate(db::Dataset& rows, const QString& typedField, const QString& value) {
    if (!rows.isActive()) return false;
    // An unknown field is refused as such, not taken for a value not found.
    requireConditionField(rows, typedField);
    const QString field = typedField.trimmed();
    ListKeys& list = keysOf(rows);
    wantKeys(rows, list, field, false);
    // Letters that are no value go on to the pinyin of the names: their keys are read in the same pass.
    if (hzspell::isPinyinQuery(value)) wantNameKeys(rows, list);
    readKeys(rows);
    const ColumnKeys& keys = *findKeys(list, field, false);
    const std::string wanted = valueKey(value);
    quint32 begin = 0;
    for (size_t row = 0; row < keys.ends.size(); ++row) {
        const quint32 end = keys.ends[row];
        if (end - begin == quint32(wanted.size()) &&
            std::memcmp(keys.bytes.data() + begin, wanted.data(), wanted.size()) == 0) {
            rows.moveTo(int(row));
            return true;
        }
        begin = end;
    }
    return false;
}

void prepareLocate(db::Dataset& rows, const QObject* owner) {
    if (!rows.isActive()) return;
    ListKeys& list = keysOf(rows);
    if (!list.ahead) {
        list.ahead = true;
        wantNameKeys(rows, list);
    }
    if (owner && list.aheadFor != owner) {
        list.aheadFor = owner;
        // Once the window is gone the list is no longer searched: nothing more is made, and what was
        // made is let go of.
        db::Dataset* target = &rows;
        QObject::connect(owner, &QObject::destroyed, &rows, [target, owner] {
            const auto it = listKeys().find(target);
            if (it == listKeys().end() || it->second.aheadFor != owner) return;
            ListKeys& keys = it->second;
            keys.ahead = false;
            keys.aheadFor = nullptr;
            dropWalk(*target, keys);
            for (ColumnKeys& c : keys.columns)
                c.clear(true);
        });
    }
    if (!keysCurrent(rows, list)) scheduleKeys(rows, list, 0);
}

bool locateReady(const db::Dataset& rows) {
    const auto it = listKeys().find(&rows);
    if (it == listKeys().end() || it->second.columns.empty() || !keysCurrent(rows, it->second)) return false;
    for (const ColumnKeys& c : it->second.columns)
        if (c.pinyin && c.indexedRows != c.ends.size()) return false;
    return true;
}

bool showMatch(db::Dataset& rows, const NameMatch& match) {
    if (!rows.isActive()) return false;
    ListKeys& list = keysOf(rows);
    // Straight to its place while the list is as it was when it was found.
    if (const ColumnKeys* numbers = findKeys(list, QStringLiteral("员工编号"), false);
        numbers && keysCurrent(rows, list) && match.row >= 0 && match.row < int(numbers->ends.size()) &&
        keyAt(*numbers, size_t(match.row)) == valueKey(match.number)) {
        rows.moveTo(match.row);
        return true;
    }
    return quickLocate(rows, QStringLiteral("员工编号"), match.number);
}

} // namespace records
