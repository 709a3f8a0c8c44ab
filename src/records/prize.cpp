/*
 * Builds the reward and punishment form on TSubRecordForm for the Prize kind. Each add call
 * creates one bound control with its object name, label and field name, and the two combos for
 * category and state get fixed choices. Four date boxes each also get a second object name for
 * their calendar. The Enter order is set once every control exists, and finishLayout runs last,
 * after all controls and the order are in place.
 */
#include "records/prize.h"
#include "platform/ui/dbcontrols.h"

QPointer<TPrize_Form> Prize_Form;

TPrize_Form::TPrize_Form(QWidget* owner) : TSubRecordForm(records::SubKind::Prize, owner, 2) {
    setObjectName(QStringLiteral("Prize_Form"));
    DBCLB = addCombo(QStringLiteral("DBCLB"), QStringLiteral("类别"), QStringLiteral("类别"),
                     {QStringLiteral("奖励"), QStringLiteral("惩罚")});
    DBYGBH = addEdit(QStringLiteral("DBYGBH"), QStringLiteral("员工编号"), QStringLiteral("员工编号"));
    DBZT = addCombo(QStringLiteral("DBZT"), QStringLiteral("状态"), QStringLiteral("状态"),
                    {QStringLiteral("有效"), QStringLiteral("撤消")});
    DBYGXM = addEdit(QStringLiteral("DBYGXM"), QStringLiteral("员工姓名"), QStringLiteral("员工姓名"));
    DBXB = addEdit(QStringLiteral("DBXB"), QStringLiteral("性别"), QStringLiteral("性别"));
    // The department combo gets no fixed choices here.
    DBLSBM = addCombo(QStringLiteral("DBLSBM"), QStringLiteral("隶属部门"), QStringLiteral("隶属部门"));
    DBMC = addEdit(QStringLiteral("DBMC"), QStringLiteral("名称"), QStringLiteral("名称"));
    DBMNL = addMemo(QStringLiteral("DBMNL"), QStringLiteral("内容"), QStringLiteral("内容"));
    DBMYY = addMemo(QStringLiteral("DBMYY"), QStringLiteral("原由"), QStringLiteral("原由"));
    DBBZBM = addEdit(QStringLiteral("DBBZBM"), QStringLiteral("批准部门"), QStringLiteral("批准部门"));
    DBBZN = addEdit(QStringLiteral("DBBZN"), QStringLiteral("批准人"), QStringLiteral("批准人"));
    DBBZRQ = addDate(QStringLiteral("DBBZRQ"), QStringLiteral("DateTimeBZRQ"), QStringLiteral("批准日期"),
                     QStringLiteral("批准日期"));
    DBSXRQ = addDate(QStringLiteral("DBSXRQ"), QStringLiteral("DateTimeSXRQ"), QStringLiteral("生效日期"),
                     QStringLiteral("生效日期"));
    DBCXRQ = addDate(QStringLiteral("DBCXRQ"), QStringLiteral("DateTimeCXRQ"), QStringLiteral("撤消日期"),
                     QStringLiteral("撤消日期"));
    // The reason box has a calendar of its own too, so a date can stand in for the reason.
    DBCXYY = addDate(QStringLiteral("DBCXYY"), QStringLiteral("DateTimeCXYY"), QStringLiteral("撤消原由"),
                     QStringLiteral("撤消原由"));
    DBMBZ = addMemo(QStringLiteral("DBMBZ"), QStringLiteral("备注"), QStringLiteral("备注"));
    // The Enter order starts at the state box; the category combo DBCLB is not in it.
    addEnterOrder({DBZT, DBYGBH, DBYGXM, DBXB, DBLSBM, DBMC, DBMNL, DBMYY, DBBZBM, DBBZN, DBBZRQ, DBSXRQ,
                   DBCXRQ, DBCXYY, DBMBZ});
    // This runs after every control and the Enter order exist.
    finishLayout();
}
