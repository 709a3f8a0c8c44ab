/*
 * Builds the training editing window for the Training kind. Each of its seven controls gets a last
 * string argument naming a column of the Training select. Its caption can differ, as 培训主题 does for
 * 主题.
 */
#include "records/training.h"
#include "platform/ui/dbcontrols.h"

QPointer<TTraining_Form> Training_Form;

TTraining_Form::TTraining_Form(QWidget* owner) : TSubRecordForm(records::SubKind::Training, owner) {
    setObjectName(QStringLiteral("Training_Form"));
    DBBXZT = addEdit(QStringLiteral("DBBXZT"), QStringLiteral("培训主题"), QStringLiteral("主题"));
    DBKCSJ = addDate(QStringLiteral("DBKCSJ"), QStringLiteral("DateTimeKCSJ"), QStringLiteral("开始日期"),
                     QStringLiteral("开始日期"));
    DBJSSJ = addDate(QStringLiteral("DBJSSJ"), QStringLiteral("DateTimeJSSJ"), QStringLiteral("结束日期"),
                     QStringLiteral("结束日期"));
    DBMFXNL = addMemo(QStringLiteral("DBMFXNL"), QStringLiteral("培训内容"), QStringLiteral("培训内容"));
    DBFXHY = addEdit(QStringLiteral("DBFXHY"), QStringLiteral("培训费用"), QStringLiteral("培训费用"));
    DBFXLS = addEdit(QStringLiteral("DBFXLS"), QStringLiteral("培训教师"), QStringLiteral("培训教师"));
    DBMFXSM =
        addMemo(QStringLiteral("DBMFXSM"), QStringLiteral("培训说明"), QStringLiteral("培训说明"), 4, true);
    // All seven controls go to addEnterOrder as one group, in creation order, before finishLayout.
    addEnterOrder({DBBXZT, DBKCSJ, DBJSSJ, DBMFXNL, DBFXHY, DBFXLS, DBMFXSM});
    finishLayout();
}
