#pragma once
// One sub-record tab of the employee record form: the grid of the employee's rows, the buttons
// 新增, 修改 and 删除, and the pop-up memos that open under the focused cell of a long text column.
#include "records/subrecords.h"

#include <QList>
#include <QWidget>

class QPushButton;

namespace dbui {
class DBGrid;
class DBMemo;
} // namespace dbui

namespace records {

class SubRecordPage : public QWidget {
    Q_OBJECT
  public:
    explicit SubRecordPage(SubKind kind, QWidget* parent = nullptr);

    SubKind kind() const { return kind_; }
    dbui::DBGrid* grid() const { return grid_; }
    QPushButton* newButton() const { return new_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* deleteButton() const { return del_; }
    const QList<dbui::DBMemo*>& memos() const { return memos_; }
    // The window that owns the editing windows this tab opens (the record form).
    void setFormOwner(QWidget* owner) { owner_ = owner; }

  public slots:
    void BtnNewClick();
    void BtnEditClick();
    void BtnDelClick();
    // Places each memo under the focused cell when that cell's column is the memo's field, else hides it.
    void DrawColumnCell();

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    QWidget* formOwner() const;

    SubKind kind_;
    dbui::DBGrid* grid_;
    QPushButton* new_;
    QPushButton* edit_;
    QPushButton* del_;
    QList<dbui::DBMemo*> memos_;
    QWidget* owner_ = nullptr;
};

// Fills the record form's seven sub-record tab containers (in the order 工作简历, 社会关系, 培训记录,
// 奖惩管理, 考评记录, 部门调动, 职务变更) with their pages; `owner` owns the editing windows.
QList<SubRecordPage*> installSubRecordPages(const QList<QWidget*>& containers, QWidget* owner);

} // namespace records

namespace records {
// Fills the record form's hooks: its seven sub-record tabs get these pages, and its loading of the
// grids runs OpenWorkRecords ... OpenChangesRecords for the number in DBBH. Called once at start-up.
void registerSubRecordPages();
} // namespace records
