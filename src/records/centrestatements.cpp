#include "records/centrestatements.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/sqltokens.h"
#include "platform/text/hzspell.h"

#include <QHash>
#include <QRegularExpression>
#include <cstring>
#include <functional>
#include <string>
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
    int depth = 0, orderAt = -1;
    for (size_t i = 0; i < tokens.size(); ++i) {
        depth += tokens[i].isPunct("(") - tokens[i].isPunct(")");
        if (depth != 0 || !tokens[i].is("order")) continue;
        size_t next = i + 1;
        while (next < tokens.size() && tokens[next].blank())
            ++next;
        if (next < tokens.size() && tokens[next].is("by")) orderAt = tokens[i].pos;
    }
    if (orderAt < 0) return {sql, QString()};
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
    std::string bytes;         // each row's key, one after another
    std::vector<quint32> ends; // where each row's key ends in `bytes`
};

struct ListKeys {
    QHash<QString, ColumnKeys> columns; // by what is kept and the column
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

// The keys `keyOf` makes of `column`, for every row of the list (the rest of the list is read).
const ColumnKeys& columnKeys(db::Dataset& rows, const QString& kind, int column,
                             const std::function<QByteArray(const db::CellView&)>& keyOf) {
    ListKeys& list = keysOf(rows);
    ColumnKeys& keys = list.columns[kind + QString::number(column)];
    // Posts an edit first (which forgets the keys), then reads what is not read yet; a second pass
    // when the rows changed while they were read.
    for (int pass = 0; pass < 2 && (rows.hasMoreRows() || rows.isEditing() ||
                                    int(keys.ends.size()) != rows.loadedRowCount());
         ++pass) {
        rows.walkRows([&](int row, const db::CellView* cells) {
            if (row != int(keys.ends.size())) return;
            const QByteArray key = keyOf(cells[column]);
            keys.bytes.append(key.constData(), size_t(key.size()));
            keys.ends.push_back(quint32(keys.bytes.size()));
        });
    }
    return keys;
}

// A value as the locate compares it: null apart from every text, the empty one included.
QByteArray valueKey(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QByteArray(1, '\0');
    return '\1' + v.toString().toUtf8();
}

} // namespace

QList<NameMatch> pinyinLocate(db::Dataset& rows, const QString& typed) {
    QList<NameMatch> found;
    if (!rows.isActive()) return found;
    const QByteArray query = hzspell::pinyinQuery(typed);
    if (query.isEmpty()) return found;
    const int nameColumn = rows.fieldByName(QStringLiteral("姓名")).index();
    const int numberColumn = rows.fieldByName(QStringLiteral("员工编号")).index();
    const ColumnKeys& keys =
        columnKeys(rows, QStringLiteral("pinyin"), nameColumn, [](const db::CellView& cell) {
            // Names come back in list after list (another department, the list read again): their
            // keys are worked out once.
            static QHash<QString, QByteArray> known;
            const QString name = cell.toVariant().toString();
            const auto it = known.constFind(name);
            if (it != known.constEnd()) return *it;
            if (known.size() > 1000000) known.clear();
            return *known.insert(name, hzspell::pinyinKey(hzspell::nameSyllables(name)));
        });
    const char first = query.at(0);
    quint32 begin = 0;
    for (size_t row = 0; row < keys.ends.size(); ++row) {
        const quint32 end = keys.ends[row];
        // Most names fail on their first letter already.
        if (end > begin && keys.bytes[begin] == first &&
            hzspell::keyMatches(query, keys.bytes.data() + begin, end - begin))
            found.append({rows.rowValue(int(row), numberColumn).toString(),
                          rows.rowValue(int(row), nameColumn).toString()});
        begin = end;
    }
    return found;
}

bool quickLocate(db::Dataset& rows, const QString& field, const QString& value) {
    if (!rows.isActive()) return false;
    // An unknown field is refused in the engine's words, not "not found".
    const int column = rows.fieldByName(field).index();
    const ColumnKeys& keys = columnKeys(rows, QStringLiteral("value"), column,
                                        [](const db::CellView& v) { return valueKey(v.toVariant()); });
    const QByteArray wanted = valueKey(value);
    quint32 begin = 0;
    for (size_t row = 0; row < keys.ends.size(); ++row) {
        const quint32 end = keys.ends[row];
        if (end - begin == quint32(wanted.size()) &&
            std::memcmp(keys.bytes.data() + begin, wanted.constData(), size_t(wanted.size())) == 0) {
            rows.moveTo(int(row));
            return true;
        }
        begin = end;
    }
    return false;
}

} // namespace records
