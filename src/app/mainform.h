#pragma once
#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QPixmap>
#include <QTimer>
#include <QToolBar>
#include <QVector>
#include <functional>

class QStyle;

// The frame of the whole program: a maximised MDI window with a menu bar, toolbar and status bar.
// Every command is a QAction member named after the command; connectCommands() is the one place
// where each command is tied to what it opens.
class TForm1 : public QMainWindow {
    Q_OBJECT
  public:
    explicit TForm1(QWidget* parent = nullptr);

    QMdiArea* mdiArea() const { return MdiArea; }
    QString statusPanel(int index) const;
    void setStatusPanel(int index, const QString& text);
    int statusPanelCount() const { return panels_.size(); }

    static QString welcomeText() { return QStringLiteral("欢迎使用〖Quorvel人事管理系统〗"); }

    enum class MenuStyle { Standard, Xp };
    MenuStyle menuStyle() const { return style_; }
    void setMenuStyle(MenuStyle style);

    // Every command, in menu order.
    QList<QAction*> commands() const { return commands_; }
    // The commands waiting for their windows (disabled).
    // Ties a command to its handler and enables it (used by connectCommands and by later windows).
    void setCommand(QAction* action, const std::function<void()>& handler);

    QMenuBar* ActionMainMenuBar1 = nullptr;
    QToolBar* ActionToolBar1 = nullptr;

    // File
    QAction *Action1, *Action2, *Action3, *Action4;
    // Data
    QAction *Action5, *Action6, *Action37, *Action26;
    // Queries
    QAction *Action7, *Action18, *Action19, *Action20, *Action21, *Action22, *Action23, *Action24, *Action25;
    // Settings
    QAction *Action8, *Action9, *Action10, *Action11, *StdStyleActn, *XPStyleActn, *Action27, *StatusActn;
    // Maintenance and accessories
    QAction *Action12, *Action13, *Action14, *Action29;
    // Windows
    QAction *WindowClose2, *WindowCascade2, *WindowTileHorizontal2, *WindowTileVertical2, *WindowMinimizeAll2,
        *WindowArrange2;
    // Help
    QAction *Action15, *Action28, *Action17;

  public slots:
    void ShowHint(const QString& hint);
    void showClock();

    void Action3Execute();  // log in again
    void Action4Execute();  // exit
    void Action8Execute();  // basic data
    void Action9Execute();  // unit information
    void Action10Execute(); // user management
    void Action11Execute(); // change password
    void Action12Execute(); // login log
    void Action13Execute(); // backup
    void Action15Execute(); // help
    void Action17Execute(); // about
    void Action27Execute(); // toolbar
    void StatusActnExecute();
    void Action28Execute(); // online update
    void Action29Execute(); // browser
    void StdStyleActnExecute();
    void XPStyleActnExecute();

    void WindowTileHorizontal();
    void WindowTileVertical();
    void WindowMinimizeAll();
    void WindowArrange();
    // Enables the window commands exactly while a child window is open.
    void updateWindowCommands();

  protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void FormCreate();
    void createActions();
    void createMenus();
    void createToolBar();
    void createStatusBar();
    void connectCommands();
    QAction* makeAction(const QString& name, const QString& caption, const QString& hint,
                        const QString& icon = QString());
    QList<QWidget*> childWindows() const;
    void closeTablesForRestart();
    // Ends the program without the exit question (hand-over to another program).
    void leaveProgram();
    void scaleBackground();

    QMdiArea* MdiArea;
    QTimer* Timer1;
    QVector<QLabel*> panels_;
    QList<QAction*> commands_;
    QActionGroup* styleGroup_ = nullptr;
    QStyle* standardStyle_ = nullptr;
    QStyle* xpStyle_ = nullptr;
    MenuStyle style_ = MenuStyle::Xp;
    QPixmap background_;
    bool leaving_ = false;
};

extern TForm1* Form1;
