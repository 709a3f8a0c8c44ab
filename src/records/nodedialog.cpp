/*
 * A small dialog that names a new department or group under a node, or renames a node. setup must
 * run before the dialog is shown: it resets the outcome, and for a new node it takes the number at
 * that point. acceptNode builds result_ from the boxes and the kept source. It inserts or renames
 * through the records functions, sets saved_ and the global NodeNameEmpty, and closes the dialog
 * as accepted on every path. Callers therefore learn the outcome from saved() and resultRecord(),
 * not from the dialog's result.
 */
#include "records/nodedialog.h"
#include "data/datamodules.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formlayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

bool NodeNameEmpty = false;
QPointer<TForm2> Form2;

namespace {
const QString kCaption = QStringLiteral("树节点维护");

// SqlError contributes its own text; any other exception contributes what().
QString errorText(const std::exception& e) {
    if (auto* se = dynamic_cast<const db::SqlError*>(&e)) return se->text();
    return QString::fromStdString(e.what());
}
} // namespace

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(324, 113);

    auto* label = new QLabel(QStringLiteral("节点名称:"), this);
    edtNodeName = new QLineEdit(this);
    edtNodeName->setObjectName(QStringLiteral("edtNodeName"));
    label->setBuddy(edtNodeName);
    edtNodeno = new QLineEdit(this);
    edtNodeno->setObjectName(QStringLiteral("edtNodeno"));
    edtParentno = new QLineEdit(this);
    edtParentno->setObjectName(QStringLiteral("edtParentno"));
    // These boxes are never shown; they carry the node number and the parent number between setup
    // and acceptNode.
    for (QLineEdit* hidden : {edtNodeno, edtParentno}) {
        hidden->setVisible(false);
        hidden->setEnabled(false);
    }
    const dbui::OkExitButtons pair = dbui::okExitButtons(this, QStringLiteral("退出"), "btOK", "btExit");
    btOK = pair.ok;
    btExit = pair.exit;
    btOK->setDefault(true); // one box only: Enter confirms the name

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(label);
    nameRow->addWidget(edtNodeName, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btOK);
    buttons->addWidget(btExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addLayout(buttons);

    connect(btOK, &QPushButton::clicked, this, &TForm2::acceptNode);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm2::setup(const TNodeData& source, int mode) {
    // The parent box starts as the source's number and is overwritten with the source's parent
    // when renaming.
    edtParentno->setText(source.nodeid);
    source_ = source;
    mode_ = mode;
    // The result and the saved flag are cleared so that a reused dialog does not report the
    // previous run.
    result_ = TNodeData();
    saved_ = false;
    static const char* const suffix[] = {" 新建部门", " 新建小组", " 修改小组或部门"};
    // The mode is clamped for the title only; for example, mode 5 shows the rename suffix.
    setWindowTitle(kCaption + QString::fromUtf8(suffix[qBound(0, mode, 2)]));
    if (mode == NewDepartment || mode == NewGroup) {
        QString number;
        try {
            number = records::NewNodeNo(data::database(), source);
        } catch (const records::NodeNumberError& e) {
            // When no number can be made, the error is shown and the dialog still opens with an
            // empty number, which acceptNode then refuses to save.
            Dialogs::message(this, QStringLiteral("错误"), e.text(), Dialogs::Icon::Error);
        }
        edtNodeno->setText(number);
    } else {
        edtNodeno->setText(source.nodeid);
        edtParentno->setText(source.parentid);
        edtNodeName->setText(source.nodename);
        // Rename does not edit the layer or icon, but the result carries them as they were.
        keptLayer_ = source.layer;
        keptIcon_ = source.icoindex;
    }
}

void TForm2::acceptNode() {
    result_.nodeid = edtNodeno->text();
    result_.nodename = edtNodeName->text();
    if (mode_ == Rename) {
        result_.parentid = edtParentno->text();
        result_.layer = keptLayer_;
        result_.icoindex = keptIcon_;
    } else {
        result_.parentid = source_.nodeid;
        // A new node sits one layer below the source. Its icon index is 2 for a department and 3
        // for a group.
        result_.layer = records::layerPlusOne(source_.layer);
        result_.icoindex = mode_ == NewDepartment ? 2 : 3;
    }
    saved_ = false;
    // With an empty name nothing is written. The message is shown, the global flag is set, and the
    // dialog closes accepted with saved() false.
    if (result_.nodename.isEmpty()) {
        Dialogs::message(this, QStringLiteral("提示"), QStringLiteral("\"节点名称\" 栏位不能为空"));
        NodeNameEmpty = true;
        accept();
        return;
    }
    NodeNameEmpty = false;
    db::Database& db = data::database();
    if (mode_ == Rename) {
        try {
            records::renameNode(db, result_.nodeid, result_.nodename);
            saved_ = true;
        } catch (const std::exception& e) {
            Dialogs::message(this, QStringLiteral("错误"),
                             QStringLiteral("更新所选的节点出错!") + errorText(e), Dialogs::Icon::Error);
        }
    } else if (result_.nodeid.isEmpty()) {
        // The number could not be made when the dialog opened: a row without one would be lost in the tree.
        Dialogs::message(this, QStringLiteral("错误"),
                         QStringLiteral("保存新创建的节点出错!没有可用的节点号，节点未保存。"),
                         Dialogs::Icon::Error);
    } else {
        try {
            const TNodeData saved = records::insertNode(db, result_, source_);
            // The stored number can differ from the one fixed in setup; the hidden box then takes
            // the stored one.
            if (saved.nodeid != result_.nodeid) edtNodeno->setText(saved.nodeid);
            result_ = saved;
            saved_ = true;
        } catch (const std::exception& e) {
            Dialogs::message(this, QStringLiteral("错误"),
                             QStringLiteral("保存新创建的节点出错!") + errorText(e), Dialogs::Icon::Error);
        }
    }
    // The dialog is accepted even after an error, with saved() reporting whether anything reached
    // the table.
    accept();
}
