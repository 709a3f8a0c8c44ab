#pragma once
#include "platform/ui/childforms.h"
#include "platform/ui/dbcontrols.h"
#include <QPointer>

#include <QPushButton>

// The company's own details: the one row of the table Info.
class TUnitInfoForm : public MdiChildForm {
    Q_OBJECT
  public:
    explicit TUnitInfoForm(QWidget* owner = nullptr);

    dbui::DBEdit* DBEdit1; // 单位名称
    dbui::DBEdit* DBEdit2; // 法人代表
    dbui::DBEdit* DBEdit3; // 电话
    dbui::DBEdit* DBEdit4; // 传真
    dbui::DBEdit* DBEdit5; // 地址
    dbui::DBEdit* DBEdit6; // 邮编
    QPushButton* BitBtn3;  // 退出

  public slots:
    void saveAndClose();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern QPointer<TUnitInfoForm> UnitInfoForm;
