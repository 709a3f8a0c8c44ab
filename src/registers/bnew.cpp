/*
 * Builds the contact card dialog, whose data-aware boxes all bind to the AddBook data source and
 * so edit whichever row the shared table is on. The caller appends or edits a row before exec. 确定
 * posts the row and accepts; 取消 cancels the edit, first asking when something changed. The pinyin
 * column 声母查询 is filled from the name on leaving the name box, on Enter in it, or on 确定, each time
 * only after the name was typed. One instance is made on first use and deleted when the
 * application quits.
 */
#include "registers/bnew.h"
#include "data/datamodules.h"
#include "platform/text/hzspell.h"
#include "platform/text/listfile.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "registers/addbookrules.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

QPointer<TBNEW_Frm> BNEW_Frm;

TBNEW_Frm* cardDialog() {
    if (!BNEW_Frm) {
        BNEW_Frm = new TBNEW_Frm;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, BNEW_Frm, &QObject::deleteLater);
    }
    return BNEW_Frm;
}

namespace {
db::Table& addBook() {
    return DM->AddBook_Table1;
}
} // namespace

TBNEW_Frm::TBNEW_Frm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("BNEW_Frm"));
    setWindowTitle(QStringLiteral("新联系人"));
    setModal(true);
    db::DataSource* source = &DM->AddBook_DataSource1;

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setAccessibleName(QStringLiteral("联系人信息"));

    QWidget* page = nullptr;
    QGridLayout* grid = nullptr;
    int cell = 0;
    // page, grid and cell are shared with place, so each box lands on the page made last; cell
    // restarts at 0 for every page.
    auto newPage = [&](const QString& caption, const QString& heading) {
        page = new QWidget;
        auto* box = new QVBoxLayout(page);
        auto* title = new QLabel(heading, page);
        box->addWidget(title);
        grid = new QGridLayout;
        box->addLayout(grid);
        box->addStretch();
        PageControl1->addTab(page, caption);
        cell = 0;
    };
    // Two label-and-box pairs to a row, as the card's tabs are laid out.
    auto place = [&](const QString& caption, QWidget* w, bool wide = false) {
        w->setParent(page);
        auto* label = new QLabel(caption, page);
        label->setBuddy(w);
        // Wide boxes always start a row and span three grid columns. Trace on 常用: DBType takes
        // cell 0 (row 0, column 0) and No cell 1 (row 0, column 2), through Petname at cell 6 (row
        // 3, column 0). Emailadd is wide at cell 7, so it moves to cell 8 (row 4, column 0), and
        // cell becomes 10.
        if (wide && cell % 2 == 1) ++cell;
        const int row = cell / 2, column = (cell % 2) * 2;
        grid->addWidget(label, row, column);
        grid->addWidget(w, row, column + 1, 1, wide ? 3 : 1);
        cell += wide ? 2 : 1;
    };
    auto edit = [&](const char* name, const QString& field, const QString& caption, bool wide = false) {
        auto* e = new dbui::DBEdit;
        e->setObjectName(QString::fromLatin1(name));
        e->setDataSource(source);
        e->setDataField(field);
        // Every edit is filtered so it can take part in the Enter chain and so the name box's
        // focus-out is seen.
        e->installEventFilter(this);
        place(caption, e, wide);
        return e;
    };
    auto memo = [&](const char* name, const QString& field, const QString& caption) {
        auto* m = new dbui::DBMemo;
        m->setObjectName(QString::fromLatin1(name));
        m->setDataSource(source);
        m->setDataField(field);
        place(caption, m, true);
        return m;
    };

    newPage(QStringLiteral("常用"), QStringLiteral("在这里输入姓名和E-Mail地址"));
    DBType = new dbui::DBComboBox;
    DBType->setObjectName(QStringLiteral("DBType"));
    DBType->setEditable(true);
    DBType->setDataSource(source);
    DBType->setDataField(QStringLiteral("类别"));
    DBType->installEventFilter(this);
    place(QStringLiteral("类别:"), DBType);
    No = edit("No", QStringLiteral("员工编号"), QStringLiteral("员工编号:"));
    Name = edit("Name", QStringLiteral("姓名"), QStringLiteral("姓名(&N):"));
    // textEdited fires only for what the user types, not for text set by the data binding, so
    // nameTyped_ marks a name changed by hand.
    connect(Name, &QLineEdit::textEdited, this, [this] { nameTyped_ = true; });
    Consonant = edit("Consonant", QStringLiteral("声母查询"), QStringLiteral("汉字拼音:"));
    Surname = edit("Surname", QStringLiteral("姓"), QStringLiteral("姓(&L):"));
    Praenomen = edit("Praenomen", QStringLiteral("名"), QStringLiteral("名(&F):"));
    Petname = edit("Petname", QStringLiteral("昵称"), QStringLiteral("昵称(&N):"));
    Emailadd = edit("Emailadd", QStringLiteral("EMail"), QStringLiteral("E-Mail地址:"), true);

    newPage(QStringLiteral("个人"), QStringLiteral("在这里输入个人信息"));
    Cellularphone = edit("Cellularphone", QStringLiteral("手机"), QStringLiteral("手机(&M):"));
    Sex = new dbui::DBComboBox;
    Sex->setObjectName(QStringLiteral("Sex"));
    Sex->setDataSource(source);
    Sex->setDataField(QStringLiteral("性别"));
    Sex->setItems({QStringLiteral("男"), QStringLiteral("女")});
    place(QStringLiteral("性别(&S):"), Sex);
    Pager = edit("Pager", QStringLiteral("传呼机"), QStringLiteral("传呼机(&P):"));
    Birthday = new dbui::DBDateEdit;
    Birthday->setObjectName(QStringLiteral("Birthday"));
    Birthday->setDataSource(source);
    Birthday->setDataField(QStringLiteral("生日"));
    // The picked date comes back as text in this format and is parsed with the same format below.
    Birthday->setDateFormat(QStringLiteral("MM-dd-yyyy"));
    Birthday->lineEdit()->setObjectName(QStringLiteral("BirthdayText"));
    DateTimePicker1 = Birthday->dropButton();
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setAccessibleName(QStringLiteral("选择生日"));
    connect(Birthday, &dbui::DBDateEdit::datePicked, this, [this](const QString& text) {
        // takeBirthday puts the table into editing and writes the date, formatted by birthdayText,
        // into the 生日 field.
        takeBirthday(QDate::fromString(text, QStringLiteral("MM-dd-yyyy")));
    });
    place(QStringLiteral("生日(&B):"), Birthday);
    QQNo = edit("QQNo", QStringLiteral("QQ"), QStringLiteral("&QQ:"));
    ICQNo = edit("ICQNo", QStringLiteral("ICQ"), QStringLiteral("&ICQ:"));
    MSNNo = edit("MSNNo", QStringLiteral("MSN"), QStringLiteral("&MSN:"));
    Personalmainpage = edit("Personalmainpage", QStringLiteral("个人主页"), QStringLiteral("个人主页(&H):"));
    Love = memo("Love", QStringLiteral("爱好"), QStringLiteral("爱好(&N):"));

    newPage(QStringLiteral("家庭"), QStringLiteral("在这里输入个人信息"));
    State = edit("State", QStringLiteral("国家"), QStringLiteral("国家(&C):"));
    Province = edit("Province", QStringLiteral("省"), QStringLiteral("省(&P):"));
    Tel1 = edit("Tel1", QStringLiteral("电话1"), QStringLiteral("电话1(&T):"));
    Tel2 = edit("Tel2", QStringLiteral("电话2"), QStringLiteral("电话2(&E):"));
    Town = edit("Town", QStringLiteral("城市"), QStringLiteral("城市(&I):"));
    Fax = edit("Fax", QStringLiteral("传真"), QStringLiteral("传真(&F):"));
    Zipcode = edit("Zipcode", QStringLiteral("邮政编码"), QStringLiteral("邮政编码(&O):"));
    Streetadd = edit("Streetadd", QStringLiteral("街道地址"), QStringLiteral("街道地址(&T):"), true);

    newPage(QStringLiteral("单位"), QStringLiteral("在这里输入单位信息"));
    Corporation = edit("Corporation", QStringLiteral("公司"), QStringLiteral("公司(&C):"));
    Position = edit("Position", QStringLiteral("职位"), QStringLiteral("职位(&N):"));
    State1 = edit("State1", QStringLiteral("国家1"), QStringLiteral("国家(&O):"));
    Department = edit("Department", QStringLiteral("部门"), QStringLiteral("部门(&D):"));
    Province1 = edit("Province1", QStringLiteral("省1"), QStringLiteral("省(&R):"));
    Tel3 = edit("Tel3", QStringLiteral("电话3"), QStringLiteral("电话1(&T):"));
    Town1 = edit("Town1", QStringLiteral("城市1"), QStringLiteral("城市(&I):"));
    Tel4 = edit("Tel4", QStringLiteral("电话4"), QStringLiteral("电话2(&E):"));
    Zipcode1 = edit("Zipcode1", QStringLiteral("邮政编码1"), QStringLiteral("邮政编码(&S):"));
    Fax1 = edit("Fax1", QStringLiteral("传真1"), QStringLiteral("传真(&F):"));
    Add = edit("Add", QStringLiteral("地址"), QStringLiteral("地址(&A):"), true);
    Mainpage = edit("Mainpage", QStringLiteral("主页"), QStringLiteral("主页(&H):"), true);

    newPage(QStringLiteral("其他"), QStringLiteral("在这里输入其他信息"));
    Memo = memo("Memo", QStringLiteral("备注"), QStringLiteral("备注(&M):"));

    PageControl1->setCurrentIndex(0);

    BitBtn4 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    // Without autoDefault, Enter in a box that the filter passes on does not press 确定 or 取消.
    BitBtn4->setAutoDefault(false);
    BitBtn5 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    BitBtn5->setAutoDefault(false);
    connect(BitBtn4, &QPushButton::clicked, this, [this] { ui::guarded([this] { saveCard(); }); });
    // reject() is overridden below, so 取消 goes through its question.
    connect(BitBtn5, &QPushButton::clicked, this, [this] { ui::guarded([this] { reject(); }); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn4);
    buttons->addWidget(BitBtn5);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
    setFixedSize(552, 397);
}

void TBNEW_Frm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Every show made from code rereads LB.txt, so categories added in the category dialog appear
    // the next time this dialog opens.
    if (!event->spontaneous()) FormShow();
}

void TBNEW_Frm::FormShow() {
    QStringList kinds;
    // A missing list is reported, and the dialog still opens with an empty list.
    ui::guarded([&kinds] { kinds = text::readList(QStringLiteral("LB.txt")); });
    DBType->setItems(kinds);
}

bool TBNEW_Frm::eventFilter(QObject* watched, QEvent* event) {
    // The pinyin follows the name however the clerk leaves the box (Tab, a click elsewhere), once
    // the name was typed: a pinyin corrected by hand stays when the box is only passed through.
    if (watched == Name && event->type() == QEvent::FocusOut && nameTyped_ && addBook().isActive() &&
        addBook().isEditing()) {
        nameTyped_ = false;
        ui::guarded([this] { fillSpelling(); });
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter moves focus along this chain. Name instead runs NameKeyPress, and Enter in any
            // other box is passed on.
            const QList<QPair<QObject*, QWidget*>> chain{
                {DBType, No}, {No, Name}, {Surname, Praenomen}, {Praenomen, Petname}, {Petname, Emailadd}};
            if (watched == Name) {
                ui::guarded([this] { NameKeyPress(); });
                return true;
            }
            for (const auto& step : chain)
                if (step.first == watched) {
                    step.second->setFocus();
                    return true;
                }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TBNEW_Frm::NameKeyPress() {
    // The flag is cleared first, so the focus-out caused by moving to Surname does not fill the
    // pinyin a second time.
    nameTyped_ = false;
    Surname->setFocus();
    fillSpelling();
}

void TBNEW_Frm::fillSpelling() {
    db::Table& t = addBook();
    // With the table closed nothing is written; otherwise the name's syllables are stored joined
    // by single spaces.
    if (!t.isActive()) return;
    t.edit();
    t.fieldByName(QStringLiteral("声母查询"))
        .setAsString(hzspell::nameSyllables(Name->text()).join(QLatin1Char(' ')));
}

void TBNEW_Frm::takeBirthday(const QDate& date) {
    db::Table& t = addBook();
    // Like fillSpelling, edit() is called before the field is written.
    t.edit();
    t.fieldByName(QStringLiteral("生日")).setAsString(registers::birthdayText(date));
}

void TBNEW_Frm::saveCard() {
    if (nameTyped_) { // "确定" reached without leaving the name box
        nameTyped_ = false;
        fillSpelling();
    }
    // If post throws, accept below is skipped and the dialog stays open with what was typed; the
    // error goes to the ui::guarded that wraps saveCard.
    addBook().post();
    accept(); // the address book refills its card list when the dialog says so
}

void TBNEW_Frm::reject() {
    db::Table& t = addBook();
    // The question is asked only for a table in editing with changes, so an unchanged card closes
    // without it. Esc reaches here too, because QDialog's reject is virtual.
    if (t.isActive() && t.isEditing() && t.isModified() &&
        !Dialogs::question(this, QStringLiteral("提示"), QStringLiteral("放弃所做的修改吗？")))
        return; // the dialog stays, with what was typed
    nameTyped_ = false;
    // The cancel is guarded, so a failed cancel is reported and the dialog still closes.
    ui::guarded([&t] {
        if (t.isEditing()) t.cancel();
    });
    QDialog::reject();
}
