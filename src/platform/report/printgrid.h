#pragma once
// The grid printer: turns a data grid into a table report (one column per visible grid column)
// and previews it in the engine's own preview window.
#include "platform/report/report.h"

#include <QColor>
#include <QMarginsF>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QTableView>
#include <functional>
#include <memory>

namespace report {

struct GridBandStyle {
    QString fontName = QStringLiteral("Arial"); // drawn in the pinned CJK family; the size and weight count
    int fontHeightPx = 13;                      // pixels at 96 dpi
    bool bold = false;
    QColor color = Qt::black;
    QColor background = Qt::white;
    bool frame = false;
    int frameWidth = 1;
};

struct GridPrintSettings {
    int paperSize = 9;   // 9: A4
    QSizeF customSizeMm; // empty: none
    QMarginsF marginsMm{0, 0, 0, 0};
    bool fitWidth = false;
    int shrinkLimitPercent = 30; // how far fitting may shrink the columns
    QString titleText;
    GridBandStyle title, pageHeader, pageFooter, columnHeader, body;

    // The settings every query form's grid printer carries.
    static GridPrintSettings standard();
};

class PrintGrid : public QObject {
    Q_OBJECT
  public:
    explicit PrintGrid(QObject* parent = nullptr);
    ~PrintGrid() override;

    void setGrid(QTableView* grid) { m_grid = grid; }
    QTableView* grid() const { return m_grid; }
    GridPrintSettings& settings() { return m_settings; }

    // Called around the reading of the rows: detach and reattach the dataset's bound controls.
    std::function<void()> beforeRead;
    std::function<void()> afterRead;

    // The report for the grid as it is now; its first page is prepared.
    std::unique_ptr<Report> buildReport();
    // Builds the report and shows it in the engine's preview window (modal).
    void preview(QWidget* parent = nullptr);

  private:
    QPointer<QTableView> m_grid;
    GridPrintSettings m_settings = GridPrintSettings::standard();
    QString m_datasetName;
};

} // namespace report
