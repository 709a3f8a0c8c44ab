/*
 * Builds one sub-record tab per SubKind. It holds a read-only DBGrid over the kind's data source,
 * buttons that append, edit or delete through the kind's shared query, and hidden DBMemo controls
 * bound to the same source. The constructor takes names and memo fields from subKindInfo. It ties
 * scrolling, column resizing, model changes, current-cell moves and grid resizes to
 * DrawColumnCell, which lays a memo just under the focused cell of its field.
 * installSubRecordPages pairs kinds with tab containers, and registerSubRecordPages puts it and
 * OpenAllSubRecords into the record form's hooks.
 */
#include "records/subrecordpage.h"
#include "platform/ui/application.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "records/dataform.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace records {

namespace {
// Only the height is kept when a memo is placed, because DrawColumnCell takes the width from the
// focused cell; 185 holds only until the first placement.
constexpr int kMemoWidth = 185;
constexpr int kMemoHeight = 89;
} // namespace

SubRecordPage::SubRecordPage(SubKind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
    const SubKindInfo& info = subKindInfo(kind);
    setObjectName(info.grid + QStringLiteral("Page"));
    grid_ = new dbui::DBGrid(this);
    grid_->setObjectName(info.grid);
    grid_->setAccessibleName(info.tab + QStringLiteral("记录"));
    // The grid and every memo below share this subSource, so a memo shows and edits the field of
    // whatever row the grid has current.
    grid_->setDataSource(&subSource(kind));
    // Rows are edited in the editing window and the memos; the grid itself only shows them.
    grid_->setReadOnly(true);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->horizontalHeader()->setDefaultSectionSize(90);

    new_ = new QPushButton(QStringLiteral("新增"), this);
    new_->setObjectName(info.btnNew);
    new_->setToolTip(QStringLiteral("新增记录"));
    edit_ = new QPushButton(QStringLiteral("修改"), this);
    edit_->setObjectName(info.btnEdit);
    edit_->setToolTip(QStringLiteral("修改记录"));
    del_ = new QPushButton(QStringLiteral("删除"), this);
    del_->setObjectName(info.btnDel);
    del_->setToolTip(QStringLiteral("删除记录"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(new_);
    buttons->addWidget(edit_);
    buttons->addWidget(del_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);

    for (const SubMemo& m : info.memos) {
        auto* memo = new dbui::DBMemo(this);
        memo->setObjectName(m.control);
        memo->setDataSource(&subSource(kind));
        memo->setDataField(m.field);
        memo->resize(kMemoWidth, kMemoHeight);
        memo->setAccessibleName(m.field);
        memo->hide();
        memos_ << memo;
    }

    connect(new_, &QPushButton::clicked, this, [this] { ui::guarded([this] { BtnNewClick(); }); });
    connect(edit_, &QPushButton::clicked, this, [this] { ui::guarded([this] { BtnEditClick(); }); });
    connect(del_, &QPushButton::clicked, this, [this] { ui::guarded([this] { BtnDelClick(); }); });

    // Whatever moves or redraws the focused cell moves the memos with it.
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &SubRecordPage::DrawColumnCell);
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, &SubRecordPage::DrawColumnCell);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, &SubRecordPage::DrawColumnCell);
    // These are queued so the placement waits for the event loop. It then reads currentIndex and
    // visualRect after the directly connected handlers of the reset or row change, the view's own
    // included, have run.
    connect(grid_->model(), &QAbstractItemModel::modelReset, this, &SubRecordPage::DrawColumnCell,
            Qt::QueuedConnection);
    connect(grid_->model(), &QAbstractItemModel::rowsInserted, this, &SubRecordPage::DrawColumnCell,
            Qt::QueuedConnection);
    connect(grid_->model(), &QAbstractItemModel::rowsRemoved, this, &SubRecordPage::DrawColumnCell,
            Qt::QueuedConnection);
    // Resizes and shows of the grid or its viewport move cells without any scroll or header
    // signal, so both objects are filtered.
    grid_->viewport()->installEventFilter(this);
    grid_->installEventFilter(this);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &SubRecordPage::DrawColumnCell);
}

// Editing windows belong to the owner set by installSubRecordPages; a page built without one falls
// back to its top-level window.
QWidget* SubRecordPage::formOwner() const {
    return owner_ ? owner_ : window();
}

// When the owner is a TData_Frm, a false saveBeforeSubRecord stops here before any row is
// appended. With any other owner, the append goes ahead. If appendSubRecord throws, no window
// opens.
void SubRecordPage::BtnNewClick() {
    if (auto* form = qobject_cast<TData_Frm*>(owner_); form && !form->saveBeforeSubRecord()) return;
    appendSubRecord(kind_);
    showSubRecordForm(kind_, formOwner());
}

// A pending insert or edit counts as something to modify even on an empty query. The notice
// appears only for an inactive query, or for an empty one with nothing pending.
void SubRecordPage::BtnEditClick() {
    db::Query& q = subQuery(kind_);
    // Editing with no row would start a row belonging to no employee.
    if (!q.isActive() || (!q.isEditing() && q.isEmpty())) {
        Dialogs::message(this, QStringLiteral("提示"), QStringLiteral("没有可以修改的记录"),
                         Dialogs::Icon::Information);
        return;
    }
    q.edit();
    showSubRecordForm(kind_, formOwner());
}

// An inactive query is left alone with no message. Otherwise the row is removed only on a yes
// answer, and the query is re-read either way.
void SubRecordPage::BtnDelClick() {
    db::Query& q = subQuery(kind_);
    if (!q.isActive()) return;
    if (!q.isEditing() && q.isEmpty()) {
        Dialogs::message(this, QStringLiteral("提示"), QStringLiteral("没有可以删除的记录"),
                         Dialogs::Icon::Information);
        return;
    }
    if (Dialogs::question(this, QStringLiteral("提示"), QStringLiteral("确定删除此记录吗？"))) q.remove();
    q.refresh();
}

// Example: a focused cell at (100, 40) in the viewport, 90 wide and 20 high, has bottomLeft (100,
// 59). One pixel lower, mapped into page coordinates, that point becomes the memo's top-left, and
// the memo is sized 90 by 89. Memos are hidden when no cell is current or the cell is out of view.
void SubRecordPage::DrawColumnCell() {
    const QModelIndex cur = grid_->currentIndex();
    const QString field = cur.isValid() ? grid_->selectedField() : QString();
    const QRect cell = cur.isValid() ? grid_->visualRect(cur) : QRect();
    const bool onScreen = cell.isValid() && grid_->viewport()->rect().intersects(cell);
    for (dbui::DBMemo* memo : memos_) {
        if (onScreen && field.compare(memo->dataField(), Qt::CaseInsensitive) == 0) {
            const QPoint topLeft = grid_->viewport()->mapTo(this, cell.bottomLeft() + QPoint(0, 1));
            memo->setGeometry(topLeft.x(), topLeft.y(), cell.width(), kMemoHeight);
            memo->raise();
            memo->show();
        } else {
            memo->hide();
        }
    }
}

bool SubRecordPage::eventFilter(QObject* o, QEvent* e) {
    if ((o == grid_ || o == grid_->viewport()) && (e->type() == QEvent::Resize || e->type() == QEvent::Show))
        DrawColumnCell();
    return QWidget::eventFilter(o, e);
}

// Kinds and containers are paired by index in allSubKinds order, and pairing stops at the shorter
// list. A container without a layout first gets a margin-free vertical one.
QList<SubRecordPage*> installSubRecordPages(const QList<QWidget*>& containers, QWidget* owner) {
    QList<SubRecordPage*> pages;
    const QList<SubKind>& kinds = allSubKinds();
    for (int i = 0; i < kinds.size() && i < containers.size(); ++i) {
        QWidget* box = containers[i];
        auto* page = new SubRecordPage(kinds[i], box);
        page->setFormOwner(owner);
        if (!box->layout()) {
            auto* l = new QVBoxLayout(box);
            l->setContentsMargins(0, 0, 0, 0);
        }
        box->layout()->addWidget(page);
        pages << page;
    }
    return pages;
}

} // namespace records

namespace records {

// The tab sheets must be listed in allSubKinds order, TabSheet3 for Work through TabSheet9 for
// Changes. The loading hook reads the employee number from DBBH's text.
void registerSubRecordPages() {
    buildSubRecordTabs = [](TData_Frm& form) {
        installSubRecordPages({form.TabSheet3, form.TabSheet4, form.TabSheet5, form.TabSheet6, form.TabSheet7,
                               form.TabSheet8, form.TabSheet9},
                              &form);
    };
    openSubRecords = [](TData_Frm& form) { OpenAllSubRecords(form.DBBH->text()); };
}

} // namespace records
