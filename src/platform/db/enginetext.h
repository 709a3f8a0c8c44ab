#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace db {

// The engines' failures in the clerk's words: a sentence saying what happened and what to do, then
// the engine's own text on a line of its own for whoever supports the program. A statement the
// engine could not run (a condition typed by hand, say) names the unknown field or table; text the
// program's own rules wrote in Chinese is kept as it is.

// `statement` is the statement that failed, when there was one: a wait for another clerk that ran out
// names the tables it names.

// `code` is an SQLite result code (extended codes are taken by their primary code).
QString sqliteFailure(int code, const QString& engineText, const QString& statement = QString());

// A failure reported by the server: `sqlstate` is its SQLSTATE (empty when libpq made the error
// itself), `connectionLost` whether the connection is gone afterwards.
QString serverFailure(const QByteArray& sqlstate, bool connectionLost, const QString& engineText,
                      const QString& statement = QString());

// A connection attempt that failed, from libpq's text (it carries no SQLSTATE).
QString connectFailure(const QString& engineText);

// The connection to the server broke during an action: the clerk is told that the program
// connects again at the next action, and that what the windows hold is kept.
QString connectionLost(const QString& engineText);
// Connecting again after a loss failed: the server is still out of reach.
QString reconnectFailed(const QString& engineText);

// The engine's text as the detail line that follows a sentence.
QString detailLine(const QString& engineText);

// Every sentence the translation can give, for the check that none of them is left in English.
QStringList engineSentences();

// What the clerk calls one of the program's tables ("FileData" is 员工档案); other names unchanged.
QString tableTitle(const QString& table);

} // namespace db
