/*
 * Builds and runs the editing window that every sub-record kind shares. The constructor makes the
 * grid and the 保存/取消 buttons, and the add helpers create fields bound to the kind's data source,
 * each placed as a label followed by its field. finishLayout, called last, appends the buttons and
 * fixes the size. The event filter serves the Enter chains registered by addEnterOrder. On the
 * first show the window is placed and its lists are loaded; saving, cancelling and closing all act
 * on the kind's query, and closing drops an unsaved edit.
 */
#include "records/subrecordform.h"
#include "platform/text/listfile.h"
#include "platform/ui/application.h"
#include "platform/ui/dbcontrols.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSubRecordForm::TSubRecordForm(records::SubKind kind, QWidget* owner, int columns)
    : MdiChildForm(owner), kind_(kind), columns_(columns) {
    setWindowTitle(records::subKindInfo(kind).tab);
    auto* outer = new QVBoxLayout(this);
    grid_ = new QGridLayout;
    grid_->setHorizontalSpacing(8);
    grid_->setVerticalSpacing(6);
    outer->addLayout(grid_);
    BitBtn1 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("保存记录"));
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setToolTip(QStringLiteral("取消操作"));
    BitBtn2->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ui::guarded([this] { saveAndClose(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { ui::guarded([this] { cancelAndClose(); }); });
}

void TSubRecordForm::finishLayout() {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    // layout() is the QVBoxLayout made in the constructor, so the cast holds; the buttons go below
    // the grid, 6 pixels apart from it.
    static_cast<QVBoxLayout*>(layout())->addSpacing(6);
    static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
    // The size is taken from the hint once every field and button is in, so anything added after
    // this call does not enlarge the window.
    setFixedSize(sizeHint());
}

void TSubRecordForm::addLabelled(const QString& label, QWidget* field, QWidget* buddy) {
    // Each pair takes two grid columns: with columns_ = 2, the fifth field (count_ 4) lands in row
    // 2, label in column 0 and field in column 1, and the sixth in row 2, columns 2 and 3.
    const int row = count_ / columns_;
    const int col = (count_ % columns_) * 2;
    ++count_;
    auto* l = new QLabel(label, this);
    // Date fields pass their inner line edit, so the label's mnemonic focuses the box that takes
    // the typing.
    l->setBuddy(buddy ? buddy : field);
    // Labels sit level with the first line of their field, also beside a taller memo in the same row.
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A throwaway QLineEdit supplies the single-line height the label is fixed to.
    l->setFixedHeight(QLineEdit().sizeHint().height());
    grid_->addWidget(l, row, col, Qt::AlignTop);
    grid_->addWidget(field, row, col + 1, Qt::AlignTop);
}

// Placed and counted exactly like the built-in fields, so it takes the next free slot in the grid.
void TSubRecordForm::addRow(const QString& label, QWidget* field, QWidget* buddy) {
    addLabelled(label, field, buddy);
}

dbui::DBEdit* TSubRecordForm::addEdit(const QString& objectName, const QString& label, const QString& field) {
    auto* e = new dbui::DBEdit(this);
    e->setObjectName(objectName);
    // Every field of this window uses the kind's data source, so together they edit one current
    // row.
    e->setDataSource(&records::subSource(kind_));
    e->setDataField(field);
    e->setMinimumWidth(160);
    addLabelled(label, e, nullptr);
    return e;
}

dbui::DBComboBox* TSubRecordForm::addCombo(const QString& objectName, const QString& label,
                                           const QString& field, const QStringList& items) {
    auto* c = new dbui::DBComboBox(this);
    c->setObjectName(objectName);
    c->setDataSource(&records::subSource(kind_));
    c->setDataField(field);
    c->setMinimumWidth(160);
    if (!items.isEmpty()) c->setItems(items);
    addLabelled(label, c, nullptr);
    return c;
}

dbui::DBMemo* TSubRecordForm::addMemo(const QString& objectName, const QString& label, const QString& field,
                                      int rows, bool scrollBar) {
    auto* m = new dbui::DBMemo(this);
    m->setObjectName(objectName);
    m->setDataSource(&records::subSource(kind_));
    m->setDataField(field);
    // Tab leaves the memo instead of typing a tab character.
    m->setTabChangesFocus(true);
    m->setVerticalScrollBarPolicy(scrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Rows times line spacing plus 10 pixels: two rows at a 17-pixel spacing give 44.
    m->setFixedHeight(m->fontMetrics().lineSpacing() * rows + 10);
    m->setMinimumWidth(160);
    addLabelled(label, m, nullptr);
    return m;
}

dbui::DBDateEdit* TSubRecordForm::addDate(const QString& objectName, const QString& pickerName,
                                          const QString& label, const QString& field) {
    auto* d = new dbui::DBDateEdit(this);
    d->setObjectName(objectName);
    // The inner edit and the picker button get names of their own, the picker's chosen by the
    // caller.
    d->lineEdit()->setObjectName(objectName + QStringLiteral("_edit"));
    d->dropButton()->setObjectName(pickerName);
    d->setDataSource(&records::subSource(kind_));
    d->setDataField(field);
    d->setDateFormat(QStringLiteral("yyyy-MM-dd"));
    d->setMinimumWidth(160);
    addLabelled(label, d, d->lineEdit());
    return d;
}

void TSubRecordForm::loadListInto(dbui::DBComboBox* box, const QString& file) {
    box->setItems(text::readList(file));
}

namespace {
// The widget that receives the keys typed into a field.
QWidget* keyTarget(QWidget* w) {
    if (auto* d = qobject_cast<dbui::DBDateEdit*>(w)) return d->lineEdit();
    if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit()) return c->lineEdit();
    return w;
}
} // namespace

void TSubRecordForm::addEnterOrder(const QList<QWidget*>& order) {
    // Held as QPointer so a widget destroyed later reads as null in the chain instead of dangling.
    QList<QPointer<QWidget>> chain;
    for (QWidget* w : order)
        chain << w;
    enterOrders_ << chain;
    // The last widget gets no filter, so Enter there is handled by the widget itself.
    for (int i = 0; i + 1 < order.size(); ++i) {
        order[i]->installEventFilter(this);
        if (keyTarget(order[i]) != order[i]) keyTarget(order[i])->installEventFilter(this);
    }
}

bool TSubRecordForm::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Only a plain Enter or Return is taken, with the keypad modifier ignored; Enter with
        // Shift, Ctrl and the like passes on to the widget.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // The first chain holding the receiving widget, or its inner line edit, anywhere but
            // in its last place handles the key.
            for (const auto& chain : enterOrders_) {
                for (int i = 0; i + 1 < chain.size(); ++i) {
                    QWidget* w = chain[i];
                    if (w && (o == w || o == keyTarget(w))) {
                        // If the next widget is gone, the key is still swallowed and the focus
                        // stays put.
                        if (QWidget* next = chain[i + 1]) next->setFocus(Qt::TabFocusReason);
                        return true;
                    }
                }
            }
        }
    }
    return MdiChildForm::eventFilter(o, e);
}

void TSubRecordForm::showEvent(QShowEvent* e) {
    MdiChildForm::showEvent(e);
    // Placing the window and loading its lists happen on the first show only.
    if (!firstShow()) return;
    // Fixed size; system menu and minimise only (the close button comes with the system menu).
    PlaceFixedChildForm(this, standardTitleButtons_);
    ui::guarded([this] { loadLists(); });
}

void TSubRecordForm::saveAndClose() {
    // The window closes only once the row is saved; a refused post leaves it open with the row pending.
    saveRecord();
    close();
}

void TSubRecordForm::cancelAndClose() {
    cancelRecord();
    close();
}

void TSubRecordForm::saveRecord() {
    // Posts through the kind's query; subclasses override this to post more with it.
    query().post();
}

void TSubRecordForm::cancelRecord() {
    // An inactive query is left alone, so cancelling a window that never opened its row does
    // nothing.
    if (query().isActive()) query().cancel();
}

void TSubRecordForm::closeEvent(QCloseEvent* e) {
    // Closing by the title bar drops the pending row as "取消" does, so nothing is left half-edited.
    if (query().isActive() && query().isEditing()) ui::guarded([this] { cancelRecord(); });
    MdiChildForm::closeEvent(e);
}
