/*
 * A modal dialog shown when a save meets another user's save: it lists each changed field with the
 * other user's value and the clerk's own, and reports which of the two the clerk keeps. ask builds
 * it from the dataset and the conflict, runs it and reads the answer. Field names are looked up in
 * the dataset by each change's field, so the conflict must belong to that dataset.
 */
#include "platform/ui/conflictdialog.h"

#include "platform/db/dataset.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace dbui {
namespace {

QString shownValue(const db::Field& f, const QVariant& v) {
    // An invalid and a null value both show as empty, as does an empty text further down.
    if (!v.isValid() || v.isNull()) return QStringLiteral("（空）");
    // A picture shows as its size and not its bytes: a 2048-byte picture gives （图片，2048 字节）.
    if (f.kind() == db::FieldKind::Image)
        return QStringLiteral("（图片，%1 字节）").arg(v.toByteArray().size());
    // Byte arrays outside image fields are read as UTF-8 text.
    const QString text =
        v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
    return text.isEmpty() ? QStringLiteral("（空）") : text;
}

QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    // Without Qt::ItemIsEditable a cell can be selected but not edited; the tooltip shows a value
    // that a narrow column cuts off.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setToolTip(text);
    return item;
}

} // namespace

ConflictDialog::ConflictDialog(db::Dataset& ds, const db::ConflictError& conflict, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ConflictDialog"));
    setWindowTitle(QStringLiteral("保存冲突"));
    // No close button: the clerk's typing is neither written nor dropped without an answer.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    auto* label =
        new QLabel(QStringLiteral("在您修改这条记录期间，其他用户已修改并保存了它，您的修改还没有保存。\n"
                                  "下面是您改动过的字段。请选择保留您的修改（写在对方保存的内容之上），"
                                  "还是采用对方的值（放弃您的这些修改）。"),
                   this);
    label->setWordWrap(true);
    layout->addWidget(label);

    // One row per change, in the order the conflict gives them.
    table_ = new QTableWidget(int(conflict.changes().size()), 3, this);
    table_->setObjectName(QStringLiteral("conflicts"));
    table_->setAccessibleName(QStringLiteral("冲突的字段"));
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("字段"), QStringLiteral("其他用户的值"), QStringLiteral("您的值")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    int row = 0;
    for (const db::ConflictError::Change& c : conflict.changes()) {
        const db::Field& f = ds.field(c.field);
        table_->setItem(row, 0, cell(f.name()));
        table_->setItem(row, 1, cell(shownValue(f, c.theirs)));
        table_->setItem(row, 2, cell(shownValue(f, c.mine)));
        ++row;
    }
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    layout->addWidget(table_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    keepMine_ = new QPushButton(QStringLiteral("保留我的修改"), this);
    keepMine_->setObjectName(QStringLiteral("keepMine"));
    takeTheirs_ = new QPushButton(QStringLiteral("采用对方的值"), this);
    takeTheirs_->setObjectName(QStringLiteral("takeTheirs"));
    // Neither button becomes the default that Enter presses.
    keepMine_->setAutoDefault(false);
    takeTheirs_->setAutoDefault(false);
    buttons->addWidget(keepMine_);
    buttons->addWidget(takeTheirs_);
    layout->addLayout(buttons);
    connect(keepMine_, &QPushButton::clicked, this, [this] {
        answer_ = Answer::KeepMine;
        accept();
    });
    connect(takeTheirs_, &QPushButton::clicked, this, [this] {
        answer_ = Answer::TakeTheirs;
        accept();
    });
    resize(560, 300);
}

// Empty, so Escape or a close request does not end the dialog without an answer.
void ConflictDialog::reject() {}

ConflictDialog::Answer ConflictDialog::ask(db::Dataset& ds, const db::ConflictError& conflict,
                                           QWidget* parent) {
    ConflictDialog dialog(ds, conflict, parent);
    // With reject doing nothing, exec ends here through one of the two buttons, each of which sets
    // answer_ before accept.
    dialog.exec();
    return dialog.answer();
}

} // namespace dbui
