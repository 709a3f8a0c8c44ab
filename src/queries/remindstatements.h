#pragma once
// What the expiry reminders send to the database: fourteen kinds, each a date field of FileData and a
// text pattern on its "yyyy-MM-dd" form built from a reference date. The patterns hold only digits,
// hyphens and "%", made from a QDate, never from typed text.
#include <QDate>
#include <QList>
#include <QString>
#include <QVector>
#include <functional>

namespace db {
class Database;
}

namespace queries {

inline constexpr int kRemindKindCount = 14;

enum class RemindPattern {
    Day,         // 2018-08-28
    Month,       // 2018-08%
    Anniversary, // %08-28
    BirthMonth   // %-08-%
};

struct RemindKind {
    QString caption;
    QString field;
    RemindPattern pattern;
    bool equals; // "=" rather than like (the first kind only)
};

// The kinds in the list's order.
const QList<RemindKind>& remindKinds();

QString remindPattern(RemindPattern pattern, const QDate& reference);
// "select * from filedata where <field> like '<pattern>' " (position 0: "='<day>'", no closing blank).
QString remindStatement(int position, const QDate& reference);
// The same condition counted by the engine.
QString remindCountStatement(int position, const QDate& reference);

// Counts all fourteen kinds for the date and hands each to `counted` in position order. The engine
// counts them in one pass over FileData; when that fails (a date field missing) the kinds are counted
// one by one, so that those before the failing one are still handed over, and the failing kind's error
// is thrown.
void countRemindKinds(db::Database& db, const QDate& reference,
                      const std::function<void(int position, int count)>& counted);
QVector<int> remindCounts(db::Database& db, const QDate& reference);

// The short line the main window's status bar shows after login, from the fourteen counts of today's
// date: contracts and probations ending this month, birthdays today; the detail adds what ends today.
// Empty without the fourteen counts.
QString remindNotice(const QVector<int>& counts);
QString remindNoticeDetail(const QVector<int>& counts);

} // namespace queries
