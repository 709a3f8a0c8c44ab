/*
 * Runs the employee record window TData_Frm: a quick-locate column with a same-department list, a
 * header showing number, name and department, and nine tabs. bindAll ties the controls of the
 * first two tabs by field name to DM->File_DataSource2, and the records hooks fill the other
 * seven. Signals of that data source call recordMoved, which compares recordKey with loadedKey_
 * and reloads the sub-records, the colleagues list and the category view only when the record
 * really changed. The category view rebinds DBLb and two date boxes among the 在职, 离职 and 试用 rows
 * of categoryRow. Saving runs passesSaveChecks, then postOrResolve for conflicts with other
 * clerks, then closeForm; the opened_ snapshot decides whether 退出 asks before discarding.
 */
#include "records/dataform.h"

#include "data/datamodules.h"
#include "platform/image/picture.h"
#include "platform/text/listfile.h"
#include "platform/ui/accessnames.h"
#include "platform/ui/application.h"
#include "platform/ui/conflictdialog.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formlayout.h"
#include "records/centrestatements.h"
#include "records/employeerules.h"
#include "records/idnumber.h"
#include "records/lookupboxes.h"
#include "records/subrecordpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Points at the one open record form; registerRecordForm passes it to ShowChildForm, and QPointer
// makes it null once the form is destroyed.
QPointer<TData_Frm> Data_Frm;

namespace {

// Title of every error box shown through errorMessage.
const QString kTitleError = QStringLiteral("错误");

// One category view: field is what DBLb is bound to, list is the file its items come from, label10
// and label11 are the texts of Label10 and Label11, and the two dates are the fields of DBLBDHEQ
// and DBLZRQ.
struct CategoryRow {
    QString item, field, list, label10, label11, firstDate, secondDate;
};

// Rows 0, 1 and 2 are the 在职, 离职 and 试用 views. qBound clamps the index, so a stray -1 yields row 0
// and 5 yields row 2 instead of reading past the array.
const CategoryRow& categoryRow(int n) {
    static const CategoryRow rows[3] = {
        {QStringLiteral("在职类别"), QStringLiteral("在职类别"), QStringLiteral("Zzlb.txt"),
         QStringLiteral("入本单位日期"), QStringLiteral("离职日期"), QStringLiteral("入本单位日期"),
         QStringLiteral("离职日期")},
        {QStringLiteral("离职类别"), QStringLiteral("离职类别"), QStringLiteral("Lzlb.txt"),
         QStringLiteral("入本单位日期"), QStringLiteral("离职日期"), QStringLiteral("入本单位日期"),
         QStringLiteral("离职日期")},
        {QStringLiteral("试用类别"), QStringLiteral("试用类别"), QStringLiteral("Sylb.txt"),
         QStringLiteral("开始试用日期"), QStringLiteral("终止试用日期"), QStringLiteral("开始试用日期"),
         QStringLiteral("终止试用日期")},
    };
    return rows[qBound(0, n, 2)];
}

// Every read and write of the employee record in this file goes through DM->File_Table1 here,
// except recordKey, which names the table directly.
db::Table& fileTable() {
    return DM->File_Table1;
}

// All error boxes share this title and the error icon.
void errorMessage(QWidget* parent, const QString& text) {
    Dialogs::message(parent, kTitleError, text, Dialogs::Icon::Error);
}

// Years of service from a date text up to records::today(); the calendar handlers treat an empty
// result as nothing to write.
QString serviceYears(const QString& dateText) {
    return records::serviceYears(dateText, records::today());
}

// Sets the object name and returns the same pointer, so a widget is created and named in one
// expression.
template <class W> W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

// ---- building the window

TData_Frm::TData_Frm(QWidget* owner) : MdiChildForm(owner) {
    setObjectName(QStringLiteral("Data_Frm"));
    setWindowTitle(QStringLiteral("员工记录"));
    // No maximise button, since setFixedSize at the end of the constructor gives the form one
    // size.
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(4);
    auto* left = new QWidget(this);
    left->setFixedWidth(206); // room for the list's two 100-pixel columns
    buildLeftColumn(left);
    outer->addWidget(left);

    auto* right = new QVBoxLayout;
    right->setSpacing(3);
    outer->addLayout(right, 1);

    auto* current = new QGroupBox(QStringLiteral("当前记录"), this);
    auto* cur = new QHBoxLayout(current);
    cur->setContentsMargins(6, 2, 6, 4);
    // bindAll binds these three to 员工编号, 姓名 and 隶属部门, so the header follows the record whichever
    // tab is showing.
    DBBH = named(new dbui::DBEdit(current), "DBBH");
    DBXM = named(new dbui::DBEdit(current), "DBXM");
    DBLSBM1 = named(new dbui::DBEdit(current), "DBLSBM1");
    const QList<QPair<QString, QWidget*>> heads = {{QStringLiteral("员工编号"), DBBH},
                                                   {QStringLiteral("姓名"), DBXM},
                                                   {QStringLiteral("隶属部门"), DBLSBM1}};
    // Only the edits get stretch factor 1, so extra width goes to them and the labels keep their
    // size.
    for (const auto& h : heads) {
        auto* l = new QLabel(h.first, current);
        l->setBuddy(h.second);
        cur->addWidget(l);
        cur->addWidget(h.second, 1);
    }
    right->addWidget(current);

    PageControl1 = named(new QTabWidget(this), "PageControl1");
    // Nine tabs have to fit the fixed window without scroll arrows.
    PageControl1->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 4px 5px; }"));
    TabSheet1 = named(buildBasicTab(), "TabSheet1");
    TabSheet2 = named(buildExtraTab(), "TabSheet2");
    PageControl1->addTab(TabSheet1, QStringLiteral("基本档案"));
    PageControl1->addTab(TabSheet2, QStringLiteral("补充信息"));
    // Tabs 3 to 9 start as empty pages. Index i becomes TabSheet(i+3), so i = 0 is TabSheet3 工作简历
    // and i = 6 is TabSheet9 职务变更; records::buildSubRecordTabs fills them when it is set.
    QWidget** subTabs[] = {&TabSheet3, &TabSheet4, &TabSheet5, &TabSheet6,
                           &TabSheet7, &TabSheet8, &TabSheet9};
    const char* subTitles[] = {"工作简历", "社会关系", "培训记录", "奖惩管理",
                               "考评记录", "部门调动", "职务变更"};
    for (int i = 0; i < 7; ++i) {
        *subTabs[i] = new QWidget(PageControl1);
        (*subTabs[i])->setObjectName(QStringLiteral("TabSheet%1").arg(i + 3));
        PageControl1->addTab(*subTabs[i], QString::fromUtf8(subTitles[i]));
    }
    right->addWidget(PageControl1, 1);

    auto* panel = new QHBoxLayout;
    panel->addStretch(1);
    // SavBtn and CalBtn sit at the right after a stretch; their clicks lead to saveAndClose and
    // cancelAndClose.
    SavBtn = named(new QPushButton(QStringLiteral("保存"), this), "SavBtn");
    SavBtn->setToolTip(QStringLiteral("保存新增记录"));
    CalBtn = named(new QPushButton(QStringLiteral("退出"), this), "CalBtn");
    CalBtn->setToolTip(QStringLiteral("退出本模块"));
    panel->addWidget(SavBtn);
    panel->addWidget(CalBtn);
    right->addLayout(panel);

    // Both run after the tabs are built, because they reach DBLb, Label10, Label11 and the date
    // boxes through their pointers; designArrangement then leaves the category view unpicked.
    bindAll();
    designArrangement();

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { ui::guarded([this] { locateEmployee(); }); });
    connect(search, &QLineEdit::returnPressed, this, [this] { ui::guarded([this] { locateEmployee(); }); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { ui::guarded([this] { checkIdNumber(); }); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { ui::guarded([this] { listColleagues(); }); });
    // activated fires only on the clerk's own pick. SetCategoryView's setCurrentIndex therefore
    // never reaches chooseCategory and never writes 职位类别.
    connect(ComboBox2, QOverload<int>::of(&QComboBox::activated), this,
            [this](int n) { ui::guarded([this, n] { chooseCategory(n); }); });
    connect(I1, &QAction::triggered, this, [this] { ui::guarded([this] { choosePhoto(); }); });
    connect(Test, &QAction::triggered, this, [this] { ui::guarded([this] { chooseJpegPhoto(); }); });
    connect(N2, &QAction::triggered, this, [this] { ui::guarded([this] { clearPhoto(); }); });
    connect(SavBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { saveAndClose(); }); });
    connect(CalBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { cancelAndClose(); }); });
    // Each date box is paired with its handler as a member pointer. The loop captures the handler
    // by value, so every lambda keeps its own.
    const QList<QPair<dbui::DBDateEdit*, void (TData_Frm::*)()>> dates = {
        {DBCSNL, &TData_Frm::DateTimeCSNLCloseUp},     {DBHSGZ, &TData_Frm::DateTimeHSGZCloseUp},
        {DBLBDHEQ, &TData_Frm::DateTimeLBDHEQCloseUp}, {DBLZRQ, &TData_Frm::DateTimeLZRQCloseUp},
        {DBHTQDRQ, &TData_Frm::DateTimeHTQDRQCloseUp}, {DBHTZZRQ, &TData_Frm::DateTimeHTZZRQCloseUp}};
    for (const auto& d : dates) {
        auto handler = d.second;
        connect(d.first, &dbui::DBDateEdit::datePicked, this,
                [this, handler] { ui::guarded([this, handler] { (this->*handler)(); }); });
    }
    // A date typed into a box counts as a pick once the box is left.
    for (const auto& d : dates) {
        // Only 何时工作 and 入本单位日期 have handlers that compute something; the other four are empty.
        if (d.first != DBHSGZ && d.first != DBLBDHEQ) continue;
        QLineEdit* edit = d.first->lineEdit();
        // One flag per box, shared by its two lambdas. textEdited fires only for typing, so
        // leaving a box that was not typed into does not run the handler again after a calendar
        // pick; the flag is cleared before the handler runs.
        auto typed = std::make_shared<bool>(false);
        connect(edit, &QLineEdit::textEdited, this, [typed] { *typed = true; });
        auto handler = d.second;
        connect(edit, &QLineEdit::editingFinished, this, [this, handler, typed] {
            if (!*typed) return;
            *typed = false;
            ui::guarded([this, handler] { (this->*handler)(); });
        });
    }

    // Both a record change and a layout change lead to recordMoved, which reloads only when
    // recordKey differs from loadedKey_.
    db::DataSource* src = &DM->File_DataSource2;
    connect(src, &db::DataSource::recordChanged, this, &TData_Frm::recordMoved);
    connect(src, &db::DataSource::layoutChanged, this, &TData_Frm::recordMoved);
    connect(src, &db::DataSource::stateChanged, this, [this] {
        // A new employee that was just posted is still the same employee.
        db::Table& t = fileTable();
        // After a post, recordKey turns from "new" into "row:" plus the rowid. Adopting it while
        // the table browses on the same insert row that was loaded stops recordMoved from
        // reloading, which would clear the colleagues list and the opened snapshot.
        if (loadedKey_ == QLatin1String("new") && t.state() == db::DatasetState::Browse &&
            t.currentRow() == loadedInsertRow_)
            loadedKey_ = recordKey();
    });

    // The hook may be unset, and tabs 3 to 9 then stay empty.
    if (records::buildSubRecordTabs) records::buildSubRecordTabs(*this);

    // FormCreate
    PageControl1->setCurrentWidget(TabSheet1);
    PageControl1->setAccessibleName(QStringLiteral("员工档案"));
    // showEvent fits the sub-window frame around this size on first show.
    setFixedSize(832, 486);
    dbui::nameFieldsFromLabels(this);
    // Placed here, and again in showEvent once the frame has its final fixed size.
    PlaceChildForm(this);
}

// Builds the 206-pixel left column: the quick-locate group on top, then the same-department
// button, then ListView1 taking the rest of the height.
void TData_Frm::buildLeftColumn(QWidget* host) {
    auto* col = new QVBoxLayout(host);
    col->setContentsMargins(0, 0, 0, 0);
    auto* group = new QGroupBox(QStringLiteral("快速定位"), host);
    ComboBox1 = named(new QComboBox(group), "ComboBox1");
    // Editable, so the clerk may type a field name; locateEmployee has requireConditionField
    // refuse a name the table lacks.
    ComboBox1->setEditable(true);
    ComboBox1->addItems({QStringLiteral("员工编号"), QStringLiteral("姓名"), QStringLiteral("出生年月"),
                         QStringLiteral("身份证号"), QStringLiteral("社保号"), QStringLiteral("电话")});
    search = named(new QLineEdit(group), "search");
    SpeedButton1 = named(new QToolButton(group), "SpeedButton1");
    SpeedButton1->setText(QStringLiteral("定位"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setToolTip(QStringLiteral("快速定位"));
    dbui::quickLocateGrid(group, ComboBox1, search, SpeedButton1)->setContentsMargins(6, 4, 6, 6);
    col->addWidget(group);

    SpeedButton3 = named(new QToolButton(host), "SpeedButton3");
    SpeedButton3->setText(QStringLiteral("显示本部门人员信息"));
    // Checkable as a state marker: listColleagues checks it when it fills ListView1, and
    // reloadForRecord unchecks it when it empties the list.
    SpeedButton3->setCheckable(true);
    SpeedButton3->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SpeedButton3->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    col->addWidget(SpeedButton3);

    // Filled only by listColleagues; nothing binds it to data.
    ListView1 = named(new QTreeWidget(host), "ListView1");
    ListView1->setAccessibleName(QStringLiteral("同部门员工"));
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels({QStringLiteral("员工编号"), QStringLiteral("员工姓名")});
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setColumnWidth(0, 100);
    ListView1->setColumnWidth(1, 100);
    col->addWidget(ListView1, 1);
}

namespace {
// Label-and-field pairs laid out in rows of three pairs.
class FieldGrid {
  public:
    // Installs its grid on host; labels are created with host as parent.
    explicit FieldGrid(QWidget* host) : host_(host), grid_(new QGridLayout(host)) {
        grid_->setContentsMargins(6, 6, 6, 6);
        grid_->setHorizontalSpacing(4);
        grid_->setVerticalSpacing(3);
    }
    QGridLayout* grid() const { return grid_; }
    // Puts `field` at (row, pair) spanning `pairs` pairs; `buddy` receives the label's focus.
    QLabel* add(int row, int pair, const QString& label, QWidget* field, int pairs = 1,
                QWidget* buddy = nullptr) {
        auto* l = new QLabel(label, host_);
        l->setBuddy(buddy ? buddy : field);
        // A memo whose height is still free, such as DBMBZ or DBMGNJL, gets its label at the top.
        // oneLineMemo fixes the height, which also sets the maximum, so the labels of those memos
        // stay centred.
        if (qobject_cast<QPlainTextEdit*>(field) && field->maximumHeight() == QWIDGETSIZE_MAX)
            l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Pair p puts the label in column 2p and the field from column 2p+1 across 2*pairs-1
        // columns. For example, pair 1 spanning 2 takes label column 2 and field columns 3 to 5.
        grid_->addWidget(l, row, pair * 2);
        grid_->addWidget(field, row, pair * 2 + 1, 1, pairs * 2 - 1);
        return l;
    }

  private:
    QWidget* host_;
    QGridLayout* grid_;
};

// A memo dressed as a single-line edit: no scroll bars and no wrapping, Tab leaves the box instead
// of inserting a tab, and the height is one line of the font plus 10 pixels.
dbui::DBMemo* oneLineMemo(QWidget* parent, const char* name) {
    auto* m = named(new dbui::DBMemo(parent), name);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setTabChangesFocus(true);
    m->setFixedHeight(QFontMetrics(m->font()).height() + 10);
    return m;
}

// A date box shows its whole "yyyy-MM-dd" text.
void widenDates(QWidget* tab) {
    // Reaches only the date boxes that exist under tab at that moment, so each build function
    // calls it last. The minimum width is the advance of "0000-00-00" plus 12 pixels.
    for (auto* d : tab->findChildren<dbui::DBDateEdit*>())
        d->lineEdit()->setMinimumWidth(d->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 12);
}

// Puts main and trailer side by side with zero margins; main takes all extra width and trailer
// keeps its size. Callers pass main to FieldGrid::add as buddy, so the label's focus goes to main
// rather than to the box.
QWidget* withTrailer(QWidget* parent, QWidget* main, QWidget* trailer) {
    auto* box = new QWidget(parent);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    h->addWidget(main, 1);
    h->addWidget(trailer);
    return box;
}
} // namespace

// The tab is created without a parent, and PageControl1->addTab in the constructor reparents it.
// Controls only get their layout here; bindAll attaches their data fields later.
QWidget* TData_Frm::buildBasicTab() {
    auto* tab = new QWidget;
    FieldGrid f(tab);
    // Items are set only when given; the combos made without items get none here.
    auto combo = [tab](const char* name, const QStringList& items = {}) {
        auto* c = named(new dbui::DBComboBox(tab), name);
        if (!items.isEmpty()) c->setItems(items);
        return c;
    };
    DBCXB = combo("DBCXB", {QStringLiteral("男"), QStringLiteral("女")});
    DBMZ = combo("DBMZ");
    DBGJ = combo("DBGJ");
    DBCSNL = named(new dbui::DBDateEdit(tab), "DBCSNL");
    DBHYZK = combo("DBHYZK");
    DBZZMM = combo("DBZZMM");
    DBHKXZ = combo("DBHKXZ", {QStringLiteral("非农业"), QStringLiteral("农业")});
    Edt_ID = named(new dbui::DBEdit(tab), "Edt_ID");
    SpeedButton2 = named(new QToolButton(tab), "SpeedButton2");
    SpeedButton2->setText(QStringLiteral("解析"));
    SpeedButton2->setToolTip(QStringLiteral("自动填写性别、出生年月、籍贯、户口；身份证号自动转成18位数"));
    DBMHK = oneLineMemo(tab, "DBMHK");
    DBMDZ = oneLineMemo(tab, "DBMDZ");
    DBDH = named(new dbui::DBEdit(tab), "DBDH");
    DBYB = named(new dbui::DBEdit(tab), "DBYB");
    DBDZYJ = named(new dbui::DBEdit(tab), "DBDZYJ");
    DBXL = combo("DBXL");
    DBZY = combo("DBZY");
    DBMBYYX = oneLineMemo(tab, "DBMBYYX");
    DBZH = combo("DBZH");
    DBZC = combo("DBZC");
    DBXZJB = combo("DBXZJB");
    DBDLSB = combo("DBDLSB");
    DBHHHZ = combo("DBHHHZ");
    DBHHSB = combo("DBHHSB");
    DBHSGZ = named(new dbui::DBDateEdit(tab), "DBHSGZ");
    DBEGL = named(new dbui::DBEdit(tab), "DBEGL");
    // 计算工龄 starts ticked, so a pick in 何时工作 fills 工龄 straight away.
    CheckBox1 = named(new QCheckBox(QStringLiteral("计算工龄"), tab), "CheckBox1");
    CheckBox1->setChecked(true);
    DBEGL->setMinimumWidth(44);
    ComboBox2 = named(new QComboBox(tab), "ComboBox2");
    ComboBox2->addItems({QStringLiteral("在职类别"), QStringLiteral("离职类别"), QStringLiteral("试用类别")});
    // ComboBox2 is bound to no field and starts with nothing picked. SetCategoryView sets its
    // index and designArrangement clears it.
    ComboBox2->setCurrentIndex(-1);
    ComboBox2->setStyleSheet(QStringLiteral("QComboBox { background-color: #FFD7C4; }"));
    DBLb = combo("DBLb");
    DBMTC = oneLineMemo(tab, "DBMTC");
    DBMBZ = named(new dbui::DBMemo(tab), "DBMBZ");
    DBMBZ->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBMBZ->setTabChangesFocus(true);

    DBImage1 = named(new dbui::DBImage(tab), "DBImage1");
    DBImage1->setAccessibleName(QStringLiteral("照片"));
    DBImage1->setFixedSize(104, 129);
    DBImage1->setToolTip(QStringLiteral("请单击右键进行操作"));
    // The menu opens at the click point, mapped from DBImage1 to screen coordinates by the
    // customContextMenuRequested connection below.
    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    I1 = named(PopupMenu1->addAction(QStringLiteral("&I.导入照片")), "I1");
    Test = named(PopupMenu1->addAction(QStringLiteral("&J.导入Jpg")), "Test");
    N2 = named(PopupMenu1->addAction(QStringLiteral("&D.删除照片")), "N2");
    N2->setToolTip(QStringLiteral("删除照片"));
    DBImage1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBImage1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBImage1->mapToGlobal(p)); });

    f.add(0, 0, QStringLiteral("性别"), DBCXB);
    f.add(0, 1, QStringLiteral("民族"), DBMZ);
    f.add(0, 2, QStringLiteral("籍贯"), DBGJ);
    f.add(1, 0, QStringLiteral("出生年月"), DBCSNL);
    f.add(1, 1, QStringLiteral("婚姻状况"), DBHYZK);
    f.add(1, 2, QStringLiteral("政治面貌"), DBZZMM);
    f.add(2, 0, QStringLiteral("户口性质"), DBHKXZ);
    // 身份证号 spans two pairs, with the 解析 button after the edit; the label's focus goes to Edt_ID.
    f.add(2, 1, QStringLiteral("身份证号"), withTrailer(tab, Edt_ID, SpeedButton2), 2, Edt_ID);
    f.add(3, 0, QStringLiteral("户口"), DBMHK, 3);
    f.add(4, 0, QStringLiteral("地址"), DBMDZ, 3);
    f.add(5, 0, QStringLiteral("电话"), DBDH);
    f.add(5, 1, QStringLiteral("邮编"), DBYB);
    f.add(5, 2, QStringLiteral("电子邮件"), DBDZYJ);
    f.add(6, 0, QStringLiteral("学历"), DBXL);
    f.add(6, 1, QStringLiteral("专业"), DBZY);
    f.add(6, 2, QStringLiteral("毕业院校"), DBMBYYX);
    f.add(7, 0, QStringLiteral("职务"), DBZH);
    f.add(7, 1, QStringLiteral("职称"), DBZC);
    f.add(7, 2, QStringLiteral("行政级别"), DBXZJB);
    f.add(8, 0, QStringLiteral("电脑水平"), DBDLSB);
    f.add(8, 1, QStringLiteral("外语语种"), DBHHHZ);
    f.add(8, 2, QStringLiteral("外语水平"), DBHHSB);
    f.add(9, 0, QStringLiteral("何时工作"), DBHSGZ);
    f.add(9, 1, QStringLiteral("工龄(年)"), withTrailer(tab, DBEGL, CheckBox1), 1, DBEGL);
    auto* category = withTrailer(tab, ComboBox2, DBLb);
    // The fixed width keeps the picker narrow, so DBLb takes the rest of the span.
    ComboBox2->setFixedWidth(84);
    f.add(9, 2, QStringLiteral("类别"), category, 2, ComboBox2);
    f.add(10, 0, QStringLiteral("特长"), DBMTC, 4);
    f.add(11, 0, QStringLiteral("备注"), DBMBZ, 4);
    // The photo sits in column 7, rows 0 to 4, which no pair in those rows reaches. 特长 and 备注 span
    // four pairs (label column 0, field columns 1 to 7), so they run under it.
    f.grid()->addWidget(DBImage1, 0, 7, 5, 1, Qt::AlignTop | Qt::AlignHCenter);
    // Only the field columns 1, 3 and 5 stretch, so labels keep their width when the tab grows.
    for (int c : {1, 3, 5})
        f.grid()->setColumnStretch(c, 1);
    // The 备注 row takes the spare height.
    f.grid()->setRowStretch(11, 1);
    widenDates(tab);
    return tab;
}

QWidget* TData_Frm::buildExtraTab() {
    auto* tab = new QWidget;
    FieldGrid f(tab);
    auto edit = [tab](const char* name) { return named(new dbui::DBEdit(tab), name); };
    DBLBDHEQ = named(new dbui::DBDateEdit(tab), "DBLBDHEQ");
    DBEDHGL = edit("DBEDHGL");
    // Ticked by default, like 计算工龄.
    CheckBox2 = named(new QCheckBox(QStringLiteral("自动计算单位工龄"), tab), "CheckBox2");
    CheckBox2->setChecked(true);
    DBEDHGL->setMinimumWidth(44);
    DBLZRQ = named(new dbui::DBDateEdit(tab), "DBLZRQ");
    DBHTQDRQ = named(new dbui::DBDateEdit(tab), "DBHTQDRQ");
    DBHTZZRQ = named(new dbui::DBDateEdit(tab), "DBHTZZRQ");
    DBSBH = edit("DBSBH");
    DBJYZH = edit("DBJYZH");
    DBYBZH = edit("DBYBZH");
    DBZZZH = edit("DBZZZH");
    DBYHMC = named(new dbui::DBComboBox(tab), "DBYHMC");
    DBYHKH = edit("DBYHKH");
    DBGZDJ = named(new dbui::DBComboBox(tab), "DBGZDJ");
    DBXX = edit("DBXX");
    DBSG = edit("DBSG");
    DBTZ = edit("DBTZ");
    DBSL = edit("DBSL");
    DBZZ = edit("DBZZ");
    DBHZ = edit("DBHZ");
    DBMGNJL = named(new dbui::DBMemo(tab), "DBMGNJL");
    DBMGNJL->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBMGNJL->setTabChangesFocus(true);

    // Label10 and Label11 are kept because applyCategoryRow and designArrangement rewrite their
    // texts with the category.
    Label10 = named(f.add(0, 0, QStringLiteral("入本单位日期"), DBLBDHEQ), "Label10");
    f.add(0, 1, QStringLiteral("本单位工龄(年)"), withTrailer(tab, DBEDHGL, CheckBox2), 1, DBEDHGL);
    Label11 = named(f.add(0, 2, QStringLiteral("离职日期"), DBLZRQ), "Label11");
    f.add(1, 0, QStringLiteral("合同签定日期"), DBHTQDRQ);
    f.add(1, 1, QStringLiteral("合同终止日期"), DBHTZZRQ);
    f.add(1, 2, QStringLiteral("社保证号"), DBSBH);
    f.add(2, 0, QStringLiteral("就业证号"), DBJYZH);
    f.add(2, 1, QStringLiteral("医保证号"), DBYBZH);
    f.add(2, 2, QStringLiteral("暂住证号"), DBZZZH);
    f.add(3, 0, QStringLiteral("银行名称"), DBYHMC);
    f.add(3, 1, QStringLiteral("银行卡号"), DBYHKH);
    f.add(3, 2, QStringLiteral("工资等级"), DBGZDJ);
    f.add(4, 0, QStringLiteral("血型"), DBXX);
    f.add(4, 1, QStringLiteral("身高"), DBSG);
    f.add(4, 2, QStringLiteral("体重"), DBTZ);
    f.add(5, 0, QStringLiteral("视力"), DBSL);
    f.add(5, 1, QStringLiteral("驾照"), DBZZ);
    f.add(5, 2, QStringLiteral("护照"), DBHZ);
    f.add(6, 0, QStringLiteral("个人简历"), DBMGNJL, 3);
    for (int c : {1, 3, 5})
        f.grid()->setColumnStretch(c, 1);
    // The 个人简历 row takes the spare height.
    f.grid()->setRowStretch(6, 1);
    widenDates(tab);
    return tab;
}

// Pairs each control with its field name and binds it to File_DataSource2. The cast chain is
// needed because each control class has its own setDataSource and setDataField, and a control of
// none of the five classes is passed over. DBLb, DBLBDHEQ and DBLZRQ get their first fields here,
// and the category view rebinds them later.
void TData_Frm::bindAll() {
    db::DataSource* src = &DM->File_DataSource2;
    const QList<QPair<QObject*, const char*>> binds = {{DBBH, "员工编号"},
                                                       {DBXM, "姓名"},
                                                       {DBLSBM1, "隶属部门"},
                                                       {DBCXB, "性别"},
                                                       {DBMZ, "民族"},
                                                       {DBGJ, "籍贯"},
                                                       {DBCSNL, "出生年月"},
                                                       {DBHYZK, "婚姻状况"},
                                                       {DBZZMM, "政治面貌"},
                                                       {DBHKXZ, "户口性质"},
                                                       {Edt_ID, "身份证号"},
                                                       {DBMHK, "户口"},
                                                       {DBMDZ, "地址"},
                                                       {DBDH, "电话"},
                                                       {DBYB, "邮编"},
                                                       {DBDZYJ, "电子邮件"},
                                                       {DBXL, "学历"},
                                                       {DBZY, "专业"},
                                                       {DBMBYYX, "毕业院校"},
                                                       {DBZH, "职务"},
                                                       {DBZC, "职称"},
                                                       {DBXZJB, "行政级别"},
                                                       {DBDLSB, "电脑水平"},
                                                       {DBHHHZ, "外语语种"},
                                                       {DBHHSB, "外语水平"},
                                                       {DBHSGZ, "何时工作"},
                                                       {DBEGL, "工龄"},
                                                       {DBLb, "在职类别"},
                                                       {DBMTC, "特长"},
                                                       {DBMBZ, "备注说明"},
                                                       {DBImage1, "照片"},
                                                       {DBLBDHEQ, "入本单位日期"},
                                                       {DBEDHGL, "本单位工龄"},
                                                       {DBLZRQ, "离职日期"},
                                                       {DBHTQDRQ, "合同签定日期"},
                                                       {DBHTZZRQ, "合同终止日期"},
                                                       {DBSBH, "社保号"},
                                                       {DBJYZH, "就业证号"},
                                                       {DBYBZH, "医保证号"},
                                                       {DBZZZH, "暂住证号"},
                                                       {DBYHMC, "银行名称"},
                                                       {DBYHKH, "银行卡号"},
                                                       {DBGZDJ, "工资等级"},
                                                       {DBXX, "血型"},
                                                       {DBSG, "身高"},
                                                       {DBTZ, "体重"},
                                                       {DBSL, "视力"},
                                                       {DBZZ, "驾照"},
                                                       {DBHZ, "护照"},
                                                       {DBMGNJL, "个人简历"}};
    // Field names are written as UTF-8 literals, so they are decoded with fromUtf8.
    for (const auto& b : binds) {
        const QString field = QString::fromUtf8(b.second);
        QObject* o = b.first;
        if (auto* e = qobject_cast<dbui::DBEdit*>(o))
            e->setDataSource(src), e->setDataField(field);
        else if (auto* c = qobject_cast<dbui::DBComboBox*>(o))
            c->setDataSource(src), c->setDataField(field);
        else if (auto* m = qobject_cast<dbui::DBMemo*>(o))
            m->setDataSource(src), m->setDataField(field);
        else if (auto* d = qobject_cast<dbui::DBDateEdit*>(o))
            d->setDataSource(src), d->setDataField(field);
        else if (auto* i = qobject_cast<dbui::DBImage*>(o))
            i->setDataSource(src), i->setDataField(field);
    }
}

// ---- showing

void TData_Frm::showEvent(QShowEvent* e) {
    MdiChildForm::showEvent(e);
    // Everything below runs only when firstShow() is true, so the frame flags, the size lock and
    // FormShow happen once.
    if (!firstShow()) return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        // Fixed size: system menu and minimise only.
        sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        // adjustSize fits the frame around the fixed-size form, and setFixedSize then locks the
        // frame at that size.
        sub->adjustSize();
        sub->setFixedSize(sub->size());
        PlaceChildForm(this);
    }
    // FormShow comes last, after the frame is sized and placed.
    ui::guarded([this] { FormShow(); });
}

// Takes the opened snapshot, the record key and the insert row first, so a later recordMoved on
// the same record does nothing. It then loads the lists and sub-records and shows the 在职 view when
// 入本单位日期 has text, without reading 职位类别 as reloadForRecord does.
void TData_Frm::FormShow() {
    rememberOpenedValues();
    loadedKey_ = recordKey();
    loadedInsertRow_ = fileTable().insertRow();
    LoadLookupLists();
    if (records::openSubRecords) records::openSubRecords(*this);
    ListView1->clear();
    db::Field* joined =
        fileTable().isActive() ? fileTable().findField(QStringLiteral("入本单位日期")) : nullptr;
    if (joined && !joined->asString().isEmpty()) SetCategoryView(0);
}

// The leading :: reaches the free function; an unqualified name would find this member, which
// takes no argument.
void TData_Frm::LoadLookupLists() {
    ::LoadLookupLists(this);
}

// ---- category view

void TData_Frm::loadCategoryList(int n) {
    // The items of DBLb for view n come from that row's list file, such as Sylb.txt for 试用.
    DBLb->setItems(text::readList(categoryRow(n).list));
}

// Shared by SetCategoryView and chooseCategory. Rows 0 and 1 keep the date boxes on 入本单位日期 and
// 离职日期. Only row 2 moves them to 开始试用日期 and 终止试用日期, which also turns off DateTimeLBDHEQCloseUp,
// because that handler checks the bound field.
void TData_Frm::applyCategoryRow(int n) {
    const CategoryRow& row = categoryRow(n);
    view_ = n;
    DBLb->setDataField(row.field);
    DBLb->setAccessibleName(row.field);
    Label10->setText(row.label10);
    Label11->setText(row.label11);
    DBLBDHEQ->setDataField(row.firstDate);
    DBLZRQ->setDataField(row.secondDate);
    loadCategoryList(n);
}

// Shows view n without touching the record. The combo index is set in code, so no activated signal
// fires and 职位类别 stays as it is. Indexes outside 0 to 2 are ignored.
void TData_Frm::SetCategoryView(int n) {
    if (n < 0 || n > 2) return;
    ComboBox2->setCurrentIndex(n);
    applyCategoryRow(n);
}

// The clerk's pick: after the view changes, the table is put into edit and n is stored in 职位类别,
// which reloadForRecord reads to restore this view later.
void TData_Frm::chooseCategory(int n) {
    if (n < 0 || n > 2) return;
    applyCategoryRow(n);
    db::Table& t = fileTable();
    t.edit();
    t.fieldByName(QStringLiteral("职位类别")).setValue(qint64(n));
}

// ---- calendars

void TData_Frm::DateTimeCSNLCloseUp() {}

void TData_Frm::DateTimeHSGZCloseUp() {
    db::Table& t = fileTable();
    // Acts only with 计算工龄 ticked and the table editing; otherwise the pick changes nothing else.
    if (!CheckBox1->isChecked() || !t.isEditing()) return;
    const QString years = serviceYears(DBHSGZ->text());
    // An empty result leaves 工龄 as it was.
    if (!years.isEmpty()) t.fieldByName(QStringLiteral("工龄")).setAsString(years);
}

void TData_Frm::DateTimeLBDHEQCloseUp() {
    db::Table& t = fileTable();
    // Acts only in the 在职 and 离职 views, where the box is bound to 入本单位日期, and only with 自动计算单位工龄
    // ticked and the table editing.
    if (DBLBDHEQ->dataField() != QStringLiteral("入本单位日期") || !CheckBox2->isChecked() || !t.isEditing())
        return;
    const QString years = serviceYears(DBLBDHEQ->text());
    if (years.isEmpty()) return;
    t.fieldByName(QStringLiteral("本单位工龄")).setAsString(years);
    // The warning comes after 本单位工龄 is written, and the written value stays.
    if (records::unitYearsExceedTotal(years, t.fieldByName(QStringLiteral("工龄")).asString()))
        errorMessage(this, QStringLiteral("本单位工龄不能大于工龄"));
}

// Picks in these three boxes, as in 出生年月, compute nothing.
void TData_Frm::DateTimeLZRQCloseUp() {}
void TData_Frm::DateTimeHTQDRQCloseUp() {}
void TData_Frm::DateTimeHTZZRQCloseUp() {}

// ---- photo

void TData_Frm::storePhoto(const QByteArray& bmp) {
    // Puts the table into edit before writing the bitmap bytes into 照片.
    db::Table& t = fileTable();
    t.edit();
    t.fieldByName(QStringLiteral("照片")).setValue(bmp);
}

// A picture that readPicture cannot read shows its error and stores nothing. A scaled picture is
// stored first and then announced with image::scaledNotice.
void TData_Frm::importPhoto(const QString& file, image::PictureFormat format) {
    const image::Picture picture = image::readPicture(file, format);
    if (!picture.ok()) {
        errorMessage(this, picture.error);
        return;
    }
    storePhoto(picture.bmp);
    if (picture.scaled()) Dialogs::message(this, QStringLiteral("提示"), image::scaledNotice(picture));
}

void TData_Frm::choosePhoto() {
    const QString file =
        Dialogs::openFileName(this, QStringLiteral("请选择打开文件"), QString(), image::pictureFileFilter());
    // An empty file name does nothing; otherwise the file goes to importPhoto with
    // PictureFormat::ByName.
    if (!file.isEmpty()) importPhoto(file, image::PictureFormat::ByName);
}

void TData_Frm::chooseJpegPhoto() {
    const QString file = Dialogs::openFileName(this, QStringLiteral("请选择打开文件"), QString(),
                                               QStringLiteral("JPEG Image File (*.jpg *.jpeg)"));
    // The JPEG dialog passes PictureFormat::Jpeg instead.
    if (!file.isEmpty()) importPhoto(file, image::PictureFormat::Jpeg);
}

void TData_Frm::clearPhoto() {
    db::Table& t = fileTable();
    t.edit();
    t.fieldByName(QStringLiteral("照片")).clear();
}

// ---- same department, quick locate

void TData_Frm::listColleagues() {
    SpeedButton3->setChecked(true);
    db::Table& t = fileTable();
    const QString dept = t.fieldByName(QStringLiteral("隶属部门")).asString();
    const QString name = t.fieldByName(QStringLiteral("姓名")).asString();
    db::Query& q = DM->File_Query1;
    // The query is closed, and its text and parameters are cleared, before the statement built
    // from the current record's 隶属部门 and 姓名 is set.
    q.close();
    q.sql().clear();
    q.clearParams();
    q.setSql(records::colleaguesStatement(dept, name));
    q.open();
    // Each press shows the list afresh rather than adding to it.
    ListView1->clear();
    // One item per result row, with 员工编号 in column 0 and 姓名 in column 1.
    for (q.first(); !q.eof(); q.next()) {
        auto* item = new QTreeWidgetItem(ListView1);
        item->setText(0, q.fieldByName(QStringLiteral("员工编号")).asString());
        item->setText(1, q.fieldByName(QStringLiteral("姓名")).asString());
    }
}

void TData_Frm::locateEmployee() {
    db::Table& t = fileTable();
    // An unknown field is refused before the move could post anything.
    records::requireConditionField(t, ComboBox1->currentText());
    // A match clears the search box for the next entry; no match keeps the text and shows the
    // error.
    if (t.locate(ComboBox1->currentText().trimmed(), search->text()))
        search->clear();
    else
        errorMessage(this, QStringLiteral("数据库，不存在此记录!"));
}

// ---- ID number

void TData_Frm::checkIdNumber() {
    // Region lookup for parseIdNumber. The code goes in as parameter ID, and the DQ of the first
    // SFZ row whose BM equals it comes back, or an empty string when there is none.
    const records::RegionLookup lookup = [](const QString& code) -> QString {
        db::Query& q = DMSFZ->SFZ_Query1;
        q.close();
        q.sql().clear();
        q.setSql(QStringLiteral("select DQ from  SFZ Where BM=:ID"));
        q.setParam(QStringLiteral("ID"), code);
        q.open();
        return q.eof() ? QString() : q.fieldByName(QStringLiteral("DQ")).asString();
    };
    const records::IdParseResult r = records::parseIdNumber(Edt_ID->text(), lookup);
    // A conversion fault is thrown as a SqlError. Other faults are shown and focus returns to
    // Edt_ID; a character fault also selects the whole text for retyping.
    if (r.fault == records::IdFault::Conversion) throw db::SqlError(r.message);
    if (!r.ok()) {
        Dialogs::message(this, QStringLiteral("提示"), r.message, Dialogs::Icon::None);
        Edt_ID->setFocus();
        if (r.fault == records::IdFault::Character) Edt_ID->selectAll();
        return;
    }
    // Only a clean parse writes, filling all five fields together, with the number as
    // parseIdNumber returned it.
    db::Table& t = fileTable();
    t.edit();
    t.fieldByName(QStringLiteral("户口")).setAsString(r.region);
    t.fieldByName(QStringLiteral("籍贯")).setAsString(r.nativePlace);
    t.fieldByName(QStringLiteral("出生年月")).setAsString(r.birthDate);
    t.fieldByName(QStringLiteral("身份证号")).setAsString(r.number);
    t.fieldByName(QStringLiteral("性别")).setAsString(r.sex);
    // A wrong check digit is reported after the fields are written, naming the expected digit and
    // the last character entered; the written values stay.
    if (!r.expectedCheck.isEmpty())
        Dialogs::message(this, QStringLiteral("提示"),
                         QStringLiteral("身份证号的校验位应为 %1，与输入的 %2 不符，请核对号码是否输错。")
                             .arg(r.expectedCheck, r.number.right(1)),
                         Dialogs::Icon::Warning);
}

// ---- save and exit

bool TData_Frm::passesSaveChecks() {
    // Requires a non-blank 员工编号. For a new employee it also refuses a number that another row
    // holds.
    db::Table& t = fileTable();
    if (DBBH->text().trimmed().isEmpty()) {
        errorMessage(this, QStringLiteral("请输入编号"));
        return false;
    }
    if (IsNewRecord == 1) {
        // A new employee already written must not find itself.
        const qint64 self = t.state() == db::DatasetState::Insert ? -1 : t.bookmark().rowid;
        if (records::employeeNumberTaken(data::database(), DBBH->text(), self)) {
            // What the clerk typed stays on screen so the number can be corrected.
            errorMessage(this, QStringLiteral("数据库中已存在"));
            return false;
        }
    }
    return true;
}

void TData_Frm::saveAndClose() {
    // Stops at the first step that fails and leaves the form open; the form closes only after a
    // successful post.
    if (!passesSaveChecks()) return;
    if (!postOrResolve()) return;
    closeForm();
}

// Another clerk saved or deleted the employee while this one typed: nothing of either is written over
// without the clerk's say.
bool TData_Frm::postOrResolve() {
    db::Table& t = fileTable();
    // Loops until a post succeeds or the clerk gives up. Each kept change is written back and the
    // post is tried again, so a fresh conflict is handled the same way.
    for (;;) {
        try {
            t.post();
            return true;
        } catch (const db::ConflictError& e) {
            // A deleted row ends the save: the clerk's values move to a new record and the form
            // stays open.
            if (e.rowDeleted()) {
                keepAsNewRecord(e);
                return false;
            }
            // The record now holds the other clerk's row, in browse state.
            const bool keepMine = e.changes().isEmpty() || dbui::ConflictDialog::ask(t, e, this) ==
                                                               dbui::ConflictDialog::Answer::KeepMine;
            t.edit();
            if (!keepMine) {
                // The other clerk's row becomes the new snapshot, so 退出 will not ask about changes
                // the clerk chose to drop.
                rememberOpenedValues();
                return false;
            }
            // Each field in the conflict gets the clerk's value back before the next post.
            for (const db::ConflictError::Change& c : e.changes())
                t.field(c.field).setValue(c.mine);
        }
    }
}

// The row is gone: what the clerk had stays in the window as a new employee, to be copied or saved
// anew (through the checks of "保存") or dropped by "退出".
void TData_Frm::keepAsNewRecord(const db::ConflictError& e) {
    db::Table& t = fileTable();
    // append starts an empty row, and IsNewRecord = 1 makes 保存 check the number for duplicates
    // again.
    t.append();
    IsNewRecord = 1;
    // The snapshot is of the empty row, taken before the copy, so the copied values count as
    // changes and 退出 asks before dropping them.
    rememberOpenedValues();
    // Copies by index, up to the shorter of the field count and the clerk's values, and only
    // fields that have an origin name and a non-null value.
    for (int i = 0; i < t.fieldCount() && i < e.mine().size(); ++i)
        if (!t.field(i).originName().isEmpty() && !e.mine()[i].isNull()) t.field(i).setValue(e.mine()[i]);
    Dialogs::message(
        this, QStringLiteral("提示"),
        QStringLiteral(
            "该记录已被其他用户删除，您的修改没有保存。\n"
            "您输入的内容仍留在窗口中：可以复制下来，或按“保存”把它作为新员工保存；按“退出”则放弃。"),
        Dialogs::Icon::Warning);
}

bool TData_Frm::saveBeforeSubRecord() {
    db::Table& t = fileTable();
    // Only a record being inserted needs saving first; an existing employee returns true at once.
    if (t.state() != db::DatasetState::Insert) return true;
    // A sub-record belongs to an employee in FileData: the new one is saved first, through the same
    // checks as "保存", or nothing is written.
    if (!Dialogs::question(this, QStringLiteral("提示"),
                           QStringLiteral("新员工尚未保存，添加子记录前须先保存。现在保存吗？")))
        return false;
    if (!passesSaveChecks()) return false;
    // Posts directly, not through postOrResolve.
    t.post();
    return true;
}

void TData_Frm::cancelAndClose() {
    db::Table& t = fileTable();
    // Asks only when all four conditions hold; answering no keeps the form open with nothing
    // cancelled.
    if (t.isActive() && t.isEditing() && t.isModified() && changedSinceOpened() &&
        !Dialogs::question(this, QStringLiteral("提示"), QStringLiteral("放弃所做的修改吗？")))
        return;
    // cancel runs whenever the table is active, even with no edit pending.
    if (t.isActive()) t.cancel();
    closeForm();
}

// What the record held when the form got it: a new employee comes with its department filled in by
// the records centre, which is nothing the clerk would lose.
void TData_Frm::rememberOpenedValues() {
    // Stores each field's value by index. An inactive table leaves the list empty, which
    // changedSinceOpened treats as a change once the field count differs.
    opened_.clear();
    db::Table& t = fileTable();
    if (!t.isActive()) return;
    for (int i = 0; i < t.fieldCount(); ++i)
        opened_ << t.field(i).value();
}

bool TData_Frm::changedSinceOpened() {
    db::Table& t = fileTable();
    // A snapshot of another length, such as one taken while the table was inactive, counts as a
    // change.
    if (opened_.size() != t.fieldCount()) return true;
    for (int i = 0; i < t.fieldCount(); ++i) {
        const QVariant now = t.field(i).value();
        const QVariant& was = opened_[i];
        // A box typed into and emptied again holds empty text where there was none.
        const bool nowBlank =
            now.isNull() || (now.typeId() == QMetaType::QString && now.toString().isEmpty());
        const bool wasBlank =
            was.isNull() || (was.typeId() == QMetaType::QString && was.toString().isEmpty());
        // Null and empty text are both blank and count as equal: a field that was null and now
        // holds "" is unchanged. Null against 0 is a change, since 0 is not blank.
        if (nowBlank != wasBlank || (!nowBlank && now != was)) return true;
    }
    return false;
}

// Inside the frame the sub-window closes, taking the form with it; closing only the form would leave
// an empty frame behind.
void TData_Frm::closeForm() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

// ---- following File_Table1

QString TData_Frm::recordKey() const {
    // Names the record the table stands on: empty when the table is inactive, "new" while
    // inserting, and otherwise "row:" plus the rowid, as in "row:42". All inserted rows share
    // "new", so loadedInsertRow_ tells them apart.
    const db::Table& t = DM->File_Table1;
    if (!t.isActive()) return QString();
    if (t.state() == db::DatasetState::Insert) return QStringLiteral("new");
    return QStringLiteral("row:%1").arg(t.bookmark().rowid);
}

void TData_Frm::recordMoved() {
    // Ignored until the form has been shown; FormShow takes the first key itself.
    if (!wasShown()) return;
    const QString key = recordKey();
    // A layout change or a repeated signal on the same record leaves the form as it is.
    if (key == loadedKey_) return;
    // The key and insert row are taken before the reload, so a signal raised during the reload
    // finds the record already current.
    loadedKey_ = key;
    loadedInsertRow_ = fileTable().insertRow();
    ui::guarded([this] { reloadForRecord(); });
}

void TData_Frm::reloadForRecord() {
    db::Table& t = fileTable();
    if (!t.isActive()) return;
    // IsNewRecord follows the table state, so the duplicate check in passesSaveChecks runs for
    // inserted rows.
    IsNewRecord = t.state() == db::DatasetState::Insert ? 1 : 0;
    rememberOpenedValues();
    ListView1->clear();
    SpeedButton3->setChecked(false);
    if (records::openSubRecords) records::openSubRecords(*this);
    db::Field* kind = t.findField(QStringLiteral("职位类别"));
    db::Field* joined = t.findField(QStringLiteral("入本单位日期"));
    // The view comes from 职位类别 when it holds 0 to 2. Failing that, it is the 在职 view when 入本单位日期
    // has text, and otherwise the unpicked arrangement.
    if (kind && !kind->isNull() && kind->asInteger() >= 0 && kind->asInteger() <= 2) {
        SetCategoryView(int(kind->asInteger()));
    } else if (joined && !joined->asString().isEmpty()) {
        SetCategoryView(0);
    } else {
        designArrangement();
    }
}

// Nothing picked in ComboBox2 and no category items offered, dates as in service.
void TData_Frm::designArrangement() {
    // Row 0 supplies the field, labels and dates, but unlike SetCategoryView(0), view_ is -1 and
    // DBLb is offered no items.
    const CategoryRow& row = categoryRow(0);
    view_ = -1;
    ComboBox2->setCurrentIndex(-1);
    DBLb->setDataField(row.field);
    DBLb->setAccessibleName(row.field);
    DBLb->setItems({});
    Label10->setText(row.label10);
    Label11->setText(row.label11);
    DBLBDHEQ->setDataField(row.firstDate);
    DBLZRQ->setDataField(row.secondDate);
}

// ---- hooks for the records centre

namespace records {

// Fills the records hooks. openRecordForm shows this form through the Data_Frm pointer, and
// setCategoryView forwards to SetCategoryView for a TData_Frm and ignores any other widget.
// Sub-record pages are registered as well.
void registerRecordForm() {
    openRecordForm = [](QWidget* owner) -> QWidget* {
        QWidget* form = ShowChildForm(Data_Frm, owner);
        // Opened again on a new employee, the form saw the record before the centre filled it in.
        if (Data_Frm) Data_Frm->rememberOpenedValues();
        return form;
    };
    setCategoryView = [](QWidget* form, int view) {
        if (auto* f = qobject_cast<TData_Frm*>(form)) f->SetCategoryView(view);
    };
    registerSubRecordPages();
}

} // namespace records
