/*
 * Builds, runs and counts the SQL of the universal query windows. makeFamily fixes each window's
 * table, grid name and field lists once. queryStatement then checks each condition through
 * conditionText against the table's real columns and the fixed operator lists, and joins them with
 * And or Or. It returns the member's fixed first line plus one condition line. runQuery swaps that
 * text into a query and opens it, and matchingRows and resultLine give the count line shown under
 * the grid.
 */
#include "queries/querystatements.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"

#include <algorithm>

namespace queries {

namespace {
QString s(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QStringList split(const char* utf8) {
    return s(utf8).split(QLatin1Char(','));
}

QList<FamilyMember> makeFamily() {
    const QString prefix = s("查询结果：符合条件的记录有 '");
    const QString otherPrefix = QLatin1Char(' ') + prefix;
    // Each member made here offers the same fields in all three boxes, takes its scope position
    // from its enum value and starts its result line with a blank.
    auto member = [&](Family f, const char* form, const char* caption, const char* table, const char* grid,
                      const char* fields) {
        const QStringList items = split(fields);
        return FamilyMember{
            f,       s(form), s(caption), int(f),     s(table), s("select * from %1 where").arg(s(table)),
            s(grid), items,   items,      otherPrefix};
    };
    // The employee member differs twice: its first field box offers the computed 年龄 in place of
    // 出生年月, and its result prefix has no leading blank.
    FamilyMember basic = member(Family::Basic, "Basic_Form", "万能查询《基本信息》", "filedata", "DBGrid1",
                                "员工编号,姓名,性别,出生年月,身份证号,隶属部门");
    basic.fields1 = split("员工编号,姓名,性别,年龄,身份证号,隶属部门");
    basic.resultPrefix = prefix;
    // The order must follow the enum, because familyMember indexes this list by int(family).
    return {
        basic,
        member(Family::Work, "Bwork_Form", "万能查询《工作经历》", "Work", "WorkDBGrid1",
               "员工编号,开始时间,结束时间,工作单位,担任职务,所在部门,级别,附加说明"),
        member(Family::Society, "BSociety_Form", "万能查询《社会关系》", "Society", "SocietyDBGrid1",
               "员工编号,成员姓名,与本人关系,工作单位,担任职务,所在部门,联系电话,政治面貌,附加说明"),
        member(Family::Training, "BTraining_Form", "万能查询《培训记录》", "Training", "TrainingDBGrid1",
               "员工编号,主题,开始日期,结束日期,培训内容,培训费用,培训教师,培训说明"),
        member(Family::Prize, "BPrize_Form", "万能查询《奖惩管理》", "Prize", "PrizeDBGrid1",
               "员工编号,员工姓名,类别,状态,性别,隶属部门,名称,内容,原由,批准部门,批准人,批准日期,生效日期,"
               "撤消日期,撤消原由,备注"),
        member(Family::Test, "BTest_Form", "万能查询《考评记录》", "Test", "TestDBGrid1",
               "员工编号,被考评员工,考评主题,考评内容,考评结果,考评人,考评时间,附加说明"),
        member(Family::Transfer, "BTransfer_Form", "万能查询《部门调动》", "Transfer", "TransferDBGrid1",
               "员工编号,原部门,新部门,调动原因,经办人,生效日期,备注说明"),
        member(Family::Changes, "Bchanges_Form", "万能查询《职务变更》", "changes", "changesDBGrid1",
               "员工编号,调动类型,原职务,新职务,调动时间,调动原因,经办人,备注说明"),
    };
}

// The age in whole years on `today`, null for a birth date that is not a real yyyy-MM-dd day. The
// inner CASE reads the numbers only once the text is known to hold digits where they belong.
QString ageExpression(const QString& column, const QDate& today) {
    // Each pass wraps the text in one more replace() call, so after ten passes every digit is
    // gone; a well-formed yyyy-MM-dd text then leaves just its two hyphens, which the test against
    // '--' checks.
    QString digitsGone = column;
    for (char d = '0'; d <= '9'; ++d)
        digitsGone = QStringLiteral("replace(%1, '%2', '')").arg(digitsGone, QString(QLatin1Char(d)));
    const QString year = QStringLiteral("CAST(substr(%1, 1, 4) AS INTEGER)").arg(column);
    const QString month = QStringLiteral("CAST(substr(%1, 6, 2) AS INTEGER)").arg(column);
    // February has 29 days in a year divisible by 4 but not by 100, or divisible by 400; months 4,
    // 6, 9 and 11 have 30; the rest 31.
    const QString lastDay =
        QStringLiteral("CASE WHEN %2 = 2 THEN CASE WHEN %1 % 4 = 0 AND (%1 % 100 <> 0 OR %1 % 400 = 0) "
                       "THEN 29 ELSE 28 END WHEN %2 IN (4, 6, 9, 11) THEN 30 ELSE 31 END")
            .arg(year, month);
    // A text failing any check falls through CASEs without ELSE and yields NULL, and a comparison
    // with NULL never holds, so such rows never match an age. Born on 05-20 and counted on 05-19,
    // '05-20' sorts after '05-19', so one is taken off the difference of the years.
    return QStringLiteral(
               "(CASE WHEN length(%1) = 10 AND substr(%1, 5, 1) = '-' AND substr(%1, 8, 1) = '-' AND %2 = "
               "'--' "
               "THEN CASE WHEN %3 BETWEEN 1 AND 12 AND CAST(substr(%1, 9, 2) AS INTEGER) BETWEEN 1 AND %4 "
               "THEN %5 - %6 - CASE WHEN substr(%1, 6, 5) > '%7' THEN 1 ELSE 0 END END END)")
        .arg(column, digitsGone, month, lastDay, QString::number(today.year()), year,
             today.toString(QStringLiteral("MM-dd")));
}

// The row number goes into every refusal: an operator outside the four, an empty or unknown field,
// or an age that is not a whole number.
QString conditionText(db::Database& db, Family family, const QString& table, const Condition& c,
                      const QDate& today, bool blankBeforeValue, int row) {
    static const QStringList operators{QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"),
                                       QStringLiteral("<>")};
    const QString op = c.op.trimmed();
    if (!operators.contains(op))
        throw db::SqlError(s("第%1行的匹配条件“%2”无效，请从列表中选择").arg(row).arg(c.op));
    QString lhs, rhs;
    // 年龄 is no column: only the employee window maps it onto the birth column, and a typed 30 goes
    // in as the bare number 30.
    if (family == Family::Basic && c.field.trimmed() == ageField()) {
        bool whole = false;
        const qlonglong years = c.value.trimmed().toLongLong(&whole);
        if (!whole) throw db::SqlError(s("年龄“%1”不是整数").arg(c.value));
        lhs = ageExpression(db.checkedColumn(table, s("出生年月")), today);
        rhs = QString::number(years);
    } else {
        const QString field = c.field.trimmed();
        if (field.isEmpty())
            throw db::SqlError(s("第%1行没有选择查询条件，请从查询条件的列表中选择。").arg(row));
        const QStringList columns = db.columnNames(table);
        if (std::none_of(columns.begin(), columns.end(),
                         [&](const QString& col) { return col.compare(field, Qt::CaseInsensitive) == 0; }))
            throw db::SqlError(s("第%1行：没有“%2”这一项，请从查询条件的列表中选择。").arg(row).arg(field));
        lhs = db.checkedColumn(table, field);
        // A literal has no type of its own: against a numeric column the engine compares it as a number
        // when it reads as one, against a text column as text.
        rhs = db::Database::quoteLiteral(c.value);
    }
    return lhs + QLatin1Char(' ') + op + (blankBeforeValue ? QStringLiteral(" ") : QString()) + rhs;
}
} // namespace

const QList<Family>& allFamilies() {
    static const QList<Family> all{Family::Basic, Family::Work, Family::Society,  Family::Training,
                                   Family::Prize, Family::Test, Family::Transfer, Family::Changes};
    return all;
}

const FamilyMember& familyMember(Family family) {
    static const QList<FamilyMember> members = makeFamily();
    return members[int(family)];
}

Family familyAt(int scopePosition) {
    return allFamilies().value(scopePosition, Family::Basic);
}

const QStringList& scopeItems() {
    static const QStringList items =
        split("基本信息,工作经历,社会关系,培训记录,状惩管理,考评记录,部门调动,职务变更");
    return items;
}

const QStringList& matchItems() {
    static const QStringList items{s("= {等于}"), s("< {小于}"), s("> {大于}"), s("<>{不等于}")};
    return items;
}

const QStringList& relationItems() {
    static const QStringList items{s("And{并且}"), s("Or {或者}")};
    return items;
}

QString matchOperator(int position) {
    if (position < 0 || position >= matchItems().size()) return QString();
    // Each item begins with its operator: "= {等于}" gives "=", and only the fourth, "<>{不等于}",
    // needs two characters.
    return matchItems()[position].left(position == 3 ? 2 : 1);
}

QString relationOperator(int position) {
    if (position == 0) return QStringLiteral("And");
    if (position == 1) return QStringLiteral("Or");
    return QString();
}

// The exact item text is tried first, then the trimmed text as a bare operator, so "< {小于}" and "
// < " both give "<"; anything else gives an empty string, which conditionText refuses.
QString matchOperatorForText(const QString& text) {
    const int at = matchItems().indexOf(text);
    if (at >= 0) return matchOperator(at);
    const QString bare = text.trimmed();
    for (int i = 0; i < matchItems().size(); ++i)
        if (bare == matchOperator(i)) return bare;
    return QString();
}

bool isEmptyQuery(const QueryInput& input) {
    // Only the first row is looked at: later rows filled under a blank first row still count as an
    // empty query.
    return input.c1.field.isEmpty() && input.c1.value.isEmpty();
}

QString ageField() {
    return s("年龄");
}

QStringList queryStatement(db::Database& db, Family family, const QueryInput& input, const QDate& today) {
    const FamilyMember& m = familyMember(family);
    const QString table = db.canonicalTableName(m.table);
    auto relation = [](const QString& r) {
        if (r != QLatin1String("And") && r != QLatin1String("Or"))
            throw db::SqlError(s("联接关系“%1”无效，请从列表中选择").arg(r));
        return r;
    };
    // The second condition joins only when a relation before it was chosen, the third only when
    // its relation box shows a choice; either relation must be exactly And or Or.
    QString c = conditionText(db, family, table, input.c1, today, true, 1);
    if (!input.relation1.isEmpty())
        c += QLatin1Char(' ') + relation(input.relation1) + QLatin1Char(' ') +
             conditionText(db, family, table, input.c2, today, false, 2);
    if (input.relation2Shown)
        c += QLatin1Char(' ') + relation(input.relation2) + QLatin1Char(' ') +
             conditionText(db, family, table, input.c3, today, true, 3);
    return {m.firstLine, c};
}

void runQuery(db::Query& query, const QStringList& statement) {
    query.close();
    query.sql() = statement;
    query.open();
}

int matchingRows(db::Query& query) {
    // The query's own text is wrapped in a count subquery with the same parameters, so the number
    // agrees with what the grid holds.
    return int(query.database()
                   ->scalar(QStringLiteral("select count(*) from (%1) AS matching").arg(query.sqlText()),
                            query.params())
                   .toLongLong());
}

QString resultLine(Family family, int rows) {
    return familyMember(family).resultPrefix + QString::number(rows) + QStringLiteral("'条");
}

} // namespace queries
