#pragma once
// "档案中心": the department tree beside the employee list, and the commands that file, open,
// delete and print employees.
#include "platform/ui/childforms.h"
#include "records/centrestatements.h"
#include <QListView>
#include <QPointer>

#include <QString>
#include <QStringList>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;
class TDeptTreeView;
namespace dbui {
class DBGrid;
}

namespace records {
// The list of the people a pinyin found, made to show hundreds of them at once: a view of the
// matches themselves, no item made for each, "编号 姓名" a row, rows of one height.
class MatchList : public QListView {
    Q_OBJECT
  public:
    explicit MatchList(QWidget* parent = nullptr);
    void setMatches(QList<NameMatch> found);
    const QList<NameMatch>& matches() const { return found_; }
    int count() const { return int(found_.size()); }
    QString text(int row) const;
    void setCurrentRow(int row);
    QRect rowRect(int row) const;

  signals:
    void currentRowChanged(int row);

  private:
    QList<NameMatch> found_;
    class Rows;
    Rows* rows_;
};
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
    records::MatchList* Matches; // the people a pinyin finds, shown when there are several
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
    bool eventFilter(QObject* watched, QEvent* e) override;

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
