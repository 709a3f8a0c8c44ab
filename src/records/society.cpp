/*
 * Builds the 社会关系 window as a one-column sub-record form: each field is bound by its data field
 * name to the Society kind's data source and placed in the order added. Enter then steps through
 * them, and the two list-backed drop-downs are filled when the window is first shown.
 */
#include "records/society.h"
#include "platform/ui/dbcontrols.h"

QPointer<TSociety_Form> Society_Form;

TSociety_Form::TSociety_Form(QWidget* owner) : TSubRecordForm(records::SubKind::Society, owner) {
    setObjectName(QStringLiteral("Society_Form"));
    DBCYXM = addEdit(QStringLiteral("DBCYXM"), QStringLiteral("成员姓名"), QStringLiteral("成员姓名"));
    DBYBNGX = addEdit(QStringLiteral("DBYBNGX"), QStringLiteral("与本人关系"), QStringLiteral("与本人关系"));
    DBGZDH = addMemo(QStringLiteral("DBGZDH"), QStringLiteral("工作单位"), QStringLiteral("工作单位"));
    DBDLZH = addCombo(QStringLiteral("DBDLZH"), QStringLiteral("担任职务"), QStringLiteral("担任职务"));
    DBDLZH->setMaxVisibleItems(5);
    DBSZBM = addCombo(QStringLiteral("DBSZBM"), QStringLiteral("所在部门"), QStringLiteral("所在部门"));
    DBLXDH = addEdit(QStringLiteral("DBLXDH"), QStringLiteral("联系电话"), QStringLiteral("联系电话"));
    DBZZMM = addCombo(QStringLiteral("DBZZMM"), QStringLiteral("政治面貌"), QStringLiteral("政治面貌"));
    // Four lines tall with a scroll bar always on, where the 工作单位 memo keeps the default two
    // lines.
    DBMCYJJ =
        addMemo(QStringLiteral("DBMCYJJ"), QStringLiteral("附加说明"), QStringLiteral("附加说明"), 4, true);
    // Enter steps through every field in this order; in 附加说明, the last one, Enter stays with the
    // memo.
    addEnterOrder({DBCYXM, DBYBNGX, DBGZDH, DBDLZH, DBSZBM, DBLXDH, DBZZMM, DBMCYJJ});
    finishLayout();
}

void TSociety_Form::loadLists() {
    loadListInto(DBZZMM, QStringLiteral("Zzmm.txt"));
    loadListInto(DBDLZH, QStringLiteral("zh.txt"));
}
