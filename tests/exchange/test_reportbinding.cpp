/*
 * Checks that report templates from the source tree, printed through the data modules, read their
 * datasets as stored. initTestCase removes the data folder beside the executable, builds the main
 * window and data modules while recording dialogs, and seeds two employees. Each test positions or
 * refreshes a module table, loads an .frf template, prepares it and calls ensureComplete before
 * reading the Text items of page 0. The tables are shared between tests, so
 * printLeavesTheEditAlone cancels its edits and empties Count again, and
 * countTablePrintsEveryRowWithTotals inserts its own rows.
 */
#include "app/startup.h"
#include "data/datamodules.h"
#include "platform/report/preparedreport.h"
#include "platform/report/report.h"
#include "platform/ui/dialogs.h"

#include <QtTest>

// The shipped templates printed from the data modules' own datasets.
class ReportBindingTest : public QObject {
    Q_OBJECT

    static QString shipped(const QString& name) {
        // HR_SOURCE_DIR must name the source tree's root; if it is unset, qEnvironmentVariable
        // yields an empty string and the path begins at "/resources".
        return qEnvironmentVariable("HR_SOURCE_DIR") + "/resources/reports/" + name;
    }
    // Keeps the text of Text items on the given page, in item order, and skips every other kind.
    static QStringList texts(const report::PreparedReport& r, int page) {
        QStringList out;
        for (const report::PageItem& it : r.page(page).items)
            if (it.kind == report::PageItem::Text) out << it.text;
        return out;
    }

  private slots:
    void initTestCase() {
        QDir(QCoreApplication::applicationDirPath() + "/data").removeRecursively();
        Dialogs::ScopedRecorder rec;
        app::createMainWindow();
        app::createDataModules();
        // Any dialog shown during startup fails the case, and its texts are printed.
        QVERIFY2(rec->shown.isEmpty(), qPrintable(rec->texts().join('\n')));
        data::database().exec(
            "insert into FileData (员工编号, 姓名, 职位类别) values ('1', '张建国', 0), ('2', '李秀英', 1)");
        // The rows were inserted straight into the database, so the table must refresh before it
        // sees them.
        DM->File_Table1.refresh();
    }

    // The card follows the table's current record, so locating 员工编号 '2' must yield one page with
    // 李秀英 and no trace of 张建国.
    void recordCardPrintsTheCurrentEmployeeOnly() {
        QVERIFY(DM->File_Table1.locate("员工编号", "2"));
        QVERIFY(DM->frReport1.loadFromFile(shipped("File.frf")));
        QVERIFY(DM->frReport1.prepareReport());
        auto prepared = DM->frReport1.preparedReport();
        prepared->ensureComplete();
        QCOMPARE(prepared->pageCount(), 1);
        const QStringList t = texts(*prepared, 0);
        QVERIFY(t.contains("李秀英"));
        QVERIFY(!t.contains("张建国"));
        QCOMPARE(DM->File_Table1.fieldByName("员工编号").asString(), QString("2")); // cursor where it was
    }

    // A print reads what is stored: the record being edited prints as it was saved and stays in its
    // edit, nothing of it written; a list being walked leaves its edit alone the same way.
    void printLeavesTheEditAlone() {
        // Record 2 is put into edit with a new name that is never posted.
        db::Table& t = DM->File_Table1;
        QVERIFY(t.locate("员工编号", "2"));
        t.edit();
        t.fieldByName("姓名").setAsString("未保存的名字");
        QVERIFY(DM->frReport1.loadFromFile(shipped("File.frf")));
        QVERIFY(DM->frReport1.prepareReport());
        auto card = DM->frReport1.preparedReport();
        card->ensureComplete();
        const QStringList c = texts(*card, 0);
        QVERIFY2(c.contains("李秀英"), qPrintable(c.join('|')));
        QVERIFY(!c.contains("未保存的名字"));
        QCOMPARE(t.state(), db::DatasetState::Edit);
        QVERIFY(t.isModified());
        QCOMPARE(t.fieldByName("姓名").asString(), QString("未保存的名字"));
        // The stored name is still 李秀英, so the print wrote nothing back.
        QCOMPARE(data::database().scalar("select 姓名 from FileData where 员工编号='2'").toString(),
                 QString("李秀英"));
        t.cancel();

        data::database().exec("delete from Count");
        data::database().exec(
            "insert into Count values ('行政部', '本科', 2, 1, 3), ('财务部', '大专', 0, 4, 4)");
        db::Table& count = DM1->Count_Table1;
        count.refresh();
        // With two rows, last puts the cursor on row 1, counting from zero; that is the row put
        // into edit.
        count.last();
        count.edit();
        count.field(0).setAsString("改过的部门");
        QVERIFY(DM1->frReport3.loadFromFile(shipped("Count.frf")));
        QVERIFY(DM1->frReport3.prepareReport());
        auto list = DM1->frReport3.preparedReport();
        list->ensureComplete();
        const QStringList l = texts(*list, 0);
        QVERIFY2(l.contains("行政部") && l.contains("财务部"), qPrintable(l.join('|')));
        QVERIFY(!l.contains("改过的部门"));
        QCOMPARE(count.state(), db::DatasetState::Edit);
        // The list walks both rows, yet the cursor ends on row 1, where the edit began.
        QCOMPARE(count.currentRow(), 1);
        QCOMPARE(data::database().scalar("select count(*) from Count where 隶属部门 = '改过的部门'").toInt(),
                 0);
        count.cancel();
        // Count is emptied and refreshed so the next test starts from an empty table.
        data::database().exec("delete from Count");
        count.refresh();
    }

    // The last column's values are 3 and 4, so the total line must show 7.
    void countTablePrintsEveryRowWithTotals() {
        data::database().exec(
            "insert into Count values ('行政部', '本科', 2, 1, 3), ('财务部', '大专', 0, 4, 4)");
        DM1->Count_Table1.refresh();
        QVERIFY(DM1->frReport3.loadFromFile(shipped("Count.frf")));
        QVERIFY(DM1->frReport3.prepareReport());
        auto prepared = DM1->frReport3.preparedReport();
        prepared->ensureComplete();
        const QStringList t = texts(*prepared, 0);
        QVERIFY(t.contains("行政部") && t.contains("财务部"));
        QVERIFY2(t.contains("7"), qPrintable(t.join('|'))); // total of 合计
    }
};

QTEST_MAIN(ReportBindingTest)
#include "test_reportbinding.moc"
