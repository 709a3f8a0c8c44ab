/*
 * Keeps the category list file in a modal dialog. Each show made from code reads the file into
 * ListView1, and each add or delete changes the list and then writes all its captions back in list
 * order. The dialog is made once by addTypeDialog, without a parent, and deleted when the
 * application is about to quit.
 */
#include "registers/addtype.h"
#include "platform/text/listfile.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

QPointer<TADDType_Frm> ADDType_Frm;

// A destroyed dialog clears ADDType_Frm, so the next call makes a new one.
TADDType_Frm* addTypeDialog() {
    if (!ADDType_Frm) {
        ADDType_Frm = new TADDType_Frm;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, ADDType_Frm, &QObject::deleteLater);
    }
    return ADDType_Frm;
}

namespace {
// The card dialog reads a file of the same name for its category drop-down.
const QString kListFile = QStringLiteral("LB.txt");
}

TADDType_Frm::TADDType_Frm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ADDType_Frm"));
    setWindowTitle(QStringLiteral("新建类别"));
    setModal(true);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setAccessibleName(QStringLiteral("类别"));
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setHeaderLabels({QStringLiteral("类别")});
    ListView1->setColumnWidth(0, 309);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto* label = new QLabel(QStringLiteral("类别名称(&E):"), this);
    label->setBuddy(Edit1);
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setAutoRaise(true);
        return b;
    };
    SpeedButton1 = button("SpeedButton1", QStringLiteral("新增"));
    SpeedButton2 = button("SpeedButton2", QStringLiteral("删除"));
    SpeedButton3 = button("SpeedButton3", QStringLiteral("退出"));
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { ui::guarded([this] { addType(); }); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { ui::guarded([this] { deleteType(); }); });
    connect(SpeedButton3, &QToolButton::clicked, this, &QWidget::close);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(Edit1, 1);
    row->addWidget(SpeedButton1);
    row->addWidget(SpeedButton2);
    row->addWidget(SpeedButton3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListView1, 1);
    layout->addLayout(row);
    setFixedSize(327, 195);
}

void TADDType_Frm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Opening the dialog from code rereads the file; a show that comes from the window system does
    // not.
    if (!event->spontaneous()) FormShow();
}

void TADDType_Frm::FormShow() {
    ListView1->clear();
    QList<text::ListViewItem> items;
    // A missing list is reported, and the dialog opens with an empty one.
    ui::guarded([&items] { items = text::readListView(kListFile); });
    for (const text::ListViewItem& item : items)
        new QTreeWidgetItem(ListView1, {item.caption});
}

// Captions in list order, which is also the order they are written to the file.
QStringList TADDType_Frm::captions() const {
    QStringList out;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        out << ListView1->topLevelItem(i)->text(0);
    return out;
}

void TADDType_Frm::writeList() {
    text::writeList(kListFile, captions());
}

void TADDType_Frm::addType() {
    // Surrounding spaces are cut before both checks. The duplicate check compares whole captions
    // and is case-sensitive.
    const QString name = Edit1->text().trimmed();
    if (name.isEmpty()) {
        Dialogs::message(this, QStringLiteral("提示"), QStringLiteral("请输入类别名称"),
                         Dialogs::Icon::Warning);
        Edit1->setFocus();
        return;
    }
    if (captions().contains(name)) {
        Dialogs::message(this, QStringLiteral("提示"), QStringLiteral("类别“%1”已经存在").arg(name),
                         Dialogs::Icon::Warning);
        Edit1->setFocus();
        Edit1->selectAll();
        return;
    }
    // A new category goes first in an empty list and second otherwise, right after the first
    // caption. Example: [A, B] plus C gives [A, C, B].
    const int at = ListView1->topLevelItemCount() == 0 ? 0 : 1;
    ListView1->insertTopLevelItem(at, new QTreeWidgetItem({name}));
    writeList();
}

void TADDType_Frm::deleteType() {
    QTreeWidgetItem* row = ListView1->currentItem();
    if (row && row->isSelected()) delete row;
    // The file is written even when no row was deleted.
    writeList();
}
