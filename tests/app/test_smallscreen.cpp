// A 1024 × 768 screen: every window the program opens inside the main window fits its client area
// with all its buttons in reach, and the status bar keeps every panel readable.
#include "app/adduser.h"
#include "app/loginform.h"
#include "app/mainform.h"
#include "app/passwords.h"
#include "app/startup.h"
#include "app/usermanage.h"
#include "data/datamodules.h"
#include "platform/text/appdirs.h"
#include "platform/ui/childforms.h"
#include "platform/ui/dialogs.h"
#include "queries/remindnotice.h"
#include "records/recordshooks.h"
#include "records/subrecords.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QtTest>
#include <functional>

namespace {

// Three rounds of event processing and deferred deletion, so windows opened or closed by a step
// are laid out or destroyed before anything is measured.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Starts from w's parent, not w itself, and returns the nearest enclosing QMdiSubWindow. It
// returns nullptr for a null widget or one outside any subwindow.
QMdiSubWindow* frameOf(QWidget* w) {
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) return sub;
    return nullptr;
}

} // namespace

class SmallScreenTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        passwords::setFastHashingForTests(true);
        QDir(text::dataDir()).removeRecursively();
        Dialogs::ScopedRecorder rec;
        app::createMainWindow();
        app::createDataModules();
        // A logged-in administrator and the employee E001 give the record and sub-record cases
        // below an existing row to open.
        login::addAccount("boss", "pw", "系统管理员");
        CurrentUserName = "boss";
        data::database().exec("insert into FileData (员工编号, 姓名, 隶属部门, nodeid) values "
                              "('E001', '张三', '财务部', '000_001')");
        // The main window maximised on a 1024 × 768 screen.
        Form1->resize(1024, 768);
        // Waits for the reminder counts so the status bar holds its real content before the window
        // is shown.
        queries::startRemindNotice(Form1->statusBar(), Form1)->waitForCounts();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        settle();
    }

    void cleanup() {
        Form1->mdiArea()->closeAllSubWindows();
        settle();
    }

    void everyWindowFitsTheClientArea_data() {
        QTest::addColumn<std::function<QWidget*()>>("open");
        // Turns a pointer to one of TForm1's action members into an opener. The opener triggers
        // the action and returns the widget of the subwindow then active, or nullptr if none is.
        auto action = [](QAction* TForm1::*a) {
            return std::function<QWidget*()>([a] {
                (Form1->*a)->trigger();
                QMdiSubWindow* sub = Form1->mdiArea()->activeSubWindow();
                return sub ? sub->widget() : nullptr;
            });
        };
        QTest::newRow("数据处理") << action(&TForm1::Action5);
        QTest::newRow("数据统计") << action(&TForm1::Action6);
        QTest::newRow("到期提醒") << action(&TForm1::Action37);
        QTest::newRow("证件管理") << action(&TForm1::Action26);
        QTest::newRow("万能查询") << action(&TForm1::Action7);
        QTest::newRow("工作简历查询") << action(&TForm1::Action19);
        QTest::newRow("社会关系查询") << action(&TForm1::Action20);
        QTest::newRow("培训记录查询") << action(&TForm1::Action21);
        QTest::newRow("奖惩管理查询") << action(&TForm1::Action22);
        QTest::newRow("考评记录查询") << action(&TForm1::Action23);
        QTest::newRow("部门调动查询") << action(&TForm1::Action24);
        QTest::newRow("职务变更查询") << action(&TForm1::Action25);
        QTest::newRow("基本数据") << action(&TForm1::Action8);
        QTest::newRow("单位信息") << action(&TForm1::Action9);
        QTest::newRow("用户管理") << action(&TForm1::Action10);
        QTest::newRow("查看日志") << action(&TForm1::Action12);
        QTest::newRow("通讯录") << action(&TForm1::Action14);
        // Opens the add window on its own through ShowChildForm, without the management window.
        QTest::newRow("添加用户") << std::function<QWidget*()>(
            [] { return static_cast<QWidget*>(ShowChildForm(adduser_Form, Form1)); });
        // Reopens File_Table1 and locates E001 before opening the record form in edit mode with
        // IsNewRecord 0. A missing row returns nullptr, so QVERIFY(form) fails.
        QTest::newRow("员工档案") << std::function<QWidget*()>([] {
            db::Table& t = DM->File_Table1;
            t.close();
            t.open();
            if (!t.locate(QStringLiteral("员工编号"), QStringLiteral("E001")))
                return static_cast<QWidget*>(nullptr);
            t.edit();
            IsNewRecord = 0;
            return records::openRecordForm(Form1);
        });
        // One row per sub-record kind, named by the kind's integer value, each positioned on E001
        // before its form opens.
        for (records::SubKind k : records::allSubKinds())
            QTest::newRow(qPrintable(QStringLiteral("子记录 %1").arg(int(k))))
                << std::function<QWidget*()>([k] {
                       db::Table& t = DM->File_Table1;
                       t.close();
                       t.open();
                       t.locate(QStringLiteral("员工编号"), QStringLiteral("E001"));
                       return records::showSubRecordForm(k, Form1);
                   });
    }
    void everyWindowFitsTheClientArea() {
        QFETCH(std::function<QWidget*()>, open);
        Dialogs::ScopedRecorder rec;
        QWidget* form = nullptr;
        // An exception from the opener becomes a test failure with its message instead of ending
        // the run.
        try {
            form = open();
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        settle();
        QVERIFY(form);
        QMdiSubWindow* sub = frameOf(form);
        QVERIFY(sub);
        QVERIFY(sub->isVisible());
        // The viewport rectangle and the subwindow geometry share the MDI area's coordinates, so
        // containment means the frame is fully visible.
        const QRect room = Form1->mdiArea()->viewport()->rect();
        QVERIFY2(room.contains(sub->geometry()), qPrintable(QStringLiteral("%1 at %2,%3 %4×%5 outside %6×%7")
                                                                .arg(form->windowTitle())
                                                                .arg(sub->x())
                                                                .arg(sub->y())
                                                                .arg(sub->width())
                                                                .arg(sub->height())
                                                                .arg(room.width())
                                                                .arg(room.height())));
        // Every button of the window lies wholly inside its frame, and so on screen.
        for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
            // Buttons hidden on purpose, or belonging to another top-level window such as a
            // separate dialog, are not checked.
            if (!b->isVisibleTo(form) || b->window() != form->window()) continue;
            bool hiddenPage = false; // a button on a tab page not in front is not on screen anyway
            for (QWidget* p = b; p && p != form; p = p->parentWidget())
                if (!p->isVisible()) hiddenPage = true;
            if (hiddenPage) continue;
            // Maps the button's top-left into the frame's coordinates so that the rectangle can be
            // compared with sub->rect().
            const QRect r(b->mapTo(sub, QPoint(0, 0)), b->size());
            QVERIFY2(sub->rect().contains(r),
                     qPrintable(QStringLiteral("%1: “%2” (%3) at %4,%5 outside %6×%7")
                                    .arg(form->windowTitle(), b->text(), b->objectName())
                                    .arg(r.x())
                                    .arg(r.y())
                                    .arg(sub->width())
                                    .arg(sub->height())));
        }
    }

    // Three-digit counts in the reminder notice and the longest user type: every panel still shows its
    // whole text, the last one too.
    void statusBarPanelsKeepTheirText() {
        // Panels 5 and 6 get long texts, and the notice gets three-digit counts. At a width of
        // 1024 the notice may shrink only down to its first count.
        QStatusBar* bar = Form1->statusBar();
        Form1->setStatusPanel(5, QStringLiteral("操作员：【administrator】"));
        Form1->setStatusPanel(6, QStringLiteral("用户类型：【系统管理员】"));
        auto* notice = bar->findChild<QLabel*>(QStringLiteral("RemindNotice"));
        QVERIFY(notice && notice->isVisible());
        notice->setText(QStringLiteral("本月合同到期123人 试用到期456人 今日生日789人"));
        settle();
        QCOMPARE(Form1->width(), 1024);
        QVERIFY2(bar->width() <= 1024, qPrintable(QString::number(bar->width())));
        // The reminder notice gives way, but not past its first count.
        QVERIFY2(notice->width() >=
                     notice->fontMetrics().horizontalAdvance(QStringLiteral("本月合同到期123人")),
                 qPrintable(QString::number(notice->width())));
        // Each of StatusPanel1 to StatusPanel6 must lie inside the bar, end left of x 1024 and be
        // wide enough for its whole text.
        for (int i = 1; i <= 6; ++i) {
            auto* panel = bar->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(i));
            QVERIFY(panel);
            const QRect r(panel->mapTo(bar, QPoint(0, 0)), panel->size());
            QVERIFY2(
                bar->rect().contains(r) && r.right() < 1024,
                qPrintable(QStringLiteral("%1 at %2 w %3").arg(panel->text()).arg(r.x()).arg(r.width())));
            QVERIFY2(panel->contentsRect().width() >= panel->fontMetrics().horizontalAdvance(panel->text()),
                     qPrintable(QStringLiteral("%1: %2 px for %3")
                                    .arg(panel->text())
                                    .arg(panel->contentsRect().width())
                                    .arg(panel->fontMetrics().horizontalAdvance(panel->text()))));
        }
    }
};

QTEST_MAIN(SmallScreenTest)
#include "test_smallscreen.moc"
