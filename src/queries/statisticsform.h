#pragma once
// "数据统计": men, women and all employees per department and value of a chosen column; the items
// to choose from are kept in count.txt.
#include "platform/ui/childforms.h"

#include <QPointer>

class QLineEdit;
class StatisticsChart;
class QPushButton;
class QToolButton;
class QTreeWidget;
namespace dbui {
class DBGrid;
}

class TStatistics_Form : public MdiChildForm {
    Q_OBJECT
  public:
    explicit TStatistics_Form(QWidget* owner = nullptr);

    QTreeWidget* ListView1;
    QLineEdit* Edit1;
    QToolButton* SpeedButton1; // add an item
    QToolButton* SpeedButton2; // delete the selected item
    dbui::DBGrid* CountDBGrid1;
    StatisticsChart* Chart1; // the last run as a chart, beside the grid
    QPushButton* BitBtn1;    // 统计
    QPushButton* BitBtn2;    // 打印
    QPushButton* BitBtn4;    // 导出
    QPushButton* BitBtn3;    // 退出

    QStringList captions() const;

  public slots:
    void FormShow();
    void addItem();
    void removeItem();
    void countSelected();
    void printCounts();
    void exportCounts();
    void leave();

  protected:
    void showEvent(QShowEvent* e) override;

    // Shows the table Count as the chart; `item` names the statistic item when known.
    void refreshChart(const QString& item = QString());

  private:
    void setCaptions(const QStringList& captions);
    void writeCaptions();
};

extern QPointer<TStatistics_Form> Statistics_Form;
