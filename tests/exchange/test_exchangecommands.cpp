// The main window's import and text export commands with their dialogs answered: the messages shown,
// the working directory kept, the employee views refreshed.
#include "exchange/commands.h"
#include "platform/sheet/xlswriter.h"
#include "platform/ui/dialogs.h"
#include "queries/fixture.h"

#include <QTemporaryDir>
#include <QtTest>

class TestExchangeCommands : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }
    static int employees() { return data::database().scalar("select count(*) from FileData").toInt(); }

  private slots:
    void initTestCase() { fixture::makeDataModules(); }
    void init() {
        data::database().exec("delete from FileData");
        fixture::addEmployee("E1", "张三", "男", "公司");
        DM->File_Table1.close();
        DM->File_Table1.open();
    }

    void importShowsOneMessageAndRefreshes() {
        {
            sheet::TXLSWriter w(path("two.xls"));
            w.WriteBOF();
            w.WriteDimension();
            w.WriteStringCell(0, 0, {}, u"N1");
            w.WriteStringCell(0, 2, {}, u"公司");
            w.WriteStringCell(1, 0, {}, u"N2");
            w.WriteEOF();
            w.commit();
        }
        const QString cwd = QDir::currentPath();
        Dialogs::ScopedRecorder rec;
        rec->fileNames << path("two.xls");
        exchange::importWorkbook(nullptr);
        QCOMPARE(QDir::currentPath(), cwd);
        QCOMPARE(rec->shown.size(), 2);
        QCOMPARE(rec->shown[0].kind, QString("open"));
        QCOMPARE(rec->shown[0].title, QString("请选择打开文件"));
        QCOMPARE(rec->shown[1].title, QString("提示"));
        QVERIFY2(rec->shown[1].text.startsWith("成功导入 2 条记录。"), qPrintable(rec->shown[1].text));
        QVERIFY(rec->shown[1].text.contains("N2")); // no department named: not filed
        QCOMPARE(employees(), 3);
        QCOMPARE(DM->File_Table1.recordCount(), 3);
        QVERIFY(DM->File_Table1.locate("员工编号", "N1"));
        QCOMPARE(DM->File_Table1.fieldByName("nodeid").asString(), QString("000"));

        // The same file again: both numbers are taken now; nothing goes in and the box says why.
        rec->shown.clear();
        rec->fileNames << path("two.xls");
        exchange::importWorkbook(nullptr);
        QCOMPARE(rec->shown.size(), 2);
        QCOMPARE(rec->shown[1].title, QString("错误"));
        QVERIFY2(rec->shown[1].text.contains("N1：第 1 行；N2：第 2 行"), qPrintable(rec->shown[1].text));
        QCOMPARE(employees(), 3);

        // Cancelled: nothing but the dialog.
        rec->shown.clear();
        exchange::importWorkbook(nullptr);
        QCOMPARE(rec->shown.size(), 1);
    }

    // A row without a number, or no row at all, is refused in the error box, never told as a success.
    void refusedImportsAreNoSuccess_data() {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("says");
        QTest::newRow("row 3 without a number")
            << QList<QStringList>{{"N1", "甲"}, {"N2", "乙"}, {"", "丙"}, {"N4", "丁"}} << "第 3 行";
        QTest::newRow("empty sheet") << QList<QStringList>{} << "没有可导入的记录";
    }
    void refusedImportsAreNoSuccess() {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, says);
        {
            sheet::TXLSWriter w(path("refused.xls"));
            w.WriteBOF();
            w.WriteDimension();
            for (int r = 0; r < rows.size(); ++r)
                for (int c = 0; c < rows[r].size(); ++c)
                    if (!rows[r][c].isEmpty()) w.WriteStringCell(quint16(r), quint16(c), {}, rows[r][c]);
            w.WriteEOF();
            w.commit();
        }
        Dialogs::ScopedRecorder rec;
        rec->fileNames << path("refused.xls");
        exchange::importWorkbook(nullptr);
        QCOMPARE(rec->shown.size(), 2);
        QCOMPARE(rec->shown[1].title, QString("错误"));
        QCOMPARE(rec->shown[1].icon, Dialogs::Icon::Error);
        QVERIFY2(rec->shown[1].text.contains(says), qPrintable(rec->shown[1].text));
        QVERIFY(!rec->shown[1].text.contains("成功"));
        QCOMPARE(employees(), 1);
        QCOMPARE(DM->File_Table1.recordCount(), 1);
    }

    void unreadableFileNamesIt() {
        QFile f(path("notes.xls"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("just some notes\n");
        f.close();
        Dialogs::ScopedRecorder rec;
        rec->fileNames << path("notes.xls");
        exchange::importWorkbook(nullptr);
        QCOMPARE(rec->shown.last().title, QString("错误"));
        QVERIFY(rec->shown.last().text.contains(QDir::toNativeSeparators(path("notes.xls"))));
        QVERIFY(rec->shown.last().text.contains("没有导入任何记录"));
        QCOMPARE(employees(), 1);
    }

    void textExport() {
        const QString cwd = QDir::currentPath();
        Dialogs::ScopedRecorder rec;
        rec->answers << 0; // No: nothing else happens
        exchange::exportText(nullptr);
        QCOMPARE(rec->texts(), QStringList{"确认导出Excel文件!"});

        rec->shown.clear();
        rec->answers << 1;
        exchange::exportText(nullptr); // the save dialog cancelled: nothing written, nothing shown
        QCOMPARE(rec->shown.size(), 2);
        QCOMPARE(rec->shown[1].title, QString("请选择存储文件"));

        rec->shown.clear();
        rec->answers << 1;
        rec->fileNames << path("all"); // no extension typed: .xls
        exchange::exportText(nullptr);
        QCOMPARE(rec->shown.last().text, QString("成功导出！"));
        QVERIFY(QFile::exists(path("all.xls")));
        QCOMPARE(QDir::currentPath(), cwd);

        rec->shown.clear();
        rec->answers << 1;
        rec->fileNames << path("missing/dir/x.xls");
        exchange::exportText(nullptr);
        QVERIFY2(rec->shown.last().text.startsWith("导出数据异常无法写入文件"),
                 qPrintable(rec->shown.last().text));
        QCOMPARE(rec->shown.last().title, QString("错误"));
    }
};

QTEST_MAIN(TestExchangeCommands)
#include "test_exchangecommands.moc"
