#pragma once
// The rules of the address book (table AddBook): what its windows read, find and delete.
#include "platform/db/database.h"
#include "registers/fileimport.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace registers {

// One row of the card list; a card is addressed by its row id, since numbers may be shared.
struct Card {
    qint64 rowid = -1;
    QString number;
    QString name;
    QString email;
};
QList<Card> readCards(db::Database& db);

// The category tree: every distinct category in the order the database gives them, each with the names
// of its cards in table order. A card goes under the first category node of the same text.
using CategoryNode = QPair<QString, QStringList>;
QList<CategoryNode> readCategoryTree(db::Database& db);

// The quick-find items, in the order of the drop-down, and the AddBook column each one means
// (empty for an empty or unknown item).
QStringList addBookFindItems();
QString addBookColumnFor(const QString& item);

// The row to select once `removedRow` has gone from a list that now has `remaining` rows (-1: none).
int rowAfterRemoval(int removedRow, int remaining);

// The birthday as AddBook stores it: two-digit month and day, four-digit year.
QString birthdayText(const QDate& date);

// The columns a batch import copies from FileData into AddBook, and what it works out besides
// (the pinyin of the name, as the card dialog fills it).
QStringList addBookImportColumns();
QList<DerivedColumn> addBookDerivedColumns();

} // namespace registers
