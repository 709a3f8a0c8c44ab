/*
 * Shows a prepared report's pages stacked top to bottom in a scroll area, each page drawn from an
 * image rendered at the current zoom and kept in a small cache. A zero-interval timer calls
 * prepareMore, which asks the report for 8 more pages at a time and then refreshes the scroll
 * ranges, the drawing and the page signal, so early pages appear while later ones are still being
 * built. applyZoom turns the zoom mode into m_zoom and relayout turns that into scroll ranges.
 * Scrolling and goToPage keep m_current in step, and m_programmaticScroll stops the control's own
 * scroll-bar changes from moving it. Find and print call ensureComplete first, so they work on
 * every page.
 */
#include "platform/report/previewcontrol.h"

#include "platform/report/reporttemplate.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>

namespace report {

namespace {
// Pixels of grey between pages and around the page column; pageTop, relayout, paintEvent and
// scrollContentsBy all use it in the same layout formula.
const int kGap = 12;
}

PreviewControl::PreviewControl(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // Always-on scroll bars: a bar that comes and goes with the fit modes makes them relayout again.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    // A zero interval fires whenever the event loop is idle, so page preparation runs between
    // paints and key presses.
    m_prepare.setInterval(0);
    connect(&m_prepare, &QTimer::timeout, this, &PreviewControl::prepareMore);
}

PreviewControl::~PreviewControl() = default;

void PreviewControl::setReport(std::shared_ptr<PreparedReport> report) {
    m_report = std::move(report);
    // Cached images are keyed by page index of the old report, so they must go before any
    // painting.
    m_cache.clear();
    m_current = 0;
    if (m_report && !m_report->isComplete())
        m_prepare.start();
    else
        m_prepare.stop();
    // Zoom comes first because goToPage scrolls to pageTop, which depends on the zoom; goToPage(1)
    // does nothing on an empty report, so emitPage still reports "0 of 0".
    applyZoom();
    goToPage(1);
    emitPage();
}

void PreviewControl::prepareMore() {
    // prepareMore returns false once nothing is left, and the timer stops then; a missing report
    // stops it too.
    if (!m_report || !m_report->prepareMore(8)) m_prepare.stop();
    // The last page may have grown.
    if (m_report && m_report->pageCount() > 0) {
        // Drops the images of the last two pages, whose content may have changed in this batch.
        // With one page the second index is -1, which is not in the cache, so nothing happens.
        m_cache.remove(m_report->pageCount() - 1);
        m_cache.remove(m_report->pageCount() - 2);
    }
    // New pages lengthen the content, so the vertical range must grow before they can be scrolled
    // to.
    relayout();
    viewport()->update();
    emitPage();
}

void PreviewControl::hideEvent(QHideEvent* e) {
    // A report left half-prepared stops reading: its datasets are shared with the windows.
    if (m_report && !m_report->isComplete() && !e->spontaneous()) {
        m_prepare.stop();
        m_report->abandon();
        emitPage();
    }
    QAbstractScrollArea::hideEvent(e);
}

qreal PreviewControl::pxPerMm() const {
    // Screen pixels per millimetre: 96 dpi / 25.4 = 3.78 px/mm at 100 percent, or 5.67 at zoom
    // 1.5.
    return logicalDpiX() / 25.4 * m_zoom;
}

QSizeF PreviewControl::pagePixels() const {
    const QSizeF mm = m_report ? m_report->pageSize() : QSizeF(210, 297);
    return mm * pxPerMm();
}

int PreviewControl::pageTop(int index) const {
    // Content y of a page. For A4 at 96 dpi and zoom 1, the height is 1122.5 px, which rounds to
    // 1123, so index 2 starts at 12 + 2 × 1135 = 2282.
    return kGap + index * (qRound(pagePixels().height()) + kGap);
}

void PreviewControl::applyZoom() {
    const QSizeF mm = m_report ? m_report->pageSize() : QSizeF(210, 297);
    const qreal base = logicalDpiX() / 25.4;
    const QSize vp = viewport()->size();
    // Whole page takes the smaller of the width and height ratios, with kGap on each side. For an
    // 800×600 viewport with A4 at 96 dpi, (800−24)/793.7 = 0.98 and (600−24)/1122.5 = 0.51, so the
    // zoom is 0.51. Percent mode keeps the value its caller set.
    if (m_mode == ZoomMode::WholePage)
        m_zoom = qMin((vp.width() - 2 * kGap) / (mm.width() * base),
                      (vp.height() - 2 * kGap) / (mm.height() * base));
    else if (m_mode == ZoomMode::PageWidth)
        m_zoom = (vp.width() - 2 * kGap) / (mm.width() * base);
    // Keeps the zoom between 5 and 800 percent. A tiny viewport in a fit mode gives a negative
    // ratio and ends at 0.05.
    m_zoom = qBound(0.05, m_zoom, 8.0);
    // Cached images were rendered at the old pixel scale.
    m_cache.clear();
    relayout();
    viewport()->update();
}

void PreviewControl::relayout() {
    const QSizeF page = pagePixels();
    // An empty report still gets room for one page, so the ranges stay positive.
    const int n = qMax(1, pageCount());
    const int contentH = kGap + n * (qRound(page.height()) + kGap);
    const int contentW = qRound(page.width()) + 2 * kGap;
    const QSize vp = viewport()->size();
    // Changing a range can clamp the scroll value and call scrollContentsBy; the flag keeps that
    // from changing m_current.
    m_programmaticScroll = true;
    // The range is the content height minus the viewport height, never negative.
    verticalScrollBar()->setRange(0, qMax(0, contentH - vp.height()));
    verticalScrollBar()->setPageStep(vp.height());
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setRange(0, qMax(0, contentW - vp.width()));
    horizontalScrollBar()->setPageStep(vp.width());
    horizontalScrollBar()->setSingleStep(20);
    m_programmaticScroll = false;
}

void PreviewControl::setZoomPercent(int percent) {
    m_mode = ZoomMode::Percent;
    m_zoom = percent / 100.0;
    applyZoom();
    // Anchors the same page at the top after the scale changes; with no pages currentPage is 0 and
    // nothing moves.
    goToPage(currentPage());
    emit zoomChanged();
}

void PreviewControl::fitWholePage() {
    m_mode = ZoomMode::WholePage;
    applyZoom();
    goToPage(currentPage());
    emit zoomChanged();
}

void PreviewControl::fitPageWidth() {
    m_mode = ZoomMode::PageWidth;
    applyZoom();
    goToPage(currentPage());
    emit zoomChanged();
}

bool PreviewControl::goToPage(int page) {
    // Pages are 1-based here and 0-based in m_current.
    if (page < 1 || page > pageCount()) return false;
    m_current = page - 1;
    m_programmaticScroll = true;
    // Scrolls so the gap above the page is at the top of the view; near the end the scroll bar
    // clamps to its maximum.
    verticalScrollBar()->setValue(pageTop(m_current) - kGap);
    m_programmaticScroll = false;
    viewport()->update();
    emitPage();
    return true;
}

void PreviewControl::emitPage() {
    emit pageChanged(currentPage(), pageCount());
}

void PreviewControl::scrollContentsBy(int, int) {
    // The current page is the one under a point a third of the way down the view. With a 1135 px
    // step, a scroll value of 1000 and a height of 600, the probe is 1200 and (1200−6)/1135 = 1,
    // which is the second page.
    if (!m_programmaticScroll && pageCount()) {
        const int step = qRound(pagePixels().height()) + kGap;
        const int probe = verticalScrollBar()->value() + viewport()->height() / 3;
        const int page = qBound(0, (probe - kGap / 2) / qMax(1, step), pageCount() - 1);
        if (page != m_current) {
            m_current = page;
            emitPage();
        }
    }
    viewport()->update();
}

void PreviewControl::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    const int page = currentPage();
    applyZoom();
    // In a fit mode the zoom changed, so the page is re-anchored; in percent mode only the ranges
    // were refreshed and the scroll position stays.
    if (m_mode != ZoomMode::Percent) goToPage(page);
}

void PreviewControl::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), QColor(0x80, 0x80, 0x80));
    if (!pageCount()) return;
    const QSizeF size = pagePixels();
    const int w = qRound(size.width()), h = qRound(size.height());
    const int top = verticalScrollBar()->value();
    // Centres the page when the view is wider than it; otherwise the page starts at kGap and
    // follows the horizontal scroll bar.
    const int x = qMax(kGap, (viewport()->width() - w) / 2) - horizontalScrollBar()->value();
    // Starts at the first page whose slot reaches the view's top, and stops once a page starts
    // below the bottom.
    const int firstVisible = qMax(0, (top - kGap) / (h + kGap));
    for (int i = firstVisible; i < pageCount(); ++i) {
        const int y = pageTop(i) - top;
        if (y > viewport()->height()) break;
        QImage* img = m_cache.object(i);
        if (!img) {
            // Rendered on a cache miss. The cache owns the image, and with cost 1 per image it
            // holds at most 24.
            img = new QImage(m_report->renderImage(i, pxPerMm()));
            m_cache.insert(i, img);
        }
        // A darker rectangle offset by 3 px is drawn first, as a shadow under the page.
        p.fillRect(QRect(x + 3, y + 3, w, h), QColor(0x50, 0x50, 0x50));
        p.drawImage(QRect(x, y, w, h), *img);
    }
}

bool PreviewControl::handleKey(int key, Qt::KeyboardModifiers mods) {
    const bool ctrl = mods & Qt::ControlModifier;
    QScrollBar* v = verticalScrollBar();
    QScrollBar* hbar = horizontalScrollBar();
    switch (key) {
    case Qt::Key_Up:
        v->setValue(v->value() - v->singleStep());
        return true;
    case Qt::Key_Down:
        v->setValue(v->value() + v->singleStep());
        return true;
    case Qt::Key_Left:
        hbar->setValue(hbar->value() - hbar->singleStep());
        return true;
    case Qt::Key_Right:
        hbar->setValue(hbar->value() + hbar->singleStep());
        return true;
    // Plain PageUp and PageDown move by one viewport height; with Ctrl they move a whole page.
    case Qt::Key_PageUp:
        if (ctrl)
            prior();
        else
            v->setValue(v->value() - v->pageStep());
        return true;
    case Qt::Key_PageDown:
        if (ctrl)
            next();
        else
            v->setValue(v->value() + v->pageStep());
        return true;
    case Qt::Key_Home:
        // Home and End without Ctrl return false, so the caller passes them on.
        if (!ctrl) return false;
        v->setValue(0);
        return true;
    case Qt::Key_End:
        if (!ctrl) return false;
        last();
        return true;
    case Qt::Key_Space:
        // Opens the zoom menu at the centre of the control.
        zoomMenu()->popup(mapToGlobal(rect().center()));
        return true;
    case Qt::Key_F3:
        findNext();
        return true;
    }
    if (ctrl) {
        switch (key) {
        case Qt::Key_O:
            loadFromFile();
            return true;
        case Qt::Key_S:
            saveToFile();
            return true;
        case Qt::Key_P:
            print();
            return true;
        case Qt::Key_F:
            find();
            return true;
        }
    }
    return false;
}

void PreviewControl::keyPressEvent(QKeyEvent* e) {
    if (!handleKey(e->key(), e->modifiers())) QAbstractScrollArea::keyPressEvent(e);
}

QMenu* PreviewControl::zoomMenu() {
    // Built on first use and parented to the control, which deletes it.
    if (!m_zoomMenu) {
        m_zoomMenu = new QMenu(this);
        for (int pct : {200, 150, 100, 75, 50, 25})
            m_zoomMenu->addAction(QStringLiteral("%1%").arg(pct), this, [this, pct] { setZoomPercent(pct); });
        m_zoomMenu->addSeparator();
        m_zoomMenu->addAction(QStringLiteral("页宽"), this, &PreviewControl::fitPageWidth);
        m_zoomMenu->addAction(QStringLiteral("整页"), this, &PreviewControl::fitWholePage);
    }
    return m_zoomMenu;
}

void PreviewControl::loadFromFile() {
    const QString path = Dialogs::openFileName(this, QStringLiteral("打开报表"), QString(),
                                               QStringLiteral("预备报表 (*.frp)"));
    if (!path.isEmpty()) loadFromFile(path);
}

void PreviewControl::loadFromFile(const QString& path) {
    try {
        // On a ReportError setReport is never reached, so the report already shown stays.
        setReport(PreparedReport::loadFromFile(path));
    } catch (const ReportError& e) {
        Dialogs::message(this, QStringLiteral("错误"), e.message(), Dialogs::Icon::Error);
    }
}

void PreviewControl::saveToFile() {
    if (!m_report) return;
    const QString path = Dialogs::saveFileName(this, QStringLiteral("保存报表"), QString(),
                                               QStringLiteral("预备报表 (*.frp);;PDF 文件 (*.pdf)"));
    if (!path.isEmpty()) saveToFile(path);
}

void PreviewControl::saveToFile(const QString& chosen) {
    if (!m_report) return;
    QString path = chosen;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // A name with no suffix is saved as .frp. Any suffix other than pdf, such as x.txt, is also
    // written in the prepared format.
    if (suffix.isEmpty()) path += QStringLiteral(".frp");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        if (suffix == QLatin1String("pdf"))
            m_report->exportPdf(path);
        else
            m_report->saveToFile(path);
        // The cursor is restored on the success path and in the ReportError handler alike.
        QApplication::restoreOverrideCursor();
    } catch (const ReportError& e) {
        QApplication::restoreOverrideCursor();
        Dialogs::message(this, QStringLiteral("错误"), e.message(), Dialogs::Icon::Error);
    }
    // Runs whether the save worked or not.
    m_prepare.stop();
    relayout();
    viewport()->update();
    emitPage();
}

bool PreviewControl::printingAvailable() {
    return !QPrinterInfo::availablePrinters().isEmpty();
}

void PreviewControl::print() {
    if (!m_report || !pageCount()) return;
    // Without an installed printer the clerk hears why and can keep the pages as a PDF file to
    // print elsewhere.
    if (!printingAvailable()) {
        if (!Dialogs::question(
                this, QStringLiteral("打印"),
                QStringLiteral(
                    "本机没有安装打印机，无法打印。\n要把报表另存为 PDF 文件，以便在别的电脑上打印吗？")))
            return;
        QString path = Dialogs::saveFileName(this, QStringLiteral("另存为 PDF 文件"), QString(),
                                             QStringLiteral("PDF 文件 (*.pdf)"));
        if (path.isEmpty()) return;
        // The suffix check ignores case, so "a.PDF" is kept, while "a" becomes "a.pdf".
        if (QFileInfo(path).suffix().toLower() != QLatin1String("pdf")) path += QStringLiteral(".pdf");
        saveToFile(path);
        return;
    }
    // The whole report is built before the dialog, so setMinMax gets the final page count.
    m_report->ensureComplete();
    m_prepare.stop();
    relayout();
    emitPage();
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage |
                      QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintToFile);
    dialog.setMinMax(1, pageCount());
    if (dialog.exec() != QDialog::Accepted) return;
    QVector<int> pages;
    switch (printer.printRange()) {
    case QPrinter::CurrentPage:
        // m_current is already 0-based, as report print expects.
        pages.append(m_current);
        break;
    case QPrinter::PageRange:
        for (int i = 1; i <= pageCount(); ++i)
            if (printer.pageRanges().contains(i)) pages.append(i - 1);
        break;
    default:
        for (int i = 0; i < pageCount(); ++i)
            pages.append(i);
    }
    const int copies = printer.copyCount();
    try {
        m_report->print(printer, pages, copies, printer.collateCopies());
    } catch (const ReportError& e) {
        Dialogs::message(this, QStringLiteral("错误"), e.message(), Dialogs::Icon::Error);
    }
}

void PreviewControl::find() {
    bool ok = false;
    const QString text =
        Dialogs::textInput(this, QStringLiteral("查找"), QStringLiteral("查找文字："), m_findText, &ok);
    if (ok && !text.isEmpty()) find(text);
}

void PreviewControl::find(const QString& text) {
    // Stored before the report check, so F3 can repeat the text later.
    m_findText = text;
    if (!m_report) return;
    m_report->ensureComplete();
    relayout();
    // The search includes the current page; findNext starts on the page after it. Neither wraps to
    // the start.
    const int page = m_report->findText(text, m_current);
    if (page >= 0)
        goToPage(page + 1);
    else
        Dialogs::message(this, QStringLiteral("提示"), QStringLiteral("找不到“%1”。").arg(text),
                         Dialogs::Icon::Information);
}

void PreviewControl::findNext() {
    if (m_findText.isEmpty() || !m_report) return;
    m_report->ensureComplete();
    relayout();
    const int page = m_report->findText(m_findText, m_current + 1);
    if (page >= 0)
        goToPage(page + 1);
    else
        Dialogs::message(this, QStringLiteral("提示"), QStringLiteral("找不到“%1”。").arg(m_findText),
                         Dialogs::Icon::Information);
}

} // namespace report
