#pragma once
// The statistics' last run as a chart beside the grid: for the department chosen in the drop-down,
// one stacked bar per value of the item, men, women and employees of neither; saved as PNG on request.
#include "queries/statistics.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QToolButton;
class QChart;
class QChartView;
class QStackedBarSeries;

class StatisticsChart : public QWidget {
    Q_OBJECT
  public:
    explicit StatisticsChart(QWidget* parent = nullptr);

    // The departments of a run; `item` names the statistic item for the axis (empty when unknown).
    void setDepartments(const QVector<queries::ChartDepartment>& departments, const QString& item);
    const QVector<queries::ChartDepartment>& departments() const { return departments_; }
    // Shows the department at `index` of the list.
    void showDepartment(int index);

    QComboBox* DepartmentCB;
    QToolButton* SaveButton; // 保存图表
    QChartView* ChartView;
    QChart* chart() const;
    QStackedBarSeries* series() const { return series_; }

    // Writes the chart as it shows into a PNG file; throws text::FileError naming the file.
    void saveAs(const QString& fileName);

  public slots:
    void SaveButtonClick();

  private:
    // Turns the value labels upright when the widest does not fit its bar's width lying down.
    void fitLabels();

    QVector<queries::ChartDepartment> departments_;
    QString item_;
    QStackedBarSeries* series_ = nullptr;
    QLabel* empty_;
};
