/*
 * Lets the clerk match each sheet column to an employee field before an import. The dialog keeps a
 * SheetColumns copy in sheet_, and fill() rebuilds the whole table from it: one table row per
 * sheet column, with its title, a choice box and the sample values as they would be stored.
 * Picking another title row calls the reread function and refills the table. Each choice change
 * redraws only that row's values through showValues. columns() reads the choices back, and
 * accept() keeps the dialog open until 员工编号 is chosen and no field is chosen twice.
 */
#include "exchange/importcolumns.h"

#include "exchange/columnrules.h"
#include "platform/ui/dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace exchange {
namespace {

// This is always item 0 of every field box, so a box's index minus one is the index into fields_.
const QString kLeftOut = QStringLiteral("（不导入）");
constexpr int kFirstValue = 3; // table columns: sheet column, title, field, then the values
constexpr int kRowTextLength = 60;

// A row's first cells as a line of text.
QString rowText(const sheet::Row& cells) {
    QStringList parts;
    for (const sheet::Cell& c : cells)
        if (!c.isEmpty()) parts << c.displayText().simplified();
    // Non-empty cells are joined with an ideographic space. Anything longer than 60 characters is
    // cut to 60 plus an ellipsis.
    QString text = parts.join(QStringLiteral("　"));
    if (text.size() > kRowTextLength) text = text.left(kRowTextLength) + QStringLiteral("…");
    return text;
}

} // namespace

ImportColumnsDialog::ImportColumnsDialog(const SheetColumns& sheet, const QList<ImportField>& fields,
                                         QWidget* parent, const std::function<SheetColumns(int)>& reread)
    : QDialog(parent), sheet_(sheet), fields_(fields), reread_(reread) {
    setObjectName(QStringLiteral("ImportColumns"));
    setWindowTitle(QStringLiteral("数据导入 - 对应字段"));
    auto* hint = new QLabel(QStringLiteral("请确认表格的每一列导入到员工档案的哪个字段。选“%1”的列不导入；"
                                           "必须有一列导入到“员工编号”。右边是各行将要保存的内容。")
                                .arg(kLeftOut),
                            this);
    hint->setWordWrap(true);

    auto* titleLabel = new QLabel(QStringLiteral("标题行(&T)："), this);
    titleRow_ = new QComboBox(this);
    titleRow_->setObjectName(QStringLiteral("titleRow"));
    titleRow_->setAccessibleName(QStringLiteral("标题行"));
    titleLabel->setBuddy(titleRow_);
    // Each item's data is the 0-based sheet row; its text shows the row 1-based.
    for (int i = 0; i < sheet_.top.size(); ++i)
        titleRow_->addItem(
            QStringLiteral("第 %1 行：%2").arg(sheet_.topRows[i] + 1).arg(rowText(sheet_.top[i])),
            sheet_.topRows[i]);
    titleRow_->setCurrentIndex(titleRow_->findData(sheet_.titleRow));
    // Switching rows needs a reread function and at least two candidate rows; otherwise the box
    // only shows the row in use.
    titleRow_->setEnabled(bool(reread_) && titleRow_->count() > 1);
    titleRow_->installEventFilter(this);
    connect(titleRow_, &QComboBox::currentIndexChanged, this, &ImportColumnsDialog::titleRowPicked);
    auto* titleLine = new QHBoxLayout;
    titleLine->addWidget(titleLabel);
    titleLine->addWidget(titleRow_, 1);

    skipped_ = new QLabel(this);
    skipped_->setObjectName(QStringLiteral("skipped"));
    skipped_->setWordWrap(true);

    table_ = new QTableWidget(this);
    table_->setObjectName(QStringLiteral("Columns"));
    table_->setAccessibleName(QStringLiteral("表格各列"));
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The row of the focused choice is marked, so that the clerk sees where the keys go.
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    fill();

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok_->setObjectName(QStringLiteral("OK"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(titleLine);
    layout->addWidget(skipped_);
    layout->addWidget(table_, 1);
    layout->addWidget(buttons);

    // Wide enough for the values, never beyond a small screen.
    QSize size(900, 560);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(40, 60));
    resize(size);
}

void ImportColumnsDialog::fill() {
    QStringList above;
    // Only top rows above the chosen title row are listed, and the label hides when there are
    // none.
    for (int i = 0; i < sheet_.top.size(); ++i)
        if (sheet_.topRows[i] < sheet_.titleRow)
            above << QStringLiteral("第 %1 行：%2").arg(sheet_.topRows[i] + 1).arg(rowText(sheet_.top[i]));
    skipped_->setText(QStringLiteral("标题行上面的这些行不导入：\n") + above.join(QLatin1Char('\n')));
    skipped_->setVisible(!above.isEmpty());

    // clear() drops the old items and header labels, so a refill after a new title row starts
    // fresh.
    table_->clear();
    table_->setRowCount(int(sheet_.fields.size()));
    table_->setColumnCount(kFirstValue + int(sheet_.sample.size()));
    QStringList heads{QStringLiteral("列"), QStringLiteral("标题"), QStringLiteral("导入到")};
    for (int r : sheet_.sampleRows)
        heads << QStringLiteral("第 %1 行").arg(r + 1);
    table_->setHorizontalHeaderLabels(heads);
    // The table is turned on its side: table row c is sheet column c, and the value columns start
    // at kFirstValue.
    for (int c = 0; c < sheet_.fields.size(); ++c) {
        table_->setItem(c, 0, new QTableWidgetItem(columnLetters(c)));
        table_->setItem(c, 1, new QTableWidgetItem(sheet_.titles.value(c)));
        auto* box = new QComboBox(table_);
        box->setObjectName(QStringLiteral("field%1").arg(c));
        const QString title = sheet_.titles.value(c);
        box->setAccessibleName(title.isEmpty() ? QStringLiteral("第 %1 列导入到").arg(c + 1)
                                               : QStringLiteral("第 %1 列“%2”导入到").arg(c + 1).arg(title));
        box->addItem(kLeftOut);
        for (const ImportField& f : fields_)
            box->addItem(f.name);
        const int at = box->findText(sheet_.fields[c]);
        // A preset field name that is not among fields_ makes findText return -1, so the box falls
        // back to the left-out item.
        box->setCurrentIndex(sheet_.fields[c].isEmpty() || at < 0 ? 0 : at);
        box->installEventFilter(this);
        table_->setCellWidget(c, 2, box);
        connect(box, &QComboBox::currentIndexChanged, this, [this, c] { showValues(c); });
        showValues(c);
    }
    table_->resizeColumnsToContents();
    // Long sample values are capped at 160 pixels so that one cell cannot widen the table past the
    // dialog.
    for (int c = kFirstValue; c < table_->columnCount(); ++c)
        table_->setColumnWidth(c, std::min(table_->columnWidth(c), 160));
}

void ImportColumnsDialog::titleRowPicked(int index) {
    const int row = titleRow_->itemData(index).toInt();
    // Picking the row already in use does nothing, and so does a missing reread function.
    if (!reread_ || index < 0 || row == sheet_.titleRow) return;
    const SheetColumns again = reread_(row);
    // If the chosen row reads back untitled, the dialog keeps the columns it already has.
    if (!again.titled) return;
    // Replacing sheet_ whole drops every choice made so far; fill() rebuilds the boxes from the
    // reread's fields.
    sheet_ = again;
    fill();
}

// A choice changes from its opened list only: the keys that would step a closed one silently (the
// arrows, paging, typing, the wheel) go elsewhere; the arrows move between the columns' choices.
bool ImportColumnsDialog::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QComboBox*>(watched);
    if (!box) return QDialog::eventFilter(watched, event);
    // Focus entering a field box selects that box's table row, so the highlight follows keyboard
    // and mouse alike.
    if (event->type() == QEvent::FocusIn) {
        for (int c = 0; c < table_->rowCount(); ++c)
            if (table_->cellWidget(c, 2) == box) table_->setCurrentCell(c, 2);
        return false;
    }
    if (event->type() == QEvent::Wheel) {
        // The wheel scrolls instead of stepping a closed list: a field box passes it to the
        // table's scroll bar, and the title-row box passes it to the dialog. Returning true keeps
        // the box itself from seeing it.
        QCoreApplication::sendEvent(
            box == titleRow_ ? static_cast<QObject*>(this) : table_->verticalScrollBar(), event);
        return true;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // F4, Alt+Down and Space open the list.
    if (key->key() == Qt::Key_F4 || key->key() == Qt::Key_Space ||
        (key->modifiers() & Qt::AltModifier && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)))
        return false;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // On the title-row box the arrows would silently change the row, so they are only
        // swallowed.
        if (box == titleRow_) return true;
        int column = -1;
        for (int c = 0; c < table_->rowCount(); ++c)
            if (table_->cellWidget(c, 2) == box) column = c;
        // Example: Down in sheet column B's box (table row 1) focuses column C's box (row 2). Past
        // the last column fieldBox finds no widget, so focus stays where it is.
        const int next = column + (key->key() == Qt::Key_Down ? 1 : -1);
        if (QComboBox* other = fieldBox(next)) {
            other->setFocus(Qt::OtherFocusReason);
            table_->setCurrentCell(next, 2);
        }
        return true;
    }
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // A closed box would jump to another item on these keys, so they are swallowed.
        return true;
    // Keys without printable text, such as Tab, Enter and Escape, pass through, so the dialog's
    // own keyboard handling still works.
    default:
        // Typing would pick the item the letters begin.
        return !key->text().isEmpty() && key->text().at(0).isPrint();
    }
}

QComboBox* ImportColumnsDialog::fieldBox(int column) const {
    return qobject_cast<QComboBox*>(table_->cellWidget(column, 2));
}

void ImportColumnsDialog::showValues(int column) {
    const QComboBox* box = fieldBox(column);
    // The result is -1 both for the left-out item and for a row with no box.
    const int chosen = box ? box->currentIndex() - 1 : -1;
    for (int r = 0; r < sheet_.sample.size(); ++r) {
        const sheet::Row& cells = sheet_.sample[r];
        // A sample row shorter than the column gives an empty cell instead of reading past its
        // end.
        const sheet::Cell cell = size_t(column) < cells.size() ? cells[size_t(column)] : sheet::Cell{};
        auto* item = new QTableWidgetItem;
        // A left-out column shows the sheet's raw text greyed. A chosen one shows what storedValue
        // would save for that field's kind, or its refusal in red.
        if (chosen < 0) {
            item->setText(cell.displayText());
            item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
            item->setToolTip(QStringLiteral("这一列不导入"));
        } else {
            const StoredValue v = storedValue(cell, fields_[chosen].name, fields_[chosen].kind);
            if (v.refusal.isEmpty()) {
                item->setText(v.value.toString());
            } else {
                item->setText(QStringLiteral("无法导入：") + v.refusal);
                item->setForeground(Qt::red);
                item->setToolTip(v.refusal);
            }
        }
        // setItem replaces the cell's previous item, so redraws do not pile up.
        table_->setItem(column, kFirstValue + r, item);
    }
    // The title cell greys along with its values, so left-out columns look inactive at a glance.
    if (auto* title = table_->item(column, 1))
        title->setForeground(chosen < 0 ? palette().color(QPalette::Disabled, QPalette::Text)
                                        : palette().color(QPalette::Text));
}

SheetColumns ImportColumnsDialog::columns() const {
    SheetColumns out = sheet_;
    for (int c = 0; c < out.fields.size(); ++c) {
        const QComboBox* box = fieldBox(c);
        // Index 0 is the left-out item and becomes an empty field name.
        out.fields[c] = box->currentIndex() > 0 ? box->currentText() : QString();
    }
    return out;
}

void ImportColumnsDialog::accept() {
    const QStringList fields = columns().fields;
    if (!fields.contains(QStringLiteral("员工编号"))) {
        Dialogs::message(this, QStringLiteral("提示"),
                         QStringLiteral("请指定哪一列导入到“员工编号”：没有员工编号的员工不能导入。"),
                         Dialogs::Icon::Warning);
        // Returning without QDialog::accept leaves the dialog open for another choice.
        return;
    }
    for (int c = 0; c < fields.size(); ++c) {
        if (fields[c].isEmpty()) continue;
        // Each chosen field is searched for only after its own column, so the first clash is the
        // one reported: if columns A and C both go to 姓名, the message names A and C.
        const int again = fields.indexOf(fields[c], c + 1);
        if (again >= 0) {
            Dialogs::message(
                this, QStringLiteral("提示"),
                QStringLiteral("第 %1 列和第 %2 列都导入到“%3”；一个字段只能对应一列，请改选其中一列。")
                    .arg(columnLetters(c), columnLetters(again), fields[c]),
                Dialogs::Icon::Warning);
            return;
        }
    }
    QDialog::accept();
}

} // namespace exchange
