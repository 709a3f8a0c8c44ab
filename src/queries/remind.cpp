/*
 * Shows the reminder window: one list row per reminder kind with its count, beside a grid of
 * matching employees for the date in the picker. countRemindKinds fills all counts in one call.
 * The grid shows whichever kind last ran through the shared employee query File_Query1, which
 * runKind replaces each time. Clicking a kind lists it and rewrites its count from the rows
 * returned. Counting happens once on the first show, then only when the button asks.
 */
#include "queries/remind.h"
#include "data/datamodules.h"
#include "exchange/gridtoexcel.h"
#include "platform/ui/application.h"
#include "platform/ui/dbcontrols.h"
#include "queries/remindstatements.h"

#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Becomes null by itself once the window is destroyed.
QPointer<TRemind_Frm> Remind_Frm;

namespace {
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    return b;
}
} // namespace

TRemind_Frm::TRemind_Frm(QWidget* owner) : MdiChildForm(owner) {
    setObjectName(QStringLiteral("Remind_Frm"));
    setWindowTitle(QStringLiteral("到期提醒"));

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* label = new QLabel(QStringLiteral("查找"), panel);
    dltime = new QDateEdit(panel);
    dltime->setObjectName(QStringLiteral("dltime"));
    dltime->setCalendarPopup(true);
    dltime->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dltime->setDate(QDate::currentDate());
    label->setBuddy(dltime);
    dltime->setAccessibleName(QStringLiteral("查找日期"));
    BitBtn1 = makeButton(panel, "BitBtn1", QStringLiteral("确定"), QStringLiteral("查找满足条件员工信息"));
    BitBtn3 = makeButton(panel, "BitBtn3", QStringLiteral("导出Excel"), QStringLiteral("导出Excel"));
    BitBtn2 = makeButton(panel, "BitBtn2", QStringLiteral("退出"), QStringLiteral("退出本模块"));
    auto* top = new QHBoxLayout(panel);
    top->addWidget(label);
    top->addWidget(dltime);
    top->addWidget(BitBtn1);
    top->addStretch(1);
    top->addWidget(BitBtn3);
    top->addWidget(BitBtn2);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setAccessibleName(QStringLiteral("提醒项目"));
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("人数")});
    ListView1->setColumnWidth(0, 110);
    ListView1->setColumnWidth(1, 50);
    ListView1->setRootIsDecorated(false);
    ListView1->setSortingEnabled(false);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setFixedWidth(180);
    // Rows follow remindKinds, so a row's position is the kind position that refreshCounts and
    // showKind pass on; the count column starts empty.
    for (const queries::RemindKind& k : queries::remindKinds())
        ListView1->addTopLevelItem(new QTreeWidgetItem(QStringList{k.caption, QString()}));

    ReDBGrid1 = new dbui::DBGrid(this);
    ReDBGrid1->setObjectName(QStringLiteral("ReDBGrid1"));
    ReDBGrid1->setAccessibleName(QStringLiteral("到期员工"));
    ReDBGrid1->setReadOnly(true);
    ReDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid reads the shared employee data source, so it shows whatever File_Query1 holds at
    // the moment.
    ReDBGrid1->setDataSource(&DM->File_DataSource1);
    static const QList<dbui::DatasetModel::Column> columns{
        {QStringLiteral("员工编号"), QStringLiteral("员工编号"), 93},
        {QStringLiteral("姓名"), QStringLiteral("员工姓名"), 93},
        {QStringLiteral("性别"), QStringLiteral("性别"), 50},
        {QStringLiteral("隶属部门"), QStringLiteral("隶属部门"), 93},
        {QStringLiteral("出生年月"), QStringLiteral("生日"), 93},
        {QStringLiteral("合同签定日期"), QStringLiteral("合同签定日期"), 93},
        {QStringLiteral("合同终止日期"), QStringLiteral("合同终止日期"), 93},
        {QStringLiteral("开始试用日期"), QStringLiteral("开始试用日期"), 93},
        {QStringLiteral("终止试用日期"), QStringLiteral("终止试用日期"), 0}};
    ReDBGrid1->setColumns(columns);
    // Every listing re-reads the query and the header forgets its sizes: the columns keep theirs.
    connect(ReDBGrid1->datasetModel(), &QAbstractItemModel::modelReset, this, [this] {
        // Columns with width 0, here only the last one, are skipped and keep the width the header
        // gives them.
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].width > 0) ReDBGrid1->setColumnWidth(i, columns[i].width);
    });

    auto* body = new QHBoxLayout;
    body->addWidget(ListView1);
    body->addWidget(ReDBGrid1, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(panel);
    outer->addLayout(body, 1);

    ui::connectGuarded(BitBtn1, this, &TRemind_Frm::countAgain);
    ui::connectGuarded(BitBtn3, this, &TRemind_Frm::exportList);
    ui::connectGuarded(BitBtn2, this, &TRemind_Frm::leave);
    connect(ListView1, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { ui::guarded([this, item] { showKind(item); }); });
    setFixedSize(1140, 520); // every column of the grid in view
}

QString TRemind_Frm::countText(int position) const {
    QTreeWidgetItem* item = ListView1->topLevelItem(position);
    // A position with no row gives an empty string rather than failing.
    return item ? item->text(1) : QString();
}

void TRemind_Frm::showEvent(QShowEvent* e) {
    MdiChildForm::showEvent(e);
    if (!firstShow()) return;
    PlaceFixedChildForm(this);
    // Once, when the window opens: bringing it back keeps the date and counts the user has.
    ui::guarded([this] { FormShow(); });
}

void TRemind_Frm::FormShow() {
    // The picker is reset to today each time this runs, so a date the user chose is replaced
    // before counting.
    dltime->setDate(QDate::currentDate());
    refreshCounts(dltime->date());
}

// The engine counts the fourteen kinds in one pass; the grid is left with the leavers of the month.
void TRemind_Frm::refreshCounts(const QDate& reference) {
    queries::countRemindKinds(data::database(), reference, [this](int position, int count) {
        // topLevelItem needs a row for every position reported, which the constructor's loop over
        // remindKinds provides.
        ListView1->topLevelItem(position)->setText(1, QString::number(count));
    });
    runKind(queries::kRemindKindCount - 1, reference);
}

void TRemind_Frm::runKind(int position, const QDate& reference) {
    db::Query& q = DM->File_Query1;
    // The query is closed and its text cleared first, so it holds exactly one statement; a
    // position outside the kinds throws before anything is added, leaving the query closed and
    // empty.
    q.close();
    q.sql().clear();
    q.sql() << queries::remindStatement(position, reference);
    q.open();
}

void TRemind_Frm::countAgain() {
    refreshCounts(dltime->date());
}

// Every kind is listed for the date the picker shows, so that the count replaced belongs to the same
// day and month as the counts beside it.
void TRemind_Frm::showKind(QTreeWidgetItem* item) {
    // A null item, or one not in this list, gives -1 and nothing runs.
    const int position = item ? ListView1->indexOfTopLevelItem(item) : -1;
    if (position < 0) return;
    runKind(position, dltime->date());
    // The count becomes the number of rows the listing actually returned, replacing the one-pass
    // figure for that kind.
    item->setText(1, QString::number(DM->File_Query1.resultRowCount()));
}

void TRemind_Frm::exportList() {
    exchange::GridToExcel(ReDBGrid1);
}

void TRemind_Frm::leave() {
    close();
}
