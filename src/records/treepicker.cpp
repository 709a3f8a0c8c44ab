/*
 * Builds the fixed-size department picker around a picker-flavoured tree view, and on each click
 * of a loaded node writes that node into two open records. The constructor stores itself in the
 * global TreeFrm pointer, lays out the tree and two buttons that only accept or reject, and then
 * runs FormCreate, which rereads DMdatatree->QryTmp and loads the root rows into the view.
 * dbtreeClick finds the clicked node in QryTmp by number, reopening the query if it is closed, and
 * copies the name into DM->Transfer_Query1 and the number and parent number into DM->File_Table1.
 */
#include "records/treepicker.h"
#include "data/datamodules.h"
#include "platform/ui/application.h"
#include "records/treeview.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// QPointer turns null when the dialog is destroyed, so code that reaches the dialog through
// TreeFrm has to test it first.
QPointer<TTreeFrm> TreeFrm;

TTreeFrm::TTreeFrm(QWidget* parent) : QDialog(parent) {
    TreeFrm = this;
    setObjectName(QStringLiteral("TreeFrm"));
    setWindowTitle(QStringLiteral("树形部门管理"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(337, 301);

    auto* panel = new QGroupBox(QStringLiteral("部门名称列表"), this);
    dbtree = new TDeptTreeView(TDeptTreeView::Flavour::Picker, panel);
    QPalette pal = dbtree->palette();
    pal.setColor(QPalette::Text, Qt::blue);
    dbtree->setPalette(pal);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(4, 4, 4, 4);
    panelLayout->addWidget(dbtree);

    BitBtn1 = new QPushButton(QStringLiteral("选定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BtExit = new QPushButton(QStringLiteral("取消"), this);
    BtExit->setObjectName(QStringLiteral("BtExit"));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BtExit);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addLayout(buttons);

    connect(dbtree, &TDeptTreeView::dbtreeClick, this, [this] { ui::guarded([this] { dbtreeClick(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtExit, &QPushButton::clicked, this, &QDialog::reject);

    // Runs after dbtree is built, because FormCreate loads the root rows into it.
    ui::guarded([this] { FormCreate(); });
}

void TTreeFrm::FormCreate() {
    data::connectDataDirectory();
    // Closing before opening rereads the node rows, so the locate in dbtreeClick sees the current
    // state of the table.
    DMdatatree->QryTmp.close();
    DMdatatree->QryTmp.open();
    dbtree->LoadRootNodes();
}

// What the transfer dialog relies on: the clicked node's name goes into the transfer record and its
// number and parent number into the employee record at once; closing the picker undoes nothing.
void TTreeFrm::dbtreeClick() {
    QTreeWidgetItem* node = dbtree->selectedNode();
    // Nothing is selected, or the item is a "hide" placeholder: neither carries a record, so
    // nothing is written.
    if (!TDeptTreeView::hasRecord(node)) return;
    db::Query& rows = DMdatatree->QryTmp;
    if (!rows.isActive()) rows.open();
    // By number rather than label, so that two departments of one name stay apart.
    if (!rows.locate(QStringLiteral("nodeid"), TDeptTreeView::record(node).nodeid)) return;
    const QString name = rows.fieldByName(QStringLiteral("nodename")).asString();
    const QString nodeid = rows.fieldByName(QStringLiteral("nodeid")).asString();
    const QString parentid = rows.fieldByName(QStringLiteral("parentid")).asString();

    db::Query& transfer = DM->Transfer_Query1;
    // edit() is called only when the record is not already being edited, so repeated clicks
    // overwrite the same pending edit; nothing here posts either record.
    if (!transfer.isEditing()) transfer.edit();
    transfer.fieldByName(QStringLiteral("新部门")).setAsString(name);
    db::Table& employee = DM->File_Table1;
    if (!employee.isEditing()) employee.edit();
    employee.fieldByName(QStringLiteral("nodeid")).setAsString(nodeid);
    employee.fieldByName(QStringLiteral("parentid")).setAsString(parentid);
}
