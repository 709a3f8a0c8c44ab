/*
 * The backup window: the constructor builds the widgets and layout, wires each button to its slot
 * through ui::connectGuarded, and fills the list once for the default folder. The list is rebuilt
 * from backup::listBackups for the folder in the edit, and each row keeps its backup's full path
 * under kPathRole, which is what a restore reads back. Backups and restores go through the backup
 * functions. A BackupError is shown both in the status label and in a message box, and a success
 * is passed to offerStart, which may launch the main program through backup::startProgram and then
 * close the window.
 */
#include "backup/bakform.h"
#include "backup/backup.h"
#include "platform/text/appdirs.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace backup {
// Default launcher: starts the program detached, with no arguments and its own folder as the
// working directory, so closing this window does not end it. Being a std::function, it can be
// swapped for another callable.
std::function<bool(const QString& path)> startProgram = [](const QString& path) {
    return QProcess::startDetached(path, {}, QFileInfo(path).absolutePath());
};
} // namespace backup

namespace {
// Column 0 of each row stores the backup's full path under this role; the visible columns hold
// only formatted text, and column 2 shows just the file name.
constexpr int kPathRole = Qt::UserRole;

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template <typename T> T* named(T* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
} // namespace

TBak_Form::TBak_Form(const QString& database, QWidget* parent) : QWidget(parent), database_(database) {
    setObjectName(QStringLiteral("Bak_Form"));
    setWindowTitle(QStringLiteral("数据备份与恢复"));

    auto* folderLabel = new QLabel(QStringLiteral("备份文件夹(&F):"), this);
    // The edit shows native separators; every reader of it converts back with fromNativeSeparators
    // before handing the folder to the backup functions.
    FolderEdit =
        named(new QLineEdit(QDir::toNativeSeparators(backup::defaultBackupFolder()), this), "FolderEdit");
    folderLabel->setBuddy(FolderEdit);
    FolderBtn = named(new QToolButton(this), "FolderBtn");
    FolderBtn->setText(QStringLiteral("…"));
    FolderBtn->setToolTip(QStringLiteral("选择备份文件夹"));
    FolderBtn->setAccessibleName(QStringLiteral("选择备份文件夹"));

    auto* listLabel = new QLabel(QStringLiteral("文件夹中的备份(&L):"), this);
    BackupList = named(new QTreeWidget(this), "BackupList");
    listLabel->setBuddy(BackupList);
    BackupList->setRootIsDecorated(false);
    BackupList->setHeaderLabels(
        {QStringLiteral("备份时间"), QStringLiteral("大小"), QStringLiteral("文件"), QStringLiteral("校验")});
    BackupList->header()->setStretchLastSection(false);
    // Only the file-name column stretches with the window; the time, size and checksum columns
    // keep the fixed widths set below.
    BackupList->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    BackupList->setColumnWidth(0, 160);
    BackupList->setColumnWidth(1, 90);
    BackupList->setColumnWidth(3, 90);

    BackupBtn = named(new QPushButton(QStringLiteral("立即备份(&B)"), this), "BackupBtn");
    RestoreBtn = named(new QPushButton(QStringLiteral("恢复所选备份(&R)"), this), "RestoreBtn");
    RestoreFileBtn = named(new QPushButton(QStringLiteral("从文件恢复(&O)…"), this), "RestoreFileBtn");
    StartBtn = named(new QPushButton(QStringLiteral("启动人事管理系统(&S)"), this), "StartBtn");
    ExitBtn = named(new QPushButton(QStringLiteral("退出(&X)"), this), "ExitBtn");
    StatusLabel = named(new QLabel(this), "StatusLabel");
    StatusLabel->setWordWrap(true);
    StatusLabel->setText(QStringLiteral("数据库：%1").arg(QDir::toNativeSeparators(database_)));

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folderLabel);
    folderRow->addWidget(FolderEdit, 1);
    folderRow->addWidget(FolderBtn);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {BackupBtn, RestoreBtn, RestoreFileBtn})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(StartBtn);
    buttons->addWidget(ExitBtn);
    auto* middle = new QHBoxLayout;
    middle->addWidget(BackupList, 1);
    middle->addLayout(buttons);
    auto* page = new QVBoxLayout(this);
    page->addLayout(folderRow);
    page->addWidget(listLabel);
    page->addLayout(middle, 1);
    page->addWidget(StatusLabel);

    ui::connectGuarded(FolderBtn, this, &TBak_Form::FolderBtnClick);
    ui::connectGuarded(BackupBtn, this, &TBak_Form::BackupBtnClick);
    ui::connectGuarded(RestoreBtn, this, &TBak_Form::RestoreBtnClick);
    ui::connectGuarded(RestoreFileBtn, this, &TBak_Form::RestoreFileBtnClick);
    ui::connectGuarded(StartBtn, this, &TBak_Form::StartBtnClick);
    ui::connectGuarded(ExitBtn, this, &TBak_Form::ExitBtnClick);
    // The list reloads when editing of the folder ends (Return or focus leaving), not on every
    // keystroke.
    connect(FolderEdit, &QLineEdit::editingFinished, this, [this] { refreshList(); });
    connect(BackupList, &QTreeWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    // Double-clicking a row restores it, run through ui::guarded like the connected buttons'
    // slots.
    connect(BackupList, &QTreeWidget::itemDoubleClicked, this,
            [this] { ui::guarded([this] { RestoreBtnClick(); }); });

    resize(720, 420);
    refreshList();
}

void TBak_Form::refreshList() {
    BackupList->clear();
    // An empty or blank folder skips the listing entirely and leaves the tree empty, which also
    // disables restore below.
    const QString folder = QDir::fromNativeSeparators(FolderEdit->text().trimmed());
    if (!folder.isEmpty()) {
        for (const backup::BackupInfo& b : backup::listBackups(folder)) {
            auto* item = new QTreeWidgetItem(BackupList);
            item->setText(0, b.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            item->setText(1, backup::sizeText(b.size));
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            item->setText(2, QFileInfo(b.path).fileName());
            item->setToolTip(2, QDir::toNativeSeparators(b.path));
            item->setText(3, backup::checksumText(b.checksum));
            item->setData(0, kPathRole, b.path);
        }
    }
    // listBackups returns the newest first, so row 0 is the newest backup; selecting it lets a
    // restore proceed without a click.
    if (BackupList->topLevelItemCount() > 0) BackupList->setCurrentItem(BackupList->topLevelItem(0));
    updateButtons();
}

void TBak_Form::updateButtons() {
    // Restore needs a current row. Both refreshList and every selection change come through here.
    RestoreBtn->setEnabled(BackupList->currentItem() != nullptr);
}

void TBak_Form::FolderBtnClick() {
    const QString chosen = Dialogs::folderName(this, QStringLiteral("选择备份文件夹"),
                                               QDir::fromNativeSeparators(FolderEdit->text()));
    // An empty answer from the dialog leaves both the folder and the list as they were.
    if (chosen.isEmpty()) return;
    FolderEdit->setText(QDir::toNativeSeparators(chosen));
    refreshList();
}

void TBak_Form::BackupBtnClick() {
    const QString folder = QDir::fromNativeSeparators(FolderEdit->text().trimmed());
    if (folder.isEmpty()) {
        Dialogs::message(this, QStringLiteral("提示"), QStringLiteral("请先选择备份文件夹!"));
        return;
    }
    QString file;
    try {
        // makeBackup creates the folder when missing and picks a free timestamped name. On a
        // BackupError no backup file is left behind.
        file = backup::makeBackup(database_, folder);
    } catch (const backup::BackupError& e) {
        StatusLabel->setText(e.text());
        Dialogs::message(this, QStringLiteral("错误"), e.text(), Dialogs::Icon::Error);
        return;
    }
    // Refreshed before the success message, so the new backup already shows in the list behind the
    // question.
    refreshList();
    const QString done = QStringLiteral("备份完成：%1（%2）")
                             .arg(QDir::toNativeSeparators(file), backup::sizeText(QFileInfo(file).size()));
    StatusLabel->setText(done);
    offerStart(done);
}

void TBak_Form::RestoreBtnClick() {
    QTreeWidgetItem* item = BackupList->currentItem();
    if (!item) {
        Dialogs::message(this, QStringLiteral("提示"), QStringLiteral("请先在列表中选择一个备份!"));
        return;
    }
    // The path comes from kPathRole, not from the file name shown in column 2, so it includes the
    // folder.
    restoreFrom(item->data(0, kPathRole).toString());
}

void TBak_Form::RestoreFileBtnClick() {
    const QString file = Dialogs::openFileName(this, QStringLiteral("选择要恢复的备份文件"),
                                               QDir::fromNativeSeparators(FolderEdit->text()),
                                               QStringLiteral("数据库备份 (*.db);;所有文件 (*)"));
    if (file.isEmpty()) return;
    restoreFrom(file);
}

void TBak_Form::restoreFrom(const QString& file) {
    // Checked before the question, so that a changed or damaged file is refused at once.
    const backup::Checksum sum =
        QFileInfo(file).isFile() ? backup::checkChecksum(file) : backup::Checksum::Missing;
    const QString problem =
        sum == backup::Checksum::Differs ? backup::checksumDiffersText() : backup::checkBackup(file);
    if (!problem.isEmpty()) {
        const QString text = QStringLiteral("不能用这个备份恢复：%1\n当前的数据没有改动。").arg(problem);
        StatusLabel->setText(text);
        Dialogs::message(this, QStringLiteral("错误"), text, Dialogs::Icon::Error);
        return;
    }
    // Passed on to restoreBackup, which otherwise refuses a backup without a checksum; it is set
    // only after the user has seen checksumMissingText and agrees.
    const bool withoutChecksum = sum == backup::Checksum::Missing;
    const QString ask =
        withoutChecksum
            ? QStringLiteral("%1\n\n仍然用备份\n%2\n恢复数据库吗？\n当前的数据库将另存在 data 文件夹中。")
                  .arg(backup::checksumMissingText(file), QDir::toNativeSeparators(file))
            : QStringLiteral("确定用备份\n%1\n恢复数据库吗？\n当前的数据库将另存在 data 文件夹中。")
                  .arg(QDir::toNativeSeparators(file));
    if (!Dialogs::question(this, QStringLiteral("提示"), ask)) return;
    QString aside;
    try {
        // restoreBackup checks the file again itself. Any BackupError leaves the current database
        // untouched, which the appended sentence tells the user.
        aside = backup::restoreBackup(file, database_, QDateTime::currentDateTime(), withoutChecksum);
    } catch (const backup::BackupError& e) {
        const QString text = e.text() + QStringLiteral("\n当前的数据没有改动。");
        StatusLabel->setText(text);
        Dialogs::message(this, QStringLiteral("错误"), text, Dialogs::Icon::Error);
        return;
    }
    QString done = QStringLiteral("恢复完成：数据库已换成 %1 中的数据。").arg(QFileInfo(file).fileName());
    // aside is empty when there was no current database to keep, so the second line is then left
    // out.
    if (!aside.isEmpty())
        done += QStringLiteral("\n原来的数据库保存为 %1").arg(QDir::toNativeSeparators(aside));
    StatusLabel->setText(done);
    offerStart(done);
}

void TBak_Form::offerStart(const QString& done) {
    // Declining leaves the window open; accepting goes through StartBtnClick, which closes the
    // window only when the start succeeds.
    if (Dialogs::question(this, QStringLiteral("提示"),
                          done + QStringLiteral("\n\n现在启动人事管理系统吗？")))
        StartBtnClick();
}

void TBak_Form::StartBtnClick() {
    const QString program = text::findFileNoCase(text::appDir(), QStringLiteral("hr"));
    // An empty result from findFileNoCase and a failed start both report the path appPath gives
    // for "hr".
    if (program.isEmpty() || !backup::startProgram(program)) {
        Dialogs::message(this, QStringLiteral("错误"),
                         QStringLiteral("无法启动人事管理系统（%1）。")
                             .arg(QDir::toNativeSeparators(text::appPath(QStringLiteral("hr")))),
                         Dialogs::Icon::Error);
        return;
    }
    // Reached only after a successful start, so a failure keeps the window open for another try.
    close();
}

void TBak_Form::ExitBtnClick() {
    close();
}
