/*
 * A user-management child window, plus the accounts helpers that read the current user's type and
 * gate administrator-only tasks. The window edits DM->Users_Table through a grid, an edit box and
 * a combo box that share Users_DataSource2. Its buttons move, edit, save, delete and refresh rows,
 * and every data-source signal re-runs updateButtons. installRules hangs checks on the table's
 * beforePost, afterPost and beforeDelete hooks, and the destructor clears them again. Refusals
 * thrown by those checks are caught in saveAccount and deleteAccount.
 */
#include "app/usermanage.h"
#include "app/adduser.h"
#include "data/datamodules.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <stdexcept>

QPointer<TUsermanage_Form> Usermanage_Form;

namespace accounts {

QString currentUserType() {
    return accountType(data::database(), CurrentUserName);
}

bool currentUserIsAdministrator() {
    // With nobody logged in, the type is never looked up and the answer is false.
    return !CurrentUserName.isEmpty() && currentUserType() == administratorType();
}

// For anyone but an administrator, shows a message naming the task and returns false; callers stop
// on false.
bool requireAdministrator(QWidget* parent, const QString& task) {
    if (currentUserIsAdministrator()) return true;
    Dialogs::message(parent, QStringLiteral("提示"), QStringLiteral("只有系统管理员才能%1。").arg(task),
                     Dialogs::Icon::Information);
    return false;
}

} // namespace accounts

TUsermanage_Form::TUsermanage_Form(QWidget* owner) : MdiChildForm(owner) {
    setObjectName(QStringLiteral("Usermanage_Form"));
    setWindowTitle(QStringLiteral("用户管理"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);

    db::Table& users = DM->Users_Table;
    // The table is shared through DM and is opened only when it is not already active.
    if (!users.isActive()) users.open();

    UsersDBGrid1 = new dbui::DBGrid(this);
    UsersDBGrid1->setObjectName(QStringLiteral("UsersDBGrid1"));
    UsersDBGrid1->setDataSource(&DM->Users_DataSource2);
    UsersDBGrid1->setColumns({{QStringLiteral("用户名"), QStringLiteral("用户名"), 100},
                              {QStringLiteral("用户类型"), QStringLiteral("用户类型"), 100}});
    UsersDBGrid1->setColumnWidth(0, 100);
    UsersDBGrid1->setColumnWidth(1, 100);

    Label1 = new QLabel(QStringLiteral("用户名"), this);
    DBEdit1 = new dbui::DBEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setDataSource(&DM->Users_DataSource2);
    DBEdit1->setDataField(QStringLiteral("用户名"));
    Label1->setBuddy(DBEdit1);
    Label2 = new QLabel(QStringLiteral("用户类型"), this);
    DBComboBox1 = new dbui::DBComboBox(this);
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    // Editable, so a type outside the two listed ones can be typed; it still passes through
    // checkSave when posted.
    DBComboBox1->setEditable(true);
    DBComboBox1->setItems({accounts::administratorType(), accounts::ordinaryType()});
    DBComboBox1->setDataSource(&DM->Users_DataSource2);
    DBComboBox1->setDataField(QStringLiteral("用户类型"));
    Label2->setBuddy(DBComboBox1);

    auto button = [this](const char* name, const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setStatusTip(hint);
        b->setAutoDefault(false);
        return b;
    };
    BitBtn2 = button("BitBtn2", QStringLiteral("上移"), QStringLiteral("移动记录到上一条"));
    BitBtn3 = button("BitBtn3", QStringLiteral("下移"), QStringLiteral("移动记录到下一条"));
    BitBtn5 = button("BitBtn5", QStringLiteral("编辑"), QStringLiteral("修改记录信息"));
    BitBtn6 = button("BitBtn6", QStringLiteral("保存"), QStringLiteral("保存修改后的记录"));
    BitBtn7 = button("BitBtn7", QStringLiteral("删除"), QStringLiteral("删除记录"));
    BitBtn8 = button("BitBtn8", QStringLiteral("更新"), QStringLiteral("刷新数据表里的记录"));
    BitBtn1 = button("BitBtn1", QStringLiteral("添加"), QStringLiteral("添加用户"));
    BitBtn4 = button("BitBtn4", QStringLiteral("退出"), QStringLiteral("退出本模块"));

    auto* fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(DBEdit1, 0, 1);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(DBComboBox1, 1, 1);
    auto* buttons = new QGridLayout;
    const QList<QPushButton*> order{BitBtn2, BitBtn3, BitBtn5, BitBtn6, BitBtn7, BitBtn8, BitBtn1, BitBtn4};
    for (int i = 0; i < order.size(); ++i)
        buttons->addWidget(order[i], i / 2, i % 2);
    auto* right = new QVBoxLayout;
    right->addLayout(fields);
    right->addSpacing(8);
    right->addLayout(buttons);
    right->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(UsersDBGrid1, 1);
    layout->addLayout(right);
    setFixedSize(470, 260);

    connect(BitBtn1, &QPushButton::clicked, this, &TUsermanage_Form::openAddAccount);
    connect(BitBtn2, &QPushButton::clicked, this, &TUsermanage_Form::previousAccount);
    connect(BitBtn3, &QPushButton::clicked, this, &TUsermanage_Form::nextAccount);
    connect(BitBtn4, &QPushButton::clicked, this, &QWidget::close);
    connect(BitBtn5, &QPushButton::clicked, this, &TUsermanage_Form::editAccount);
    connect(BitBtn6, &QPushButton::clicked, this, &TUsermanage_Form::saveAccount);
    connect(BitBtn7, &QPushButton::clicked, this, &TUsermanage_Form::deleteAccount);
    connect(BitBtn8, &QPushButton::clicked, this, &TUsermanage_Form::refreshAccounts);
    db::DataSource* src = &DM->Users_DataSource2;
    // All four signals re-run updateButtons, so the buttons follow moves, edits, reloads and
    // layout changes made from the grid or the boxes too.
    for (auto sig : {&db::DataSource::stateChanged, &db::DataSource::recordChanged,
                     &db::DataSource::rowsChanged, &db::DataSource::layoutChanged})
        connect(src, sig, this, &TUsermanage_Form::updateButtons);
    installRules();
    updateButtons();
}

TUsermanage_Form::~TUsermanage_Form() {
    // DM may already be gone at shutdown. When it exists, the hooks are cleared so the table never
    // calls lambdas that capture this destroyed form.
    if (!DM) return;
    DM->Users_Table.beforePost = nullptr;
    DM->Users_Table.beforeDelete = nullptr;
    DM->Users_Table.afterPost = nullptr;
}

// Guards every way a row is posted or deleted (buttons, grid, boxes), not only the buttons.
void TUsermanage_Form::installRules() {
    db::Table& users = DM->Users_Table;
    users.beforePost = [this](db::Dataset& ds) {
        // A row being inserted has no rowid yet, so -1 is passed to checkSave.
        const qint64 id = ds.state() == db::DatasetState::Insert ? -1 : ds.bookmark().rowid;
        const QString name = ds.fieldByName(QStringLiteral("用户名")).asString();
        const QString type = ds.fieldByName(QStringLiteral("用户类型")).asString();
        accounts::checkSave(data::database(), id, name, type);
        // Read from the database because the dataset already holds the edited name; it is empty
        // for inserts. It is set only after checkSave returns, so a refused post leaves it empty.
        oldName_ = id >= 0 ? data::database()
                                 .scalar(QStringLiteral("select 用户名 from login where rowid=:id"),
                                         {{QStringLiteral("id"), id}})
                                 .toString()
                           : QString();
    };
    users.afterPost = [this](db::Dataset& ds) {
        // The logged-in account keeps being the logged-in account under its new name.
        if (!oldName_.isEmpty() && oldName_ == CurrentUserName)
            CurrentUserName = ds.fieldByName(QStringLiteral("用户名")).asString();
        // Cleared so the next post starts without a stale name.
        oldName_.clear();
    };
    users.beforeDelete = [](db::Dataset& ds) {
        // Throwing here stops the delete; a Refusal from it is what deleteAccount catches and
        // shows.
        accounts::checkDelete(data::database(), ds.bookmark().rowid);
    };
}

void TUsermanage_Form::updateButtons() {
    db::Table& users = DM->Users_Table;
    const bool active = users.isActive();
    const bool editing = users.isEditing();
    const bool empty = !active || users.isEmpty();
    const int row = users.currentRow();
    // Loaded rows plus one while more remain, so Down stays enabled on the last loaded row. For
    // example, 20 rows loaded with more to fetch gives rows=21, and row 19 < 20 enables BitBtn3.
    const int rows = active ? users.loadedRowCount() + (users.hasMoreRows() ? 1 : 0) : 0;
    BitBtn2->setEnabled(active && !empty && row > 0);
    BitBtn3->setEnabled(active && !empty && row >= 0 && row < rows - 1);
    // Edit needs a row, no edit in progress and a table that can be modified; Save, below, is
    // enabled exactly while editing.
    BitBtn5->setEnabled(active && !empty && !editing && users.canModify());
    BitBtn6->setEnabled(editing);
    BitBtn7->setEnabled(active && !empty);
    BitBtn8->setEnabled(active);
}

void TUsermanage_Form::openAddAccount() {
    ui::guarded([this] {
        if (!accounts::requireAdministrator(this)) return;
        ShowChildForm(adduser_Form, this);
    });
}

void TUsermanage_Form::previousAccount() {
    ui::guarded([] { DM->Users_Table.prior(); });
}
void TUsermanage_Form::nextAccount() {
    ui::guarded([] { DM->Users_Table.next(); });
}
void TUsermanage_Form::editAccount() {
    ui::guarded([] { DM->Users_Table.edit(); });
}

void TUsermanage_Form::saveAccount() {
    db::Table& users = DM->Users_Table;
    // Nothing to post unless a row is being edited.
    if (!users.isEditing()) return;
    try {
        users.post();
    } catch (const accounts::Refusal&) {
        // A refused change is not kept half-done: the row shows what is stored again.
        Dialogs::message(this, QStringLiteral("提示"), ui::currentExceptionMessage(),
                         Dialogs::Icon::Information);
        // Only a Refusal is caught here; any other exception from post goes on to the caller.
        users.cancel();
    }
    updateButtons();
}

void TUsermanage_Form::deleteAccount() {
    db::Table& users = DM->Users_Table;
    // A closed or empty table has no row to delete. A refused delete leaves the row in place and
    // only shows the message.
    if (!users.isActive() || users.isEmpty()) return;
    try {
        users.remove();
    } catch (const accounts::Refusal&) {
        Dialogs::message(this, QStringLiteral("提示"), ui::currentExceptionMessage(),
                         Dialogs::Icon::Information);
    }
    updateButtons();
}

void TUsermanage_Form::refreshAccounts() {
    ui::guarded([] { DM->Users_Table.refresh(); });
}
