#pragma once
#include "platform/ui/childforms.h"
#include "platform/ui/dbcontrols.h"
#include <QPointer>

#include <QLabel>
#include <QPushButton>
#include <stdexcept>

// Rules that keep the account table usable: who may manage accounts, unique names, and always one
// administrator left.
namespace accounts {

QString administratorType(); // "系统管理员"
QString ordinaryType();      // "普通用户"

// The account type of the logged-in user (CurrentUserName); empty when the account is gone.
QString currentUserType();
bool currentUserIsAdministrator();
// True for an administrator; otherwise tells the user that only administrators may do `task`
// (managing accounts unless said otherwise).
bool requireAdministrator(QWidget* parent, const QString& task = QStringLiteral("管理用户账户"));

// The row id of the one account `name` whose stored hash accepts `password`, or -1.
qint64 matchingAccount(const QString& name, const QString& password);
// True when another account (row id other than `exceptRowId`) already has this name.
bool nameTaken(const QString& name, qint64 exceptRowId = -1);
// True when the account `rowId` is the only administrator and would stop being one by being
// deleted (newType empty) or getting `newType`.
bool wouldLoseLastAdministrator(qint64 rowId, const QString& newType, bool deleting);

// A change to the accounts that these rules refuse; its message is for the user.
class Refusal : public std::runtime_error {
  public:
    explicit Refusal(const QString& message) : std::runtime_error(message.toStdString()) {}
};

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
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn7Click();
    void BitBtn8Click();
    // The six record buttons are enabled only when their operation is possible.
    void updateButtons();

  private:
    void installRules();
    QString oldName_;
};

extern QPointer<TUsermanage_Form> Usermanage_Form;
