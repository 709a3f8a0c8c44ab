// The universal query windows driven as a clerk would: conditions typed and picked, keys, the scope
// box, the result grid that edits the table, print and export of the window's own result.
#include "accessnames.h"
#include "fixture.h"
#include "platform/report/preparedreport.h"
#include "platform/report/printgrid.h"
#include "platform/sheet/biff2reader.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "queries/commands.h"
#include "queries/familyforms.h"
#include "queries/remind.h"
#include "records/subrecords.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using queries::Family;

namespace {
db::Database& database() {
    return data::database();
}
QStringList numbers(db::Dataset& ds) {
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.fieldByName("员工编号").asString();
    out.sort();
    return out;
}
// Picks an item of a drop-down with the arrow keys only, never opening its list.
void pickByKeys(QComboBox* box, int position) {
    box->setFocus();
    if (box->currentIndex() < 0) QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > 0)
        QTest::keyClick(box, Qt::Key_Up);
    for (int i = 0; i < position; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->currentIndex(), position);
}
} // namespace

class QueryFormsTest : public QObject {
    Q_OBJECT
    QMdiArea* area = nullptr;
    QTemporaryDir dir;

    TQueryForm* open(Family f) { return static_cast<TQueryForm*>(queries::showQueryForm(f, area)); }
    void condition(TQueryForm* w, int row, const QString& field, int match, const QString& value) {
        QComboBox* fields[] = {w->FindCB1, w->FindCB2, w->FindCB3};
        QComboBox* matches[] = {w->MatchCB1, w->MatchCB2, w->MatchCB3};
        QLineEdit* values[] = {w->FindEd1, w->FindEd2, w->FindEd3};
        fields[row]->setEditText(field);
        pickByKeys(matches[row], match);
        values[row]->setText(value);
    }

  private slots:
    void initTestCase() {
        fixture::makeDataModules();
        area = new QMdiArea;
        area->resize(1200, 900);
        area->show();
        childforms::setMdiArea(area);
    }
    void init() {
        for (const char* t :
             {"FileData", "Work", "Society", "Training", "Prize", "Test", "Transfer", "changes"})
            database().exec(QString("delete from %1").arg(t));
        fixture::addEmployee("E1", "张三", "男", "财务部");
        fixture::addEmployee("E2", "O'Neil", "女", "财务部");
        fixture::addEmployee("E3", "李四", "男", "销售部");
        for (const char* t : {"Work", "Society", "Training", "Prize", "Test", "Transfer", "changes"}) {
            database().exec(QString("insert into %1 (员工编号) values ('E1')").arg(t));
            database().exec(QString("insert into %1 (员工编号) values ('E2')").arg(t));
        }
        // The lists other windows share hold rows, as they do once the records centre has shown some.
        DM->File_Query1.close();
        DM->File_Query1.setSql("select * from FileData");
        DM->File_Query1.open();
        records::OpenAllSubRecords("E1");
    }
    void cleanup() {
        area->closeAllSubWindows();
        fixture::settle();
    }

    // Every member: its caption, grid, lists and own query, a run on its own table, named controls.
    void family_data() {
        QTest::addColumn<int>("family");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("line");
        QTest::newRow("基本信息") << 0 << "万能查询《基本信息》"
                                  << "DBGrid1"
                                  << "查询结果：符合条件的记录有 '1'条";
        QTest::newRow("工作经历") << 1 << "万能查询《工作经历》"
                                  << "WorkDBGrid1"
                                  << " 查询结果：符合条件的记录有 '1'条";
        QTest::newRow("社会关系") << 2 << "万能查询《社会关系》"
                                  << "SocietyDBGrid1"
                                  << " 查询结果：符合条件的记录有 '1'条";
        QTest::newRow("培训记录") << 3 << "万能查询《培训记录》"
                                  << "TrainingDBGrid1"
                                  << " 查询结果：符合条件的记录有 '1'条";
        QTest::newRow("奖惩管理") << 4 << "万能查询《奖惩管理》"
                                  << "PrizeDBGrid1"
                                  << " 查询结果：符合条件的记录有 '1'条";
        QTest::newRow("考评记录") << 5 << "万能查询《考评记录》"
                                  << "TestDBGrid1"
                                  << " 查询结果：符合条件的记录有 '1'条";
        QTest::newRow("部门调动") << 6 << "万能查询《部门调动》"
                                  << "TransferDBGrid1"
                                  << " 查询结果：符合条件的记录有 '1'条";
        QTest::newRow("职务变更") << 7 << "万能查询《职务变更》"
                                  << "changesDBGrid1"
                                  << " 查询结果：符合条件的记录有 '1'条";
    }
    void family() {
        QFETCH(int, family);
        QFETCH(QString, caption);
        QFETCH(QString, grid);
        QFETCH(QString, line);
        Dialogs::ScopedRecorder rec;
        rec->onShow = [](const Dialogs::Shown& s) { qWarning() << s.kind << s.title << s.text; };
        const Family f = Family(family);
        TQueryForm* w = open(f);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->ComboBox1->currentIndex(), family);
        QCOMPARE(w->Grid->objectName(), grid);
        QCOMPARE(w->FindCB1->itemText(0), QString("员工编号"));
        QCOMPARE(w->StaticText1->text(), QString("查询结果："));
        QCOMPARE(testing::unnamedControls(w), QStringList());
        condition(w, 0, "员工编号", 0, "E2");
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        QCOMPARE(w->StaticText1->text(), line);
        QCOMPARE(w->Grid->dataSource(), &w->source());
        QCOMPARE(w->source().dataset(), &w->query());
        QCOMPARE(numbers(w->query()), QStringList{"E2"});
        QCOMPARE(w->query().sql().first(), queries::familyMember(f).firstLine);
        // The same window is brought back, not made again.
        QCOMPARE(open(f), w);
    }

    // The operator run is the one on screen, however it got there.
    void operatorsFollowTheBoxes_data() {
        QTest::addColumn<int>("keys"); // arrow-key position, -1: typed text instead
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("= by keys") << 0 << "" << QStringList{"E1"};
        QTest::newRow("< by keys") << 1 << "" << QStringList{};
        QTest::newRow("> by keys") << 2 << "" << QStringList{"E2", "E3"};
        QTest::newRow("<> by keys") << 3 << "" << QStringList{"E2", "E3"};
        QTest::newRow("typed item") << -1 << "< {小于}" << QStringList{};
        QTest::newRow("typed operator") << -1 << "<>" << QStringList{"E2", "E3"};
    }
    void operatorsFollowTheBoxes() {
        QFETCH(int, keys);
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        TQueryForm* w = open(Family::Basic);
        w->FindCB1->setEditText("员工编号");
        pickByKeys(w->MatchCB1, 2); // something else first: the later choice must win
        if (keys >= 0)
            pickByKeys(w->MatchCB1, keys);
        else
            w->MatchCB1->setEditText(typed);
        w->FindEd1->setText("E1");
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        QCOMPARE(numbers(w->query()), found);
    }

    // A box showing no operator of its own runs nothing, instead of the operator picked before.
    void typedNonsenseOperatorIsRefused() {
        Dialogs::ScopedRecorder rec;
        TQueryForm* w = open(Family::Basic);
        condition(w, 0, "姓名", 0, "张三");
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        w->MatchCB1->setEditText("like");
        w->FindEd1->setText("%");
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        QCOMPARE(rec->lastText(), QString("第1行的匹配条件“like”无效，请从列表中选择"));
        QCOMPARE(numbers(w->query()), QStringList{"E1"});
    }

    // Relations picked by keys; with Or then And the rows are A Or (B And C).
    void threeConditionsByKeys() {
        TQueryForm* w = open(Family::Basic);
        condition(w, 0, "姓名", 0, "O'Neil");
        pickByKeys(w->RelationCB1, 1);
        condition(w, 1, "性别", 0, "男");
        pickByKeys(w->RelationCB2, 0);
        condition(w, 2, "隶属部门", 0, "销售部");
        QCOMPARE(w->RelationEd1->text(), QString("Or"));
        QCOMPARE(w->RelationED2->text(), QString("And"));
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        QCOMPARE(w->query().sql(),
                 (QStringList{"select * from filedata where",
                              "\"姓名\" = 'O''Neil' Or \"性别\" ='男' And \"隶属部门\" = '销售部'"}));
        QCOMPARE(numbers(w->query()), (QStringList{"E2", "E3"}));
        QCOMPARE(w->StaticText1->text(), QString("查询结果：符合条件的记录有 '2'条"));
    }

    // A typed field the table lacks is refused in plain words; the last result stays as it was.
    void refusedFieldKeepsTheResult() {
        Dialogs::ScopedRecorder rec;
        TQueryForm* w = open(Family::Work);
        condition(w, 0, "员工编号", 0, "E1");
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        const QString line = w->StaticText1->text();
        condition(w, 0, "员工编号 = 'E1' or 1=1 --", 0, "x");
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        QCOMPARE(rec->shown.size(), 1);
        QCOMPARE(rec->shown[0].text,
                 QString("第1行：没有“员工编号 = 'E1' or 1=1 --”这一项，请从查询条件的列表中选择。"));
        QCOMPARE(w->StaticText1->text(), line);
        QVERIFY(w->query().isActive());
        QCOMPARE(numbers(w->query()), QStringList{"E1"});
    }

    // Nothing entered: the error, then the line counts what the window's last run holds (when it ran);
    // what another window ran in the shared list is not this window's result.
    void emptyConditions() {
        Dialogs::ScopedRecorder rec;
        TQueryForm* w = open(Family::Basic);
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        QCOMPARE(rec->shown.size(), 1);
        QCOMPARE(rec->shown[0].title, QString("错误"));
        QCOMPARE(rec->shown[0].text, QString("请输入查询范围及查询条件!"));
        QCOMPARE(rec->shown[0].icon, Dialogs::Icon::Error);
        QCOMPARE(w->StaticText1->text(), QString("查询结果："));
        condition(w, 0, "性别", 0, "男");
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        QCOMPARE(w->StaticText1->text(), QString("查询结果：符合条件的记录有 '2'条"));
        DM->File_Query1.close();
        DM->File_Query1.setSql("select * from FileData");
        DM->File_Query1.open();
        QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        QCOMPARE(rec->shown.size(), 2);
        QCOMPARE(w->StaticText1->text(), QString("查询结果：符合条件的记录有 '2'条"));
    }

    void clearConditions() {
        Dialogs::ScopedRecorder rec;
        TQueryForm* w = open(Family::Basic);
        condition(w, 0, "姓名", 3, "张三");
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        const QString line = w->StaticText1->text();
        pickByKeys(w->RelationCB1, 1);
        condition(w, 1, "性别", 0, "男");
        pickByKeys(w->RelationCB2, 0);
        condition(w, 2, "性别", 1, "女");
        w->ComboBox1->clearEditText();
        QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
        QCOMPARE(rec->lastText(), QString("请选择档案范围!"));
        QCOMPARE(rec->shown.last().title, QString("提示"));
        QCOMPARE(w->FindCB1->currentText(), QString("姓名"));
        QCOMPARE(w->MatchEd1->text(), QString("<>"));
        w->ComboBox1->setCurrentIndex(0);
        QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
        for (QComboBox* b : {w->FindCB1, w->FindCB2, w->FindCB3, w->MatchCB1, w->MatchCB2, w->MatchCB3,
                             w->RelationCB1, w->RelationCB2})
            QCOMPARE(b->currentText(), QString());
        for (QLineEdit* e : {w->FindEd1, w->FindEd2, w->FindEd3, w->MatchEd1, w->MatchEd2, w->MatchEd3,
                             w->RelationEd1, w->RelationED2})
            QCOMPARE(e->text(), QString());
        QCOMPARE(w->StaticText1->text(), line);
        QCOMPARE(numbers(w->query()), (QStringList{"E2", "E3"}));
    }

    // Enter walks field, match, value, relation of each row and ends on "开始查询" without running.
    void enterOrder() {
        Dialogs::ScopedRecorder rec;
        TQueryForm* w = open(Family::Basic);
        w->activateWindow();
        const QList<QWidget*> order{w->FindCB1, w->MatchCB1, w->FindEd1, w->RelationCB1,
                                    w->FindCB2, w->MatchCB2, w->FindEd2, w->RelationCB2,
                                    w->FindCB3, w->MatchCB3, w->FindEd3, w->BitBtn1};
        w->FindCB1->setFocus();
        for (int i = 0; i + 1 < order.size(); ++i) {
            QWidget* focused = QApplication::focusWidget();
            QVERIFY2(focused == order[i] || focused->parentWidget() == order[i],
                     qPrintable(order[i]->objectName()));
            QTest::keyClick(focused, Qt::Key_Return);
        }
        QCOMPARE(QApplication::focusWidget(), order.last());
        QVERIFY(rec->shown.isEmpty());
        QVERIFY(!w->query().isActive());
    }

    // The scope box opens the other windows as this one's own; closing it closes them.
    void scopeBoxOpensOwnedWindows() {
        TQueryForm* basic = open(Family::Basic);
        basic->ComboBox1->setCurrentIndex(6);
        emit basic->ComboBox1->activated(6);
        QVERIFY(BTransfer_Form);
        QCOMPARE(BTransfer_Form->owner(), static_cast<QWidget*>(basic));
        QCOMPARE(basic->ComboBox1->currentIndex(), 0);
        QPointer<TBTransfer_Form> transfer = BTransfer_Form.data();
        // Picking the own position does nothing; picking again brings the same window forward.
        emit basic->ComboBox1->activated(0);
        emit basic->ComboBox1->activated(6);
        QCOMPARE(BTransfer_Form.data(), transfer.data());
        // From the transfer window back to the employee window: the open one is brought forward.
        emit transfer->ComboBox1->activated(0);
        QCOMPARE(transfer->ComboBox1->currentIndex(), 6);
        QCOMPARE(Basic_Form.data(), basic);
        basic->close();
        fixture::settle();
        QVERIFY(!transfer);
        QVERIFY(!Basic_Form);
    }

    // The result grid writes what is typed into it to the table; a change still pending when the window
    // closes is written too, not dropped with the window's query.
    void gridEditsTheTable() {
        TQueryForm* w = open(Family::Basic);
        condition(w, 0, "员工编号", 0, "E3");
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        dbui::DatasetModel* model = w->Grid->datasetModel();
        int nameColumn = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->fieldOfColumn(c) == "姓名") nameColumn = c;
        QVERIFY(nameColumn >= 0);
        QVERIFY(model->setData(model->index(0, nameColumn), "李四四", Qt::EditRole));
        w->query().post();
        QCOMPARE(database().scalar("select 姓名 from FileData where 员工编号 = 'E3'").toString(),
                 QString("李四四"));
        QVERIFY(model->setData(model->index(0, nameColumn), "李四五", Qt::EditRole));
        QVERIFY(w->query().isEditing());
        QVERIFY(w->close());
        QCOMPARE(database().scalar("select 姓名 from FileData where 员工编号 = 'E3'").toString(),
                 QString("李四五"));
    }

    void printShowsThePreview() {
        TQueryForm* w = open(Family::Society);
        condition(w, 0, "员工编号", 3, "");
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        QString shown;
        QTimer::singleShot(0, [&shown] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                shown = QString::fromLatin1(m->metaObject()->className());
                m->close();
            }
        });
        QTest::mouseClick(w->BitBtn3, Qt::LeftButton);
        QCOMPARE(shown, QString("report::PreviewWindow"));
    }

    // What the window shows, prints and exports is its own last run, after the reminders, the records
    // centre and the record form's tabs have run their own statements in the lists they share.
    void printAndExportTheWindowsOwnRun_data() {
        QTest::addColumn<int>("family");
        QTest::newRow("基本信息") << int(Family::Basic);
        QTest::newRow("工作经历") << int(Family::Work);
        QTest::newRow("职务变更") << int(Family::Changes);
    }
    void printAndExportTheWindowsOwnRun() {
        QFETCH(int, family);
        Dialogs::ScopedRecorder rec;
        TQueryForm* w = open(Family(family));
        condition(w, 0, "员工编号", 0, "E2");
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        const QString line = w->StaticText1->text();

        // The reminders list a kind in the employee list; the records centre shows everyone; a record
        // form opens E1's sub-records.
        auto* remind = static_cast<TRemind_Frm*>(queries::showRemind(area));
        QTreeWidgetItem* kind = remind->ListView1->topLevelItem(3);
        QTest::mouseClick(remind->ListView1->viewport(), Qt::LeftButton, {},
                          remind->ListView1->visualItemRect(kind).center());
        QVERIFY(DM->File_Query1.sqlText().contains("合同终止日期"));
        DM->File_Query1.close();
        DM->File_Query1.setSql("select * from FileData");
        DM->File_Query1.open();
        records::OpenAllSubRecords("E1");
        QCOMPARE(w->StaticText1->text(), line);

        QAbstractItemModel* m = w->Grid->model();
        QCOMPARE(m->rowCount(), 1);

        std::unique_ptr<report::Report> printed = w->frPrintGrid1->buildReport();
        auto prepared = printed->preparedReport();
        prepared->ensureComplete();
        QStringList texts;
        for (int p = 0; p < prepared->pageCount(); ++p)
            for (const report::PageItem& it : prepared->page(p).items)
                if (it.kind == report::PageItem::Text) texts << it.text;
        QVERIFY2(texts.contains("E2") && !texts.contains("E1") && !texts.contains("E3"),
                 qPrintable(texts.join('|')));

        const QString file = dir.filePath(QString("own%1.xls").arg(family));
        rec->fileNames << file;
        QTest::mouseClick(w->BitBtn5, Qt::LeftButton);
        const sheet::Biff2Sheet sheet = sheet::readBiff2(file);
        QCOMPARE(sheet.rows.size(), 2);
        QCOMPARE(sheet.rows[0][0].toString(), QString("员工编号"));
        QCOMPARE(sheet.rows[1][0].toString(), QString("E2"));
    }

    // A window that has not run shows nothing, though the lists it used to share hold rows; print and
    // export say there is no result yet.
    void freshWindowIsEmpty() {
        Dialogs::ScopedRecorder rec;
        QVERIFY(DM->File_Query1.isActive() && DM->work_Query1.isActive());
        for (Family f : {Family::Basic, Family::Work}) {
            TQueryForm* w = open(f);
            QVERIFY(!w->query().isActive());
            QCOMPARE(w->Grid->model()->rowCount(), 0);
            QCOMPARE(w->Grid->model()->columnCount(), 0);
            QTest::mouseClick(w->BitBtn3, Qt::LeftButton);
            QCOMPARE(rec->lastText(), QString("没有查询结果可以打印，请先开始查询。"));
            QTest::mouseClick(w->BitBtn5, Qt::LeftButton);
            QCOMPARE(rec->lastText(), QString("没有查询结果可以导出，请先开始查询。"));
        }
        QCOMPARE(rec->shown.size(), 4);
    }

    void exportWritesTheResult() {
        Dialogs::ScopedRecorder rec;
        TQueryForm* w = open(Family::Basic);
        QTest::mouseClick(w->BitBtn5, Qt::LeftButton);
        QCOMPARE(rec->lastText(), QString("没有查询结果可以导出，请先开始查询。"));
        condition(w, 0, "隶属部门", 0, "财务部");
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        const QString file = dir.filePath("result.xls");
        rec->fileNames << file;
        QTest::mouseClick(w->BitBtn5, Qt::LeftButton);
        QCOMPARE(rec->shown.last().kind, QString("save"));
        QCOMPARE(rec->shown.last().title, QString("请选择存储文件"));
        const sheet::Biff2Sheet sheet = sheet::readBiff2(file);
        QCOMPARE(sheet.rows.size(), 3);
        QCOMPARE(sheet.rows[0][0].toString(), QString("员工编号"));
        QStringList names{sheet.rows[1][1].toString(), sheet.rows[2][1].toString()};
        names.sort();
        QCOMPARE(names, (QStringList{"O'Neil", "张三"}));
    }
};

QTEST_MAIN(QueryFormsTest)
#include "test_queryforms.moc"
