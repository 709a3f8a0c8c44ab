#include "app/mainform.h"
#include "app/childforms.h"

#include <QDateTime>
#include <QLocale>
#include <QStatusBar>
#include <QStatusTipEvent>

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("〖人事管理系统〗"));
    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(MdiArea);
    childforms::setMdiArea(MdiArea);
    createStatusBar();
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer1->start();
    Timer1Timer();
    if (!Form1) Form1 = this;
}

void TForm1::createStatusBar() {
    struct Panel {
        int width;
        const char* text;
    };
    static const Panel layout[] = {{350, "欢迎使用〖人事管理系统〗"},
                                   {80, "系统日期"},
                                   {100, ""},
                                   {80, "系统时间"},
                                   {100, ""},
                                   {150, "操作员：【未知】"},
                                   {100, "用户类型：【未知】"}};
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    int i = 0;
    for (const Panel& p : layout) {
        auto* label = new QLabel(QString::fromUtf8(p.text), bar);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i++));
        label->setMinimumWidth(p.width);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        bar->addPermanentWidget(label, i == int(std::size(layout)) ? 1 : 0);
        panels_ << label;
    }
}

QString TForm1::statusPanel(int index) const {
    return index >= 0 && index < panels_.size() ? panels_[index]->text() : QString();
}

void TForm1::setStatusPanel(int index, const QString& text) {
    if (index >= 0 && index < panels_.size()) panels_[index]->setText(text);
}

void TForm1::ShowHint(const QString& hint) { setStatusPanel(0, hint.isEmpty() ? welcomeText() : hint); }

void TForm1::Timer1Timer() {
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    setStatusPanel(2, locale.toString(now.date(), QLocale::ShortFormat));
    setStatusPanel(4, locale.toString(now.time(), QLocale::LongFormat));
}

bool TForm1::event(QEvent* e) {
    // Qt's status tips are the program's hints: they go to the first panel, not over the bar.
    if (e->type() == QEvent::StatusTip) {
        ShowHint(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QMainWindow::event(e);
}
