/*
 * Declares the work-history form: seven bound controls for one history row, a loadLists override,
 * and the global Workresume_Form pointer, which turns null when the form is destroyed.
 */
#pragma once
// "工作简历": one row of the employee's work history.
#include "records/subrecordform.h"
#include <QPointer>

class TWorkresume_Form : public TSubRecordForm {
    Q_OBJECT
  public:
    explicit TWorkresume_Form(QWidget* owner = nullptr);

    dbui::DBDateEdit* DBKSSJ;
    dbui::DBDateEdit* DBJSSJ;
    dbui::DBMemo* DBMGZDH;
    dbui::DBComboBox* DBDLZH;
    dbui::DBComboBox* DBSZBM;
    dbui::DBEdit* DBJB;
    dbui::DBMemo* DBMFJSM;

  protected:
    void loadLists() override;
};

extern QPointer<TWorkresume_Form> Workresume_Form;
