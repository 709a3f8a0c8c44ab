/*
 * Holds plain rules for the AddBook address book. Two readers turn table rows into cards and into
 * a category-to-names tree. A fixed table maps the labels of find items to their columns. The
 * remaining helpers choose the row to select after a removal, format birthdays month first, and
 * list the columns an import copies and the one it works out from them.
 */
#include "registers/addbookrules.h"
#include "platform/text/hzspell.h"

namespace registers {

QList<Card> readCards(db::Database& db) {
    QList<Card> cards;
    auto st = db.prepare(QStringLiteral("select rowid, 员工编号, 姓名, EMail from AddBook order by rowid"));
    while (st->step())
        cards.append({st->intValue(0), st->textValue(1), st->textValue(2), st->textValue(3)});
    return cards;
}

// Categories appear in the order the distinct query returns them. Each name is then appended to
// the first node with a matching 类别, and rowid order keeps the names in insertion order.
QList<CategoryNode> readCategoryTree(db::Database& db) {
    QList<CategoryNode> nodes;
    auto kinds = db.prepare(QStringLiteral("select distinct 类别 from AddBook"));
    while (kinds->step())
        nodes.append({kinds->textValue(0), {}});
    auto cards = db.prepare(QStringLiteral("select 类别, 姓名 from AddBook order by rowid"));
    while (cards->step()) {
        const QString kind = cards->textValue(0);
        for (CategoryNode& node : nodes)
            if (node.first == kind) {
                node.second << cards->textValue(1);
                break;
            }
    }
    return nodes;
}

namespace {
// Items and the columns they mean; six items are not column names of their own.
const QList<QPair<QString, QString>>& findItems() {
    static const QList<QPair<QString, QString>> items{
        {QStringLiteral("员工编号"), QStringLiteral("员工编号")},
        {QStringLiteral("姓名"), QStringLiteral("姓名")},
        {QStringLiteral("性别"), QStringLiteral("性别")},
        {QStringLiteral("家庭电话"), QStringLiteral("电话1")},
        {QStringLiteral("公司电话"), QStringLiteral("电话3")},
        {QStringLiteral("手机"), QStringLiteral("手机")},
        {QStringLiteral("呼机"), QStringLiteral("传呼机")},
        {QStringLiteral("电子邮件"), QStringLiteral("EMail")},
        {QStringLiteral("QQ"), QStringLiteral("QQ")},
        {QStringLiteral("邮编"), QStringLiteral("邮政编码")},
        {QStringLiteral("通讯地址"), QStringLiteral("街道地址")},
        {QStringLiteral("备注"), QStringLiteral("备注")}};
    return items;
}
} // namespace

QStringList addBookFindItems() {
    QStringList out;
    for (const auto& item : findItems())
        out << item.first;
    return out;
}

QString addBookColumnFor(const QString& item) {
    for (const auto& entry : findItems())
        if (entry.first == item) return entry.second;
    // A label that is not in the table gives an empty column name.
    return QString();
}

// Removing row 4 when 4 rows remain (rows 0..3) selects row 3; removing row 1 keeps row 1
// selected; -1 means nothing is left to select.
int rowAfterRemoval(int removedRow, int remaining) {
    if (remaining <= 0) return -1;
    return qMin(removedRow, remaining - 1);
}

QString birthdayText(const QDate& date) {
    // For example, 3 July 1980 becomes "07-03-1980".
    return date.toString(QStringLiteral("MM-dd-yyyy"));
}

QStringList addBookImportColumns() {
    return {QStringLiteral("员工编号"), QStringLiteral("姓名"), QStringLiteral("性别")};
}

QList<DerivedColumn> addBookDerivedColumns() {
    return {{QStringLiteral("声母查询"), [](const QVariantList& copied) {
                 // Index 1 is 姓名, by the order in addBookImportColumns. With fewer than two copied
                 // values, value(1) gives an empty name.
                 return QVariant(hzspell::nameSyllables(copied.value(1).toString()).join(QLatin1Char(' ')));
             }}};
}

} // namespace registers
