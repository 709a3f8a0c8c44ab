#pragma once
// The preview control: prepared pages one under another, zoomed, paged, searched, opened, saved
// and printed. Pages are drawn by the control itself (no QPrintPreviewWidget: its fit modes can
// relayout without end under a real X server).
#include "platform/report/preparedreport.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QImage>
#include <QTimer>
#include <memory>

class QMenu;

namespace report {

class PreviewControl : public QAbstractScrollArea {
    Q_OBJECT
  public:
    enum class ZoomMode { Percent, WholePage, PageWidth };

    explicit PreviewControl(QWidget* parent = nullptr);
    ~PreviewControl() override;

    void setReport(std::shared_ptr<PreparedReport> report);
    std::shared_ptr<PreparedReport> report() const { return m_report; }
    int pageCount() const { return m_report ? m_report->pageCount() : 0; }
    int currentPage() const { return pageCount() ? m_current + 1 : 0; } // 1-based

    void setZoomPercent(int percent);
    void fitWholePage();
    void fitPageWidth();
    ZoomMode zoomMode() const { return m_mode; }
    qreal zoom() const { return m_zoom; } // 1.0 is 100 percent

    // Page moves happen only when the target lies between 1 and the number of pages.
    bool goToPage(int page);
    void first() { goToPage(1); }
    void prior() { goToPage(currentPage() - 1); }
    void next() { goToPage(currentPage() + 1); }
    void last() { goToPage(pageCount()); }

    void loadFromFile(); // asks for a .frp file
    void saveToFile();   // asks for a .frp or .pdf file
    void loadFromFile(const QString& path);
    void saveToFile(const QString& path);
    void print(); // print dialog; without an installed printer, offers a PDF file instead
    static bool printingAvailable();
    void find(); // asks for a text
    void find(const QString& text);
    void findNext();

    // The keyboard handling a window with key preview hands its keys to. True when used.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    QMenu* zoomMenu();

  signals:
    void pageChanged(int page, int pageCount);
    void zoomChanged();

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void hideEvent(QHideEvent*) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    void prepareMore();
    void relayout();
    qreal pxPerMm() const;
    QSizeF pagePixels() const;
    int pageTop(int index) const;
    void applyZoom();
    void emitPage();

    std::shared_ptr<PreparedReport> m_report;
    ZoomMode m_mode = ZoomMode::Percent;
    qreal m_zoom = 1.0;
    int m_current = 0;
    bool m_programmaticScroll = false;
    QString m_findText;
    QTimer m_prepare;
    QCache<int, QImage> m_cache{24};
    QMenu* m_zoomMenu = nullptr;
};

} // namespace report
