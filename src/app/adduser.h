/*
 * Declares the add-account child form. Its four entry widgets and two buttons are public, Enter
 * moves through eventFilter, the OK button runs addAccount, and the exit button calls
 * refreshAndClose.
 */
#pragma once
#include "platform/ui/childforms.h"
#include <QPointer>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Adds an account; the password is stored only as a hash.
class Tadduser_Form : public MdiChildForm {
    Q_OBJECT
  public:
    explicit Tadduser_Form(QWidget* owner = nullptr);

    QLineEdit* AddName_Ed;
    QComboBox* AddType_CB;
    QLineEdit* ADDPW_Ed1;
    QLineEdit* ADDPW_Ed2;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

  public slots:
    void refreshAndClose();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void addAccount();
};

extern QPointer<Tadduser_Form> adduser_Form;
