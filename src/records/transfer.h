#pragma once
// "部门调动": one department transfer; saving it also moves the employee to the new department.
#include "records/subrecordform.h"
#include <QPointer>

#include <QVariant>

class QToolButton;

class TTransfer_Form : public TSubRecordForm {
    Q_OBJECT
  public:
    explicit TTransfer_Form(QWidget* owner = nullptr);

    dbui::DBEdit* DBYBM;
    dbui::DBEdit* DBCXBM;
    QToolButton* SpeedButton1;
    dbui::DBEdit* DBDDYY;
    dbui::DBMemo* DBMBZSM;
    dbui::DBEdit* DBJBN;
    dbui::DBDateEdit* DBSXJQ;

  public slots:
    void pickNewDepartment();

  protected:
    void saveRecord() override;
    void cancelRecord() override;

  private:
    // The employee's node before the first pick, so that cancelling can put it back.
    bool picked_ = false;
    bool employeeWasEditing_ = false;
    QVariant nodeidBefore_, parentidBefore_;
};

extern QPointer<TTransfer_Form> Transfer_Form;

namespace records {
// Shows the department picker modally; a click on a node there writes the transfer and employee rows.
// Tests put their own picker in.
extern std::function<void(QWidget* parent)> pickDepartment;
} // namespace records
