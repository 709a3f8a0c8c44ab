#pragma once
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

// Changes the logged-in user's own password after proving the old one.
class Tsetpasswd_form : public QDialog {
    Q_OBJECT
  public:
    explicit Tsetpasswd_form(QWidget* parent = nullptr);

    QLineEdit* EdName;
    QLineEdit* CBType;
    QLineEdit* oldpassword;
    QLineEdit* Edpsswrod1;
    QLineEdit* Edpsswrod2;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

  public slots:
    // Fills name and type from the logged-in account.
    void FormCreate();

  private:
    void changePassword();
};

extern QPointer<Tsetpasswd_form> setpasswd_form;
