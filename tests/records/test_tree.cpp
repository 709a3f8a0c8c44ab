/*
 * Qt Test suite for the department tree view and the picker form, driven against the tb1 node
 * table and the FileData and Transfer tables. Small helpers insert node rows directly, count rows
 * with scalar queries, list a node's child labels, and answer the next modal node dialog from a
 * zero-delay timer. initTestCase must open the data modules once; init then empties the tables,
 * drops any failure rules, reopens DMdatatree->QryTmp and clears NodeNameEmpty before each test.
 * Most tests build the standard tree, load the roots, expand and select items, trigger a menu
 * action, and then compare both the widget tree and the table rows.
 */
#include "data/datamodules.h"
#include "dbengine.h"
#include "platform/ui/dialogs.h"
#include "records/nodedialog.h"
#include "records/treepicker.h"
#include "records/treeview.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {
// Every helper and test goes through this one shared database, so rows inserted here are what the
// view reads.
db::Database& database() {
    return data::database();
}

// Node ids in these tests are the parent's id plus "_" and a three-digit serial, and layer is the
// depth as a string. The icon defaults to 2, the value the tests expect for departments, while
// roots use 0 and groups use 3.
void addNode(const QString& id, const QString& name, const QString& parent, const QString& layer,
             int icon = 2) {
    database().exec(
        "insert into tb1 (nodeid, nodename, parentid, layer, icoindex) values (:i, :n, :p, :l, :c)",
        {{"i", id}, {"n", name}, {"p", parent}, {"l", layer}, {"c", icon}});
}
// The scalar result is read as a 64-bit integer and narrowed to int, which is enough for the small
// row counts checked here.
int count(const QString& sql, const db::Params& p = {}) {
    return int(database().scalar(sql, p).toLongLong());
}

// Only direct children are listed, in widget order. A node whose next level has not been read yet
// yields {"hide"}, the placeholder's label.
QStringList labels(QTreeWidgetItem* node) {
    QStringList out;
    for (int i = 0; i < node->childCount(); ++i)
        out << node->child(i)->text(0);
    return out;
}

// Answers the next node dialog: types the name and presses "确定" (or "退出" when name is null).
void answerNodeDialog(const QString& name, QString* title = nullptr) {
    // The timer is queued before the caller triggers the action. It fires only once the dialog's
    // modal loop is running, so the active modal widget is the node dialog. A null name clicks the
    // exit button, but an empty "" is still typed and confirmed, which is how the empty-name
    // failures are provoked. The title pointer must stay valid until the dialog opens.
    QTimer::singleShot(0, [name, title] {
        auto* d = qobject_cast<TForm2*>(QApplication::activeModalWidget());
        QVERIFY(d);
        if (title) *title = d->windowTitle();
        if (name.isNull()) {
            d->btExit->click();
            return;
        }
        d->edtNodeName->setText(name);
        d->btOK->click();
    });
}
} // namespace

// Every test is a private slot, so QtTest runs init before each one.
class TreeTest : public QObject {
    Q_OBJECT

    // The company with two departments, the first holding two groups.
    void standardTree() {
        // The root row has parent "-1" and layer "0". Departments are "000_001" and "000_002", and
        // both groups sit under "000_001".
        addNode("000", "公司", "-1", "0", 0);
        addNode("000_001", "销售部", "000", "1");
        addNode("000_002", "生产部", "000", "1");
        addNode("000_001_001", "一组", "000_001", "2", 3);
        addNode("000_001_002", "二组", "000_001", "2", 3);
    }

  private slots:
    // The installation is prepared before the data modules are created, and the tree table must be
    // active before any view can load.
    void initTestCase() {
        data::prepareInstallation();
        data::createDataModules();
        QVERIFY(DMdatatree->TBTable.isActive());
    }
    // The fail_insert and fail_update rules are dropped first, so a rule left by a failure case
    // cannot break later tests. QryTmp is reopened so it matches the emptied tb1. NodeNameEmpty is
    // reset so each failure case sees only its own value.
    void init() {
        testing::dropRule(database(), "fail_insert");
        testing::dropRule(database(), "fail_update");
        database().exec("delete from tb1");
        database().exec("delete from FileData");
        database().exec("delete from Transfer");
        DMdatatree->QryTmp.close();
        DMdatatree->QryTmp.open();
        NodeNameEmpty = false;
    }

    // Loading is lazy: each real node gets one "hide" placeholder child until it is expanded, and
    // then exactly one level is read.
    void rootsThenOneLevelPerExpansion() {
        standardTree();
        TDeptTreeView view(TDeptTreeView::Flavour::RecordsCentre);
        view.LoadRootNodes();
        QCOMPARE(view.topLevelItemCount(), 1);
        QTreeWidgetItem* root = view.topLevelItem(0);
        QCOMPARE(root->text(0), QString("公司"));
        QCOMPARE(labels(root), QStringList{"hide"}); // nothing below the roots read yet
        QVERIFY(TDeptTreeView::isPlaceholder(root->child(0)));

        // Expanding replaces the placeholder with the next level, and every new child gets its own
        // placeholder.
        root->setExpanded(true);
        QCOMPARE(labels(root), (QStringList{"销售部", "生产部"}));
        QCOMPARE(TDeptTreeView::record(root->child(0)).nodeid, QString("000_001"));
        QCOMPARE(labels(root->child(0)), QStringList{"hide"});

        // A row added elsewhere shows only once the level is read again.
        addNode("000_003", "财务部", "000", "1");
        // LoadChildNodes returns false for a level it has already read, so it does not pick up the
        // newly inserted row.
        QVERIFY(!view.LoadChildNodes(root)); // already loaded: nothing changes
        QCOMPARE(root->childCount(), 2);
        view.setCurrentItem(root);
        // Refreshing the selected node reads its level again, and only then does 财务部 appear.
        view.pmRefresh->trigger();
        QCOMPARE(labels(root), (QStringList{"销售部", "生产部", "财务部"}));

        // A leaf loses its placeholder and its expand button when expanded.
        QTreeWidgetItem* production = root->child(1);
        // A node with no rows below it ends with zero children rather than a placeholder.
        production->setExpanded(true);
        QCOMPARE(production->childCount(), 0);
    }

    // A real department whose text is "hide" must still count as a node. The view tells
    // placeholders apart by whether the item carries a record, not by its text.
    void aDepartmentNamedHideIsARealNode() {
        addNode("000", "公司", "-1", "0", 0);
        addNode("000_001", "hide", "000", "1");
        addNode("000_001_001", "一组", "000_001", "2", 3);
        TDeptTreeView view(TDeptTreeView::Flavour::RecordsCentre);
        view.LoadRootNodes();
        QTreeWidgetItem* root = view.topLevelItem(0);
        root->setExpanded(true);
        QTreeWidgetItem* hide = root->child(0);
        QVERIFY(TDeptTreeView::hasRecord(hide));
        QVERIFY(!TDeptTreeView::isPlaceholder(hide));
        QVERIFY(!view.LoadChildNodes(root)); // its parent is not read again
        hide->setExpanded(true);
        QCOMPARE(labels(hide), QStringList{"一组"});
    }

    // With no selection, each of the four actions records its warning and writes nothing. The
    // recorder captures these messages instead of showing them.
    void emptyTableGivesEmptyTree() {
        Dialogs::ScopedRecorder rec;
        TDeptTreeView view(TDeptTreeView::Flavour::RecordsCentre);
        view.LoadRootNodes();
        QCOMPARE(view.topLevelItemCount(), 0);
        view.pmAddDept->trigger();
        view.pmAddGrup->trigger();
        view.pmEditSelNode->trigger();
        view.pmDelSelNode->trigger();
        QCOMPARE(rec->texts(), (QStringList{"请选择要根节点才能添加部门!", "请选择要添加部门的小组!",
                                            "请选择要编辑的节点!", "请选择要删除的节点!"}));
        QCOMPARE(count("select count(*) from tb1"), 0);
    }

    // The root's children have not been read before the add. The new department must appear once,
    // not a second time when the level is loaded.
    void addDepartmentUnderUnexpandedRootShowsItOnce() {
        standardTree();
        Dialogs::ScopedRecorder rec;
        TDeptTreeView view(TDeptTreeView::Flavour::RecordsCentre);
        view.LoadRootNodes();
        QTreeWidgetItem* root = view.topLevelItem(0);
        view.setCurrentItem(root);
        QString title;
        // The apostrophe in the name checks that the insert binds the name rather than splicing it
        // into the SQL.
        answerNodeDialog("O'Neil 部", &title);
        view.pmAddDept->trigger();
        QCOMPARE(title, QString("树节点维护 新建部门"));
        QCOMPARE(labels(root), (QStringList{"销售部", "生产部", "O'Neil 部"}));
        QCOMPARE(view.currentItem()->text(0), QString("O'Neil 部"));
        const TNodeData added = TDeptTreeView::record(view.currentItem());
        // The new id is "000_003", the serial after the existing 001 and 002 under "000".
        QCOMPARE(added.nodeid, QString("000_003"));
        QCOMPARE(added.parentid, QString("000"));
        QCOMPARE(added.layer, QString("1"));
        QCOMPARE(added.icoindex, 2);
        QCOMPARE(
            count("select count(*) from tb1 where nodeid='000_003' and nodename=:n and parentid='000' and "
                  "layer='1' and icoindex=2",
                  {{"n", "O'Neil 部"}}),
            1);
        // QryTmp is reopened after the insert, so it can find the new row.
        QVERIFY(DMdatatree->QryTmp.locate("nodename", "O'Neil 部")); // reopened with the new row
        QVERIFY(rec->shown.isEmpty());

        // A group under the loaded, childless new department is appended as its last child.
        answerNodeDialog("   ", &title);
        view.pmAddGrup->trigger();
        QCOMPARE(title, QString("树节点维护 新建小组"));
        QTreeWidgetItem* group = view.currentItem();
        // This is the first group under "000_003", so its serial is 001. Groups get icon 3.
        QCOMPARE(TDeptTreeView::record(group).nodeid, QString("000_003_001"));
        QCOMPARE(TDeptTreeView::record(group).icoindex, 3);
        QCOMPARE(group->parent()->text(0), QString("O'Neil 部"));
    }

    // Another clerk saves a department under the same parent while this dialog is open: the number shown
    // when it opened is taken by then, so the new department gets the next free one instead of a duplicate.
    void numberTakenMeanwhileGetsTheNextOne() {
        standardTree();
        Dialogs::ScopedRecorder rec;
        TDeptTreeView view(TDeptTreeView::Flavour::RecordsCentre);
        view.LoadRootNodes();
        view.setCurrentItem(view.topLevelItem(0));
        QString shown;
        // Inside the dialog, the number it proposed is read and a row with that id is inserted
        // before OK is pressed. The save then has to find "000_003" taken.
        QTimer::singleShot(0, [&shown] {
            auto* d = qobject_cast<TForm2*>(QApplication::activeModalWidget());
            QVERIFY(d);
            shown = d->edtNodeno->text();
            addNode(shown, "质检部", "000", "1");
            d->edtNodeName->setText("财务部");
            d->btOK->click();
        });
        view.pmAddDept->trigger();
        QCOMPARE(shown, QString("000_003"));
        QCOMPARE(count("select count(*) from tb1 where nodeid='000_003'"), 1);
        // The saved department skips to "000_004", and the other row keeps "000_003".
        QCOMPARE(count("select count(*) from tb1 where nodeid='000_004' and nodename='财务部'"), 1);
        QCOMPARE(TDeptTreeView::record(view.currentItem()).nodeid, QString("000_004"));
        QVERIFY(rec->shown.isEmpty());
    }

    // The same checks run for both flavours of the view.
    void enablingFollowsTheSelection_data() {
        QTest::addColumn<bool>("picker");
        QTest::newRow("records centre") << false;
        QTest::newRow("picker") << true;
    }
    void enablingFollowsTheSelection() {
        QFETCH(bool, picker);
        standardTree();
        TDeptTreeView view(picker ? TDeptTreeView::Flavour::Picker : TDeptTreeView::Flavour::RecordsCentre);
        // Only the records-centre flavour gives the menu text an accelerator prefix.
        QCOMPARE(view.pmAddDept->text(), picker ? QString("新增部门") : QString("&Y.新增部门"));
        view.LoadRootNodes();
        QTreeWidgetItem* root = view.topLevelItem(0);
        root->setExpanded(true);
        // With a department selected, a group can be added but a department cannot.
        view.setCurrentItem(root->child(0));
        QVERIFY(!view.pmAddDept->isEnabled());
        QVERIFY(view.pmAddGrup->isEnabled());
        QVERIFY(view.pmEditSelNode->isEnabled());
        view.setCurrentItem(root);
        QVERIFY(view.pmAddDept->isEnabled());
        QVERIFY(!view.pmAddGrup->isEnabled());
        // Editing the root is allowed in the records centre but not in the picker.
        QCOMPARE(view.pmEditSelNode->isEnabled(), !picker);
        QVERIFY(view.pmDelSelNode->isEnabled());

        // Expand-all and collapse are enabled opposite to each other, following whether the tree
        // is expanded.
        QVERIFY(view.pmExtendedAll->isEnabled());
        QVERIFY(!view.pmCollapse->isEnabled());
        view.pmExtendedAll->trigger();
        QVERIFY(root->child(0)->isExpanded());
        // Expand-all reads every level, so the groups under 销售部 are loaded instead of the
        // placeholder.
        QCOMPARE(labels(root->child(0)), (QStringList{"一组", "二组"})); // every level read
        QVERIFY(!view.pmExtendedAll->isEnabled());
        QVERIFY(view.pmCollapse->isEnabled());
        view.pmCollapse->trigger();
        QVERIFY(!root->isExpanded());
        QVERIFY(view.pmExtendedAll->isEnabled());
        QVERIFY(!view.pmCollapse->isEnabled());
    }

    void renameKeepsNumberLayerAndIcon() {
        standardTree();
        Dialogs::ScopedRecorder rec;
        TDeptTreeView view(TDeptTreeView::Flavour::RecordsCentre);
        view.LoadRootNodes();
        QTreeWidgetItem* root = view.topLevelItem(0);
        view.setCurrentItem(root);
        // The recorder's queued answer 0 declines the confirmation, so nothing is renamed.
        rec->answers << 0; // "您确定修改该节点吗？" No
        view.pmEditSelNode->trigger();
        QCOMPARE(rec->lastText(), QString("您确定修改该节点吗？"));
        QCOMPARE(root->text(0), QString("公司"));

        QString title;
        // The double quotes in the name check that the update binds the name.
        answerNodeDialog("总公司\"甲\"", &title);
        view.pmEditSelNode->trigger(); // Yes
        QCOMPARE(title, QString("树节点维护 修改小组或部门"));
        QCOMPARE(root->text(0), QString("总公司\"甲\""));
        const TNodeData r = TDeptTreeView::record(root);
        QCOMPARE(r.nodeid, QString("000"));
        QCOMPARE(r.parentid, QString("-1"));
        QCOMPARE(r.layer, QString("0"));
        QCOMPARE(r.icoindex, 0);
        QCOMPARE(
            count(
                "select count(*) from tb1 where nodename='总公司\"甲\"' and nodeid='000' and parentid='-1'"),
            1);
        // A rename leaves the node's number, parent, layer and icon unchanged, so it still counts
        // as a root.
        QVERIFY(view.pmAddDept->isEnabled()); // still a root
        QCOMPARE(view.currentItem(), root);
    }

    // A department made or renamed offers to file the unfiled employees whose 隶属部门 is its name;
    // "按部门名称归档" files every unfiled employee whose 隶属部门 one node alone has.
    void filingByDepartmentName() {
        standardTree();
        // A second node named 一组 makes that name ambiguous for filing by name.
        addNode("000_003", "一组", "000", "1"); // a second 一组
        // Empty strings in the table are stored as NULL. E3 is the only employee already filed.
        for (const auto& [number, dept, node] :
             QList<std::tuple<QString, QString, QString>>{{"E1", "质检部", ""},
                                                          {"E2", "质检部", ""},
                                                          {"E3", "质检部", "000_001"},
                                                          {"E4", "仓储部", ""},
                                                          {"E5", "一组", ""},
                                                          {"E6", "", ""}})
            database().exec("insert into FileData (员工编号, 隶属部门, nodeid) values (:n, :d, :i)",
                            {{"n", number},
                             {"d", dept.isEmpty() ? QVariant() : dept},
                             {"i", node.isEmpty() ? QVariant() : node}});
        // This returns "nodeid/parentid" with NULLs shown as empty, so "/" means the employee is
        // unfiled.
        const auto nodeOf = [](const QString& number) {
            return database()
                .scalar("select coalesce(nodeid, '') || '/' || coalesce(parentid, '') from FileData "
                        "where 员工编号 = :n",
                        {{"n", number}})
                .toString();
        };
        Dialogs::ScopedRecorder rec;
        TDeptTreeView view(TDeptTreeView::Flavour::RecordsCentre);
        view.LoadRootNodes();
        QTreeWidgetItem* root = view.topLevelItem(0);
        view.setCurrentItem(root);
        answerNodeDialog("质检部");
        view.pmAddDept->trigger(); // the offer answered Yes
        QVERIFY2(rec->texts().join('\n').contains("有 2 名员工的隶属部门是“质检部”"),
                 qPrintable(rec->texts().join('\n')));
        // The new department is "000_004" because "000_003" is already the second 一组.
        QCOMPARE(nodeOf("E1"), QString("000_004/000"));
        QCOMPARE(nodeOf("E2"), QString("000_004/000"));
        QCOMPARE(nodeOf("E3"), QString("000_001/")); // filed already: left where it is

        // Renamed to 仓储部: the offer declined leaves E4 unfiled.
        rec->shown.clear();
        // The first answer (1) confirms the rename, and the second (0) declines the filing offer.
        rec->answers << 1 << 0;
        root->setExpanded(true);
        view.setCurrentItem(view.findNode("000_002"));
        answerNodeDialog("仓储部");
        view.pmEditSelNode->trigger();
        QVERIFY2(rec->texts().join('\n').contains("有 1 名员工的隶属部门是“仓储部”"),
                 qPrintable(rec->texts().join('\n')));
        QCOMPARE(nodeOf("E4"), QString("/"));

        rec->shown.clear();
        // E4 is now filed under 仓储部, the only node with that name. E5 stays unfiled because two
        // nodes are named 一组, and E6 has no department. That leaves the 2 employees the message
        // reports.
        view.pmFileByName->trigger();
        QCOMPARE(nodeOf("E4"), QString("000_002/000"));
        QCOMPARE(nodeOf("E5"), QString("/")); // two nodes are called 一组
        QCOMPARE(nodeOf("E6"), QString("/"));
        QVERIFY2(rec->lastText().contains("已按部门名称归档 1 名员工") && rec->lastText().contains("一组") &&
                     rec->lastText().contains("还有 2 名员工"),
                 qPrintable(rec->lastText()));

        // The picker flavour hides the file-by-name action.
        TDeptTreeView picker(TDeptTreeView::Flavour::Picker);
        QVERIFY(!picker.pmFileByName->isVisible());
    }

    // Deletion asks first, then refuses while the node still has children. The count confirms no
    // row was removed.
    void deleteRefusedWhileChildrenRemain() {
        standardTree();
        Dialogs::ScopedRecorder rec;
        TDeptTreeView view(TDeptTreeView::Flavour::RecordsCentre);
        view.LoadRootNodes();
        QTreeWidgetItem* root = view.topLevelItem(0);
        root->setExpanded(true);
        QTreeWidgetItem* sales = root->child(0);
        view.setCurrentItem(sales);
        view.pmDelSelNode->trigger();
        QCOMPARE(rec->texts(),
                 (QStringList{"您确定删除该节点吗？",
                              "您选择的节点下有孩子节点！\n请删除所有孩子节点后再删除该节点！"}));
        QCOMPARE(count("select count(*) from tb1"), 5);

        // Answering 0 declines the confirmation, so the leaf 生产部 survives.
        rec->answers << 0;
        view.setCurrentItem(root->child(1));
        view.pmDelSelNode->trigger(); // answered No
        QCOMPARE(count("select count(*) from tb1"), 5);

        sales->setExpanded(true);
        // After each deletion the remaining group moves up to child(0), so two passes remove both
        // groups.
        for (int i = 0; i < 2; ++i) {
            view.setCurrentItem(sales->child(0));
            view.pmDelSelNode->trigger();
        }
        view.setCurrentItem(sales);
        view.pmDelSelNode->trigger();
        QCOMPARE(labels(root), QStringList{"生产部"});
        // Only the company and 生产部 remain, and QryTmp no longer holds the deleted department.
        QCOMPARE(count("select count(*) from tb1"), 2);
        QVERIFY(!DMdatatree->QryTmp.locate("nodeid", "000_001"));
    }

    // Each failure shows its message and leaves both the table and the view as they were.
    void nodeDialogFailures_data() {
        // Mode 0 adds a department under the root, 1 adds a group under the first department, and
        // 2 renames the first department.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("nameEmpty");

        QTest::newRow("empty name") << 0 << ""
                                    << ""
                                    << "\"节点名称\" 栏位不能为空" << true;
        QTest::newRow("empty new name") << 2 << ""
                                        << ""
                                        << "\"节点名称\" 栏位不能为空" << true;
        QTest::newRow("insert fails") << 0 << "refuse insert:disk full"
                                      << "新部门"
                                      << "保存新创建的节点出错!disk full" << false;
        QTest::newRow("update fails") << 2 << "refuse update:locked"
                                      << "新名字"
                                      << "更新所选的节点出错!locked" << false;
        // A group already exists at serial 999 under 销售部, so no next group number can be made.
        QTest::newRow("serials used up")
            << 1 << "insert into tb1 values ('000_001_999', 'x', '000_001', '2', 3)"
            << "新小组"
            << "合并生成新的节点号失败！" << false;
    }
    void nodeDialogFailures() {
        QFETCH(int, mode);
        QFETCH(QString, setup);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(bool, nameEmpty);
        standardTree();
        // "refuse EVENT:MESSAGE" makes every such write to tb1 fail with MESSAGE; anything else is run.
        if (setup.startsWith("refuse ")) {
            // mid(7) drops "refuse " and the text before the first colon names the event. For
            // example, "refuse insert:disk full" installs rule fail_insert, which init drops
            // later, and it fails with "disk full".
            const QString event = setup.mid(7).section(':', 0, 0);
            testing::refuseWith(database(), "fail_" + event, event, "tb1", QString(), setup.section(':', 1));
        } else if (!setup.isEmpty()) {
            database().exec(setup);
        }
        // The row count is taken after the setup, so the setup's own insert is not counted as a
        // change.
        const int rows = count("select count(*) from tb1");
        Dialogs::ScopedRecorder rec;
        TDeptTreeView view(TDeptTreeView::Flavour::RecordsCentre);
        view.LoadRootNodes();
        QTreeWidgetItem* root = view.topLevelItem(0);
        root->setExpanded(true);
        // The target depends on the mode: the root for mode 0, the first department otherwise.
        QTreeWidgetItem* target = mode == 0 ? root : root->child(0);
        view.setCurrentItem(target);
        const QStringList before = labels(target);
        const QString label = target->text(0);

        answerNodeDialog(name);
        if (mode == 0)
            view.pmAddDept->trigger();
        else if (mode == 1)
            view.pmAddGrup->trigger();
        else
            view.pmEditSelNode->trigger();

        // Only a prefix match is needed, and the recorded texts are printed if none matches.
        QVERIFY2(std::any_of(rec->shown.begin(), rec->shown.end(),
                             [&](const Dialogs::Shown& s) { return s.text.startsWith(message); }),
                 qPrintable(rec->texts().join(" | ")));
        // The dialog sets NodeNameEmpty only on the empty-name path.
        QCOMPARE(NodeNameEmpty, nameEmpty);
        QCOMPARE(count("select count(*) from tb1"), rows);
        // An empty name has no row to look for, so this check is skipped for those cases.
        if (!name.isEmpty()) QCOMPARE(count("select count(*) from tb1 where nodename=:n", {{"n", name}}), 0);
        QCOMPARE(target->text(0), label);
        QCOMPARE(labels(target), before);
    }

    void exitLeavesEverything() {
        standardTree();
        TDeptTreeView view(TDeptTreeView::Flavour::RecordsCentre);
        view.LoadRootNodes();
        view.setCurrentItem(view.topLevelItem(0));
        // A null name presses the exit button, so nothing is saved.
        answerNodeDialog(QString());
        view.pmAddDept->trigger();
        QCOMPARE(count("select count(*) from tb1"), 5);
        // The root was never expanded, so it still holds only its placeholder.
        QCOMPARE(view.topLevelItem(0)->childCount(), 1); // still the placeholder only
    }

    // Each click writes the node into the transfer record and the employee record at once;
    // "取消" undoes nothing.
    void pickerClicksWriteTransferAndEmployee() {
        standardTree();
        database().exec("insert into FileData (员工编号, 姓名, nodeid, parentid, 隶属部门) "
                        "values ('E1', '张三', '000_002', '000', '生产部')");
        database().exec("insert into Transfer (员工编号) values ('E1')");
        // The file table is refreshed so it sees the inserted row, and locate makes E1 the current
        // record.
        DM->File_Table1.refresh();
        QVERIFY(DM->File_Table1.locate("员工编号", "E1"));
        db::Query& transfer = DM->Transfer_Query1;
        transfer.close();
        // The transfer query is limited to E1, so its current record is the one the picker writes.
        transfer.setSql("select * from Transfer where 员工编号 = 'E1'");
        transfer.open();

        TTreeFrm picker;
        // Creating the picker sets the global TreeFrm to this instance.
        QCOMPARE(TreeFrm, &picker);
        QCOMPARE(picker.dbtree->topLevelItemCount(), 1); // roots read when made
        QTreeWidgetItem* root = picker.dbtree->topLevelItem(0);
        root->setExpanded(true);
        root->child(0)->setExpanded(true);
        // The clicks go to 生产部, then 销售部, then 二组, and each one is checked straight away.
        const QList<QTreeWidgetItem*> clicks = {root->child(1), root->child(0), root->child(0)->child(1)};
        for (QTreeWidgetItem* node : clicks) {
            picker.dbtree->setCurrentItem(node);
            picker.dbtreeClick();
            QCOMPARE(transfer.fieldByName("新部门").asString(), node->text(0));
        }
        picker.BtExit->click();
        // After exit, the employee holds the last clicked node and its parent.
        QCOMPARE(DM->File_Table1.fieldByName("nodeid").asString(), QString("000_001_002"));
        QCOMPARE(DM->File_Table1.fieldByName("parentid").asString(), QString("000_001"));
        QCOMPARE(transfer.fieldByName("新部门").asString(), QString("二组"));
        // Both records are still being edited, so they are cancelled to discard the edits before
        // the next test.
        QVERIFY(DM->File_Table1.isEditing());
        DM->File_Table1.cancel();
        transfer.cancel();
        transfer.close();
    }
};

// QTEST_MAIN creates the QApplication that the modal dialogs and widgets need.
QTEST_MAIN(TreeTest)
#include "test_tree.moc"
