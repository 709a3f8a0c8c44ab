/*
 * Declares the reward and punishment form. Its public members point at the bound controls the
 * constructor creates. The global QPointer refers to an open instance and turns null once that
 * instance is destroyed.
 */
#pragma once
// "奖惩管理": one reward or punishment of the employee.
#include "records/subrecordform.h"
#include <QPointer>

class TPrize_Form : public TSubRecordForm {
    Q_OBJECT
  public:
    explicit TPrize_Form(QWidget* owner = nullptr);

    dbui::DBComboBox* DBCLB;
    dbui::DBEdit* DBYGBH;
    dbui::DBComboBox* DBZT;
    dbui::DBEdit* DBYGXM;
    dbui::DBEdit* DBXB;
    dbui::DBComboBox* DBLSBM;
    dbui::DBEdit* DBMC;
    dbui::DBMemo* DBMNL;
    dbui::DBMemo* DBMYY;
    dbui::DBEdit* DBBZBM;
    dbui::DBEdit* DBBZN;
    dbui::DBDateEdit* DBBZRQ;
    dbui::DBDateEdit* DBSXRQ;
    dbui::DBDateEdit* DBCXRQ;
    dbui::DBDateEdit* DBCXYY;
    dbui::DBMemo* DBMBZ;
};

extern QPointer<TPrize_Form> Prize_Form;
