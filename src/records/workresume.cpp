/*
 * Builds the work-history form on the Work kind of TSubRecordForm. Seven bound controls are added
 * in screen order, registered with addEnterOrder in that same order, and laid out by finishLayout.
 * loadLists fills only the 担任职务 combo from a list file.
 */
#include "records/workresume.h"
#include "platform/ui/dbcontrols.h"

QPointer<TWorkresume_Form> Workresume_Form;

TWorkresume_Form::TWorkresume_Form(QWidget* owner) : TSubRecordForm(records::SubKind::Work, owner) {
    setObjectName(QStringLiteral("Workresume_Form"));
    DBKSSJ = addDate(QStringLiteral("DBKSSJ"), QStringLiteral("DateTimeKSSJ"), QStringLiteral("开始时间"),
                     QStringLiteral("开始时间"));
    DBJSSJ = addDate(QStringLiteral("DBJSSJ"), QStringLiteral("DateTimeJSSJ"), QStringLiteral("结束时间"),
                     QStringLiteral("结束时间"));
    DBMGZDH = addMemo(QStringLiteral("DBMGZDH"), QStringLiteral("工作单位"), QStringLiteral("工作单位"));
    DBDLZH = addCombo(QStringLiteral("DBDLZH"), QStringLiteral("担任职务"), QStringLiteral("担任职务"));
    DBSZBM = addCombo(QStringLiteral("DBSZBM"), QStringLiteral("所在部门"), QStringLiteral("所在部门"));
    DBJB = addEdit(QStringLiteral("DBJB"), QStringLiteral("级别"), QStringLiteral("级别"));
    DBMFJSM =
        addMemo(QStringLiteral("DBMFJSM"), QStringLiteral("附加说明"), QStringLiteral("附加说明"), 4, true);
    addEnterOrder({DBKSSJ, DBJSSJ, DBMGZDH, DBDLZH, DBSZBM, DBJB, DBMFJSM});
    finishLayout();
}

void TWorkresume_Form::loadLists() {
    // Only DBDLZH gets a list here; the 所在部门 combo is left as it was built.
    loadListInto(DBDLZH, QStringLiteral("zh.txt"));
}
