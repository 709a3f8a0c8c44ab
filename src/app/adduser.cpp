/*
 * Implements the add-account child window. The constructor builds the name field, an editable type
 * combo with the two account types, two masked password fields and the OK and exit buttons, and
 * sends their key presses to eventFilter. OK runs addAccount, which checks rights, fields and name
 * uniqueness, then inserts the row through the shared DM->Users_Query with the password hashed.
 * The exit button calls refreshAndClose, which refreshes DM->Users_Table before the window closes.
 */
#include "app/adduser.h"
#include "app/passwords.h"
#include "app/usermanage.h"
#include "data/datamodules.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

#include "platform/ui/formlayout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

QPointer<Tadduser_Form> adduser_Form;

Tadduser_Form::Tadduser_Form(QWidget* owner) : MdiChildForm(owner) {
    setObjectName(QStringLiteral("adduser_Form"));
    setWindowTitle(QStringLiteral("添加用户"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);

    // Each line edit gets its hint as both tooltip and status tip, and reports its key presses to
    // this form's eventFilter.
    auto edit = [this](const char* name, const QString& hint, bool password) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setToolTip(hint);
        e->setStatusTip(hint);
        if (password) e->setEchoMode(QLineEdit::Password);
        e->installEventFilter(this);
        return e;
    };
    AddName_Ed = edit("AddName_Ed", QStringLiteral("输入用户名"), false);
    AddType_CB = new QComboBox(this);
    AddType_CB->setObjectName(QStringLiteral("AddType_CB"));
    AddType_CB->setEditable(true);
    // Typed text stays in the edit and is never added to the list.
    AddType_CB->setInsertPolicy(QComboBox::NoInsert);
    AddType_CB->addItems({accounts::administratorType(), accounts::ordinaryType()});
    // No type is preselected, so currentText() starts empty and addAccount asks for one until the
    // user picks or types a type.
    AddType_CB->setCurrentIndex(-1);
    AddType_CB->setToolTip(QStringLiteral("选择用户类型"));
    AddType_CB->setStatusTip(QStringLiteral("选择用户类型"));
    AddType_CB->installEventFilter(this);
    // An editable combo takes key presses in its inner line edit, so that edit needs the filter
    // too for Enter to move on.
    if (AddType_CB->lineEdit()) AddType_CB->lineEdit()->installEventFilter(this);
    ADDPW_Ed1 = edit("ADDPW_Ed1", QStringLiteral("输入用户密码"), true);
    ADDPW_Ed2 = edit("ADDPW_Ed2", QStringLiteral("再次确认密码"), true);

    const dbui::OkExitButtons pair = dbui::okExitButtons(this, QStringLiteral("退出本模块"));
    BitBtn1 = pair.ok;
    BitBtn2 = pair.exit;
    BitBtn2->setStatusTip(QStringLiteral("退出本模块"));

    auto* grid = dbui::labelledRows(this, {{QStringLiteral("用户名"), AddName_Ed},
                                           {QStringLiteral("用户类型"), AddType_CB},
                                           {QStringLiteral("用户密码"), ADDPW_Ed1},
                                           {QStringLiteral("确认密码"), ADDPW_Ed2}});
    auto* buttons = dbui::buttonRow({BitBtn1, BitBtn2});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setFixedSize(300, 190);

    // Tab goes name, both passwords, type, then the buttons. Enter, handled in eventFilter, visits
    // the type before the passwords.
    setTabOrder(AddName_Ed, ADDPW_Ed1);
    setTabOrder(ADDPW_Ed1, ADDPW_Ed2);
    setTabOrder(ADDPW_Ed2, AddType_CB);
    setTabOrder(AddType_CB, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);

    ui::connectGuarded(BitBtn1, this, &Tadduser_Form::addAccount);
    connect(BitBtn2, &QPushButton::clicked, this, &Tadduser_Form::refreshAndClose);
}

// Enter walks name, type, password, confirmation, then the OK button.
bool Tadduser_Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QWidget* next = nullptr;
            if (watched == AddName_Ed)
                next = AddType_CB;
            else if (watched == AddType_CB || watched == AddType_CB->lineEdit())
                next = ADDPW_Ed1;
            else if (watched == ADDPW_Ed1)
                next = ADDPW_Ed2;
            else if (watched == ADDPW_Ed2)
                next = BitBtn1;
            if (next) {
                next->setFocus();
                // Returning true consumes the Enter press, so it goes no further than the focus
                // move.
                return true;
            }
        }
    }
    return MdiChildForm::eventFilter(watched, event);
}

void Tadduser_Form::addAccount() {
    const auto info = [this](const QString& text) {
        Dialogs::message(this, QStringLiteral("提示"), text, Dialogs::Icon::Information);
    };
    // Nothing is checked or written when accounts::requireAdministrator returns false.
    if (!accounts::requireAdministrator(this)) return;
    if (ADDPW_Ed1->text() != ADDPW_Ed2->text()) {
        info(QStringLiteral("两次输入的密码不匹配！请重新输入。"));
        return;
    }
    const QString type = AddType_CB->currentText();
    if (type.isEmpty()) {
        info(QStringLiteral("请选择用户类型。"));
        return;
    }
    // One account per name: the login, the password change and the administrator checks find an
    // account by its name.
    const QString name = AddName_Ed->text();
    if (name.isEmpty()) {
        info(QStringLiteral("请输入用户名。"));
        return;
    }
    if (accounts::nameTaken(data::database(), name)) {
        info(QStringLiteral("用户名“%1”已经存在，请换一个用户名。").arg(name));
        return;
    }
    db::Query& q = DM->Users_Query;
    // Users_Query is shared through DM, also by the login form, so it is closed before it gets new
    // SQL and parameters.
    q.close();
    // With no column list, the three values must match the login table's columns in this order:
    // name, password hash, type.
    q.setSql(QStringLiteral("insert into login Values(:用户名,:密码,:用户类型)"));
    q.setParam(QStringLiteral("用户名"), name);
    q.setParam(QStringLiteral("密码"), passwords::hash(ADDPW_Ed1->text()));
    q.setParam(QStringLiteral("用户类型"), type);
    q.execSQL();
    info(QStringLiteral("用户添加成功。"));
}

void Tadduser_Form::refreshAndClose() {
    ui::guarded([] {
        // Only an open table is refreshed, so views reading Users_Table list the new account.
        if (DM->Users_Table.isActive()) DM->Users_Table.refresh();
    });
    close();
}
