#pragma once
// "到期提醒": how many employees sign or end a contract, have a birthday, join, start or end probation
// or leave on a day or in a month, and who they are. The list runs in the shared employee query.
#include "platform/ui/childforms.h"

#include <QDate>
#include <QPointer>

class QDateEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
namespace dbui {
class DBGrid;
}

class TRemind_Frm : public MdiChildForm {
    Q_OBJECT
  public:
    explicit TRemind_Frm(QWidget* owner = nullptr);

    QDateEdit* dltime;
    QPushButton* BitBtn1; // 确定
    QPushButton* BitBtn3; // 导出Excel
    QPushButton* BitBtn2; // 退出
    QTreeWidget* ListView1;
    dbui::DBGrid* ReDBGrid1;

    // The count shown for a kind (its position in the list).
    QString countText(int position) const;

  public slots:
    void FormShow();
    void countAgain();
    void showKind(QTreeWidgetItem* item);
    void exportList();
    void leave();

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void refreshCounts(const QDate& reference);
    void runKind(int position, const QDate& reference);
};

extern QPointer<TRemind_Frm> Remind_Frm;
