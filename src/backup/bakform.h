#pragma once
// "数据备份与恢复": the backup program's one window. Backs the database up into a chosen folder,
// lists the backups there, restores one after checking it, and starts the main program again.
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace backup {
// Starts the main program ("hr" beside this one); false when it could not be started.
// Tests put their own in.
extern std::function<bool(const QString& path)> startProgram;
} // namespace backup

class TBak_Form : public QWidget {
    Q_OBJECT
  public:
    // `database`: the file to back up and restore (data/personnel.db beside the executable).
    explicit TBak_Form(const QString& database, QWidget* parent = nullptr);

    QLineEdit* FolderEdit;
    QToolButton* FolderBtn;
    QTreeWidget* BackupList;
    QPushButton* BackupBtn;
    QPushButton* RestoreBtn;
    QPushButton* RestoreFileBtn;
    QPushButton* StartBtn;
    QPushButton* ExitBtn;
    QLabel* StatusLabel;

    // The backups of the folder in the list again, the first selected.
    void refreshList();

  public slots:
    void FolderBtnClick();
    void BackupBtnClick();
    void RestoreBtnClick();
    void RestoreFileBtnClick();
    void StartBtnClick();
    void ExitBtnClick();

  private:
    void restoreFrom(const QString& file);
    // After a backup or a restore: offers to start the main program, and leaves when it starts.
    void offerStart(const QString& done);
    void updateButtons();
    QString database_;
};
