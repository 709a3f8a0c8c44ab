#pragma once
// What the universal query windows send to the database: the family of eight windows (one per table),
// the operators their boxes offer, the statement built from up to three conditions and the result line.
// User text never reaches SQL as typed: fields are checked against the table's columns and quoted as
// identifiers, operators come from the fixed lists, values go in as literals with quotes doubled.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Database;
class Query;
} // namespace db

namespace queries {

enum class Family { Basic, Work, Society, Training, Prize, Test, Transfer, Changes };
inline constexpr int kFamilyCount = 8;
const QList<Family>& allFamilies();

struct FamilyMember {
    Family family;
    QString formName; // object name of the window
    QString caption;
    int scope;     // the scope box's position for this window
    QString table; // as the first line names it
    QString firstLine;
    QString grid;         // object name of the result grid
    QStringList fields1;  // items of the first field box
    QStringList fields23; // items of the second and third
    QString resultPrefix;
};
const FamilyMember& familyMember(Family family);
Family familyAt(int scopePosition);

// The fixed lists of every window.
const QStringList& scopeItems();
const QStringList& matchItems();
const QStringList& relationItems();

// The operator an item of a match or relation box stands for; empty for no position.
QString matchOperator(int position);
QString relationOperator(int position);
// The operator for what a match box shows: one of its items or an operator typed on its own; empty
// when the text is neither, so that a query with it is refused rather than run with another operator.
QString matchOperatorForText(const QString& text);

struct Condition {
    QString field;
    QString op; // "=", "<", ">" or "<>"
    QString value;
};

struct QueryInput {
    Condition c1, c2, c3;
    QString relation1;           // "And", "Or" or empty: the second condition is left out
    QString relation2;           // the operator before the third condition
    bool relation2Shown = false; // the second relation box shows a choice: the third condition is used
};

// Nothing entered in the first condition: the window says so instead of running anything.
bool isEmptyQuery(const QueryInput& input);

// The computed field of the employee window: whole years from 出生年月 to `today`.
QString ageField();

// The two lines of the statement. An unknown field or an operator outside the fixed ones throws a
// db::SqlError before anything runs. And binds before Or; no brackets are added.
QStringList queryStatement(db::Database& db, Family family, const QueryInput& input,
                           const QDate& today = QDate::currentDate());

// Replaces what the query holds with the statement and opens it. Throws in the engine's words; the
// query is then closed.
void runQuery(db::Query& query, const QStringList& statement);

// The number of rows the query's statement matches, counted by the engine so that a large result
// does not have to be read in full before its first screen shows.
int matchingRows(db::Query& query);

QString resultLine(Family family, int rows);

} // namespace queries
