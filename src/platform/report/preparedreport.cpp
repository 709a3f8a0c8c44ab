/*
 * Holds a finished report as pages of placed items and draws, saves, loads, prints and exports it.
 * Items refer to a shared style table and a shared image table by index. styleIndex reuses an
 * equal style, and addImage reuses an image repeated back to back. Pages may come lazily from
 * m_producer through prepareMore, and saving, PDF export and printing first call ensureComplete.
 * Item positions are in millimetres, and drawing works in 0.1 mm units scaled to the target's
 * width. Files are a magic prefix followed by a QDataStream in single precision, and load checks
 * every count and index.
 */
#include "platform/report/preparedreport.h"

#include "platform/report/reporttemplate.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace report {

const char* const kReportFontFamily = "WenQuanYi Micro Hei";

// The pixel size is in 0.1 mm layout units: 10 pt gives 10 × 254 / 72 = 35.28, rounded to 35, with
// never less than 1.
QFont layoutFont(qreal pointSize, quint8 flags) {
    QFont f(QString::fromLatin1(kReportFontFamily));
    f.setFamilies({QString::fromLatin1(kReportFontFamily)});
    // 1 point = 25.4/72 mm = 3.5278 layout units of 0.1 mm.
    f.setPixelSize(qMax(1, qRound(pointSize * 254.0 / 72.0)));
    f.setBold(flags & FontBold);
    f.setItalic(flags & FontItalic);
    f.setUnderline(flags & FontUnderline);
    // Device-independent glyph metrics, so that lines break the same way on screen and on paper.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

// Compares the same fields that styleKey serialises, so equal styles get equal keys.
bool ItemStyle::operator==(const ItemStyle& o) const {
    return fontSize == o.fontSize && fontFlags == o.fontFlags && align == o.align && color == o.color &&
           fill == o.fill && frameSides == o.frameSides && frameWidth == o.frameWidth &&
           frameColor == o.frameColor && padding == o.padding;
}

namespace {
const char kMagic[] = "HRFRP\x1a";
const quint32 kVersion = 1;

QByteArray styleKey(const ItemStyle& s) {
    QByteArray k;
    QDataStream d(&k, QIODevice::WriteOnly);
    d << s.fontSize << s.fontFlags << s.align << s.color << s.fill << s.frameSides << s.frameWidth
      << s.frameColor << s.padding;
    return k;
}

// Widths are in millimetres, multiplied by 10 for 0.1 mm units. Square caps make the corners of
// adjoining sides meet. With no sides or no width, nothing is drawn.
void drawFrame(QPainter& p, const QRectF& r, const ItemStyle& s) {
    if (!s.frameSides || s.frameWidth <= 0) return;
    QPen pen(QColor::fromRgba(s.frameColor), s.frameWidth * 10.0);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    if (s.frameSides & FrameLeft) p.drawLine(r.topLeft(), r.bottomLeft());
    if (s.frameSides & FrameTop) p.drawLine(r.topLeft(), r.topRight());
    if (s.frameSides & FrameRight) p.drawLine(r.topRight(), r.bottomRight());
    if (s.frameSides & FrameBottom) p.drawLine(r.bottomLeft(), r.bottomRight());
}
} // namespace

PreparedReport::~PreparedReport() = default;

// The returned reference points into m_pages, so a caller must not keep it across another addPage.
Page& PreparedReport::addPage() {
    m_pages.append(Page());
    return m_pages.last();
}

quint16 PreparedReport::styleIndex(const ItemStyle& style) {
    const QByteArray key = styleKey(style);
    auto it = m_styleKeys.constFind(key);
    if (it != m_styleKeys.constEnd()) return it.value();
    const quint16 index = quint16(m_styles.size());
    m_styles.append(style);
    m_styleKeys.insert(key, index);
    return index;
}

// Only the last image is compared, so an equal image further back is stored again.
qint32 PreparedReport::addImage(const QByteArray& bytes) {
    // One photo is often printed more than once (copies of the same record).
    if (!m_images.isEmpty() && m_images.last() == bytes) return m_images.size() - 1;
    m_images.append(bytes);
    return m_images.size() - 1;
}

// Asks the producer for the current count plus at least one page: with 12 pages, prepareMore(0)
// asks for 13. Once produce returns false the producer is dropped, and later calls return false at
// once.
bool PreparedReport::prepareMore(int pages) {
    if (!m_producer) return false;
    if (!m_producer->produce(*this, m_pages.size() + qMax(1, pages))) {
        m_producer.reset();
        return false;
    }
    return true;
}

// Pulls 200 pages at a time until the producer reports that it is done.
void PreparedReport::ensureComplete() {
    while (prepareMore(200)) {
    }
}

void PreparedReport::renderPage(QPainter& p, int index, const QRectF& target) const {
    if (index < 0 || index >= m_pages.size()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(target, Qt::white);
    p.setClipRect(target);
    p.translate(target.topLeft());
    // Target units per millimetre: a 210 mm page drawn 2100 px wide gives 10, so after the scale
    // one 0.1 mm unit is one pixel.
    const qreal mm = target.width() / m_pageSize.width();
    p.scale(mm / 10.0, mm / 10.0); // 0.1 mm units from here on
    // The total is the number of pages prepared so far, which is the whole report only once it is
    // complete.
    const QString total = QString::number(m_pages.size());
    for (const PageItem& it : m_pages.at(index).items) {
        const ItemStyle& s = m_styles.at(it.style);
        const QRectF r(it.x * 10.0, it.y * 10.0, it.w * 10.0, it.h * 10.0);
        switch (it.kind) {
        case PageItem::Line: {
            // A line runs from its rectangle's top-left corner to its bottom-right corner, using
            // the frame colour and width.
            QPen pen(QColor::fromRgba(s.frameColor), s.frameWidth * 10.0);
            p.setPen(pen);
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        }
        case PageItem::Rect:
            // Fill is painted only when its alpha is nonzero, so a fully transparent fill paints
            // nothing.
            if (qAlpha(s.fill)) p.fillRect(r, QColor::fromRgba(s.fill));
            drawFrame(p, r, s);
            break;
        case PageItem::Text: {
            if (qAlpha(s.fill)) p.fillRect(r, QColor::fromRgba(s.fill));
            p.setFont(layoutFont(s.fontSize, s.fontFlags));
            p.setPen(QColor::fromRgba(s.color));
            const qreal pad = s.padding * 10.0;
            const QString text = it.totalPages ? QString(it.text).replace(kTotalPagesMark, total) : it.text;
            p.save();
            p.setClipRect(r, Qt::IntersectClip);
            // Padding is applied in full at the sides and at half on top and bottom, and the text
            // is clipped to its own rectangle.
            p.drawText(r.adjusted(pad, pad * 0.5, -pad, -pad * 0.5), s.align, text);
            p.restore();
            drawFrame(p, r, s);
            break;
        }
        case PageItem::Picture: {
            if (qAlpha(s.fill)) p.fillRect(r, QColor::fromRgba(s.fill));
            QImage img;
            // The image is decoded from its stored bytes on every draw. An index out of range
            // leaves only the fill and the frame.
            if (it.image >= 0 && it.image < m_images.size()) img.loadFromData(m_images.at(it.image));
            if (!img.isNull()) {
                // The picture is inset by 0.5 mm. A nonzero align keeps its aspect ratio, centred
                // in the space.
                QRectF dst = r.adjusted(5, 5, -5, -5);
                if (s.align) { // keep aspect
                    const QSizeF sz = QSizeF(img.size()).scaled(dst.size(), Qt::KeepAspectRatio);
                    dst = QRectF(dst.center() - QPointF(sz.width() / 2, sz.height() / 2), sz);
                }
                p.drawImage(dst, img);
            }
            drawFrame(p, r, s);
            break;
        }
        }
    }
    p.restore();
}

QImage PreparedReport::renderImage(int index, qreal dotsPerMm) const {
    // A 210×297 mm page at 4 dots per mm becomes 840×1188 pixels.
    QImage img(QSize(qCeil(m_pageSize.width() * dotsPerMm), qCeil(m_pageSize.height() * dotsPerMm)),
               QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    renderPage(p, index, QRectF(QPointF(0, 0), m_pageSize * dotsPerMm));
    return img;
}

// QSaveFile replaces an existing file only when commit succeeds. The field order here must match
// load exactly.
void PreparedReport::saveToFile(const QString& path) {
    ensureComplete();
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw ReportError(QStringLiteral("无法写入文件“%1”：%2").arg(path, f.errorString()));
    f.write(kMagic, sizeof kMagic - 1);
    QDataStream d(&f);
    d.setVersion(QDataStream::Qt_6_0);
    // Doubles are written as 32-bit floats, and load reads them with the same precision.
    d.setFloatingPointPrecision(QDataStream::SinglePrecision);
    d << kVersion << m_pageSize.width() << m_pageSize.height();
    d << quint32(m_styles.size());
    for (const ItemStyle& s : m_styles)
        d << s.fontSize << s.fontFlags << s.align << s.color << s.fill << s.frameSides << s.frameWidth
          << s.frameColor << s.padding;
    d << quint32(m_images.size());
    for (const QByteArray& b : m_images)
        d << b;
    d << quint32(m_pages.size());
    for (const Page& pg : m_pages) {
        d << quint32(pg.items.size());
        for (const PageItem& it : pg.items)
            d << quint8(it.kind) << it.totalPages << it.style << it.x << it.y << it.w << it.h << it.text
              << it.image;
    }
    if (d.status() != QDataStream::Ok || !f.commit())
        throw ReportError(QStringLiteral("无法写入文件“%1”：%2").arg(path, f.errorString()));
}

std::shared_ptr<PreparedReport> PreparedReport::loadFromFile(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("无法打开文件“%1”：%2").arg(name, f.errorString()));
    return load(f, name);
}

std::shared_ptr<PreparedReport> PreparedReport::load(QIODevice& f, const QString& name) {
    const QByteArray magic = f.read(sizeof kMagic - 1);
    if (magic != QByteArray(kMagic, sizeof kMagic - 1))
        throw ReportError(QStringLiteral("文件“%1”不是预备报表文件（.frp）。").arg(name));
    auto damaged = [&] {
        return ReportError(QStringLiteral("预备报表文件“%1”已损坏，无法打开。").arg(name));
    };
    QDataStream d(&f);
    d.setVersion(QDataStream::Qt_6_0);
    d.setFloatingPointPrecision(QDataStream::SinglePrecision);
    quint32 version = 0;
    double w = 0, h = 0;
    d >> version >> w >> h;
    if (d.status() != QDataStream::Ok || version != kVersion ||
        !(w >= 20 && w <= 2000 && h >= 20 && h <= 2000))
        throw damaged();
    auto rep = std::make_shared<PreparedReport>(QSizeF(w, h));
    // No count may exceed the file's byte size, so a forged count cannot make reserve ask for more
    // than the file could hold.
    const qint64 size = f.size();
    auto count = [&](quint32 limit) {
        quint32 n = 0;
        d >> n;
        if (d.status() != QDataStream::Ok || n > limit || n > size) throw damaged();
        return n;
    };
    const quint32 styles = count(65535);
    for (quint32 i = 0; i < styles; ++i) {
        ItemStyle s;
        d >> s.fontSize >> s.fontFlags >> s.align >> s.color >> s.fill >> s.frameSides >> s.frameWidth >>
            s.frameColor >> s.padding;
        // A font size outside 1 to 200 marks the file as damaged.
        if (!(s.fontSize >= 1 && s.fontSize <= 200)) throw damaged();
        rep->m_styles.append(s);
    }
    const quint32 images = count(1u << 24);
    for (quint32 i = 0; i < images; ++i) {
        QByteArray b;
        d >> b;
        rep->m_images.append(b);
    }
    const quint32 pages = count(1u << 24);
    rep->m_pages.reserve(int(pages));
    for (quint32 pi = 0; pi < pages; ++pi) {
        Page& pg = rep->addPage();
        const quint32 items = count(1u << 20);
        pg.items.reserve(int(items));
        for (quint32 i = 0; i < items; ++i) {
            PageItem it;
            quint8 kind = 0;
            d >> kind >> it.totalPages >> it.style >> it.x >> it.y >> it.w >> it.h >> it.text >> it.image;
            // An image index of -1 means no picture. Style and image indexes must fall inside the
            // tables already read.
            if (d.status() != QDataStream::Ok || kind > PageItem::Rect || it.style >= rep->m_styles.size() ||
                it.image >= qint32(rep->m_images.size()) || it.image < -1)
                throw damaged();
            it.kind = PageItem::Kind(kind);
            pg.items.append(it);
        }
    }
    // Bytes left after the last page also mark the file as damaged.
    if (d.status() != QDataStream::Ok || !f.atEnd()) throw damaged();
    return rep;
}

void PreparedReport::exportPdf(const QString& path) {
    ensureComplete();
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("人事管理系统"));
    writer.setPageSize(QPageSize(m_pageSize, QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p;
    if (!p.begin(&writer)) throw ReportError(QStringLiteral("无法写入文件“%1”。").arg(path));
    // At 300 dpi, a 210 mm wide page gives 210 / 25.4 × 300 ≈ 2480 device units.
    const QRectF target(0, 0, m_pageSize.width() / 25.4 * writer.resolution(),
                        m_pageSize.height() / 25.4 * writer.resolution());
    for (int i = 0; i < m_pages.size(); ++i) {
        if (i > 0) writer.newPage();
        renderPage(p, i, target);
    }
    // A report with no pages still gives one white page.
    if (m_pages.isEmpty()) p.fillRect(target, Qt::white);
    if (!p.end()) throw ReportError(QStringLiteral("无法写入文件“%1”。").arg(path));
}

void PreparedReport::print(QPrinter& printer, const QVector<int>& pages, int copies, bool collate) {
    ensureComplete();
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(m_pageSize, QPageSize::Millimeter));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer.setCopyCount(1); // copies are laid out here, so that collation works on every driver
    QVector<int> order;
    copies = qMax(1, copies);
    // For pages {0,1} and 2 copies, collating gives 0,1,0,1 and not collating gives 0,0,1,1. Page
    // numbers out of range are skipped, and an empty order prints nothing.
    for (int c = 0; c < (collate ? copies : 1); ++c)
        for (int pg : pages)
            for (int k = 0; k < (collate ? 1 : copies); ++k)
                if (pg >= 0 && pg < m_pages.size()) order.append(pg);
    if (order.isEmpty()) return;
    QPainter p;
    if (!p.begin(&printer)) throw ReportError(QStringLiteral("无法开始打印。"));
    // Because setFullPage is on, the whole paper in device pixels is the drawing target.
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    for (int i = 0; i < order.size(); ++i) {
        if (i > 0) printer.newPage();
        renderPage(p, order.at(i), QRectF(0, 0, paper.width(), paper.height()));
    }
    p.end();
}

// Searches only Text items, ignoring case, in their stored text before the total-pages mark is
// replaced. The search starts at fromPage, held at 0 or above, and an empty needle finds nothing.
int PreparedReport::findText(const QString& needle, int fromPage) const {
    if (needle.isEmpty()) return -1;
    for (int i = qMax(0, fromPage); i < m_pages.size(); ++i)
        for (const PageItem& it : m_pages.at(i).items)
            if (it.kind == PageItem::Text && it.text.contains(needle, Qt::CaseInsensitive)) return i;
    return -1;
}

// Styles are compared by value and images by their bytes, not by index, so reports whose tables
// are ordered differently can still be equal.
bool PreparedReport::samePages(const PreparedReport& o) const {
    if (m_pageSize != o.m_pageSize || m_pages.size() != o.m_pages.size()) return false;
    for (int i = 0; i < m_pages.size(); ++i) {
        const auto& a = m_pages.at(i).items;
        const auto& b = o.m_pages.at(i).items;
        if (a.size() != b.size()) return false;
        for (int k = 0; k < a.size(); ++k) {
            const PageItem &x = a.at(k), &y = b.at(k);
            if (x.kind != y.kind || x.text != y.text || x.rect() != y.rect() ||
                x.totalPages != y.totalPages || !(m_styles.at(x.style) == o.m_styles.at(y.style)) ||
                (x.image < 0) != (y.image < 0) ||
                (x.image >= 0 && m_images.at(x.image) != o.m_images.at(y.image)))
                return false;
        }
    }
    return true;
}

} // namespace report
