// The reminders window on the program's database: counts for the picker's date, the grid left on the
// month's leavers, a click listing one kind for the date shown, the hand-over to a workbook, and the
// notice counted in the background for the status bar, again after changes and at midnight.
#include "../exchange/readsheets.h"
#include "accessnames.h"
#include "exchange/commands.h"
#include "exchange/gridtoexcel.h"
#include "fixture.h"
#include "platform/sheet/xlswriter.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "queries/commands.h"
#include "queries/remind.h"
#include "queries/remindnotice.h"
#include "queries/remindstatements.h"
#include "records/recordscentre.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

namespace {
// Shorthand for the program's shared database, on which every statement in these tests runs.
db::Database& database() {
    return data::database();
}
// Writes a date as zero-padded year-month-day, e.g. 5 March 1980 gives 1980-03-05; every seeded
// date goes through it except E's contract end.
QString ymd(const QDate& d) {
    return d.toString("yyyy-MM-dd");
}
// Each employee is made with the same sex and department and a name built from the number, so only
// the dates set afterwards decide which reminder kinds count them.
void addEmployee(const QString& no, const QMap<QString, QString>& dates) {
    database().exec("insert into FileData (员工编号, 姓名, 性别, 隶属部门) values (:n, :m, '男', '财务部')",
                    {{"n", no}, {"m", "员工" + no}});
    // One update per date column; the column name is put into the statement text, so each key must
    // be a real FileData column, while the value is bound.
    for (auto it = dates.begin(); it != dates.end(); ++it)
        database().exec(QString("update FileData set %1 = :v where 员工编号 = :n").arg(it.key()),
                        {{"v", it.value()}, {"n", no}});
}
// Employee numbers the grid lists, sorted.
QStringList listed(dbui::DBGrid* grid) {
    QAbstractItemModel* m = grid->model();
    // Fetches until the model has nothing more, so rowCount covers every row and not just a first
    // batch.
    while (m->canFetchMore({}))
        m->fetchMore({});
    QStringList out;
    // Column 0 holds 员工编号, as gridColumns checks.
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->data(m->index(r, 0)).toString();
    out.sort();
    return out;
}
} // namespace

// Every test shares the five employees seeded once in initTestCase; init shows a fresh reminders
// window for each test and cleanup closes all windows again.
class RemindFormTest : public QObject {
    Q_OBJECT
    QMdiArea* area = nullptr;
    // The window init showed for the current test; it is deleted once cleanup has run.
    TRemind_Frm* w = nullptr;
    // Read once when the test object is made; every seeded date and every expected count is
    // relative to it.
    const QDate today = QDate::currentDate();
    // First day of the month after today's, e.g. a 31 December today gives 1 January of the next
    // year.
    QDate nextMonth;

    // One count text per reminder kind, in the list's order.
    QStringList counts() {
        QStringList out;
        for (int i = 0; i < queries::kRemindKindCount; ++i)
            out << w->countText(i);
        return out;
    }
    // Clicks the centre of the item's rectangle in the viewport, as a mouse would, so the window's
    // own click handling runs instead of a plain selection change.
    void click(int position) {
        QTreeWidgetItem* item = w->ListView1->topLevelItem(position);
        const QRect r = w->ListView1->visualItemRect(item);
        QTest::mouseClick(w->ListView1->viewport(), Qt::LeftButton, {}, r.center());
    }

  private slots:
    void initTestCase() {
        fixture::makeDataModules();
        area = new QMdiArea;
        area->resize(1200, 900);
        area->show();
        childforms::setMdiArea(area);
        // Set here rather than where it is declared, as it is derived from today.
        nextMonth = QDate(today.year(), today.month(), 1).addMonths(1);
        // 1980 is a leap year, so today's month and day make a birthday whatever today is.
        const QString birthday = ymd(QDate(1980, today.month(), today.day()));
        // Birthday in the month after today's, so D counts for next month's birthdays and never
        // for this month's.
        const QString otherMonth = ymd(QDate(1980, today.month(), 1).addMonths(1));
        // Starting from an empty table makes every expected count exact.
        database().exec("delete from FileData");
        // A signs today and has a birthday today: kinds 0, 1, 4 and 5.
        addEmployee("A", {{"合同签定日期", ymd(today)}, {"出生年月", birthday}});
        // B's contract ends and B leaves today: kinds 2, 3, 12 and 13.
        addEmployee("B", {{"合同终止日期", ymd(today)}, {"离职日期", ymd(today)}});
        // C's probation ends today and C left on the month's first day, so C counts among the
        // month's leavers.
        addEmployee("C",
                    {{"终止试用日期", ymd(today)}, {"离职日期", ymd(QDate(today.year(), today.month(), 1))}});
        addEmployee("D", {{"合同签定日期", ymd(nextMonth)}, {"出生年月", otherMonth}});
        // E leaves next month; the slash-written contract end lies years back, so it counts for no
        // current month.
        addEmployee("E", {{"离职日期", ymd(nextMonth)}, {"合同终止日期", "2018/08/28"}});
    }
    // Showing the window also runs the counts and leaves the shared employee query on the month's
    // leavers.
    void init() {
        w = static_cast<TRemind_Frm*>(queries::showRemind(area));
        QVERIFY(w);
    }
    // Settling lets the closed windows' deferred deletions finish before the next init shows a
    // window again.
    void cleanup() {
        area->closeAllSubWindows();
        fixture::settle();
    }

    void opensWithTodaysCounts() {
        QCOMPARE(w->windowTitle(), QString("到期提醒"));
        QCOMPARE(w->dltime->date(), today);
        QStringList captions;
        for (int i = 0; i < w->ListView1->topLevelItemCount(); ++i)
            captions << w->ListView1->topLevelItem(i)->text(0);
        QCOMPARE(captions, (QStringList{"今日签订合同", "本月签订合同", "今日合同到期", "本月合同到期",
                                        "今日生日员工", "本月生日员工", "今日入本单位", "本月入本单位",
                                        "今日开始试用员工", "本月开始试用员工", "今日试用到期员工",
                                        "本月试用到期员工", "今日离职", "本月离职"}));
        QCOMPARE(w->ListView1->headerItem()->text(0), QString("名称"));
        QCOMPARE(w->ListView1->headerItem()->text(1), QString("人数"));
        QCOMPARE(w->ListView1->columnWidth(0), 110);
        // Traced from the seeds: A gives kinds 0, 1, 4, 5; B gives 2, 3, 12, 13; C gives 10, 11,
        // 13; no one has start or probation-start dates, so 6 to 9 are 0; kind 13 is 2 for B and
        // C.
        QCOMPARE(counts(),
                 (QStringList{"1", "1", "1", "1", "1", "1", "0", "0", "0", "0", "1", "1", "1", "2"}));
        // The shared employee query holds the month's leavers, and the grid shows them.
        QCOMPARE(DM->File_Query1.sqlText(), queries::remindStatement(13, today));
        QCOMPARE(listed(w->ReDBGrid1), (QStringList{"B", "C"}));
        QCOMPARE(testing::unnamedControls(w), QStringList());
    }

    void gridColumns() {
        QStringList titles, fields;
        QList<int> widths;
        dbui::DatasetModel* m = w->ReDBGrid1->datasetModel();
        for (int c = 0; c < m->columnCount(); ++c) {
            titles << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            fields << m->fieldOfColumn(c);
            widths << w->ReDBGrid1->columnWidth(c);
        }
        // Titles differ from field names only for 姓名 and 出生年月; widths are checked for the first
        // eight columns only.
        QCOMPARE(fields, (QStringList{"员工编号", "姓名", "性别", "隶属部门", "出生年月", "合同签定日期",
                                      "合同终止日期", "开始试用日期", "终止试用日期"}));
        QCOMPARE(titles, (QStringList{"员工编号", "员工姓名", "性别", "隶属部门", "生日", "合同签定日期",
                                      "合同终止日期", "开始试用日期", "终止试用日期"}));
        QCOMPARE(widths.mid(0, 8), (QList<int>{93, 93, 50, 93, 93, 93, 93, 93}));
        QVERIFY(w->ReDBGrid1->datasetModel()->readOnly());
        QCOMPARE(w->ReDBGrid1->selectionBehavior(), QAbstractItemView::SelectRows);
    }

    void clickListsOneKind() {
        // Each click reruns the shared employee query with that kind's statement for the shown
        // date and refreshes that kind's count.
        click(2); // 今日合同到期
        QCOMPARE(listed(w->ReDBGrid1), QStringList{"B"});
        QCOMPARE(w->countText(2), QString("1"));
        QCOMPARE(DM->File_Query1.sqlText(), queries::remindStatement(2, today));
        click(4); // 今日生日员工
        QCOMPARE(listed(w->ReDBGrid1), QStringList{"A"});
    }

    // After "确定" on next month, every count and every click is for next month.
    void pickedMonthForEveryKind() {
        w->dltime->setDate(nextMonth);
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        QCOMPARE(w->countText(1), QString("1"));  // D signs next month
        QCOMPARE(w->countText(13), QString("1")); // E leaves next month
        // Confirming also relists the month's leavers for the new month: only E.
        QCOMPARE(listed(w->ReDBGrid1), QStringList{"E"});
        click(1); // 本月签订合同
        QCOMPARE(listed(w->ReDBGrid1), QStringList{"D"});
        QCOMPARE(w->countText(1), QString("1"));
        click(5); // 本月生日员工
        QCOMPARE(listed(w->ReDBGrid1), QStringList{"D"});
        click(3); // 本月合同到期: B ends this month, not next
        QCOMPARE(listed(w->ReDBGrid1), QStringList{});
        QCOMPARE(w->countText(3), QString("0"));
    }

    void exportHandsOverTheGrid() {
        QStringList opened;
        // The opener is swapped so the workbook's path is captured instead of being opened; the
        // old one comes back before any check can fail.
        auto previous = exchange::setWorkbookOpener([&](const QString& f) {
            opened << f;
            return true;
        });
        Dialogs::ScopedRecorder rec;
        // Kind 13 leaves B and C in the grid, which is then handed over.
        click(13);
        QTest::mouseClick(w->BitBtn3, Qt::LeftButton);
        exchange::setWorkbookOpener(previous);
        QVERIFY2(rec->shown.isEmpty(), qPrintable(rec->texts().join('\n')));
        QCOMPARE(opened.size(), 1);
        const QJsonArray sheets = readGridWorkbook(opened.first())["sheets"].toArray();
        QCOMPARE(sheets.size(), 1);
        const QJsonObject s = sheets[0].toObject();
        QCOMPARE(jsonTexts(s["titles"]),
                 (QStringList{"员工编号", "员工姓名", "性别", "隶属部门", "生日", "合同签定日期",
                              "合同终止日期", "开始试用日期", "终止试用日期"}));
        QCOMPARE(s["rows"].toInt(), 3);
        // Removes the folder the handed-over workbook was written to.
        QDir(QFileInfo(opened.first()).path()).removeRecursively();
    }

    void exitCloses() {
        // The guarded pointer goes null once the form is deleted, which settle lets happen.
        QPointer<TRemind_Frm> form(w);
        QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
        fixture::settle();
        QVERIFY(form.isNull());
    }

    void noticeInTheStatusBar() {
        QMainWindow frame;
        queries::RemindNotice* notice = queries::startRemindNotice(frame.statusBar(), &frame);
        QVERIFY(notice);
        // Counting runs in the background; this waits for the first result before the text is
        // read.
        notice->waitForCounts();
        // Traced from the seeds: B's contract ends this month, C's probation ends today, A's
        // birthday is today.
        QCOMPARE(notice->text(), QString("本月合同到期1人 试用到期1人 今日生日1人"));
        QVERIFY(notice->toolTip().startsWith(
            "到期提醒：本月合同到期 1 人（今日 1 人），本月试用到期 1 人（今日 1 人）"));
        QVERIFY(!notice->isHidden());
        // A click on it opens the reminders.
        frame.show();
        QTest::mouseClick(notice, Qt::LeftButton);
        QVERIFY(childforms::findForm(typeid(TRemind_Frm)));
    }

    // An employee saved in the record form's table, one imported from a workbook and one deleted in the
    // records centre: each time the notice counts again, and a screen reader hears the new counts.
    void noticeCountsAgainAfterChanges() {
        QMainWindow frame;
        queries::RemindNotice* notice = queries::startRemindNotice(frame.statusBar(), &frame);
        QVERIFY(notice);
        notice->waitForCounts();
        auto says = [](int birthdays) {
            return QString("本月合同到期1人 试用到期1人 今日生日%1人").arg(birthdays);
        };
        QCOMPARE(notice->text(), says(1));
        QCOMPARE(notice->accessibleName(), "到期提醒：" + says(1));
        const QString birthday = ymd(QDate(1980, today.month(), today.day()));

        db::Table& t = DM->File_Table1;
        // The record form's table may already be open from earlier use; opening it again is
        // avoided.
        if (!t.isActive()) t.open();
        t.append();
        t.fieldByName("员工编号").setValue("N1");
        t.fieldByName("出生年月").setValue(birthday);
        t.post();
        // The new count arrives from the background, so the comparison is retried until it matches
        // or times out.
        QTRY_COMPARE(notice->text(), says(2));
        QCOMPARE(notice->accessibleName(), "到期提醒：" + says(2));

        QTemporaryDir dir;
        const QString book = dir.filePath("birthdays.xls");
        {
            sheet::TXLSWriter w(book);
            w.WriteBOF();
            w.WriteDimension();
            w.WriteStringCell(0, 0, {}, u"N2");
            // The importer reads columns by FileData's order, so column 8 is 出生年月.
            w.WriteStringCell(0, 8, {}, birthday); // 出生年月, in FileData's order
            w.WriteEOF();
            w.commit();
        }
        Dialogs::ScopedRecorder rec;
        // The recorder answers the file dialog with this path.
        rec->fileNames << book;
        exchange::importWorkbook(nullptr);
        QVERIFY2(rec->lastText().startsWith("成功导入 1 条记录"), qPrintable(rec->texts().join('\n')));
        QTRY_COMPARE(notice->text(), says(3));
        QCOMPARE(notice->accessibleName(), "到期提醒：" + says(3));

        for (const char* no : {"N1", "N2"}) {
            TDatainputs_Form centre;
            // Each deletion needs the shared employee query on everyone and positioned on the row
            // the centre deletes.
            DM->File_Query1.close();
            DM->File_Query1.setSql("select * from FileData");
            DM->File_Query1.open();
            QVERIFY(DM->File_Query1.locate("员工编号", no));
            // Answers the centre's delete confirmation.
            rec->answers << 1;
            centre.pmdel->trigger();
        }
        QCOMPARE(database().scalar("select count(*) from FileData where 员工编号 in ('N1', 'N2')").toInt(),
                 0);
        QTRY_COMPARE(notice->text(), says(1));
        QCOMPARE(notice->accessibleName(), "到期提醒：" + says(1));
    }

    // The day changes at midnight by the notice's clock: it counts again for the new day. The day is half
    // a year from today, so that the other employees' dates fall outside its month.
    void noticeCountsAgainAtMidnight() {
        const QDate day = today.addDays(200);
        const QDate next = day.addDays(1);
        // M1's birthday is on the day, M2's and M3's on the day after, so today's birthdays go
        // from 1 to 2 at midnight.
        database().exec("insert into FileData (员工编号, 出生年月) values ('M1', :a), ('M2', :b), ('M3', :b)",
                        {{"a", ymd(QDate(1980, day.month(), day.day()))},
                         {"b", ymd(QDate(1980, next.month(), next.day()))}});
        // 200 ms before midnight, so the midnight timer must fire within 200 ms.
        QDateTime now(day, QTime(23, 59, 59, 800));
        QMainWindow frame;
        queries::RemindNotice* notice =
            queries::startRemindNotice(frame.statusBar(), &frame, [&now] { return now; });
        notice->waitForCounts();
        QCOMPARE(notice->text(), QString("本月合同到期0人 试用到期0人 今日生日1人"));
        QTimer* midnight = notice->midnightTimer();
        QVERIFY(midnight->isActive());
        QVERIFY2(midnight->remainingTime() <= 200, qPrintable(QString::number(midnight->remainingTime())));
        now = QDateTime(next, QTime(0, 0, 0, 1));
        QTRY_COMPARE(notice->text(), QString("本月合同到期0人 试用到期0人 今日生日2人"));
        QCOMPARE(notice->accessibleName(), QString("到期提醒：本月合同到期0人 试用到期0人 今日生日2人"));
        // Armed again for the night after.
        QVERIFY(midnight->isActive());
        // Rearmed from 00:00:00.001, the next midnight is just under 24 hours away.
        QVERIFY(midnight->remainingTime() > 23 * 3600 * 1000);
        // Leaves the table as initTestCase seeded it.
        database().exec("delete from FileData where 员工编号 in ('M1', 'M2', 'M3')");
    }
};

// QTEST_MAIN creates the application object, then runs initTestCase, and each test slot between
// init and cleanup, in declaration order.
QTEST_MAIN(RemindFormTest)
#include "test_remindform.moc"
