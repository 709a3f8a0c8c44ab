/*
 * Edits one lookup list file at a time. lookup::editorLists() supplies a caption and a file for
 * each radio button, and each button's id is that list's index. Choosing a list stores its file in
 * fileName_ and loads the file into ListBox1. Adding or deleting changes the box and then writes
 * the whole box back to that file. Until a list is chosen, fileName_ is empty and add and delete
 * refuse to act.
 */
#include "registers/basicdata.h"
#include "platform/text/listfile.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "store/lookuplists.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRadioButton>
#include <QVBoxLayout>

QPointer<TDefinitionForm> DefinitionForm;

TDefinitionForm::TDefinitionForm(QWidget* owner) : MdiChildForm(owner) {
    setObjectName(QStringLiteral("DefinitionForm"));
    setWindowTitle(QStringLiteral("基本数据"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);

    RadioGroup1 = new QGroupBox(QStringLiteral("数据设置"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioButtons = new QButtonGroup(this);
    RadioButtons->setExclusive(true);
    auto* choices = new QGridLayout(RadioGroup1);
    const auto& lists = lookup::editorLists();
    // Four columns, filled top to bottom and then left to right, as the choices are numbered.
    const int perColumn = (int(lists.size()) + 3) / 4;
    for (int i = 0; i < lists.size(); ++i) {
        auto* b = new QRadioButton(lists[i].caption, RadioGroup1);
        b->setObjectName(QStringLiteral("RadioButton%1").arg(i));
        // The id is the list's index, which showList and itemIndex rely on.
        RadioButtons->addButton(b, i);
        choices->addWidget(b, i % perColumn, i / perColumn);
    }
    connect(RadioButtons, &QButtonGroup::idClicked, this, &TDefinitionForm::showList);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // Left unsorted, so the box and the file keep the same order.
    ListBox1->setSortingEnabled(false);

    GroupBox1 = new QGroupBox(QStringLiteral("请输入您要添加的条目"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTip(QStringLiteral("请输入新增的基本数据"));
    Edit1->setStatusTip(QStringLiteral("请输入新增的基本数据"));
    Edit1->installEventFilter(this);
    auto button = [this](const char* name, const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, GroupBox1);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setStatusTip(hint);
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("增加"), QStringLiteral("新增数据"));
    BitBtn3 = button("BitBtn3", QStringLiteral("删除"), QStringLiteral("删除数据"));
    BitBtn4 = button("BitBtn4", QStringLiteral("退出"), QStringLiteral("退出本模块"));
    auto* entry = new QHBoxLayout(GroupBox1);
    entry->addWidget(Edit1, 1);
    entry->addWidget(BitBtn1);
    entry->addWidget(BitBtn3);
    entry->addWidget(BitBtn4);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RadioGroup1);
    layout->addWidget(ListBox1, 1);
    layout->addWidget(GroupBox1);
    setFixedSize(460, 440);

    connect(BitBtn1, &QPushButton::clicked, this, &TDefinitionForm::addEntry);
    connect(BitBtn3, &QPushButton::clicked, this, &TDefinitionForm::deleteEntry);
    connect(BitBtn4, &QPushButton::clicked, this, &QWidget::close);
}

void TDefinitionForm::setItemIndex(int index) {
    // An index with no button changes nothing. setChecked emits no idClicked, which is why
    // showList is called here directly.
    if (QAbstractButton* b = RadioButtons->button(index)) {
        b->setChecked(true);
        showList(index);
    }
}

// Choosing a list, the same one again too, reads it afresh from its file.
void TDefinitionForm::showList(int index) {
    const auto& lists = lookup::editorLists();
    // Ids outside the list table are ignored, and fileName_ stays as it was.
    if (index < 0 || index >= lists.size()) return;
    fileName_ = lists[index].file;
    ListBox1->clear();
    // The box is cleared first, so a file that cannot be read leaves it empty once the error has
    // been reported.
    ui::guarded([this] { ListBox1->addItems(text::readList(fileName_)); });
}

QStringList TDefinitionForm::items() const {
    QStringList list;
    for (int i = 0; i < ListBox1->count(); ++i)
        list << ListBox1->item(i)->text();
    return list;
}

// A failed write is reported; the list box keeps the change and the file its old content.
void TDefinitionForm::writeItems() {
    ui::guarded([this] { text::writeList(fileName_, items()); });
}

void TDefinitionForm::addEntry() {
    // Only a truly empty box is refused. Spaces, and items already in the list, are added as
    // typed.
    if (Edit1->text().isEmpty()) {
        Dialogs::message(this, QStringLiteral("错误"), QStringLiteral("请输入要新增的条目!"),
                         Dialogs::Icon::Error);
        return;
    }
    // With no list chosen there is no file to write the item to.
    if (fileName_.isEmpty()) {
        Dialogs::message(this, QStringLiteral("错误"), QStringLiteral("请选择条目进行操作!"),
                         Dialogs::Icon::Error);
        return;
    }
    ListBox1->addItem(Edit1->text());
    writeItems();
    Edit1->clear();
}

void TDefinitionForm::deleteEntry() {
    if (fileName_.isEmpty()) {
        Dialogs::message(this, QStringLiteral("错误"), QStringLiteral("请选择条目进行操作!"),
                         Dialogs::Icon::Error);
        return;
    }
    // The question comes before the selection is checked. With no selected row nothing is taken
    // out, yet the file is still rewritten.
    if (!Dialogs::question(this, QStringLiteral("提示"), QStringLiteral("请选定要删除的条目!"))) return;
    const int row = ListBox1->currentRow();
    if (row >= 0 && ListBox1->currentItem() && ListBox1->currentItem()->isSelected())
        delete ListBox1->takeItem(row);
    writeItems();
}

bool TDefinitionForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter moves focus to 增加 instead of adding, so the item is only added when that
            // button is pressed.
            BitBtn1->setFocus();
            return true;
        }
    }
    return MdiChildForm::eventFilter(watched, event);
}
