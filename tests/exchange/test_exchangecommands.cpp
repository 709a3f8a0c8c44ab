// The main window's import and text export commands with their dialogs answered: the messages shown,
// the working directory kept, the employee views refreshed.
#include "exchange/commands.h"
#include "exchange/importcolumns.h"
#include "platform/sheet/xlswriter.h"
#include "platform/text/appdirs.h"
#include "platform/ui/dialogs.h"
#include "queries/fixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>

#include <QTemporaryDir>
#include <QtTest>

namespace {

// A clerk's sheet: titles of its own, a column the program does not have (工资), a phone number as
// a number cell, dates and 性别 as typed.
void writeClerkSheet(const QString& file, const QStringList& numbers) {
    sheet::TXLSWriter w(file);
    w.WriteBOF();
    w.WriteDimension();
    w.WriteCodePage();
    const QStringList titles{"工号", "姓名", "部门", "出生日期", "身份证号码",
                             "手机", "备注", "工资", "性别"};
    for (int c = 0; c < titles.size(); ++c)
        w.WriteStringCell(0, quint16(c), {}, titles[c]);
    for (int r = 0; r < numbers.size(); ++r) {
        const quint16 row = quint16(r + 1);
        w.WriteStringCell(row, 0, {}, numbers[r]);
        w.WriteStringCell(row, 1, {}, r % 2 ? u"李四" : u"张三");
        w.WriteStringCell(row, 2, {}, u"公司");
        w.WriteStringCell(row, 3, {}, r % 2 ? u"1992年3月15日" : u"1990/1/5");
        w.WriteStringCell(row, 4, {}, u"11010519900105123X");
        w.WriteNumberCell(row, 5, {}, 13800138000.0 + r);
        w.WriteStringCell(row, 6, {}, u" 老员工 ");
        w.WriteNumberCell(row, 7, {}, 5000 + r);
        w.WriteStringCell(row, 8, {}, r % 2 ? u"F" : u"M");
    }
    w.WriteEOF();
    w.commit();
}

// Runs `answer` on the column dialog once it is shown (it is modal: the command waits on it).
void whenColumnsShown(const std::function<void(exchange::ImportColumnsDialog*)>& answer) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        auto* dialog = qobject_cast<exchange::ImportColumnsDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        answer(dialog);
    });
    timer->start(10);
}

QString cellText(const exchange::ImportColumnsDialog* d, int column, int sampleRow) {
    const QTableWidgetItem* item = d->table()->item(column, 3 + sampleRow);
    return item ? item->text() : QString();
}

} // namespace

class TestExchangeCommands : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }
    static QString memoryFile() { return text::dataDir() + "/importcolumns.json"; }
    static int employees() { return data::database().scalar("select count(*) from FileData").toInt(); }

  private slots:
    void initTestCase() { fixture::makeDataModules(); }
    void init() {
        data::database().exec("delete from FileData");
        fixture::addEmployee("E1", "张三", "男", "公司");
        DM->File_Table1.close();
        DM->File_Table1.open();
        QFile::remove(memoryFile());
    }

    // The dialog shows every column with its title, its field and its first values as they will be
    // stored; OK is refused without 员工编号 or with a field twice.
    void columnDialog() {
        writeClerkSheet(path("clerk.xls"), {"A1", "A2"});
        const exchange::SheetColumns sheet = exchange::readColumns(data::database(), path("clerk.xls"));
        exchange::ImportColumnsDialog d(sheet, exchange::importFields(data::database()));
        d.show();
        QCOMPARE(d.table()->rowCount(), 9);
        QStringList titles, fields;
        for (int c = 0; c < 9; ++c) {
            titles << d.table()->item(c, 1)->text();
            fields << d.fieldBox(c)->currentText();
        }
        QCOMPARE(titles, (QStringList{"工号", "姓名", "部门", "出生日期", "身份证号码", "手机", "备注",
                                      "工资", "性别"}));
        QCOMPARE(fields, (QStringList{"员工编号", "姓名", "隶属部门", "出生年月", "身份证号", "电话",
                                      "备注说明", "（不导入）", "性别"}));
        QCOMPARE(d.table()->horizontalHeaderItem(3)->text(), QString("第 2 行"));
        QCOMPARE(cellText(&d, 3, 0), QString("1990-01-05"));
        QCOMPARE(cellText(&d, 3, 1), QString("1992-03-15"));
        QCOMPARE(cellText(&d, 5, 0), QString("13800138000"));
        QCOMPARE(cellText(&d, 6, 0), QString("老员工"));
        QCOMPARE(cellText(&d, 8, 1), QString("女"));
        QCOMPARE(d.fieldBox(7)->itemText(0), QString("（不导入）"));
        QVERIFY(d.fieldBox(7)->findText("照片") < 0);

        // Another field: the values are shown as that field would take them.
        d.fieldBox(5)->setCurrentText("出生年月");
        QVERIFY2(cellText(&d, 5, 0).startsWith("无法导入"), qPrintable(cellText(&d, 5, 0)));
        d.fieldBox(5)->setCurrentText("电话");

        Dialogs::ScopedRecorder rec;
        d.fieldBox(0)->setCurrentIndex(0);
        d.okButton()->click();
        QCOMPARE(rec->shown.size(), 1);
        QVERIFY2(rec->lastText().contains("员工编号"), qPrintable(rec->lastText()));
        QVERIFY(d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));

        d.fieldBox(0)->setCurrentText("员工编号");
        d.fieldBox(7)->setCurrentText("姓名");
        d.okButton()->click();
        QCOMPARE(rec->shown.size(), 2);
        QVERIFY2(rec->lastText().contains("第 B 列和第 H 列都导入到“姓名”"), qPrintable(rec->lastText()));
        QVERIFY(d.isVisible());

        d.fieldBox(7)->setCurrentText("工资等级");
        d.okButton()->click();
        QCOMPARE(rec->shown.size(), 2);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.columns().fields[7], QString("工资等级"));
        QCOMPARE(d.columns().fields[0], QString("员工编号"));
    }

    // Through the command: nothing is written before the clerk confirms the columns; the columns
    // confirmed are offered again for a sheet with the same titles; cancelling imports nothing.
    void importThroughColumnDialog() {
        writeClerkSheet(path("clerk.xls"), {"A1", "A2"});
        Dialogs::ScopedRecorder rec;
        rec->fileNames << path("clerk.xls");
        int before = -1;
        whenColumnsShown([&](exchange::ImportColumnsDialog* d) {
            before = employees();
            d->fieldBox(7)->setCurrentText("工资等级");
            d->okButton()->click();
        });
        exchange::importWorkbook(nullptr);
        QCOMPARE(before, 1);
        QCOMPARE(rec->shown.size(), 2);
        QVERIFY2(rec->shown[1].text.startsWith("成功导入 2 条记录。"), qPrintable(rec->shown[1].text));
        QCOMPARE(employees(), 3);
        auto st = data::database().prepare(
            "select 员工编号, 姓名, 隶属部门, nodeid, 出生年月, 电话, 备注说明, "
            "工资等级, 性别 from FileData where 员工编号 like 'A%' order by 员工编号");
        QStringList rows;
        while (st->step()) {
            QStringList row;
            for (int i = 0; i < 9; ++i)
                row << st->textValue(i);
            rows << row.join('|');
        }
        QCOMPARE(rows, (QStringList{"A1|张三|公司|000|1990-01-05|13800138000|老员工|5000|男",
                                    "A2|李四|公司|000|1992-03-15|13800138001|老员工|5001|女"}));
        QVERIFY(QFile::exists(memoryFile()));

        // The same titles again: 工资 goes where the clerk sent it last time. Cancelled: nothing more.
        writeClerkSheet(path("again.xls"), {"B1"});
        rec->shown.clear();
        rec->fileNames << path("again.xls");
        QString offered;
        whenColumnsShown([&](exchange::ImportColumnsDialog* d) {
            offered = d->fieldBox(7)->currentText();
            d->reject();
        });
        exchange::importWorkbook(nullptr);
        QCOMPARE(offered, QString("工资等级"));
        QCOMPARE(rec->shown.size(), 1); // the file dialog only
        QCOMPARE(employees(), 3);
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
