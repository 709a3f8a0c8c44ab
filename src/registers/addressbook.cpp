/*
 * Runs the address book window over the shared AddBook table. It shows a card list whose rows each
 * keep their card's row id, a category tree and a quick find. Tool buttons and the list's pop-up
 * menu call the same slots, each wrapped in ui::guarded. Before a card is edited or deleted,
 * moveTableToCard puts the table on that card, because the card dialog and remove() act on
 * whatever row the table is on. The list is read again after an add, edit or import, while
 * fillTree is called only from FormShow.
 */
#include "registers/addressbook.h"
#include "data/datamodules.h"
#include "exchange/reportprint.h"
#include "platform/text/hzspell.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formlayout.h"
#include "registers/addbookrules.h"
#include "registers/addtype.h"
#include "registers/bnew.h"
#include "registers/fileimport.h"
#include "registers/importboxes.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

// Null while no window exists, since QPointer clears itself when the form is destroyed.
QPointer<TAddBook_Form> AddBook_Form;

namespace {

// The card dialog reaches the same table through its own helper, so the table's current row is
// state both windows share.
db::Table& addBook() {
    return DM->AddBook_Table1;
}

} // namespace

TAddBook_Form::TAddBook_Form(QWidget* owner) : MdiChildForm(owner) {
    setObjectName(QStringLiteral("AddBook_Form"));
    setWindowTitle(QStringLiteral("通讯录"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    // Opened here so that locate, bookmarks and the card dialog find an active table.
    if (!addBook().isActive()) addBook().open();

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setAccessibleName(QStringLiteral("工具栏"));
    ToolButton5 = dbui::textToolButton(this, "ToolButton5", QStringLiteral("成批导入"),
                                       QStringLiteral("成批导入档案表所有记录"));
    ToolButton6 =
        dbui::textToolButton(this, "ToolButton6", QStringLiteral("新建类别"), QStringLiteral("新建类别"));
    ToolButton1 = dbui::textToolButton(this, "ToolButton1", QStringLiteral("新建卡片"),
                                       QStringLiteral("新建通信录名单"));
    ToolButton7 =
        dbui::textToolButton(this, "ToolButton7", QStringLiteral("删除"), QStringLiteral("删除记录"));
    ToolButton13 =
        dbui::textToolButton(this, "ToolButton13", QStringLiteral("属性"), QStringLiteral("修改信息"));
    ToolButton2 =
        dbui::textToolButton(this, "ToolButton2", QStringLiteral("打印"), QStringLiteral("打印名单"));
    ToolButton8 =
        dbui::textToolButton(this, "ToolButton8", QStringLiteral("退出"), QStringLiteral("退出本模块"));
    ToolBar1->addWidget(ToolButton5);
    ToolBar1->addSeparator();
    ToolBar1->addWidget(ToolButton6);
    ToolBar1->addWidget(ToolButton1);
    ToolBar1->addSeparator();
    ToolBar1->addWidget(ToolButton7);
    ToolBar1->addWidget(ToolButton13);
    ToolBar1->addWidget(ToolButton2);
    ToolBar1->addSeparator();
    ToolBar1->addWidget(ToolButton8);

    GroupBox1 = new QGroupBox(QStringLiteral("快速定位"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(registers::addBookFindItems());
    // No item is chosen at first, so quickFind gets an empty column and asks for a condition
    // instead of searching.
    ComboBox1->setCurrentIndex(-1);
    // Both boxes are filtered so that Enter in them is handled by eventFilter below.
    ComboBox1->installEventFilter(this);
    search = new QLineEdit(GroupBox1);
    search->setObjectName(QStringLiteral("search"));
    search->installEventFilter(this);
    SpeedButton1 = dbui::textToolButton(GroupBox1, "SpeedButton1", QStringLiteral("定位"),
                                        QStringLiteral("快速定位按扭"));
    auto* findBox = dbui::quickLocateGrid(GroupBox1, ComboBox1, search, SpeedButton1, QStringLiteral("："));
    // The cards a pinyin finds, when there are several: picking one shows it in the card list.
    Matches = new QListWidget(GroupBox1);
    Matches->setObjectName(QStringLiteral("Matches"));
    Matches->setAccessibleName(QStringLiteral("拼音相符的人员"));
    Matches->setMaximumHeight(110);
    Matches->hide();
    findBox->addWidget(Matches, 2, 0, 1, 3);
    // Clearing the list gives row -1 and no item, so nothing moves. A picked row puts the table on
    // its card and then selects that card in the card list.
    connect(Matches, &QListWidget::currentRowChanged, this, [this](int row) {
        if (const QListWidgetItem* item = Matches->item(row)) {
            const qint64 card = item->data(Qt::UserRole).toLongLong();
            if (moveTableToCard(card)) showCard(card);
        }
    });

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setAccessibleName(QStringLiteral("类别"));
    TreeView1->setHeaderHidden(true);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setAccessibleName(QStringLiteral("卡片"));
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setHeaderLabels(
        {QStringLiteral("员工编号"), QStringLiteral("姓名"), QStringLiteral("E-Mail")});
    ListView1->setColumnWidth(0, 80);
    ListView1->setColumnWidth(1, 80);
    ListView1->setColumnWidth(2, 265);
    // Mouse tracking lets itemEntered fire without a pressed button, which is what drives the
    // number tool tip.
    ListView1->setMouseTracking(true);
    connect(ListView1, &QTreeWidget::itemEntered, this,
            [this](QTreeWidgetItem* row, int) { ListView1MouseMove(row); });
    ListView1->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Each menu entry calls its slot through ui::guarded, the same way the tool buttons do, so
    // both paths behave alike.
    auto menuEntry = [this](const char* name, const QString& text, void (TAddBook_Form::*slot)()) {
        auto* a = new QAction(text, ListView1);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this,
                [this, slot] { ui::guarded([this, slot] { (this->*slot)(); }); });
        ListView1->addAction(a);
        return a;
    };
    auto separator = [this] {
        auto* s = new QAction(ListView1);
        s->setSeparator(true);
        ListView1->addAction(s);
    };
    I1 = menuEntry("I1", QStringLiteral("&I.成批导入"), &TAddBook_Form::importFromEmployees);
    separator();
    N1 = menuEntry("N1", QStringLiteral("&N.新建类别"), &TAddBook_Form::editTypes);
    L1 = menuEntry("L1", QStringLiteral("&L.新建卡片"), &TAddBook_Form::addCard);
    separator();
    D1 = menuEntry("D1", QStringLiteral("&D.删除"), &TAddBook_Form::deleteCard);
    P1 = menuEntry("P1", QStringLiteral("&P.属性"), &TAddBook_Form::editCard);

    auto* left = new QVBoxLayout;
    left->addWidget(GroupBox1);
    left->addWidget(TreeView1, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addWidget(ListView1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->addWidget(ToolBar1);
    layout->addLayout(body, 1);
    setFixedSize(655, 453);

    using Slot = void (TAddBook_Form::*)();
    // One list wires each button to its slot; SpeedButton1 runs the same quickFind as Enter in the
    // search box.
    const QList<QPair<QToolButton*, Slot>> buttons{{ToolButton5, &TAddBook_Form::importFromEmployees},
                                                   {ToolButton6, &TAddBook_Form::editTypes},
                                                   {ToolButton1, &TAddBook_Form::addCard},
                                                   {ToolButton7, &TAddBook_Form::deleteCard},
                                                   {ToolButton13, &TAddBook_Form::editCard},
                                                   {ToolButton2, &TAddBook_Form::printList},
                                                   {ToolButton8, &TAddBook_Form::exitForm},
                                                   {SpeedButton1, &TAddBook_Form::quickFind}};
    for (const auto& b : buttons) {
        const Slot slot = b.second;
        connect(b.first, &QToolButton::clicked, this,
                [this, slot] { ui::guarded([this, slot] { (this->*slot)(); }); });
    }
}

void TAddBook_Form::showEvent(QShowEvent* event) {
    MdiChildForm::showEvent(event);
    // FormShow runs only when firstShow() is true, so showing the window again does not reread the
    // list or the tree.
    if (firstShow()) ui::guarded([this] { FormShow(); });
}

// Enter in the search box runs quickFind, while Enter in the item box only moves on to the search
// box. Both are eaten by returning true; other keys and widgets go to the base filter.
bool TAddBook_Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == search) {
                ui::guarded([this] { quickFind(); });
                return true;
            }
            if (watched == ComboBox1) {
                search->setFocus();
                return true;
            }
        }
    }
    return MdiChildForm::eventFilter(watched, event);
}

qint64 TAddBook_Form::cardOf(const QTreeWidgetItem* row) {
    // Gives -1 when there is no row, the same value as an unset Card rowid.
    return row ? row->data(0, Qt::UserRole).toLongLong() : -1;
}

void TAddBook_Form::FormShow() {
    ReloadCardList();
    fillTree();
}

void TAddBook_Form::ReloadCardList() {
    // Items are collected first and added in one call. Column 0 keeps the row id under
    // Qt::UserRole, which cardOf, rowOfCard and findByPinyin read back.
    ListView1->clear();
    const QFont font(QStringLiteral("宋体"));
    QList<QTreeWidgetItem*> rows;
    for (const registers::Card& card : registers::readCards(data::database())) {
        auto* row = new QTreeWidgetItem({card.number, card.name, card.email});
        row->setData(0, Qt::UserRole, card.rowid);
        row->setForeground(0, Qt::black);
        row->setForeground(1, Qt::blue);
        row->setForeground(2, Qt::red);
        for (int c = 0; c < 3; ++c)
            row->setFont(c, font);
        rows << row;
    }
    ListView1->addTopLevelItems(rows);
}

// Built when the window is shown; later changes reach it when the window is opened again.
void TAddBook_Form::fillTree() {
    TreeView1->clear();
    for (const registers::CategoryNode& node : registers::readCategoryTree(data::database())) {
        // Each node becomes a top-level item, with one child for each card name listed under it.
        auto* top = new QTreeWidgetItem(TreeView1, {node.first});
        for (const QString& name : node.second)
            new QTreeWidgetItem(top, {name});
    }
}

void TAddBook_Form::ListView1MouseMove(QTreeWidgetItem* row) {
    // The hovered row's number (column 0) becomes the whole list's tool tip; moving off the rows
    // keeps the last one.
    if (row) ListView1->setToolTip(row->text(0));
}

// ---- quick find

void TAddBook_Form::quickFind() {
    const QString item = ComboBox1->currentText();
    // The drop-down text picks the AddBook column. An empty or unknown item gives an empty column
    // and stops the search here.
    const QString column = registers::addBookColumnFor(item);
    if (column.isEmpty()) {
        Dialogs::message(this, QStringLiteral("错误"), QStringLiteral("请先选择查询条件"),
                         Dialogs::Icon::Error);
        return;
    }
    // Matches left from an earlier pinyin search are dropped before every search.
    Matches->clear();
    Matches->hide();
    db::Table& t = addBook();
    // On a miss, pinyin is tried before the error is shown.
    if (!t.locate(column, search->text())) {
        // Not a value of the item: letters may be the pinyin of a name.
        if (findByPinyin(search->text())) return;
        Dialogs::message(this, QStringLiteral("错误"), QStringLiteral("数据库，不存在此记录!"),
                         Dialogs::Icon::Error);
        // The search box is cleared after a miss and after a hit. It is kept only when pinyin
        // matched, so the same letters remain in view.
        search->clear();
        return;
    }
    // The row shown is the card found, whatever item it was found by.
    showCard(t.bookmark().rowid);
    search->clear();
}

bool TAddBook_Form::findByPinyin(const QString& typed) {
    // Text that isPinyinQuery rejects goes straight back to quickFind's not-found message.
    if (!hzspell::isPinyinQuery(typed)) return false;
    {
        // Signals stay blocked while items are added, so the card is shown only by the
        // setCurrentRow(0) call below.
        const QSignalBlocker quiet(Matches);
        // The search runs over the rows of the card list, not the table, so it finds only the
        // cards the list was last filled with.
        for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = ListView1->topLevelItem(i);
            // Column 1 holds the name; its syllables from hzspell are matched against the typed
            // letters.
            if (!hzspell::pinyinMatches(typed, hzspell::nameSyllables(row->text(1)))) continue;
            auto* match = new QListWidgetItem(row->text(0) + QLatin1Char(' ') + row->text(1), Matches);
            match->setData(Qt::UserRole, cardOf(row));
        }
    }
    if (Matches->count() == 0) return false;
    Matches->setToolTip(QStringLiteral("拼音相符 %1 人").arg(Matches->count()));
    // With a single match the list stays hidden. Either way, setCurrentRow(0) on the just-cleared
    // list fires currentRowChanged, which moves the table and selects the first match. Example:
    // two matching names give a visible list of two with the first one shown, and the clerk can
    // pick the other.
    Matches->setVisible(Matches->count() > 1);
    Matches->setCurrentRow(0);
    return true;
}

void TAddBook_Form::showCard(qint64 card) {
    QTreeWidgetItem* found = rowOfCard(card);
    if (!found) {
        ReloadCardList(); // the card came after the list was read
        // If the card is still not found after the reload, nothing is selected.
        found = rowOfCard(card);
    }
    if (found) {
        ListView1->scrollToItem(found);
        ListView1->setCurrentItem(found);
        // Focus is left alone while the match list is showing.
        if (Matches->isHidden()) ListView1->setFocus();
    }
}

QTreeWidgetItem* TAddBook_Form::rowOfCard(qint64 rowid) const {
    // A linear scan over the top-level rows, comparing the row id each one keeps.
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        if (cardOf(ListView1->topLevelItem(i)) == rowid) return ListView1->topLevelItem(i);
    return nullptr;
}

// ---- tool bar

void TAddBook_Form::importFromEmployees() {
    // checkBrowseMode is called on the table before the import writes AddBook. refresh is called
    // after it, so that the table and then the list include the imported rows.
    addBook().checkBrowseMode();
    registers::ImportBoxes boxes(this, QStringLiteral("addBook表"));
    // Copies the addBookImportColumns from FileData and fills the derived pinyin column; the
    // returned count is what importSummary reports.
    const registers::ImportCount count = registers::importFromFileData(
        data::database(), QStringLiteral("AddBook"), registers::addBookImportColumns(), boxes,
        registers::addBookDerivedColumns());
    addBook().refresh();
    ReloadCardList();
    Dialogs::message(this, QStringLiteral("提示"), registers::importSummary(count));
}

void TAddBook_Form::editTypes() {
    addTypeDialog()->exec();
}

void TAddBook_Form::addCard() {
    // append puts the table on a new row for the dialog's data-aware boxes to fill. The dialog
    // posts on 确定 and cancels on 取消, and the list is refilled only when the dialog was accepted.
    addBook().append();
    if (cardDialog()->exec() == QDialog::Accepted) ReloadCardList();
}

// Moves the table to the card; false (and said) when the card is gone.
bool TAddBook_Form::moveTableToCard(qint64 rowid) {
    db::Table& t = addBook();
    db::Dataset::Bookmark mark;
    mark.rowid = rowid;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            t.gotoBookmark(mark);
            return true;
        } catch (const db::SqlError&) {
            if (attempt == 0) t.refresh(); // the card may have come after the table was read
        }
    }
    Dialogs::message(this, QStringLiteral("错误"), QStringLiteral("这张卡片已不存在。"),
                     Dialogs::Icon::Error);
    return false;
}

void TAddBook_Form::editCard() {
    QTreeWidgetItem* row = ListView1->currentItem();
    // Only a current row that is also selected counts; a row that stays current after its
    // selection was cleared does not.
    if (!row || !row->isSelected()) return;
    if (!moveTableToCard(cardOf(row))) return;
    // The table goes into editing on that card before the dialog opens, so the dialog's boxes show
    // and change that row.
    addBook().edit();
    if (cardDialog()->exec() == QDialog::Accepted) ReloadCardList();
}

void TAddBook_Form::deleteCard() {
    QTreeWidgetItem* row = ListView1->currentItem();
    if (!row || !row->isSelected()) return;
    // The position is taken before the row goes, and is used to choose the row selected next.
    const int position = ListView1->indexOfTopLevelItem(row);
    // A card already gone from the table has been reported by moveTableToCard. Its stale row is
    // then dropped from the list without the question.
    const bool exists = moveTableToCard(cardOf(row));
    if (exists && !Dialogs::question(this, QStringLiteral("提示"), QStringLiteral("确定删除此记录吗？")))
        return;
    delete ListView1->takeTopLevelItem(position);
    // remove() acts on the table's current row, which moveTableToCard has just set to this card.
    if (exists) addBook().remove();
    const int next = registers::rowAfterRemoval(position, ListView1->topLevelItemCount());
    // A result of -1 leaves the list with no selection and no current item.
    if (next < 0) {
        ListView1->clearSelection();
        ListView1->setCurrentItem(nullptr);
        return;
    }
    QTreeWidgetItem* select = ListView1->topLevelItem(next);
    ListView1->setCurrentItem(select);
    ListView1->scrollToItem(select);
}

void TAddBook_Form::printList() {
    exchange::printTemplate(QStringLiteral("addbook.frf"), this);
}

void TAddBook_Form::exitForm() {
    addBook().checkBrowseMode();
    close();
}
