/*
 * Declares the Training editing window with its seven controls as public members, and the global
 * guarded pointer that showSubRecordForm passes to ShowChildForm.
 */
#pragma once
// "培训记录": one training course of the employee.
#include "records/subrecordform.h"
#include <QPointer>

class TTraining_Form : public TSubRecordForm {
    Q_OBJECT
  public:
    explicit TTraining_Form(QWidget* owner = nullptr);

    dbui::DBEdit* DBBXZT;
    dbui::DBDateEdit* DBKCSJ;
    dbui::DBDateEdit* DBJSSJ;
    dbui::DBMemo* DBMFXNL;
    dbui::DBEdit* DBFXHY;
    dbui::DBEdit* DBFXLS;
    dbui::DBMemo* DBMFXSM;
};

extern QPointer<TTraining_Form> Training_Form;
