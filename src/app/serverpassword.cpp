/*
 * Builds the modal prompt for the database server's password and hands what was typed over as a
 * db::Secret. When the server's last refusal is given, it is shown in red under the question.
 * askServerPassword runs the dialog and always takes the text out of the field. It replaces the
 * caller's password only when the dialog was accepted.
 */
#include "app/serverpassword.h"
#include "platform/ui/dialogs.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

ServerPasswordDialog::ServerPasswordDialog(const QString& where, const QString& failure, QWidget* parent)
    : QDialog(parent), edit_(new QLineEdit(this)) {
    setWindowTitle(Dialogs::applicationTitle());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请输入数据库服务器 %1 的密码").arg(where), this));
    if (!failure.isEmpty()) {
        auto* refused = new QLabel(failure, this);
        refused->setObjectName(QStringLiteral("failure"));
        refused->setWordWrap(true);
        refused->setStyleSheet(QStringLiteral("color: #b00000"));
        layout->addWidget(refused);
    }
    // Typed characters are shown masked.
    edit_->setEchoMode(QLineEdit::Password);
    // Nothing typed here goes to an input method's history or prediction.
    edit_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    layout->addWidget(edit_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    Dialogs::makeRoomForTitle(this);
    edit_->setFocus();
}

// Empties the field when the dialog goes, also covering a dialog whose password was never taken.
ServerPasswordDialog::~ServerPasswordDialog() {
    edit_->clear();
}

db::Secret ServerPasswordDialog::takePassword() {
    QString text = edit_->text();
    edit_->clear();
    return db::Secret::takeFrom(text);
}

bool askServerPassword(const QString& where, const QString& failure, db::Secret& password) {
    ServerPasswordDialog dialog(where, failure);
    const bool ok = dialog.exec() == QDialog::Accepted;
    // Taken even on cancel, so the text does not stay in the field until destruction. On cancel,
    // `password` keeps whatever it held before.
    db::Secret typed = dialog.takePassword(); // out of the field either way
    if (ok) password = std::move(typed);
    return ok;
}

} // namespace app
