/*
 * Builds and runs the certificates window over table ZJ through the shared ZJDM data source: a
 * tool bar of record commands and the batch import, a quick-find box, four bound fields of the
 * current record, five certificate image tabs and a browse grid. Every connected button, menu
 * action and the Enter key run their command inside ui::guarded, and a command that cannot go on
 * calls fail(), which throws a std::runtime_error. Saving a record and importing an image into a
 * new one both pass through passesSaveChecks, and leaving the window cancels any pending edit.
 */
#include "registers/chitty.h"
#include "data/datamodules.h"
#include "exchange/xlsexport.h"
#include "platform/image/bmp.h"
#include "platform/image/picture.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formlayout.h"
#include "registers/certificates.h"
#include "registers/fileimport.h"
#include "registers/importboxes.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSaveFile>
#include <QVBoxLayout>
#include <stdexcept>

QPointer<TChitty_Form> Chitty_Form;

namespace {

// The one ZJ table that every command and every bound control here works on.
db::Table& zj() {
    return ZJDM->ZJ_Table1;
}

// Throws so the running command stops at once; the text is carried as UTF-8 in the exception.
[[noreturn]] void fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

} // namespace

TChitty_Form::TChitty_Form(QWidget* owner) : MdiChildForm(owner) {
    setObjectName(QStringLiteral("Chitty_Form"));
    setWindowTitle(QStringLiteral("证件管理"));
    // The size is fixed further down, so the maximize button is taken away.
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    db::Table& t = zj();
    // Opened only when not yet active.
    if (!t.isActive()) t.open();
    db::DataSource* source = &ZJDM->ZJ_DataSource1;

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setAccessibleName(QStringLiteral("工具栏"));
    ToolButton5 = dbui::textToolButton(this, "ToolButton5", QStringLiteral("成批导入"),
                                       QStringLiteral("从档案表成批导入记录到证件管理表"));
    ToolButton1 = dbui::textToolButton(this, "ToolButton1", QStringLiteral("新增"), QString());
    ToolButton2 = dbui::textToolButton(this, "ToolButton2", QStringLiteral("保存"), QString());
    ToolButton3 = dbui::textToolButton(this, "ToolButton3", QStringLiteral("刷新"), QString());
    ToolButton7 =
        dbui::textToolButton(this, "ToolButton7", QStringLiteral("删除"), QStringLiteral("删除记录"));
    ToolButton8 =
        dbui::textToolButton(this, "ToolButton8", QStringLiteral("退出"), QStringLiteral("退出本模块"));
    ToolBar1->addWidget(ToolButton5);
    ToolBar1->addSeparator();
    for (QToolButton* b : {ToolButton1, ToolButton2, ToolButton3, ToolButton7})
        ToolBar1->addWidget(b);
    ToolBar1->addSeparator();
    ToolBar1->addWidget(ToolButton8);

    GroupBox1 = new QGroupBox(QStringLiteral("快速定位"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->addItems({QStringLiteral("员工编号"), QStringLiteral("姓名")});
    // No condition is chosen at the start, so a first quick find asks for one instead of
    // searching.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->clearEditText();
    search = new QLineEdit(GroupBox1);
    search->setObjectName(QStringLiteral("search"));
    // The filter lets Enter in this box run the quick find.
    search->installEventFilter(this);
    SpeedButton1 =
        dbui::textToolButton(GroupBox1, "SpeedButton1", QStringLiteral("定位"), QStringLiteral("快速定位"));
    auto* findRow = new QHBoxLayout(GroupBox1);
    auto* conditionLabel = new QLabel(QStringLiteral("查询条件"), GroupBox1);
    conditionLabel->setBuddy(ComboBox1);
    auto* valueLabel = new QLabel(QStringLiteral("查询内容"), GroupBox1);
    valueLabel->setBuddy(search);
    findRow->addWidget(conditionLabel);
    findRow->addWidget(ComboBox1, 1);
    findRow->addWidget(valueLabel);
    findRow->addWidget(search, 1);
    findRow->addWidget(SpeedButton1);

    GroupBox2 = new QGroupBox(QStringLiteral("当前记录"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* current = new QGridLayout(GroupBox2);
    // Each edit is bound to `field` and labelled with the field name in the column to its left;
    // columns 0 and 2 give two label-and-edit pairs per row.
    auto bound = [&](const char* name, const QString& field, int row, int column) {
        auto* e = new dbui::DBEdit(GroupBox2);
        e->setObjectName(QString::fromLatin1(name));
        e->setDataSource(source);
        e->setDataField(field);
        auto* label = new QLabel(field, GroupBox2);
        label->setBuddy(e);
        current->addWidget(label, row, column);
        current->addWidget(e, row, column + 1);
        return e;
    };
    DBBH = bound("DBBH", QStringLiteral("员工编号"), 0, 0);
    DBXM = bound("DBXM", QStringLiteral("姓名"), 0, 2);
    DBSEX = bound("DBSEX", QStringLiteral("性别"), 1, 0);
    DBSFZ = bound("DBSFZ", QStringLiteral("身份证号"), 1, 2);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setAccessibleName(QStringLiteral("证件与记录"));
    PageControl2 = new QTabWidget;
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    PageControl2->setAccessibleName(QStringLiteral("证件照片"));
    PageControl2->setDocumentMode(true);
    const QStringList fields = registers::certificateImageFields();
    // The arrays run in the order of certificateImageFields, so index i names the i-th picture and
    // its three actions; each holds five entries, one per field.
    const char* imageNames[] = {"SFZDBImage", "ZZZDBImage", "SBZDBImage", "YBZDBImage", "QYZDBImage"};
    const char* importNames[] = {"I1", "MenuItem1", "MenuItem3", "MenuItem5", "MenuItem7"};
    const char* exportNames[] = {"L1", "L2", "L3", "L4", "L5"};
    const char* deleteNames[] = {"N2", "MenuItem2", "MenuItem4", "MenuItem6", "MenuItem8"};
    dbui::DBImage** images[] = {&SFZDBImage, &ZZZDBImage, &SBZDBImage, &YBZDBImage, &QYZDBImage};
    QAction** importActions[] = {&I1, &MenuItem1, &MenuItem3, &MenuItem5, &MenuItem7};
    QAction** exportActions[] = {&L1, &L2, &L3, &L4, &L5};
    QAction** deleteActions[] = {&N2, &MenuItem2, &MenuItem4, &MenuItem6, &MenuItem8};
    for (int i = 0; i < fields.size(); ++i) {
        auto* image = new dbui::DBImage;
        image->setObjectName(QString::fromLatin1(imageNames[i]));
        image->setAccessibleName(fields[i]);
        image->setAlignment(Qt::AlignCenter);
        image->setDataSource(source);
        image->setDataField(fields[i]);
        image->setContextMenuPolicy(Qt::ActionsContextMenu);
        // Each picture's menu acts on that picture: the commands take its index.
        auto action = [&](const char* name, const QString& text, void (TChitty_Form::*command)(int)) {
            auto* a = new QAction(text, image);
            a->setObjectName(QString::fromLatin1(name));
            // `i` is captured by value into the slot, so each menu keeps its own index after the
            // loop moves on, e.g. the 暂住证 menu always passes 1.
            connect(a, &QAction::triggered, this,
                    [this, command, i] { ui::guarded([this, command, i] { (this->*command)(i); }); });
            image->addAction(a);
            return a;
        };
        *importActions[i] = action(importNames[i], QStringLiteral("&I.导入照片"), &TChitty_Form::importImage);
        *exportActions[i] = action(exportNames[i], QStringLiteral("&L.导出照片"), &TChitty_Form::exportImage);
        *deleteActions[i] = action(deleteNames[i], QStringLiteral("&D.删除照片"), &TChitty_Form::deleteImage);
        (*deleteActions[i])->setToolTip(QStringLiteral("删除照片"));
        *images[i] = image;
        // The tab text is the field name, so tab order follows field order.
        PageControl2->addTab(image, fields[i]);
    }
    PageControl1->addTab(PageControl2, QStringLiteral("证件照片"));

    ZJDBGrid1 = new dbui::DBGrid;
    ZJDBGrid1->setObjectName(QStringLiteral("ZJDBGrid1"));
    ZJDBGrid1->setAccessibleName(QStringLiteral("记录浏览"));
    ZJDBGrid1->setDataSource(source);
    ZJDBGrid1->setColumns({{QStringLiteral("员工编号"), QStringLiteral("员工编号"), 0},
                           {QStringLiteral("姓名"), QStringLiteral("姓名"), 0},
                           {QStringLiteral("性别"), QStringLiteral("性别"), 0},
                           {QStringLiteral("身份证号"), QStringLiteral("身份证号"), 0},
                           {QStringLiteral("暂住证有效时间"), QStringLiteral("暂住证有效时间"), 90},
                           {QStringLiteral("审检证有效时间"), QStringLiteral("审检证有效时间"), 90}});
    ZJDBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    Excel1 = new QAction(QStringLiteral("&E.导出Excel文件"), ZJDBGrid1);
    Excel1->setObjectName(QStringLiteral("Excel1"));
    ZJDBGrid1->addAction(Excel1);
    PageControl1->addTab(ZJDBGrid1, QStringLiteral("记录浏览"));
    // The grid, not the pictures, is the tab shown when the window opens.
    PageControl1->setCurrentWidget(ZJDBGrid1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->addWidget(ToolBar1);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addWidget(PageControl1, 1);
    // The fixed size matches the removed maximize button.
    setFixedSize(527, 544);

    using Slot = void (TChitty_Form::*)();
    // Tool buttons run their slots inside ui::guarded, as the picture menus and the Excel action
    // do.
    auto wire = [this](QToolButton* b, Slot slot) {
        connect(b, &QToolButton::clicked, this,
                [this, slot] { ui::guarded([this, slot] { (this->*slot)(); }); });
    };
    wire(ToolButton1, &TChitty_Form::addRecord);
    wire(ToolButton2, &TChitty_Form::saveRecord);
    wire(ToolButton3, &TChitty_Form::refreshList);
    wire(ToolButton5, &TChitty_Form::importFromEmployees);
    wire(ToolButton7, &TChitty_Form::deleteRecord);
    wire(ToolButton8, &TChitty_Form::exitForm);
    wire(SpeedButton1, &TChitty_Form::quickFind);
    connect(Excel1, &QAction::triggered, this, [this] { ui::guarded([this] { exportToExcel(); }); });
}

bool TChitty_Form::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and the keypad's Enter both run the find, and the key is consumed so it goes no
        // further.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ui::guarded([this] { quickFind(); });
            return true;
        }
    }
    // Every other event goes on to the base form.
    return MdiChildForm::eventFilter(watched, event);
}

// ---- tool bar

void TChitty_Form::addRecord() {
    // Starts a new record in Insert state; it is stored by "保存" or when a picture is imported into
    // it.
    zj().append();
}

void TChitty_Form::saveRecord() {
    // Nothing is posted when a check fails; a failed check has already shown its message.
    if (passesSaveChecks()) zj().post();
}

bool TChitty_Form::passesSaveChecks() {
    // The number is read from the edit box, i.e. as typed, not from the stored field.
    const QString number = DBBH->text();
    if (number.trimmed().isEmpty()) {
        Dialogs::message(this, QStringLiteral("错误"), QStringLiteral("请输入编号"), Dialogs::Icon::Error);
        return false;
    }
    db::Table& t = zj();
    // The record itself does not count: an edited record keeps its own number.
    if (registers::numberTakenByOther(data::database(), QStringLiteral("ZJ"), number, t.bookmark().rowid)) {
        Dialogs::message(this, QStringLiteral("错误"), QStringLiteral("数据库中已存在"),
                         Dialogs::Icon::Error);
        // A new record stays as typed, so the corrected number is saved with it; dropping it would leave
        // the boxes on the record shown before, and the correction would rename that one.
        if (t.state() == db::DatasetState::Insert) {
            DBBH->setFocus();
            DBBH->selectAll();
        } else {
            t.cancel();
        }
        return false;
    }
    return true;
}

void TChitty_Form::refreshList() {
    zj().refresh();
}

void TChitty_Form::deleteRecord() {
    // The record is removed only after the clerk answers yes.
    if (Dialogs::question(this, QStringLiteral("提示"), QStringLiteral("确定删除此记录吗？"))) zj().remove();
}

// Leaving drops what was not saved, after asking when something was typed: a record posted here
// would pass none of the checks of "保存".
void TChitty_Form::exitForm() {
    db::Table& t = zj();
    // With no edit in progress the window just closes.
    if (t.isEditing()) {
        if (t.isModified() &&
            !Dialogs::question(this, QStringLiteral("提示"), QStringLiteral("放弃所做的修改吗？")))
            return;
        // Reached when the edit is unchanged or the clerk agreed to drop it.
        t.cancel();
    }
    close();
}

void TChitty_Form::importFromEmployees() {
    db::Table& t = zj();
    // Puts the table into browse mode before the import writes to ZJ, and the refresh after it
    // makes the grid show the inserted rows.
    t.checkBrowseMode();
    // The boxes are the feedback that shows the import's duplicates, failures and progress, naming
    // 证件管理表 as the target.
    registers::ImportBoxes boxes(this, QStringLiteral("证件管理表"));
    const registers::ImportCount count = registers::importFromFileData(
        data::database(), QStringLiteral("ZJ"), registers::certificateImportColumns(), boxes);
    t.refresh();
    Dialogs::message(this, QStringLiteral("提示"), registers::importSummary(count));
}

// ---- quick find

void TChitty_Form::quickFind() {
    db::Table& t = zj();
    const QString field = ComboBox1->currentText();
    // An empty or unknown condition stops here with its message, before any search.
    const QString problem = registers::quickFindProblem(t, field);
    if (!problem.isEmpty()) {
        Dialogs::message(this, QStringLiteral("错误"), problem, Dialogs::Icon::Error);
        return;
    }
    // On a miss the current record stays where it was.
    if (!t.locate(field, search->text()))
        Dialogs::message(this, QStringLiteral("错误"), QStringLiteral("数据库，不存在此记录!"),
                         Dialogs::Icon::Error);
    // The search text is cleared whether or not a record was found.
    search->clear();
}

// ---- certificate images

void TChitty_Form::importImage(int kind) {
    const QString file =
        Dialogs::openFileName(this, QStringLiteral("请选择打开文件"), QString(), image::pictureFileFilter());
    // Cancelling the file dialog ends the command with no change.
    if (file.isEmpty()) return;
    // Read and checked before the record is touched, so a bad file leaves the stored image as it was.
    const image::Picture picture = image::readPicture(file);
    if (!picture.ok()) fail(picture.error);
    db::Table& t = zj();
    // Storing the image writes the record: a new one passes the checks of "保存" first.
    if (t.state() == db::DatasetState::Insert && !passesSaveChecks()) return;
    t.edit();
    // `kind` indexes certificateImageFields, 0 to 4, matching the tab whose menu was used; the
    // field receives the picture's BMP bytes.
    t.fieldByName(registers::certificateImageFields().at(kind)).setValue(picture.bmp);
    t.post();
    // The notice comes after the record is stored, so the scaled image is already saved.
    if (picture.scaled()) Dialogs::message(this, QStringLiteral("提示"), image::scaledNotice(picture));
}

void TChitty_Form::exportImage(int kind) {
    const QString file = Dialogs::saveFileName(this, QStringLiteral("请选择存储文件"), QString(),
                                               QStringLiteral("位图文件(*.bmp)"));
    if (file.isEmpty()) return;
    // A name without a suffix gets ".bmp", e.g. "card" becomes "card.bmp"; "card.png" is kept as
    // given though the content written is BMP.
    const QString path = QFileInfo(file).suffix().isEmpty() ? file + QStringLiteral(".bmp") : file;
    const QByteArray stored = zj().fieldByName(registers::certificateImageFields().at(kind)).asBytes();
    QByteArray bmp = stored;
    // Bytes already in BMP form are written unchanged; anything else is decoded and encoded again
    // as BMP, and an empty or undecodable field ends the command with a message.
    if (!image::isBmp(stored)) {
        QImage picture;
        if (stored.isEmpty() || !picture.loadFromData(stored))
            fail(QStringLiteral("当前记录没有这张证件的照片"));
        bmp = dbui::toBmpBytes(picture);
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bmp) != bmp.size() || !out.commit())
        fail(QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(path), out.errorString()));
}

void TChitty_Form::deleteImage(int kind) {
    db::Table& t = zj();
    // Edit, clear and post run in one step with no question asked, so the picture is gone from the
    // stored record at once.
    t.edit();
    t.fieldByName(registers::certificateImageFields().at(kind)).clear();
    t.post();
}

// ---- grid

void TChitty_Form::exportToExcel() {
    // Hands the whole ZJ table to the exporter, which asks for the file and writes it.
    exchange::saveDataSetAsExcel(this, zj());
}
