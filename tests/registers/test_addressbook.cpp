// The address book's three windows over a program folder of their own.
#include "accessnames.h"
#include "data/datamodules.h"
#include "platform/text/appdirs.h"
#include "platform/text/listfile.h"
#include "platform/ui/dialogs.h"
#include "registers/addbookrules.h"
#include "registers/addressbook.h"
#include "registers/addtype.h"
#include "registers/bnew.h"

#include <QListWidget>
#include <QtTest>

namespace {
// Shortcut to the data module's database. Rows written through it reach the form's table only
// after book().refresh(), which is why init and several tests call refresh after raw inserts.
db::Database& database() {
    return data::database();
}
// Runs `sql` for a single value and converts it with toInt; every caller passes a count(*) query.
int count(const QString& sql) {
    return database().scalar(sql).toInt();
}
// Inserts one AddBook row with bound parameters and returns its rowid. The phone defaults to an
// empty string; in init only 张三's card passes one, so the 电话1 find has a single match.
qint64 addCard(const QString& number, const QString& name, const QString& email, const QString& kind,
               const QString& phone = {}) {
    database().exec("insert into AddBook (员工编号, 姓名, EMail, 类别, 电话1) values (:no, :n, :e, :k, :p)",
                    {{"no", number}, {"n", name}, {"e", email}, {"k", kind}, {"p", phone}});
    return database().lastInsertRowId();
}
// Collects column `c` of each top-level row in list order; child rows are not read.
QStringList column(QTreeWidget* list, int c) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(c);
    return out;
}
// Flattens a two-level tree into "parent:child,child" strings so that a category tree compares as
// one list. For example, a top node 同事 holding 张三 and 王五 gives "同事:张三,王五", and a node with an
// empty caption holding 赵六 gives ":赵六".
QStringList tree(QTreeWidget* t) {
    QStringList out;
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = t->topLevelItem(i);
        QStringList names;
        for (int k = 0; k < top->childCount(); ++k)
            names << top->child(k)->text(0);
        out << top->text(0) + ":" + names.join(",");
    }
    return out;
}
// Returns the raw bytes so that line ends and encoding are checked exactly. A file that cannot be
// opened yields the text "<missing>" rather than an empty array, so an absent file never equals an
// expected empty content.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
// Typed as an input method commits it, which is how Chinese text reaches a box.
void typeInto(QWidget* box, const QString& text) {
    box->setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(text);
    // sendEvent delivers the event synchronously, so the text is in the box when this returns and
    // the next key click sees it.
    QApplication::sendEvent(box, &commit);
}
// This is the category list that the card dialog's DBType box and the category dialog both read.
// missingCategoryList removes this file to provoke its error.
QString lbPath() {
    return QDir(text::txtDir()).filePath("LB.txt");
}
// Runs `check` once the modal dialog `d` is up, then closes it with `close` (or by its title bar).
void whileShown(QDialog* d, std::function<void()> check, QAbstractButton* close = nullptr) {
    // A zero-delay timer fires only once an event loop runs. For a modal dialog, that loop is the
    // one started by the button click that follows the call, so whileShown must come before that
    // click. Parenting the timer to `d` cancels the call if the dialog is destroyed first.
    QTimer::singleShot(0, d, [d, check, close] {
        check();
        if (close)
            close->click();
        else
            d->close();
    });
}
} // namespace

// Every test runs against a form rebuilt for it, over the same four cards and a two-entry category
// list set up in init.
class AddressBookTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TAddBook_Form> form;
    // This is the data module's AddBook table that the form reads and moves through. Tests check
    // its current record to see which card a find or an edit landed on.
    db::Table& book() { return DM->AddBook_Table1; }
    // Rowids returned by addCard in init; they are -1 until the first init runs.
    qint64 zhang = -1, li = -1, wang = -1, shared = -1;

  private slots:
    // The data module is parented to qApp, so it is created once and outlives every test.
    void initTestCase() {
        data::prepareInstallation();
        new TDM(qApp);
    }
    // Both tables are cleared so that every test starts from the same four cards, whatever an
    // earlier test inserted, imported or deleted.
    void init() {
        database().exec("delete from AddBook");
        database().exec("delete from FileData");
        zhang = addCard("A1", "张三", "zs@example.com", "同事", "010-1");
        li = addCard("A2", "李四", "ls@example.com", "朋友");
        wang = addCard("W3", "王五", "", "同事");
        shared = addCard("A2", "赵六", "z6@example.com", ""); // shares 李四's number
        // The table is refreshed after the raw inserts so it holds the new rows before the form is
        // built from it.
        book().refresh();
        // 同事 is left out of the list although two cards use it. newCardTyped and categoryDialog
        // rely on the list holding only these two entries.
        text::writeList("LB.txt", {"家人", "朋友"});
        // The form is built after the data, so its list and tree are filled from these rows.
        form = std::make_unique<TAddBook_Form>();
        form->show();
    }
    void cleanup() {
        // The form is destroyed first, then any edit left open is cancelled, so a failing test
        // does not leave the table in edit state for the next init.
        form.reset();
        if (book().isEditing()) book().cancel();
    }

    void cardListAndTree() {
        QCOMPARE(form->windowTitle(), QString("通讯录"));
        // Rows follow insertion order, and both A2 cards are listed.
        QCOMPARE(column(form->ListView1, 0), (QStringList{"A1", "A2", "W3", "A2"}));
        QCOMPARE(column(form->ListView1, 1), (QStringList{"张三", "李四", "王五", "赵六"}));
        QCOMPARE(column(form->ListView1, 2),
                 (QStringList{"zs@example.com", "ls@example.com", "", "z6@example.com"}));
        QTreeWidgetItem* first = form->ListView1->topLevelItem(0);
        // The name column is drawn blue and the e-mail column red.
        QCOMPARE(first->foreground(1).color(), QColor(Qt::blue));
        QCOMPARE(first->foreground(2).color(), QColor(Qt::red));
        // Hovering over row 1 puts that row's number into the list's tooltip.
        form->ListView1MouseMove(form->ListView1->topLevelItem(1));
        QCOMPARE(form->ListView1->toolTip(), QString("A2"));
        QStringList nodes = tree(form->TreeView1);
        // The nodes are sorted before comparing, so only their content is checked, not their
        // order. The card with an empty 类别 sits under a node with an empty caption.
        nodes.sort();
        QCOMPARE(nodes, (QStringList{":赵六", "同事:张三,王五", "朋友:李四"}));
        // Every control must carry an object name; on failure, the message lists the controls
        // found without one.
        QVERIFY2(testing::unnamedControls(form.get()).isEmpty(),
                 qPrintable(testing::unnamedControls(form.get()).join(", ")));
    }

    // Item indexes follow the drop-down, as the row names show: 0 finds by 员工编号, 1 by 姓名, 3 by 电话1
    // and 7 by EMail.
    void quickFind_data() {
        QTest::addColumn<int>("item"); // index in ComboBox1, -1 none
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("selectedBefore");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("tableName"); // 姓名 of the table's current record afterwards
        QTest::addColumn<int>("selectedAfter"); // -1: none
        // The row selected is the row of the card the table search found, whatever the item.
        QTest::newRow("number, first card of a shared number") << 0 << "A2" << -1 << ""
                                                               << "李四" << 1;
        QTest::newRow("number in a later row") << 0 << "W3" << -1 << ""
                                               << "王五" << 2;
        // The number match is case-sensitive, so "a1" finds nothing and the row selected before
        // (row 2) stays selected.
        QTest::newRow("number in other letter case is not there, nothing moves")
            << 0 << "a1" << 2 << "数据库，不存在此记录!"
            << "张三" << 2;
        QTest::newRow("name") << 1 << "王五" << -1 << ""
                              << "王五" << 2;
        // 李四 and 赵六 both have A2, yet a find by name lands on 赵六's own row 3, even though row 0
        // was selected before.
        QTest::newRow("name of a card sharing a number selects that card's row") << 1 << "赵六" << 0 << ""
                                                                                 << "赵六" << 3;
        QTest::newRow("home phone means 电话1") << 3 << "010-1" << 2 << ""
                                                << "张三" << 0;
        QTest::newRow("e-mail") << 7 << "z6@example.com" << -1 << ""
                                << "赵六" << 3;
        // When nothing is found, the table stays on its first record, where quickFind put it
        // before pressing Enter.
        QTest::newRow("not found") << 0 << "Z9" << -1 << "数据库，不存在此记录!"
                                   << "张三" << -1;
        QTest::newRow("nothing chosen") << -1 << "A2" << -1 << "请先选择查询条件"
                                        << "张三" << -1;
    }
    void quickFind() {
        QFETCH(int, item);
        QFETCH(QString, value);
        QFETCH(int, selectedBefore);
        QFETCH(QString, message);
        QFETCH(QString, tableName);
        QFETCH(int, selectedAfter);
        // The table, the selection and the current item are all reset before the optional starting
        // row is set, so each data row starts from a known state.
        book().first();
        form->ListView1->clearSelection();
        form->ListView1->setCurrentItem(nullptr);
        if (selectedBefore >= 0)
            form->ListView1->setCurrentItem(form->ListView1->topLevelItem(selectedBefore));
        form->ComboBox1->setCurrentIndex(item);
        form->search->setText(value);
        // Records the message boxes shown while the recorder lives. Rows that expect no message
        // compare lastText with an empty string.
        Dialogs::ScopedRecorder rec;
        QTest::keyClick(form->search, Qt::Key_Return);
        QCOMPARE(rec->lastText(), message);
        QCOMPARE(book().fieldByName("姓名").asString(), tableName);
        const QList<QTreeWidgetItem*> selected = form->ListView1->selectedItems();
        // A row with no starting row and no row after must end with nothing selected. A row that
        // names a row after must end with exactly that one row selected.
        if (selectedAfter < 0 && selectedBefore < 0)
            QVERIFY(selected.isEmpty());
        else if (selectedAfter >= 0)
            QCOMPARE(selected, QList<QTreeWidgetItem*>{form->ListView1->topLevelItem(selectedAfter)});
        // The search box is emptied after a find, whether or not it found anything. It keeps the
        // text only when no item was chosen.
        QCOMPARE(form->search->text(), message == "请先选择查询条件" ? value : QString());
    }

    // Letters that are no value of the chosen item find cards by the pinyin of the name; several are
    // listed to pick from, one is simply shown.
    void quickFindByPinyin_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("listed"); // empty: one found, no list
        QTest::addColumn<QString>("shown");      // 姓名 of the card selected and current in the table
        // The initials zs match both 张三 and 张三丰, so both are listed and the first one is shown.
        QTest::newRow("initials, several") << 1 << "zs" << QStringList{"A1 张三", "B2 张三丰"} << "张三";
        QTest::newRow("syllables, several")
            << 0 << "zhang san" << QStringList{"A1 张三", "B2 张三丰"} << "张三";
        // zsf matches only 张三丰, so no list appears.
        QTest::newRow("initials, one") << 1 << "zsf" << QStringList{} << "张三丰";
        QTest::newRow("syllables, one") << 7 << "ZhangSanFeng" << QStringList{} << "张三丰";
        // Read as a surname, 单 gives "shan", so both "sp" and "shanping" find 单平.
        QTest::newRow("surname 单") << 1 << "sp" << QStringList{} << "单平";
        QTest::newRow("surname 单, whole") << 1 << "shanping" << QStringList{} << "单平";
    }
    void quickFindByPinyin() {
        QFETCH(int, item);
        QFETCH(QString, typed);
        QFETCH(QStringList, listed);
        QFETCH(QString, shown);
        // Two more cards are added and the form's list is reloaded from the refreshed table, so
        // the pinyin finds have two 张 names to choose between.
        addCard("B2", "张三丰", "", "同事");
        addCard("B3", "单平", "", "同事");
        book().refresh();
        form->ReloadCardList();
        form->ComboBox1->setCurrentIndex(item);
        form->search->setText(typed);
        Dialogs::ScopedRecorder rec;
        QTest::keyClick(form->search, Qt::Key_Return);
        // A pinyin find must raise no message box; any texts raised are joined into the failure
        // message.
        QVERIFY2(rec->shown.isEmpty(), qPrintable(rec->texts().join('|')));
        QCOMPARE(book().fieldByName("姓名").asString(), shown);
        QCOMPARE(form->ListView1->currentItem()->text(1), shown);
        // The Matches list is visible only when more than one card matched.
        QCOMPARE(form->Matches->isVisible(), !listed.isEmpty());
        if (listed.isEmpty()) return;
        QStringList rows;
        for (int i = 0; i < form->Matches->count(); ++i)
            rows << form->Matches->item(i)->text();
        QCOMPARE(rows, listed);
        // Picking the second shows that card.
        QTest::mouseClick(form->Matches->viewport(), Qt::LeftButton, {},
                          form->Matches->visualItemRect(form->Matches->item(1)).center());
        QCOMPARE(book().fieldByName("姓名").asString(), QString("张三丰"));
        QCOMPARE(form->ListView1->currentItem()->text(1), QString("张三丰"));
        // The next exact find puts the list away.
        form->ComboBox1->setCurrentIndex(0);
        form->search->setText("W3");
        // quickFind is called directly rather than through Enter; an exact find must still hide
        // the list and select 王五's row.
        form->quickFind();
        QVERIFY(form->Matches->isHidden());
        QCOMPARE(form->ListView1->currentItem()->text(1), QString("王五"));
    }

    // Cards imported from FileData read the surname as a surname in 声母查询.
    void surnameReadingInPinyinColumn() {
        // Read as a surname, 解 gives "xie", which is the reading the check below expects.
        database().exec("insert into FileData(员工编号, 姓名, 性别) values('F9', '解缙', '男')");
        book().refresh();
        {
            // The recorder is scoped to the click, so the import's message boxes are captured
            // instead of waiting for an answer.
            Dialogs::ScopedRecorder rec;
            form->ToolButton5->click(); // import from FileData derives 声母查询
        }
        QCOMPARE(database().scalar("select 声母查询 from AddBook where 员工编号='F9'").toString(),
                 QString("xie jin"));
    }

    // Every item of the drop-down means a column of AddBook.
    void everyFindItemNamesAColumn() {
        // Each find item is mapped through addBookColumnFor to a name that must be a real AddBook
        // column; the failure message names the item that failed.
        const QStringList columns = database().columnNames("AddBook");
        for (const QString& item : registers::addBookFindItems())
            QVERIFY2(columns.contains(registers::addBookColumnFor(item)), qPrintable(item));
        // The drop-down lists 12 items and starts with none chosen. That initial state is what
        // lets the quickFind "nothing chosen" row reach its message.
        QCOMPARE(form->ComboBox1->count(), 12);
        QCOMPARE(form->ComboBox1->currentIndex(), -1);
    }

    void removeCard_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("namesAfter");
        QTest::addColumn<int>("selectedAfter");
        // Answering no keeps all four cards, and row 1 stays selected.
        QTest::newRow("no keeps all") << 1 << false << QStringList{"张三", "李四", "王五", "赵六"} << 1;
        // The row shows 赵六, whose number 李四 shares: only 赵六's card goes.
        QTest::newRow("last row, shared number") << 3 << true << QStringList{"张三", "李四", "王五"} << 2;
        // After 李四 in row 1 is deleted, 王五 moves into row 1 and is selected. After the last row is
        // deleted, the selection steps back to row 2.
        QTest::newRow("middle row") << 1 << true << QStringList{"张三", "王五", "赵六"} << 1;
    }
    void removeCard() {
        QFETCH(int, row);
        QFETCH(bool, yes);
        QFETCH(QStringList, namesAfter);
        QFETCH(int, selectedAfter);
        form->ListView1->setCurrentItem(form->ListView1->topLevelItem(row));
        Dialogs::ScopedRecorder rec;
        // The confirmation answer is queued before the click: 1 means yes and 0 means no.
        rec->answers << (yes ? 1 : 0);
        form->ToolButton7->click();
        QCOMPARE(rec->texts(), QStringList{"确定删除此记录吗？"});
        QCOMPARE(column(form->ListView1, 1), namesAfter);
        QStringList stored;
        // Reading in rowid order matches insertion order, which is also the list's order, so one
        // list of names checks both the table and the view.
        auto st = database().prepare("select 姓名 from AddBook order by rowid");
        while (st->step())
            stored << st->textValue(0);
        QCOMPARE(stored, namesAfter);
        QCOMPARE(form->ListView1->selectedItems(),
                 QList<QTreeWidgetItem*>{form->ListView1->topLevelItem(selectedAfter)});
    }
    // No answers are queued, yet all four deletes happen, so the recorder answers an unqueued
    // question with yes. Each delete leaves a neighbouring row selected, which is why four
    // triggers in a row empty the list.
    void deleteEveryRowSelectsNothing() {
        Dialogs::ScopedRecorder rec;
        form->ListView1->setCurrentItem(form->ListView1->topLevelItem(0));
        for (int i = 0; i < 4; ++i)
            form->D1->trigger();
        QCOMPARE(form->ListView1->topLevelItemCount(), 0);
        QVERIFY(form->ListView1->selectedItems().isEmpty());
        QCOMPARE(count("select count(*) from AddBook"), 0);
        form->D1->trigger(); // nothing selected: nothing asked
        // There are four questions for the four deletes and none for the fifth trigger.
        QCOMPARE(rec->shown.size(), 4);
    }
    void goneCardIsSaid() {
        // Row 2 shows 王五, whose card is then deleted behind the form's back; only the table is
        // refreshed, so the list still shows the row.
        form->ListView1->setCurrentItem(form->ListView1->topLevelItem(2));
        database().exec("delete from AddBook where 姓名='王五'");
        book().refresh();
        Dialogs::ScopedRecorder rec;
        form->ToolButton13->click();
        QCOMPARE(rec->texts(), QStringList{"这张卡片已不存在。"});
        // Deleting the vanished card raises the same message instead of removing some other card.
        form->ToolButton7->click();
        QCOMPARE(rec->texts().last(), QString("这张卡片已不存在。"));
        // Three cards remain, and the row for the vanished card has left the list.
        QCOMPARE(count("select count(*) from AddBook"), 3);
        QCOMPARE(column(form->ListView1, 1), (QStringList{"张三", "李四", "赵六"}));
    }

    // "属性" on the row that shows 赵六 edits 赵六's card, not 李四's of the same number.
    void propertiesEditTheCardShown() {
        form->ListView1->setCurrentItem(form->ListView1->topLevelItem(3));
        // whileShown is set up before the 属性 click that opens the dialog modally; BitBtn4 confirms
        // it.
        TBNEW_Frm* d = cardDialog();
        whileShown(
            d,
            [d] {
                QCOMPARE(d->Name->text(), QString("赵六"));
                d->Emailadd->selectAll();
                QTest::keyClicks(d->Emailadd, "new@example.com");
            },
            d->BitBtn4);
        form->ToolButton13->click();
        // 李四's e-mail is checked as well, to prove the edit did not go to the first card numbered
        // A2.
        QCOMPARE(database().scalar("select EMail from AddBook where 姓名='赵六'").toString(),
                 QString("new@example.com"));
        QCOMPARE(database().scalar("select EMail from AddBook where 姓名='李四'").toString(),
                 QString("ls@example.com"));
        QCOMPARE(column(form->ListView1, 2).last(), QString("new@example.com")); // list refilled
    }

    // A new card: Enter along the chain, 张三 → zhang san, the birthday picked, "确定".
    void newCardTyped() {
        TBNEW_Frm* d = cardDialog();
        // Page 0 is chosen before showing, and the test switches to page 1 inside. The check at
        // the end sees whether that choice survives closing.
        d->PageControl1->setCurrentIndex(0);
        whileShown(
            d,
            [d] {
                QCOMPARE(d->DBType->count(), 2); // from LB.txt
                QVERIFY2(testing::unnamedControls(d).isEmpty(),
                         qPrintable(testing::unnamedControls(d).join(", ")));
                d->DBType->setFocus();
                // 同事 is typed into the editable box even though LB.txt does not list it; the card
                // stores it as its 类别.
                typeInto(d->DBType->lineEdit(), "同事");
                QTest::keyClick(d->DBType, Qt::Key_Return);
                // Enter moves the focus along the chain DBType, No, Name, Surname; focus is
                // checked after each step.
                QCOMPARE(QApplication::focusWidget(), d->No);
                QTest::keyClicks(d->No, "B7");
                QTest::keyClick(d->No, Qt::Key_Return);
                QCOMPARE(QApplication::focusWidget(), d->Name);
                typeInto(d->Name, "张三");
                QTest::keyClick(d->Name, Qt::Key_Return);
                QCOMPARE(QApplication::focusWidget(), d->Surname);
                // Leaving the name by Enter fills Consonant with the name's pinyin syllables
                // separated by spaces.
                QCOMPARE(d->Consonant->text(), QString("zhang san"));
                d->PageControl1->setCurrentIndex(1);
                d->Birthday->pickDate(QDate(2005, 3, 1));
                // The picked date is shown as month-day-year, and it is stored in 生日 in that same
                // form.
                QCOMPARE(d->Birthday->text(), QString("03-01-2005"));
            },
            d->BitBtn4);
        form->ToolButton1->click();
        // Joining three columns with '|' checks them in one query; 声母查询 holds what Consonant
        // showed.
        QCOMPARE(database()
                     .scalar("select 声母查询 || '|' || 生日 || '|' || 类别 from AddBook where 员工编号='B7'")
                     .toString(),
                 QString("zhang san|03-01-2005|同事"));
        QCOMPARE(column(form->ListView1, 0).last(), QString("B7"));
        QCOMPARE(d->PageControl1->currentIndex(), 1); // the tab last used stays for the next showing
    }

    // Closing the card dialog by "取消" or its title bar drops what was typed, as "取消" does, after
    // asking when something was typed; "否" keeps the dialog open with the text.
    void cardClosedDropsChanges_data() {
        QTest::addColumn<bool>("byTitleBar");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<int>("answer");
        QTest::newRow("取消, nothing typed") << false << false << 1;
        QTest::newRow("取消, yes") << false << true << 1;
        QTest::newRow("取消, no, then yes") << false << true << 0;
        QTest::newRow("title bar, nothing typed") << true << false << 1;
        QTest::newRow("title bar, yes") << true << true << 1;
        QTest::newRow("title bar, no, then yes") << true << true << 0;
    }
    void cardClosedDropsChanges() {
        QFETCH(bool, byTitleBar);
        QFETCH(bool, typed);
        QFETCH(int, answer);
        TBNEW_Frm* d = cardDialog();
        Dialogs::ScopedRecorder rec;
        // The first answer is the one under test. The following 1 answers the second close, which
        // only happens when the first close was refused.
        rec->answers << answer << 1;
        bool stayed = false;
        QString kept;
        // The lambda captures the locals by reference. It runs inside the modal click below, while
        // this function is still on the stack.
        QTimer::singleShot(0, d, [&] {
            if (typed) QTest::keyClicks(d->No, "C1");
            auto close = [&] {
                if (byTitleBar)
                    d->close();
                else
                    d->BitBtn5->click();
            };
            close();
            // If the dialog is still visible, the 否 answer kept it open with the typed text; a
            // second close, answered yes, then ends it.
            if (d->isVisible()) {
                stayed = true;
                kept = d->No->text();
                close();
            }
        });
        form->ToolButton1->click();
        QCOMPARE(stayed, answer == 0);
        if (stayed) QCOMPARE(kept, QString("C1"));
        // There is one question per close when something was typed: two if the first close was
        // refused, otherwise one. Nothing typed means no question at all.
        QCOMPARE(rec->texts().size(), typed ? (answer == 0 ? 2 : 1) : 0);
        for (const QString& text : rec->texts())
            QCOMPARE(text, QString("放弃所做的修改吗？"));
        QVERIFY(!d->isVisible());
        // No edit is left open, and no card was added, so the count stays at four.
        QVERIFY(!book().isEditing());
        book().first(); // a later move posts nothing
        QCOMPARE(count("select count(*) from AddBook"), 4);
    }

    // 汉字拼音 follows the name however the clerk leaves the box, not only by Enter.
    void pinyinFilledOnLeavingName_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Tab") << "tab";
        QTest::newRow("click into another box") << "click";
        QTest::newRow("确定 straight away") << "ok";
    }
    void pinyinFilledOnLeavingName() {
        QFETCH(QString, how);
        TBNEW_Frm* d = cardDialog();
        d->PageControl1->setCurrentIndex(0);
        QString shown;
        QTimer::singleShot(0, d, [&] {
            QTest::keyClicks(d->No, "P1");
            typeInto(d->Name, "王小明");
            if (how == "tab") QTest::keyClick(d->Name, Qt::Key_Tab);
            // A click into the e-mail box moves focus out of Name, just as Tab does.
            if (how == "click") QTest::mouseClick(d->Emailadd, Qt::LeftButton);
            // Consonant is read before 确定, so the Tab and click rows check the box itself. The 确定
            // row checks only what was stored.
            shown = d->Consonant->text();
            d->BitBtn4->click();
        });
        form->ToolButton1->click();
        if (how != "ok") QCOMPARE(shown, QString("wang xiao ming"));
        QCOMPARE(database().scalar("select 声母查询 from AddBook where 员工编号='P1'").toString(),
                 QString("wang xiao ming"));
    }

    // Only passing through the name box leaves a pinyin typed by hand as it is.
    void pinyinKeptWhenNameUntouched() {
        // A hand-typed pinyin that is not the name's reading is stored, so any refill from the
        // name would show.
        database().exec("update AddBook set 声母查询='zs' where 姓名='张三'");
        book().refresh();
        form->ListView1->setCurrentItem(form->ListView1->topLevelItem(0));
        TBNEW_Frm* d = cardDialog();
        whileShown(
            d,
            [d] {
                d->PageControl1->setCurrentIndex(0);
                d->Name->setFocus();
                // The test tabs into and out of the name box without editing the name.
                QTest::keyClick(d->Name, Qt::Key_Tab);
                QCOMPARE(d->Consonant->text(), QString("zs"));
            },
            d->BitBtn4);
        form->ToolButton13->click();
        QCOMPARE(database().scalar("select 声母查询 from AddBook where 姓名='张三'").toString(),
                 QString("zs"));
    }

    void missingCategoryList() {
        // Without LB.txt, the dialog still opens with an empty category box, and exactly one error
        // is shown that names the file.
        QFile::remove(lbPath());
        TBNEW_Frm* d = cardDialog();
        Dialogs::ScopedRecorder rec;
        whileShown(
            d, [d] { QCOMPARE(d->DBType->count(), 0); }, d->BitBtn5);
        form->ToolButton1->click();
        QCOMPARE(rec->shown.size(), 1);
        QCOMPARE(rec->shown[0].kind, QString("error"));
        QVERIFY2(rec->lastText().contains("LB.txt"), qPrintable(rec->lastText()));
    }

    void categoryDialog() {
        TADDType_Frm* d = addTypeDialog();
        whileShown(
            d,
            [d] {
                QVERIFY2(testing::unnamedControls(d).isEmpty(),
                         qPrintable(testing::unnamedControls(d).join(", ")));
                QCOMPARE(d->captions(), (QStringList{"家人", "朋友"}));
                // The new category is placed between the existing entries rather than appended,
                // and the edit box keeps what was typed.
                d->Edit1->setText("同事");
                d->SpeedButton1->click();
                QCOMPARE(d->captions(), (QStringList{"家人", "同事", "朋友"}));
                QCOMPARE(d->Edit1->text(), QString("同事"));
                // Row 0 is then selected and removed with SpeedButton2, leaving 同事 and 朋友.
                d->ListView1->setCurrentItem(d->ListView1->topLevelItem(0));
                d->SpeedButton2->click();
            },
            addTypeDialog()->SpeedButton3);
        form->ToolButton6->click();
        // After the dialog closes, the list file holds what remained in the dialog.
        QCOMPARE(text::readList("LB.txt"), (QStringList{"同事", "朋友"}));
        // The file is compared byte for byte, so both the encoding and the CRLF after each entry
        // are fixed.
        QCOMPARE(readBytes(lbPath()), QByteArray("\xCD\xAC\xCA\xC2\r\n\xC5\xF3\xD3\xD1\r\n"));
        // Into an empty list, the first row.
        text::writeList("LB.txt", {});
        // The same dialog object is shown again and reads the emptied file afresh, so only the
        // newly added entry is saved.
        whileShown(
            d,
            [d] {
                d->Edit1->setText("同事");
                d->SpeedButton1->click();
            },
            d->SpeedButton3);
        form->ToolButton6->click();
        QCOMPARE(text::readList("LB.txt"), QStringList{"同事"});
    }

    // A category with no name, or with the name of one already listed, is refused with a word.
    void categoryRefusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << ""
                               << "请输入类别名称";
        QTest::newRow("blanks") << "   "
                                << "请输入类别名称";
        QTest::newRow("listed") << "朋友"
                                << "类别“朋友”已经存在";
        // Blanks around the name are trimmed before the duplicate check, and the message quotes
        // the trimmed name.
        QTest::newRow("listed, with blanks around") << " 家人 "
                                                    << "类别“家人”已经存在";
    }
    void categoryRefusals() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        TADDType_Frm* d = addTypeDialog();
        Dialogs::ScopedRecorder rec;
        // A refused name changes neither the dialog's captions nor the file.
        whileShown(
            d,
            [d, name] {
                d->Edit1->setText(name);
                d->SpeedButton1->click();
                QCOMPARE(d->captions(), (QStringList{"家人", "朋友"}));
            },
            d->SpeedButton3);
        form->ToolButton6->click();
        QCOMPARE(rec->texts(), QStringList{message});
        QCOMPARE(text::readList("LB.txt"), (QStringList{"家人", "朋友"}));
    }

    void batchImportTwice() {
        // FileData gets three rows: one whose number and name are already in AddBook, one name
        // holding a doubled-quote apostrophe, an underscore and a percent sign, and one new card.
        database().exec("insert into FileData (员工编号, 姓名, 性别) values ('A1', '张三', '男'), "
                        "('F1', 'O''Neil_%', '男'), ('F2', '钱七', '女')");
        {
            Dialogs::ScopedRecorder rec;
            form->ToolButton5->click();
            // One notice is shown for the row that already exists, followed by the summary.
            QCOMPARE(rec->shown.size(), 2);
            QVERIFY(rec->shown[0].text.startsWith(
                "这条记录已经存在于addBook表了；\n当前是Filedata记录的：A1-张三\n不插入"));
            QCOMPARE(rec->shown[1].text, QString("导入完成：新插入 2 条记录，1 条已存在未插入。"));
        }
        // Imported cards carry the pinyin of their names, as typed cards do.
        QCOMPARE(database().scalar("select 声母查询 from AddBook where 员工编号='F2'").toString(),
                 QString("qian qi"));
        // Latin letters become separate spaced tokens. The apostrophe and underscore are dropped,
        // and the percent sign is kept.
        QCOMPARE(database().scalar("select 声母查询 from AddBook where 员工编号='F1'").toString(),
                 QString("O N e i l %"));
        QCOMPARE(column(form->ListView1, 1),
                 (QStringList{"张三", "李四", "王五", "赵六", "O'Neil_%", "钱七"}));
        // 性别 is copied from FileData along with the number and name.
        QCOMPARE(database().scalar("select 性别 from AddBook where 员工编号='F2'").toString(), QString("女"));
        {
            Dialogs::ScopedRecorder rec;
            // With 0 queued for the first duplicate notice, only that notice and the summary
            // appear, even though all three FileData rows now exist.
            rec->answers << 0;
            form->I1->trigger();
            QCOMPARE(rec->shown.size(), 2);
            QCOMPARE(rec->shown[1].text, QString("导入完成：新插入 0 条记录，3 条已存在未插入。"));
        }
        // The second run adds nothing: the four cards from init plus the two imported make six.
        QCOMPARE(count("select count(*) from AddBook"), 6);
    }
};

QTEST_MAIN(AddressBookTest)
#include "test_addressbook.moc"
