/*
 * Implements the login dialog and the first-administrator setup. FormShow opens DM->Users_Table
 * and lists its account names once. checkAccount reads every login row with the typed name through
 * the shared DM->Users_Query and tests each stored hash. On exactly one match it sets
 * CurrentUserName, accepts, writes the operator and type to Form1's status bar and appends a
 * login-log entry. TFirstAdmin_Form collects a name and password and stores them as an
 * administrator through login::addAccount; login::noAccountYet reports an empty table.
 */
#include "app/loginform.h"
#include "app/loginlog.h"
#include "app/mainform.h"
#include "app/passwords.h"
#include "data/datamodules.h"
#include "data/server.h"
#include "platform/text/appdirs.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formlayout.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {
const QString kAdmin = QStringLiteral("系统管理员");
const QString kUser = QStringLiteral("普通用户");
} // namespace

Tlogin_Form::Tlogin_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("login_Form"));
    setWindowTitle(QStringLiteral("请选择进入该系统的用户"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setText(QStringLiteral("〖人事管理系统〗"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setMinimumHeight(64);
    Image1->setStyleSheet(QStringLiteral(
        "QLabel { color: white; font-size: 20px; font-weight: bold;"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f4e8c, stop:1 #5b8fd1); }"));

    Label2 = new QLabel(QStringLiteral("用户名称："), this);
    PW_UserName_Edit = new QComboBox(this);
    PW_UserName_Edit->setObjectName(QStringLiteral("PW_UserName_Edit"));
    PW_UserName_Edit->setEditable(true);
    PW_UserName_Edit->setInsertPolicy(QComboBox::NoInsert);
    Label2->setBuddy(PW_UserName_Edit);

    Label3 = new QLabel(QStringLiteral("口") + QString(2, QChar(0x3000)) + QStringLiteral("令："), this);
    pw_password_Edit = new QLineEdit(this);
    pw_password_Edit->setObjectName(QStringLiteral("pw_password_Edit"));
    pw_password_Edit->setEchoMode(QLineEdit::Password);
    Label3->setBuddy(pw_password_Edit);

    const dbui::OkExitButtons pair = dbui::okExitButtons(this, QStringLiteral("取消"));
    BitBtn1 = pair.ok;
    BitBtn2 = pair.exit;

    auto* grid = new QGridLayout;
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(PW_UserName_Edit, 0, 1);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(pw_password_Edit, 1, 1);
    auto* buttons = dbui::buttonRow({BitBtn1, BitBtn2});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->addWidget(Image1);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 12, 24, 0);
    body->addLayout(grid);
    body->addLayout(buttons);
    layout->addLayout(body);
    setFixedSize(360, 200);

    // The tab chain runs OK, exit, password, name. Enter, in eventFilter, goes name, password, OK.
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, pw_password_Edit);
    setTabOrder(pw_password_Edit, PW_UserName_Edit);

    PW_UserName_Edit->installEventFilter(this);
    // An editable combo receives key presses in its inner line edit, so both the combo and that
    // edit get the filter.
    if (PW_UserName_Edit->lineEdit()) PW_UserName_Edit->lineEdit()->installEventFilter(this);
    pw_password_Edit->installEventFilter(this);
    ui::connectGuarded(BitBtn1, this, &Tlogin_Form::checkAccount);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void Tlogin_Form::FormShow() {
    // Names are listed only once, because a later show would otherwise add every name again.
    if (listed_) return;
    db::Table& users = DM->Users_Table;
    if (!users.isActive()) users.open();
    // On the shared server the clerk sees which database the accounts come from.
    if (!data::server().isEmpty()) {
        setWindowTitle(QStringLiteral("请选择进入该系统的用户 — 数据库 %1").arg(data::database().path()));
        Dialogs::makeRoomForTitle(this);
    }
    users.first();
    while (!users.eof()) {
        PW_UserName_Edit->addItem(users.fieldByName(QStringLiteral("用户名")).asString());
        users.next();
    }
    // After the scan the table goes back to its first row. No name is preselected and the edit is
    // empty, so the clerk must type or pick a name.
    users.first();
    PW_UserName_Edit->setCurrentIndex(-1);
    PW_UserName_Edit->setEditText(QString());
    PW_UserName_Edit->setFocus();
    listed_ = true;
}

bool Tlogin_Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == PW_UserName_Edit || watched == PW_UserName_Edit->lineEdit()) {
                pw_password_Edit->setFocus();
                return true;
            }
            if (watched == pw_password_Edit) {
                BitBtn1->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// An account matches when its name is the one typed and its stored hash accepts the password;
// exactly one account must match.
void Tlogin_Form::checkAccount() {
    const QString typedName = PW_UserName_Edit->currentText();
    const QString password = pw_password_Edit->text();
    db::Query& q = DM->Users_Query;
    q.close();
    // The SQL is a list of lines, cleared and rebuilt here because Users_Query is also used by
    // other forms.
    q.sql().clear();
    q.sql() << QStringLiteral("select * from login") << QStringLiteral("where 用户名=:Username");
    q.setParam(QStringLiteral("Username"), typedName);
    q.open();
    int matches = 0;
    int matchedRow = -1;
    // Every row with the name is tested. Two accounts that share this name and accept this
    // password give two matches and are refused, the same as none.
    for (q.first(); !q.eof(); q.next()) {
        if (passwords::verify(q.fieldByName(QStringLiteral("密码")).asString(), password)) {
            ++matches;
            matchedRow = q.currentRow();
        }
    }
    if (matches != 1) {
        // Both fields empty gets its own prompt. Any other failure says only that the name or
        // password is wrong, not which one.
        if (typedName.isEmpty() && password.isEmpty())
            Dialogs::message(this, QStringLiteral("错误"), QStringLiteral("请输入用户名和密码!"),
                             Dialogs::Icon::Error);
        else
            Dialogs::message(this, QStringLiteral("错误"), QStringLiteral("用户名或密码不正确!"),
                             Dialogs::Icon::Error);
        // Both fields are cleared after a failure, so the next try starts from nothing.
        PW_UserName_Edit->setEditText(QString());
        pw_password_Edit->clear();
        return;
    }
    // The loop left the query at eof, so it moves back to the matched row to read the type and the
    // stored name.
    q.moveTo(matchedRow);
    const bool admin = q.fieldByName(QStringLiteral("用户类型")).asString() == kAdmin;
    // The stored name is kept, and it is what the login log records.
    CurrentUserName = q.fieldByName(QStringLiteral("用户名")).asString();
    accept();
    // When Form1 does not exist the status bar is left alone, but the log entry below is still
    // written.
    if (Form1) {
        Form1->setStatusPanel(5, QStringLiteral("操作员：【") + typedName + QStringLiteral("】"));
        Form1->setStatusPanel(6, QStringLiteral("用户类型：【") + (admin ? kAdmin : kUser) +
                                     QStringLiteral("】"));
    }
    loginlog::append(text::loginLogPath(),
                     loginlog::entryLines(CurrentUserName, admin, QDateTime::currentDateTime()));
}

// ---- first administrator

namespace login {

bool noAccountYet() {
    // True only when the login table has no rows at all.
    return data::database().scalar(QStringLiteral("select count(*) from login")).toLongLong() == 0;
}

void addAccount(const QString& name, const QString& password, const QString& type) {
    data::database().exec(QStringLiteral("insert into login Values(:用户名,:密码,:用户类型)"),
                          {{QStringLiteral("用户名"), name},
                           {QStringLiteral("密码"), passwords::hash(password)},
                           {QStringLiteral("用户类型"), type}});
    // DM may be null here. When DM exists and Users_Table is open, the table is refreshed so it
    // reads the new row.
    if (DM && DM->Users_Table.isActive()) DM->Users_Table.refresh();
}

} // namespace login

TFirstAdmin_Form::TFirstAdmin_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FirstAdmin_Form"));
    setWindowTitle(QStringLiteral("创建系统管理员"));
    auto* intro = new QLabel(
        QStringLiteral("这是一个新的数据库，还没有任何用户。\n请设置第一个系统管理员的用户名和密码。"), this);
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    PasswordEdit->setEchoMode(QLineEdit::Password);
    ConfirmEdit = new QLineEdit(this);
    ConfirmEdit->setObjectName(QStringLiteral("ConfirmEdit"));
    ConfirmEdit->setEchoMode(QLineEdit::Password);
    OkBtn = new QPushButton(QStringLiteral("确定"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("退出"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* grid = dbui::labelledRows(this, {{QStringLiteral("用户名(&U)："), NameEdit},
                                           {QStringLiteral("密码(&P)："), PasswordEdit},
                                           {QStringLiteral("确认密码(&C)："), ConfirmEdit}});
    auto* buttons = dbui::buttonRow({OkBtn, CancelBtn});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(OkBtn, &QPushButton::clicked, this, &TFirstAdmin_Form::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TFirstAdmin_Form::OkBtnClick() {
    // The name is trimmed, but the password is used exactly as typed.
    const QString name = NameEdit->text().trimmed();
    if (name.isEmpty()) {
        Dialogs::message(this, QStringLiteral("提示"), QStringLiteral("请输入用户名!"),
                         Dialogs::Icon::Warning);
        NameEdit->setFocus();
        return;
    }
    if (PasswordEdit->text().isEmpty()) {
        Dialogs::message(this, QStringLiteral("提示"), QStringLiteral("请输入密码!"), Dialogs::Icon::Warning);
        PasswordEdit->setFocus();
        return;
    }
    if (PasswordEdit->text() != ConfirmEdit->text()) {
        Dialogs::message(this, QStringLiteral("提示"), QStringLiteral("两次输入的密码不一致!"),
                         Dialogs::Icon::Warning);
        // Only the confirmation is cleared, so the user retypes just that field.
        ConfirmEdit->clear();
        ConfirmEdit->setFocus();
        return;
    }
    // accept() runs only when the guarded insert returns true. Otherwise the dialog stays open for
    // another try.
    if (ui::guarded([&] { login::addAccount(name, PasswordEdit->text(), kAdmin); })) accept();
}
