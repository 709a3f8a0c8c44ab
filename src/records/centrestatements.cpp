#include "records/centrestatements.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/sqltokens.h"
#include "platform/text/hzspell.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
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
// search reads them, later ones only compare bytes.
struct ColumnKeys {
    QString field;
    bool pinyin = false;       // the name's pinyin, else the value itself
    int column = -1;           // where the field was when the keys were read; -1 when it was not listed
    std::string bytes;         // each row's key, one after another
    std::vector<quint32> ends; // where each row's key ends in `bytes`
};

struct ListKeys {
    std::vector<ColumnKeys> columns; // every column a search has asked for, read in one pass
    int rows = -1;                   // rows the keys were read of; -1 when they must be read again
    bool watched = false;
};

QHash<const db::Dataset*, ListKeys>& listKeys() {
    static QHash<const db::Dataset*, ListKeys> lists;
    return lists;
}

ListKeys& keysOf(db::Dataset& rows) {
    ListKeys& keys = listKeys()[&rows];
    if (!keys.watched) {
        keys.watched = true;
        const db::Dataset* list = &rows;
        // Any change of the rows, an edit of one of them included, makes the keys read again.
        const auto forget = [list] {
            const auto it = listKeys().find(list);
            if (it == listKeys().end()) return;
            it->rows = -1;
            for (ColumnKeys& c : it->columns) {
                c.bytes.clear();
                c.ends.clear();
            }
        };
        QObject::connect(&rows, &db::Dataset::rowsChanged, &rows, forget);
        QObject::connect(&rows, &db::Dataset::layoutChanged, &rows, forget);
        QObject::connect(&rows, &db::Dataset::fieldChanged, &rows, forget);
        QObject::connect(&rows, &QObject::destroyed, [list] { listKeys().remove(list); });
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

void wantKeys(ListKeys& list, const QString& field, bool pinyin) {
    if (findKeys(list, field, pinyin)) return;
    ColumnKeys c;
    c.field = field;
    c.pinyin = pinyin;
    list.columns.push_back(std::move(c));
    list.rows = -1; // the new column is read with the others
}

// Every wanted key of every row of the list, read in one pass over the rows (the rest of the list is
// read). An edit is posted first, which forgets the keys; a second pass when the rows changed while
// they were read.
ListKeys& readKeys(db::Dataset& rows) {
    ListKeys& list = keysOf(rows);
    for (int pass = 0; pass < 2 && (list.rows < 0 || rows.isEditing() || rows.knownRowCount() != list.rows);
         ++pass) {
        std::vector<int> wanted;
        for (ColumnKeys& c : list.columns) {
            c.bytes.clear();
            c.ends.clear();
            const db::Field* f = rows.findField(c.field);
            c.column = f ? f->index() : -1;
            if (c.column >= 0 && std::find(wanted.begin(), wanted.end(), c.column) == wanted.end())
                wanted.push_back(c.column);
        }
        const int read = rows.walkRows(wanted, [&](int row, const db::CellView* cells) {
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
        bool whole = true;
        for (const ColumnKeys& c : list.columns)
            whole = whole && (c.column < 0 || int(c.ends.size()) == read);
        list.rows = whole ? read : -1;
    }
    return list;
}

// Row `row`'s key in `keys`.
std::string_view keyAt(const ColumnKeys& keys, size_t row) {
    const quint32 begin = row == 0 ? 0 : keys.ends[row - 1];
    return std::string_view(keys.bytes.data() + begin, keys.ends[row] - begin);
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
    wantKeys(list, name, true);
    wantKeys(list, name, false);
    wantKeys(list, number, false);
    readKeys(rows);
    // The number and the name come with the keys: a match far from the rows held is not read again.
    const ColumnKeys& keys = *findKeys(list, name, true);
    const ColumnKeys& names = *findKeys(list, name, false);
    const ColumnKeys& numbers = *findKeys(list, number, false);
    const char first = query.at(0);
    quint32 begin = 0;
    for (size_t row = 0; row < keys.ends.size(); ++row) {
        const quint32 end = keys.ends[row];
        // Most names fail on their first letter already.
        if (end > begin && keys.bytes[begin] == first &&
            hzspell::keyMatches(query, keys.bytes.data() + begin, end - begin))
            found.append({valueText(keyAt(numbers, row)), valueText(keyAt(names, row))});
        begin = end;
    }
    return found;
}

bool quickLocate(db::Dataset& rows, const QString& field, const QString& value) {
    if (!rows.isActive()) return false;
    // An unknown field is refused in the engine's words, not "not found".
    rows.fieldByName(field);
    ListKeys& list = keysOf(rows);
    wantKeys(list, field, false);
    // Letters that are no value go on to the pinyin of the names: their keys are read in the same pass.
    if (hzspell::isPinyinQuery(value)) {
        wantKeys(list, QStringLiteral("姓名"), true);
        wantKeys(list, QStringLiteral("姓名"), false);
        wantKeys(list, QStringLiteral("员工编号"), false);
    }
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

} // namespace records
