/*
 * The records centre window. The department tree and the category box decide which employees
 * File_Query1 lists, and the grid shows them with titles that sort when clicked. Quick locate
 * finds an employee by a field value or by the pinyin of a name. Adding, editing, deleting and
 * printing go through File_Table1 and the record form hooks. Shared state ties the parts together:
 * CategoryMode feeds categoryStatement on a tree click, sort_ holds the listed statement and sort
 * order for sortStatement, and columnTitles_ keeps the titles with their sort marks across every
 * reset of the grid model. Edit and print first move File_Table1 onto the employee of the list's
 * current row.
 */
#include "records/recordscentre.h"
#include "data/datamodules.h"
#include "exchange/reportprint.h"
#include "platform/ui/accessnames.h"
#include "platform/ui/application.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formlayout.h"
#include "records/centrestatements.h"
#include "records/commands.h"
#include "records/employeerules.h"
#include "records/nodedialog.h"
#include "records/recordshooks.h"
#include "records/treeview.h"

#include <QAbstractListModel>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<TDatainputs_Form> Datainputs_Form;

namespace records {

QWidget* showRecordsCentre(QWidget* owner) {
    // Goes through the global pointer that the constructor sets and the destructor clears.
    return ShowChildForm(Datainputs_Form, owner);
}

// A list model that holds no data: it reads the row count and texts straight from its MatchList.
class MatchList::Rows : public QAbstractListModel {
  public:
    explicit Rows(MatchList* list) : QAbstractListModel(list), list_(list) {}
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : list_->count(); }
    QVariant data(const QModelIndex& index, int role) const override {
        // Screen text and accessible text are the same line, e.g. "0012 张三".
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return QVariant();
        return list_->text(index.row());
    }
    // The change must happen between the begin and end calls, so views re-read the row count
    // afterwards.
    void reset(const std::function<void()>& change) {
        beginResetModel();
        change();
        endResetModel();
    }

  private:
    MatchList* list_;
};

MatchList::MatchList(QWidget* parent) : QListView(parent), rows_(new Rows(this)) {
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setModel(rows_);
    // The selection's current row is forwarded as a plain row number, or -1 when there is no
    // current row.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                emit currentRowChanged(current.isValid() ? current.row() : -1);
            });
}

void MatchList::setMatches(QList<NameMatch> found) {
    // The new matches are moved in inside the reset.
    rows_->reset([&] { found_ = std::move(found); });
}

QString MatchList::text(int row) const {
    if (row < 0 || row >= found_.size()) return QString();
    const NameMatch& m = found_[row];
    return m.number + QLatin1Char(' ') + m.name;
}

void MatchList::setCurrentRow(int row) {
    setCurrentIndex(rows_->index(row, 0));
}

QRect MatchList::rowRect(int row) const {
    return visualRect(rows_->index(row, 0));
}

} // namespace records

namespace {
// These are the grid's fields in column order. Each is also the column's plain title, which
// sortByColumn restores when it clears a sort mark.
const QStringList kGridFields = {
    QStringLiteral("员工编号"), QStringLiteral("姓名"),     QStringLiteral("性别"),
    QStringLiteral("籍贯"),     QStringLiteral("婚姻状况"), QStringLiteral("身份证号"),
    QStringLiteral("出生年月"), QStringLiteral("隶属部门"), QStringLiteral("职务")};
const QString kAscMark = QStringLiteral("▲");
const QString kDescMark = QStringLiteral("▼");
// Index 4 of the category box, "显示在职".
const int kShownMode = 4;

// The category box: the records centre hears when its list closes, choice or not.
class CloseUpComboBox : public QComboBox {
  public:
    using QComboBox::QComboBox;
    std::function<void()> closedUp;
    // hidePopup runs whenever the list closes, whether or not an item was picked.
    void hidePopup() override {
        QComboBox::hidePopup();
        if (closedUp) closedUp();
    }
};

template <class Slot> void guard(TDatainputs_Form* form, Slot slot) {
    ui::guarded([form, slot] { (form->*slot)(); });
}
} // namespace

TDatainputs_Form::TDatainputs_Form(QWidget* owner) : MdiChildForm(owner) {
    // The global points here from construction; the destructor clears it only if it still points
    // here.
    Datainputs_Form = this;
    setObjectName(QStringLiteral("Datainputs_Form"));
    setWindowTitle(QStringLiteral("档案中心"));
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(831, 480);

    // Tool bar
    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar1->setIconSize(QSize(20, 20));
    auto action = [this](const char* name, const QString& caption, const QString& hint,
                         QStyle::StandardPixmap icon) {
        auto* a = new QAction(style()->standardIcon(icon), caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        a->setStatusTip(hint);
        return a;
    };
    ToolButton1 =
        action("ToolButton1", QStringLiteral("新建"), QStringLiteral("新增员工信息"), QStyle::SP_FileIcon);
    ToolButton7 = action("ToolButton7", QStringLiteral("修改"), QStringLiteral("修改员工信息"),
                         QStyle::SP_FileDialogDetailedView);
    ToolButton3 = action("ToolButton3", QStringLiteral("刷新"), QStringLiteral("刷新表格数据"),
                         QStyle::SP_BrowserReload);
    ToolButton2 =
        action("ToolButton2", QStringLiteral("删除"), QStringLiteral("删除员工信息"), QStyle::SP_TrashIcon);
    TBprint = action("TBprint", QStringLiteral("打印"), QStringLiteral("打印员工档案表"),
                     QStyle::SP_FileDialogContentsView);
    ToolButton5 = action("ToolButton5", QStringLiteral("退出"), QStringLiteral("退出本模块"),
                         QStyle::SP_DialogCloseButton);
    ToolBar1->addAction(ToolButton1);
    ToolBar1->addAction(ToolButton7);
    ToolBar1->addSeparator();
    ToolBar1->addAction(ToolButton3);
    ToolBar1->addAction(ToolButton2);
    ToolBar1->addSeparator();
    ToolBar1->addAction(TBprint);
    ToolBar1->addSeparator();
    ToolBar1->addAction(ToolButton5);

    // Left column: quick locate, category, tree
    auto* locateBox = new QGroupBox(QStringLiteral("快速定位"), this);
    ComboBox1 = new QComboBox(locateBox);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->addItems(records::quickLocateFields());
    search = new QLineEdit(locateBox);
    search->setObjectName(QStringLiteral("search"));
    SpeedButton1 = new QToolButton(locateBox);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    SpeedButton1->setToolTip(QStringLiteral("快速定位"));
    SpeedButton1->setStatusTip(QStringLiteral("快速定位"));
    auto* locateLayout = dbui::quickLocateGrid(locateBox, ComboBox1, search, SpeedButton1);
    locateLayout->setContentsMargins(6, 4, 6, 6);
    // The people a pinyin finds, when there are several: picking one moves the list to them.
    Matches = new records::MatchList(locateBox);
    Matches->setObjectName(QStringLiteral("Matches"));
    Matches->setAccessibleName(QStringLiteral("拼音相符的人员"));
    Matches->setMaximumHeight(110);
    // The list stays hidden until a pinyin search finds more than one person.
    Matches->hide();
    locateLayout->addWidget(Matches, 2, 0, 1, 3);
    // Making a row current moves the employee list to that match.
    connect(Matches, &records::MatchList::currentRowChanged, this, [this](int row) { showMatch(row); });

    auto* categoryLabel = new QLabel(QStringLiteral("员工类别"), this);
    auto* category = new CloseUpComboBox(this);
    LBCB = category;
    LBCB->setObjectName(QStringLiteral("LBCB"));
    LBCB->setEditable(true);
    LBCB->addItems({QStringLiteral("---请选择类别---"), QStringLiteral("全部显示"),
                    QStringLiteral("显示离职"), QStringLiteral("显示试用"), QStringLiteral("显示在职"),
                    QStringLiteral("未填类别")});
    categoryLabel->setBuddy(LBCB);
    category->closedUp = [this] { LBCBCloseUp(); };
    // A pick from the list closes it before the picked item becomes current, so hear the pick too.
    connect(category, &QComboBox::activated, this, [this] { LBCBCloseUp(); });

    dbtree = new TDeptTreeView(TDeptTreeView::Flavour::RecordsCentre, this);
    dbtree->setToolTip(QStringLiteral("树形中只显示当前部门人员信息"));
    dbtree->setAccessibleName(QStringLiteral("部门"));

    auto* left = new QVBoxLayout;
    left->addWidget(locateBox);
    auto* categoryRow = new QHBoxLayout;
    categoryRow->addWidget(categoryLabel);
    categoryRow->addWidget(LBCB, 1);
    left->addLayout(categoryRow);
    left->addWidget(dbtree, 1);
    auto* leftWidget = new QWidget(this);
    leftWidget->setLayout(left);
    left->setContentsMargins(0, 0, 0, 0);
    leftWidget->setFixedWidth(210);

    // Right: the employee list
    DBGrid1 = new dbui::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("员工列表"));
    // The grid shows the rows of DM's File_DataSource1.
    DBGrid1->setDataSource(&DM->File_DataSource1);
    QList<dbui::DatasetModel::Column> columns;
    for (const QString& f : kGridFields)
        columns << dbui::DatasetModel::Column{f, f, 0};
    DBGrid1->setColumns(columns);
    // This is the working copy of the titles; sort marks are added to and removed from it.
    columnTitles_ = kGridFields;
    // Titles belong to the grid's columns and outlive every re-reading of the list.
    connect(DBGrid1->datasetModel(), &QAbstractItemModel::modelReset, this, [this] {
        for (int i = 0; i < columnTitles_.size(); ++i)
            DBGrid1->datasetModel()->setHeaderTitle(i, columnTitles_[i]);
    });
    DBGrid1->setReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    QPalette pal = DBGrid1->palette();
    pal.setColor(QPalette::Text, Qt::blue);
    DBGrid1->setPalette(pal);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);

    PpmdbGrid = new QMenu(this);
    PpmdbGrid->setObjectName(QStringLiteral("PpmdbGrid"));
    auto menuItem = [this](const char* name, const QString& caption) {
        QAction* a = PpmdbGrid->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    pminfo = menuItem("pminfo", QStringLiteral("&N.新增员工信息"));
    pmedit = menuItem("pmedit", QStringLiteral("&E.修改员工信息"));
    PpmdbGrid->addSeparator();
    pmdel = menuItem("pmdel", QStringLiteral("&D.删除"));
    pmRef = menuItem("pmRef", QStringLiteral("&R.刷新"));
    PpmdbGrid->addSeparator();
    pmprint = menuItem("pmprint", QStringLiteral("&P.打印"));
    pmprint->setStatusTip(QStringLiteral("打印员工信息"));
    pmprint->setToolTip(QStringLiteral("打印员工信息"));

    auto* body = new QHBoxLayout;
    body->setContentsMargins(4, 0, 4, 4);
    body->addWidget(leftWidget);
    body->addWidget(DBGrid1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(ToolBar1);
    layout->addLayout(body, 1);

    // Events
    for (QAction* a : {ToolButton1, pminfo})
        connect(a, &QAction::triggered, this,
                [this] { guard(this, &TDatainputs_Form::addEmployeeToDepartment); });
    for (QAction* a : {ToolButton7, pmedit})
        connect(a, &QAction::triggered, this, [this] { guard(this, &TDatainputs_Form::pmeditClick); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { guard(this, &TDatainputs_Form::pmeditClick); });
    for (QAction* a : {ToolButton3, pmRef})
        connect(a, &QAction::triggered, this, [this] { guard(this, &TDatainputs_Form::pmRefClick); });
    for (QAction* a : {ToolButton2, pmdel})
        connect(a, &QAction::triggered, this, [this] { guard(this, &TDatainputs_Form::pmdelClick); });
    for (QAction* a : {TBprint, pmprint})
        connect(a, &QAction::triggered, this, [this] { guard(this, &TDatainputs_Form::pmprintClick); });
    // Exit closes the window directly, without the guard.
    connect(ToolButton5, &QAction::triggered, this, &QWidget::close);
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { guard(this, &TDatainputs_Form::locateTyped); });
    connect(search, &QLineEdit::returnPressed, this, [this] { guard(this, &TDatainputs_Form::locateTyped); });
    // The clerk turned to the box: what a search compares is made while they type.
    connect(search, &QLineEdit::textEdited, this, [this] { records::prepareLocate(DM->File_Query1, this); });
    // The filter also prepares the search when the box gains focus, not only when it is edited.
    search->installEventFilter(this);
    connect(DBGrid1, &dbui::DBGrid::titleClicked, this,
            [this](int column) { ui::guarded([this, column] { sortByColumn(column); }); });
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PpmdbGrid->popup(DBGrid1->viewport()->mapToGlobal(pos)); });
    connect(dbtree, &TDeptTreeView::dbtreeClick, this,
            [this] { guard(this, &TDatainputs_Form::dbtreeClick); });
    ToolBar1->setAccessibleName(QStringLiteral("档案中心工具栏"));
    dbui::nameFieldsFromLabels(this);

    // Runs last because it loads the tree, which must already exist.
    ui::guarded([this] { FormCreate(); });
}

TDatainputs_Form::~TDatainputs_Form() {
    if (Datainputs_Form == this) Datainputs_Form = nullptr;
    // The children are hidden while the window is taken down, and a hidden category list would
    // call back into a window that is no longer whole.
    static_cast<CloseUpComboBox*>(LBCB)->closedUp = nullptr;
}

void TDatainputs_Form::FormCreate() {
    // Clears the global empty-name flag, connects the data directory, and reopens QryTmp so the
    // tree reads the current nodes before the root nodes load.
    NodeNameEmpty = false;
    data::connectDataDirectory();
    DMdatatree->QryTmp.close();
    DMdatatree->QryTmp.open();
    dbtree->LoadRootNodes();
}

void TDatainputs_Form::showEvent(QShowEvent* e) {
    MdiChildForm::showEvent(e);
    // The sub-window frame is set once, on the first show, when the MDI sub-window exists as
    // parent.
    if (!framed_) {
        framed_ = true;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            // Fixed single border: system menu and minimise only.
            sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
            sub->adjustSize();
            // The sub-window is sized to its content and then fixed at that size.
            sub->setFixedSize(sub->size());
            PlaceChildForm(this);
        }
    }
    // Only shows the application causes reset the category; spontaneous ones from the window
    // system do not.
    if (!e->spontaneous()) FormShow();
}

void TDatainputs_Form::FormShow() {
    // CategoryMode and the box are both set to 4 without re-reading the list; setCurrentIndex does
    // not fire the close-up handlers.
    CategoryMode = kShownMode;
    // The box names the filter in force, so that nobody takes the in-service list for everyone.
    LBCB->setCurrentIndex(kShownMode);
}

void TDatainputs_Form::LBCBCloseUp() {
    const int before = CategoryMode;
    // For example, going from 4 to "全部显示" (index 1) re-lists the selected department, while
    // closing the list on the same item does nothing.
    CategoryMode = LBCB->currentIndex();
    // The chosen category shows at once for the department selected in the tree.
    if (CategoryMode != before) dbtreeClick();
}

void TDatainputs_Form::runList(const QString& statement) {
    db::Query& q = DM->File_Query1;
    q.close();
    q.sql().clear();
    // A new list starts unsorted: sort_ keeps the base statement, no field, and descending.
    sort_ = {statement, QString(), false};
    q.setSql(statement);
    q.open();
}

void TDatainputs_Form::dbtreeClick() {
    QTreeWidgetItem* node = dbtree->selectedNode();
    // An item without a node record lists nothing.
    if (!TDeptTreeView::hasRecord(node)) return;
    db::Query& rows = DMdatatree->QryTmp;
    // QryTmp is reopened if it was closed, so locate has rows to search.
    if (!rows.isActive()) rows.open();
    // By number rather than label, so that two departments of one name stay apart.
    if (!rows.locate(QStringLiteral("nodeid"), TDeptTreeView::record(node).nodeid)) return;
    const QString n = rows.fieldByName(QStringLiteral("nodeid")).asString();
    const QString d = rows.fieldByName(QStringLiteral("nodename")).asString();
    const QString statement = records::categoryStatement(CategoryMode, n, d);
    // An empty statement leaves the current list as it is.
    if (statement.isEmpty()) return;
    runList(statement);
}

void TDatainputs_Form::setColumnTitle(int column, const QString& title) {
    // An out-of-range column is ignored.
    if (column < 0 || column >= columnTitles_.size()) return;
    columnTitles_[column] = title;
    DBGrid1->datasetModel()->setHeaderTitle(column, title);
}

void TDatainputs_Form::sortByColumn(int column) {
    dbui::DatasetModel* model = DBGrid1->datasetModel();
    // Only one title carries a mark. Titles before it are reset to their field names, the marked
    // one loses its last character, and the loop stops. For example, with "性别▲" at column 2,
    // columns 0 and 1 are reset and column 2 becomes "性别".
    for (int i = 0; i < columnTitles_.size(); ++i) {
        const QString title = columnTitles_[i];
        if (title.endsWith(kAscMark) || title.endsWith(kDescMark)) {
            setColumnTitle(i, title.left(title.size() - 1));
            break;
        }
        setColumnTitle(i, kGridFields[i]);
    }
    // A column outside the grid fields only clears the marks.
    if (column < 0 || column >= kGridFields.size()) return;
    // The field comes from the model, not from the title, which may still carry a mark.
    const QString field = model->fieldOfColumn(column);

    db::Query& q = DM->File_Query1;
    const QString statement = records::sortStatement(q.sqlText(), field, sort_);
    // With no statement the list stays as it is, its marks already cleared.
    if (statement.isEmpty()) return;
    // The mark follows sort_.ascending as it stands after sortStatement.
    setColumnTitle(column, field + (sort_.ascending ? kAscMark : kDescMark));
    q.close();
    q.sql().clear();
    q.setSql(statement);
    q.open();
}

void TDatainputs_Form::locateTyped() {
    // Earlier matches are emptied and hidden before each search.
    Matches->setMatches({});
    Matches->hide();
    // On a hit, the search box is cleared and the grid follows the query's cursor.
    if (records::quickLocate(DM->File_Query1, ComboBox1->currentText(), search->text())) {
        search->clear();
        DBGrid1->syncToCursor();
        return;
    }
    // Not a value of the field: letters may be the pinyin of a name.
    const QList<records::NameMatch> found = records::pinyinLocate(DM->File_Query1, search->text());
    if (!found.isEmpty()) {
        Matches->setMatches(found);
        Matches->setToolTip(QStringLiteral("拼音相符 %1 人").arg(found.size()));
        // A single match keeps the list hidden, but making row 0 current still moves the list to
        // that person through currentRowChanged.
        Matches->setVisible(found.size() > 1);
        Matches->setCurrentRow(0);
        return;
    }
    // Reached only when neither a field value nor a pinyin matched.
    Dialogs::message(this, QStringLiteral("错误"), QStringLiteral("数据库，不存在此记录!"),
                     Dialogs::Icon::Error);
}

bool TDatainputs_Form::eventFilter(QObject* watched, QEvent* e) {
    if (watched == search && e->type() == QEvent::FocusIn) records::prepareLocate(DM->File_Query1, this);
    return MdiChildForm::eventFilter(watched, e);
}

void TDatainputs_Form::showMatch(int row) {
    // A row outside the matches is ignored.
    if (row < 0 || row >= Matches->count()) return;
    if (records::showMatch(DM->File_Query1, Matches->matches()[row])) DBGrid1->syncToCursor();
}

void TDatainputs_Form::addEmployeeToDepartment() {
    QTreeWidgetItem* node = dbtree->selectedNode();
    if (!TDeptTreeView::hasRecord(node)) return;
    db::Query& rows = DMdatatree->QryTmp;
    if (!rows.isActive()) rows.open();
    // The department is located by number in QryTmp, so its parent, number and name come from the
    // stored row.
    if (!rows.locate(QStringLiteral("nodeid"), TDeptTreeView::record(node).nodeid)) return;
    const QString parentid = rows.fieldByName(QStringLiteral("parentid")).asString();
    const QString nodeid = rows.fieldByName(QStringLiteral("nodeid")).asString();
    const QString nodename = rows.fieldByName(QStringLiteral("nodename")).asString();

    db::Table& t = DM->File_Table1;
    t.append();
    // The new row is marked new before the record form opens; pmeditClick sets 0 for an existing
    // one.
    IsNewRecord = 1;
    t.fieldByName(QStringLiteral("parentid")).setAsString(parentid);
    t.fieldByName(QStringLiteral("nodeid")).setAsString(nodeid);
    t.fieldByName(QStringLiteral("隶属部门")).setAsString(nodename);
    if (!records::openRecordForm) {
        // The appended row is dropped before throwing, so the table is not left in insert state.
        t.cancel();
        throw db::SqlError(QStringLiteral("员工记录窗口不可用"));
    }
    records::openRecordForm(this);
}

// Puts File_Table1 on the employee of the list's current row; false when the list has none.
bool TDatainputs_Form::moveTableToListedEmployee() {
    db::Query& q = DM->File_Query1;
    if (!q.isActive() || q.isEmpty()) return false;
    const QString number = q.fieldByName(QStringLiteral("员工编号")).asString();
    // False when no table row carries the listed number.
    return DM->File_Table1.locate(QStringLiteral("员工编号"), number);
}

void TDatainputs_Form::pmeditClick() {
    // With no listed employee nothing opens: the form would show whichever record the table stood on.
    db::Query& q = DM->File_Query1;
    if (!q.isActive() || q.isEmpty()) return;
    if (!moveTableToListedEmployee()) {
        // The number is read before refresh, which can move the list's current row.
        const QString number = q.fieldByName(QStringLiteral("员工编号")).asString();
        q.refresh();
        Dialogs::message(
            this, QStringLiteral("提示"),
            QStringLiteral("没有找到员工“%1”的档案，它可能已被其他用户删除或改了编号。列表已重新读出。")
                .arg(number));
        return;
    }
    db::Table& t = DM->File_Table1;
    // The table is put into edit state before the form opens on it.
    t.edit();
    IsNewRecord = 0;
    if (!records::openRecordForm) throw db::SqlError(QStringLiteral("员工记录窗口不可用"));
    QWidget* form = records::openRecordForm(this);
    db::Field& kind = t.fieldByName(QStringLiteral("职位类别"));
    bool ok = true;
    const QString text = kind.asString().trimmed();
    // A blank 职位类别 gives view 0 and "1" gives 1. A value such as "5" or "abc" sets no view.
    const int view = text.isEmpty() ? 0 : text.toInt(&ok);
    if (ok && view >= 0 && view <= 2 && records::setCategoryView) records::setCategoryView(form, view);
}

void TDatainputs_Form::pmRefClick() {
    // Refresh only when the list is open.
    if (DM->File_Query1.isActive()) DM->File_Query1.refresh();
}

void TDatainputs_Form::pmdelClick() {
    db::Query& q = DM->File_Query1;
    if (!q.isActive() || q.isEmpty()) return;
    db::Database& db = data::database();
    const QString number = q.fieldByName(QStringLiteral("员工编号")).asString();
    // Counted before the question so that the question can say how many sub-records go too; the
    // count is 0 when the number is blank or shared.
    const int dependents = records::employeeDependents(db, number);
    QString question = QStringLiteral("确定删除此记录吗？");
    if (dependents > 0)
        question +=
            QStringLiteral("\n该员工的 %1 条子记录（工作简历、调动、证件等）将一并删除。").arg(dependents);
    if (!Dialogs::question(this, QStringLiteral("提示"), question)) return;
    // The list is checked again after the modal question, since it may have been re-read in the
    // meantime.
    if (!q.isActive() || q.isEmpty() || q.fieldByName(QStringLiteral("员工编号")).asString() != number) {
        // The list was read again while the question was open and the employee is no longer there.
        Dialogs::message(
            this, QStringLiteral("提示"),
            QStringLiteral("员工“%1”的记录已被其他用户修改或删除，没有删除任何记录。").arg(number));
        return;
    }
    // The sub-records and the listed row are deleted inside one transaction, and commit runs only
    // after both deletes.
    db::Transaction tx(db);
    records::deleteEmployeeDependents(db, number);
    q.remove();
    tx.commit();
    DM->noteEmployeesChanged();
    // The employee table must not go on offering the deleted row.
    if (DM->File_Table1.isActive() && !DM->File_Table1.isEditing()) DM->File_Table1.refresh();
}

void TDatainputs_Form::pmprintClick() {
    db::Table& t = DM->File_Table1;
    if (t.isActive() && t.isEditing()) {
        // The table cannot move without saving the record being edited: the card prints that
        // employee as stored, and another one once the edit is saved or dropped.
        db::Query& q = DM->File_Query1;
        if (!q.isActive() || q.isEmpty()) return;
        const QString number = q.fieldByName(QStringLiteral("员工编号")).asString();
        const int column = t.fieldByName(QStringLiteral("员工编号")).index();
        // Printing goes ahead only when the edited row is already stored and its stored number
        // matches the listed employee. A new row, or an edit of another employee, only shows the
        // warning.
        if (t.state() == db::DatasetState::Insert ||
            t.storedValue(t.currentRow(), column).toString() != number) {
            Dialogs::message(
                this, QStringLiteral("提示"),
                QStringLiteral("员工记录窗口中有尚未保存的修改。请先在该窗口中保存或退出，再打印这名员工。"),
                Dialogs::Icon::Warning);
            return;
        }
    } else if (!moveTableToListedEmployee()) {
        return;
    }
    // The template is printed once the table stands on the employee to print.
    exchange::printTemplate(QStringLiteral("File.frf"), this);
}
