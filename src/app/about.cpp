/*
 * Builds the modal about dialog. The constructor creates the labels and lays the icon beside a
 * grid of texts, above a rule and a right-aligned OK button. FormShow fills the changing texts:
 * the version, the build, and the data folder taken from text::dataFolderChoice with its reason
 * from text::dataFolderReason. showEvent calls FormShow again on every showing. About_Form is a
 * guarded pointer that reads null once the dialog is destroyed.
 */
#include "app/about.h"
#include "platform/text/appdirs.h"
#include "platform/text/cmdline.h"

#include <QDir>

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Callers can test this pointer before reusing the dialog, since it becomes null when the object
// is deleted.
QPointer<TAbout_Form> About_Form;

namespace {
const QString kVersion = QStringLiteral("1.10");
}

TAbout_Form::TAbout_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("About_Form"));
    setWindowTitle(QStringLiteral("关于"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setPixmap(QPixmap(QStringLiteral(":/icons/program.png")));
    ProgramIcon->setFixedSize(64, 64);
    ProgramIcon->setAccessibleName(QStringLiteral("程序图标"));
    ProductName = new QLabel(QStringLiteral("软件名称：Quorvel人事管理系统 V") + kVersion, this);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    Version = new QLabel(this);
    Version->setObjectName(QStringLiteral("Version"));
    Build = new QLabel(this);
    Build->setObjectName(QStringLiteral("Build"));
    Edition = new QLabel(QStringLiteral("企业版"), this);
    Edition->setObjectName(QStringLiteral("Edition"));
    DataFolder = new QLabel(this);
    DataFolder->setObjectName(QStringLiteral("DataFolder"));
    // The path can be selected and copied with the mouse. Wrapping, together with the 460-pixel
    // cap, makes a long path break into lines instead of widening the dialog.
    DataFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    DataFolder->setWordWrap(true);
    DataFolder->setMaximumWidth(460);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    OKButton = new QPushButton(QStringLiteral("确定"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QGridLayout;
    texts->addWidget(ProductName, 0, 0, 1, 2);
    texts->addWidget(Version, 1, 0);
    texts->addWidget(Build, 1, 1);
    texts->addWidget(Edition, 2, 0, 1, 2);
    texts->addWidget(DataFolder, 3, 0, 1, 2);
    auto* top = new QHBoxLayout;
    top->addWidget(ProgramIcon, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(top);
    layout->addWidget(line);
    layout->addLayout(buttons);
    // The texts are filled before sizing, so sizeHint below already accounts for them.
    FormShow();
    // The hint grows to at least 340×170, so a hint of 300×200 gives 340×200. The size is fixed
    // once, here.
    setFixedSize(sizeHint().expandedTo(QSize(340, 170)));
}

void TAbout_Form::FormShow() {
    Version->setText(QStringLiteral("版本：") + kVersion);
    Build->setText(QStringLiteral("Build 20180828"));
    const text::DataFolderChoice& choice = text::dataFolderChoice();
    DataFolder->setText(
        QStringLiteral("数据文件夹：%1\n（%2）")
            .arg(QDir::toNativeSeparators(choice.folder), text::dataFolderReason(choice, true)));
}

void TAbout_Form::showEvent(QShowEvent* e) {
    // Refilling on every show keeps the folder line current when the dialog object is shown again.
    FormShow();
    QDialog::showEvent(e);
}
