#pragma once
// What the records centre sends to the database: the statement of a tree click in each category, the
// title-click sort and the quick locate. No widgets here, so the rules are tested on their own.
#include <QList>
#include <QString>
#include <QStringList>

class QObject;

namespace db {
class Dataset;
}

namespace records {

// The statement a tree click sends for a category (nodeid N, node name D); empty when the mode sends
// none. Values go in as literals matched as plain text, whatever quotes or wildcards they hold.
QString categoryStatement(int mode, const QString& nodeid, const QString& nodename);

// A statement split before its own trailing ORDER BY (found outside quotes and brackets).
struct OrderSplit {
    QString base;
    QString order; // "ORDER BY ..." or empty
};
OrderSplit splitOrderBy(const QString& sql);

// The sort order a title click has set, kept as data so the next click rebuilds the statement from
// its base instead of cutting it out of SQL text.
struct SortState {
    QString base;   // the statement before any ORDER BY
    QString sorted; // the statement the last click sent
    bool ascending = false;
};

// The statement a click on the title of `field` sends while `current` is listed: ascending first,
// then turning the order round on each click. Updates `state`. Empty when nothing is listed.
QString sortStatement(const QString& current, const QString& field, SortState& state);

// The fields the quick locate offers, in their order.
const QStringList& quickLocateFields();

// The field typed or chosen in a 查询条件 box: throws a SqlError in the clerk's words when `rows` have
// no such item ("没有“工资”这一项，请从查询条件的列表中选择。"), before anything moves.
void requireConditionField(db::Dataset& rows, const QString& field);

// Moves `rows` to the first record whose `field` equals `value` exactly. False when there is none;
// an unknown field throws as requireConditionField does.
bool quickLocate(db::Dataset& rows, const QString& field, const QString& value);

// An employee the quick locate found by the pinyin of the name.
struct NameMatch {
    QString number; // 员工编号
    QString name;
    int row = -1; // its place in the list when it was found
};

// The listed employees whose name `typed` picks as pinyin (hzspell::pinyinMatches), in list order;
// empty when `typed` is not pinyin. The rows' cursor stays where it was.
QList<NameMatch> pinyinLocate(db::Dataset& rows, const QString& typed);

// Moves `rows` to `match`: straight to its place while the list is as it was when it was found, else
// by its number. False when it is listed no longer.
bool showMatch(db::Dataset& rows, const NameMatch& match);

// The clerk turned to the quick locate: the keys it compares are made now, a slice at a time while
// the event loop runs, and made again after each change of the rows while `owner` (the window that
// searches; null: the list itself) lives, so that a search compares bytes only.
void prepareLocate(db::Dataset& rows, const QObject* owner);
// Whether the keys are made, for the rows the list holds now.
bool locateReady(const db::Dataset& rows);

} // namespace records
