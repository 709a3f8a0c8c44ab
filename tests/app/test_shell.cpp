// The main window: its commands, bars, hints and exit question, the windows it opens, and the
// companion programs it hands over to.
#include "accessnames.h"
#include "app/about.h"
#include "app/companions.h"
#include "app/helpwindow.h"
#include "app/loginform.h"
#include "app/logview.h"
#include "app/mainform.h"
#include "app/passwords.h"
#include "app/startup.h"
#include "app/usermanage.h"
#include "data/datamodules.h"
#include "platform/text/appdirs.h"
#include "platform/text/gbk.h"
#include "platform/ui/dialogs.h"
#include "registers/basicdata.h"
#include "registers/unitinfo.h"

#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QtTest>

namespace {

// Stands in for process start-up. It records every path it is asked to start and counts quit
// requests. startWorks decides what startProgram reports, so a failed start can be simulated
// without running anything.
struct FakeLauncher : companions::Launcher {
    QStringList started;
    int quits = 0;
    bool startWorks = true;
    bool startProgram(const QString& path, const QStringList&) override {
        started << path;
        return startWorks;
    }
    void quitApplication() override { ++quits; }
};

// A menu as text: captions, "-" for a separator, submenus as "caption>" followed by their entries in
// brackets.
QStringList describe(QMenu* menu) {
    // Recursive. For example, a menu holding "A", a separator and a submenu "B" with "x" and "y"
    // yields {"A", "-", "B>[x|y]"}.
    QStringList out;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            out << "-";
        else if (a->menu())
            out << a->text() + ">[" + describe(a->menu()).join('|') + "]";
        else
            out << a->text();
    }
    return out;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // Truncate replaces any earlier content, so an empty array leaves an empty file. A failed open
    // makes QVERIFY return from this helper only, and the calling test goes on.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// QTest::keyClicks takes ASCII only.
void typeText(QWidget* w, const QString& text) {
    // Each character goes out as one click with an unknown key code and the character as its text,
    // so an edit inserts it exactly as typed.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

class ShellTest : public QObject {
    Q_OBJECT
    FakeLauncher* launcher = nullptr;

    // Counts visible MDI children whose widget inherits the class; hidden or widgetless children
    // are ignored. A count of 1 after a second trigger shows a command reused its window.
    int openCount(const char* className) {
        int n = 0;
        for (QMdiSubWindow* sub : Form1->mdiArea()->subWindowList())
            if (sub->widget() && sub->widget()->inherits(className) && sub->isVisible()) ++n;
        return n;
    }
    // Closed children are only deleted by posted DeferredDelete events. These are sent explicitly
    // here, so a QPointer to a closed child is null afterwards. The passes of processEvents around
    // it let the close handling and its follow-ups run.
    void closeAllChildren() {
        Form1->mdiArea()->closeAllSubWindows();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

  private slots:
    void initTestCase() {
        passwords::setFastHashingForTests(true);
        // Same start-up as the login test but from the current working directory, with fresh data,
        // text and log.
        QDir(text::dataDir()).removeRecursively();
        QDir(text::txtDir()).removeRecursively();
        QFile::remove(text::loginLogPath());
        Dialogs::ScopedRecorder rec;
        app::createMainWindow();
        app::createDataModules();
        QVERIFY2(rec->shown.isEmpty(), qPrintable(rec->texts().join('\n')));
        // 'boss' becomes an administrator and the current user. The fake launcher is installed
        // before any command runs, so no real program is ever started.
        login::addAccount("boss", "pw", "系统管理员");
        CurrentUserName = "boss";
        auto fake = std::make_unique<FakeLauncher>();
        launcher = fake.get();
        companions::setLauncher(std::move(fake));
        // Shown at a fixed size so the tiling and status panel checks run in a visible window.
        Form1->resize(1000, 700);
        Form1->show();
    }
    // Runs after every test function and every data row. It closes all children and returns the
    // fake launcher to a working, empty state.
    void cleanup() {
        closeAllChildren();
        launcher->started.clear();
        launcher->quits = 0;
        launcher->startWorks = true;
    }

    // Top-level captions and every menu, submenus included, are compared as text in order.
    // Action37 deliberately has no status tip.
    void menusInOrder() {
        QStringList tops;
        QList<QStringList> menus;
        for (QAction* a : Form1->ActionMainMenuBar1->actions()) {
            tops << a->text();
            menus << describe(a->menu());
        }
        QCOMPARE(tops, QStringList({"&F.文件", "&D.数据", "&S.查询", "&I.设置", "&M.维护", "&E.附件",
                                    "&W.窗口", "&H.帮助"}));
        QCOMPARE(menus[0], QStringList({"&I.数据导入", "&L.数据导出", "-", "&R.重新登录", "-", "&E.退出"}));
        QCOMPARE(menus[1], QStringList({"&H.数据处理", "&S.数据统计", "&R.到期提醒", "-", "&C.证件管理"}));
        QCOMPARE(menus[2],
                 QStringList({"&W.万能查询", "&H.分类查询>[&1.基本信息|&2.工作简历|&3.社会关系|&4.培训记录|"
                                             "&5.奖惩管理|&6.考评记录|&7.部门调动|&8.职务变更]"}));
        QCOMPARE(menus[3], QStringList({"&B.基本数据", "-", "&U.单位信息", "-", "&M.用户管理", "&P.更换密码",
                                        "-", "&I.界面>[&1.标准样式|&2.Xp  样式]", "&T.工具栏", "&S.状态栏"}));
        QCOMPARE(menus[4], QStringList({"&D.查看日志", "&B.数据管理"}));
        QCOMPARE(menus[5], QStringList({"&B.通讯录", "&I.浏览器"}));
        QCOMPARE(menus[6],
                 QStringList({"&l.关闭", "&C.层叠", "&H.垂直", "&T.平铺", "&M.最小化", "&A.图标排列"}));
        QCOMPARE(menus[7], QStringList({"&H.帮助主题", "&U.在线升级", "-", "&A.关于"}));
        QCOMPARE(Form1->Action2->statusTip(), QString("将数据库数据导出Excel格式文件"));
        QCOMPARE(Form1->Action13->statusTip(), QString("数据备份、恢复"));
        QCOMPARE(Form1->Action37->statusTip(), QString());
        QVERIFY(Form1->Action37->isEnabled() && Form1->Action1->isEnabled() && Form1->Action2->isEnabled());
        QVERIFY(Form1->Action8->isEnabled());
    }

    void toolbarInOrder() {
        QStringList names;
        for (QAction* a : Form1->ActionToolBar1->actions()) {
            names << (a->isSeparator() ? "-" : a->objectName());
            // Every non-separator button must have an icon that renders at 32 pixels; the failure
            // message names the action.
            if (!a->isSeparator()) QVERIFY2(!a->icon().pixmap(32).isNull(), qPrintable(a->objectName()));
        }
        QCOMPARE(names, QStringList({"Action5", "Action6", "-", "Action7", "-", "Action8", "-", "Action12",
                                     "Action13", "-", "Action14", "-", "Action15", "Action17"}));
        QCOMPARE(Form1->ActionToolBar1->iconSize(), QSize(32, 32));
        QCOMPARE(Form1->ActionToolBar1->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }

    void hintsInFirstPanel() {
        QCOMPARE(Form1->statusPanelCount(), 7);
        // A status-tip event's text goes to panel 0. An empty tip restores the welcome text
        // instead of leaving the panel blank.
        QStatusTipEvent hint("万能查询");
        QCoreApplication::sendEvent(Form1, &hint);
        QCOMPARE(Form1->statusPanel(0), QString("万能查询"));
        QStatusTipEvent none("");
        QCoreApplication::sendEvent(Form1, &none);
        QCOMPARE(Form1->statusPanel(0), QString("欢迎使用〖Quorvel人事管理系统〗"));
        // A command's hint reaches the panel the way Qt shows it when the mouse rests on the command.
        Form1->Action8->showStatusText(Form1);
        QCOMPARE(Form1->statusPanel(0), QString("基本数据"));
        // Panel 1 holds a fixed caption. Panels 2 and 4 must only be non-empty.
        QCOMPARE(Form1->statusPanel(1), QString("系统日期"));
        QVERIFY(!Form1->statusPanel(2).isEmpty() && !Form1->statusPanel(4).isEmpty());
    }

    void commandOpensOneWindow_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("className");
        QTest::newRow("basic data") << "Action8"
                                    << "TDefinitionForm";
        QTest::newRow("unit information") << "Action9"
                                          << "TUnitInfoForm";
        QTest::newRow("user management") << "Action10"
                                         << "TUsermanage_Form";
        QTest::newRow("login log") << "Action12"
                                   << "TDaily_Form";
        QTest::newRow("records centre") << "Action5"
                                        << "TDatainputs_Form";
        QTest::newRow("statistics") << "Action6"
                                    << "TStatistics_Form";
        QTest::newRow("reminders") << "Action37"
                                   << "TRemind_Frm";
        QTest::newRow("universal query") << "Action7"
                                         << "TBasic_Form";
        // Action18 to Action25 map onto byKind in order: i = 0 gives Action18 and TBasic_Form, i =
        // 7 gives Action25 and TBchanges_Form. Action7 also opens TBasic_Form.
        const char* byKind[] = {"TBasic_Form",  "TBwork_Form", "TBSociety_Form",  "TBTraining_Form",
                                "TBPrize_Form", "TBTest_Form", "TBTransfer_Form", "TBchanges_Form"};
        for (int i = 0; i < 8; ++i)
            QTest::newRow(byKind[i]) << QString("Action%1").arg(18 + i) << byKind[i];
        QTest::newRow("certificates") << "Action26"
                                      << "TChitty_Form";
        QTest::newRow("address book") << "Action14"
                                      << "TAddBook_Form";
    }
    void commandOpensOneWindow() {
        QFETCH(QString, action);
        QFETCH(QString, className);
        // An empty log file exists so the log viewer opens without the missing-log error that
        // logViewerWithoutLog expects.
        writeFile(text::loginLogPath(), "");
        auto* a = Form1->findChild<QAction*>(action);
        QVERIFY(a && a->isEnabled());
        Dialogs::ScopedRecorder rec;
        a->trigger();
        QCOMPARE(openCount(qPrintable(className)), 1);
        QMdiSubWindow* first = Form1->mdiArea()->activeSubWindow();
        QVERIFY(first && first->widget()->inherits(qPrintable(className)));
        // Minimised first, so the second trigger must restore and activate the existing window
        // rather than open another.
        first->showMinimized();
        a->trigger();
        QCOMPARE(openCount(qPrintable(className)), 1);
        QCOMPARE(Form1->mdiArea()->activeSubWindow(), first);
        QVERIFY(!first->isMinimized());
        QVERIFY2(rec->shown.isEmpty(), qPrintable(rec->texts().join('\n')));
        // Closed, the window is gone; the command makes a fresh one.
        QPointer<QMdiSubWindow> old(first);
        closeAllChildren();
        QVERIFY(old.isNull());
        a->trigger();
        QCOMPARE(openCount(qPrintable(className)), 1);
    }

    // With no children every window command is disabled. Events are processed before checking, so
    // an enable that arrives through the event loop is seen.
    void windowCommandsFollowChildren() {
        const QList<QAction*> commands{Form1->WindowClose2,          Form1->WindowCascade2,
                                       Form1->WindowTileHorizontal2, Form1->WindowTileVertical2,
                                       Form1->WindowMinimizeAll2,    Form1->WindowArrange2};
        for (QAction* a : commands)
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        Form1->Action8->trigger();
        QCoreApplication::processEvents();
        for (QAction* a : commands)
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        Form1->Action9->trigger();
        Form1->WindowTileVertical2->trigger();
        const QList<QMdiSubWindow*> subs = Form1->mdiArea()->subWindowList();
        QCOMPARE(subs.size(), 2);
        // After tiling the two children share a top edge but not a left edge, so they sit side by
        // side.
        QCOMPARE(subs[0]->y(), subs[1]->y());
        QVERIFY(subs[0]->x() != subs[1]->x());
        Form1->WindowMinimizeAll2->trigger();
        QVERIFY(subs[0]->isMinimized() && subs[1]->isMinimized());
        // Closing the last one by the window command disables them again.
        Form1->mdiArea()->setActiveSubWindow(subs[0]);
        Form1->WindowClose2->trigger();
        Form1->mdiArea()->setActiveSubWindow(subs[1]);
        Form1->WindowClose2->trigger();
        // Two passes, so both closes and the disabling that follows them settle before the check.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(Form1->mdiArea()->subWindowList().isEmpty());
        for (QAction* a : commands)
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    }

    void exitQuestionNoKeepsEverything() {
        Form1->Action8->trigger();
        Dialogs::ScopedRecorder rec;
        // The queued 0 is the recorder's answer to the exit question; here it keeps the window,
        // the open child, and the launcher's quit count at zero.
        rec->answers << 0;
        Form1->Action4->trigger();
        QCOMPARE(rec->shown.size(), 1);
        QCOMPARE(rec->shown[0].kind, QString("question"));
        QCOMPARE(rec->shown[0].title, QString("提示"));
        QCOMPARE(rec->shown[0].text, QString("真的要退出吗？(Y/N)?"));
        QVERIFY(Form1->isVisible());
        QCOMPARE(openCount("TDefinitionForm"), 1);
        QCOMPARE(launcher->quits, 0);
    }

    void barsToggle() {
        // The test leaves both bars visible and their actions checked, as it found them.
        QVERIFY(Form1->ActionToolBar1->isVisible() && Form1->Action27->isChecked());
        Form1->Action27->trigger();
        QVERIFY(!Form1->ActionToolBar1->isVisible());
        QVERIFY(!Form1->Action27->isChecked());
        Form1->Action27->trigger();
        QVERIFY(Form1->ActionToolBar1->isVisible() && Form1->Action27->isChecked());
        QCOMPARE(Form1->Action27->text(), QString("&T.工具栏"));
        Form1->StatusActn->trigger();
        QVERIFY(!Form1->statusBar()->isVisible() && !Form1->StatusActn->isChecked());
        Form1->StatusActn->trigger();
        QVERIFY(Form1->statusBar()->isVisible() && Form1->StatusActn->isChecked());
    }

    void menuStylesAreOneGroup() {
        QVERIFY(Form1->XPStyleActn->isChecked() && !Form1->StdStyleActn->isChecked());
        Form1->StdStyleActn->trigger();
        QVERIFY(Form1->StdStyleActn->isChecked() && !Form1->XPStyleActn->isChecked());
        // The standard choice gives the menu bar and toolbar the "windows" style, and the XP
        // choice gives them "fusion". The case ends on XP, the state it started from.
        QCOMPARE(Form1->ActionMainMenuBar1->style()->name().toLower(), QString("windows"));
        QCOMPARE(Form1->ActionToolBar1->style()->name().toLower(), QString("windows"));
        Form1->XPStyleActn->trigger();
        QVERIFY(Form1->XPStyleActn->isChecked() && !Form1->StdStyleActn->isChecked());
        QCOMPARE(Form1->ActionMainMenuBar1->style()->name().toLower(), QString("fusion"));
    }

    void companionPrograms_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("question");
        // Names a file created beside the program. "bak" without .exe and "Up.exe" are both found.
        // An empty entry means none exists, and a not-found message is expected instead. An empty
        // question means none is asked.
        QTest::addColumn<QString>("fileBeside"); // empty: none
        QTest::addColumn<bool>("startsAndEnds");
        QTest::newRow("backup missing") << "Action13"
                                        << "请关闭所有窗口进行备份!"
                                        << "" << false;
        QTest::newRow("backup without .exe") << "Action13"
                                             << "请关闭所有窗口进行备份!"
                                             << "bak" << true;
        QTest::newRow("update as Up.exe") << "Action28"
                                          << "请关闭所有窗口进行升级!"
                                          << "Up.exe" << true;
        QTest::newRow("update missing") << "Action28"
                                        << "请关闭所有窗口进行升级!"
                                        << "" << false;
        QTest::newRow("browser without .exe") << "Action29"
                                              << ""
                                              << "webbrows" << true;
        QTest::newRow("browser missing") << "Action29"
                                         << ""
                                         << "" << false;
    }
    void companionPrograms() {
        QFETCH(QString, action);
        QFETCH(QString, question);
        QFETCH(QString, fileBeside);
        QFETCH(bool, startsAndEnds);
        const QString path = fileBeside.isEmpty() ? QString() : QDir(text::appDir()).filePath(fileBeside);
        // The content never runs because startProgram is faked. The file is removed right after
        // the trigger, so later rows start without it.
        if (!path.isEmpty()) writeFile(path, "#!/bin/sh\n");
        Dialogs::ScopedRecorder rec;
        Form1->findChild<QAction*>(action)->trigger();
        if (!path.isEmpty()) QFile::remove(path);
        QStringList kinds;
        for (const auto& s : rec->shown)
            kinds << s.kind + ":" + s.text;
        // No answer is queued, yet the rows that expect a start do start after their question. The
        // recorder's unqueued answer therefore lets the question proceed.
        if (!question.isEmpty()) QCOMPARE(kinds.value(0), "question:" + question);
        const bool browser = action == "Action29";
        if (startsAndEnds) {
            QCOMPARE(launcher->started, QStringList({path}));
            QCOMPARE(launcher->quits, browser ? 0 : 1); // the browser runs beside the program
            // Apart from the question, if any, nothing else was shown.
            QCOMPARE(rec->shown.size(), question.isEmpty() ? 0 : 1);
        } else {
            QVERIFY(launcher->started.isEmpty());
            QCOMPARE(launcher->quits, 0);
            // A missing program ends in a message box whose text contains the not-found phrase.
            // Nothing was started and nothing quit.
            QCOMPARE(rec->shown.last().kind, QString("message"));
            QVERIFY2(rec->shown.last().text.contains("找不到程序"), qPrintable(rec->shown.last().text));
        }
    }

    void backupAnsweredNoDoesNothing() {
        writeFile(QDir(text::appDir()).filePath("bak.exe"), "x");
        Dialogs::ScopedRecorder rec;
        // The program is present, but answering 0 to the backup question starts nothing and quits
        // nothing.
        rec->answers << 0;
        Form1->Action13->trigger();
        QFile::remove(QDir(text::appDir()).filePath("bak.exe"));
        QVERIFY(launcher->started.isEmpty());
        QCOMPARE(launcher->quits, 0);
    }

    // The guide is shown by the program itself, whatever the desktop can open: "Help.html" beside the
    // program, else the copy built in.
    void helpShownInOwnWindow() {
        const QString beside = QDir(text::appDir()).filePath("Help.html");
        writeFile(
            beside,
            "<html><head><title>本单位的说明</title></head><body><p>本单位自己的帮助</p></body></html>");
        Dialogs::ScopedRecorder rec;
        Form1->Action15->trigger();
        THelp_Form* help = Form1->findChild<THelp_Form*>();
        QVERIFY(help);
        QVERIFY(help->isVisible());
        // The guide beside the program is loaded from its local file, and the window title comes
        // from that file's HTML title.
        QCOMPARE(help->Browser->source(), QUrl::fromLocalFile(beside));
        QVERIFY(help->Browser->toPlainText().contains("本单位自己的帮助"));
        QCOMPARE(help->windowTitle(), QString("本单位的说明"));

        QFile::remove(beside);
        Form1->Action15->trigger();
        QCOMPARE(Form1->findChildren<THelp_Form*>().size(), 1); // the same window, now on the built-in guide
        QVERIFY(help->Browser->toPlainText().contains("人事管理系统"));
        QVERIFY2(rec->shown.isEmpty(), qPrintable(rec->texts().join('\n')));
        // The guide never goes through the launcher, in either case.
        QVERIFY(launcher->started.isEmpty());
        help->close();
    }

    void aboutBox() {
        QString product, version, build, folder;
        // The timer can only fire while trigger runs a nested event loop for the box. It reads the
        // labels there and clicks OK to end that loop, so the captured locals are filled before
        // the comparisons below.
        QTimer::singleShot(0, [&] {
            product = About_Form->ProductName->text();
            version = About_Form->Version->text();
            build = About_Form->Build->text();
            folder = About_Form->DataFolder->text();
            About_Form->OKButton->click();
        });
        Form1->Action17->trigger();
        QCOMPARE(product, QString("软件名称：Quorvel人事管理系统 V1.10"));
        QCOMPARE(version, QString("版本：1.10"));
        QCOMPARE(build, QString("Build 20180828"));
        // This test's folder may be written, so its data is beside it, and the box says so.
        QVERIFY2(folder.startsWith("数据文件夹：" +
                                   QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + "\n"),
                 qPrintable(folder));
        QVERIFY2(folder.contains("数据放在程序旁"), qPrintable(folder));
        QCOMPARE(About_Form->windowTitle(), QString("关于"));
        // After OK the box is hidden.
        QVERIFY(!About_Form->isVisible());
    }

    void ordinaryUserIsRefusedUserManagement() {
        login::addAccount("clerk", "pw", "普通用户");
        // The current user is restored before any assertion, so a failing check cannot leave
        // 'clerk' as the current user for later cases.
        CurrentUserName = "clerk";
        Dialogs::ScopedRecorder rec;
        Form1->Action10->trigger();
        CurrentUserName = "boss";
        QCOMPARE(openCount("TUsermanage_Form"), 0);
        QCOMPARE(rec->texts(), QStringList({"只有系统管理员才能管理用户账户。"}));
    }

    // The login log is an audit trail: an ordinary user is refused as for account management, and an
    // administrator is asked first.
    void clearingTheLog_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("emptied");
        QTest::newRow("ordinary user")
            << "clerk" << 1 << QStringList{"只有系统管理员才能清空日志。"} << false;
        QTest::newRow("administrator says no")
            << "boss" << 0 << QStringList{"确定要清空全部登录日志吗？"} << false;
        QTest::newRow("administrator says yes")
            << "boss" << 1 << QStringList{"确定要清空全部登录日志吗？"} << true;
    }
    void clearingTheLog() {
        QFETCH(QString, user);
        QFETCH(int, answer);
        QFETCH(QStringList, shown);
        QFETCH(bool, emptied);
        // Added only when missing: this avoids a second 'clerk' row after
        // ordinaryUserIsRefusedUserManagement has run, and still works when this case runs alone.
        if (data::database().scalar("select count(*) from login where 用户名='clerk'").toInt() == 0)
            login::addAccount("clerk", "pw", "普通用户");
        const QByteArray bytes = text::toGbk("用户名称：boss") + "\r\n";
        writeFile(text::loginLogPath(), bytes);
        // The viewer is opened before the recorder exists, so only the clearing's dialogs are
        // compared.
        Form1->Action12->trigger();
        Dialogs::ScopedRecorder rec;
        rec->answers << answer;
        CurrentUserName = user;
        // BitBtn2 clears the log under the row's user. The user is set back to 'boss' before
        // checking.
        Daily_Form->BitBtn2->click();
        CurrentUserName = "boss";
        QCOMPARE(rec->texts(), shown);
        QFile log(text::loginLogPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The file and the list are either both emptied or both left as they were.
        QCOMPARE(log.readAll(), emptied ? QByteArray() : bytes);
        QCOMPARE(Daily_Form->ListBox1->count(), emptied ? 0 : 1);
    }

    void everyControlHasAName() {
        QCOMPARE(testing::unnamedControls(Form1), QStringList());
        // The MDI area's spoken name must be set explicitly, since it has no label.
        QCOMPARE(testing::spokenName(Form1->mdiArea()), QString("窗口区"));
    }

    void logViewer() {
        // Four logins: sixteen lines in GBK, shown as Chinese text, the last ones in view.
        QByteArray bytes;
        QStringList lines;
        for (int i = 0; i < 4; ++i) {
            // Each login gives four lines: name, date and time, result, and an empty line. Four
            // logins give the sixteen list items. arg(i + 1) fills the day digit with 1 to 4.
            lines << QString("用户名称：user%1            用户类型 ：普通用户").arg(i)
                  << QString("登录日期 ：2026-01-0%1   登录时间 ：08:00:00   ").arg(i + 1) << "登录成功"
                  << "";
        }
        for (const QString& l : lines)
            bytes += text::toGbk(l) + "\r\n";
        writeFile(text::loginLogPath(), bytes);
        Form1->Action12->trigger();
        QListWidget* list = Daily_Form->ListBox1;
        QCOMPARE(list->count(), 16);
        for (int i = 0; i < 16; ++i)
            QCOMPARE(list->item(i)->text(), lines[i]);
        QCOMPARE(Daily_Form->ComboBox1->currentText(), QString("主程序日志"));
        QCoreApplication::processEvents();
        // Events are processed first, so the scroll to the bottom has happened before it is
        // checked.
        QCOMPARE(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());

        // Bringing the open window back does not read the file again.
        writeFile(text::loginLogPath(), text::toGbk("新的一行") + "\r\n");
        Form1->Action12->trigger();
        // Still sixteen: the reused window keeps its list even though the file has changed.
        QCOMPARE(list->count(), 16);

        // Clearing, twice: an empty file and an empty list.
        Dialogs::ScopedRecorder rec;
        Daily_Form->BitBtn2->click();
        QCOMPARE(QFileInfo(text::loginLogPath()).size(), 0);
        QCOMPARE(list->count(), 0);
        Daily_Form->BitBtn2->click();
        // A second clear keeps the file and leaves it empty rather than deleting it.
        QVERIFY(QFileInfo::exists(text::loginLogPath()));
        QCOMPARE(QFileInfo(text::loginLogPath()).size(), 0);

        // Reopened, it reads the file afresh.
        writeFile(text::loginLogPath(), text::toGbk("再次登录") + "\r\n");
        Daily_Form->BitBtn1->click();
        // The window is closed after BitBtn1, so the next trigger builds a new viewer that reads
        // the file.
        closeAllChildren();
        Form1->Action12->trigger();
        QCOMPARE(Daily_Form->ListBox1->count(), 1);
        QCOMPARE(Daily_Form->ListBox1->item(0)->text(), QString("再次登录"));
    }

    void logViewerWithoutLog() {
        QFile::remove(text::loginLogPath());
        Dialogs::ScopedRecorder rec;
        Form1->Action12->trigger();
        // Without a log the viewer still opens, with an empty list and one error box naming
        // login.log.
        QCOMPARE(openCount("TDaily_Form"), 1);
        QCOMPARE(Daily_Form->ListBox1->count(), 0);
        QCOMPARE(rec->shown.size(), 1);
        QCOMPARE(rec->shown[0].kind, QString("error"));
        QVERIFY(rec->shown[0].text.contains("login.log"));
    }

    void unitInformation() {
        QCOMPARE(data::database().scalar("select count(*) from Info").toInt(), 0);
        Form1->Action9->trigger();
        TUnitInfoForm* form = UnitInfoForm;
        // The first entry creates the one record.
        form->DBEdit1->setFocus();
        // typeText is used because the name is not ASCII.
        typeText(form->DBEdit1, "某某有限公司");
        QTest::keyClick(form->DBEdit1, Qt::Key_Return);
        QVERIFY(form->DBEdit2->hasFocus());
        QCOMPARE(data::database().scalar("select count(*) from Info").toInt(), 0); // pending until 退出
        form->BitBtn3->click();
        // BitBtn3 posts the entry, giving exactly one row.
        QCOMPARE(data::database().scalar("select count(*) from Info").toInt(), 1);
        QCOMPARE(data::database().scalar("select 单位名称 from Info").toString(), QString("某某有限公司"));

        closeAllChildren();
        Form1->Action9->trigger();
        form = UnitInfoForm;
        QCOMPARE(form->DBEdit1->text(), QString("某某有限公司"));
        // Enter walks name, representative, telephone, fax, post code, address.
        const QList<QWidget*> order{form->DBEdit1, form->DBEdit2, form->DBEdit3,
                                    form->DBEdit4, form->DBEdit6, form->DBEdit5};
        form->DBEdit1->setFocus();
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), order[i]);
        }
        // Enter in the last field keeps focus there instead of wrapping.
        QTest::keyClick(form->DBEdit5, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form->DBEdit5);
        // Nothing typed: nothing posted.
        form->BitBtn3->click();
        // After clicking BitBtn3 the table is no longer editing, so nothing was left pending.
        QVERIFY(!DM->info_Table1.isEditing());

        closeAllChildren();
        Form1->Action9->trigger();
        form = UnitInfoForm;
        form->DBEdit3->setFocus();
        QTest::keyClicks(form->DBEdit3, "010-12345678");
        form->BitBtn3->click();
        QCOMPARE(data::database().scalar("select 电话 from Info").toString(), QString("010-12345678"));
        // Still one row, so the change updated the existing record rather than adding one.
        QCOMPARE(data::database().scalar("select count(*) from Info").toInt(), 1);
        closeAllChildren();
        Form1->Action9->trigger();
        QCOMPARE(UnitInfoForm->DBEdit3->text(), QString("010-12345678"));
    }

    // Last: it closes the tables as a restart does.
    void logInAgainStartsNewProcess() {
        Dialogs::ScopedRecorder rec;
        // A failed start leaves this process running with its tables open.
        launcher->startWorks = false;
        Form1->Action3->trigger();
        QCOMPARE(launcher->quits, 0); // could not start the new one: this one goes on
        QVERIFY(DM->Users_Table.isActive());
        launcher->startWorks = true;
        Form1->Action3->trigger();
        // Logging in again starts this same executable.
        QCOMPARE(launcher->started.last(), QCoreApplication::applicationFilePath());
        QCOMPARE(launcher->quits, 1);
        // After a successful hand-over the tables are closed.
        QVERIFY(!DM->Users_Table.isActive() && !DM->File_Table1.isActive() && !DM->info_Table1.isActive());
        // The hand-over asks no exit question.
        QVERIFY(Form1->close());
        // The count includes everything recorded since the recorder was made; closing the window
        // adds nothing to it.
        QCOMPARE(rec->shown.size(), 1);
    }
};

// QTEST_MAIN runs the slots in declaration order, and Form1, the database and the accounts carry
// over from one slot to the next.
QTEST_MAIN(ShellTest)
#include "test_shell.moc"
