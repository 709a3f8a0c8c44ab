#include "records/centrestatements.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/sqltokens.h"
#include "platform/text/hzspell.h"

#include <QRegularExpression>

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
    const QString statement = base + QStringLiteral(" ORDER BY gbk_order(") + db::Database::quoteIdentifier(field) +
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

QList<NameMatch> pinyinLocate(db::Dataset& rows, const QString& typed) {
    QList<NameMatch> found;
    if (!rows.isActive() || !hzspell::isPinyinQuery(typed)) return found;
    // Back where it was and showing again, also when a field is missing.
    struct Keep {
        db::Dataset& rows;
        db::Dataset::Bookmark here = rows.bookmark();
        explicit Keep(db::Dataset& r) : rows(r) { rows.disableControls(); }
        ~Keep() {
            rows.gotoBookmark(here);
            rows.enableControls();
        }
    } keep(rows);
    for (rows.first(); !rows.eof(); rows.next()) {
        const QString name = rows.fieldByName(QStringLiteral("姓名")).asString();
        if (hzspell::pinyinMatches(typed, hzspell::nameSyllables(name)))
            found.append({rows.fieldByName(QStringLiteral("员工编号")).asString(), name});
    }
    return found;
}

bool quickLocate(db::Dataset& rows, const QString& field, const QString& value) {
    if (!rows.isActive()) return false;
    if (rows.locate(field, value)) return true;
    rows.fieldByName(field); // an unknown field is refused in the engine's words, not "not found"
    return false;
}

} // namespace records
