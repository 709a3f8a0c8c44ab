/*
 * Defines the window that shows the login log. The constructor builds the banner, a list and two
 * buttons, then calls FormShow at once, so the list is filled before the window first appears.
 * readLog splits the file with loginlog::splitLines and decodes each line from GBK. clearLog
 * empties the file and the list, but only for an administrator who confirms. Daily_Form is the
 * single shared instance that the main window opens.
 */
#include "app/logview.h"
#include "app/loginlog.h"
#include "app/usermanage.h"
#include "platform/text/appdirs.h"
#include "platform/text/fileerror.h"
#include "platform/text/gbk.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

// QPointer turns null by itself when the form is destroyed, so the next open makes a new window.
QPointer<TDaily_Form> Daily_Form;

TDaily_Form::TDaily_Form(QWidget* owner) : MdiChildForm(owner) {
    setObjectName(QStringLiteral("Daily_Form"));
    setWindowTitle(QStringLiteral("查看日志文件"));
    // The window has a fixed size (see setFixedSize below), so the maximise button is removed.
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);

    Image1 = new QLabel(QStringLiteral("登录日志"), this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    Image1->setMinimumHeight(40);
    Image1->setStyleSheet(QStringLiteral(
        "QLabel { color: white; font-size: 16px; font-weight: bold; padding-left: 12px;"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f4e8c, stop:1 #5b8fd1); }"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItem(QStringLiteral("主程序日志"));
    ComboBox1->setCurrentIndex(0);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    BitBtn2 = new QPushButton(QStringLiteral("清空日志"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setToolTip(QStringLiteral("清空所有记录"));
    BitBtn2->setStatusTip(QStringLiteral("清空所有记录"));
    BitBtn1 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("退出本模块"));
    BitBtn1->setStatusTip(QStringLiteral("退出本模块"));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ComboBox1, 1);
    bottom->addStretch();
    bottom->addWidget(BitBtn2);
    bottom->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(Image1);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    body->addWidget(ListBox1, 1);
    body->addLayout(bottom);
    layout->addLayout(body, 1);
    // Minimum and maximum size become equal. The main window checks this to remove the maximise
    // button from the MDI frame as well.
    setFixedSize(520, 380);

    connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);
    connect(BitBtn2, &QPushButton::clicked, this, &TDaily_Form::clearLog);
    // The file is read during construction. Any text::FileError from readLog is handled inside
    // FormShow's ui::guarded call.
    FormShow();
}

QStringList TDaily_Form::readLog(const QString& path) {
    QFile file(path);
    // A log that does not exist yet cannot be opened either, so it throws here as an error.
    if (!file.open(QIODevice::ReadOnly))
        throw text::FileError(
            QStringLiteral("无法打开文件“%1”：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
    QStringList lines;
    // The lines are split as bytes first and only then decoded, so a CR or LF can never fall
    // inside a GBK character.
    for (const QByteArray& line : loginlog::splitLines(file.readAll()))
        lines << text::fromGbk(line);
    return lines;
}

// The file is read once, when the window opens; it ends scrolled to its last lines.
void TDaily_Form::FormShow() {
    // The list is cleared outside the guarded block. If the read then fails, the list is left
    // empty rather than showing old lines.
    ListBox1->clear();
    ui::guarded([this] {
        ListBox1->addItems(readLog(text::loginLogPath()));
        ListBox1->scrollToBottom();
    });
}

// The log is the record of who came in: only an administrator empties it, and only when sure.
void TDaily_Form::clearLog() {
    ui::guarded([this] {
        // The administrator check comes before the question, so other users are never asked to
        // confirm.
        if (!accounts::requireAdministrator(this, QStringLiteral("清空日志"))) return;
        if (!Dialogs::question(this, QStringLiteral("提示"), QStringLiteral("确定要清空全部登录日志吗？")))
            return;
        const QString path = text::loginLogPath();
        QFile file(path);
        // WriteOnly with Truncate leaves a file of zero length, and it creates the file if it is
        // missing.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw text::FileError(QStringLiteral("无法写入文件“%1”：%2")
                                      .arg(QDir::toNativeSeparators(path), file.errorString()));
        file.close();
        // The list is cleared only after the truncation succeeded. On a failure it still shows the
        // old lines.
        ListBox1->clear();
    });
}
