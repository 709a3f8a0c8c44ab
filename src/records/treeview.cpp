/*
 * Implements the department tree view that both the records centre and the picker use. Roots are
 * read once; each node's children are read from tb1 only when it is first expanded, and the "hide"
 * placeholder marks a node that has not been read yet. Each real item stores its TNodeData under
 * kRecordRole. The context menu commands hand saving and deleting to records:: functions and
 * TForm2, then update the view, reread the shared DMdatatree->QryTmp, and in the records centre
 * offer to file unfiled employees under the new or renamed node.
 */
#include "records/treeview.h"
#include "data/datamodules.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "records/nodedialog.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QQueue>

namespace {
const QString kPlaceholder = QStringLiteral("hide");
// Only real nodes get data under this role and placeholders never do, so hasRecord uses it to tell
// the two apart.
constexpr int kRecordRole = Qt::UserRole + 1;

QString errorText(const std::exception& e) {
    // A database error supplies its own message text; any other exception falls back to what().
    if (auto* se = dynamic_cast<const db::SqlError*>(&e)) return se->text();
    return QString::fromStdString(e.what());
}

void warn(QWidget* parent, const QString& text) {
    Dialogs::message(parent, QStringLiteral("错误"), text, Dialogs::Icon::Error);
}

// imltree: 0 company, 1 spare, 2 department, 3 group.
const QList<QIcon>& treeIcons() {
    // Built once on first use. The position in the list is the icoindex stored in a row.
    static const QList<QIcon> icons = [] {
        QList<QIcon> out;
        const QColor colours[] = {QColor(0x1f, 0x5f, 0xbf), QColor(0x80, 0x80, 0x80),
                                  QColor(0xe0, 0xa0, 0x20), QColor(0x2e, 0x9d, 0x4a)};
        for (int i = 0; i < 4; ++i) {
            QPixmap pm(16, 16);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(colours[i].darker(140));
            p.setBrush(colours[i]);
            // Index 0 is drawn as a building with white lines and index 2 as a folder. Indexes 1
            // and 3 share the two-figure drawing and differ only in colour.
            if (i == 0) {
                p.drawRect(3, 2, 10, 13);
                p.setPen(Qt::white);
                for (int y = 4; y < 13; y += 3)
                    p.drawLine(5, y, 11, y);
            } else if (i == 2) {
                p.drawRoundedRect(1, 4, 14, 10, 2, 2);
                p.drawRect(1, 2, 6, 3);
            } else {
                p.drawEllipse(QPointF(5.5, 6), 3, 3);
                p.drawEllipse(QPointF(10.5, 6), 3, 3);
                p.drawRoundedRect(1, 9, 14, 6, 3, 3);
            }
            out << QIcon(pm);
        }
        return out;
    }();
    return icons;
}

QIcon iconAt(int index) {
    // An icoindex outside 0..3, for example 7 or -1, gives an empty icon instead of reading out of
    // range.
    return index >= 0 && index < treeIcons().size() ? treeIcons()[index] : QIcon();
}

QTreeWidgetItem* newPlaceholder() {
    return new QTreeWidgetItem(QStringList(kPlaceholder));
}
} // namespace

TDeptTreeView::TDeptTreeView(Flavour flavour, QWidget* parent) : QTreeWidget(parent), flavour_(flavour) {
    setObjectName(QStringLiteral("dbtree"));
    setHeaderHidden(true);
    setColumnCount(1);
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Renaming goes through "编辑" only: a label edited in place would no longer match its row.
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    const bool rc = flavour == Flavour::RecordsCentre;
    ppmDBtree = new QMenu(this);
    ppmDBtree->setObjectName(QStringLiteral("ppmDBtree"));
    // Each action gets its caption from the flavour: the records centre uses the captions with
    // shortcut letters. Its trigger runs the slot through ui::connectGuarded.
    auto add = [&](QAction*& a, const char* name, const QString& rcCaption, const QString& pickerCaption,
                   void (TDeptTreeView::*slot)()) {
        a = ppmDBtree->addAction(rc ? rcCaption : pickerCaption);
        a->setObjectName(QString::fromLatin1(name));
        ui::connectGuarded(a, &QAction::triggered, this, slot);
    };
    add(pmAddDept, "pmAddDept", QStringLiteral("&Y.新增部门"), QStringLiteral("新增部门"),
        &TDeptTreeView::pmAddDeptClick);
    add(pmAddGrup, "pmAddGrup", QStringLiteral("&G.新增小组"), QStringLiteral("新增小组"),
        &TDeptTreeView::pmAddGrupClick);
    add(pmEditSelNode, "pmEditSelNode", QStringLiteral("&E.编辑"), QStringLiteral("编辑"),
        &TDeptTreeView::pmEditSelNodeClick);
    add(pmDelSelNode, "pmDelSelNode", QStringLiteral("&D.删除"), QStringLiteral("删除"),
        &TDeptTreeView::pmDelSelNodeClick);
    ppmDBtree->addSeparator();
    add(pmExtendedAll, "pmExtendedAll", QStringLiteral("&Z.全部展开"), QStringLiteral("全部展开"),
        &TDeptTreeView::pmExtendedAllClick);
    add(pmCollapse, "pmCollapse", QStringLiteral("&C.全部收缩"), QStringLiteral("全部收缩"),
        &TDeptTreeView::pmCollapseClick);
    // Nothing is expanded yet, so only "expand all" starts enabled. The two commands then switch
    // each other on and off.
    pmCollapse->setEnabled(false);
    ppmDBtree->addSeparator();
    add(pmRefresh, "pmRefresh", QStringLiteral("&R.刷新"), QStringLiteral("刷新"),
        &TDeptTreeView::pmRefreshClick);
    add(pmFileByName, "pmFileByName", QStringLiteral("&B.按部门名称归档"), QStringLiteral("按部门名称归档"),
        &TDeptTreeView::pmFileByNameClick);
    pmFileByName->setVisible(rc);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ppmDBtree->popup(viewport()->mapToGlobal(pos)); });
    connect(this, &QTreeWidget::itemExpanded, this, &TDeptTreeView::dbtreeExpanding);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { dbtreeChanging(current); });
    // The view only passes the click on as a signal; what the click does is decided by the window
    // that owns the view.
    connect(this, &QTreeWidget::itemClicked, this, [this] { emit dbtreeClick(); });
}

bool TDeptTreeView::hasRecord(const QTreeWidgetItem* item) {
    return item && item->data(0, kRecordRole).isValid();
}

TNodeData TDeptTreeView::record(const QTreeWidgetItem* item) {
    return item ? item->data(0, kRecordRole).value<TNodeData>() : TNodeData();
}

// A real department named "hide" carries a record and is never taken for the placeholder.
bool TDeptTreeView::isPlaceholder(const QTreeWidgetItem* item) {
    return item && !hasRecord(item) && item->text(0) == kPlaceholder;
}

QTreeWidgetItem* TDeptTreeView::selectedNode() const {
    const auto sel = selectedItems();
    return sel.isEmpty() ? nullptr : sel.first();
}

// Breadth-first search over items already in the view, so nodes under branches that were never
// expanded are not found. Placeholders are queued but fail the hasRecord test.
QTreeWidgetItem* TDeptTreeView::findNode(const QString& nodeid) const {
    QQueue<QTreeWidgetItem*> queue;
    for (int i = 0; i < topLevelItemCount(); ++i)
        queue.enqueue(topLevelItem(i));
    while (!queue.isEmpty()) {
        QTreeWidgetItem* it = queue.dequeue();
        if (hasRecord(it) && record(it).nodeid == nodeid) return it;
        for (int i = 0; i < it->childCount(); ++i)
            queue.enqueue(it->child(i));
    }
    return nullptr;
}

QTreeWidgetItem* TDeptTreeView::makeNode(const TNodeData& rec) {
    auto* item = new QTreeWidgetItem(QStringList(rec.nodename));
    item->setData(0, kRecordRole, QVariant::fromValue(rec));
    item->setIcon(0, iconAt(rec.icoindex));
    return item;
}

void TDeptTreeView::LoadRootNodes() {
    try {
        db::Query& q = DMdatatree->qryTree;
        q.close();
        q.setSql(QStringLiteral(" select * from tb1 where parentid = '-1' ORDER BY nodeid NULLS FIRST "));
        q.open();
        // Each root gets a placeholder child so that it shows an expand arrow before its children
        // are read.
        for (q.first(); !q.eof(); q.next()) {
            QTreeWidgetItem* node = makeNode(records::nodeFromRow(q));
            node->addChild(newPlaceholder());
            addTopLevelItem(node);
        }
    } catch (const std::exception& e) {
        warn(this, QStringLiteral("查找根节点出错!") + errorText(e));
    }
}

bool TDeptTreeView::LoadChildNodes(QTreeWidgetItem* node) {
    // Only a node whose first child is still the placeholder is read. An expanded node is
    // therefore not queried again on every expand, and refreshNode puts the placeholder back to
    // force a reread.
    if (node->childCount() == 0 || !isPlaceholder(node->child(0))) return false;
    try {
        // The placeholder goes before the query runs. If no child rows come back, the node is left
        // with no children, so its expand arrow disappears and the function returns false.
        qDeleteAll(node->takeChildren());
        QList<TNodeData> rows;
        try {
            db::Query& q = DMdatatree->qryChilds;
            q.close();
            q.setSql(
                QStringLiteral(" SELECT * FROM tb1 WHERE parentid = :parentid ORDER BY nodeid NULLS FIRST "));
            q.setParam(QStringLiteral("parentid"), record(node).nodeid);
            q.open();
            for (q.first(); !q.eof(); q.next()) {
                // A row that cannot be turned into a record is reported and skipped; the rows
                // after it still load.
                try {
                    rows << records::nodeFromRow(q);
                } catch (const std::exception& e) {
                    warn(this, QStringLiteral("新建Tree Node出错！") + errorText(e));
                }
            }
        } catch (const std::exception& e) {
            warn(this, QStringLiteral("get Child Node Error!") + errorText(e));
            // After a query failure any rows already gathered are dropped, so a partly read level
            // is never shown.
            rows.clear();
        }
        if (rows.isEmpty()) return false;
        for (const TNodeData& rec : rows) {
            try {
                QTreeWidgetItem* child = makeNode(rec);
                child->addChild(newPlaceholder());
                node->addChild(child);
            } catch (const std::exception& e) {
                warn(this,
                     QStringLiteral("添加节点出错！节点 %1 ！错误(%2)").arg(rec.nodename, errorText(e)));
            }
        }
        return true;
    } catch (const std::exception& e) {
        warn(this, QStringLiteral("展开树节点异常") + errorText(e));
        return false;
    }
}

// Grandchildren that were already loaded are thrown away as well; the node is read again one level
// deep.
void TDeptTreeView::refreshNode(QTreeWidgetItem* node) {
    qDeleteAll(node->takeChildren());
    node->addChild(newPlaceholder());
    LoadChildNodes(node);
}

// If the parent has not been read yet, reading it now already brings in the row that was just
// saved, and that item is returned so the node is not shown twice. An already read parent simply
// gets a new item appended. The new item has no placeholder, because a new node has no children.
QTreeWidgetItem* TDeptTreeView::addNode(QTreeWidgetItem* parent, const TNodeData& rec) {
    if (parent->childCount() > 0 && isPlaceholder(parent->child(0))) {
        LoadChildNodes(parent);
        for (int i = 0; i < parent->childCount(); ++i)
            if (record(parent->child(i)).nodeid == rec.nodeid) return parent->child(i);
    }
    QTreeWidgetItem* node = makeNode(rec);
    parent->addChild(node);
    return node;
}

void TDeptTreeView::dbtreeExpanding(QTreeWidgetItem* node) {
    LoadChildNodes(node);
}

// Null and placeholder items leave the menu as it is. A root allows "add department" and a
// non-root allows "add group". The edit command is turned off for roots only in the picker; the
// records centre leaves it in its previous state.
void TDeptTreeView::dbtreeChanging(QTreeWidgetItem* current) {
    if (!hasRecord(current)) return;
    if (!record(current).isRoot()) {
        pmAddDept->setEnabled(false);
        pmAddGrup->setEnabled(true);
        pmEditSelNode->setEnabled(true);
    } else {
        pmAddDept->setEnabled(true);
        pmAddGrup->setEnabled(false);
        if (flavour_ == Flavour::Picker) pmEditSelNode->setEnabled(false);
    }
}

// Rereads the shared node rows, so the picker's lookup by number sees nodes that were added,
// renamed or deleted.
void TDeptTreeView::reopenNodeRows() {
    DMdatatree->QryTmp.close();
    DMdatatree->QryTmp.open();
}

void TDeptTreeView::addNodeCommand(int mode) {
    QTreeWidgetItem* sel = selectedNode();
    if (!hasRecord(sel)) {
        Dialogs::message(this, QStringLiteral("提示"),
                         mode == TForm2::NewDepartment ? QStringLiteral("请选择要根节点才能添加部门!")
                                                       : QStringLiteral("请选择要添加部门的小组!"));
        return;
    }
    TForm2 dialog(this);
    dialog.setup(record(sel), mode);
    // The tree changes only when the dialog was accepted, NodeNameEmpty is false and the dialog
    // reports the node as saved; saving itself happens inside TForm2.
    if (dialog.exec() == QDialog::Accepted && !NodeNameEmpty && dialog.saved()) {
        QTreeWidgetItem* node = addNode(sel, dialog.resultRecord());
        // Expanding the parent fires dbtreeExpanding, but the parent was already read by addNode,
        // so no second query runs.
        sel->setExpanded(true);
        setCurrentItem(node);
        reopenNodeRows();
        offerFiling(dialog.resultRecord());
    }
}

void TDeptTreeView::pmAddDeptClick() {
    addNodeCommand(TForm2::NewDepartment);
}

void TDeptTreeView::pmAddGrupClick() {
    addNodeCommand(TForm2::NewGroup);
}

void TDeptTreeView::pmEditSelNodeClick() {
    QTreeWidgetItem* sel = selectedNode();
    if (!hasRecord(sel)) {
        Dialogs::message(this, QStringLiteral("提示"), QStringLiteral("请选择要编辑的节点!"));
        return;
    }
    if (!Dialogs::question(this, QStringLiteral("提示"), QStringLiteral("您确定修改该节点吗？"))) return;
    TForm2 dialog(this);
    dialog.setup(record(sel), TForm2::Rename);
    if (dialog.exec() == QDialog::Accepted && !NodeNameEmpty && dialog.saved()) {
        const TNodeData rec = dialog.resultRecord();
        sel->setData(0, kRecordRole, QVariant::fromValue(rec));
        sel->setText(0, rec.nodename);
        reopenNodeRows();
        setCurrentItem(sel);
        offerFiling(rec);
    }
}

void TDeptTreeView::pmDelSelNodeClick() {
    QTreeWidgetItem* sel = selectedNode();
    if (!hasRecord(sel)) {
        Dialogs::message(this, QStringLiteral("提示"), QStringLiteral("请选择要删除的节点!"));
        return;
    }
    if (!Dialogs::question(this, QStringLiteral("提示"), QStringLiteral("您确定删除该节点吗？"))) return;
    const TNodeData rec = record(sel);
    // The child check runs against the database, not the view, so children in a branch that was
    // never expanded still block the delete.
    if (records::deleteNode(data::database(), rec) == records::NodeDeletion::HasChildren) {
        Dialogs::message(this, QStringLiteral("提示"),
                         QStringLiteral("您选择的节点下有孩子节点！\n请删除所有孩子节点后再删除该节点！"));
        return;
    }
    // Deleting the item also removes it from its parent in the tree; the view is changed only
    // after the database delete has succeeded.
    delete sel;
    reopenNodeRows();
}

// Every expansion fires dbtreeExpanding before the node's children are queued, so this reads the
// whole tree from the database one level at a time.
void TDeptTreeView::pmExtendedAllClick() {
    QQueue<QTreeWidgetItem*> level;
    for (int i = 0; i < topLevelItemCount(); ++i)
        level.enqueue(topLevelItem(i));
    while (!level.isEmpty()) {
        QTreeWidgetItem* node = level.dequeue();
        if (!hasRecord(node)) continue;
        node->setExpanded(true); // loads its children
        for (int i = 0; i < node->childCount(); ++i)
            level.enqueue(node->child(i));
    }
    pmExtendedAll->setEnabled(false);
    pmCollapse->setEnabled(true);
}

void TDeptTreeView::pmCollapseClick() {
    collapseAll();
    pmExtendedAll->setEnabled(true);
    pmCollapse->setEnabled(false);
}

void TDeptTreeView::offerFiling(const TNodeData& node) {
    // Filing is offered only in the records centre and never for a root. It stays silent when no
    // unfiled employee carries the node's name.
    if (flavour_ != Flavour::RecordsCentre || node.isRoot()) return;
    db::Database& db = data::database();
    const int unfiled = records::unfiledNamed(db, node.nodename);
    if (unfiled == 0) return;
    if (!Dialogs::question(
            this, QStringLiteral("提示"),
            QStringLiteral("有 %1 名员工的隶属部门是“%2”，还没有归入部门。\n现在把他们归入这个节点吗？")
                .arg(unfiled)
                .arg(node.nodename)))
        return;
    const int filed = records::fileUnfiledUnder(db, node);
    // DM is told after the employee rows change, and only when the data module exists.
    if (DM) DM->noteEmployeesChanged();
    Dialogs::message(this, QStringLiteral("提示"),
                     QStringLiteral("已把 %1 名员工归入“%2”。").arg(filed).arg(node.nodename));
}

void TDeptTreeView::pmFileByNameClick() {
    if (!Dialogs::question(this, QStringLiteral("提示"),
                           QStringLiteral("把还没有归入部门的员工，按“隶属部门”归入同名的部门节点吗？")))
        return;
    // All the filing happens in one call; the view itself does not change, because employees are
    // not shown in the tree.
    const records::FilingByName r = records::fileAllByName(data::database());
    if (DM) DM->noteEmployeesChanged();
    QString text = QStringLiteral("已按部门名称归档 %1 名员工。").arg(r.filed);
    // The lines about ambiguous names and about employees left unfiled are added only when those
    // parts of the result are non-empty.
    if (!r.ambiguous.isEmpty())
        text += QStringLiteral("\n部门树中有不止一个节点叫这些名称，其员工没有归档：%1")
                    .arg(r.ambiguous.join(QStringLiteral("、")));
    if (r.withoutNode > 0)
        text += QStringLiteral("\n还有 %1 名员工没有归入部门（隶属部门为空，或部门树中没有这个名称）。")
                    .arg(r.withoutNode);
    Dialogs::message(this, QStringLiteral("提示"), text);
}

void TDeptTreeView::pmRefreshClick() {
    // Only the selected branch is reread; other expanded branches keep the rows they loaded
    // earlier.
    if (QTreeWidgetItem* sel = selectedNode(); hasRecord(sel)) refreshNode(sel);
}
