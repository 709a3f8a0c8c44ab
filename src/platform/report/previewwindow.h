#pragma once
// The engine's own preview window, used when a report has no preview control of its own
// (the grid printer's reports).
#include <QDialog>

class QLabel;

namespace report {

class PreviewControl;

class PreviewWindow : public QDialog {
    Q_OBJECT
  public:
    explicit PreviewWindow(QWidget* parent = nullptr);
    PreviewControl* preview() const { return m_preview; }

  protected:
    void keyPressEvent(QKeyEvent* e) override;

  private:
    PreviewControl* m_preview;
    QLabel* m_pageLabel;
};

} // namespace report
