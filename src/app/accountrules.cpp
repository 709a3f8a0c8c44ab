/*
 * Implements the account rules over the login table, using db::Database::scalar and db::Query.
 * Name and type checks are single SQL queries. matchingAccount instead reads every row with the
 * name and tests each stored hash with passwords::verify. checkSave and checkDelete are built on
 * nameTaken and wouldLoseLastAdministrator, and they report a refusal by throwing Refusal.
 */
#include "app/accountrules.h"
#include "app/passwords.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"

namespace accounts {

QString administratorType() {
    return QStringLiteral("系统管理员");
}
QString ordinaryType() {
    return QStringLiteral("普通用户");
}

QString accountType(db::Database& db, const QString& name) {
    return db
        .scalar(QStringLiteral("select 用户类型 from login where 用户名=:name order by rowid"),
                {{QStringLiteral("name"), name}})
        .toString();
}

qint64 matchingAccount(db::Database& db, const QString& name, const QString& password) {
    db::Query q(&db);
    q.setSql(QStringLiteral("select rowid as account_id, 密码 from login where 用户名=:name"));
    q.setParam(QStringLiteral("name"), name);
    q.open();
    qint64 found = -1;
    int matches = 0;
    for (q.first(); !q.eof(); q.next()) {
        if (passwords::verify(q.fieldByName(QStringLiteral("密码")).asString(), password)) {
            ++matches;
            found = q.fieldByName(QStringLiteral("account_id")).asInteger();
        }
    }
    // Zero matches and several matches both give -1. Two accounts with the same name that both
    // accept the password are refused, and neither is chosen.
    return matches == 1 ? found : -1;
}

bool nameTaken(db::Database& db, const QString& name, qint64 exceptRowId) {
    return db.scalar(QStringLiteral("select count(*) from login where 用户名=:name and rowid<>:id"),
                     {{QStringLiteral("name"), name}, {QStringLiteral("id"), exceptRowId}})
               .toLongLong() > 0;
}

bool wouldLoseLastAdministrator(db::Database& db, qint64 rowId, const QString& newType, bool deleting) {
    const QString admin = administratorType();
    const bool wasAdmin = db.scalar(QStringLiteral("select 用户类型 from login where rowid=:id"),
                                    {{QStringLiteral("id"), rowId}})
                              .toString() == admin;
    // Nothing can be lost when the account is not an administrator now, or when a save keeps the
    // administrator type. For a delete, newType is ignored.
    if (!wasAdmin || (!deleting && newType == admin)) return false;
    const qint64 others =
        db.scalar(QStringLiteral("select count(*) from login where 用户类型=:t and rowid<>:id"),
                  {{QStringLiteral("t"), admin}, {QStringLiteral("id"), rowId}})
            .toLongLong();
    // Example: the only administrator, row 3, saved as an ordinary user, finds no other
    // administrator row. So others is 0 and the change is refused.
    return others == 0;
}

void checkSave(db::Database& db, qint64 rowId, const QString& name, const QString& type) {
    if (name.isEmpty()) throw Refusal(QStringLiteral("用户名不能为空。"));
    if (nameTaken(db, name, rowId)) throw Refusal(QStringLiteral("用户名“%1”已经存在。").arg(name));
    // Only an existing row (rowId >= 0) can lose administrator status. The name checks run first,
    // so an empty name is reported before a duplicate.
    if (rowId >= 0 && wouldLoseLastAdministrator(db, rowId, type, false))
        throw Refusal(QStringLiteral("这是最后一个系统管理员账户，不能更改它的用户类型。"));
}

void checkDelete(db::Database& db, qint64 rowId) {
    if (wouldLoseLastAdministrator(db, rowId, QString(), true))
        throw Refusal(QStringLiteral("这是最后一个系统管理员账户，不能删除。"));
}

} // namespace accounts
