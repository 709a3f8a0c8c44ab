// The main window's import and text export commands with their dialogs answered: the messages shown,
// the working directory kept, the employee views refreshed.
#include "exchange/commands.h"
#include "exchange/importcolumns.h"
#include "platform/sheet/xlswriter.h"
#include "platform/text/appdirs.h"
#include "platform/ui/dialogs.h"
#include "queries/fixture.h"
#include "records/importdepartments.h"
#include "records/treeview.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <QTemporaryDir>
#include <QtTest>

namespace {

// A clerk's sheet: titles of its own, a column the program does not have (工资), a phone number as
// a number cell, dates and 性别 as typed.
void writeClerkSheet(const QString& file, const QStringList& numbers) {
    // The records go in this order: BOF, dimension, code page, cells, EOF, then commit. Row 0
    // holds the titles and data starts at row 1. Even rows get 张三, 1990/1/5 and M; odd rows get
    // 李四, 1992年3月15日 and F. For {"A1","A2"}, A2 gets phone 13800138001 and salary 5001.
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
    // The modal dialog runs its own event loop, so this parentless timer still fires every 10 ms
    // while the command waits. It stops and deletes itself on the first visible dialog, so answer
    // runs only once.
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

// A BIFF2 sheet of text cells; "" leaves the cell out.
void writeRows(const QString& file, const QList<QStringList>& rows) {
    // Rows are zero-based, so the first list lands in the row the program shows as 第 1 行. An empty
    // QStringList gives a wholly empty row.
    sheet::TXLSWriter w(file);
    w.WriteBOF();
    w.WriteDimension();
    w.WriteCodePage();
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty()) w.WriteStringCell(quint16(r), quint16(c), {}, rows[r][c]);
    w.WriteEOF();
    w.commit();
}

// A roster as clerks keep it: a title line, the titles, departments the tree lacks, an empty row.
const QList<QStringList> kRoster{{"某某精密机械有限公司员工花名册（2024年12月）"},
                                 {"工号", "姓名", "部门", "性别"},
                                 {"G1", "赵一", "生产部", "男"},
                                 {"G2", "钱二", "质检部", "女"},
                                 {},
                                 {"G3", "孙三", "生产部", "男"}};

// The file dialog's filter, besides what the recorder keeps.
class FilterRecorder : public Dialogs::Recorder {
  public:
    QString filter;
    // The override records the filter, then hands the call to Recorder, so queued file names and
    // the record of what was shown still work.
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& f) override {
        filter = f;
        return Recorder::openFileName(parent, caption, dir, f);
    }
};

QString cellText(const exchange::ImportColumnsDialog* d, int column, int sampleRow) {
    // The dialog lays each sheet column out as a table row. Column 1 holds the title and sample
    // values start at table column 3, so sampleRow 0 is the first data row. A cell with no item
    // reads as empty.
    const QTableWidgetItem* item = d->table()->item(column, 3 + sampleRow);
    return item ? item->text() : QString();
}

} // namespace

class TestExchangeCommands : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }
    // Column choices confirmed by the clerk are remembered in this file. init removes it so that
    // each test starts with none remembered.
    static QString memoryFile() { return text::dataDir() + "/importcolumns.json"; }
    static int employees() { return data::database().scalar("select count(*) from FileData").toInt(); }

  private slots:
    void initTestCase() {
        fixture::makeDataModules();
        records::registerImportDepartments();
    }
    void init() {
        // Each test starts from one employee, E1 in 公司, and from the tree with only its root row
        // (parentid '-1'). File_Table1 is reopened so that it shows this reset state.
        data::database().exec("delete from FileData");
        data::database().exec("delete from tb1 where parentid <> '-1'");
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
        // There is one row per sheet column, nine in all.
        QCOMPARE(d.table()->rowCount(), 9);
        QStringList titles, fields;
        for (int c = 0; c < 9; ++c) {
            titles << d.table()->item(c, 1)->text();
            fields << d.fieldBox(c)->currentText();
        }
        QCOMPARE(titles, (QStringList{"工号", "姓名", "部门", "出生日期", "身份证号码", "手机", "备注",
                                      "工资", "性别"}));
        // Titles are matched to fields. 工资 has no field, so it starts as not imported.
        QCOMPARE(fields, (QStringList{"员工编号", "姓名", "隶属部门", "出生年月", "身份证号", "电话",
                                      "备注说明", "（不导入）", "性别"}));
        QCOMPARE(d.table()->horizontalHeaderItem(3)->text(), QString("第 2 行"));
        // Dates typed as 1990/1/5 and 1992年3月15日 are shown as they will be stored, in
        // year-month-day form with zero padding.
        QCOMPARE(cellText(&d, 3, 0), QString("1990-01-05"));
        QCOMPARE(cellText(&d, 3, 1), QString("1992-03-15"));
        // The number cell 13800138000.0 is shown as an integer text, with no decimals or exponent.
        QCOMPARE(cellText(&d, 5, 0), QString("13800138000"));
        // The spaces around 老员工 are trimmed, and F in the odd row is shown as 女.
        QCOMPARE(cellText(&d, 6, 0), QString("老员工"));
        QCOMPARE(cellText(&d, 8, 1), QString("女"));
        QCOMPARE(d.fieldBox(7)->itemText(0), QString("（不导入）"));
        QVERIFY(d.fieldBox(7)->findText("照片") < 0);

        // Another field: the values are shown as that field would take them.
        d.fieldBox(5)->setCurrentText("出生年月");
        // The phone number read as a date cannot be taken, and the sample cell says so instead of
        // showing a value.
        QVERIFY2(cellText(&d, 5, 0).startsWith("无法导入"), qPrintable(cellText(&d, 5, 0)));
        d.fieldBox(5)->setCurrentText("电话");

        Dialogs::ScopedRecorder rec;
        // Index 0 is the not-imported choice, so no column goes to 员工编号. OK then shows one message
        // and leaves the dialog open, still Rejected.
        d.fieldBox(0)->setCurrentIndex(0);
        d.okButton()->click();
        QCOMPARE(rec->shown.size(), 1);
        QVERIFY2(rec->lastText().contains("员工编号"), qPrintable(rec->lastText()));
        QVERIFY(d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));

        d.fieldBox(0)->setCurrentText("员工编号");
        // Columns B and H (indexes 1 and 7) both go to 姓名, which the message names by their
        // letters.
        d.fieldBox(7)->setCurrentText("姓名");
        d.okButton()->click();
        QCOMPARE(rec->shown.size(), 2);
        QVERIFY2(rec->lastText().contains("第 B 列和第 H 列都导入到“姓名”"), qPrintable(rec->lastText()));
        QVERIFY(d.isVisible());

        // With every field used at most once, OK closes the dialog without a further message, so
        // shown stays at 2.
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
        // The count is taken while the dialog is still open. Getting 1 there proves that no row is
        // written before the clerk confirms.
        whenColumnsShown([&](exchange::ImportColumnsDialog* d) {
            before = employees();
            d->fieldBox(7)->setCurrentText("工资等级");
            d->okButton()->click();
        });
        exchange::importWorkbook(nullptr);
        QCOMPARE(before, 1);
        // The recorder sees the file dialog and the closing message; the column dialog is answered
        // by the timer and is not recorded.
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
        // Each row checks that the department 公司 is filed as node 000, that the date is
        // normalised, that the phone keeps no decimals, that the note is trimmed and that M/F
        // become 男/女.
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
            // Rejecting is a cancel: only the file dialog is recorded and the count stays at 3.
            d->reject();
        });
        exchange::importWorkbook(nullptr);
        QCOMPARE(offered, QString("工资等级"));
        QCOMPARE(rec->shown.size(), 1); // the file dialog only
        QCOMPARE(employees(), 3);
    }

    // A closed choice changes from its opened list only: arrows move between the columns, paging,
    // typing and the wheel do nothing. The focused choice's row is marked; each choice is named for
    // its column and title; the node numbers are no choice.
    void columnChoicesByKeyboard() {
        writeClerkSheet(path("clerk.xls"), {"A1", "A2"});
        const exchange::SheetColumns sheet = exchange::readColumns(data::database(), path("clerk.xls"));
        exchange::ImportColumnsDialog d(sheet, exchange::importFields(data::database()));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Each choice is named for its 1-based column number and its title.
        QCOMPARE(d.fieldBox(1)->accessibleName(), QString("第 2 列“姓名”导入到"));
        QCOMPARE(d.fieldBox(7)->accessibleName(), QString("第 8 列“工资”导入到"));
        for (int c = 0; c < 9; ++c) {
            // The search ignores case, so the node columns are absent whatever their spelling.
            QVERIFY(d.fieldBox(c)->findText("nodeid", Qt::MatchFixedString) < 0);
            QVERIFY(d.fieldBox(c)->findText("parentid", Qt::MatchFixedString) < 0);
        }

        QComboBox* name = d.fieldBox(1);
        name->setFocus();
        QTRY_COMPARE(d.table()->currentRow(), 1);
        QVERIFY(d.table()->selectionModel()->isRowSelected(1, {}));
        // Focus is set again before each key because Down and Up move the focus to a neighbouring
        // choice; the closed box's text must never change.
        for (const int key : {int(Qt::Key_Down), int(Qt::Key_Up), int(Qt::Key_PageDown), int(Qt::Key_End),
                              int(Qt::Key_Home), int(Qt::Key_PageUp), int(Qt::Key_D)}) {
            name->setFocus();
            QTest::keyClick(name, Qt::Key(key));
            QCOMPARE(name->currentText(), QString("姓名"));
        }
        // The wheel event is one notch downward (delta -120) over the box.
        QWheelEvent wheel(QPointF(5, 5), name->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(name, &wheel);
        QCOMPARE(name->currentText(), QString("姓名"));
        // Keys and the wheel left every field choice as the sheet first suggested.
        for (int c = 0; c < 9; ++c)
            QCOMPARE(d.columns().fields[c], sheet.fields[c]);

        // Down moves to the next column's choice and marks its row.
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Down);
        QTRY_VERIFY(d.fieldBox(2)->hasFocus());
        QCOMPARE(d.table()->currentRow(), 2);

        // From the opened list the choice changes.
        name->showPopup();
        QTRY_VERIFY(name->view()->isVisible());
        QTest::keyClick(name->view(), Qt::Key_Down);
        QTest::keyClick(name->view(), Qt::Key_Return);
        QTRY_VERIFY(!name->view()->isVisible());
        QCOMPARE(name->currentIndex(), name->findText("姓名") + 1);
    }

    // A title line above the titles is shown as a row left out; another row may be taken as the titles.
    void titleLineInColumnDialog() {
        writeRows(path("roster.xls"), kRoster);
        const exchange::SheetColumns sheet = exchange::readColumns(data::database(), path("roster.xls"));
        // titleRow is zero-based: row 0 is the company title line and row 1 holds the titles.
        QCOMPARE(sheet.titleRow, 1);
        QList<int> reread;
        // The callback reads the sheet again with the row the clerk picks as titles, and records
        // each row asked for.
        exchange::ImportColumnsDialog d(
            sheet, exchange::importFields(data::database()), nullptr, [&](int row) {
                reread << row;
                return exchange::readColumns(data::database(), path("roster.xls"), row);
            });
        d.show();
        QVERIFY(d.skippedLabel()->isVisibleTo(&d));
        QVERIFY2(d.skippedLabel()->text().contains("第 1 行：某某精密机械有限公司员工花名册（2024年12月）"),
                 qPrintable(d.skippedLabel()->text()));
        QCOMPARE(d.titleRowBox()->currentData().toInt(), 1);
        // Four columns and the first sample taken from 第 3 行 show that the title line and the
        // titles row are both left out of the data.
        QCOMPARE(d.table()->rowCount(), 4);
        QCOMPARE(d.fieldBox(0)->currentText(), QString("员工编号"));
        QCOMPARE(d.table()->horizontalHeaderItem(3)->text(), QString("第 3 行"));

        // Taking the G1 row as titles rereads the sheet once with row 2. The former titles row
        // then appears among the rows left out, and samples start at 第 4 行.
        d.titleRowBox()->setCurrentIndex(d.titleRowBox()->findData(2));
        QCOMPARE(reread, QList<int>{2});
        QCOMPARE(d.table()->item(0, 1)->text(), QString("G1"));
        QVERIFY2(d.skippedLabel()->text().contains("第 2 行：工号"), qPrintable(d.skippedLabel()->text()));
        QCOMPARE(d.table()->horizontalHeaderItem(3)->text(), QString("第 4 行"));

        // Going back to row 1 restores both the title row and the matched fields.
        d.titleRowBox()->setCurrentIndex(d.titleRowBox()->findData(1));
        QCOMPARE(d.columns().titleRow, 1);
        QCOMPARE(d.columns().fields, (QStringList{"员工编号", "姓名", "隶属部门", "性别"}));
    }

    // The file dialog opens on every kind the import reads.
    void fileDialogShowsEveryKind() {
        auto* rec = new FilterRecorder;
        // setHandler takes ownership of rec and returns the previous handler. Putting that one
        // back destroys rec, so the filter is copied before the swap.
        auto previous = Dialogs::setHandler(std::unique_ptr<Dialogs::Handler>(rec));
        exchange::importWorkbook(nullptr);
        const QString filter = rec->filter;
        Dialogs::setHandler(std::move(previous));
        QCOMPARE(filter.split(";;").first(), QString("表格文件(*.xls *.xlsx *.txt)"));
        QVERIFY(filter.contains("(*.xlsx)"));
    }

    // The departments the sheet names and the tree lacks: made under the company (Yes) or under the
    // node picked (No), everyone filed; or left (Cancel), and the message names them with their counts.
    void departmentsMadeForTheImport_data() {
        // answer is the recorded reply to the question about missing departments: 1 is Yes, 0 is
        // No and -1 is Cancel. Each expected text is nodeid/nodename/parentid/layer/icoindex.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("made");
        QTest::newRow("under the company")
            << 1 << QStringList{"000_002/生产部/000/1/2", "000_003/质检部/000/1/2"};
        QTest::newRow("under a node picked")
            << 0 << QStringList{"000_001_001/生产部/000_001/2/3", "000_001_002/质检部/000_001/2/3"};
        QTest::newRow("not made") << -1 << QStringList{};
    }
    void departmentsMadeForTheImport() {
        QFETCH(int, answer);
        QFETCH(QStringList, made);
        // 总部 gives the picker a node to choose, and it takes 000_001, so departments made under
        // the company get 000_002 and 000_003.
        data::database().exec("insert into tb1 (nodeid, nodename, parentid, layer, icoindex) "
                              "values ('000_001', '总部', '000', '1', 2)");
        writeRows(path("roster.xls"), kRoster);
        Dialogs::ScopedRecorder rec;
        rec->fileNames << path("roster.xls");
        rec->answers << answer;
        whenColumnsShown([](exchange::ImportColumnsDialog* d) { d->okButton()->click(); });
        // For No a second modal, the parent picker, is answered by its own polling timer choosing
        // 总部. QVERIFY inside the lambda only returns from the lambda.
        if (answer == 0) {
            auto* timer = new QTimer;
            QObject::connect(timer, &QTimer::timeout, [timer] {
                auto* picker = qobject_cast<records::ParentPicker*>(QApplication::activeModalWidget());
                if (!picker || !picker->isVisible()) return;
                timer->stop();
                timer->deleteLater();
                QTreeWidgetItem* node = picker->tree()->findNode("000_001");
                QVERIFY(node);
                picker->tree()->setCurrentItem(node);
                picker->okButton()->click();
            });
            timer->start(10);
        }
        exchange::importWorkbook(nullptr);
        // 生产部 counts G1 and G3 and 质检部 counts G2. The empty row imports nothing, so four employees
        // result: E1 plus three.
        QCOMPARE(rec->shown.size(), 3); // the file, the question, the closing message
        QVERIFY2(rec->shown[1].text.contains("生产部（2 人）、质检部（1 人）"),
                 qPrintable(rec->shown[1].text));
        QCOMPARE(employees(), 4);

        QStringList tree;
        // Comparing the texts with > '000_001' skips the root and 总部, leaving only the nodes this
        // import made.
        auto st = data::database().prepare("select nodeid, nodename, parentid, layer, icoindex from tb1 "
                                           "where nodeid > '000_001' order by nodeid");
        while (st->step())
            tree << QStringList{st->textValue(0), st->textValue(1), st->textValue(2), st->textValue(3),
                                st->textValue(4)}
                        .join('/');
        QCOMPARE(tree, made);
        const QString text = rec->shown[2].text;
        // An employee counts as unfiled when its nodeid is null or empty.
        const int unfiled =
            data::database()
                .scalar(
                    "select count(*) from FileData where 员工编号 like 'G%' and coalesce(nodeid, '') = ''")
                .toInt();
        if (made.isEmpty()) {
            QCOMPARE(unfiled, 3);
            QVERIFY2(text.contains("部门树中没有这些部门") && text.contains("生产部（2 人）、质检部（1 人）"),
                     qPrintable(text));
        } else {
            QCOMPARE(unfiled, 0);
            // G3 is in 生产部, whose new node comes first in the expected list.
            QCOMPARE(data::database().scalar("select nodeid from FileData where 员工编号 = 'G3'").toString(),
                     made[0].section('/', 0, 0));
            QVERIFY2(text.contains("新建了 2 个部门"), qPrintable(text));
        }
        // The closing message names departments and counts, never single employees.
        QVERIFY2(!text.contains("G1") && !text.contains("赵一"), qPrintable(text));
    }

    void importShowsOneMessageAndRefreshes() {
        {
            // Row 0 has N1 with 公司 in the third column. Row 1 has only N2, so N2 names no
            // department.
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
        // The import must leave the process's working directory where it was.
        QCOMPARE(QDir::currentPath(), cwd);
        QCOMPARE(rec->shown.size(), 2);
        QCOMPARE(rec->shown[0].kind, QString("open"));
        QCOMPARE(rec->shown[0].title, QString("请选择打开文件"));
        QCOMPARE(rec->shown[1].title, QString("提示"));
        QVERIFY2(rec->shown[1].text.startsWith("成功导入 2 条记录。"), qPrintable(rec->shown[1].text));
        QVERIFY(rec->shown[1].text.contains("N2")); // no department named: not filed
        QCOMPARE(employees(), 3);
        // File_Table1 shows the new rows without being reopened, and N1 is filed under node 000
        // for 公司.
        QCOMPARE(DM->File_Table1.recordCount(), 3);
        QVERIFY(DM->File_Table1.locate("员工编号", "N1"));
        QCOMPARE(DM->File_Table1.fieldByName("nodeid").asString(), QString("000"));

        // The same file again: both numbers are taken now; nothing goes in and the box says why.
        rec->shown.clear();
        rec->fileNames << path("two.xls");
        exchange::importWorkbook(nullptr);
        QCOMPARE(rec->shown.size(), 2);
        QCOMPARE(rec->shown[1].title, QString("错误"));
        // Both numbers are now taken. The error names each with its sheet row, and nothing is
        // written.
        QVERIFY2(rec->shown[1].text.contains("N1：第 1 行；N2：第 2 行"), qPrintable(rec->shown[1].text));
        QCOMPARE(employees(), 3);

        // Cancelled: nothing but the dialog.
        rec->shown.clear();
        // No file name is queued, so the open dialog returns nothing and nothing else is shown.
        exchange::importWorkbook(nullptr);
        QCOMPARE(rec->shown.size(), 1);
    }

    // A row without a number, or no row at all, is refused in the error box, never told as a success.
    void refusedImportsAreNoSuccess_data() {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("says");
        // The blank number is in zero-based row 2, which the message calls 第 3 行.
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
        // The refusal also keeps out the valid rows N1, N2 and N4, so the count stays at E1 alone.
        QCOMPARE(employees(), 1);
        QCOMPARE(DM->File_Table1.recordCount(), 1);
    }

    void unreadableFileNamesIt() {
        // The file has an .xls name but holds plain text. The error gives its path with native
        // separators.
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
        // The first answer refers to the confirmation question; 0 stops the export after that
        // question alone.
        rec->answers << 0; // No: nothing else happens
        exchange::exportText(nullptr);
        QCOMPARE(rec->texts(), QStringList{"确认导出Excel文件!"});

        rec->shown.clear();
        // Yes, with no file name queued, cancels the save dialog, so the question and the dialog
        // are all that is shown.
        rec->answers << 1;
        exchange::exportText(nullptr); // the save dialog cancelled: nothing written, nothing shown
        QCOMPARE(rec->shown.size(), 2);
        QCOMPARE(rec->shown[1].title, QString("请选择存储文件"));

        rec->shown.clear();
        rec->answers << 1;
        // A name typed without an extension is saved with .xls added.
        rec->fileNames << path("all"); // no extension typed: .xls
        exchange::exportText(nullptr);
        QCOMPARE(rec->shown.last().text, QString("成功导出！"));
        QVERIFY(QFile::exists(path("all.xls")));
        QCOMPARE(QDir::currentPath(), cwd);

        rec->shown.clear();
        rec->answers << 1;
        // A folder that does not exist makes the write fail, and the failure is shown in the error
        // box.
        rec->fileNames << path("missing/dir/x.xls");
        exchange::exportText(nullptr);
        QVERIFY2(rec->shown.last().text.startsWith("导出数据异常无法写入文件"),
                 qPrintable(rec->shown.last().text));
        QCOMPARE(rec->shown.last().title, QString("错误"));
    }
};

QTEST_MAIN(TestExchangeCommands)
#include "test_exchangecommands.moc"
