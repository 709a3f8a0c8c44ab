#pragma once
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The login dialog: pick or type a user name, give the password.
class Tlogin_Form : public QDialog {
    Q_OBJECT
  public:
    explicit Tlogin_Form(QWidget* parent = nullptr);

    // Fills the name list from the accounts; throws when they cannot be read.
    void FormShow();

    QLabel* Image1;
    QLabel* Label2;
    QComboBox* PW_UserName_Edit;
    QLabel* Label3;
    QLineEdit* pw_password_Edit;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void checkAccount();
    bool listed_ = false;
};

// Asks for the first administrator of a database that has no account yet.
class TFirstAdmin_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TFirstAdmin_Form(QWidget* parent = nullptr);
    QLineEdit* NameEdit;
    QLineEdit* PasswordEdit;
    QLineEdit* ConfirmEdit;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

  public slots:
    void OkBtnClick();
};

namespace login {
// True when the accounts table holds no row (a new installation).
bool noAccountYet();
// Adds an account; the password is stored as a hash.
void addAccount(const QString& name, const QString& password, const QString& type);
} // namespace login
