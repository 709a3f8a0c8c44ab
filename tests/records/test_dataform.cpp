/*
 * Drives the employee record form TData_Frm the way the records centre opens it, and checks both
 * the shared employee table's fields and what FileData in the database holds. initTestCase clears
 * the program's data and text folders, builds the data modules, registers the form, fixes
 * records::today at 2018-06-15 and writes the list files. Before each test, init refills FileData
 * with five employees, E001 to E005, and reopens the table. cleanup deletes the form and cancels
 * any pending edit. Dialogs are not shown but recorded by Dialogs::ScopedRecorder: its answers and
 * file names are queued before the action that asks for them, and its shown list is read
 * afterwards. A form is opened by putting the table into append or edit state and setting
 * IsNewRecord before records::openRecordForm.
 */
#include "accessnames.h"
#include "app/startup.h"
#include "data/datamodules.h"
#include "data/server.h"
#include "exchange/commands.h"
#include "image/fixtures.h"
#include "platform/text/appdirs.h"
#include "platform/text/listfile.h"
#include "platform/ui/conflictdialog.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "records/dataform.h"
#include "records/subrecordpage.h"
#include "records/workresume.h"
#include "serverrestart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Runs `answer` on the conflict dialog once it is shown (it is modal: the save waits on it).
void whenConflictShown(const std::function<void(dbui::ConflictDialog*)>& answer) {
    // The timer has no parent and deletes itself with deleteLater once it has answered. It polls
    // because the save blocks inside the modal dialog, and its ticks are served by that dialog's
    // event loop.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        auto* dialog = qobject_cast<dbui::ConflictDialog*>(QApplication::activeModalWidget());
        // Ticks before the conflict dialog is the visible active modal widget do nothing, so
        // answer runs only when there is a dialog to answer.
        if (!dialog || !dialog->isVisible()) return;
        // Stopped before answering so answer runs once, even though answering spins the event loop
        // again.
        timer->stop();
        timer->deleteLater();
        answer(dialog);
    });
    // Polled every 10 ms.
    timer->start(10);
}

// A cell with no item gives an empty string, so each row keeps one entry per column and compares
// positionally.
QStringList rowTexts(const QTableWidget* t, int row) {
    QStringList out;
    for (int c = 0; c < t->columnCount(); ++c)
        out << (t->item(row, c) ? t->item(row, c)->text() : QString());
    return out;
}

} // namespace

// The employee record form driven as the records centre hands it an employee, over a private
// program folder beside the test binary.
class DataFormTest : public QObject {
    Q_OBJECT
    QTemporaryDir files;
    // A QPointer turns null when the form deletes itself, which is why closed-window checks read
    // !form || !form->isVisible().
    QPointer<TData_Frm> form;

    // The shared employee table the form is bound to; typing changes its fields at once, and
    // FileData changes only when it posts.
    db::Table& table() { return DM->File_Table1; }
    // Reads FileData directly, bypassing the table, so it shows only what has been posted. The
    // field name is spliced in, quoted, because it is an identifier.
    QVariant stored(const QString& no, const QString& field) {
        return data::database().scalar(
            QStringLiteral("select \"%1\" from FileData where 员工编号=:n").arg(field), {{"n", no}});
    }
    // Every column of the employee's row, as the file holds it.
    QVariantList storedRow(const QString& no) {
        // Returns an empty list when no row has that number; otherwise every column of the first
        // matching row.
        auto st = data::database().prepare("select * from FileData where 员工编号=:n", {{"n", no}});
        QVariantList row;
        if (st->step())
            for (int i = 0; i < st->columnCount(); ++i)
                row << st->value(i);
        return row;
    }
    int countOf(const QString& no) {
        return data::database()
            .scalar("select count(*) from FileData where 员工编号=:n", {{"n", no}})
            .toInt();
    }
    // Every employee gets nodeid '000_001'. 职位类别 stays null unless a kind is given, and
    // openExisting sets a category view only when it is not null.
    void addEmployee(const QString& no, const QString& name, const QString& dept, const QVariant& kind = {}) {
        data::database().exec(
            "insert into FileData (员工编号, 姓名, 隶属部门, nodeid, 职位类别) values (:a, :b, :c, "
            "'000_001', :k)",
            {{"a", no}, {"b", name}, {"c", dept}, {"k", kind}});
    }
    // Another copy of the program on the same database.
    static void openOther(db::Database& other) {
        // A second connection, to the server when the program runs on one, otherwise to the same
        // database file, so its writes arrive as another user's.
        if (!data::server().isEmpty())
            other.openServer(data::server());
        else
            other.open(data::database().path());
    }
    // Department and nodeid are set on the appended row before the form opens, so the new employee
    // already shows them. IsNewRecord must be set before openRecordForm reads it.
    TData_Frm* openNew() {
        table().append();
        table().fieldByName("隶属部门").setAsString("销售部");
        table().fieldByName("nodeid").setAsString("000_001");
        IsNewRecord = 1;
        form = qobject_cast<TData_Frm*>(records::openRecordForm(nullptr));
        return form;
    }
    // Locates by any column (everyControlBound finds its row by parentid) and returns nullptr when
    // nothing matches, so the caller's QVERIFY fails there. The table goes into edit state before
    // the form opens, and the stored category, e.g. 2 for E002, picks the form's view as the
    // records centre would.
    TData_Frm* openExisting(const QString& no, const QString& by = QStringLiteral("员工编号")) {
        if (!table().locate(by, no)) return nullptr;
        table().edit();
        IsNewRecord = 0;
        form = qobject_cast<TData_Frm*>(records::openRecordForm(nullptr));
        db::Field& kind = table().fieldByName("职位类别");
        if (!kind.isNull()) records::setCategoryView(form, int(kind.asInteger()));
        return form;
    }
    // Writes the bytes into the temporary folder and returns the path to queue as the recorder's
    // chosen file.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = files.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // QTest::keyClicks only types Latin-1.
    static void type(QWidget* w, const QString& text) {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    static QByteArray jpeg() { return QByteArray(reinterpret_cast<const char*>(fx_rgb_jpg), fx_rgb_jpg_len); }
    // Any other widget type yields a placeholder, so a comparison fails and names the problem
    // instead of comparing an empty string.
    static QString shownText(QWidget* w) {
        if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
        if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
        if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText();
        if (auto* d = qobject_cast<dbui::DBDateEdit*>(w)) return d->text();
        return QStringLiteral("<unknown control>");
    }

  private slots:
    void initTestCase() {
        // The folders are removed before the data modules are built, so startup runs on empty
        // folders. It must show nothing, or the recorder's texts are printed as the failure.
        QDir(text::dataDir()).removeRecursively();
        QDir(text::txtDir()).removeRecursively();
        Dialogs::ScopedRecorder rec;
        app::createDataModules();
        QVERIFY2(rec->shown.isEmpty(), qPrintable(rec->texts().join('\n')));
        records::registerRecordForm();
        // Service years are counted from this fixed day, not from the clock; e.g. a work start
        // picked in 1998 gives 2018 − 1998 = 20.
        records::today = [] { return QDate(2018, 6, 15); };
        // Mz.txt feeds DBMZ. Zzlb.txt, Lzlb.txt and Sylb.txt feed DBLb in category views 0, 1 and
        // 2, as categoryViews checks.
        text::writeList("Mz.txt", {"汉族", "回族"});
        text::writeList("Zzlb.txt", {"正式员工", "合同工"});
        text::writeList("Lzlb.txt", {"辞职", "辞退"});
        text::writeList("Sylb.txt", {"试用人员"});
    }

    // E001 and E003 share a name, which sameDepartmentListedOnce needs. E002 alone has a category
    // (2). E005 alone is in another department.
    void init() {
        data::database().exec("delete from FileData");
        addEmployee("E001", "张三", "销售部");
        addEmployee("E002", "李四", "销售部", 2);
        addEmployee("E003", "张三", "销售部");
        addEmployee("E004", "王五", "销售部");
        addEmployee("E005", "赵六", "财务部");
        // Closing and reopening makes the table load the rows just inserted.
        table().close();
        table().open();
        IsNewRecord = 0;
    }

    void cleanup() {
        // Deleting a null QPointer's data is a no-op, for tests whose form already closed.
        // Deferred deletes are flushed so nothing the form scheduled outlives the test.
        delete form.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A pending append or edit is dropped so the next init starts from a table that is not
        // editing.
        if (table().isActive()) table().cancel();
        // The hook is cleared because reloadsWhenTheRecordMoves captures a local list in it.
        records::openSubRecords = nullptr;
    }

    void layoutAndLists() {
        Dialogs::ScopedRecorder rec;
        QVERIFY(openNew());
        QVERIFY2(rec->shown.isEmpty(), qPrintable(rec->texts().join('\n')));
        QCOMPARE(form->windowTitle(), QString("员工记录"));
        QStringList tabs;
        for (int i = 0; i < form->PageControl1->count(); ++i)
            tabs << form->PageControl1->tabText(i);
        QCOMPARE(tabs, QStringList({"基本档案", "补充信息", "工作简历", "社会关系", "培训记录", "奖惩管理",
                                    "考评记录", "部门调动", "职务变更"}));
        // The form opens on its first tab.
        QCOMPARE(form->PageControl1->currentWidget(), form->TabSheet1);
        // Pages TabSheet3 to TabSheet9 sit at tab indexes 2 to 8, in that order.
        for (int i = 3; i <= 9; ++i)
            QVERIFY(form->findChild<QWidget*>(QStringLiteral("TabSheet%1").arg(i)) ==
                    form->PageControl1->widget(i - 1));
        // The new employee already shows its department; no category is picked or offered.
        QCOMPARE(form->DBLSBM1->text(), QString("销售部"));
        // No category is picked and no category list is loaded until a view is set, so DBLb is
        // empty while DBMZ holds the two entries written to Mz.txt.
        QCOMPARE(form->ComboBox2->currentIndex(), -1);
        QCOMPARE(form->DBLb->count(), 0);
        QCOMPARE(form->DBMZ->count(), 2);
        QCOMPARE(form->DBMZ->itemText(1), QString("回族"));
        QVERIFY(form->CheckBox1->isChecked() && form->CheckBox2->isChecked());
    }

    // Pairs each control's object name with the FileData field it must show and write.
    void everyControlBound_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("field");
        const QList<QPair<const char*, const char*>> binds = {{"DBBH", "员工编号"},
                                                              {"DBXM", "姓名"},
                                                              {"DBLSBM1", "隶属部门"},
                                                              {"DBCXB", "性别"},
                                                              {"DBMZ", "民族"},
                                                              {"DBGJ", "籍贯"},
                                                              {"DBCSNL", "出生年月"},
                                                              {"DBHYZK", "婚姻状况"},
                                                              {"DBZZMM", "政治面貌"},
                                                              {"DBHKXZ", "户口性质"},
                                                              {"Edt_ID", "身份证号"},
                                                              {"DBMHK", "户口"},
                                                              {"DBMDZ", "地址"},
                                                              {"DBDH", "电话"},
                                                              {"DBYB", "邮编"},
                                                              {"DBDZYJ", "电子邮件"},
                                                              {"DBXL", "学历"},
                                                              {"DBZY", "专业"},
                                                              {"DBMBYYX", "毕业院校"},
                                                              {"DBZH", "职务"},
                                                              {"DBZC", "职称"},
                                                              {"DBXZJB", "行政级别"},
                                                              {"DBDLSB", "电脑水平"},
                                                              {"DBHHHZ", "外语语种"},
                                                              {"DBHHSB", "外语水平"},
                                                              {"DBHSGZ", "何时工作"},
                                                              {"DBEGL", "工龄"},
                                                              {"DBLb", "在职类别"},
                                                              {"DBMTC", "特长"},
                                                              {"DBMBZ", "备注说明"},
                                                              {"DBLBDHEQ", "入本单位日期"},
                                                              {"DBEDHGL", "本单位工龄"},
                                                              {"DBLZRQ", "离职日期"},
                                                              {"DBHTQDRQ", "合同签定日期"},
                                                              {"DBHTZZRQ", "合同终止日期"},
                                                              {"DBSBH", "社保号"},
                                                              {"DBJYZH", "就业证号"},
                                                              {"DBYBZH", "医保证号"},
                                                              {"DBZZZH", "暂住证号"},
                                                              {"DBYHMC", "银行名称"},
                                                              {"DBYHKH", "银行卡号"},
                                                              {"DBGZDJ", "工资等级"},
                                                              {"DBXX", "血型"},
                                                              {"DBSG", "身高"},
                                                              {"DBTZ", "体重"},
                                                              {"DBSL", "视力"},
                                                              {"DBZZ", "驾照"},
                                                              {"DBHZ", "护照"},
                                                              {"DBMGNJL", "个人简历"}};
        for (const auto& b : binds)
            QTest::newRow(b.first) << QString(b.first) << QString::fromUtf8(b.second);
    }
    void everyControlBound() {
        QFETCH(QString, control);
        QFETCH(QString, field);
        // Puts "值" plus the field's name into that field of E004 and marks the row with
        // parentid='bound', so openExisting finds it by parentid whatever field is being tested.
        data::database().exec(
            QStringLiteral("update FileData set parentid='bound', \"%1\"='值%1' where 员工编号='E004'")
                .arg(field));
        // Refreshed so the table sees the update made behind it.
        table().refresh();
        QVERIFY(openExisting("bound", "parentid"));
        QWidget* w = form->findChild<QWidget*>(control);
        QVERIFY(w);
        QCOMPARE(shownText(w), "值" + field);
        // Typing at the end of the text goes into the record.
        QWidget* typeInto = w;
        if (auto* c = qobject_cast<QComboBox*>(w)) typeInto = c->lineEdit();
        if (auto* d = qobject_cast<dbui::DBDateEdit*>(w)) typeInto = d->lineEdit();
        if (auto* e = qobject_cast<QLineEdit*>(typeInto)) e->end(false);
        if (auto* m = qobject_cast<QPlainTextEdit*>(typeInto)) m->moveCursor(QTextCursor::End);
        QTest::keyClicks(typeInto, "Z");
        // The field changes while typing, without a post.
        QCOMPARE(table().fieldByName(field).asString(), "值" + field + "Z");
    }

    void datePickWritesText() {
        QVERIFY(openExisting("E001"));
        // With the field empty, the calendar starts on the real current date, not records::today;
        // once a date is picked, it starts there.
        QCOMPARE(form->DBCSNL->initialDate(), QDate::currentDate());
        form->DBCSNL->pickDate(QDate(2018, 8, 28));
        // A picked date is written as yyyy-MM-dd text.
        QCOMPARE(table().fieldByName("出生年月").asString(), QString("2018-08-28"));
        QCOMPARE(form->DBCSNL->initialDate(), QDate(2018, 8, 28));
        table().post();
        QCOMPARE(stored("E001", "出生年月").toString(), QString("2018-08-28"));
    }

    // Years count from 2018, the year of records::today; month and day play no part, so 1998-07-01
    // gives 20 though July is after June 15, 2017-12-31 gives 1 and 2020 gives −2. A company start
    // of 2007 gives 11 years against a total of 10, which brings the complaint; an empty total
    // brings none. Unticking the check box leaves the years empty.
    void serviceYears_data() {
        QTest::addColumn<bool>("companyCalendar");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QDate>("picked");
        QTest::addColumn<QString>("wantTotal");
        QTest::addColumn<QString>("wantCompany");
        QTest::addColumn<bool>("complaint");
        QTest::addColumn<bool>("typed"); // typed into the box and left, instead of picked
        QTest::newRow("1998 work start") << false << true << "" << QDate(1998, 7, 1) << "20"
                                         << "" << false << false;
        QTest::newRow("not ticked: date only") << false << false << "" << QDate(1998, 7, 1) << ""
                                               << "" << false << false;
        QTest::newRow("december last year") << false << true << "" << QDate(2017, 12, 31) << "1"
                                            << "" << false << false;
        QTest::newRow("later year") << false << true << "" << QDate(2020, 1, 1) << "-2"
                                    << "" << false << false;
        QTest::newRow("9 of 10 years") << true << true << "10" << QDate(2009, 3, 1) << "10"
                                       << "9" << false << false;
        QTest::newRow("11 of 10 years") << true << true << "10" << QDate(2007, 3, 1) << "10"
                                        << "11" << true << false;
        QTest::newRow("10 of 10 years") << true << true << "10" << QDate(2008, 12, 31) << "10"
                                        << "10" << false << false;
        QTest::newRow("total empty") << true << true << "" << QDate(2007, 3, 1) << ""
                                     << "11" << false << false;
        QTest::newRow("company not ticked") << true << false << "10" << QDate(2007, 3, 1) << "10"
                                            << "" << false << false;
        QTest::newRow("typed work start") << false << true << "" << QDate(1998, 7, 1) << "20"
                                          << "" << false << true;
        QTest::newRow("typed, not ticked") << false << false << "" << QDate(1998, 7, 1) << ""
                                           << "" << false << true;
        QTest::newRow("typed 11 of 10 years") << true << true << "10" << QDate(2007, 3, 1) << "10"
                                              << "11" << true << true;
    }

    void serviceYears() {
        QFETCH(bool, companyCalendar);
        QFETCH(bool, ticked);
        QFETCH(QString, total);
        QFETCH(QDate, picked);
        QFETCH(QString, wantTotal);
        QFETCH(QString, wantCompany);
        QFETCH(bool, complaint);
        QFETCH(bool, typed);
        // The stored 工龄 plays the part of the total the company years are checked against.
        data::database().exec("update FileData set 工龄=:t where 员工编号='E001'", {{"t", total}});
        table().refresh();
        QVERIFY(openExisting("E001"));
        Dialogs::ScopedRecorder rec;
        (companyCalendar ? form->CheckBox2 : form->CheckBox1)->setChecked(ticked);
        dbui::DBDateEdit* box = companyCalendar ? form->DBLBDHEQ : form->DBHSGZ;
        // Typing the date, selecting over the old text, and then leaving the box must give the
        // same fields as picking it in the calendar.
        if (typed) {
            QLineEdit* edit = box->lineEdit();
            edit->setFocus();
            edit->selectAll();
            type(edit, picked.toString("yyyy-MM-dd"));
            emit edit->editingFinished(); // the box is left
        } else {
            box->pickDate(picked);
        }
        const QString dateField = companyCalendar ? "入本单位日期" : "何时工作";
        QCOMPARE(table().fieldByName(dateField).asString(), picked.toString("yyyy-MM-dd"));
        QCOMPARE(table().fieldByName("工龄").asString(), wantTotal);
        QCOMPARE(table().fieldByName("本单位工龄").asString(), wantCompany);
        // Only 11 company years against a total of 10 complain; equal years (10 of 10) and an
        // empty total do not.
        if (complaint) {
            QCOMPARE(rec->shown.size(), 1);
            QCOMPARE(rec->shown[0].text, QString("本单位工龄不能大于工龄"));
            QCOMPARE(rec->shown[0].title, QString("错误"));
            QCOMPARE(rec->shown[0].icon, Dialogs::Icon::Error);
        } else {
            QVERIFY2(rec->shown.isEmpty(), qPrintable(rec->texts().join('\n')));
        }
    }

    // Each view sets the combo text, the field DBLb binds, DBLb's items from its list file, and
    // the two calendar labels with the fields those calendars bind.
    void categoryViews_data() {
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("label10");
        QTest::addColumn<QString>("label11");
        QTest::newRow("in service") << 0 << "在职类别"
                                    << "在职类别" << QStringList{"正式员工", "合同工"} << "入本单位日期"
                                    << "离职日期";
        QTest::newRow("departed") << 1 << "离职类别"
                                  << "离职类别" << QStringList{"辞职", "辞退"} << "入本单位日期"
                                  << "离职日期";
        QTest::newRow("probation") << 2 << "试用类别"
                                   << "试用类别" << QStringList{"试用人员"} << "开始试用日期"
                                   << "终止试用日期";
    }
    void categoryViews() {
        QFETCH(int, view);
        QFETCH(QString, item);
        QFETCH(QString, field);
        QFETCH(QStringList, items);
        QFETCH(QString, label10);
        QFETCH(QString, label11);
        QVERIFY(openExisting("E001"));
        records::setCategoryView(form, view);
        QCOMPARE(form->ComboBox2->currentText(), item);
        QCOMPARE(form->DBLb->dataField(), field);
        QStringList shown;
        for (int i = 0; i < form->DBLb->count(); ++i)
            shown << form->DBLb->itemText(i);
        QCOMPARE(shown, items);
        QCOMPARE(form->Label10->text(), label10);
        QCOMPARE(form->Label11->text(), label11);
        // The two calendars are rebound to the fields their labels name, e.g. 开始试用日期 and 终止试用日期 in
        // the probation view.
        QCOMPARE(form->DBLBDHEQ->dataField(), label10);
        QCOMPARE(form->DBLZRQ->dataField(), label11);
        // Setting the view writes nothing.
        QVERIFY(stored("E001", "职位类别").isNull());
    }

    // The pick goes into the record, written by "保存" with the rest.
    void categoryPickSavedWithTheRecord() {
        QVERIFY(openExisting("E001"));
        // Cleared first, so typing replaces the name instead of appending to it.
        form->DBXM->setText("");
        type(form->DBXM, "张三丰");
        // setCurrentIndex does not emit activated, so the signal is emitted by hand as a clerk's
        // pick would.
        form->ComboBox2->setCurrentIndex(2);
        emit form->ComboBox2->activated(2);
        // Neither the pick nor the typed name has reached FileData yet; both wait in the table.
        QVERIFY(stored("E001", "职位类别").isNull());
        QCOMPARE(stored("E001", "姓名").toString(), QString("张三"));
        QCOMPARE(table().fieldByName("职位类别").asInteger(), 2);
        QCOMPARE(form->DBLb->dataField(), QString("试用类别"));
        // Probation dates: the first calendar writes 开始试用日期 and counts no service years.
        form->DBLBDHEQ->pickDate(QDate(2018, 1, 2));
        form->DBLZRQ->pickDate(QDate(2018, 4, 2));
        QCOMPARE(table().fieldByName("开始试用日期").asString(), QString("2018-01-02"));
        QCOMPARE(table().fieldByName("终止试用日期").asString(), QString("2018-04-02"));
        QVERIFY(table().fieldByName("入本单位日期").isNull());
        QVERIFY(table().fieldByName("本单位工龄").isNull());
        QVERIFY(table().fieldByName("离职日期").isNull());
        QTest::mouseClick(form->SavBtn, Qt::LeftButton);
        QCOMPARE(stored("E001", "职位类别").toInt(), 2);
        QCOMPARE(stored("E001", "姓名").toString(), QString("张三丰"));
        QCOMPARE(stored("E001", "开始试用日期").toString(), QString("2018-01-02"));
    }

    // A 5×3 red PNG is built in memory; the jpg rows use the fixture's bytes, and every row
    // expects a 5×3 picture back. jpegCommand picks the form's Test action instead of I1.
    void photoImport_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("jpegCommand");
        QImage red(5, 3, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        QTest::newRow("I: .jpg") << "a.jpg" << jpeg() << false;
        QTest::newRow("I: .JPG") << "b.JPG" << jpeg() << false;
        QTest::newRow("I: .jpeg") << "c.jpeg" << jpeg() << false;
        QTest::newRow("I: .JPEG") << "c2.JPEG" << jpeg() << false;
        QTest::newRow("I: .png") << "c3.png" << png << false;
        QTest::newRow("J: .jpeg") << "d.jpeg" << jpeg() << true;
        QTest::newRow("J: .JPG") << "e.JPG" << jpeg() << true;
    }
    void photoImport() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, jpegCommand);
        QVERIFY(openExisting("E001"));
        Dialogs::ScopedRecorder rec;
        // The file name is queued before the action runs, because the open dialog is answered by
        // the recorder.
        rec->fileNames << writeFile(fileName, bytes);
        (jpegCommand ? form->Test : form->I1)->trigger();
        // Only the open dialog was shown, with no error or notice.
        QVERIFY2(rec->texts().size() == 1, qPrintable(rec->texts().join('\n'))); // only the open dialog
        QCOMPARE(rec->shown[0].title, QString("请选择打开文件"));
        QVERIFY(form->DBImage1->hasPicture());
        // In the record, not yet in the file.
        QCOMPARE(table().state(), db::DatasetState::Edit);
        // Whatever the file's type, the field holds BMP bytes ("BM" header) in the table, and
        // FileData has nothing until "保存".
        QVERIFY(table().fieldByName("照片").asBytes().startsWith("BM"));
        QVERIFY(stored("E001", "照片").isNull());
        QTest::mouseClick(form->SavBtn, Qt::LeftButton);
        const QByteArray photo = this->stored("E001", "照片").toByteArray();
        QVERIFY(photo.startsWith("BM"));
        QImage img;
        QVERIFY(img.loadFromData(photo, "BMP"));
        QCOMPARE(img.size(), QSize(5, 3));
    }

    // A photo of 6000 x 4000 pixels is stored at 2400 x 1600, and the clerk is told.
    void largePhotoScaledAndTold() {
        QVERIFY(openExisting("E001"));
        QImage big(6000, 4000, QImage::Format_RGB32);
        big.fill(Qt::darkGreen);
        const QString path = files.filePath("big.JPG");
        QVERIFY(big.save(path, "JPG"));
        Dialogs::ScopedRecorder rec;
        rec->fileNames << path;
        form->I1->trigger();
        // Two texts: the open dialog, then the notice.
        QCOMPARE(rec->texts().size(), 2);
        QCOMPARE(rec->shown[1].title, QString("提示"));
        QCOMPARE(rec->shown[1].text, QString("图片为 6000×4000 像素，已按比例缩小为 2400×1600 像素后保存。"));
        QTest::mouseClick(form->SavBtn, Qt::LeftButton);
        QImage back;
        QVERIFY(back.loadFromData(stored("E001", "照片").toByteArray(), "BMP"));
        QCOMPARE(back.size(), QSize(2400, 1600));
    }

    void photoBmpAndDelete() {
        QVERIFY(openExisting("E001"));
        Dialogs::ScopedRecorder rec;
        QImage img(7, 4, QImage::Format_RGB32);
        img.fill(Qt::green);
        // The mixed-case ".Bmp" extension is accepted like the others.
        const QString bmp = files.filePath("p.Bmp");
        QVERIFY(img.save(bmp, "BMP"));
        rec->fileNames << bmp;
        form->I1->trigger();
        QTest::mouseClick(form->SavBtn, Qt::LeftButton);
        QImage back;
        QVERIFY(back.loadFromData(stored("E001", "照片").toByteArray(), "BMP"));
        QCOMPARE(back.size(), QSize(7, 4));
        // Closes the form and drops any edit, so the next open reads the saved photo from
        // FileData.
        cleanup();
        QVERIFY(openExisting("E001"));
        form->N2->trigger();
        QVERIFY(!form->DBImage1->hasPicture());
        // N2 has cleared the picture in the form only; FileData keeps it until "保存".
        QVERIFY(!stored("E001", "照片").isNull());
        QTest::mouseClick(form->SavBtn, Qt::LeftButton);
        QVERIFY(stored("E001", "照片").isNull());
    }

    // A photo imported or deleted, or a category picked, waits in the record with what was typed:
    // "退出" asks, and "是" leaves the stored employee exactly as it was.
    void photoOrCategoryDropped_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("import photo") << "I";
        QTest::newRow("import jpeg") << "J";
        QTest::newRow("delete photo") << "D";
        QTest::newRow("category pick") << "category";
    }
    void photoOrCategoryDropped() {
        QFETCH(QString, action);
        // The old photo bytes hold a NUL, so a length of 11 is given; comparing them afterwards
        // checks every byte, not a string cut at the NUL.
        data::database().exec("update FileData set 照片=:p, 地址='旧地址' where 员工编号='E003'",
                              {{"p", QByteArray("BMold\0photo", 11)}});
        table().refresh();
        // The whole stored row before any change, compared in full after each step.
        const QVariantList before = storedRow("E003");
        QVERIFY(openExisting("E003"));
        QTRY_VERIFY(form->isVisible());
        form->DBMDZ->setPlainText("");
        type(form->DBMDZ, "新地址");
        Dialogs::ScopedRecorder rec;
        if (action == "I" || action == "J") {
            QImage img(2400, 2400, QImage::Format_RGB32);
            img.fill(Qt::blue);
            const QString path = files.filePath("large.jpg");
            QVERIFY(img.save(path, "JPG"));
            rec->fileNames << path;
            (action == "I" ? form->I1 : form->Test)->trigger();
            QVERIFY(form->DBImage1->hasPicture());
        } else if (action == "D") {
            form->N2->trigger();
            QVERIFY(!form->DBImage1->hasPicture());
        } else {
            form->ComboBox2->setCurrentIndex(1);
            emit form->ComboBox2->activated(1);
        }
        // Whichever action ran, FileData is still exactly as before; only the table holds the
        // changes.
        QCOMPARE(storedRow("E003"), before);
        QCOMPARE(table().state(), db::DatasetState::Edit);
        // Answer 1 is "是" to the question that "退出" asks.
        rec->answers << 1;
        QTest::mouseClick(form->CalBtn, Qt::LeftButton);
        QCOMPARE(rec->texts().last(), QString("放弃所做的修改吗？"));
        QVERIFY(!form || !form->isVisible());
        QCOMPARE(storedRow("E003"), before);
        // After cancelling, the table's photo is back to the old bytes, not the imported picture.
        QCOMPARE(table().fieldByName("照片").asBytes(), QByteArray("BMold\0photo", 11));
    }

    // The bytes of each row do not form a picture of the type its extension names, or name a type
    // that is not taken (gif). jpegCommand again picks Test instead of I1.
    void damagedPictureRefused_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("jpegCommand");
        QTest::newRow("jpg: text") << "bad.jpg" << QByteArray("not a picture at all") << false;
        QTest::newRow("jpg: cut short") << "cut.jpg" << jpeg().left(120) << false;
        QTest::newRow("J: bmp bytes") << "x.jpeg" << QByteArray("BM123456789012345678901234567890") << true;
        QTest::newRow("bmp: jpeg bytes") << "fake.bmp" << jpeg() << false;
        QTest::newRow("bmp: header only")
            << "short.bmp" << QByteArray("BM\x36\0\0\0\0\0\0\0\x36\0\0\0", 14) << false;
        QTest::newRow("gif: not taken") << "anim.gif" << QByteArray("GIF89a") << false;
        QTest::newRow("png: cut short") << "cut.png" << QByteArray("\x89PNG\r\n\x1a\n", 8) << false;
    }
    void damagedPictureRefused() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, jpegCommand);
        // A stored photo stays as it was.
        data::database().exec("update FileData set 照片=:p where 员工编号='E001'",
                              {{"p", QByteArray("BMold")}});
        table().refresh();
        QVERIFY(openExisting("E001"));
        Dialogs::ScopedRecorder rec;
        const QString path = writeFile(fileName, bytes);
        rec->fileNames << path;
        (jpegCommand ? form->Test : form->I1)->trigger();
        // The open dialog, then one error naming the file.
        QCOMPARE(rec->shown.size(), 2);
        QCOMPARE(rec->shown[1].title, QString("错误"));
        // The path appears with native separators, as the clerk would see it.
        QVERIFY2(rec->shown[1].text.contains(QDir::toNativeSeparators(path)), qPrintable(rec->shown[1].text));
        QCOMPARE(stored("E001", "照片").toByteArray(), QByteArray("BMold"));
        QCOMPARE(table().fieldByName("照片").asBytes(), QByteArray("BMold"));
    }

    // Blanks count as an empty number, on a new employee and on an existing one cleared down to a
    // blank.
    void saveRefusesEmptyNumber_data() {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("number");
        QTest::newRow("new, empty") << true << "";
        QTest::newRow("new, blanks") << true << "   ";
        QTest::newRow("existing, cleared") << false << " ";
    }
    void saveRefusesEmptyNumber() {
        QFETCH(bool, isNew);
        QFETCH(QString, number);
        QVERIFY(isNew ? openNew() : openExisting("E004"));
        // Cleared first, so the typed text is all the number holds.
        form->DBBH->setText("");
        type(form->DBBH, number);
        Dialogs::ScopedRecorder rec;
        QTest::mouseClick(form->SavBtn, Qt::LeftButton);
        QCOMPARE(rec->texts(), QStringList{"请输入编号"});
        QCOMPARE(rec->shown[0].icon, Dialogs::Icon::Error);
        QVERIFY(form && form->isVisible());
        // A refused save leaves the form open and the table still editing.
        QVERIFY(table().isEditing());
        // No row was added or removed, and E004 kept its number.
        QCOMPARE(data::database().scalar("select count(*) from FileData").toInt(), 5);
        QCOMPARE(countOf("E004"), 1);
    }

    void saveNewDuplicateKeepsWhatWasTyped() {
        QVERIFY(openNew());
        // E002 is already in FileData.
        type(form->DBBH, "E002");
        type(form->DBXM, "新来的");
        Dialogs::ScopedRecorder rec;
        QTest::mouseClick(form->SavBtn, Qt::LeftButton);
        QCOMPARE(rec->texts(), QStringList{"数据库中已存在"});
        QCOMPARE(rec->shown[0].title, QString("错误"));
        QVERIFY(form && form->isVisible());
        // The refused row stays in insert state with what was typed, so the clerk can correct it.
        QCOMPARE(table().state(), db::DatasetState::Insert);
        QCOMPARE(form->DBXM->text(), QString("新来的"));
        QCOMPARE(countOf("E002"), 1);
        // Corrected, it saves and the window closes.
        form->DBBH->setText("");
        type(form->DBBH, "E200");
        QTest::mouseClick(form->SavBtn, Qt::LeftButton);
        // Still one text: the successful save shows nothing more.
        QCOMPARE(rec->shown.size(), 1);
        QVERIFY(!form || !form->isVisible());
        QCOMPARE(stored("E200", "姓名").toString(), QString("新来的"));
        // The department that openNew set is saved with the row.
        QCOMPARE(stored("E200", "隶属部门").toString(), QString("销售部"));
    }

    void photoOrCategoryDoNotWriteANewEmployee_data() {
        QTest::addColumn<bool>("byPhoto");
        QTest::newRow("photo") << true;
        QTest::newRow("category pick") << false;
    }
    // Nothing of a new employee is written before "保存" has checked its number: a taken number stays
    // single whatever was picked before, and a free one is saved with the photo or category.
    void photoOrCategoryDoNotWriteANewEmployee() {
        QFETCH(bool, byPhoto);
        Dialogs::ScopedRecorder rec;
        // The same pick runs against each of the two new employees below.
        auto pick = [&] {
            if (byPhoto) {
                rec->fileNames << writeFile("new.jpg", jpeg());
                form->I1->trigger();
            } else {
                // Only the signal is emitted, without setCurrentIndex, as a clerk's pick reaches
                // the form.
                emit form->ComboBox2->activated(1);
            }
        };
        QVERIFY(openNew());
        type(form->DBBH, "E002");
        pick();
        // Picking a photo or a category did not write the new row, so E002 is still single.
        QCOMPARE(countOf("E002"), 1);
        QCOMPARE(table().state(), db::DatasetState::Insert);
        // The new row is cancelled without reaching FileData.
        QTest::mouseClick(form->CalBtn, Qt::LeftButton);
        QCOMPARE(countOf("E002"), 1);

        QVERIFY(openNew());
        type(form->DBBH, "E300");
        pick();
        // The free number is still unwritten after the pick; only "保存" writes it.
        QCOMPARE(countOf("E300"), 0);
        type(form->DBXM, "后来填的");
        QTest::mouseClick(form->SavBtn, Qt::LeftButton);
        // No duplicate message: the pick did not write the row ahead of the save's check.
        QVERIFY2(!rec->texts().contains("数据库中已存在"), qPrintable(rec->texts().join('\n')));
        QVERIFY(!form || !form->isVisible());
        QCOMPARE(countOf("E300"), 1);
        QCOMPARE(stored("E300", "姓名").toString(), QString("后来填的"));
        if (byPhoto)
            QVERIFY(!stored("E300", "照片").toByteArray().isEmpty());
        else
            QCOMPARE(stored("E300", "职位类别").toInt(), 1);
    }

    // No sub-record is written for an employee that is not in FileData: "新增" on a new employee saves
    // it first through the checks of "保存", or adds nothing.
    void subRecordOnANewEmployee() {
        // Registered so the form's tabs hold the sub-record pages and their WBtnNew button.
        records::registerSubRecordPages();
        auto workRows = [] { return data::database().scalar("select count(*) from Work").toInt(); };
        const int before = workRows();
        Dialogs::ScopedRecorder rec;
        QVERIFY(openNew());
        type(form->DBBH, "E002");
        auto* add = form->findChild<QPushButton*>("WBtnNew");
        QVERIFY(add);
        // Answer 0 declines the question: nothing is saved, and no Work row is begun.
        rec->answers << 0; // not now
        add->click();
        QCOMPARE(rec->shown.size(), 1);
        QCOMPARE(rec->shown[0].kind, QString("question"));
        QCOMPARE(table().state(), db::DatasetState::Insert);
        QVERIFY(DM->work_Query1.state() != db::DatasetState::Insert);
        // Answer 1 saves first, through the checks of "保存"; E002 is taken, so the save is refused
        // and the work résumé form is not opened.
        rec->answers << 1; // save first: the number is taken
        add->click();
        QCOMPARE(rec->lastText(), QString("数据库中已存在"));
        QVERIFY(!Workresume_Form);
        QTest::mouseClick(form->CalBtn, Qt::LeftButton);
        QCOMPARE(countOf("E002"), 1);
        QCOMPARE(workRows(), before);

        QVERIFY(openNew());
        type(form->DBBH, "E400");
        // With the free number E400, the save succeeds and the new Work row is bound to E400.
        rec->answers << 1;
        form->findChild<QPushButton*>("WBtnNew")->click();
        QCOMPARE(countOf("E400"), 1);
        QVERIFY(Workresume_Form);
        QCOMPARE(DM->work_Query1.fieldByName("员工编号").asString(), QString("E400"));
        // The Work row is cancelled and its form deleted, so neither outlives the test.
        DM->work_Query1.cancel();
        delete Workresume_Form.data();
    }

    // Every showing control, sub-record grids included, has a name a screen reader can speak.
    void everyControlNamed() {
        QVERIFY(openExisting("E001"));
        QTRY_VERIFY(form->isVisible());
        for (int i = 0; i < form->PageControl1->count(); ++i) {
            // Each tab is made current in turn so its controls are showing when the unnamed ones
            // are gathered.
            form->PageControl1->setCurrentIndex(i);
            QCOMPARE(testing::unnamedControls(form->window()).join(", "), QString());
        }
    }

    void saveExistingAndExit() {
        QVERIFY(openExisting("E004"));
        // The cursor goes to the end so "甲" is appended to the stored name.
        form->DBXM->end(false);
        type(form->DBXM, "甲");
        QTest::mouseClick(form->SavBtn, Qt::LeftButton);
        QCOMPARE(stored("E004", "姓名").toString(), QString("王五甲"));
        QVERIFY(!form || !form->isVisible());
        // Closes the saved form before the second part of the test.
        cleanup();
        // "退出" drops the changes, and a new employee never posted (asked first, answered Yes).
        Dialogs::ScopedRecorder rec;
        QVERIFY(openExisting("E004"));
        type(form->DBXM, "乙");
        // "退出" with typed text drops it, so the stored name stays as saved.
        QTest::mouseClick(form->CalBtn, Qt::LeftButton);
        QCOMPARE(stored("E004", "姓名").toString(), QString("王五甲"));
        cleanup();
        QVERIFY(openNew());
        type(form->DBBH, "E400");
        QTest::mouseClick(form->CalBtn, Qt::LeftButton);
        // The new employee was never posted.
        QCOMPARE(countOf("E400"), 0);
        QCOMPARE(rec->texts(), (QStringList{"放弃所做的修改吗？", "放弃所做的修改吗？"}));
    }

    // The server restarted while the clerk typed: "保存" says once that the connection is being made
    // again and keeps the window with what was typed; the next "保存" writes it to the server.
    void editKeptAcrossServerRestart() {
        if (!testing::onServer()) QSKIP("needs the test server");
        QVERIFY(openExisting("E004"));
        form->DBXM->end(false);
        type(form->DBXM, "丙");
        // The server is stopped and started while the edit is pending, so the form's connection is
        // gone when it saves.
        QVERIFY(testing::stopServer());
        QVERIFY(testing::startServer());
        Dialogs::ScopedRecorder rec;
        QTest::mouseClick(form->SavBtn, Qt::LeftButton);
        // One message for the lost connection; the typed name is still in the form.
        QCOMPARE(rec->shown.size(), 1);
        QVERIFY2(rec->lastText().startsWith("与数据库服务器的连接已断开，正在重新连接…"),
                 qPrintable(rec->lastText()));
        QVERIFY(form && form->isVisible());
        QCOMPARE(form->DBXM->text(), QString("王五丙"));
        QTest::mouseClick(form->SavBtn, Qt::LeftButton);
        // No further message: the second save went through.
        QCOMPARE(rec->shown.size(), 1);
        QVERIFY(!form || !form->isVisible());
        QCOMPARE(stored("E004", "姓名").toString(), QString("王五丙"));
        // The employees' list, whose unread rows went with the old connection, is whole again.
        QTRY_COMPARE(table().recordCount(), 5);
        QVERIFY(table().locate("员工编号", "E005"));
    }

    // "退出" asks before it drops anything typed; "否" keeps the window and the edits, nothing typed
    // asks nothing.
    void exitAsksBeforeDropping_data() {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("open");
        QTest::newRow("existing, nothing typed") << false << false << 1 << false << false;
        QTest::newRow("new, nothing typed") << true << false << 1 << false << false;
        QTest::newRow("existing typed, yes") << false << true << 1 << true << false;
        QTest::newRow("existing typed, no") << false << true << 0 << true << true;
        QTest::newRow("new typed, yes") << true << true << 1 << true << false;
        QTest::newRow("new typed, no") << true << true << 0 << true << true;
    }
    void exitAsksBeforeDropping() {
        QFETCH(bool, isNew);
        QFETCH(bool, typed);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, open);
        QVERIFY(isNew ? openNew() : openExisting("E004"));
        QTRY_VERIFY(form->isVisible());
        if (typed) type(form->DBXM, "乙");
        Dialogs::ScopedRecorder rec;
        rec->answers << answer;
        QTest::mouseClick(form->CalBtn, Qt::LeftButton);
        QCOMPARE(rec->texts(), asked ? QStringList{"放弃所做的修改吗？"} : QStringList{});
        QCOMPARE(bool(form && form->isVisible()), open);
        // The table stays editing exactly when the window stays open.
        QCOMPARE(table().isEditing(), open);
        if (open) QVERIFY(form->DBXM->text().contains("乙"));
        // Whatever the answer, nothing typed was saved, and no new row was posted.
        QCOMPARE(stored("E004", "姓名").toString(), QString("王五"));
        QCOMPARE(data::database().scalar("select count(*) from FileData").toInt(), 5);
    }

    // The text export reads what is stored, whether it succeeds or fails: the employee being edited
    // keeps what was typed, unsaved, and "退出" still asks.
    void exportLeavesTheEditAlone_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("said");
        // A path in folders that do not exist, for the failing case.
        QTest::newRow("written") << "all.xls"
                                 << "成功导出！";
        QTest::newRow("cannot write") << "missing/dir/x.xls"
                                      << "导出数据异常无法写入文件";
    }
    void exportLeavesTheEditAlone() {
        QFETCH(QString, fileName);
        QFETCH(QString, said);
        data::database().exec("update FileData set 地址='旧地址' where 员工编号='E003'");
        table().refresh();
        const QVariantList before = storedRow("E003");
        QVERIFY(openExisting("E003"));
        QTRY_VERIFY(form->isVisible());
        form->DBMDZ->setPlainText("");
        type(form->DBMDZ, "新地址");
        Dialogs::ScopedRecorder rec;
        rec->answers << 1;
        rec->fileNames << files.filePath(fileName);
        // Runs the export against the open form, with 是 queued for any question it asks.
        exchange::exportText(form);
        QVERIFY2(rec->lastText().startsWith(said), qPrintable(rec->lastText()));
        // The export left FileData alone, and the edit is kept unsaved in the table and in the
        // form.
        QCOMPARE(storedRow("E003"), before);
        QCOMPARE(table().state(), db::DatasetState::Edit);
        QVERIFY(table().isModified());
        QCOMPARE(form->DBMDZ->toPlainText(), QString("新地址"));
        // Checked only when the export wrote a file.
        if (QFile::exists(files.filePath(fileName))) {
            QFile f(files.filePath(fileName));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray written = f.readAll();
            // The stored E003 row is in the file, without the unsaved address.
            QVERIFY(written.contains("E003"));
            QVERIFY(!written.contains(QByteArray("\xd0\xc2\xb5\xd8\xd6\xb7"))); // 新地址 in GBK
        }
        rec->shown.clear();
        // "否" to the question keeps the window open, showing "退出" still found unsaved changes.
        rec->answers << 0;
        QTest::mouseClick(form->CalBtn, Qt::LeftButton);
        QCOMPARE(rec->texts(), QStringList{"放弃所做的修改吗？"});
        QVERIFY(form && form->isVisible());
    }

    // Another clerk saved the employee between the read and "保存": the clerk sees each field they
    // changed with both values and keeps theirs (written over the other's row, whose other changes
    // stay) or takes the other's; the dialog closes by no other way.
    void conflictAnswered_data() {
        // keepMine picks which of the dialog's two buttons answers it.
        QTest::addColumn<bool>("keepMine");
        QTest::newRow("keep mine") << true;
        QTest::newRow("take theirs") << false;
    }
    void conflictAnswered() {
        QFETCH(bool, keepMine);
        QVERIFY(openExisting("E004"));
        QTRY_VERIFY(form->isVisible());
        form->DBXM->end(false);
        // The clerk changes the name and the address; the other user will change the name and the
        // phone.
        type(form->DBXM, "甲");
        form->DBMDZ->setPlainText("");
        type(form->DBMDZ, "我的地址");
        {
            // The second connection lives in its own scope and is gone before the save.
            db::Database other;
            openOther(other);
            other.exec("update FileData set 姓名='王五改', 电话='555' where 员工编号='E004'");
        }
        QStringList head;
        QList<QStringList> rows;
        bool stayedOnEscape = false;
        // Set up before the click, because the click blocks in the modal dialog until answered.
        whenConflictShown([&](dbui::ConflictDialog* d) {
            for (int c = 0; c < d->table()->columnCount(); ++c)
                head << d->table()->horizontalHeaderItem(c)->text();
            for (int r = 0; r < d->table()->rowCount(); ++r)
                rows << rowTexts(d->table(), r);
            // Escape must leave the dialog open; only the two buttons close it.
            QTest::keyClick(d, Qt::Key_Escape);
            stayedOnEscape = d->isVisible();
            (keepMine ? d->keepMineButton() : d->takeTheirsButton())->click();
        });
        Dialogs::ScopedRecorder rec;
        QTest::mouseClick(form->SavBtn, Qt::LeftButton);
        QCOMPARE(head, (QStringList{"字段", "其他用户的值", "您的值"}));
        // Only the fields this clerk changed are listed. The phone, which only the other user
        // changed, is left out, and the stored null address shows as "（空）".
        QCOMPARE(rows, (QList<QStringList>{{"姓名", "王五改", "王五甲"}, {"地址", "（空）", "我的地址"}}));
        QVERIFY(stayedOnEscape);
        // No other message appeared.
        QCOMPARE(rec->texts(), QStringList());
        // In both answers the other user's phone stays in the row.
        QCOMPARE(stored("E004", "电话").toString(), QString("555"));
        if (keepMine) {
            QVERIFY(!form || !form->isVisible());
            QCOMPARE(stored("E004", "姓名").toString(), QString("王五甲"));
            QCOMPARE(stored("E004", "地址").toString(), QString("我的地址"));
            return;
        }
        // Taking theirs writes nothing of the clerk's: the other's name stays, the address stays
        // null, and the form shows the stored row, the new phone included.
        QCOMPARE(stored("E004", "姓名").toString(), QString("王五改"));
        QVERIFY(stored("E004", "地址").isNull());
        QVERIFY(form && form->isVisible());
        QCOMPARE(form->DBXM->text(), QString("王五改"));
        QCOMPARE(form->DBDH->text(), QString("555"));
        // Nothing of the clerk's is left to lose: "退出" asks nothing.
        QTest::mouseClick(form->CalBtn, Qt::LeftButton);
        QCOMPARE(rec->texts(), QStringList());
        QVERIFY(!form || !form->isVisible());
    }

    // Another clerk deleted the employee: the save is refused, what was typed stays in the window,
    // and "保存" then writes it as a new employee.
    void conflictWithADeletedEmployee() {
        QVERIFY(openExisting("E004"));
        QTRY_VERIFY(form->isVisible());
        form->DBXM->end(false);
        type(form->DBXM, "甲");
        {
            db::Database other;
            openOther(other);
            // The employee is deleted before the save.
            other.exec("delete from FileData where 员工编号='E004'");
        }
        Dialogs::ScopedRecorder rec;
        QTest::mouseClick(form->SavBtn, Qt::LeftButton);
        // One message, naming the deletion; the window stays open.
        QCOMPARE(rec->shown.size(), 1);
        QVERIFY2(rec->lastText().startsWith("该记录已被其他用户删除，您的修改没有保存。"),
                 qPrintable(rec->lastText()));
        QVERIFY(form && form->isVisible());
        QCOMPARE(countOf("E004"), 0);
        // The table has switched to insert state, keeping the typed number and name, so the next
        // "保存" inserts the row.
        QCOMPARE(table().state(), db::DatasetState::Insert);
        QCOMPARE(form->DBBH->text(), QString("E004"));
        QCOMPARE(form->DBXM->text(), QString("王五甲"));
        QTest::mouseClick(form->SavBtn, Qt::LeftButton);
        QCOMPARE(rec->shown.size(), 1);
        QVERIFY(!form || !form->isVisible());
        QCOMPARE(countOf("E004"), 1);
        QCOMPARE(stored("E004", "姓名").toString(), QString("王五甲"));
        // The department read before the deletion is written with the new row.
        QCOMPARE(stored("E004", "隶属部门").toString(), QString("销售部"));
    }

    void sameDepartmentListedOnce() {
        // A department holding a quote ('' in SQL is one quote) is stored for every 销售部 employee,
        // so listing the department works with a quote in the value.
        data::database().exec("update FileData set 隶属部门='销''售部' where 隶属部门='销售部'");
        table().refresh();
        QVERIFY(openExisting("E001"));
        for (int press = 0; press < 2; ++press)
            QTest::mouseClick(form->SpeedButton3, Qt::LeftButton);
        QVERIFY(form->SpeedButton3->isChecked());
        QStringList rows;
        for (int i = 0; i < form->ListView1->topLevelItemCount(); ++i)
            rows << form->ListView1->topLevelItem(i)->text(0) + " " +
                        form->ListView1->topLevelItem(i)->text(1);
        // Sorted so the comparison does not depend on the list's order.
        rows.sort();
        // The namesake E003 is left out along with the employee.
        QCOMPARE(rows, QStringList({"E002 李四", "E004 王五"}));
    }

    void quickLocate() {
        QVERIFY(openExisting("E001"));
        Dialogs::ScopedRecorder rec;
        // The search runs on 姓名; pressing Return runs the same search as SpeedButton1.
        form->ComboBox1->setCurrentText("姓名");
        type(form->search, "王五");
        QTest::keyClick(form->search, Qt::Key_Return);
        QVERIFY(rec->shown.isEmpty());
        // The found employee becomes current, and the search box is cleared.
        QCOMPARE(form->DBBH->text(), QString("E004"));
        QVERIFY(form->search->text().isEmpty());

        // A name not in FileData gives an error and leaves the current employee where it was.
        type(form->search, "无此人");
        QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
        QCOMPARE(rec->texts(), QStringList{"数据库，不存在此记录!"});
        QCOMPARE(rec->shown[0].title, QString("错误"));
        QCOMPARE(form->DBBH->text(), QString("E004"));

        // A field FileData lacks is refused before anything moves or posts.
        table().edit();
        table().fieldByName("姓名").setAsString("改过");
        // 工资 is not a column of FileData.
        form->ComboBox1->setCurrentText("工资");
        form->search->setText("x");
        QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
        QCOMPARE(rec->shown.size(), 2);
        QCOMPARE(rec->shown[1].kind, QString("error"));
        // In the clerk's words, not the program's names for its lists (File_Query1, File_Table1).
        QCOMPARE(rec->shown[1].text, QString("没有“工资”这一项，请从查询条件的列表中选择。"));
        // The table stays in edit state, and FileData still holds the old name.
        QCOMPARE(table().state(), db::DatasetState::Edit);
        QCOMPARE(stored("E004", "姓名").toString(), QString("王五"));
    }

    void reloadsWhenTheRecordMoves() {
        QStringList loaded;
        // The hook logs the number in DBBH each time the form reloads the sub-records.
        records::openSubRecords = [&loaded](TData_Frm& f) { loaded << f.DBBH->text(); };
        QVERIFY(openExisting("E001"));
        QCOMPARE(loaded, QStringList{"E001"});
        // Fills ListView1 so its clearing can be seen when the record moves.
        QTest::mouseClick(form->SpeedButton3, Qt::LeftButton);
        QVERIFY(form->ListView1->topLevelItemCount() > 0);
        form->DBXM->setText("");
        type(form->DBXM, "张三改");
        // Another window moves the shared record; saving what was typed first, as every move does.
        QVERIFY(table().locate("员工编号", "E002"));
        // The typed name was posted before the move.
        QCOMPARE(stored("E001", "姓名").toString(), QString("张三改"));
        QCOMPARE(loaded, QStringList({"E001", "E002"}));
        // After the move the list is emptied, SpeedButton3 is unchecked, and E002's stored
        // category 2 brings the probation view.
        QCOMPARE(form->ListView1->topLevelItemCount(), 0);
        QVERIFY(!form->SpeedButton3->isChecked());
        QCOMPARE(form->ComboBox2->currentText(), QString("试用类别"));
        QCOMPARE(form->DBLb->dataField(), QString("试用类别"));
        // A second "新建" while the window is open: a fresh employee in the design arrangement.
        table().append();
        IsNewRecord = 1;
        // The append counts as a third reload; the category and its list are reset as on a new
        // form.
        QCOMPARE(loaded.size(), 3);
        QCOMPARE(form->ComboBox2->currentIndex(), -1);
        QCOMPARE(form->DBLb->count(), 0);
        // Posting it keeps the same employee: nothing reloads.
        type(form->DBBH, "E500");
        table().post();
        // The post neither reloads nor clears IsNewRecord.
        QCOMPARE(loaded.size(), 3);
        QCOMPARE(IsNewRecord, 1);
        // A quick locate to an existing employee makes a later save an existing one's.
        form->ComboBox1->setCurrentText("员工编号");
        form->search->setText("E005");
        // Locating E005 reloads and clears IsNewRecord, so a later save updates that employee.
        QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
        QCOMPARE(loaded.last(), QString("E005"));
        QCOMPARE(IsNewRecord, 0);
    }

    // Birth comes from the eight digits after the first six, e.g. 19710923 gives 1971-09-23, and a
    // 15-digit number gains the century and a last character. In every row an odd second-to-last
    // digit expects 男 and an even one 女. A wrong last character, or a lower-case x, is kept as
    // typed with a notice naming the expected one. The last row's 1980-02-31 is kept as text, and
    // its region is left empty.
    void parseIdNumber_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("birth");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("native");
        QTest::addColumn<QString>("expectedCheck"); // named in a notice when the last character differs
        QTest::newRow("15 digits") << "320102710923001"
                                   << "320102197109230016"
                                   << "1971-09-23"
                                   << "男"
                                   << "江苏省南京市玄武区"
                                   << "江苏省"
                                   << "";
        QTest::newRow("18, blanks around") << "  320102197109230024 "
                                           << "320102197109230024"
                                           << "1971-09-23"
                                           << "女"
                                           << "江苏省南京市玄武区"
                                           << "江苏省"
                                           << "";
        QTest::newRow("wrong check kept") << "320102197109230019"
                                          << "320102197109230019"
                                          << "1971-09-23"
                                          << "男"
                                          << "江苏省南京市玄武区"
                                          << "江苏省"
                                          << "6";
        QTest::newRow("lower-case x kept") << "32010219710923001x"
                                           << "32010219710923001x"
                                           << "1971-09-23"
                                           << "男"
                                           << "江苏省南京市玄武区"
                                           << "江苏省"
                                           << "6";
        QTest::newRow("prefecture") << "320199198001010031"
                                    << "320199198001010031"
                                    << "1980-01-01"
                                    << "男"
                                    << "江苏省南京市"
                                    << "江苏省"
                                    << "";
        QTest::newRow("province") << "329901198001010046"
                                  << "329901198001010046"
                                  << "1980-01-01"
                                  << "女"
                                  << "江苏省"
                                  << "江苏省"
                                  << "";
        QTest::newRow("no region") << "990101198002310046"
                                   << "990101198002310046"
                                   << "1980-02-31"
                                   << "女"
                                   << ""
                                   << ""
                                   << "3";
    }
    void parseIdNumber() {
        QFETCH(QString, typed);
        QFETCH(QString, number);
        QFETCH(QString, birth);
        QFETCH(QString, sex);
        QFETCH(QString, region);
        QFETCH(QString, native);
        QFETCH(QString, expectedCheck);
        // Old values are stored first, so the parse can be seen to overwrite the region and the
        // native place.
        data::database().exec("update FileData set 户口='旧户口', 籍贯='旧籍贯' where 员工编号='E001'");
        table().refresh();
        QVERIFY(openExisting("E001"));
        type(form->Edt_ID, typed);
        Dialogs::ScopedRecorder rec;
        // SpeedButton2 parses the typed number into the form's fields.
        QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
        if (expectedCheck.isEmpty()) {
            QVERIFY2(rec->shown.isEmpty(), qPrintable(rec->texts().join('\n')));
        } else {
            // Accepted all the same, with a notice that does not stop anything.
            QCOMPARE(rec->shown.size(), 1);
            QCOMPARE(rec->shown[0].icon, Dialogs::Icon::Warning);
            QVERIFY2(rec->shown[0].text.contains("校验位应为 " + expectedCheck),
                     qPrintable(rec->shown[0].text));
        }
        QCOMPARE(form->Edt_ID->text(), number);
        QCOMPARE(form->DBCSNL->text(), birth);
        QCOMPARE(form->DBCXB->currentText(), sex);
        QCOMPARE(form->DBMHK->toPlainText(), region);
        QCOMPARE(form->DBGJ->currentText(), native);
        // The parsed values reach FileData through "保存".
        QTest::mouseClick(form->SavBtn, Qt::LeftButton);
        QCOMPARE(stored("E001", "身份证号").toString(), number);
        QCOMPARE(stored("E001", "户口").toString(), region);
    }

    // Wrong length, month 00 or 13, day 00 or 32, and a letter each bring a message with fixed
    // text. An X before the last character brings an error whose text is not checked. Only the
    // letter case leaves the text selected.
    void parseIdNumberRefusals_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("selected");
        QTest::newRow("17 long") << "32010219710923001"
                                 << "message"
                                 << "你输入的身份证号码不对，应该是15或者18位" << false;
        QTest::newRow("month 00") << "320102197100230016"
                                  << "message"
                                  << "对不起，你输入的月份不对，请检查" << false;
        QTest::newRow("month 13") << "320102711323001"
                                  << "message"
                                  << "对不起，你输入的月份不对，请检查" << false;
        QTest::newRow("day 00") << "320102197109000016"
                                << "message"
                                << "对不起，你输入的日期不对，请检查" << false;
        QTest::newRow("day 32") << "320102197109320016"
                                << "message"
                                << "对不起，你输入的日期不对，请检查" << false;
        QTest::newRow("letter") << "3201021971092300A6"
                                << "message"
                                << "对不起，你输入或者粘贴进来的身份证号码无效，请检查" << true;
        QTest::newRow("X at 17") << "3201021971092300X6"
                                 << "error"
                                 << "" << false;
        QTest::newRow("X in 15") << "3201027109230X1"
                                 << "error"
                                 << "" << false;
    }
    void parseIdNumberRefusals() {
        QFETCH(QString, typed);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(bool, selected);
        data::database().exec(
            "update FileData set 户口='旧户口', 性别='女', 出生年月='1990-01-01' where 员工编号='E001'");
        table().refresh();
        QVERIFY(openExisting("E001"));
        type(form->Edt_ID, typed);
        // The window is made active and focus moved to DBXM, so Edt_ID having focus afterwards
        // shows that a message put it back there.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        form->DBXM->setFocus();
        Dialogs::ScopedRecorder rec;
        QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
        QCOMPARE(rec->shown.size(), 1);
        if (kind == "message") QVERIFY(form->Edt_ID->hasFocus());
        QCOMPARE(rec->shown[0].kind, kind);
        if (!message.isEmpty()) {
            QCOMPARE(rec->shown[0].text, message);
            QCOMPARE(rec->shown[0].icon, Dialogs::Icon::None);
        }
        QCOMPARE(form->Edt_ID->hasSelectedText(), selected);
        // A refusal changes nothing but the typed number: the region, sex and birth keep their
        // stored values.
        QCOMPARE(table().fieldByName("身份证号").asString(), typed);
        QCOMPARE(table().fieldByName("户口").asString(), QString("旧户口"));
        QCOMPARE(table().fieldByName("性别").asString(), QString("女"));
        QCOMPARE(table().fieldByName("出生年月").asString(), QString("1990-01-01"));
    }
};

// QTEST_MAIN, unlike the GUI-less reminders test, builds a QApplication, which the form's widgets
// and key events need.
QTEST_MAIN(DataFormTest)
#include "test_dataform.moc"
