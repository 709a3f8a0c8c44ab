#pragma once
// "职务变更": one change of the employee's position; saving it also sets the employee's 职务.
#include "records/subrecordform.h"
#include <QPointer>

class Tchanges_Form : public TSubRecordForm {
    Q_OBJECT
  public:
    explicit Tchanges_Form(QWidget* owner = nullptr);

    dbui::DBComboBox* DBCDDNX;
    dbui::DBEdit* DBYZH;
    dbui::DBComboBox* DBCXZH;
    dbui::DBEdit* DBDDSJ;
    dbui::DBEdit* DBJBN;
    dbui::DBEdit* DBDDYY;
    dbui::DBMemo* DBMBZSM;

  protected:
    void loadLists() override;
    void saveRecord() override;
};

extern QPointer<Tchanges_Form> changes_Form;
