#pragma once
// Rules that keep the account table (login) usable: unique names, a password check, and always
// one administrator left.
#include <QString>
#include <stdexcept>

namespace db {
class Database;
}

namespace accounts {

QString administratorType(); // "系统管理员"
QString ordinaryType();      // "普通用户"

// A change to the accounts that these rules refuse; its message is for the user.
class Refusal : public std::runtime_error {
  public:
    explicit Refusal(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The type of the first account named `name`; empty when there is none.
QString accountType(db::Database& db, const QString& name);
// The row id of the one account `name` whose stored hash accepts `password`, or -1.
qint64 matchingAccount(db::Database& db, const QString& name, const QString& password);
// True when another account (row id other than `exceptRowId`) already has this name.
bool nameTaken(db::Database& db, const QString& name, qint64 exceptRowId = -1);
// True when the account `rowId` is the only administrator and would stop being one by being
// deleted or getting `newType`.
bool wouldLoseLastAdministrator(db::Database& db, qint64 rowId, const QString& newType, bool deleting);

// Throws Refusal when account `rowId` (-1: a new one) may not be saved with this name and type.
void checkSave(db::Database& db, qint64 rowId, const QString& name, const QString& type);
// Throws Refusal when account `rowId` may not be deleted.
void checkDelete(db::Database& db, qint64 rowId);

} // namespace accounts
