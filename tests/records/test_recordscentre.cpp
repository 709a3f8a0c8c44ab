/*
 * Drives the records-centre window, TDatainputs_Form, as a clerk would. After each step it checks
 * the shared employee list DM->File_Query1, the table DM->File_Table1 and the database. init
 * empties tb1, FileData and Work, builds a four-node department tree and six employees with
 * differing category columns, clears the list's statement and the records hooks, and opens a fresh
 * form; cleanup destroys the form and cancels any edit left on File_Table1. Tests act through the
 * tree, the category combo LBCB, title clicks, the search box and toolbar actions. They replace
 * records::openRecordForm and setCategoryView with lambdas that record what the form hands them.
 */
#include "accessnames.h"
#include "data/datamodules.h"
#include "dbengine.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "records/recordscentre.h"
#include "records/recordshooks.h"
#include "records/treeview.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

namespace {
// Shorthand for data::database(); every setup row and every check goes through it.
db::Database& database() {
    return data::database();
}
// Row counts come back as a 64-bit scalar and are narrowed to int so they compare against small
// literals.
int count(const QString& sql, const db::Params& p = {}) {
    return int(database().scalar(sql, p).toLongLong());
}

// Holds '%', '_', a single quote and the words ORDER and ASC, so one department name tests
// quoting, LIKE wildcards, and any search of the statement text for ORDER.
const QString kOddName = QStringLiteral("50%_O'Brien ORDER ASC");

// Columns are filled by position: node id, name, parent id, layer, and a fixed 2 in the fifth
// column. In init the root's parent is "-1" and layers count up from "0".
void addNode(const QString& id, const QString& name, const QString& parent, const QString& layer) {
    database().exec("insert into tb1 values (:i, :n, :p, :l, 2)",
                    {{"i", id}, {"n", name}, {"p", parent}, {"l", layer}});
}
// The four category arguments default to a null QVariant, so an omitted one is stored as NULL
// while "" is stored as an empty string. init relies on the difference: E3 has '' for 在职类别, while
// E5 leaves it NULL. parentid is always ''.
void addEmployee(const QString& no, const QString& name, const QString& sex, const QString& nodeid,
                 const QString& dept, const QVariant& inService = {}, const QVariant& left = {},
                 const QVariant& probation = {}, const QVariant& kind = {}) {
    database().exec(
        "insert into FileData (员工编号, 姓名, 性别, nodeid, parentid, 隶属部门, 在职类别, 离职类别, "
        "试用类别, 职位类别) values (:no, :name, :sex, :node, '', :dept, :a, :b, :c, :k)",
        {{"no", no},
         {"name", name},
         {"sex", sex},
         {"node", nodeid},
         {"dept", dept},
         {"a", inService},
         {"b", left},
         {"c", probation},
         {"k", kind}});
}

// Employee numbers of the list, in its order.
QStringList listed() {
    QStringList out;
    db::Query& q = DM->File_Query1;
    // An inactive list, as before the first tree click, reads as empty rather than failing.
    if (!q.isActive()) return out;
    // Walking the rows moves the list's current row. The bookmark lets later checks of the current
    // employee, as in quickLocate, still see the row located before the call.
    const auto mark = q.bookmark();
    for (q.first(); !q.eof(); q.next())
        out << q.fieldByName("员工编号").asString();
    // A bookmark with a negative row is not restored, so the cursor then stays past the last row.
    if (mark.row >= 0) q.gotoBookmark(mark);
    return out;
}
// Taken by value and sorted, so sets of employee numbers compare regardless of the list's order.
QStringList sorted(QStringList l) {
    l.sort();
    return l;
}
// Header texts of every column in model order, including the ▲ or ▼ a title click appends to the
// sorted column.
QStringList titles(dbui::DBGrid* grid) {
    QStringList out;
    for (int i = 0; i < grid->datasetModel()->columnCount(); ++i)
        out << grid->datasetModel()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
    return out;
}
} // namespace

// Each test gets its own form from init; the unique_ptr destroys it in cleanup before the next
// form is made.
class RecordsCentreTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TDatainputs_Form> form;

    // Items below the loaded level are not found until loaded, so expand-all is triggered between
    // tries. Three tries with two expansions between them reach init's deepest node, 000_001_001;
    // null means the node never appeared.
    QTreeWidgetItem* node(const QString& nodeid) {
        for (int pass = 0; pass < 3; ++pass) {
            if (QTreeWidgetItem* n = form->dbtree->findNode(nodeid)) return n;
            form->dbtree->pmExtendedAll->trigger();
        }
        return nullptr;
    }
    // Selects the item, then calls dbtreeClick directly rather than sending a mouse event. A
    // missing node fails the test through QVERIFY, which returns from this helper only.
    void clickNode(const QString& nodeid) {
        QTreeWidgetItem* n = node(nodeid);
        QVERIFY(n);
        form->dbtree->setCurrentItem(n);
        form->dbtreeClick();
    }
    // Index 0 selects no category (see noCategoryLeavesTheListAlone); indexes 1 to 5 give modes 1
    // to 5, as categoryStatements checks against CategoryMode.
    void chooseCategory(int index) {
        form->LBCB->setCurrentIndex(index);
        form->LBCB->hidePopup(); // the list closing sets the mode
    }

  private slots:
    void initTestCase() {
        // Runs once, before any test: the installation and the data modules behind DM must exist
        // before a form is built.
        data::prepareInstallation();
        data::createDataModules();
    }
    void init() {
        // Work is emptied as well because the delete tests add sub-records to it.
        for (const char* t : {"tb1", "FileData", "Work"})
            database().exec(QString("delete from %1").arg(t));
        // Tree: root 000 (公司), department 000_001 (销售部) with its group 000_001_001 (一组), and
        // 000_002 named kOddName.
        addNode("000", "公司", "-1", "0");
        addNode("000_001", "销售部", "000", "1");
        addNode("000_001_001", "一组", "000_001", "2");
        addNode("000_002", kOddName, "000", "1");
        // Category arguments run in-service, left, probation, then kind. E1 is in service; E2 has
        // left and has kind 1; E3 is on probation with '' elsewhere and kind 2; E4 has only empty
        // strings and NULLs; E5 and E6 leave all four NULL.
        addEmployee("E1", "张三", "男", "000_001", "销售部", "正式");
        addEmployee("E2", "李四", "女", "000_001_001", "一组", {}, "已辞职", {}, 1);
        addEmployee("E3", "王五", "男", "000_001", "销售部", "", "", "试用人员A", 2);
        addEmployee("E4", "赵六", "女", "000_001", "销售部", "", {}, "");
        addEmployee("E5", "钱七", "男", "000_002", kOddName);
        addEmployee("E6", "孙八", "女", "000_002", "50xx_O'Brien ORDER ASC"); // only a wildcard would match
        // An inactive list with no statement makes every test start as the window does on opening,
        // which opensInServiceModeWithRootsOnly checks. File_Table1 is refreshed so it sees the
        // rows just inserted.
        DM->File_Query1.close();
        DM->File_Query1.sql().clear();
        DM->File_Table1.refresh();
        // Hooks set by an earlier test capture that test's locals by reference, so they are
        // cleared before the new form can call them.
        records::openRecordForm = nullptr;
        records::setCategoryView = nullptr;
        // Shown so that real mouse clicks, the combo popup and visibility checks work.
        form = std::make_unique<TDatainputs_Form>();
        form->show();
    }
    void cleanup() {
        // The form goes first; then an edit left on File_Table1, as after a failed check in
        // printRefusedWhileAnotherEmployeeIsEdited, is cancelled so the next test does not inherit
        // it.
        form.reset();
        if (DM->File_Table1.isEditing()) DM->File_Table1.cancel();
    }

    void opensInServiceModeWithRootsOnly() {
        // The window opens in mode 4 with one root whose first child reads "hide". The first click
        // fills the grid with these nine columns in this order.
        QCOMPARE(form->windowTitle(), QString("档案中心"));
        QCOMPARE(form->CategoryMode, 4);
        QCOMPARE(form->dbtree->topLevelItemCount(), 1);
        QCOMPARE(form->dbtree->topLevelItem(0)->child(0)->text(0), QString("hide"));
        QVERIFY(!DM->File_Query1.isActive()); // the list is not filled until a click
        clickNode("000");
        QCOMPARE(titles(form->DBGrid1), (QStringList{"员工编号", "姓名", "性别", "籍贯", "婚姻状况",
                                                     "身份证号", "出生年月", "隶属部门", "职务"}));
    }

    void categoryStatements_data() {
        // Expected sets follow from init's rows. As opened, a department lists employees whose
        // 隶属部门 matches its name: 000_001 gives E1, E3 and E4 but not E2 of 一组; the root matches
        // nobody; 000_002 gives E5 but not E6. Mode 1 lists all six from any node. Modes 2 and 3
        // give E2 and E3 even under 000_001. Mode 4 on 一组 gives E2 though its 在职类别 is NULL. Mode 5
        // gives E4 in 销售部, or E4, E5 and E6 from the root.
        QTest::addColumn<int>("mode"); // -1: as the window opens
        QTest::addColumn<QString>("nodeid");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("opened: department") << -1 << "000_001" << QStringList{"E1", "E3", "E4"};
        QTest::newRow("opened: root named by nobody") << -1 << "000" << QStringList{};
        QTest::newRow("opened: quotes and wildcards in the name") << -1 << "000_002" << QStringList{"E5"};
        QTest::newRow("全部显示") << 1 << "000_001_001" << QStringList{"E1", "E2", "E3", "E4", "E5", "E6"};
        QTest::newRow("显示离职") << 2 << "000_001" << QStringList{"E2"};
        QTest::newRow("显示试用") << 3 << "000_001" << QStringList{"E3"};
        QTest::newRow("显示在职") << 4 << "000_001_001" << QStringList{"E2"};
        QTest::newRow("未填类别") << 5 << "000_001" << QStringList{"E4"};
        QTest::newRow("未填类别 at the top") << 5 << "000" << QStringList{"E4", "E5", "E6"};
    }
    void categoryStatements() {
        QFETCH(int, mode);
        QFETCH(QString, nodeid);
        QFETCH(QStringList, expected);
        // A mode of -1 skips the combo entirely, so the row checks the window as opened; otherwise
        // the mode must have stuck before the click.
        if (mode >= 0) {
            chooseCategory(mode);
            QCOMPARE(form->CategoryMode, mode);
        }
        clickNode(nodeid);
        QCOMPARE(sorted(listed()), expected);
    }

    // A category chosen with a department selected lists it at once, as a click on it would.
    void categoryChoiceShowsAtOnce() {
        // Mode 4 and a click first give the window a selected department; each later choice alone
        // must then relist, giving E2 for mode 2 and all six for mode 1.
        chooseCategory(4);
        clickNode("000_001");
        chooseCategory(2);
        QCOMPARE(sorted(listed()), QStringList{"E2"});
        chooseCategory(1);
        QCOMPARE(listed().size(), 6);
        QCOMPARE(form->pmprint->statusTip(), QString("打印员工信息"));
    }

    void everyControlNamed() {
        // Mode 1 and a root click fill the grid first. The joined list from
        // testing::unnamedControls must then be empty.
        chooseCategory(1);
        clickNode("000");
        QCOMPARE(testing::unnamedControls(form.get()).join(", "), QString());
    }

    void noCategoryLeavesTheListAlone() {
        // The opened mode lists 000_001. Choosing index 0 and then clicking 000_002 must leave
        // both the statement text and the rows as they were.
        clickNode("000_001");
        const QString before = DM->File_Query1.sqlText();
        chooseCategory(0);
        clickNode("000_002");
        QCOMPARE(DM->File_Query1.sqlText(), before);
        QCOMPARE(sorted(listed()), (QStringList{"E1", "E3", "E4"}));
    }

    // The list closes before the clicked item becomes current; the mode must still be the clicked one.
    void pickingACategoryWithTheMouseSetsTheMode() {
        // Opens the real popup, waits until it is on screen, clicks the centre of row 1 in its
        // viewport and waits for the popup to close. The mode therefore comes from the mouse path,
        // not from setCurrentIndex.
        form->LBCB->showPopup();
        QAbstractItemView* list = form->LBCB->view();
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        const QPoint at = list->visualRect(list->model()->index(1, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(form->LBCB->currentIndex(), 1);
        QCOMPARE(form->CategoryMode, 1);
        clickNode("000_001_001");
        QCOMPARE(listed().size(), 6);
    }

    void aMouseClickInTheTreeFilters() {
        chooseCategory(1);
        // A real mouse press on the root item, not dbtreeClick, so the tree's own click handling
        // must reach the filter; mode 1 then lists all six.
        QTreeWidgetItem* root = form->dbtree->topLevelItem(0);
        const QPoint at = form->dbtree->visualItemRect(root).center();
        QTest::mouseClick(form->dbtree->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(listed().size(), 6);
    }

    void titleClicksSortAndMark() {
        chooseCategory(1);
        clickNode("000");
        // Builds the expected order straight from the database, using the same gbk_order
        // expression the statement is checked for below.
        auto order = [](const QString& by) {
            QStringList out;
            auto st = database().prepare("select 员工编号 from FileData order by " + by);
            while (st->step())
                out << st->value(0).toString();
            return out;
        };
        // The first click on a title sorts ascending and marks it ▲. A second click on the same
        // title turns it to ▼ with DESC NULLS LAST. Another column starts again at ▲, and the old
        // marker goes.
        form->sortByColumn(1);
        QCOMPARE(titles(form->DBGrid1).mid(0, 3), (QStringList{"员工编号", "姓名▲", "性别"}));
        QCOMPARE(listed(), order("gbk_order(姓名) ASC NULLS FIRST"));
        form->sortByColumn(1);
        QCOMPARE(titles(form->DBGrid1).mid(0, 3), (QStringList{"员工编号", "姓名▼", "性别"}));
        QCOMPARE(listed(), order("gbk_order(姓名) DESC NULLS LAST"));
        form->sortByColumn(2);
        QCOMPARE(titles(form->DBGrid1).mid(0, 3), (QStringList{"员工编号", "姓名", "性别▲"}));
        // 性别 has ties, so the expected order breaks them by rowid.
        QCOMPARE(listed(), order("gbk_order(性别) ASC NULLS FIRST, rowid"));
        // The statement ends with exactly one ORDER BY: each sort replaces the previous clause
        // instead of adding another.
        QVERIFY(DM->File_Query1.sqlText().endsWith("ORDER BY gbk_order(\"性别\") ASC NULLS FIRST"));
        QCOMPARE(DM->File_Query1.sqlText().count("ORDER BY"), 1);

        // A tree click sends its statement without a sort; the marker stays until the next title click.
        clickNode("000");
        QVERIFY(!DM->File_Query1.sqlText().contains("ORDER"));
        QCOMPARE(titles(form->DBGrid1)[2], QString("性别▲"));
        // After the tree click, the next title click on 姓名 starts at ▲ again and takes the marker
        // off 性别.
        form->sortByColumn(1);
        QCOMPARE(titles(form->DBGrid1).mid(0, 3), (QStringList{"员工编号", "姓名▲", "性别"}));
    }

    void sortIsNotMisledByValues() {
        clickNode("000_002"); // the statement holds the name with "ORDER" and "ASC" in it
        // Sorting a statement whose quoted name contains ORDER and ASC must not cut or swap inside
        // the literal: the one employee, E5, is still listed after each sort.
        form->sortByColumn(1);
        QCOMPARE(titles(form->DBGrid1)[1], QString("姓名▲"));
        QCOMPARE(listed(), QStringList{"E5"});
        form->sortByColumn(0);
        QCOMPARE(titles(form->DBGrid1)[0], QString("员工编号▼"));
        QCOMPARE(listed(), QStringList{"E5"});

        // A statement another window put into the shared list keeps its conditions.
        DM->File_Query1.close();
        // The only real ORDER BY is the last one; the quoted literal holds the same words and must
        // survive the replacement.
        DM->File_Query1.setSql(
            "select * from filedata where 姓名 <> 'x ORDER BY y ASC' ORDER BY 员工编号 DESC");
        DM->File_Query1.open();
        form->sortByColumn(0);
        QCOMPARE(DM->File_Query1.sqlText(), QString("select * from filedata where 姓名 <> 'x ORDER BY y ASC' "
                                                    "ORDER BY gbk_order(\"员工编号\") ASC NULLS FIRST"));
        // No name equals the literal, so all six are listed, now in ascending 员工编号 order.
        QCOMPARE(listed(), (QStringList{"E1", "E2", "E3", "E4", "E5", "E6"}));
    }

    void quickLocate() {
        // The recorder captures each dialog as an entry of shown, with kind, title, text and icon,
        // instead of showing it.
        Dialogs::ScopedRecorder rec;
        chooseCategory(1);
        clickNode("000");
        // ComboBox1 names the field searched. Return in the box locates an exact value, moves the
        // list to E3, and clears the box without any dialog.
        form->ComboBox1->setCurrentText("姓名");
        form->search->setText("王五");
        QTest::keyClick(form->search, Qt::Key_Return);
        QCOMPARE(DM->File_Query1.fieldByName("员工编号").asString(), QString("E3"));
        QVERIFY(form->search->text().isEmpty());
        QVERIFY(rec->shown.isEmpty());

        form->search->setText("王");
        form->locateTyped(); // whole values only
        // A partial value brings this error dialog, with its title, text and icon, and the typed
        // text stays for correction.
        QCOMPARE(rec->shown.size(), 1);
        QCOMPARE(rec->shown[0].title, QString("错误"));
        QCOMPARE(rec->shown[0].text, QString("数据库，不存在此记录!"));
        QCOMPARE(rec->shown[0].icon, Dialogs::Icon::Error);
        QCOMPARE(form->search->text(), QString("王"));

        // A field that is not one of the list's columns is reported by SpeedButton1 as an error
        // that names it.
        form->ComboBox1->setCurrentText("工资");
        form->SpeedButton1->click();
        QCOMPARE(rec->shown.size(), 2);
        QCOMPARE(rec->shown[1].kind, QString("error"));
        // In the clerk's words, not the program's names for its lists (File_Query1, File_Table1).
        QCOMPARE(rec->shown[1].text, QString("没有“工资”这一项，请从查询条件的列表中选择。"));
    }

    // Letters that are no value of the field find people by the pinyin of their names; several are
    // listed to pick from, one is simply shown.
    void quickLocateByPinyin_data() {
        // E7 张三丰 and E8 单平 are added in the test itself. "zs" and "zhang san" fit both E1 and E7,
        // so both are listed and the first, E1, is shown. Longer input fits E7 alone. 单 is read as
        // shan, and "WangW" shows that case does not matter.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("listed"); // empty: one found, no list
        QTest::addColumn<QString>("shown");
        QTest::newRow("initials, several") << "zs" << QStringList{"E1 张三", "E7 张三丰"} << "E1";
        QTest::newRow("syllables, several") << "zhang san" << QStringList{"E1 张三", "E7 张三丰"} << "E1";
        QTest::newRow("initials, one") << "zsf" << QStringList{} << "E7";
        QTest::newRow("syllables, one") << "zhangsanfeng" << QStringList{} << "E7";
        QTest::newRow("surname 单") << "sp" << QStringList{} << "E8";
        QTest::newRow("surname 单, whole") << "shan ping" << QStringList{} << "E8";
        QTest::newRow("mixed") << "WangW" << QStringList{} << "E3";
    }
    void quickLocateByPinyin() {
        QFETCH(QString, typed);
        QFETCH(QStringList, listed);
        QFETCH(QString, shown);
        addEmployee("E7", "张三丰", "男", "000_001", "销售部", "正式");
        addEmployee("E8", "单平", "女", "000_001", "销售部", "正式");
        Dialogs::ScopedRecorder rec;
        chooseCategory(1);
        clickNode("000");
        // The list is first put on E4, so the check of the shown employee proves that the search
        // moved it.
        DM->File_Query1.locate("员工编号", "E4");
        form->ComboBox1->setCurrentText("员工编号");
        form->search->clear();
        // What the search compares is made while the clerk types.
        QVERIFY(!records::locateReady(DM->File_Query1));
        QTest::keyClicks(form->search, typed);
        // QTRY polls until the data built while typing is ready, and only then is Return pressed.
        QTRY_VERIFY(records::locateReady(DM->File_Query1));
        QTest::keyClick(form->search, Qt::Key_Return);
        // On failure, the message lists the texts of any dialogs shown.
        QVERIFY2(rec->shown.isEmpty(), qPrintable(rec->texts().join('|')));
        QCOMPARE(DM->File_Query1.fieldByName("员工编号").asString(), shown);
        QStringList rows;
        for (int i = 0; i < form->Matches->count(); ++i)
            rows << form->Matches->text(i);
        // Matches is visible exactly when several people fit.
        QCOMPARE(form->Matches->isVisible(), !listed.isEmpty());
        if (!listed.isEmpty()) {
            QCOMPARE(rows, listed);
            // Picking the second person moves the list to them.
            QTest::mouseClick(form->Matches->viewport(), Qt::LeftButton, {},
                              form->Matches->rowRect(1).center());
            QCOMPARE(DM->File_Query1.fieldByName("员工编号").asString(), QString("E7"));
        }
    }

    // What is neither a value nor anyone's pinyin is still not found; a value that looks like pinyin
    // is found as the value.
    void quickLocateByPinyinFindsNobody() {
        // An employee numbered "abc" has letters that could be pinyin. The value wins: the list
        // moves to that employee and no pick list appears.
        addEmployee("abc", "何平", "男", "000_001", "销售部", "正式");
        Dialogs::ScopedRecorder rec;
        chooseCategory(1);
        clickNode("000");
        form->ComboBox1->setCurrentText("员工编号");
        form->search->setText("abc");
        form->locateTyped();
        QVERIFY(rec->shown.isEmpty());
        QCOMPARE(DM->File_Query1.fieldByName("员工编号").asString(), QString("abc"));
        QVERIFY(form->Matches->isHidden());

        // xyz is neither a value nor anyone's pinyin. The result is the usual not-found error, the
        // typed text kept, and no list.
        form->search->setText("xyz");
        form->locateTyped();
        QCOMPARE(rec->texts(), QStringList{"数据库，不存在此记录!"});
        QCOMPARE(form->search->text(), QString("xyz"));
        QVERIFY(form->Matches->isHidden());
    }

    // The employee goes with its sub-records and certificates, in one transaction; the question says
    // how many; address-book cards stay.
    // Printing another employee would mean moving the employee table off a record being edited, which
    // saves it: the clerk is told instead, and the edit stays unsaved.
    void printRefusedWhileAnotherEmployeeIsEdited() {
        // File_Table1 edits E1 with an unsaved 姓名 while the list stands on E2.
        Dialogs::ScopedRecorder rec;
        chooseCategory(1);
        clickNode("000");
        db::Table& t = DM->File_Table1;
        QVERIFY(t.locate("员工编号", "E1"));
        t.edit();
        t.fieldByName("姓名").setAsString("未保存");
        QVERIFY(DM->File_Query1.locate("员工编号", "E2"));
        // A preview shown would wait for the clerk: it is closed, and the checks below tell.
        QTimer closer;
        connect(&closer, &QTimer::timeout, [] {
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
        });
        closer.start(50);
        form->pmprint->trigger();
        closer.stop();
        QCOMPARE(rec->texts(),
                 QStringList{"员工记录窗口中有尚未保存的修改。请先在该窗口中保存或退出，再打印这名员工。"});
        // The edit is still open with its value, and the database still holds the old name 张三.
        QCOMPARE(t.state(), db::DatasetState::Edit);
        QCOMPARE(t.fieldByName("姓名").asString(), QString("未保存"));
        QCOMPARE(database().scalar("select 姓名 from FileData where 员工编号='E1'").toString(),
                 QString("张三"));
        t.cancel();
    }

    void deleteAsksFirst() {
        Dialogs::ScopedRecorder rec;
        // E1 gets one row each in Work, Transfer and ZJ plus an address-book card; E2 gets one
        // Work row. AddBook is not emptied by init, so a card left by an earlier run is removed
        // first.
        database().exec("insert into Work (员工编号, 工作单位) values ('E1', '甲')");
        database().exec("insert into Transfer (员工编号) values ('E1')");
        database().exec("insert into ZJ (员工编号) values ('E1')");
        database().exec("delete from AddBook where 姓名='留下的名片'");
        database().exec("insert into AddBook (员工编号, 姓名) values ('E1', '留下的名片')");
        database().exec("insert into Work (员工编号, 工作单位) values ('E2', '乙')");
        chooseCategory(1);
        clickNode("000");
        QVERIFY(DM->File_Query1.locate("员工编号", "E2"));
        // Answer 0 declines. The question counts E2's one sub-record, then E1's three, where the
        // card is not counted, and nothing is deleted.
        rec->answers << 0;
        form->ToolButton2->trigger();
        QCOMPARE(rec->lastText(),
                 QString("确定删除此记录吗？\n该员工的 1 条子记录（工作简历、调动、证件等）将一并删除。"));
        QVERIFY(DM->File_Query1.locate("员工编号", "E1"));
        rec->answers << 0;
        form->ToolButton2->trigger();
        QCOMPARE(rec->lastText(),
                 QString("确定删除此记录吗？\n该员工的 3 条子记录（工作简历、调动、证件等）将一并删除。"));
        QCOMPARE(count("select count(*) from FileData where 员工编号='E1'"), 1);
        QCOMPARE(count("select count(*) from Work where 员工编号='E1'"), 1);
        // Answer 1 through pmdel removes E1 from FileData, the list, the three sub-tables and
        // File_Table1, but keeps the card and E2's Work row.
        rec->answers << 1;
        form->pmdel->trigger();
        QCOMPARE(count("select count(*) from FileData where 员工编号='E1'"), 0);
        QVERIFY(!listed().contains("E1"));
        for (const char* t : {"Work", "Transfer", "ZJ"})
            QCOMPARE(count(QString("select count(*) from %1 where 员工编号='E1'").arg(t)), 0);
        QCOMPARE(count("select count(*) from AddBook where 姓名='留下的名片'"), 1);
        QCOMPARE(count("select count(*) from Work where 员工编号='E2'"), 1);
        QVERIFY(!DM->File_Table1.locate("员工编号", "E1"));
    }

    // A failed delete leaves the employee and every sub-record in place.
    void deleteIsOneTransaction() {
        Dialogs::ScopedRecorder rec;
        database().exec("insert into Work (员工编号, 工作单位) values ('E1', '甲')");
        chooseCategory(1);
        clickNode("000");
        QVERIFY(DM->File_Query1.locate("员工编号", "E1"));
        // Installs a rule that makes deletes from FileData fail with 不许删. The rule is dropped
        // right after the action and before the checks, because a failed check returns early and
        // would otherwise leave the rule in place for later tests.
        testing::refuseWith(database(), "no_delete", "delete", "FileData", {}, "不许删");
        rec->answers << 1;
        form->pmdel->trigger();
        testing::dropRule(database(), "no_delete");
        // The error shown must carry the rule's message, and E1 and its Work row must both remain.
        QVERIFY2(rec->texts().last().contains("不许删"), qPrintable(rec->texts().join('\n')));
        QCOMPARE(count("select count(*) from FileData where 员工编号='E1'"), 1);
        QCOMPARE(count("select count(*) from Work where 员工编号='E1'"), 1);
    }

    void refreshRereadsTheSameStatement() {
        // E7 is added after the list was filled, in 000_001_001 but with department 销售部二组.
        // ToolButton3 reruns the same statement text, and E7 then appears among 000_001's
        // employees.
        clickNode("000_001");
        const QString statement = DM->File_Query1.sqlText();
        addEmployee("E7", "周九", "男", "000_001_001", "销售部二组");
        form->ToolButton3->trigger();
        QCOMPARE(DM->File_Query1.sqlText(), statement);
        QCOMPARE(sorted(listed()), (QStringList{"E1", "E3", "E4", "E7"}));
    }

    void newEmployeeIsFiledUnderTheNode() {
        QWidget* owner = nullptr;
        int opened = 0;
        QString nodeid, parentid, dept;
        db::DatasetState state = db::DatasetState::Inactive;
        // The hook records the owner, plus File_Table1's state and filing fields, at the moment
        // the record form would open, and opens nothing.
        records::openRecordForm = [&](QWidget* o) -> QWidget* {
            ++opened;
            owner = o;
            state = DM->File_Table1.state();
            nodeid = DM->File_Table1.fieldByName("nodeid").asString();
            parentid = DM->File_Table1.fieldByName("parentid").asString();
            dept = DM->File_Table1.fieldByName("隶属部门").asString();
            return nullptr;
        };
        // IsNewRecord is cleared first so that the 1 seen later comes from pminfo.
        IsNewRecord = 0;
        form->ToolButton1->trigger(); // no node selected: nothing
        QCOMPARE(opened, 0);
        QCOMPARE(DM->File_Table1.state(), db::DatasetState::Browse);

        QVERIFY(node("000_001_001"));
        // Only selected, not clicked: pminfo must take the node from the current item.
        form->dbtree->setCurrentItem(node("000_001_001"));
        form->pminfo->trigger();
        // The new row is inserted with the node's id, its parent's id and its name as 隶属部门; the
        // form is passed as owner, and IsNewRecord becomes 1.
        QCOMPARE(opened, 1);
        QCOMPARE(owner, form.get());
        QCOMPARE(IsNewRecord, 1);
        QCOMPARE(state, db::DatasetState::Insert);
        QCOMPARE(nodeid, QString("000_001_001"));
        QCOMPARE(parentid, QString("000_001"));
        QCOMPARE(dept, QString("一组"));
    }

    void editOpensTheListedEmployee_data() {
        QTest::addColumn<QString>("employee");
        // view is what setCategoryView should receive, taken from 职位类别: 1 for E2, 2 for E3, and 0
        // for E1's NULL. E4's 7, set in the test, is out of range, so the hook is not called and
        // viewSet stays -1.
        QTest::addColumn<int>("view"); // -1: the view is left alone
        QTest::newRow("departed") << "E2" << 1;
        QTest::newRow("probation") << "E3" << 2;
        QTest::newRow("empty reads as 0") << "E1" << 0;
        QTest::newRow("out of range") << "E4" << -1;
    }
    void editOpensTheListedEmployee() {
        QFETCH(QString, employee);
        QFETCH(int, view);
        // E4 gets 职位类别 7, and File_Table1 is refreshed so it sees the change.
        database().exec("update FileData set 职位类别 = 7 where 员工编号 = 'E4'");
        DM->File_Table1.refresh();
        int opened = 0;
        QString onTable;
        int viewSet = -1;
        db::DatasetState state = db::DatasetState::Inactive;
        QWidget fakeForm;
        // The hook records which employee File_Table1 holds and its state, and returns fakeForm so
        // the view call can be tied to it.
        records::openRecordForm = [&](QWidget*) -> QWidget* {
            ++opened;
            onTable = DM->File_Table1.fieldByName("员工编号").asString();
            state = DM->File_Table1.state();
            return &fakeForm;
        };
        // A value of -2 would mean the view was set on some other window.
        records::setCategoryView = [&](QWidget* f, int v) { viewSet = f == &fakeForm ? v : -2; };
        form->pmeditClick(); // nothing listed: nothing opens
        QCOMPARE(opened, 0);

        chooseCategory(1);
        clickNode("000");
        QVERIFY(DM->File_Query1.locate("员工编号", employee));
        // IsNewRecord is set to 1 so that the 0 after ToolButton7 shows the edit path cleared it.
        IsNewRecord = 1;
        form->ToolButton7->trigger();
        QCOMPARE(opened, 1);
        QCOMPARE(onTable, employee);
        QCOMPARE(state, db::DatasetState::Edit);
        QCOMPARE(IsNewRecord, 0);
        QCOMPARE(viewSet, view);
    }
};

QTEST_MAIN(RecordsCentreTest)
#include "test_recordscentre.moc"
