/*
 * A fixed-size modal dialog in which the logged-in user changes their own password. The
 * constructor builds five line edits and an OK/exit pair, then FormCreate fills the name and type
 * boxes from CurrentUserName. OK runs changePassword: it proves the old password for that account,
 * compares the two new entries and writes a new hash into the account's login row by rowid,
 * through the shared DM->Users_Query. The one instance lives in the guarded pointer
 * setpasswd_form.
 */
#include "app/setpasswd.h"
#include "app/passwords.h"
#include "app/usermanage.h"
#include "data/datamodules.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

#include "platform/ui/formlayout.h"
#include <QFrame>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// A QPointer, so it reads null once the dialog has been deleted.
QPointer<Tsetpasswd_form> setpasswd_form;

Tsetpasswd_form::Tsetpasswd_form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("setpasswd_form"));
    setWindowTitle(QStringLiteral("更换密码"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    // Sets the tooltip and status tip only when a hint is given; CBType gets none.
    auto edit = [this](const char* name, const QString& hint, bool password) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (!hint.isEmpty()) {
            e->setToolTip(hint);
            e->setStatusTip(hint);
        }
        if (password) e->setEchoMode(QLineEdit::Password);
        return e;
    };
    EdName = edit("EdName", QStringLiteral("输入用户名"), false);
    // A plain line edit. The type it holds must still equal the current account's type when OK is
    // pressed.
    CBType = edit("CBType", QString(), false);
    oldpassword = edit("oldpassword", QStringLiteral("输入旧密码"), true);
    Edpsswrod1 = edit("Edpsswrod1", QStringLiteral("输入新密码"), true);
    Edpsswrod2 = edit("Edpsswrod2", QStringLiteral("再次确认密码"), true);

    const dbui::OkExitButtons pair = dbui::okExitButtons(this, QStringLiteral("退出本模块"));
    BitBtn1 = pair.ok;
    BitBtn2 = pair.exit;

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    dbui::labelledRows(panel,
                       {{QStringLiteral("用户名"), EdName},
                        {QStringLiteral("用户类型"), CBType},
                        {QStringLiteral("旧密码"), oldpassword},
                        {QStringLiteral("新密码"), Edpsswrod1},
                        {QStringLiteral("确认密码"), Edpsswrod2}},
                       panel);
    auto* buttons = dbui::buttonRow({BitBtn1, BitBtn2});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(buttons);
    setFixedSize(300, 230);

    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, oldpassword);
    setTabOrder(oldpassword, Edpsswrod2);
    setTabOrder(Edpsswrod2, Edpsswrod1);
    setTabOrder(Edpsswrod1, EdName);
    setTabOrder(EdName, CBType);

    ui::connectGuarded(BitBtn1, this, &Tsetpasswd_form::changePassword);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

void Tsetpasswd_form::FormCreate() {
    ui::guarded([this] {
        EdName->setText(CurrentUserName);
        // The type is looked up only when someone is logged in. With nobody logged in both boxes
        // stay empty, and changePassword then reports that nothing was filled in.
        CBType->setText(CurrentUserName.isEmpty() ? QString() : accounts::currentUserType());
    });
}

// Only the logged-in account can be changed, and only with its own old password: the name and type
// boxes must name that account, whatever another account's password would say.
void Tsetpasswd_form::changePassword() {
    const auto info = [this](const QString& text) {
        Dialogs::message(this, QStringLiteral("提示"), text, Dialogs::Icon::Information);
    };
    // Stays -1 unless the name and type boxes name the logged-in account exactly. Only then is
    // matchingAccount asked to check the old password, and any negative answer is treated as a
    // failed proof.
    qint64 account = -1;
    if (!CurrentUserName.isEmpty() && EdName->text() == CurrentUserName &&
        CBType->text() == accounts::currentUserType())
        account = accounts::matchingAccount(data::database(), CurrentUserName, oldpassword->text());
    if (account < 0) {
        // Both boxes empty is reported as nothing filled in, and the boxes are left alone. Any
        // other failure reports bad input and clears all five boxes.
        if (EdName->text().isEmpty() && CBType->text().isEmpty()) {
            info(QStringLiteral("您没有填写资料，请输入！"));
            return;
        }
        info(QStringLiteral("输入有误，请重新输入！"));
        for (QLineEdit* e : {EdName, CBType, oldpassword, Edpsswrod1, Edpsswrod2})
            e->clear();
        return;
    }
    // Checked only after the old password is proved. On a mismatch the boxes keep what was typed,
    // and two empty boxes count as matching.
    if (Edpsswrod1->text() != Edpsswrod2->text()) {
        info(QStringLiteral("两次输入的密码不匹配！请重新输入。"));
        return;
    }
    db::Query& q = DM->Users_Query;
    // The shared query is closed and its SQL and parameters reset first, so nothing from an
    // earlier use reaches this update.
    q.close();
    q.sql().clear();
    q.sql() << QStringLiteral("update login") << QStringLiteral("set 密码 = :passwd")
            << QStringLiteral("where rowid = :account");
    q.clearParams();
    q.setParam(QStringLiteral("passwd"), passwords::hash(Edpsswrod1->text()));
    // The row is picked by the rowid the old-password check returned, not by the typed name.
    q.setParam(QStringLiteral("account"), account);
    q.execSQL();
    info(QStringLiteral("密码修改成功！"));
    // The name and type stay filled, so another change can follow at once.
    for (QLineEdit* e : {oldpassword, Edpsswrod1, Edpsswrod2})
        e->clear();
}
