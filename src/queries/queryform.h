#pragma once
// The universal query window: up to three conditions on one table, the result in a grid that edits
// the table, printed through the grid printer or exported. The eight windows of the family differ only
// in their table and field lists (queries::familyMember), and are thin classes over this one.
// Each window runs its conditions in a query of its own: what it shows, prints and exports is always
// its own last result, whatever the records centre, the reminders or the record form run meanwhile.
#include "platform/ui/childforms.h"
#include "queries/querystatements.h"

#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class DataSource;
class Query;
} // namespace db
namespace dbui {
class DBGrid;
}
namespace report {
class PrintGrid;
}

class TQueryForm : public MdiChildForm {
    Q_OBJECT
  public:
    TQueryForm(queries::Family family, QWidget* owner);

    queries::Family family() const { return family_; }
    // The window's own query: inactive (an empty grid) until the first run.
    db::Query& query() const { return *query_; }
    db::DataSource& source() const { return *source_; }

    QComboBox* ComboBox1; // 档案范围
    QComboBox *FindCB1, *FindCB2, *FindCB3;
    QComboBox *MatchCB1, *MatchCB2, *MatchCB3;
    QLineEdit *FindEd1, *FindEd2, *FindEd3;
    QComboBox *RelationCB1, *RelationCB2;
    // The operators the statement is built from, kept in step with what the boxes show.
    QLineEdit *MatchEd1, *MatchEd2, *MatchEd3, *RelationEd1, *RelationED2;
    QPushButton* BitBtn1; // 开始查询
    QPushButton* BitBtn2; // 清除条件
    QPushButton* BitBtn3; // 打印结果
    QPushButton* BitBtn5; // 导出
    QPushButton* BitBtn4; // 退出
    QLabel* StaticText1;
    dbui::DBGrid* Grid;
    report::PrintGrid* frPrintGrid1;

  public slots:
    void startQuery();
    void clearConditions();
    void printResult();
    void exportResult();
    void leave();
    void switchScope(int position);

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void takeMatch(QComboBox* box, QLineEdit* op);
    void takeRelation(QComboBox* box, QLineEdit* op);

    queries::Family family_;
    db::Query* query_;
    db::DataSource* source_;
    QList<QWidget*> enterOrder_;
};
