/*
 * Keeps the fixed per-kind table of captions, select lines, control names, memo fields and the
 * fields a new row copies from the employee. Switches map each SubKind to its query, data source
 * and editing window. Loading closes a kind's query, sets a two-line statement filtered by
 * employee number and reopens it live. capturePending, restorePending and postWithMaster save a
 * sub-record and the employee row in one transaction and put both back to their pending state when
 * it fails.
 */
#include "records/subrecords.h"
#include "data/datamodules.h"
#include "platform/ui/childforms.h"
#include "records/changes.h"
#include "records/prize.h"
#include "records/society.h"
#include "records/test.h"
#include "records/training.h"
#include "records/transfer.h"
#include "records/workresume.h"

#include <stdexcept>

namespace records {

namespace {
QString s(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Entries must follow the order of the SubKind enumerators, because subKindInfo indexes this list
// by the enum's integer value.
QList<SubKindInfo> makeInfos() {
    const QString no = s("员工编号");
    return {
        {SubKind::Work,
         s("工作简历"),
         s("select b.员工编号,b.开始时间,b.结束时间,b.工作单位,b.担任职务,b.所在部门,b.级别,b.附加说明 from "
           "work b"),
         s("GZJLDBGrid1"),
         s("WBtnNew"),
         s("WBtnEdit"),
         s("WBtnDel"),
         {{s("GZJLGZ"), s("工作单位")}, {s("GZFJSM"), s("附加说明")}},
         {{no, no}}},
        {SubKind::Society,
         s("社会关系"),
         s("select "
           "b.员工编号,b.成员姓名,b.与本人关系,b.工作单位,b.担任职务,b.所在部门,b.联系电话,b.政治面貌,b."
           "附加说明 "
           "from Society b"),
         s("SHGXDBGrid1"),
         s("SBtnNew"),
         s("SBtnEdit"),
         s("SBtnDel"),
         {{s("SHGXGZ"), s("工作单位")}, {s("SHGXFJSM"), s("附加说明")}},
         {{no, no}}},
        {SubKind::Training,
         s("培训记录"),
         s("select b.员工编号,b.主题,b.开始日期,b.结束日期,b.培训内容,b.培训费用,b.培训教师,b.培训说明 from "
           "Training b"),
         s("BXJLDBGrid1"),
         s("TBtnNew"),
         s("TBtnEdit"),
         s("TBtnDel"),
         {{s("BXJLBXNL"), s("培训内容")}, {s("BXJLBXSM"), s("培训说明")}},
         {{no, no}}},
        {SubKind::Prize,
         s("奖惩管理"),
         s("select * from Prize b"),
         s("JCGLDBGrid1"),
         s("PBtnNew"),
         s("PBtnEdit"),
         s("PBtnDel"),
         {{s("JCGLNL"), s("内容")}, {s("JCGLYY"), s("原由")}, {s("JCGLBZ"), s("备注")}},
         {{no, no}, {s("员工姓名"), s("姓名")}, {s("性别"), s("性别")}, {s("隶属部门"), s("隶属部门")}}},
        {SubKind::Test,
         s("考评记录"),
         s("select b.员工编号,b.被考评员工,b.考评主题,b.考评内容,b.考评结果,b.考评人,b.考评时间,b.附加说明 "
           "from Test b"),
         s("KBJLDBGrid1"),
         s("TestBtnNew"),
         s("TestBtnEdit"),
         s("TestBtnDel"),
         {{s("TestKBNL"), s("考评内容")}, {s("TestFSJM"), s("附加说明")}},
         {{no, no}, {s("被考评员工"), s("姓名")}}},
        {SubKind::Transfer,
         s("部门调动"),
         s("select b.员工编号,b.原部门,b.新部门,b.调动原因,b.经办人,b.生效日期,b.备注说明 from Transfer b"),
         s("BMDDDBGrid1"),
         s("TransferBtnNew"),
         s("TransferBtnEdit"),
         s("TransferBtnDel"),
         {{s("BMDDBZSM"), s("备注说明")}},
         {{no, no}, {s("原部门"), s("隶属部门")}}},
        {SubKind::Changes,
         s("职务变更"),
         s("select b.员工编号,b.调动类型,b.原职务,b.新职务,b.调动时间,b.经办人,b.调动原因,b.备注说明 from "
           "Changes b"),
         s("ZHBGDBGrid1"),
         s("CBtnNew"),
         s("CBtnEdit"),
         s("CBtnDel"),
         {{s("ZHBGBZSM"), s("备注说明")}},
         {{no, no}, {s("原职务"), s("职务")}}},
    };
}
} // namespace

const QList<SubKind>& allSubKinds() {
    static const QList<SubKind> kinds{SubKind::Work, SubKind::Society,  SubKind::Training, SubKind::Prize,
                                      SubKind::Test, SubKind::Transfer, SubKind::Changes};
    return kinds;
}

const SubKindInfo& subKindInfo(SubKind kind) {
    // Built on first use and kept for the program's life, so the returned references stay valid.
    static const QList<SubKindInfo> infos = makeInfos();
    return infos[int(kind)];
}

db::Query& subQuery(SubKind kind) {
    switch (kind) {
    case SubKind::Work:
        return DM->work_Query1;
    case SubKind::Society:
        return DM->Society_Query1;
    case SubKind::Training:
        return DM->Training_Query1;
    case SubKind::Prize:
        return DM->Prize_Query1;
    case SubKind::Test:
        return DM->Test_Query1;
    case SubKind::Transfer:
        return DM->Transfer_Query1;
    case SubKind::Changes:
        return DM->changes_Query1;
    }
    // Reached only for a value outside the seven enumerators, such as an integer cast to SubKind.
    throw std::logic_error("unknown sub-record kind");
}

db::DataSource& subSource(SubKind kind) {
    switch (kind) {
    case SubKind::Work:
        return DM->work_DataSource1;
    case SubKind::Society:
        return DM->Society_DataSource1;
    case SubKind::Training:
        return DM->Training_DataSource1;
    case SubKind::Prize:
        return DM->Prize_DataSource1;
    case SubKind::Test:
        return DM->Test_DataSource1;
    case SubKind::Transfer:
        return DM->Transfer_DataSource1;
    case SubKind::Changes:
        return DM->changes_DataSource1;
    }
    throw std::logic_error("unknown sub-record kind");
}

QStringList subRecordSql(SubKind kind, const QString& employeeNo) {
    // For employee number E, the statement is the kind's select line followed by a where line
    // comparing b.员工编号 with E. E goes through db::Database::quoteLiteral rather than being
    // inserted as it is.
    return {subKindInfo(kind).select, s("where b.员工编号 = ") + db::Database::quoteLiteral(employeeNo)};
}

void OpenSubRecords(SubKind kind, const QString& employeeNo) {
    db::Query& q = subQuery(kind);
    // The old employee's rows are closed before the statement changes. The live request is made
    // before open so that it applies to this opening.
    q.close();
    q.sql() = subRecordSql(kind, employeeNo);
    q.setRequestLive(true);
    q.open();
}

void OpenWorkRecords(const QString& no) {
    OpenSubRecords(SubKind::Work, no);
}
void OpenSocietyRecords(const QString& no) {
    OpenSubRecords(SubKind::Society, no);
}
void OpenTrainingRecords(const QString& no) {
    OpenSubRecords(SubKind::Training, no);
}
void OpenPrizeRecords(const QString& no) {
    OpenSubRecords(SubKind::Prize, no);
}
void OpenTestRecords(const QString& no) {
    OpenSubRecords(SubKind::Test, no);
}
void OpenTransferRecords(const QString& no) {
    OpenSubRecords(SubKind::Transfer, no);
}
void OpenChangesRecords(const QString& no) {
    OpenSubRecords(SubKind::Changes, no);
}

void OpenAllSubRecords(const QString& no) {
    OpenWorkRecords(no);
    OpenSocietyRecords(no);
    OpenTrainingRecords(no);
    OpenPrizeRecords(no);
    OpenTestRecords(no);
    OpenTransferRecords(no);
    OpenChangesRecords(no);
}

// The employee state is checked before append, so a refused call leaves the sub-record query
// untouched. fillOnNew is applied in list order; for Prize, a new row takes 员工编号, then 员工姓名 from
// 姓名, then 性别 and 隶属部门 from the current employee.
void appendSubRecord(SubKind kind) {
    db::Query& q = subQuery(kind);
    db::Table& employee = DM->File_Table1;
    if (employee.state() == db::DatasetState::Insert)
        throw db::SqlError(QStringLiteral("新员工尚未保存，不能添加子记录"));
    q.append();
    for (const auto& [to, from] : subKindInfo(kind).fillOnNew)
        q.fieldByName(to).setValue(employee.fieldByName(from).value());
}

// Returns what ShowChildForm gives for the kind's global form pointer, and null for a value
// outside the enum.
QWidget* showSubRecordForm(SubKind kind, QWidget* owner) {
    switch (kind) {
    case SubKind::Work:
        return ShowChildForm(Workresume_Form, owner);
    case SubKind::Society:
        return ShowChildForm(Society_Form, owner);
    case SubKind::Training:
        return ShowChildForm(Training_Form, owner);
    case SubKind::Prize:
        return ShowChildForm(Prize_Form, owner);
    case SubKind::Test:
        return ShowChildForm(Test_Form, owner);
    case SubKind::Transfer:
        return ShowChildForm(Transfer_Form, owner);
    case SubKind::Changes:
        return ShowChildForm(changes_Form, owner);
    }
    return nullptr;
}

// An inactive dataset yields only its state. Otherwise the bookmark is kept, and field values are
// stored in field order only when a row is pending or current; an empty browse dataset gives an
// empty list.
PendingRow capturePending(db::Dataset& ds) {
    PendingRow p;
    p.state = ds.state();
    if (!ds.isActive()) return p;
    p.bookmark = ds.bookmark();
    if (ds.isEditing() || !ds.isEmpty())
        for (int i = 0; i < ds.fieldCount(); ++i)
            p.values << ds.field(i).value();
    return p;
}

// A dataset with nothing pending is cancelled or re-read. One whose post reached the table before
// the rollback is re-read, then reopened for insert or moved back to its bookmark and edited. One
// still editing keeps its state. In the last two cases, only fields that differ from the captured
// values are set again, by index.
void restorePending(db::Dataset& ds, const PendingRow& p) {
    if (!ds.isActive()) return;
    const bool wasPending = p.state == db::DatasetState::Edit || p.state == db::DatasetState::Insert;
    if (!wasPending) {
        // Anything this save wrote is gone with the rollback; show what the table holds.
        if (ds.isEditing())
            ds.cancel();
        else
            ds.refresh();
        return;
    }
    if (!ds.isEditing()) {
        // Posted, then rolled back: the rows held in memory no longer match the table.
        ds.refresh();
        if (p.state == db::DatasetState::Insert) {
            ds.append();
        } else {
            // If the bookmarked row is gone, the SqlError is ignored and edit starts on whatever
            // row refresh left current.
            try {
                ds.gotoBookmark(p.bookmark);
            } catch (const db::SqlError&) {
            }
            ds.edit();
        }
    }
    for (int i = 0; i < ds.fieldCount() && i < p.values.size(); ++i)
        if (ds.field(i).value() != p.values[i]) ds.field(i).setValue(p.values[i]);
}

// Both snapshots are taken before the transaction, so they hold the rows as the user left them.
// Example: a transfer to 新部门 X posts the transfer row, sets the employee's 隶属部门 to X, posts the
// employee and commits both together.
void postWithMaster(db::Query& sub, const QString& subField, const QString& masterField) {
    db::Table& employee = DM->File_Table1;
    const PendingRow subBefore = capturePending(sub);
    const PendingRow masterBefore = capturePending(employee);
    db::Database& database = *sub.database();
    try {
        db::Transaction tx(database);
        sub.post();
        // The employee may already be in edit, for instance after a node was picked in the
        // transfer window; those pending changes are posted along with the copied field.
        if (!employee.isEditing()) employee.edit();
        employee.fieldByName(masterField).setValue(sub.fieldByName(subField).value());
        employee.post();
        tx.commit();
    } catch (...) {
        // The transaction is rolled back by now; put both records back as they were before the save.
        try {
            restorePending(sub, subBefore);
            restorePending(employee, masterBefore);
        } catch (...) {
        }
        throw;
    }
    employee.refresh();
}

} // namespace records
