#include "exchange/importcolumns.h"

#include "exchange/columnrules.h"
#include "platform/ui/dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace exchange {
namespace {

const QString kLeftOut = QStringLiteral("（不导入）");
constexpr int kFirstValue = 3; // table columns: sheet column, title, field, then the values

} // namespace

ImportColumnsDialog::ImportColumnsDialog(const SheetColumns& sheet, const QList<ImportField>& fields,
                                         QWidget* parent)
    : QDialog(parent), sheet_(sheet), fields_(fields) {
    setObjectName(QStringLiteral("ImportColumns"));
    setWindowTitle(QStringLiteral("数据导入 - 对应字段"));
    auto* hint = new QLabel(QStringLiteral("请确认表格的每一列导入到员工档案的哪个字段。选“%1”的列不导入；"
                                           "必须有一列导入到“员工编号”。右边是各行将要保存的内容。")
                                .arg(kLeftOut),
                            this);
    hint->setWordWrap(true);

    table_ = new QTableWidget(int(sheet_.fields.size()), kFirstValue + int(sheet_.sample.size()), this);
    table_->setObjectName(QStringLiteral("Columns"));
    table_->setAccessibleName(QStringLiteral("表格各列"));
    QStringList heads{QStringLiteral("列"), QStringLiteral("标题"), QStringLiteral("导入到")};
    for (int r : sheet_.sampleRows)
        heads << QStringLiteral("第 %1 行").arg(r + 1);
    table_->setHorizontalHeaderLabels(heads);
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    for (int c = 0; c < sheet_.fields.size(); ++c) {
        table_->setItem(c, 0, new QTableWidgetItem(columnLetters(c)));
        table_->setItem(c, 1, new QTableWidgetItem(sheet_.titles.value(c)));
        auto* box = new QComboBox(table_);
        box->setObjectName(QStringLiteral("field%1").arg(c));
        box->setAccessibleName(QStringLiteral("第 %1 列导入到").arg(columnLetters(c)));
        box->addItem(kLeftOut);
        for (const ImportField& f : fields_)
            box->addItem(f.name);
        const int at = box->findText(sheet_.fields[c]);
        box->setCurrentIndex(sheet_.fields[c].isEmpty() || at < 0 ? 0 : at);
        table_->setCellWidget(c, 2, box);
        connect(box, &QComboBox::currentIndexChanged, this, [this, c] { showValues(c); });
        showValues(c);
    }
    table_->resizeColumnsToContents();
    for (int c = kFirstValue; c < table_->columnCount(); ++c)
        table_->setColumnWidth(c, std::min(table_->columnWidth(c), 160));

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok_->setObjectName(QStringLiteral("OK"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(table_, 1);
    layout->addWidget(buttons);

    // Wide enough for the values, never beyond a small screen.
    QSize size(900, 560);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(40, 60));
    resize(size);
}

QComboBox* ImportColumnsDialog::fieldBox(int column) const {
    return qobject_cast<QComboBox*>(table_->cellWidget(column, 2));
}

void ImportColumnsDialog::showValues(int column) {
    const QComboBox* box = fieldBox(column);
    const int chosen = box ? box->currentIndex() - 1 : -1;
    for (int r = 0; r < sheet_.sample.size(); ++r) {
        const sheet::Row& cells = sheet_.sample[r];
        const sheet::Cell cell = size_t(column) < cells.size() ? cells[size_t(column)] : sheet::Cell{};
        auto* item = new QTableWidgetItem;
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
        table_->setItem(column, kFirstValue + r, item);
    }
    if (auto* title = table_->item(column, 1))
        title->setForeground(chosen < 0 ? palette().color(QPalette::Disabled, QPalette::Text)
                                        : palette().color(QPalette::Text));
}

SheetColumns ImportColumnsDialog::columns() const {
    SheetColumns out = sheet_;
    for (int c = 0; c < out.fields.size(); ++c) {
        const QComboBox* box = fieldBox(c);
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
        return;
    }
    for (int c = 0; c < fields.size(); ++c) {
        if (fields[c].isEmpty()) continue;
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
