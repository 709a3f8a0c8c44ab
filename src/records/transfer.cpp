/*
 * Builds the department-transfer editing window and ties it to the employee row in File_Table1.
 * The 新部门 edit sits beside a button that snapshots the employee's nodeid, parentid and edit state,
 * then runs pickDepartment. Saving posts the transfer and copies 新部门 into the employee's 隶属部门 in
 * one transaction, and cancelling puts the snapshot back.
 */
#include "records/transfer.h"
#include "data/datamodules.h"
#include "platform/ui/application.h"
#include "platform/ui/dbcontrols.h"
#include "records/treepicker.h"

#include <QHBoxLayout>
#include <QToolButton>

QPointer<TTransfer_Form> Transfer_Form;

namespace records {
// The default picker creates a TTreeFrm when TreeFrm is null, then runs TreeFrm modally; the
// parent argument is not used.
std::function<void(QWidget* parent)> pickDepartment = [](QWidget*) {
    if (!TreeFrm) new TTreeFrm;
    TreeFrm->exec();
};
} // namespace records

TTransfer_Form::TTransfer_Form(QWidget* owner) : TSubRecordForm(records::SubKind::Transfer, owner) {
    setObjectName(QStringLiteral("Transfer_Form"));
    DBYBM = addEdit(QStringLiteral("DBYBM"), QStringLiteral("原部门"), QStringLiteral("原部门"));

    auto* box = new QWidget(this);
    DBCXBM = new dbui::DBEdit(box);
    DBCXBM->setObjectName(QStringLiteral("DBCXBM"));
    DBCXBM->setDataSource(&records::subSource(kind()));
    DBCXBM->setDataField(QStringLiteral("新部门"));
    SpeedButton1 = new QToolButton(box);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("…"));
    SpeedButton1->setToolTip(QStringLiteral("选择部门"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(DBCXBM, 1);
    row->addWidget(SpeedButton1);
    box->setMinimumWidth(160);
    addRow(QStringLiteral("新部门"), box, DBCXBM);
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { ui::guarded([this] { pickNewDepartment(); }); });

    DBDDYY = addEdit(QStringLiteral("DBDDYY"), QStringLiteral("调动原因"), QStringLiteral("调动原因"));
    DBMBZSM =
        addMemo(QStringLiteral("DBMBZSM"), QStringLiteral("备注说明"), QStringLiteral("备注说明"), 4, true);
    DBJBN = addEdit(QStringLiteral("DBJBN"), QStringLiteral("经办人"), QStringLiteral("经办人"));
    DBSXJQ = addDate(QStringLiteral("DBSXJQ"), QStringLiteral("DateTimeSXJQ"), QStringLiteral("生效日期"),
                     QStringLiteral("生效日期"));
    finishLayout();
}

void TTransfer_Form::pickNewDepartment() {
    db::Table& employee = DM->File_Table1;
    // Only the first pick since the last save or cancel is recorded, so repeated picks still
    // restore the state from before any of them.
    if (!picked_) {
        picked_ = true;
        employeeWasEditing_ = employee.isEditing();
        nodeidBefore_ = employee.fieldByName(QStringLiteral("nodeid")).value();
        parentidBefore_ = employee.fieldByName(QStringLiteral("parentid")).value();
    }
    records::pickDepartment(this);
}

// The transfer and the employee's new department (with the picked node) are saved together or not at all.
void TTransfer_Form::saveRecord() {
    records::postWithMaster(query(), QStringLiteral("新部门"), QStringLiteral("隶属部门"));
    // This is reached only when postWithMaster returns. After a failed save, picked_ stays set, so
    // a later cancel still undoes the picked node.
    picked_ = false;
}

void TTransfer_Form::cancelRecord() {
    TSubRecordForm::cancelRecord();
    if (!picked_) return;
    picked_ = false;
    // The picker wrote the node into the employee's pending row at once; a cancelled transfer takes it back.
    db::Table& employee = DM->File_Table1;
    if (!employee.isEditing()) return;
    // If the employee was not in edit before the first pick, the whole pending edit came from the
    // picker and is cancelled. Otherwise only the two node fields go back, keeping the user's
    // other changes.
    if (!employeeWasEditing_) {
        employee.cancel();
        return;
    }
    employee.fieldByName(QStringLiteral("nodeid")).setValue(nodeidBefore_);
    employee.fieldByName(QStringLiteral("parentid")).setValue(parentidBefore_);
}
