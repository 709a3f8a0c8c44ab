/*
 * Builds the main MDI window: the actions, their menus and toolbar, a status bar of seven panels,
 * and a clock timer. Each action is made by makeAction and collected in commands_. setCommand
 * connects each to a handler run through ui::guarded. The constructor has an order: actions come
 * before the menus, toolbar and connections that use them, and panels come before the first clock
 * update. An event filter on the MDI area rescales the background picture and refreshes the window
 * commands. Restart, backup and upgrade each start another program before leaving, and leaving_
 * stops the exit question from appearing.
 */
#include "app/mainform.h"
#include "app/about.h"
#include "app/companions.h"
#include "app/helpwindow.h"
#include "app/logview.h"
#include "app/setpasswd.h"
#include "app/usermanage.h"
#include "data/datamodules.h"
#include "exchange/commands.h"
#include "platform/db/database.h"
#include "platform/text/appdirs.h"
#include "platform/ui/application.h"
#include "platform/ui/childforms.h"
#include "platform/ui/dialogs.h"
#include "queries/commands.h"
#include "records/commands.h"
#include "registers/commands.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QStyleFactory>

// Set by the first TForm1 that is built; later instances leave it unchanged.
TForm1* Form1 = nullptr;

// The pictures and the guide are compiled into the GUI library, a static one: register them by hand.
static void initShellResources() {
    Q_INIT_RESOURCE(resources);
}

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    // Runs first, before setWindowIcon and makeAction look up ":/icons/…" paths.
    initShellResources();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("〖人事管理系统〗"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/program.png")));
    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    MdiArea->setAccessibleName(QStringLiteral("窗口区"));
    // A closed window hands the focus back to the one used before it (the employee form after its
    // editing window), not to whichever window was opened first.
    MdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(MdiArea);
    // Any child form shown through ShowChildForm is placed in this MDI area.
    childforms::setMdiArea(MdiArea);
    // Menus, toolbar and commands all use the action pointers, so createActions must run before
    // them.
    createActions();
    createMenus();
    createToolBar();
    // The status panels must exist before showClock, because setStatusPanel ignores an index that
    // has no panel.
    createStatusBar();
    connectCommands();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // One tick per second updates the date and time panels; the direct call below fills them right
    // away instead of after the first tick.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TForm1::showClock);
    Timer1->start();
    showClock();
    connect(MdiArea, &QMdiArea::subWindowActivated, this, &TForm1::updateWindowCommands);
    // A window brought forward shows what is stored now, other clerks' changes included.
    connect(MdiArea, &QMdiArea::subWindowActivated, this, [] { db::Database::checkOthersEverywhere(); });
    ui::watchOtherClerks();
    // Used to catch resizes and child add or remove events on the MDI area; see eventFilter.
    MdiArea->installEventFilter(this);
    updateWindowCommands();
    if (!Form1) Form1 = this;
    // Called last, because setMenuStyle needs the style actions, the menu bar and the toolbar.
    FormCreate();
}

void TForm1::FormCreate() {
    // "main.jpg" beside the program fills the client area behind the child windows.
    ui::guarded([this] {
        const QString picture = text::findFileNoCase(text::appDir(), QStringLiteral("main.jpg"));
        // With no picture beside the program, the area keeps its default background.
        if (picture.isEmpty()) return;
        QImageReader reader(picture);
        const QImage image = reader.read();
        // An unreadable picture throws with the file name and the reader's error. Inside guarded,
        // the rest of FormCreate still runs.
        if (image.isNull())
            throw std::runtime_error(QStringLiteral("无法读取图片“%1”：%2")
                                         .arg(QFileInfo(picture).fileName(), reader.errorString())
                                         .toStdString());
        background_ = QPixmap::fromImage(image);
        // Scaling may be skipped while the viewport is still empty; the first Resize event seen by
        // eventFilter scales it later.
        scaleBackground();
    });
    setMenuStyle(MenuStyle::Xp);
}

// ---- commands

QAction* TForm1::makeAction(const QString& name, const QString& caption, const QString& hint,
                            const QString& icon) {
    // Parented to the window, so every action lives as long as the window.
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    a->setStatusTip(hint);
    // Without a hint, the tool tip is the caption with '&' removed; for example "&R.到期提醒" gives
    // "R.到期提醒". The copy keeps the caption's own mnemonic intact.
    a->setToolTip(hint.isEmpty() ? QString(caption).remove(QLatin1Char('&')) : hint);
    // An icon name such as "records" maps to ":/icons/records.png"; an empty name leaves the
    // action without an icon.
    if (!icon.isEmpty()) a->setIcon(QIcon(QStringLiteral(":/icons/%1.png").arg(icon)));
    commands_ << a;
    return a;
}

void TForm1::createActions() {
    Action1 = makeAction("Action1", "&I.数据导入", "数据导入");
    Action2 = makeAction("Action2", "&L.数据导出", "将数据库数据导出Excel格式文件");
    Action3 = makeAction("Action3", "&R.重新登录", "重新登录");
    Action4 = makeAction("Action4", "&E.退出", "退出本系统");
    Action5 = makeAction("Action5", "&H.数据处理", "数据处理", "records");
    Action6 = makeAction("Action6", "&S.数据统计", "数据统计", "stats");
    Action37 = makeAction("Action37", "&R.到期提醒", "");
    Action26 = makeAction("Action26", "&C.证件管理", "");
    Action7 = makeAction("Action7", "&W.万能查询", "万能查询", "query");
    Action18 = makeAction("Action18", "&1.基本信息", "基本信息查询");
    Action19 = makeAction("Action19", "&2.工作简历", "工作简历查询");
    Action20 = makeAction("Action20", "&3.社会关系", "社会关系查询");
    Action21 = makeAction("Action21", "&4.培训记录", "培训记录查询");
    Action22 = makeAction("Action22", "&5.奖惩管理", "奖惩管理查询");
    Action23 = makeAction("Action23", "&6.考评记录", "考评记录查询");
    Action24 = makeAction("Action24", "&7.部门调动", "部门调动查询");
    Action25 = makeAction("Action25", "&8.职务变更", "职务变更查询");
    Action8 = makeAction("Action8", "&B.基本数据", "基本数据", "lists");
    Action9 = makeAction("Action9", "&U.单位信息", "单位信息");
    Action10 = makeAction("Action10", "&M.用户管理", "用户管理");
    Action11 = makeAction("Action11", "&P.更换密码", "更换密码");
    StdStyleActn = makeAction("StdStyleActn", "&1.标准样式", "");
    XPStyleActn = makeAction("XPStyleActn", "&2.Xp  样式", "");
    Action27 = makeAction("Action27", "&T.工具栏", "显示或隐藏工具栏");
    StatusActn = makeAction("StatusActn", "&S.状态栏", "显示或隐藏状态栏");
    Action12 = makeAction("Action12", "&D.查看日志", "查看日志", "log");
    Action13 = makeAction("Action13", "&B.数据管理", "数据备份、恢复", "backup");
    Action14 = makeAction("Action14", "&B.通讯录", "通讯录", "addbook");
    Action29 = makeAction("Action29", "&I.浏览器", "");
    WindowClose2 = makeAction("WindowClose2", "&l.关闭", "关闭当前窗口");
    WindowCascade2 = makeAction("WindowCascade2", "&C.层叠", "层叠窗口");
    WindowTileHorizontal2 = makeAction("WindowTileHorizontal2", "&H.垂直", "垂直窗口");
    WindowTileVertical2 = makeAction("WindowTileVertical2", "&T.平铺", "平铺窗口");
    WindowMinimizeAll2 = makeAction("WindowMinimizeAll2", "&M.最小化", "最小化所有窗口");
    WindowArrange2 = makeAction("WindowArrange2", "&A.图标排列", "图标排列");
    Action15 = makeAction("Action15", "&H.帮助主题", "打开帮助文件", "help");
    Action28 = makeAction("Action28", "&U.在线升级", "");
    Action17 = makeAction("Action17", "&A.关于", "关于本软件", "about");

    StdStyleActn->setCheckable(true);
    XPStyleActn->setCheckable(true);
    // The group is exclusive, so checking one look unchecks the other.
    styleGroup_ = new QActionGroup(this);
    styleGroup_->setExclusive(true);
    styleGroup_->addAction(StdStyleActn);
    styleGroup_->addAction(XPStyleActn);
    Action27->setCheckable(true);
    // The toolbar and the status bar start visible, so their toggles start checked.
    Action27->setChecked(true);
    StatusActn->setCheckable(true);
    StatusActn->setChecked(true);
}

void TForm1::createMenus() {
    // menuBar() creates the window's menu bar on its first call.
    ActionMainMenuBar1 = menuBar();
    ActionMainMenuBar1->setObjectName(QStringLiteral("ActionMainMenuBar1"));
    ActionMainMenuBar1->setAccessibleName(QStringLiteral("主菜单"));
    QMenuBar* bar = ActionMainMenuBar1;

    QMenu* file = bar->addMenu(QStringLiteral("&F.文件"));
    file->addActions({Action1, Action2});
    file->addSeparator();
    file->addAction(Action3);
    file->addSeparator();
    file->addAction(Action4);

    QMenu* data = bar->addMenu(QStringLiteral("&D.数据"));
    data->addActions({Action5, Action6, Action37});
    data->addSeparator();
    data->addAction(Action26);

    QMenu* query = bar->addMenu(QStringLiteral("&S.查询"));
    query->addAction(Action7);
    QMenu* byKind = query->addMenu(QStringLiteral("&H.分类查询"));
    byKind->addActions({Action18, Action19, Action20, Action21, Action22, Action23, Action24, Action25});

    QMenu* settings = bar->addMenu(QStringLiteral("&I.设置"));
    settings->addAction(Action8);
    settings->addSeparator();
    settings->addAction(Action9);
    settings->addSeparator();
    settings->addActions({Action10, Action11});
    settings->addSeparator();
    QMenu* look = settings->addMenu(QStringLiteral("&I.界面"));
    look->addActions({StdStyleActn, XPStyleActn});
    settings->addActions({Action27, StatusActn});

    QMenu* care = bar->addMenu(QStringLiteral("&M.维护"));
    care->addActions({Action12, Action13});

    QMenu* extra = bar->addMenu(QStringLiteral("&E.附件"));
    extra->addActions({Action14, Action29});

    QMenu* windows = bar->addMenu(QStringLiteral("&W.窗口"));
    windows->addActions({WindowClose2, WindowCascade2, WindowTileHorizontal2, WindowTileVertical2,
                         WindowMinimizeAll2, WindowArrange2});

    QMenu* help = bar->addMenu(QStringLiteral("&H.帮助"));
    help->addActions({Action15, Action28});
    help->addSeparator();
    help->addAction(Action17);

    // findChildren searches the whole tree, so the submenus for query kinds and looks are included
    // too.
    for (QMenu* m : bar->findChildren<QMenu*>())
        m->setToolTipsVisible(false);
}

void TForm1::createToolBar() {
    ActionToolBar1 = addToolBar(QStringLiteral("工具栏"));
    ActionToolBar1->setObjectName(QStringLiteral("ActionToolBar1"));
    ActionToolBar1->setIconSize(QSize(32, 32));
    ActionToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ActionToolBar1->setMovable(false);
    // The bar belongs to the commands: its own context menu would offer a second way to hide it.
    setContextMenuPolicy(Qt::NoContextMenu);
    QToolBar* t = ActionToolBar1;
    // The toolbar holds the same QAction objects as the menus, so the enabled and checked state is
    // shared between them.
    t->addActions({Action5, Action6});
    t->addSeparator();
    t->addAction(Action7);
    t->addSeparator();
    t->addAction(Action8);
    t->addSeparator();
    t->addActions({Action12, Action13});
    t->addSeparator();
    t->addAction(Action14);
    t->addSeparator();
    t->addActions({Action15, Action17});
}

namespace {
// A status bar panel: the given width where the screen allows, wide enough for its text (a long name
// or user type stays whole); the hint panel alone gives way on a narrow screen.
class StatusPanel : public QLabel {
  public:
    StatusPanel(const QString& text, int width, bool yields, QWidget* parent)
        : QLabel(text, parent), width_(width), yields_(yields) {}
    QSize sizeHint() const override {
        const QSize s = QLabel::sizeHint();
        // The panel is never narrower than its given width, but it grows when its text needs more.
        // A 150-wide operator panel holding a long name widens to fit.
        return {qMax(width_, s.width()), s.height()};
    }
    QSize minimumSizeHint() const override {
        const QSize s = QLabel::minimumSizeHint();
        // The yielding panel may shrink to at most 80 pixels (its 350 shrinks to 80). The others
        // keep at least their width and their text width.
        return {yields_ ? qMin(width_, 80) : qMax(width_, s.width()), s.height()};
    }

  private:
    int width_;
    bool yields_;
};
} // namespace

void TForm1::createStatusBar() {
    struct Panel {
        int width;
        const char* text;
    };
    // Panel indices: 0 is the hint, 2 the date, 4 the time, 5 the operator and 6 the user type.
    // Panels 1 and 3 are fixed captions. showClock writes 2 and 4, and ShowHint writes 0.
    static const Panel layout[] = {
        {350, "欢迎使用〖人事管理系统〗"}, {80, "系统日期"},           {100, ""}, {80, "系统时间"}, {100, ""},
        {150, "操作员：【未知】"},         {100, "用户类型：【未知】"}};
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setAccessibleName(QStringLiteral("状态栏"));
    bar->setSizeGripEnabled(false);
    int i = 0;
    for (const Panel& p : layout) {
        // Only the first panel (i is 0 before the increment below) yields on a narrow bar.
        auto* label = new StatusPanel(QString::fromUtf8(p.text), p.width, i == 0, bar);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i++));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // i has already been incremented, so it equals 7 only for the seventh panel, which alone
        // gets stretch 1 and takes the spare width.
        bar->addPermanentWidget(label, i == int(std::size(layout)) ? 1 : 0);
        panels_ << label;
    }
}

void TForm1::setCommand(QAction* action, const std::function<void()>& handler) {
    // Any earlier handler is dropped, so calling setCommand again replaces the handler instead of
    // adding a second one.
    disconnect(action, &QAction::triggered, nullptr, nullptr);
    // The handler is copied into the lambda, so every command runs inside ui::guarded.
    connect(action, &QAction::triggered, this, [handler] { ui::guarded(handler); });
    action->setEnabled(true);
}

void TForm1::connectCommands() {
    setCommand(Action1, [this] { exchange::importWorkbook(this); });
    setCommand(Action2, [this] { exchange::exportText(this); });

    setCommand(Action6, [this] { queries::showStatistics(this); });
    setCommand(Action37, [this] { queries::showRemind(this); });
    setCommand(Action7, [this] { queries::showQueryForm(queries::Family::Basic, this); });
    const QList<QAction*> byKind{Action18, Action19, Action20, Action21,
                                 Action22, Action23, Action24, Action25};
    // i is captured by value: Action18 to Action25 ask familyAt for indices 0 to 7.
    for (int i = 0; i < byKind.size(); ++i)
        setCommand(byKind[i], [this, i] { queries::showQueryForm(queries::familyAt(i), this); });

    setCommand(Action5, [this] { records::showRecordsCentre(this); });
    setCommand(Action3, [this] { Action3Execute(); });
    setCommand(Action4, [this] { Action4Execute(); });
    setCommand(Action8, [this] { Action8Execute(); });
    setCommand(Action9, [this] { Action9Execute(); });
    setCommand(Action26, [this] { registers::showCertificates(this); });
    setCommand(Action14, [this] { registers::showAddressBook(this); });
    setCommand(Action10, [this] { Action10Execute(); });
    setCommand(Action11, [this] { Action11Execute(); });
    setCommand(StdStyleActn, [this] { StdStyleActnExecute(); });
    setCommand(XPStyleActn, [this] { XPStyleActnExecute(); });
    setCommand(Action27, [this] { Action27Execute(); });
    setCommand(StatusActn, [this] { StatusActnExecute(); });
    setCommand(Action12, [this] { Action12Execute(); });
    setCommand(Action13, [this] { Action13Execute(); });
    setCommand(Action29, [this] { Action29Execute(); });
    setCommand(Action15, [this] { Action15Execute(); });
    setCommand(Action28, [this] { Action28Execute(); });
    setCommand(Action17, [this] { Action17Execute(); });

    // The window commands are connected directly, not through setCommand. They are neither guarded
    // nor enabled here, and updateWindowCommands sets their enabled state.
    connect(WindowClose2, &QAction::triggered, MdiArea, &QMdiArea::closeActiveSubWindow);
    connect(WindowCascade2, &QAction::triggered, MdiArea, &QMdiArea::cascadeSubWindows);
    connect(WindowTileHorizontal2, &QAction::triggered, this, &TForm1::WindowTileHorizontal);
    connect(WindowTileVertical2, &QAction::triggered, this, &TForm1::WindowTileVertical);
    connect(WindowMinimizeAll2, &QAction::triggered, this, &TForm1::WindowMinimizeAll);
    connect(WindowArrange2, &QAction::triggered, this, &TForm1::WindowArrange);
}

// ---- hint and timer

QString TForm1::statusPanel(int index) const {
    // An index outside the panels gives an empty string rather than failing.
    return index >= 0 && index < panels_.size() ? panels_[index]->text() : QString();
}

void TForm1::setStatusPanel(int index, const QString& text) {
    if (index >= 0 && index < panels_.size()) panels_[index]->setText(text);
}

void TForm1::ShowHint(const QString& hint) {
    // An empty tip, sent when the pointer leaves an item, brings back the welcome text.
    setStatusPanel(0, hint.isEmpty() ? welcomeText() : hint);
}

void TForm1::showClock() {
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    // The date uses the short format of the default locale.
    setStatusPanel(2, locale.toString(now.date(), QLocale::ShortFormat));
    // Qt's long time format adds the time zone, which does not fit the panel; a Chinese
    // desktop's long time reads hours, minutes and seconds.
    setStatusPanel(4, locale.toString(now.time(), QStringLiteral("HH:mm:ss")));
}

bool TForm1::event(QEvent* e) {
    // Qt's status tips are the program's hints: they go to the first panel, not over the bar.
    if (e->type() == QEvent::StatusTip) {
        ShowHint(static_cast<QStatusTipEvent*>(e)->tip());
        // Returning true consumes the event, so QMainWindow does not also show the tip as a
        // temporary message.
        return true;
    }
    return QMainWindow::event(e);
}

bool TForm1::eventFilter(QObject* watched, QEvent* e) {
    if (watched == MdiArea) {
        if (e->type() == QEvent::Resize) scaleBackground();
        // A child window added or removed without being activated must still update the window commands.
        if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildRemoved)
            QMetaObject::invokeMethod(this, &TForm1::updateWindowCommands, Qt::QueuedConnection);
    }
    // Every event is passed on; nothing is consumed here.
    return QMainWindow::eventFilter(watched, e);
}

void TForm1::scaleBackground() {
    if (background_.isNull()) return;
    const QSize size = MdiArea->viewport()->size();
    // Skipped while the viewport has no area, for example before the first layout.
    if (size.isEmpty()) return;
    // The picture is stretched to the viewport, ignoring its aspect ratio. It is scaled from the
    // unchanged original each time, so repeated resizes do not blur it.
    MdiArea->setBackground(QBrush(background_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

// ---- closing and handing over

void TForm1::closeEvent(QCloseEvent* e) {
    // Once leaveProgram has set leaving_, the close is accepted without a question; otherwise the
    // user's answer decides.
    if (leaving_ || Dialogs::question(this, QStringLiteral("提示"), QStringLiteral("真的要退出吗？(Y/N)?"))) {
        e->accept();
        return;
    }
    e->ignore();
}

void TForm1::Action4Execute() {
    close();
}

void TForm1::leaveProgram() {
    // Set before quitting, so any close that quitting causes is not held up by the question.
    leaving_ = true;
    companions::launcher().quitApplication();
}

void TForm1::closeTablesForRestart() {
    // There may be no data module; then there is nothing to close.
    if (!DM) return;
    DM->Users_Table.close();
    DM->File_Table1.close();
    DM->info_Table1.close();
    DM->File_Query1.close();
}

void TForm1::Action3Execute() {
    // The new process is started first: if it cannot start, this one goes on instead of leaving nothing.
    if (!companions::restartProgram()) {
        Dialogs::message(this, QStringLiteral("错误"), QStringLiteral("无法重新启动本程序。"),
                         Dialogs::Icon::Error);
        return;
    }
    // The tables are closed only after the new process has started.
    closeTablesForRestart();
    leaveProgram();
}

void TForm1::Action13Execute() {
    if (!Dialogs::question(this, QStringLiteral("提示"), QStringLiteral("请关闭所有窗口进行备份!"))) return;
    // The program leaves only if the companion started; otherwise it stays open.
    if (companions::startCompanion(this, QStringLiteral("bak.exe"))) leaveProgram();
}

void TForm1::Action28Execute() {
    if (!Dialogs::question(this, QStringLiteral("提示"), QStringLiteral("请关闭所有窗口进行升级!"))) return;
    if (companions::startCompanion(this, QStringLiteral("Up.exe"))) leaveProgram();
}

void TForm1::Action29Execute() {
    // The browser runs next to the program and does not make it leave.
    companions::startCompanion(this, QStringLiteral("webbrows.exe"));
}

void TForm1::Action15Execute() {
    showHelp(this);
}

// ---- windows

void TForm1::Action8Execute() {
    registers::showBasicData(this);
}

void TForm1::Action9Execute() {
    registers::showUnitInfo(this);
}

void TForm1::Action10Execute() {
    if (!accounts::requireAdministrator(this)) return;
    ShowChildForm(Usermanage_Form, this);
}

void TForm1::Action11Execute() {
    // Created once with the window as parent, then reused and shown modally on each call.
    if (!setpasswd_form) setpasswd_form = new Tsetpasswd_form(this);
    setpasswd_form->exec();
}

void TForm1::Action12Execute() {
    ShowChildForm(Daily_Form, this);
}

void TForm1::Action17Execute() {
    if (!About_Form) About_Form = new TAbout_Form(this);
    About_Form->exec();
}

// ---- bars and styles

void TForm1::Action27Execute() {
    // isVisibleTo judges the toolbar relative to this window, so the toggle works even while the
    // window itself is hidden. The check mark is set to match the result.
    const bool show = !ActionToolBar1->isVisibleTo(this);
    ActionToolBar1->setVisible(show);
    Action27->setChecked(show);
}

void TForm1::StatusActnExecute() {
    const bool show = !statusBar()->isVisibleTo(this);
    statusBar()->setVisible(show);
    StatusActn->setChecked(show);
}

void TForm1::StdStyleActnExecute() {
    setMenuStyle(MenuStyle::Standard);
}
void TForm1::XPStyleActnExecute() {
    setMenuStyle(MenuStyle::Xp);
}

void TForm1::setMenuStyle(MenuStyle style) {
    // Two of Qt's own styles stand for the two looks: "Windows" is the plain one, "Fusion" the modern one.
    if (!standardStyle_) {
        // Each style is created once and parented to the window. QStyleFactory::create returns
        // null for an unknown key, which the check after the choice handles.
        standardStyle_ = QStyleFactory::create(QStringLiteral("Windows"));
        if (standardStyle_) standardStyle_->setParent(this);
    }
    if (!xpStyle_) {
        xpStyle_ = QStyleFactory::create(QStringLiteral("Fusion"));
        if (xpStyle_) xpStyle_->setParent(this);
    }
    QStyle* s = style == MenuStyle::Standard ? standardStyle_ : xpStyle_;
    style_ = style;
    (style == MenuStyle::Standard ? StdStyleActn : XPStyleActn)->setChecked(true);
    if (!s) return;
    QList<QWidget*> widgets{ActionMainMenuBar1, ActionToolBar1};
    widgets += ActionMainMenuBar1->findChildren<QWidget*>();
    widgets += ActionToolBar1->findChildren<QWidget*>();
    // Only the menu bar, the toolbar and their current descendants get the style, not the whole
    // application.
    for (QWidget* w : widgets)
        w->setStyle(s);
}

// ---- MDI window commands

QList<QWidget*> TForm1::childWindows() const {
    QList<QWidget*> list;
    for (QMdiSubWindow* sub : MdiArea->subWindowList())
        if (!childforms::isClosing(sub) && !(sub->widget() && childforms::isClosing(sub->widget())))
            list << sub;
    return list;
}

void TForm1::updateWindowCommands() {
    // Windows of fixed size get no maximise button in their frame either.
    for (QMdiSubWindow* sub : MdiArea->subWindowList()) {
        QWidget* w = sub->widget();
        // The "hr_fixed" property marks a subwindow already handled, so each one is changed only
        // once.
        if (!w || sub->property("hr_fixed").toBool() || w->minimumSize() != w->maximumSize()) continue;
        sub->setProperty("hr_fixed", true);
        sub->setWindowFlags(sub->windowFlags() & ~Qt::WindowMaximizeButtonHint);
        // Changing window flags hides a widget, so it is shown again.
        sub->show();
    }
    // The window commands are enabled only while at least one window is open and not closing.
    const bool any = !childWindows().isEmpty();
    for (QAction* a : {WindowClose2, WindowCascade2, WindowTileHorizontal2, WindowTileVertical2,
                       WindowMinimizeAll2, WindowArrange2})
        a->setEnabled(any);
}

// Horizontal tiling stacks the windows one above another, each as wide as the client area.
void TForm1::WindowTileHorizontal() {
    QList<QWidget*> wins;
    for (QWidget* w : childWindows())
        if (!w->isMinimized()) wins << w;
    if (wins.isEmpty()) return;
    const QRect area = MdiArea->viewport()->rect();
    // Integer division: with a height of 500 and 3 windows each gets 166, and 2 pixels stay unused
    // at the bottom.
    const int h = area.height() / wins.size();
    for (int i = 0; i < wins.size(); ++i) {
        // A maximised window is restored before its geometry is set, so the new geometry takes
        // effect.
        wins[i]->showNormal();
        wins[i]->setGeometry(0, i * h, area.width(), h);
    }
}

// Vertical tiling sets the windows side by side, each as high as the client area.
void TForm1::WindowTileVertical() {
    QList<QWidget*> wins;
    for (QWidget* w : childWindows())
        if (!w->isMinimized()) wins << w;
    if (wins.isEmpty()) return;
    const QRect area = MdiArea->viewport()->rect();
    // Integer division, as in the horizontal case; any leftover pixels stay at the right edge.
    const int w = area.width() / wins.size();
    for (int i = 0; i < wins.size(); ++i) {
        wins[i]->showNormal();
        wins[i]->setGeometry(i * w, 0, w, area.height());
    }
}

void TForm1::WindowMinimizeAll() {
    for (QWidget* w : childWindows())
        w->showMinimized();
    // The icons are lined up at once instead of staying wherever Qt put them.
    WindowArrange();
}

// Minimised windows line up along the bottom edge, left to right.
void TForm1::WindowArrange() {
    const QRect area = MdiArea->viewport()->rect();
    int x = 0;
    // bottom() is the last pixel row: for a viewport 600 high it is 599, so a window 30 high is
    // moved to y 570.
    int y = area.bottom();
    for (QWidget* w : childWindows()) {
        if (!w->isMinimized()) continue;
        const QSize s = w->size();
        // When the next icon would pass the right edge, a new row starts one icon height higher,
        // back at the left.
        if (x > 0 && x + s.width() > area.width()) {
            x = 0;
            y -= s.height();
        }
        w->move(x, y - s.height() + 1);
        x += s.width();
    }
}
