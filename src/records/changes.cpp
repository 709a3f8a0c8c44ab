/*
 * Builds the 职务变更 sub-record form. It binds seven fields in a fixed order, reads the 新职务 choices
 * from a list file, and hands the save to records::postWithMaster with the 新职务 and 职务 field names.
 */
#include "records/changes.h"
#include "platform/ui/dbcontrols.h"

// Guarded pointer to the open form, which turns null once the form is destroyed.
QPointer<Tchanges_Form> changes_Form;

Tchanges_Form::Tchanges_Form(QWidget* owner) : TSubRecordForm(records::SubKind::Changes, owner) {
    setObjectName(QStringLiteral("changes_Form"));
    keepStandardTitleButtons();
    DBCDDNX = addCombo(QStringLiteral("DBCDDNX"), QStringLiteral("调动类型"), QStringLiteral("调动类型"),
                       {QStringLiteral("升迁"), QStringLiteral("平级"), QStringLiteral("降级")});
    DBYZH = addEdit(QStringLiteral("DBYZH"), QStringLiteral("原职务"), QStringLiteral("原职务"));
    DBCXZH = addCombo(QStringLiteral("DBCXZH"), QStringLiteral("新职务"), QStringLiteral("新职务"));
    DBDDSJ = addEdit(QStringLiteral("DBDDSJ"), QStringLiteral("调动时间"), QStringLiteral("调动时间"));
    DBJBN = addEdit(QStringLiteral("DBJBN"), QStringLiteral("经办人"), QStringLiteral("经办人"));
    DBDDYY = addEdit(QStringLiteral("DBDDYY"), QStringLiteral("调动原因"), QStringLiteral("调动原因"));
    DBMBZSM =
        addMemo(QStringLiteral("DBMBZSM"), QStringLiteral("备注说明"), QStringLiteral("备注说明"), 4, true);
    finishLayout();
}

// Only 新职务 takes its items from a file; the three 调动类型 items are fixed in the constructor.
void Tchanges_Form::loadLists() {
    loadListInto(DBCXZH, QStringLiteral("zh.txt"));
}

// The change and the employee's new position are saved together or not at all.
void Tchanges_Form::saveRecord() {
    records::postWithMaster(query(), QStringLiteral("新职务"), QStringLiteral("职务"));
}
