#pragma once
// Prepared pages: every object placed and every expression resolved, ready to be drawn on a screen,
// a PDF or a printer, and saved to and loaded from ".frp" files.
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <memory>

class QIODevice;
class QPainter;
class QPrinter;

namespace report {

// Report text is drawn in one pinned CJK family so that screen, PDF and paper agree.
extern const char* const kReportFontFamily;
// A font for drawing in layout units of 0.1 mm.
QFont layoutFont(qreal pointSize, quint8 flags);

struct ItemStyle {
    float fontSize = 10;
    quint8 fontFlags = 0;
    quint16 align = 0; // Qt alignment, plus Qt::TextWordWrap
    QRgb color = 0xff000000;
    QRgb fill = 0; // alpha 0: none
    quint8 frameSides = 0;
    float frameWidth = 0.2f;
    QRgb frameColor = 0xff000000;
    float padding = 0.8f;
    bool operator==(const ItemStyle& o) const;
};

struct PageItem {
    enum Kind : quint8 { Text, Picture, Line, Rect };
    Kind kind = Text;
    bool totalPages = false; // text holds the total-pages mark, filled in when drawn
    quint16 style = 0;
    float x = 0, y = 0, w = 0, h = 0; // mm on the page; a line runs from (x,y) to (x+w,y+h)
    QString text;
    qint32 image = -1; // index into the report's images; -1: none (an empty frame)
    QRectF rect() const { return QRectF(x, y, w, h); }
};

struct Page {
    QVector<PageItem> items;
};

// Builds the pages a few at a time, so the first page can be shown before a long report is done.
class PageProducer {
  public:
    virtual ~PageProducer() = default;
    // Adds pages until the report has at least `pageTarget` pages; false when nothing is left.
    virtual bool produce(class PreparedReport& report, int pageTarget) = 0;
};

class PreparedReport {
  public:
    static constexpr QChar kTotalPagesMark = QChar(0xE000);

    PreparedReport() = default;
    explicit PreparedReport(QSizeF pageSizeMm) : m_pageSize(pageSizeMm) {}
    ~PreparedReport();

    QSizeF pageSize() const { return m_pageSize; }
    int pageCount() const { return m_pages.size(); }
    const Page& page(int index) const { return m_pages.at(index); }
    const ItemStyle& style(int index) const { return m_styles.at(index); }
    const QByteArray& imageData(int index) const { return m_images.at(index); }
    int imageCount() const { return m_images.size(); }

    // Building.
    Page& addPage();
    Page& lastPage() { return m_pages.last(); }
    quint16 styleIndex(const ItemStyle& style);
    qint32 addImage(const QByteArray& bytes);
    void setProducer(std::unique_ptr<PageProducer> producer) { m_producer = std::move(producer); }

    bool isComplete() const { return !m_producer; }
    // Prepares up to `pages` more pages; true while more remain.
    bool prepareMore(int pages);
    void ensureComplete();
    // Stops preparing and keeps the pages made so far (the data is let go at once).
    void abandon() { m_producer.reset(); }

    // Draws page `index` (0-based) into `target`, in the painter's coordinates.
    void renderPage(QPainter& painter, int index, const QRectF& target) const;
    QImage renderImage(int index, qreal dotsPerMm) const;

    // Throws ReportError when the file cannot be written, is not a prepared report or is damaged.
    void saveToFile(const QString& path);
    static std::shared_ptr<PreparedReport> loadFromFile(const QString& path);
    // The same from an open device; `name` stands for the file in messages.
    static std::shared_ptr<PreparedReport> load(QIODevice& device, const QString& name);
    void exportPdf(const QString& path);
    // Pages are 0-based; prints them in order, `copies` times, collated or not.
    void print(QPrinter& printer, const QVector<int>& pages, int copies = 1, bool collate = true);

    // First (page, item) at or after `fromPage` whose text contains `needle`; -1 when none.
    int findText(const QString& needle, int fromPage) const;
    bool samePages(const PreparedReport& other) const;

  private:
    QSizeF m_pageSize{210, 297};
    QVector<Page> m_pages;
    QVector<ItemStyle> m_styles;
    QHash<QByteArray, quint16> m_styleKeys;
    QVector<QByteArray> m_images;
    std::unique_ptr<PageProducer> m_producer;
};

} // namespace report
