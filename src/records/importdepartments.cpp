/*
 * Fills the import's department question. When a sheet names departments the tree lacks, the clerk
 * chooses yes, no or cancel. Yes gives a maker that creates each missing department under the root
 * node. No opens ParentPicker so a parent can be picked, and the maker creates them there. Cancel,
 * or any missing parent, gives an empty maker, and those employees go unfiled. The maker turns a
 * failure to create a node into ImportError, whose text says that no record was imported.
 */
#include "records/importdepartments.h"

#include "data/datamodules.h"
#include "exchange/commands.h"
#include "platform/db/sqlerror.h"
#include "platform/ui/dialogs.h"
#include "records/treeview.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace records {

ParentPicker::ParentPicker(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ParentPicker"));
    setWindowTitle(QStringLiteral("数据导入 - 新部门建在哪里"));
    auto* hint = new QLabel(QStringLiteral("请选择新部门的上级节点："), this);
    tree_ = new TDeptTreeView(TDeptTreeView::Flavour::Picker, this);
    tree_->setAccessibleName(QStringLiteral("上级节点"));
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok_->setObjectName(QStringLiteral("OK"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("Cancel"));
    // OK closes the picker only when the selected item carries a node record; otherwise the dialog
    // stays open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (TDeptTreeView::hasRecord(tree_->selectedNode())) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(tree_, 1);
    layout->addWidget(buttons);
    resize(360, 420);
    // The tree is loaded here. The first root is expanded and made current, so OK works without a
    // click in the tree.
    tree_->LoadRootNodes();
    if (tree_->topLevelItemCount() > 0) {
        tree_->topLevelItem(0)->setExpanded(true);
        tree_->setCurrentItem(tree_->topLevelItem(0));
    }
}

TNodeData ParentPicker::picked() const {
    return TDeptTreeView::record(tree_->selectedNode());
}

namespace {

// The parent record is copied into the maker; each call creates one child named `name` under it
// and returns its number and parent number.
exchange::DepartmentMaker makerUnder(const TNodeData& parent) {
    return [parent](const QString& name) {
        try {
            const TNodeData node = makeChildNode(data::database(), parent, name);
            return exchange::DepartmentNode{node.nodeid, node.parentid};
        } catch (const NodeNumberError& e) {
            // Both kinds of creation failure become the same ImportError, naming the department
            // and the underlying text.
            throw exchange::ImportError(
                QStringLiteral("不能建立部门“%1”：%2。没有导入任何记录。").arg(name, e.text()));
        } catch (const db::SqlError& e) {
            throw exchange::ImportError(
                QStringLiteral("不能建立部门“%1”：%2。没有导入任何记录。").arg(name, e.text()));
        }
    };
}

} // namespace

void registerImportDepartments() {
    // The outer function captures the owning window. The inner one is called with the list of
    // missing departments and their counts.
    exchange::departmentQuestion = [](QWidget* owner) -> exchange::DepartmentQuestion {
        return [owner](const QList<exchange::DepartmentCount>& missing) -> exchange::DepartmentMaker {
            const TNodeData root = rootNode(data::database());
            // A root without a name is called "公司" in the question.
            const QString company = root.nodename.isEmpty() ? QStringLiteral("公司") : root.nodename;
            const int answer = Dialogs::questionWithCancel(
                owner, QStringLiteral("数据导入"),
                QStringLiteral(
                    "部门树中没有表格里的这 %1 个部门：\n%2\n\n现在建立这些部门，并把员工归入吗？\n"
                    "选“是”建在“%3”下面；选“否”另选上级节点；"
                    "选“取消”不建立，这些员工先不归入部门。")
                    .arg(missing.size())
                    .arg(exchange::departmentList(missing), company));
            // Negative is cancel, positive is yes and zero is no. An empty maker means nothing is
            // created.
            if (answer < 0) return {};
            if (answer > 0) {
                // With no root record, "yes" creates nothing either.
                if (root.nodeid.isEmpty()) return {};
                return makerUnder(root);
            }
            ParentPicker picker(owner);
            // Closing the picker, or a picked record without a number, gives an empty maker.
            if (picker.exec() != QDialog::Accepted || picker.picked().nodeid.isEmpty()) return {};
            return makerUnder(picker.picked());
        };
    };
}

} // namespace records
