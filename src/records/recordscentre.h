#pragma once
// "档案中心": the department tree beside the employee list, and the commands that file, open,
// delete and print employees.
#include "platform/ui/childforms.h"
#include "records/centrestatements.h"
#include <QPointer>

#include <QString>
#include <QStringList>

class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QToolBar;
class QToolButton;
class TDeptTreeView;
namespace dbui {
class DBGrid;
}

namespace records {
// The list of the people a pinyin found, made to show hundreds of them at once: rows of one height,
// laid out a screenful at a time.
void setUpMatchList(QListWidget* list);
// Fills it, "编号 姓名" a row, each row keeping its number.
void listMatches(QListWidget* list, const QList<NameMatch>& found);
} // namespace records

class TDatainputs_Form : public MdiChildForm {
    Q_OBJECT
  public:
    explicit TDatainputs_Form(QWidget* owner = nullptr);
    ~TDatainputs_Form() override;

    int CategoryMode = 4;

    QToolBar* ToolBar1;
    QAction* ToolButton1; // 新建
    QAction* ToolButton7; // 修改
    QAction* ToolButton3; // 刷新
    QAction* ToolButton2; // 删除
    QAction* TBprint;     // 打印
    QAction* ToolButton5; // 退出
    QComboBox* ComboBox1;
    QLineEdit* search;
    QToolButton* SpeedButton1;
    QListWidget* Matches; // the people a pinyin finds, shown when there are several
    QComboBox* LBCB;
    TDeptTreeView* dbtree;
    dbui::DBGrid* DBGrid1;
    QMenu* PpmdbGrid;
    QAction *pminfo, *pmedit, *pmdel, *pmRef, *pmprint;

  public slots:
    void addEmployeeToDepartment();
    void pmeditClick();
    void pmRefClick();
    void pmdelClick();
    void pmprintClick();
    void locateTyped();
    void LBCBCloseUp();
    void sortByColumn(int column);
    void dbtreeClick();

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void FormCreate();
    void FormShow();
    bool moveTableToListedEmployee();
    void showMatch(int row);
    void runList(const QString& statement);
    void setColumnTitle(int column, const QString& title);

    // The list statement without its sort, kept apart from the ORDER BY this window added to it.
    records::SortState sort_;
    QStringList columnTitles_;
    bool framed_ = false;
};

extern QPointer<TDatainputs_Form> Datainputs_Form;
