// The seven sub-record tabs and their editing windows, driven as a clerk would: buttons, pickers, keys.
#include "data/datamodules.h"
#include "dbengine.h"
#include "platform/text/listfile.h"
#include "platform/ui/application.h"
#include "platform/ui/childforms.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "records/changes.h"
#include "records/dataform.h"
#include "records/recordshooks.h"
#include "records/subrecordform.h"
#include "records/subrecordpage.h"
#include "records/transfer.h"
#include "records/treepicker.h"
#include "records/treeview.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using records::SubKind;
// Lets SubKind be a QTest data column and pass through QFETCH.
Q_DECLARE_METATYPE(records::SubKind)

namespace {
// Indexed by int(SubKind) in tableOf, so entry i is the table of the kind whose value is i. init
// also empties each of these tables.
const char* const kTables[] = {"Work", "Society", "Training", "Prize", "Test", "Transfer", "changes"};

// No range check is made: k must be one of the seven kinds.
QString tableOf(SubKind k) {
    return QString::fromUtf8(kTables[int(k)]);
}
db::Database& base() {
    return data::database();
}
int count(const QString& sql, const db::Params& p = {}) {
    return int(base().scalar(sql, p).toLongLong());
}
// A NULL result reads as an empty QString, which the 电话 check in transfer relies on.
QString scalarText(const QString& sql, const db::Params& p = {}) {
    return base().scalar(sql, p).toString();
}

// The field name is pasted as a quoted identifier, while the employee number is bound as a
// parameter.
QString employeeField(const QString& no, const QString& field) {
    return scalarText(QStringLiteral("select \"%1\" from FileData where 员工编号 = :n").arg(field),
                      {{QStringLiteral("n"), no}});
}

// With no field, only 员工编号 is set; otherwise the quoted field is also set to value. An empty field
// name, as employeeNumber passes, takes the first branch.
void addRow(SubKind k, const QString& no, const QString& field = {}, const QString& value = {}) {
    if (field.isEmpty())
        base().exec(QStringLiteral("insert into %1 (员工编号) values (:n)").arg(tableOf(k)),
                    {{QStringLiteral("n"), no}});
    else
        base().exec(
            QStringLiteral("insert into %1 (员工编号, \"%2\") values (:n, :v)").arg(tableOf(k), field),
            {{QStringLiteral("n"), no}, {QStringLiteral("v"), value}});
}

// The open editing window of a kind, or null.
TSubRecordForm* openForm(SubKind k) {
    // Scans every application widget. A window that childforms reports as closing, or that is
    // hidden, counts as gone.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<TSubRecordForm*>(w);
            f && f->kind() == k && !childforms::isClosing(f) && f->isVisible())
            return f;
    return nullptr;
}

// QTest::keyClicks takes ASCII only; Chinese text is typed as key events carrying their text.
void typeText(QWidget* w, const QString& text) {
    // Sends one click event per character with Key_unknown, so the widget inserts the event's
    // text.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Runs posted events, flushes deferred deletions so closed windows are really destroyed, then runs
// the events those deletions post. Tests call it after every close or save, before asking
// openForm.
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
} // namespace

// One MDI area, one owner widget and one tree window are shared by all tests; initTestCase makes
// them and cleanupTestCase deletes them.
class SubRecordsTest : public QObject {
    Q_OBJECT
    QMdiArea* area = nullptr;
    QWidget* owner = nullptr;
    // Made once and kept; the picker in transfer reaches a tree through the TreeFrm global.
    TTreeFrm* tree = nullptr;
    // Holds records::pickDepartment as it stood at start; init puts it back because the transfer
    // tests replace it.
    std::function<void(QWidget*)> defaultPicker;

    // The employee the tabs belong to, as the records centre leaves it on File_Table1.
    void standOn(const QString& no) {
        db::Table& t = DM->File_Table1;
        // Cancels a leftover edit, then closes and reopens the table so rows inserted by init are
        // seen before locating.
        if (t.isActive() && t.isEditing()) t.cancel();
        t.close();
        t.open();
        QVERIFY(t.locate(QStringLiteral("员工编号"), no));
    }

    std::unique_ptr<records::SubRecordPage> page(SubKind k, const QString& no = QStringLiteral("E001")) {
        // The kind's query is loaded for the number before the page is built. The page gets owner
        // as its form owner and is sized and shown, so its grid has real cells for clicks and memo
        // placement. The caller's unique_ptr destroys it at the end of the test.
        records::OpenSubRecords(k, no);
        auto p = std::make_unique<records::SubRecordPage>(k);
        p->setFormOwner(owner);
        p->resize(700, 300);
        p->show();
        return p;
    }

  private slots:
    void initTestCase() {
        // Passes when preparation succeeds or when a data folder already exists beside the
        // executable.
        QVERIFY(data::prepareInstallation() ||
                QFileInfo::exists(QCoreApplication::applicationDirPath() + "/data"));
        // The data modules are parented to qApp and live for the whole run.
        new TDM(qApp);
        new TDM1(qApp);
        new TDMdatatree(qApp);
        tree = new TTreeFrm;
        area = new QMdiArea;
        area->resize(1000, 700);
        area->show();
        // Child windows open inside this MDI area, so each editing window has a QMdiSubWindow
        // parent, which tests close as the title bar would.
        childforms::setMdiArea(area);
        owner = new QWidget;
        defaultPicker = records::pickDepartment;
    }
    // The windows made above are the test's own: given back, so that the sanitizer run sees no leak.
    void cleanupTestCase() {
        delete owner;
        delete area;
        delete tree;
    }

    void init() {
        // Empties the seven sub-record tables, FileData, and the tree except the root 000, then
        // drops any refuse rule a failed test left.
        for (const char* t : kTables)
            base().exec(QStringLiteral("delete from %1").arg(QString::fromUtf8(t)));
        base().exec(QStringLiteral("delete from FileData"));
        base().exec(QStringLiteral("delete from tb1 where nodeid <> '000'"));
        testing::dropRule(base(), "refuse");
        // Two employees. E001 is in 财务部 on node 000_001 as 会计, and new rows copy its values. E002
        // is in 销售部, and its rows must never show on E001's tabs.
        const QString ins = QStringLiteral("insert into FileData (员工编号, 姓名, 性别, 隶属部门, nodeid, "
                                           "parentid, 职务) values (:a,:b,:c,:d,:e,:f,:g)");
        base().exec(ins, {{"a", "E001"},
                          {"b", "张三"},
                          {"c", "男"},
                          {"d", "财务部"},
                          {"e", "000_001"},
                          {"f", "000"},
                          {"g", "会计"}});
        base().exec(ins, {{"a", "E002"},
                          {"b", "李四"},
                          {"c", "女"},
                          {"d", "销售部"},
                          {"e", "000_002"},
                          {"f", "000"},
                          {"g", "经理"}});
        // File_Table1 stands on E001 for every test, as the records centre leaves it.
        standOn(QStringLiteral("E001"));
        records::pickDepartment = defaultPicker;
    }

    void cleanup() {
        // Any editing window still open is closed through its MDI frame when it has one, so the
        // frame goes too.
        for (SubKind k : records::allSubKinds())
            if (TSubRecordForm* f = openForm(k)) {
                if (auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget()))
                    sub->close();
                else
                    f->close();
            }
        // settle lets the closes finish before every kind's query is closed, so each test's page
        // loads its query afresh.
        settle();
        for (SubKind k : records::allSubKinds())
            records::subQuery(k).close();
        if (DM->File_Table1.isActive() && DM->File_Table1.isEditing()) DM->File_Table1.cancel();
    }

    // ---- alike over the seven kinds

    void newSave_data() {
        // select is the first of the two SQL lines each kind's query holds; the where clause is
        // the second. filled lists field=value pairs a new row takes from E001. Every kind sets
        // 员工编号; Prize also copies name, sex and department; Test copies the name into 被考评员工;
        // Transfer copies the department into 原部门; Changes copies the 职务 into 原职务. typeInto names
        // the window's edit, and typedField the column it writes.
        QTest::addColumn<SubKind>("kind");
        QTest::addColumn<QString>("select");
        QTest::addColumn<QStringList>("filled"); // field=value the new row takes from the employee
        QTest::addColumn<QString>("typeInto");   // a control of the window and the field it writes
        QTest::addColumn<QString>("typedField");
        QTest::newRow("work")
            << SubKind::Work
            << "select b.员工编号,b.开始时间,b.结束时间,b.工作单位,b.担任职务,b.所在部门,b.级别,b.附加说明 "
               "from work b"
            << QStringList{"员工编号=E001"} << "DBJB"
            << "级别";
        QTest::newRow("society") << SubKind::Society
                                 << "select "
                                    "b.员工编号,b.成员姓名,b.与本人关系,b.工作单位,b.担任职务,b.所在部门,b."
                                    "联系电话,b.政治面貌,b.附加说明 from Society b"
                                 << QStringList{"员工编号=E001"} << "DBCYXM"
                                 << "成员姓名";
        QTest::newRow("training")
            << SubKind::Training
            << "select b.员工编号,b.主题,b.开始日期,b.结束日期,b.培训内容,b.培训费用,b.培训教师,b.培训说明 "
               "from Training b"
            << QStringList{"员工编号=E001"} << "DBBXZT"
            << "主题";
        QTest::newRow("prize") << SubKind::Prize << "select * from Prize b"
                               << QStringList{"员工编号=E001", "员工姓名=张三", "性别=男", "隶属部门=财务部"}
                               << "DBMC"
                               << "名称";
        QTest::newRow("test") << SubKind::Test
                              << "select "
                                 "b.员工编号,b.被考评员工,b.考评主题,b.考评内容,b.考评结果,b.考评人,b."
                                 "考评时间,b.附加说明 from Test b"
                              << QStringList{"员工编号=E001", "被考评员工=张三"} << "DBKBN"
                              << "考评人";
        QTest::newRow("transfer")
            << SubKind::Transfer
            << "select b.员工编号,b.原部门,b.新部门,b.调动原因,b.经办人,b.生效日期,b.备注说明 from Transfer b"
            << QStringList{"员工编号=E001", "原部门=财务部"} << "DBJBN"
            << "经办人";
        QTest::newRow("changes")
            << SubKind::Changes
            << "select b.员工编号,b.调动类型,b.原职务,b.新职务,b.调动时间,b.经办人,b.调动原因,b.备注说明 "
               "from Changes b"
            << QStringList{"员工编号=E001", "原职务=会计"} << "DBJBN"
            << "经办人";
    }
    void newSave() {
        QFETCH(SubKind, kind);
        QFETCH(QString, select);
        QFETCH(QStringList, filled);
        QFETCH(QString, typeInto);
        QFETCH(QString, typedField);
        // E002's row must not be listed, so the query starts empty for E001.
        addRow(kind, QStringLiteral("E002")); // another employee's row stays out
        auto p = page(kind);
        db::Query& q = records::subQuery(kind);
        // The where clause is built with the number quoted into it.
        QCOMPARE(q.sql(), (QStringList{select, QStringLiteral("where b.员工编号 = 'E001'")}));
        QCOMPARE(q.recordCount(), 0);
        // The grid shows the select list's fields in order, titled by their names.
        QCOMPARE(p->grid()->model()->columnCount(), q.fieldCount());
        for (int c = 0; c < q.fieldCount(); ++c)
            QCOMPARE(p->grid()->model()->headerData(c, Qt::Horizontal).toString(), q.field(c).name());

        // New opens the kind's window titled with its tab name and puts the query into Insert with
        // the copied values.
        QTest::mouseClick(p->newButton(), Qt::LeftButton);
        TSubRecordForm* f = openForm(kind);
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), records::subKindInfo(kind).tab);
        QCOMPARE(q.state(), db::DatasetState::Insert);
        for (const QString& pair : filled) {
            const QString field = pair.section('=', 0, 0);
            QCOMPARE(q.fieldByName(field).asString(), pair.section('=', 1));
        }
        auto* edit = f->findChild<dbui::DBEdit*>(typeInto);
        QVERIFY(edit);
        edit->setFocus();
        typeText(edit, QStringLiteral("王五"));
        // BitBtn1 saves. After settle the window is gone, the query is back to Browse with one
        // row, and the database holds the typed value and every copied one.
        QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
        settle();
        QVERIFY(!openForm(kind));
        QCOMPARE(q.state(), db::DatasetState::Browse);
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from %1 where 员工编号 = 'E001' and \"%2\" = '王五'")
                           .arg(tableOf(kind), typedField)),
                 1);
        for (const QString& pair : filled)
            QCOMPARE(scalarText(QStringLiteral("select \"%1\" from %2 where 员工编号 = 'E001'")
                                    .arg(pair.section('=', 0, 0), tableOf(kind))),
                     pair.section('=', 1));
    }

    void deleteAnswered_data() {
        QTest::addColumn<SubKind>("kind");
        QTest::addColumn<bool>("yes");
        // Two rows per kind, named by table: one answering yes and one answering no.
        for (SubKind k : records::allSubKinds()) {
            const QByteArray name = tableOf(k).toUtf8();
            QTest::newRow(name + " yes") << k << true;
            QTest::newRow(name + " no") << k << false;
        }
    }
    void deleteAnswered() {
        QFETCH(SubKind, kind);
        QFETCH(bool, yes);
        // Two rows for E001 and one for E002, so the tab starts with 2.
        addRow(kind, QStringLiteral("E001"));
        addRow(kind, QStringLiteral("E001"));
        addRow(kind, QStringLiteral("E002"));
        auto p = page(kind);
        db::Query& q = records::subQuery(kind);
        QCOMPARE(q.recordCount(), 2);
        // A row added behind the grid's back shows only if the tab is refreshed.
        addRow(kind, QStringLiteral("E001"));
        Dialogs::ScopedRecorder rec;
        // 1 answers yes, 0 answers no.
        rec->answers << (yes ? 1 : 0);
        QTest::mouseClick(p->deleteButton(), Qt::LeftButton);
        QCOMPARE(rec->shown.size(), 1);
        QCOMPARE(rec->shown[0].kind, QStringLiteral("question"));
        QCOMPARE(rec->shown[0].title, QStringLiteral("提示"));
        QCOMPARE(rec->shown[0].text, QStringLiteral("确定删除此记录吗？"));
        // With yes, three E001 rows less the deleted one leave 2. With no, all 3 stay, and the
        // query, which held 2, now shows 3. The delete button therefore rereads the tab whatever
        // the answer, and E002's row is untouched either way.
        const int left = yes ? 2 : 3;
        QCOMPARE(count(QStringLiteral("select count(*) from %1 where 员工编号 = 'E001'").arg(tableOf(kind))),
                 left);
        QCOMPARE(count(QStringLiteral("select count(*) from %1 where 员工编号 = 'E002'").arg(tableOf(kind))),
                 1);
        QCOMPARE(q.recordCount(), left);
    }

    void emptyTab_data() {
        QTest::addColumn<SubKind>("kind");
        for (SubKind k : records::allSubKinds())
            QTest::newRow(tableOf(k).toUtf8()) << k;
    }
    // 修改 and 删除 on a tab with no rows say so; nothing opens, no row belonging to nobody is started.
    void emptyTab() {
        QFETCH(SubKind, kind);
        // Only E002 has a row, so E001's tab is empty.
        addRow(kind, QStringLiteral("E002"));
        auto p = page(kind);
        db::Query& q = records::subQuery(kind);
        Dialogs::ScopedRecorder rec;
        // 修改 shows its message, opens nothing and leaves the query in Browse. 删除 then adds a
        // second, plain message, and E002's row stays.
        QTest::mouseClick(p->editButton(), Qt::LeftButton);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("没有可以修改的记录")});
        QVERIFY(!openForm(kind));
        QCOMPARE(q.state(), db::DatasetState::Browse);
        QTest::mouseClick(p->deleteButton(), Qt::LeftButton);
        QCOMPARE(rec->shown.size(), 2);
        QCOMPARE(rec->shown[1].kind, QStringLiteral("message"));
        QCOMPARE(rec->shown[1].text, QStringLiteral("没有可以删除的记录"));
        QCOMPARE(count(QStringLiteral("select count(*) from %1").arg(tableOf(kind))), 1);
    }

    // 修改 edits the focused row in its window; closing the window by its title bar drops the change.
    void editThenCloseByTitleBar() {
        // One Work row for E001 with 级别 一级, so 修改 has a focused row to open.
        addRow(SubKind::Work, QStringLiteral("E001"), QStringLiteral("级别"), QStringLiteral("一级"));
        auto p = page(SubKind::Work);
        QTest::mouseClick(p->editButton(), Qt::LeftButton);
        TSubRecordForm* f = openForm(SubKind::Work);
        QVERIFY(f);
        auto* jb = f->findChild<dbui::DBEdit*>(QStringLiteral("DBJB"));
        QCOMPARE(jb->text(), QStringLiteral("一级"));
        // Select-all followed by typing replaces the value, and the keystrokes alone put the query
        // into Edit.
        jb->selectAll();
        typeText(jb, QStringLiteral("二级"));
        QCOMPARE(records::subQuery(SubKind::Work).state(), db::DatasetState::Edit);
        auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget());
        QVERIFY(sub);
        // Closing the MDI frame is the title-bar close. After settle the query is back in Browse,
        // with 一级 both in the row and in the table.
        sub->close();
        settle();
        QVERIFY(!openForm(SubKind::Work));
        QCOMPARE(records::subQuery(SubKind::Work).state(), db::DatasetState::Browse);
        QCOMPARE(records::subQuery(SubKind::Work).fieldByName(QStringLiteral("级别")).asString(),
                 QStringLiteral("一级"));
        QCOMPARE(scalarText(QStringLiteral("select 级别 from Work")), QStringLiteral("一级"));
        // The tab can start a new row at once; a pending row was not left behind.
        QTest::mouseClick(p->newButton(), Qt::LeftButton);
        QVERIFY(openForm(SubKind::Work));
    }

    // ---- transfers

    void transfer_data() {
        // pick uses the window's picker through SpeedButton1; otherwise the new department is
        // typed. employeeEditing starts with File_Table1 in edit and 电话 changed, so the save must
        // carry that pending change too.
        QTest::addColumn<bool>("pick");
        QTest::addColumn<bool>("employeeEditing"); // the record form holds the employee in edit state
        QTest::newRow("picked") << true << false;
        QTest::newRow("picked, employee being edited") << true << true;
        QTest::newRow("typed") << false << false;
    }
    void transfer() {
        QFETCH(bool, pick);
        QFETCH(bool, employeeEditing);
        // A department node, 000_007 研发部, under the root for the picker to choose.
        base().exec(QStringLiteral("insert into tb1 (nodeid, nodename, parentid, layer, icoindex) values "
                                   "('000_007', '研发部', '000', '1', 1)"));
        db::Table& employee = DM->File_Table1;
        if (employeeEditing) {
            employee.edit();
            employee.fieldByName(QStringLiteral("电话")).setAsString(QStringLiteral("123"));
        }
        // This picker reopens the tree's query, loads the root and its children, selects 000_007
        // and runs dbtreeClick, as a clerk's pick would.
        records::pickDepartment = [](QWidget*) {
            DMdatatree->QryTmp.close();
            DMdatatree->QryTmp.open();
            TreeFrm->dbtree->LoadRootNodes();
            QTreeWidgetItem* root = TreeFrm->dbtree->findNode(QStringLiteral("000"));
            QVERIFY(root);
            TreeFrm->dbtree->LoadChildNodes(root);
            QTreeWidgetItem* node = TreeFrm->dbtree->findNode(QStringLiteral("000_007"));
            QVERIFY(node);
            TreeFrm->dbtree->setCurrentItem(node);
            TreeFrm->dbtreeClick();
        };
        auto p = page(SubKind::Transfer);
        QTest::mouseClick(p->newButton(), Qt::LeftButton);
        auto* f = qobject_cast<TTransfer_Form*>(openForm(SubKind::Transfer));
        QVERIFY(f);
        // The window shows E001's current department as the old one.
        QCOMPARE(f->DBYBM->text(), QStringLiteral("财务部"));
        if (pick) {
            QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
            QCOMPARE(f->DBCXBM->text(), QStringLiteral("研发部"));
        } else {
            typeText(f->DBCXBM, QStringLiteral("后勤部"));
        }
        // After the save, the department becomes the new one. nodeid becomes the picked node, or
        // stays 000_001 for typed text, and parentid stays 000. A pending 电话 is saved along with
        // it, and File_Table1 ends in Browse.
        QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
        settle();
        QVERIFY(!openForm(SubKind::Transfer));
        const QString dept = pick ? QStringLiteral("研发部") : QStringLiteral("后勤部");
        QCOMPARE(employeeField("E001", "隶属部门"), dept);
        QCOMPARE(employeeField("E001", "nodeid"),
                 pick ? QStringLiteral("000_007") : QStringLiteral("000_001"));
        QCOMPARE(employeeField("E001", "parentid"), QStringLiteral("000"));
        QCOMPARE(employeeField("E001", "电话"), employeeEditing ? QStringLiteral("123") : QString());
        QCOMPARE(employee.state(), db::DatasetState::Browse);
        QCOMPARE(employee.fieldByName(QStringLiteral("隶属部门")).asString(), dept);
        // The Transfer row keeps 财务部 as 原部门 beside the new department, and E002 is untouched.
        QCOMPARE(scalarText(QStringLiteral(
                     "select 新部门 from Transfer where 员工编号 = 'E001' and 原部门 = '财务部'")),
                 dept);
        QCOMPARE(employeeField("E002", "隶属部门"), QStringLiteral("销售部"));
    }

    void transferCancelledAfterPick_data() {
        QTest::addColumn<bool>("byTitleBar");
        QTest::addColumn<bool>("employeeEditing");
        QTest::newRow("取消") << false << false;
        QTest::newRow("title bar") << true << false;
        QTest::newRow("取消, employee being edited") << false << true;
    }
    void transferCancelledAfterPick() {
        QFETCH(bool, byTitleBar);
        QFETCH(bool, employeeEditing);
        db::Table& employee = DM->File_Table1;
        if (employeeEditing) {
            employee.edit();
            employee.fieldByName(QStringLiteral("电话")).setAsString(QStringLiteral("123"));
        }
        // This picker writes 新部门 into the transfer row and moves the employee to node 000_007 with
        // parentid 000_x, putting File_Table1 into edit when it was not already.
        records::pickDepartment = [](QWidget*) {
            db::Query& t = DM->Transfer_Query1;
            t.fieldByName(QStringLiteral("新部门")).setAsString(QStringLiteral("研发部"));
            db::Table& e = DM->File_Table1;
            if (!e.isEditing()) e.edit();
            e.fieldByName(QStringLiteral("nodeid")).setAsString(QStringLiteral("000_007"));
            e.fieldByName(QStringLiteral("parentid")).setAsString(QStringLiteral("000_x"));
        };
        auto p = page(SubKind::Transfer);
        QTest::mouseClick(p->newButton(), Qt::LeftButton);
        auto* f = qobject_cast<TTransfer_Form*>(openForm(SubKind::Transfer));
        QVERIFY(f);
        QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
        // The pick shows on the table before the window is left.
        QCOMPARE(employee.fieldByName(QStringLiteral("nodeid")).asString(), QStringLiteral("000_007"));
        // Either way of leaving without saving must put nodeid and parentid back to 000_001 and
        // 000, leave the table editing only if it was before, keep a pending 电话, and write no
        // Transfer row.
        if (byTitleBar)
            qobject_cast<QMdiSubWindow*>(f->parentWidget())->close();
        else
            QTest::mouseClick(f->BitBtn2, Qt::LeftButton);
        settle();
        QVERIFY(!openForm(SubKind::Transfer));
        QCOMPARE(employee.fieldByName(QStringLiteral("nodeid")).asString(), QStringLiteral("000_001"));
        QCOMPARE(employee.fieldByName(QStringLiteral("parentid")).asString(), QStringLiteral("000"));
        QCOMPARE(employee.isEditing(), employeeEditing);
        if (employeeEditing)
            QCOMPARE(employee.fieldByName(QStringLiteral("电话")).asString(), QStringLiteral("123"));
        // A remaining edit is posted so the database checks show what the reverted row saves.
        if (employee.isEditing()) employee.post();
        QCOMPARE(employeeField("E001", "nodeid"), QStringLiteral("000_001"));
        QCOMPARE(employeeField("E001", "隶属部门"), QStringLiteral("财务部"));
        QCOMPARE(count(QStringLiteral("select count(*) from Transfer")), 0);
    }

    // ---- position changes

    void positionChange_data() {
        QTest::addColumn<int>("how"); // 0 保存, 1 取消, 2 title bar
        QTest::newRow("保存") << 0;
        QTest::newRow("取消") << 1;
        QTest::newRow("title bar") << 2;
    }
    void positionChange() {
        QFETCH(int, how);
        // Writes zh.txt with two 职务 entries; the window's list must then hold exactly these two.
        text::writeList(QStringLiteral("zh.txt"), {QStringLiteral("经理"), QStringLiteral("主管")});
        auto p = page(SubKind::Changes);
        QTest::mouseClick(p->newButton(), Qt::LeftButton);
        auto* f = qobject_cast<Tchanges_Form*>(openForm(SubKind::Changes));
        QVERIFY(f);
        // DBYZH shows E001's current 职务.
        QCOMPARE(f->DBYZH->text(), QStringLiteral("会计"));
        QCOMPARE(f->DBCXZH->count(), 2); // the 职务 list is loaded when the window shows
        f->DBCXZH->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which a user's choice does, so it is emitted by
        // hand; the choice then lands in 新职务.
        emit f->DBCXZH->activated(1);
        QCOMPARE(DM->changes_Query1.fieldByName(QStringLiteral("新职务")).asString(), QStringLiteral("主管"));
        // Only saving (how 0) changes the employee's 职务 to 主管 in the database and in File_Table1
        // and leaves one changes row; cancelling and closing the frame leave 会计 and no row.
        if (how == 0)
            QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
        else if (how == 1)
            QTest::mouseClick(f->BitBtn2, Qt::LeftButton);
        else
            qobject_cast<QMdiSubWindow*>(f->parentWidget())->close();
        settle();
        QVERIFY(!openForm(SubKind::Changes));
        QCOMPARE(employeeField("E001", "职务"), how == 0 ? QStringLiteral("主管") : QStringLiteral("会计"));
        QCOMPARE(DM->File_Table1.fieldByName(QStringLiteral("职务")).asString(),
                 how == 0 ? QStringLiteral("主管") : QStringLiteral("会计"));
        QCOMPARE(count(QStringLiteral("select count(*) from changes")), how == 0 ? 1 : 0);
    }

    // ---- refused posts

    void masterRefused_data() {
        // control is the window's control for the new value; masterField is the FileData column
        // that a save of that kind also updates.
        QTest::addColumn<SubKind>("kind");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("masterField");
        QTest::newRow("transfer") << SubKind::Transfer << "DBCXBM"
                                  << "隶属部门";
        QTest::newRow("position change") << SubKind::Changes << "DBCXZH"
                                         << "职务";
    }
    // The sub-record and the employee's change are saved together or not at all; the window stays
    // open with the row pending, and a second try saves it once.
    void masterRefused() {
        QFETCH(SubKind, kind);
        QFETCH(QString, control);
        QFETCH(QString, masterField);
        // A rule refuses any FileData update that sets masterField to 禁止, with 不允许的值 as its
        // message.
        testing::refuseWith(base(), "refuse", "update", "FileData",
                            QStringLiteral("new.\"%1\" = '禁止'").arg(masterField), "不允许的值");
        auto p = page(kind);
        QTest::mouseClick(p->newButton(), Qt::LeftButton);
        TSubRecordForm* f = openForm(kind);
        QVERIFY(f);
        QWidget* box = f->findChild<QWidget*>(control);
        QLineEdit* line = qobject_cast<QLineEdit*>(box);
        // DBCXZH is a combo box, so the text goes into its line edit.
        if (!line) line = qobject_cast<QComboBox*>(box)->lineEdit();
        typeText(line, QStringLiteral("禁止"));
        db::Query& q = records::subQuery(kind);
        const QString before = employeeField("E001", masterField);
        {
            Dialogs::ScopedRecorder rec;
            // The refused save shows exactly one error, and it carries the rule's message.
            QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
            settle();
            QCOMPARE(rec->shown.size(), 1);
            QCOMPARE(rec->shown[0].kind, QStringLiteral("error"));
            QVERIFY2(rec->shown[0].text.contains(QStringLiteral("不允许的值")),
                     qPrintable(rec->shown[0].text));
        }
        // The same window stays open, and its row is still pending in Insert with its 员工编号. No
        // sub-record row is saved, and the employee is unchanged in the database and in
        // File_Table1.
        QCOMPARE(openForm(kind), f);
        QCOMPARE(q.state(), db::DatasetState::Insert);
        QCOMPARE(q.fieldByName(QStringLiteral("员工编号")).asString(), QStringLiteral("E001"));
        QCOMPARE(count(QStringLiteral("select count(*) from %1").arg(tableOf(kind))), 0);
        QCOMPARE(employeeField("E001", masterField), before);
        QCOMPARE(DM->File_Table1.fieldByName(masterField).asString(), before);

        // A value the rule lets through saves once: one sub-record row, one row in the query, and
        // the employee updated.
        line->selectAll();
        typeText(line, QStringLiteral("允许"));
        QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
        settle();
        QVERIFY(!openForm(kind));
        QCOMPARE(count(QStringLiteral("select count(*) from %1").arg(tableOf(kind))), 1);
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(employeeField("E001", masterField), QStringLiteral("允许"));
    }

    void subRowRefused() {
        // Here the refusal comes from the sub-record insert itself; the window stays in Insert
        // until 级别 Y is saved, once.
        testing::refuseWith(base(), "refuse", "insert", "Work", "new.级别 = 'X'", "级别不对");
        auto p = page(SubKind::Work);
        QTest::mouseClick(p->newButton(), Qt::LeftButton);
        TSubRecordForm* f = openForm(SubKind::Work);
        auto* jb = f->findChild<dbui::DBEdit*>(QStringLiteral("DBJB"));
        QTest::keyClicks(jb, QStringLiteral("X"));
        Dialogs::ScopedRecorder rec;
        QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
        settle();
        QVERIFY(rec->lastText().contains(QStringLiteral("级别不对")));
        QCOMPARE(openForm(SubKind::Work), f);
        QCOMPARE(DM->work_Query1.state(), db::DatasetState::Insert);
        jb->selectAll();
        QTest::keyClicks(jb, QStringLiteral("Y"));
        QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
        settle();
        QVERIFY(!openForm(SubKind::Work));
        QCOMPARE(count(QStringLiteral("select count(*) from Work where 级别 = 'Y' and 员工编号 = 'E001'")),
                 1);
    }

    // ---- employee numbers

    void employeeNumber_data() {
        // literal is the quoted form the where clause must hold: each single quote doubled, and an
        // empty number written as ''.
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("literal");
        QTest::newRow("quote") << "O'Brien"
                               << "'O''Brien'";
        QTest::newRow("quote and injection") << "x' or '1'='1"
                                             << "'x'' or ''1''=''1'";
        QTest::newRow("empty") << ""
                               << "''";
    }
    void employeeNumber() {
        QFETCH(QString, number);
        QFETCH(QString, literal);
        for (SubKind k : records::allSubKinds()) {
            // Per kind: two rows for the number (an empty field name takes addRow's plain branch),
            // plus rows for O and E001 that must not be listed. Exactly two rows pass, each
            // carrying the number.
            addRow(k, number, QString(), QString());
            addRow(k, number);
            addRow(k, QStringLiteral("O"));
            addRow(k, QStringLiteral("E001"));
        }
        // Loads all seven queries for the number in one call.
        records::OpenAllSubRecords(number);
        for (SubKind k : records::allSubKinds()) {
            db::Query& q = records::subQuery(k);
            QCOMPARE(q.sql().value(1), QStringLiteral("where b.员工编号 = ") + literal);
            QCOMPARE(q.recordCount(), 2);
            for (q.first(); !q.eof(); q.next())
                QCOMPARE(q.fieldByName(QStringLiteral("员工编号")).asString(), number);
        }
    }

    // ---- pop-up memos

    void memoFollowsFocusedColumn() {
        // One Work row whose 工作单位 fills the memo when its cell is current.
        addRow(SubKind::Work, QStringLiteral("E001"), QStringLiteral("工作单位"),
               QStringLiteral("第一机械厂"));
        auto p = page(SubKind::Work);
        dbui::DBGrid* g = p->grid();
        // GZJLGZ shows 工作单位 and GZFJSM shows 附加说明; both stay hidden until their column is current.
        auto* unit = p->findChild<dbui::DBMemo*>(QStringLiteral("GZJLGZ"));
        auto* note = p->findChild<dbui::DBMemo*>(QStringLiteral("GZFJSM"));
        QVERIFY(unit && note);
        QVERIFY(!unit->isVisible() && !note->isVisible());
        // Column indexes follow the Work select list: 员工编号 0, 开始时间 1, 结束时间 2, 工作单位 3, 担任职务 4, 所在部门
        // 5, 级别 6, 附加说明 7.
        const int unitCol = 3, noteCol = 7, levelCol = 6;
        QCOMPARE(g->datasetModel()->fieldOfColumn(unitCol), QStringLiteral("工作单位"));

        g->setFocus();
        g->setCurrentIndex(g->model()->index(0, unitCol));
        // QTRY is used because the memo follows the current cell through events, not at once.
        QTRY_VERIFY(unit->isVisible());
        QVERIFY(!note->isVisible());
        const QRect cell = g->visualRect(g->currentIndex());
        const QPoint below = g->viewport()->mapTo(p.get(), cell.bottomLeft() + QPoint(0, 1));
        // The memo sits one pixel below the cell's bottom-left corner, mapped into the page, as
        // wide as the cell and 89 pixels high.
        QCOMPARE(unit->geometry(), QRect(below.x(), below.y(), cell.width(), 89));
        QCOMPARE(unit->toPlainText(), QStringLiteral("第一机械厂"));

        // Typing in the memo edits the current row of the kind's query.
        unit->moveCursor(QTextCursor::End);
        typeText(unit, QStringLiteral("二车间"));
        QCOMPARE(DM->work_Query1.state(), db::DatasetState::Edit);
        QCOMPARE(DM->work_Query1.fieldByName(QStringLiteral("工作单位")).asString(),
                 QStringLiteral("第一机械厂二车间"));
        // Posting writes the edited text to Work.
        DM->work_Query1.post();
        QCOMPARE(scalarText(QStringLiteral("select 工作单位 from Work")), QStringLiteral("第一机械厂二车间"));

        g->setCurrentIndex(g->model()->index(0, noteCol));
        QTRY_VERIFY(note->isVisible());
        QVERIFY(!unit->isVisible());
        QCOMPARE(note->width(), g->visualRect(g->currentIndex()).width());

        // Widening the column to 240 widens the memo with it.
        g->setColumnWidth(noteCol, 240);
        QTRY_COMPARE(note->width(), g->visualRect(g->currentIndex()).width());
        QVERIFY(note->width() > 200);

        // 级别 has no memo, so both hide.
        g->setCurrentIndex(g->model()->index(0, levelCol));
        QTRY_VERIFY(!note->isVisible());
        QVERIFY(!unit->isVisible());
    }

    // ---- calendar pickers

    void pickedDate_data() {
        // One row per date control, with the column it writes.
        QTest::addColumn<SubKind>("kind");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("field");
        QTest::newRow("work start") << SubKind::Work << "DBKSSJ"
                                    << "开始时间";
        QTest::newRow("work end") << SubKind::Work << "DBJSSJ"
                                  << "结束时间";
        QTest::newRow("training start") << SubKind::Training << "DBKCSJ"
                                        << "开始日期";
        QTest::newRow("training end") << SubKind::Training << "DBJSSJ"
                                      << "结束日期";
        QTest::newRow("prize approved") << SubKind::Prize << "DBBZRQ"
                                        << "批准日期";
        QTest::newRow("prize effective") << SubKind::Prize << "DBSXRQ"
                                         << "生效日期";
        QTest::newRow("prize revoked") << SubKind::Prize << "DBCXRQ"
                                       << "撤消日期";
        QTest::newRow("prize revoke reason") << SubKind::Prize << "DBCXYY"
                                             << "撤消原由";
        QTest::newRow("assessment") << SubKind::Test << "DBKBSJ"
                                    << "考评时间";
        QTest::newRow("transfer") << SubKind::Transfer << "DBSXJQ"
                                  << "生效日期";
    }
    // A picked day is written as ten characters into the row, which the picker puts in edit state.
    void pickedDate() {
        QFETCH(SubKind, kind);
        QFETCH(QString, control);
        QFETCH(QString, field);
        addRow(kind, QStringLiteral("E001"));
        auto p = page(kind);
        // 修改 opens the window on the row.
        QTest::mouseClick(p->editButton(), Qt::LeftButton);
        TSubRecordForm* f = openForm(kind);
        QVERIFY(f);
        db::Query& q = records::subQuery(kind);
        q.cancel(); // the picker alone puts the row back into edit state
        QCOMPARE(q.state(), db::DatasetState::Browse);
        auto* date = f->findChild<dbui::DBDateEdit*>(control);
        QVERIFY(date);
        // Picking a day puts the row into Edit and sets the control's text; saving stores that
        // same text in the table.
        date->pickDate(QDate(2018, 8, 28));
        QCOMPARE(q.state(), db::DatasetState::Edit);
        QCOMPARE(date->text(), QStringLiteral("2018-08-28"));
        QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
        settle();
        QCOMPARE(scalarText(QStringLiteral("select \"%1\" from %2").arg(field, tableOf(kind))),
                 QStringLiteral("2018-08-28"));
    }

    // ---- the record form

    // The form's seven sub-record tabs hold the pages, loaded with the rows of the number in DBBH.
    void recordFormTabs() {
        // After registerRecordForm, openRecordForm is called directly for File_Table1's employee,
        // E001, which is first put into edit.
        records::registerRecordForm();
        for (SubKind k : records::allSubKinds()) {
            // Each kind gets a row for E001 and one for E002; every tab must show only E001's row.
            addRow(k, QStringLiteral("E001"));
            addRow(k, QStringLiteral("E002"));
        }
        DM->File_Table1.edit();
        QPointer<QWidget> form = records::openRecordForm(owner);
        QVERIFY(form);
        auto* tabs = form->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        QVERIFY(tabs);
        // Nine tabs: two come first, so kind i sits at tab i + 2.
        QCOMPARE(tabs->count(), 9);
        for (int i = 0; i < records::kSubKindCount; ++i) {
            const SubKind k = records::allSubKinds()[i];
            QCOMPARE(tabs->tabText(i + 2), records::subKindInfo(k).tab);
            auto* grid = tabs->widget(i + 2)->findChild<dbui::DBGrid*>(records::subKindInfo(k).grid);
            QVERIFY2(grid, qPrintable(records::subKindInfo(k).grid));
            QCOMPARE(grid->model()->rowCount(), 1);
            QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("E001"));
        }
        // New on a tab of the form opens its window owned by the form.
        tabs->setCurrentIndex(7);
        auto* btn = tabs->widget(7)->findChild<QPushButton*>(QStringLiteral("TransferBtnNew"));
        QVERIFY(btn);
        QTest::mouseClick(btn, Qt::LeftButton);
        QVERIFY(openForm(SubKind::Transfer));
        QCOMPARE(qobject_cast<TTransfer_Form*>(openForm(SubKind::Transfer))->owner(), form.data());
        QTest::mouseClick(openForm(SubKind::Transfer)->BitBtn2, Qt::LeftButton);
        settle();
        // The record form is closed through its MDI frame when it has one.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
            sub->close();
        else
            form->close();
        settle();
        // These two hooks are set back to null so that later tests do not use them.
        records::openSubRecords = nullptr;
        records::buildSubRecordTabs = nullptr;
    }

    // ---- Enter key

    void enterOrder_data() {
        // Prize stops at DBCLB, outside its chain. Assessment is split into two chains, the first
        // ending at DBCKBZT. Transfer and position change check only the stop.
        QTest::addColumn<SubKind>("kind");
        QTest::addColumn<QStringList>("order"); // Enter moves along it
        QTest::addColumn<QString>("stopsAt");   // Enter here moves nowhere
        QTest::newRow("work") << SubKind::Work << QStringList{"DBKSSJ", "DBJSSJ", "DBMGZDH", "DBDLZH",
                                                              "DBSZBM", "DBJB",   "DBMFJSM"}
                              << "DBMFJSM";
        QTest::newRow("society") << SubKind::Society << QStringList{"DBCYXM", "DBYBNGX", "DBGZDH", "DBDLZH",
                                                                    "DBSZBM", "DBLXDH",  "DBZZMM", "DBMCYJJ"}
                                 << "DBMCYJJ";
        QTest::newRow("training") << SubKind::Training << QStringList{"DBBXZT", "DBKCSJ", "DBJSSJ", "DBMFXNL",
                                                                      "DBFXHY", "DBFXLS", "DBMFXSM"}
                                  << "DBMFXSM";
        QTest::newRow("prize") << SubKind::Prize
                               << QStringList{"DBZT",   "DBYGBH", "DBYGXM", "DBXB",   "DBLSBM",
                                              "DBMC",   "DBMNL",  "DBMYY",  "DBBZBM", "DBBZN",
                                              "DBBZRQ", "DBSXRQ", "DBCXRQ", "DBCXYY", "DBMBZ"}
                               << "DBCLB";
        QTest::newRow("assessment, first run")
            << SubKind::Test << QStringList{"DBPKPYG", "DBCKBZT"} << "DBCKBZT";
        QTest::newRow("assessment, second run")
            << SubKind::Test << QStringList{"DBMKBLN", "DBKBJG", "DBKBN", "DBKBSJ", "DBMFJSM"} << "DBMFJSM";
        QTest::newRow("transfer") << SubKind::Transfer << QStringList{} << "DBYBM";
        QTest::newRow("position change") << SubKind::Changes << QStringList{} << "DBCDDNX";
    }
    void enterOrder() {
        QFETCH(SubKind, kind);
        QFETCH(QStringList, order);
        QFETCH(QString, stopsAt);
        auto p = page(kind);
        QTest::mouseClick(p->newButton(), Qt::LeftButton);
        TSubRecordForm* f = openForm(kind);
        QVERIFY(f);
        // The window is made active so that focusWidget reports where the focus went.
        QApplication::setActiveWindow(f->window());
        auto focused = [f] { return f->window()->focusWidget(); };
        // Date edits keep the focus in their inner line edit, so that is the widget compared.
        auto focusOf = [f](const QString& name) -> QWidget* {
            QWidget* w = f->findChild<QWidget*>(name);
            if (auto* d = qobject_cast<dbui::DBDateEdit*>(w)) return d->lineEdit();
            return w; // a drop-down keeps the focus itself and hands keys to its edit box
        };
        // For n names there are n - 1 steps: focus name i, press Return, expect name i + 1. Work's
        // seven names, for example, take six steps and end on DBMFJSM.
        for (int i = 0; i + 1 < order.size(); ++i) {
            QWidget* w = focusOf(order[i]);
            QVERIFY2(w, qPrintable(order[i]));
            w->setFocus();
            QTest::keyClick(w, Qt::Key_Return);
            QVERIFY2(focused() == focusOf(order[i + 1]), qPrintable(order[i] + " -> " + order[i + 1]));
        }
        // Return on stopsAt must leave the focus where it is.
        QWidget* last = focusOf(stopsAt);
        last->setFocus();
        QTest::keyClick(last, Qt::Key_Return);
        QCOMPARE(focused(), last);
    }
};

QTEST_MAIN(SubRecordsTest)
#include "test_subrecords.moc"
