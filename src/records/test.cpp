/*
 * Builds the assessment editing window for the Test kind. Each of its seven controls gets a last
 * string argument naming a column of the Test select; the two combos get fixed string lists. The
 * controls are then split into two addEnterOrder groups before finishLayout.
 */
#include "records/test.h"
#include "platform/ui/dbcontrols.h"

QPointer<TTest_Form> Test_Form;

TTest_Form::TTest_Form(QWidget* owner) : TSubRecordForm(records::SubKind::Test, owner) {
    setObjectName(QStringLiteral("Test_Form"));
    DBPKPYG = addEdit(QStringLiteral("DBPKPYG"), QStringLiteral("被考评员工"), QStringLiteral("被考评员工"));
    DBCKBZT = addCombo(
        QStringLiteral("DBCKBZT"), QStringLiteral("考评主题"), QStringLiteral("考评主题"),
        {QStringLiteral("员工季度评审"), QStringLiteral("颁布半年评议"), QStringLiteral("员工年终考评")});
    DBMKBLN = addMemo(QStringLiteral("DBMKBLN"), QStringLiteral("考评内容"), QStringLiteral("考评内容"));
    DBKBJG = addCombo(
        QStringLiteral("DBKBJG"), QStringLiteral("考评结果"), QStringLiteral("考评结果"),
        {QStringLiteral("极差"), QStringLiteral("合格"), QStringLiteral("良好"), QStringLiteral("优秀")});
    DBKBN = addEdit(QStringLiteral("DBKBN"), QStringLiteral("考评人"), QStringLiteral("考评人"));
    DBKBSJ = addDate(QStringLiteral("DBKBSJ"), QStringLiteral("DateTimeKBSJ"), QStringLiteral("考评时间"),
                     QStringLiteral("考评时间"));
    DBMFJSM =
        addMemo(QStringLiteral("DBMFJSM"), QStringLiteral("附加说明"), QStringLiteral("附加说明"), 4, true);
    // The first two controls form one group and the remaining five another.
    addEnterOrder({DBPKPYG, DBCKBZT});
    addEnterOrder({DBMKBLN, DBKBJG, DBKBN, DBKBSJ, DBMFJSM});
    finishLayout();
}
