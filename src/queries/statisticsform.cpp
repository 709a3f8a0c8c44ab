/*
 * The 数据统计 window: a list of statistic items kept in count.txt, the Count grid bound to DM1's
 * Count data source, and a StatisticsChart beside it. Adding or removing an item rewrites the file
 * at once. 统计 runs queries::runStatistics for the selected item, then reopens the query and table
 * over Count and refreshes the chart with the item's name. Printing and export share DM1's
 * Count_Query1 and Count_Table1, so each action opens, closes or refreshes the one it uses rather
 * than relying on the state another left.
 */
#include "queries/statisticsform.h"
#include "data/datamodules.h"
#include "exchange/reportprint.h"
#include "exchange/xlsexport.h"
#include "platform/text/listfile.h"
#include "platform/ui/application.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "queries/statistics.h"
#include "queries/statisticschart.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

QPointer<TStatistics_Form> Statistics_Form;

namespace {
const QString kItemsFile = QStringLiteral("count.txt");

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    return b;
}

QToolButton* makeSpeedButton(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    // The button's text is only "+" or "-", so the hint also serves as its accessible name.
    b->setAccessibleName(hint);
    return b;
}
} // namespace

TStatistics_Form::TStatistics_Form(QWidget* owner) : MdiChildForm(owner) {
    setObjectName(QStringLiteral("Statistics_Form"));
    setWindowTitle(QStringLiteral("数据统计"));

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setAccessibleName(QStringLiteral("统计项目"));
    ListView1->setColumnCount(1);
    ListView1->setHeaderLabels({QStringLiteral("统计项目")});
    ListView1->setColumnWidth(0, 148);
    ListView1->setRootIsDecorated(false);
    ListView1->setSortingEnabled(false);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setStyleSheet(QStringLiteral("QTreeView::item { border-bottom: 1px solid #d4d4d4; }"
                                            "QTreeView::item:selected { background: palette(highlight); "
                                            "color: palette(highlighted-text); }"));
    ListView1->setFixedWidth(170);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTip(QStringLiteral("请输入要新增的统计条目"));
    Edit1->setAccessibleName(QStringLiteral("新增的统计条目"));
    SpeedButton1 = makeSpeedButton(this, "SpeedButton1", QStringLiteral("+"), QStringLiteral("增加统计条目"));
    SpeedButton2 = makeSpeedButton(this, "SpeedButton2", QStringLiteral("-"), QStringLiteral("删除统计条目"));

    CountDBGrid1 = new dbui::DBGrid(this);
    CountDBGrid1->setObjectName(QStringLiteral("CountDBGrid1"));
    CountDBGrid1->setAccessibleName(QStringLiteral("统计结果"));
    // Whatever countSelected, printCounts or exportCounts opens over Count through DM1 is what
    // this grid shows.
    CountDBGrid1->setDataSource(&DM1->Count_DataSource1);
    // Wide enough for all five columns of the result, the chart taking the rest.
    CountDBGrid1->setMinimumWidth(520);
    Chart1 = new StatisticsChart(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));

    BitBtn1 = makeButton(this, "BitBtn1", QStringLiteral("统计"), QStringLiteral("统计数据"));
    BitBtn2 = makeButton(this, "BitBtn2", QStringLiteral("打印"), QStringLiteral("打印数据"));
    BitBtn4 = makeButton(this, "BitBtn4", QStringLiteral("导出"), QStringLiteral("导出Excel文件"));
    BitBtn3 = makeButton(this, "BitBtn3", QStringLiteral("退出"), QStringLiteral("退出本模块"));

    auto* left = new QVBoxLayout;
    left->addWidget(ListView1, 1);
    auto* edit = new QHBoxLayout;
    edit->addWidget(Edit1, 1);
    edit->addWidget(SpeedButton1);
    edit->addWidget(SpeedButton2);
    left->addLayout(edit);
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addWidget(CountDBGrid1, 1);
    body->addWidget(Chart1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn4, BitBtn3})
        buttons->addWidget(b);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(body, 1);
    outer->addLayout(buttons);

    ui::connectGuarded(SpeedButton1, this, &TStatistics_Form::addItem);
    ui::connectGuarded(SpeedButton2, this, &TStatistics_Form::removeItem);
    ui::connectGuarded(BitBtn1, this, &TStatistics_Form::countSelected);
    ui::connectGuarded(BitBtn2, this, &TStatistics_Form::printCounts);
    ui::connectGuarded(BitBtn4, this, &TStatistics_Form::exportCounts);
    ui::connectGuarded(BitBtn3, this, &TStatistics_Form::leave);
    setFixedSize(1180, 470);
}

QStringList TStatistics_Form::captions() const {
    QStringList out;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        out << ListView1->topLevelItem(i)->text(0);
    return out;
}

void TStatistics_Form::setCaptions(const QStringList& captions) {
    ListView1->clear();
    for (const QString& c : captions)
        ListView1->addTopLevelItem(new QTreeWidgetItem(QStringList{c}));
}

void TStatistics_Form::writeCaptions() {
    // The whole list is written in its shown order each time, so the file always mirrors the list.
    text::writeList(kItemsFile, captions());
}

void TStatistics_Form::showEvent(QShowEvent* e) {
    MdiChildForm::showEvent(e);
    // FormShow runs on every show; the placement happens only on the first.
    ui::guarded([this] { FormShow(); });
    if (firstShow()) PlaceFixedChildForm(this);
}

void TStatistics_Form::FormShow() {
    ListView1->clear();
    // The chart shows what an earlier run left in Count until this window runs one.
    if (Chart1->departments().isEmpty()) refreshChart();
    // The items are read from count.txt on every show and replace the list.
    setCaptions(text::listViewCaptions(text::readListView(kItemsFile)));
}

void TStatistics_Form::refreshChart(const QString& item) {
    Chart1->setDepartments(queries::statisticsChart(data::database()), item);
}

void TStatistics_Form::addItem() {
    // Same rule as queries::withItemAdded: second place, or first place in an empty list.
    const int at = ListView1->topLevelItemCount() == 0 ? 0 : 1;
    ListView1->insertTopLevelItem(at, new QTreeWidgetItem(QStringList{Edit1->text()}));
    writeCaptions();
}

void TStatistics_Form::removeItem() {
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    // With single selection there is at most one selected item, and deleting a QTreeWidgetItem
    // takes it out of the tree. The file is rewritten even when nothing was selected.
    if (!selected.isEmpty()) delete selected.first();
    writeCaptions();
}

void TStatistics_Form::countSelected() {
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    if (selected.isEmpty()) {
        Dialogs::message(this, QStringLiteral("错误"), QStringLiteral("请选择项目进行统计!"),
                         Dialogs::Icon::Error);
        return;
    }
    // If runStatistics throws, the lines after it are skipped, so the query and the table both
    // stay closed.
    DM1->Count_Table1.close();
    DM1->Count_Query1.close();
    DM1->Count_Query1.sql().clear();
    // A refused item or a failed statement leaves Count as the last run made it.
    queries::runStatistics(data::database(), selected.first()->text(0));
    // The grid's query is reopened over the new Count.
    DM1->Count_Query1.setSql(QStringLiteral("select * from Count"));
    DM1->Count_Query1.open();
    DM1->Count_Table1.open();
    // The item's name goes to the chart's axis and title.
    refreshChart(selected.first()->text(0));
}

void TStatistics_Form::printCounts() {
    // The grid's query is closed and the table opened, so Count_Table1 is the open dataset over
    // Count when the template prints.
    DM1->Count_Query1.close();
    DM1->Count_Query1.sql().clear();
    if (!DM1->Count_Table1.isActive()) DM1->Count_Table1.open();
    exchange::printTemplate(QStringLiteral("Count.frf"), this);
}

// Before a run, or after printing closed the grid's query, the export takes Count as the last run left it.
void TStatistics_Form::exportCounts() {
    db::Dataset* ds = &DM1->Count_Query1;
    if (!ds->isActive()) {
        ds = &DM1->Count_Table1;
        // An open table is refreshed so that a run made since it opened shows up; a closed one is
        // opened fresh.
        if (ds->isActive())
            ds->refresh();
        else
            ds->open();
    }
    exchange::saveDataSetAsExcel(this, *ds);
}

void TStatistics_Form::leave() {
    close();
}
