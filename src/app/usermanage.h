#pragma once
#include "app/accountrules.h"
#include "platform/ui/childforms.h"
#include "platform/ui/dbcontrols.h"
#include <QPointer>

#include <QLabel>
#include <QPushButton>
#include <stdexcept>

// Who may manage accounts (the account rules themselves are in app/accountrules.h).
namespace accounts {

// The account type of the logged-in user (CurrentUserName); empty when the account is gone.
QString currentUserType();
bool currentUserIsAdministrator();
// True for an administrator; otherwise tells the user that only administrators may do `task`
// (managing accounts unless said otherwise).
bool requireAdministrator(QWidget* parent, const QString& task = QStringLiteral("管理用户账户"));

} // namespace accounts

// The user-management window: the accounts with their names and types, never their passwords.
class TUsermanage_Form : public MdiChildForm {
    Q_OBJECT
  public:
    explicit TUsermanage_Form(QWidget* owner = nullptr);
    ~TUsermanage_Form() override;

    dbui::DBGrid* UsersDBGrid1;
    QLabel* Label1;
    dbui::DBEdit* DBEdit1;
    QLabel* Label2;
    dbui::DBComboBox* DBComboBox1;
    QPushButton* BitBtn1; // 添加
    QPushButton* BitBtn2; // 上移
    QPushButton* BitBtn3; // 下移
    QPushButton* BitBtn4; // 退出
    QPushButton* BitBtn5; // 编辑
    QPushButton* BitBtn6; // 保存
    QPushButton* BitBtn7; // 删除
    QPushButton* BitBtn8; // 更新

  public slots:
    void openAddAccount();
    void previousAccount();
    void nextAccount();
    void editAccount();
    void saveAccount();
    void deleteAccount();
    void refreshAccounts();
    // The six record buttons are enabled only when their operation is possible.
    void updateButtons();

  private:
    void installRules();
    QString oldName_;
};

extern QPointer<TUsermanage_Form> Usermanage_Form;
