/*
 * Declares the 社会关系 window: its eight fields bound to the employee's contact row, and the override
 * that fills two of its drop-downs from list files.
 */
#pragma once
// "社会关系": one family member or other contact of the employee.
#include "records/subrecordform.h"
#include <QPointer>

class TSociety_Form : public TSubRecordForm {
    Q_OBJECT
  public:
    explicit TSociety_Form(QWidget* owner = nullptr);

    dbui::DBEdit* DBCYXM;
    dbui::DBEdit* DBYBNGX;
    dbui::DBMemo* DBGZDH;
    dbui::DBComboBox* DBDLZH;
    dbui::DBComboBox* DBSZBM;
    dbui::DBEdit* DBLXDH;
    dbui::DBComboBox* DBZZMM;
    dbui::DBMemo* DBMCYJJ;

  protected:
    void loadLists() override;
};

extern QPointer<TSociety_Form> Society_Form;
