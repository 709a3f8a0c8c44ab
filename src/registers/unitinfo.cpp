/*
 * Edits the single row of the table Info through six data-bound boxes laid out in a grid. The
 * constructor opens the shared table if needed and installs this form as the event filter of each
 * box. With that filter, Enter moves focus in the same order as Tab, and the first printable key
 * in an empty table appends the row. The exit button posts or cancels a pending edit, and it
 * closes the form only if that step did not fail.
 */
#include "registers/unitinfo.h"
#include "data/datamodules.h"
#include "platform/ui/application.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

// Global handle to the open form; the QPointer turns null once the form is destroyed.
QPointer<TUnitInfoForm> UnitInfoForm;

TUnitInfoForm::TUnitInfoForm(QWidget* owner) : MdiChildForm(owner) {
    setObjectName(QStringLiteral("UnitInfoForm"));
    setWindowTitle(QStringLiteral("单位信息"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);

    db::Table& info = DM->info_Table1;
    if (!info.isActive()) info.open();

    auto* grid = new QGridLayout;
    // Makes one bound box with its label at (row, column), the box spanning `span` columns to its
    // right. The field name is also the label's text.
    auto box = [&](const char* name, const QString& field, int row, int column, int span) {
        auto* e = new dbui::DBEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setDataSource(&DM->info_DataSource1);
        e->setDataField(field);
        e->installEventFilter(this);
        auto* label = new QLabel(field, this);
        label->setBuddy(e);
        grid->addWidget(label, row, column);
        grid->addWidget(e, row, column + 1, 1, span);
        return e;
    };
    DBEdit1 = box("DBEdit1", QStringLiteral("单位名称"), 0, 0, 3);
    DBEdit2 = box("DBEdit2", QStringLiteral("法人代表"), 1, 0, 1);
    DBEdit3 = box("DBEdit3", QStringLiteral("电话"), 1, 2, 1);
    DBEdit4 = box("DBEdit4", QStringLiteral("传真"), 2, 0, 1);
    DBEdit6 = box("DBEdit6", QStringLiteral("邮编"), 2, 2, 1);
    DBEdit5 = box("DBEdit5", QStringLiteral("地址"), 3, 0, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    BitBtn3 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setAutoDefault(false);
    connect(BitBtn3, &QPushButton::clicked, this, &TUnitInfoForm::saveAndClose);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    setFixedSize(383, 168);

    setTabOrder(DBEdit1, DBEdit2);
    setTabOrder(DBEdit2, DBEdit3);
    setTabOrder(DBEdit3, DBEdit4);
    setTabOrder(DBEdit4, DBEdit6);
    setTabOrder(DBEdit6, DBEdit5);
    setTabOrder(DBEdit5, BitBtn3);
}

bool TUnitInfoForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The same chain as the tab order. DBEdit5, the address, is last and has no next box.
            const QList<QPair<QObject*, QWidget*>> order{{DBEdit1, DBEdit2},
                                                         {DBEdit2, DBEdit3},
                                                         {DBEdit3, DBEdit4},
                                                         {DBEdit4, DBEdit6},
                                                         {DBEdit6, DBEdit5}};
            for (const auto& step : order)
                if (step.first == watched) {
                    step.second->setFocus();
                    return true;
                }
            return true; // Enter in the address box does nothing
        }
        // The first thing typed into an empty table starts the company's one record.
        db::Table& info = DM->info_Table1;
        // Only a printable key counts, and only when the table is open, not editing and has no
        // rows. Navigation keys, and any key once a row exists, append nothing.
        if (!key->text().isEmpty() && key->text().at(0).isPrint() && info.isActive() && !info.isEditing() &&
            info.isEmpty())
            ui::guarded([&info] { info.append(); });
    }
    return MdiChildForm::eventFilter(watched, event);
}

void TUnitInfoForm::saveAndClose() {
    // If the guarded block fails, ok is false and the form stays open.
    const bool ok = ui::guarded([] {
        db::Table& info = DM->info_Table1;
        if (info.isEditing() && info.isModified())
            info.post();
        else if (info.isEditing())
            info.cancel();
    });
    if (ok) close();
}
