/*
 * Defines the reminder kinds and turns each into a condition on filedata for a reference date: an
 * exact date, a year-month, a month-day or a month, matched with = or like. remindStatement and
 * remindCountStatement build the listing and the single count for one kind. countRemindKinds
 * counts them all in one statement and falls back to one count per kind. remindNotice and
 * remindNoticeDetail pick the status-bar figures out of the count list by position.
 */
#include "queries/remindstatements.h"

#include "platform/db/database.h"

#include <QStringList>

namespace queries {

const QList<RemindKind>& remindKinds() {
    using P = RemindPattern;
    // Positions matter: the notice reads 2, 3, 4, 10 and 11. Only the first kind compares with =;
    // the others use like, where a Day pattern has no wildcard and still matches only that exact
    // text.
    static const QList<RemindKind> kinds{
        {QStringLiteral("今日签订合同"), QStringLiteral("合同签定日期"), P::Day, true},
        {QStringLiteral("本月签订合同"), QStringLiteral("合同签定日期"), P::Month, false},
        {QStringLiteral("今日合同到期"), QStringLiteral("合同终止日期"), P::Day, false},
        {QStringLiteral("本月合同到期"), QStringLiteral("合同终止日期"), P::Month, false},
        {QStringLiteral("今日生日员工"), QStringLiteral("出生年月"), P::Anniversary, false},
        {QStringLiteral("本月生日员工"), QStringLiteral("出生年月"), P::BirthMonth, false},
        {QStringLiteral("今日入本单位"), QStringLiteral("入本单位日期"), P::Day, false},
        {QStringLiteral("本月入本单位"), QStringLiteral("入本单位日期"), P::Month, false},
        {QStringLiteral("今日开始试用员工"), QStringLiteral("开始试用日期"), P::Day, false},
        {QStringLiteral("本月开始试用员工"), QStringLiteral("开始试用日期"), P::Month, false},
        {QStringLiteral("今日试用到期员工"), QStringLiteral("终止试用日期"), P::Day, false},
        {QStringLiteral("本月试用到期员工"), QStringLiteral("终止试用日期"), P::Month, false},
        {QStringLiteral("今日离职"), QStringLiteral("离职日期"), P::Day, false},
        {QStringLiteral("本月离职"), QStringLiteral("离职日期"), P::Month, false},
    };
    return kinds;
}

QString remindPattern(RemindPattern pattern, const QDate& reference) {
    // Qt's "dd" is the day the stored form calls DD.
    const QString t = reference.toString(QStringLiteral("yyyy-MM-dd"));
    // For a reference on 7 March: Day gives the whole yyyy-MM-dd text, Month "yyyy-03%",
    // Anniversary "%03-07", and BirthMonth "%-03-%", the month between the hyphens of any birth
    // year.
    switch (pattern) {
    case RemindPattern::Day:
        return t;
    case RemindPattern::Month:
        return t.left(7) + QLatin1Char('%');
    case RemindPattern::Anniversary:
        return QLatin1Char('%') + t.mid(5, 5);
    case RemindPattern::BirthMonth:
        break;
    }
    return QLatin1Char('%') + reference.toString(QStringLiteral("-MM-")) + QLatin1Char('%');
}

namespace {
const RemindKind& kindAt(int position) {
    // A bad position throws db::SqlError before any SQL is built.
    if (position < 0 || position >= kRemindKindCount)
        throw db::SqlError(QStringLiteral("没有第 %1 种提醒").arg(position));
    return remindKinds()[position];
}

// A date before year 1 or after 9999 has no four-digit form: such a date matches nothing rather than
// making a pattern of some other shape.
QString patternOf(const RemindKind& k, const QDate& reference) {
    if (!reference.isValid() || reference.year() < 1 || reference.year() > 9999)
        throw db::SqlError(QStringLiteral("提醒日期无效"));
    return remindPattern(k.pattern, reference);
}

// The condition as the statements spell it. The pattern is quoted as a literal; it holds only digits,
// hyphens and "%", so the literal reads exactly as the pattern between single quotes.
QString condition(const RemindKind& k, const QDate& reference) {
    const QString literal = db::Database::quoteLiteral(patternOf(k, reference));
    return k.equals ? k.field + QLatin1Char('=') + literal : k.field + QStringLiteral(" like ") + literal;
}
} // namespace

QString remindStatement(int position, const QDate& reference) {
    const RemindKind& k = kindAt(position);
    const QString where = QStringLiteral("select * from filedata where ") + condition(k, reference);
    return k.equals ? where : where + QLatin1Char(' ');
}

QString remindCountStatement(int position, const QDate& reference) {
    return QStringLiteral("select count(*) from filedata where ") + condition(kindAt(position), reference);
}

void countRemindKinds(db::Database& db, const QDate& reference,
                      const std::function<void(int position, int count)>& counted) {
    QStringList columns;
    // Each kind becomes one count(*) filter column, so a single scan of filedata gives every count
    // in list order.
    for (int i = 0; i < kRemindKindCount; ++i)
        columns << QStringLiteral("count(*) filter (where %1)").arg(condition(kindAt(i), reference));
    QVector<int> counts;
    try {
        std::unique_ptr<db::Statement> st =
            db.prepare(QStringLiteral("select ") + columns.join(QStringLiteral(", ")) +
                       QStringLiteral(" from filedata"));
        // No row, or a statement the engine rejects, leaves the list short or empty and sends the
        // work to the fallback below.
        if (st->step())
            for (int i = 0; i < kRemindKindCount; ++i)
                counts << int(st->intValue(i));
    } catch (const db::SqlError&) {
        counts.clear();
    }
    if (counts.size() == kRemindKindCount) {
        for (int i = 0; i < kRemindKindCount; ++i)
            counted(i, counts[i]);
        return;
    }
    // The fallback runs one count per kind; an error here is not caught and reaches the caller.
    for (int i = 0; i < kRemindKindCount; ++i)
        counted(i, db.scalar(remindCountStatement(i, reference)).toInt());
}

QVector<int> remindCounts(db::Database& db, const QDate& reference) {
    // Every position starts at zero, so each holds a number even if the callback never sets it.
    QVector<int> counts(kRemindKindCount, 0);
    countRemindKinds(db, reference, [&](int i, int n) { counts[i] = n; });
    return counts;
}

QString remindNotice(const QVector<int>& counts) {
    // A list of any other length gives an empty text.
    if (counts.size() != kRemindKindCount) return QString();
    return QStringLiteral("本月合同到期%1人 试用到期%2人 今日生日%3人")
        .arg(counts[3])
        .arg(counts[11])
        .arg(counts[4]);
}

QString remindNoticeDetail(const QVector<int>& counts) {
    if (counts.size() != kRemindKindCount) return QString();
    return QStringLiteral(
               "到期提醒：本月合同到期 %1 人（今日 %2 人），本月试用到期 %3 人（今日 %4 人），今日生日 %5 "
               "人。单击打开到期提醒。")
        .arg(counts[3])
        .arg(counts[2])
        .arg(counts[11])
        .arg(counts[10])
        .arg(counts[4]);
}

} // namespace queries
