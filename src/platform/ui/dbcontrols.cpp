/*
 * Binds Qt widgets to one field of a data source's current record through a shared FieldLink, and
 * shows a dataset as a table model that fills in lazily. Each control hands FieldLink a refresh
 * callback; FieldLink listens to the data source's signals and runs that callback, except while
 * its own write is in progress, so the control is redrawn only for changes it did not cause. User
 * edits go back through write or writeGuarded, and a control whose write failed shows the field's
 * value again. DatasetModel first reports the rows already loaded, learns the full count on a
 * zero-delay timer, and has the dataset fetch rows as the view asks for them. DBGrid keeps the
 * view's current row and the dataset's cursor in step in both directions.
 */
#include "platform/ui/dbcontrols.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace dbui {

// ---- FieldLink

FieldLink::FieldLink(QObject* owner, std::function<void()> refresh)
    : QObject(owner), refresh_(std::move(refresh)) {}

// Connections from the previous source are dropped first, so links_ only ever holds the
// connections made to the current ds_ and a replaced source no longer reaches this control.
void FieldLink::setDataSource(db::DataSource* ds) {
    for (const auto& c : links_)
        disconnect(c);
    links_.clear();
    ds_ = ds;
    if (ds) {
        links_ << connect(ds, &db::DataSource::recordChanged, this, &FieldLink::changed);
        links_ << connect(ds, &db::DataSource::layoutChanged, this, &FieldLink::changed);
        links_ << connect(ds, &db::DataSource::stateChanged, this, &FieldLink::changed);
        links_ << connect(ds, &db::DataSource::rowsChanged, this, &FieldLink::changed);
        links_ << connect(ds, &db::DataSource::datasetChanged, this, &FieldLink::changed);
        // Refreshes only when the change concerns the bound field. An index below zero means every
        // field changed: fieldChanged(-1) refreshes any bound control, while fieldChanged(3)
        // refreshes only a control whose field has index 3.
        links_ << connect(ds, &db::DataSource::fieldChanged, this, [this](int i) {
            db::Field* f = field();
            if (f && (i < 0 || f->index() == i)) changed();
        });
    }
    // Refreshes at once, so the control shows the new source's value, or nothing when the source
    // is null or closed, without waiting for a signal.
    changed();
}

// No Field pointer is kept. field() looks the name up on every call, so a dataset that is reopened
// with other fields cannot leave a stale pointer behind.
void FieldLink::setDataField(const QString& name) {
    field_ = name;
    changed();
}

db::Field* FieldLink::field() const {
    // An empty name, a missing dataset or a closed one all give null, and controls then show empty
    // text.
    if (!ds_ || !ds_->dataset() || !ds_->dataset()->isActive() || field_.isEmpty()) return nullptr;
    return ds_->dataset()->findField(field_);
}

bool FieldLink::write(const QVariant& value) {
    if (!ds_ || !ds_->dataset() || !ds_->dataset()->isActive()) return false;
    db::Dataset* d = ds_->dataset();
    // With no rows and no edit in progress there is no record to write into, so the write is
    // refused before beginEdit is called.
    if (!d->isEditing() && d->isEmpty()) return false;
    db::Field* f = field();
    if (!f) return false;
    // Entering edit state must not refresh the control with the old value over what the user typed.
    updating_ = true;
    // The flag must be cleared on every path. If beginEdit or setValue threw and the flag stayed
    // set, changed() would block every later refresh of this control.
    try {
        ds_->beginEdit();
        f->setValue(value);
    } catch (...) {
        updating_ = false;
        throw;
    }
    // Signals raised during the write were not passed on. The control already shows the typed
    // value, so no refresh follows here.
    updating_ = false;
    return true;
}

// Controls write from Qt's signal handlers, where an exception must not travel on: the refusal is
// shown in the error box and the control shows the field's value again.
bool FieldLink::writeGuarded(const QVariant& value) {
    // If write throws, the assignment never runs and false is returned. guarded reports the
    // exception instead of letting it travel on into Qt.
    bool written = false;
    ui::guarded([&] { written = write(value); });
    return written;
}

// The callback runs only outside this link's own write, which is what keeps a control from
// overwriting the text the user is typing.
void FieldLink::changed() {
    if (!updating_ && refresh_) refresh_();
}

// ---- DBEdit

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent), link_(this, [this] { refresh(); }) {
    // textEdited fires only for user typing, not for setText in refresh, so showing the field's
    // value never writes it back.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!link_.writeGuarded(t)) refresh();
    });
}

void DBEdit::refresh() {
    db::Field* f = link_.field();
    const QString t = f ? f->asString() : QString();
    if (t != text()) {
        // The cursor stays where it was, clamped to the new length: a cursor at 8 with a new
        // 5-character text lands at 5.
        const int pos = cursorPosition();
        setText(t);
        setCursorPosition(qMin(pos, int(t.size())));
    }
}

// ---- DBComboBox

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent), link_(this, [this] { refresh(); }) {
    // The box is editable so free text can be typed. NoInsert keeps typed text out of the
    // drop-down list, which only setItems fills.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(lineEdit(), &QLineEdit::textEdited, this, &DBComboBox::userChanged);
    // Picking an item writes the same way typing does; itemText turns the picked index into the
    // text written.
    connect(this, QOverload<int>::of(&QComboBox::activated), this,
            [this](int i) { userChanged(itemText(i)); });
}

void DBComboBox::userChanged(const QString& text) {
    // loading_ blocks writes caused by this control's own text changes in setItems and refresh.
    if (loading_) return;
    if (!link_.writeGuarded(text)) refresh();
}

void DBComboBox::setItems(const QStringList& items) {
    loading_ = true;
    // clear() would wipe the edit text, so the shown text is saved first. setCurrentIndex(-1)
    // stops the first added item from taking over the shown text before the saved text is put
    // back.
    const QString shown = currentText();
    clear();
    addItems(items);
    setCurrentIndex(-1);
    setEditText(shown);
    loading_ = false;
    // refresh then replaces the restored text with the field's value if the two differ.
    refresh();
}

void DBComboBox::refresh() {
    db::Field* f = link_.field();
    const QString t = f ? f->asString() : QString();
    if (t != currentText()) {
        loading_ = true;
        setEditText(t);
        loading_ = false;
    }
}

// ---- DBMemo

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent), link_(this, [this] { refresh(); }) {
    // Unlike textEdited, textChanged also fires when the text is set in code. refresh therefore
    // raises loading_ so that setPlainText does not write the field back.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (loading_) return;
        if (!link_.writeGuarded(toPlainText())) refresh();
    });
}

void DBMemo::refresh() {
    db::Field* f = link_.field();
    const QString t = f ? f->asString() : QString();
    // Comparing first avoids resetting the document, and with it the cursor and undo history, when
    // the text is already the same.
    if (t != toPlainText()) {
        loading_ = true;
        setPlainText(t);
        loading_ = false;
    }
}

// ---- DBText

DBText::DBText(QWidget* parent) : QLabel(parent), link_(this, [this] { refresh(); }) {}

void DBText::refresh() {
    db::Field* f = link_.field();
    // Read-only display: the text is set on every refresh, with no write path.
    setText(f ? f->asString() : QString());
}

// ---- DBImage

DBImage::DBImage(QWidget* parent) : QLabel(parent), link_(this, [this] { refresh(); }) {
    setAlignment(Qt::AlignCenter);
    setMinimumSize(40, 40);
    setFrameShape(QFrame::StyledPanel);
}

void DBImage::refresh() {
    db::Field* f = link_.field();
    // The old picture is cleared first, so a null field, or bytes Qt cannot decode, leave image_
    // null and the label empty.
    image_ = QImage();
    if (f && !f->isNull()) image_.loadFromData(f->asBytes());
    showScaled();
}

// Scales from the kept full-size image every time, so shrinking the label and then growing it
// again loses no detail.
void DBImage::showScaled() {
    if (image_.isNull()) {
        setPixmap(QPixmap());
        return;
    }
    setPixmap(QPixmap::fromImage(
        image_.scaled(contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// The contents rect changes with the label's size, so the picture is scaled again once the base
// class has handled the resize.
void DBImage::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    showScaled();
}

QByteArray toBmpBytes(const QImage& image) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    // Converting to 24-bit RGB first drops any alpha channel, so every stored BMP has the same
    // pixel layout whatever the source format.
    image.convertToFormat(QImage::Format_RGB888).save(&buf, "BMP");
    return out;
}

// ---- DBRadioGroup

DBRadioGroup::DBRadioGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent), link_(this, [this] { refresh(); }) {
    // Button ids are the item positions 0, 1, 2 and so on; that integer is what is written to the
    // field and read back from it.
    group_ = new QButtonGroup(this);
    auto* layout = new QHBoxLayout(this);
    int i = 0;
    for (const QString& item : items) {
        auto* b = new QRadioButton(item, this);
        group_->addButton(b, i++);
        layout->addWidget(b);
    }
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        if (loading_) return;
        // If the write raises an error, the buttons go back to the field's value and itemClicked
        // is not emitted.
        if (!ui::guarded([&] { link_.write(qint64(id)); })) {
            refresh();
            return;
        }
        emit itemClicked(id);
    });
}

int DBRadioGroup::itemIndex() const {
    // Gives -1 when no button is checked, for example after a null field.
    return group_->checkedId();
}

void DBRadioGroup::setItemIndex(int index) {
    // click() goes through idClicked, so this writes the field and emits itemClicked just as a
    // user click does. An index with no button does nothing.
    if (QAbstractButton* b = group_->button(index)) b->click();
}

void DBRadioGroup::refresh() {
    db::Field* f = link_.field();
    loading_ = true;
    // No field or a null value gives -1, which matches no button, so any checked button is cleared
    // below.
    const int id = f && !f->isNull() ? int(f->asInteger()) : -1;
    if (QAbstractButton* b = group_->button(id))
        b->setChecked(true);
    else if (group_->checkedButton()) {
        // An exclusive group will not let its checked button be unchecked, so exclusivity is
        // lifted just long enough to clear it.
        group_->setExclusive(false);
        group_->checkedButton()->setChecked(false);
        group_->setExclusive(true);
    }
    loading_ = false;
}

// ---- DBDateEdit

DBDateEdit::DBDateEdit(QWidget* parent) : QWidget(parent), link_(this, [this] { refresh(); }) {
    edit_ = new QLineEdit(this);
    button_ = new QToolButton(this);
    button_->setText(QStringLiteral("▼"));
    // The drop button takes no focus, so clicking it leaves focus in the text box, which is also
    // the focus proxy for the whole control.
    button_->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_);
    layout->addWidget(button_);
    setFocusProxy(edit_);
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!loading_ && !ui::guarded([&] { link_.write(t); })) refresh();
        // The signal is passed on whether or not the write went through.
        emit textEdited(t);
    });
    connect(button_, &QToolButton::clicked, this, &DBDateEdit::showCalendar);
}

// Sets the shown text only and does not write the field; pickDate writes the field separately.
void DBDateEdit::setText(const QString& text) {
    loading_ = true;
    edit_->setText(text);
    loading_ = false;
}

QDate DBDateEdit::initialDate() const {
    const QDate d = QDate::fromString(edit_->text().trimmed(), format_);
    // An empty box, or text that does not parse with format_, opens the calendar on today.
    return d.isValid() ? d : QDate::currentDate();
}

void DBDateEdit::showCalendar() {
    // The calendar is made on first use and then reused. As a Popup window it closes when the user
    // clicks outside it.
    if (!calendar_) {
        calendar_ = new QCalendarWidget(this);
        calendar_->setWindowFlags(Qt::Popup);
        calendar_->setGridVisible(true);
        connect(calendar_, &QCalendarWidget::clicked, this, &DBDateEdit::pickDate);
        connect(calendar_, &QCalendarWidget::activated, this, &DBDateEdit::pickDate);
    }
    calendar_->setSelectedDate(initialDate());
    // Placed just below the control, in screen coordinates, because a popup is a top-level window.
    calendar_->move(mapToGlobal(QPoint(0, height())));
    calendar_->show();
    calendar_->setFocus();
}

void DBDateEdit::pickDate(const QDate& date) {
    if (calendar_) calendar_->hide();
    const QString t = date.toString(format_);
    // The box shows the picked text before the write, so if the write fails, refresh puts the
    // field's value back.
    setText(t);
    if (!ui::guarded([&] { link_.write(t); })) {
        refresh();
        return;
    }
    emit datePicked(t);
}

void DBDateEdit::refresh() {
    // With no data source the box keeps whatever text was set on it, so an unbound date box works
    // as a plain date entry.
    if (!link_.dataSource()) return;
    db::Field* f = link_.field();
    const QString t = f ? f->asString() : QString();
    if (t != edit_->text()) setText(t);
}

// ---- DatasetModel

DatasetModel::DatasetModel(QObject* parent) : QAbstractTableModel(parent) {}

// Follows the same pattern as FieldLink::setDataSource: the old connections go first, and each
// signal maps to a reset, an in-place repaint or a per-field repaint.
void DatasetModel::setDataSource(db::DataSource* ds) {
    for (const auto& c : links_)
        disconnect(c);
    links_.clear();
    ds_ = ds;
    if (ds) {
        links_ << connect(ds, &db::DataSource::layoutChanged, this, &DatasetModel::reset);
        links_ << connect(ds, &db::DataSource::rowsChanged, this, &DatasetModel::rowsChanged);
        links_ << connect(ds, &db::DataSource::datasetChanged, this, &DatasetModel::reset);
        links_ << connect(ds, &db::DataSource::fieldChanged, this, &DatasetModel::fieldChanged);
        links_ << connect(ds, &db::DataSource::stateChanged, this, [this] {
            db::Dataset* d = ds_ ? ds_->dataset() : nullptr;
            // A state change can alter how the current row reads, so that whole row is repainted.
            if (d && d->currentRow() >= 0 && columnCount() > 0)
                emit dataChanged(index(d->currentRow(), 0), index(d->currentRow(), columnCount() - 1));
        });
    }
    reset();
}

// A new column set resets the view and drops any titles set by setHeaderTitle.
void DatasetModel::setColumns(const QList<Column>& columns) {
    beginResetModel();
    columns_ = columns;
    titles_.clear();
    endResetModel();
}

QList<DatasetModel::Column> DatasetModel::columns() const {
    // With no configured columns, each field is listed with its name as the title and width 0,
    // which DBGrid treats as leave the width alone.
    if (!columns_.isEmpty()) return columns_;
    QList<Column> out;
    if (ds_ && ds_->dataset())
        for (const QString& n : ds_->dataset()->fieldNames())
            out << Column{n, n, 0};
    return out;
}

db::Dataset* DatasetModel::dataset() const {
    db::Dataset* d = ds_ ? ds_->dataset() : nullptr;
    return d && d->isActive() ? d : nullptr;
}

void DatasetModel::reset() {
    if (reading_) {
        // Never reset under a view that is painting: a row it asked for ended the result early.
        QMetaObject::invokeMethod(this, &DatasetModel::reset, Qt::QueuedConnection);
        return;
    }
    beginResetModel();
    titles_.clear();
    // Raising generation_ makes any count still scheduled for the previous result do nothing.
    ++generation_;
    db::Dataset* d = dataset();
    rows_ = d ? d->loadedRowCount() : 0;
    // Only the loaded rows are reported at first; counted_ false means more rows may follow and
    // the full count is still to be learned.
    counted_ = !d || !d->hasMoreRows();
    endResetModel();
    if (!counted_) {
        // Counting can take a while on a long result: the first screen is drawn first.
        QTimer::singleShot(0, this, [this, g = generation_] {
            if (g == generation_) learnRowCount();
        });
    }
}

void DatasetModel::learnRowCount() {
    if (counted_) return;
    // counted_ is set before counting, so a count that fails is not tried again by a later
    // fetchMore.
    counted_ = true;
    db::Dataset* d = dataset();
    if (!d) return;
    int n = rows_;
    try {
        n = d->resultRowCount();
    } catch (...) {
        Dialogs::errorBox(ui::currentExceptionMessage());
        // If counting fails, the error is shown and the view keeps only the rows already loaded.
        n = d->loadedRowCount();
    }
    // Only the difference is reported to the view: with 100 rows shown and a count of 5000, rows
    // 100 to 4999 are inserted, so the view keeps its position rather than being reset.
    if (n > rows_) {
        beginInsertRows(QModelIndex(), rows_, n - 1);
        rows_ = n;
        endInsertRows();
    } else if (n < rows_) {
        beginRemoveRows(QModelIndex(), n, rows_ - 1);
        rows_ = n;
        endRemoveRows();
    }
}

// A post rewrites rows in place; only rows that come or go need the view to start over.
void DatasetModel::rowsChanged() {
    db::Dataset* d = dataset();
    // An in-place repaint needs the count known and unchanged. With rows_ at 40, a result count of
    // 40 repaints all 40 rows, while 41 resets the model.
    if (!reading_ && counted_ && d && columnCount() > 0 && d->resultRowCount() == rows_) {
        if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
        return;
    }
    reset();
}

// Maps a view column to the dataset's field index. Without configured columns the two are the
// same; otherwise the column's field is looked up by name. -1 means there is nothing to show.
int DatasetModel::fieldIndex(int column) const {
    if (!ds_ || !ds_->dataset() || !ds_->dataset()->isActive()) return -1;
    if (columns_.isEmpty()) return column;
    if (column < 0 || column >= columns_.size()) return -1;
    db::Field* f = ds_->dataset()->findField(columns_[column].field);
    return f ? f->index() : -1;
}

QString DatasetModel::fieldOfColumn(int column) const {
    if (!columns_.isEmpty())
        return column >= 0 && column < columns_.size() ? columns_[column].field : QString();
    const QStringList names = ds_ && ds_->dataset() ? ds_->dataset()->fieldNames() : QStringList();
    return column >= 0 && column < names.size() ? names[column] : QString();
}

void DatasetModel::fieldChanged(int fi) {
    db::Dataset* d = ds_ ? ds_->dataset() : nullptr;
    if (!d) return;
    // In insert state the edited record is the inserted row rather than the cursor row.
    const int row = d->state() == db::DatasetState::Insert ? d->insertRow() : d->currentRow();
    if (row < 0) return;
    // Only the cells of that row showing the changed field are repainted, or every cell of the row
    // when fi is below zero.
    for (int c = 0; c < columnCount(); ++c)
        if (fi < 0 || fieldIndex(c) == fi) emit dataChanged(index(row, c), index(row, c));
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !ds_ || !ds_->dataset() || !ds_->dataset()->isActive()) return 0;
    return columns_.isEmpty() ? ds_->dataset()->fieldCount() : columns_.size();
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return QVariant();
    const int fi = fieldIndex(index.column());
    if (fi < 0) return QVariant();
    db::Dataset* d = ds_->dataset();
    // Rows after the insert row are fetched as one less: with insertRow 5, view row 7 makes the
    // dataset hold row 6.
    const int row = d->state() == db::DatasetState::Insert && index.row() > d->insertRow() ? index.row() - 1
                                                                                           : index.row();
    if (row != d->insertRow() && !d->holdsRow(row)) {
        // The dataset reads the rows around it (or on, a screenful beyond), not row by row.
        reading_ = true;
        try {
            d->fetchUntil(row);
        } catch (...) {
            const QString message = ui::currentExceptionMessage();
            // The error box is queued rather than shown here, since a modal box inside data()
            // would run an event loop while the view is painting.
            QMetaObject::invokeMethod(
                const_cast<DatasetModel*>(this), [message] { Dialogs::errorBox(message); },
                Qt::QueuedConnection);
        }
        reading_ = false;
    }
    const QVariant v = d->rowValue(index.row(), fi);
    // Pictures and other byte values show a fixed label instead of their bytes; a null value shows
    // nothing.
    if (d->field(fi).kind() == db::FieldKind::Image || v.typeId() == QMetaType::QByteArray)
        return v.isNull() ? QVariant() : QVariant(QStringLiteral("(图像)"));
    // A null value becomes empty text, and any other value its string form, for both display and
    // edit roles.
    return v.isNull() ? QVariant(QString()) : QVariant(v.toString());
}

QVariant DatasetModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
    if (o == Qt::Vertical) return QVariant();
    // A title set by setHeaderTitle comes first, then the configured column title, then the field
    // name.
    if (section < titles_.size() && !titles_[section].isEmpty()) return titles_[section];
    if (!columns_.isEmpty()) return section < columns_.size() ? columns_[section].title : QVariant();
    return fieldOfColumn(section);
}

void DatasetModel::setHeaderTitle(int column, const QString& title) {
    // The title list grows with empty entries as needed; an empty entry falls back to the normal
    // title.
    while (titles_.size() <= column)
        titles_ << QString();
    titles_[column] = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const int fi = fieldIndex(index.column());
    // A cell is editable only when the model is not read-only, the column maps to a field, the
    // dataset allows changes and the field is not a picture.
    if (!readOnly_ && fi >= 0 && ds_->dataset()->canModify() &&
        ds_->dataset()->field(fi).kind() != db::FieldKind::Image)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole) return false;
    const int fi = fieldIndex(index.column());
    if (fi < 0) return false;
    db::Dataset* d = ds_->dataset();
    // Called by the view's editor: a refused move or edit is reported here, not thrown into Qt.
    return ui::guarded([&] {
        // Outside insert state the cursor moves to the edited row first, because the dataset
        // writes into its current record.
        if (d->state() != db::DatasetState::Insert) d->moveTo(index.row());
        ds_->beginEdit();
        d->field(fi).setValue(value);
    });
}

// Before the count arrives, a view that reaches the end learns it at once.
bool DatasetModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !counted_;
}

void DatasetModel::fetchMore(const QModelIndex& parent) {
    // Only the count is learned here; the rows themselves are fetched in data() as the view
    // reaches them.
    if (!parent.isValid()) learnRowCount();
}

// ---- DBGrid

DBGrid::DBGrid(QWidget* parent) : QTableView(parent), model_(new DatasetModel(this)) {
    setModel(model_);
    // Single-row selection matches the dataset's single cursor.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setFixedWidth(14);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { emit titleClicked(section, model_->fieldOfColumn(section)); });
    // Queued so that the view has finished its reset before its current index is set.
    connect(model_, &QAbstractItemModel::modelReset, this, &DBGrid::syncToCursor, Qt::QueuedConnection);
    // The cursor may stand on a row the view learns of only when the count arrives.
    connect(model_, &QAbstractItemModel::rowsInserted, this, &DBGrid::syncToCursor, Qt::QueuedConnection);
}

void DBGrid::setDataSource(db::DataSource* ds) {
    model_->setDataSource(ds);
    // Every cursor move in the dataset brings the view's current row along with it.
    if (ds) connect(ds, &db::DataSource::recordChanged, this, &DBGrid::syncToCursor);
    syncToCursor();
}

void DBGrid::setColumns(const QList<DatasetModel::Column>& columns) {
    model_->setColumns(columns);
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].width > 0) setColumnWidth(i, columns[i].width);
}

QString DBGrid::selectedField() const {
    // With no current cell, the first column's field is given.
    return model_->fieldOfColumn(currentIndex().isValid() ? currentIndex().column() : 0);
}

void DBGrid::syncToCursor() {
    db::DataSource* ds = model_->dataSource();
    if (!ds || !ds->dataset() || !ds->dataset()->isActive()) return;
    db::Dataset* d = ds->dataset();
    const int row = d->state() == db::DatasetState::Insert ? d->insertRow() : d->currentRow();
    // A cursor on a row the view has not been told of yet, before the count arrives, is left for
    // the rowsInserted sync.
    if (row < 0 || row >= model_->rowCount()) return;
    const int col = currentIndex().isValid() ? currentIndex().column() : 0;
    // The column stays where the user had it, and nothing happens when the view is already on the
    // cursor's row.
    if (currentIndex().row() == row) return;
    // syncing_ stops currentChanged from treating this move as a user pick and moving the cursor.
    syncing_ = true;
    setCurrentIndex(model_->index(row, col));
    syncing_ = false;
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (syncing_ || !current.isValid()) return;
    db::DataSource* ds = model_->dataSource();
    if (!ds || !ds->dataset() || !ds->dataset()->isActive()) return;
    db::Dataset* d = ds->dataset();
    const int row = d->state() == db::DatasetState::Insert ? d->insertRow() : d->currentRow();
    // A pick of the row the cursor already stands on needs no move, and in insert state that row
    // is the inserted one.
    if (current.row() == row) return;
    // A record that cannot be posted keeps the cursor where it was; the grid goes back to it.
    if (!ui::guarded([&] { d->moveTo(current.row()); }))
        QMetaObject::invokeMethod(this, &DBGrid::syncToCursor, Qt::QueuedConnection);
}

} // namespace dbui
