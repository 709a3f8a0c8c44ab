/*
 * Declares the Test editing window with its seven controls as public members, and the global
 * guarded pointer that showSubRecordForm passes to ShowChildForm.
 */
#pragma once
// "考评记录": one assessment of the employee.
#include "records/subrecordform.h"
#include <QPointer>

class TTest_Form : public TSubRecordForm {
    Q_OBJECT
  public:
    explicit TTest_Form(QWidget* owner = nullptr);

    dbui::DBEdit* DBPKPYG;
    dbui::DBComboBox* DBCKBZT;
    dbui::DBMemo* DBMKBLN;
    dbui::DBComboBox* DBKBJG;
    dbui::DBEdit* DBKBN;
    dbui::DBDateEdit* DBKBSJ;
    dbui::DBMemo* DBMFJSM;
};

extern QPointer<TTest_Form> Test_Form;
