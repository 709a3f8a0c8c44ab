/*
 * Turns a ReportTemplate into pages in stages. The constructor finds the bands and checks every
 * dataset and field name. produce then opens the master dataset and places the title and master
 * header. It places one master band per row while adding up SUM fields, and ends with the summary
 * and the page footer. Bands are placed at the running position m_y, and ensureSpace closes the
 * page with its footer and starts another when a band would run into the footer. produce may stop
 * partway through the rows once enough pages exist, keeping the dataset open until a later call
 * resumes.
 */
#include "platform/report/reportbuilder.h"

#include "platform/report/reportdata.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>

namespace report {

namespace {
// Dataset and field are joined by a newline so produce can recover the field as the part after it,
// using section.
QString sumKey(const QString& ds, const QString& field) {
    return ds + QLatin1Char('\n') + field;
}

// Whole totals print without decimals and others with two: 3.0 gives "3", 2.5 gives "2.50".
QString formatNumber(double v) {
    if (v == qRound64(v)) return QString::number(qRound64(v));
    return QString::number(v, 'f', 2);
}

// True only when the reader can decode the bytes far enough to know the picture's size; empty
// bytes never count as a picture.
bool isImage(const QByteArray& bytes) {
    if (bytes.isEmpty()) return false;
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    return reader.canRead() && reader.size().isValid();
}
} // namespace

TemplatePreparer::TemplatePreparer(const ReportTemplate& t) : m_t(t) {
    m_title = m_t.band(Band::Title);
    m_pageHeader = m_t.band(Band::PageHeader);
    m_masterHeader = m_t.band(Band::MasterHeader);
    m_master = m_t.band(Band::MasterData);
    m_summary = m_t.band(Band::Summary);
    m_pageFooter = m_t.band(Band::PageFooter);

    // Error messages carry only the file's base name, plus the line and column the template
    // recorded for the object.
    const QString file = QFileInfo(m_t.fileName).fileName();
    auto where = [&](int line, int column) {
        return QStringLiteral("报表模板“%1”第 %2 行第 %3 列：").arg(file).arg(line).arg(column);
    };
    auto check = [&](const QString& ds, const QString& field, int line, int column) {
        ReportDataProvider* p = ReportDatasets::dataset(ds);
        if (!p) throw ReportError(where(line, column) + QStringLiteral("未知的报表数据集“%1”").arg(ds));
        if (!field.isEmpty() && !p->hasField(field))
            throw ReportError(where(line, column) +
                              QStringLiteral("报表数据集“%1”没有字段“%2”").arg(ds, field));
    };
    // The master band's dataset must exist even though the band names no field, because the rows
    // are read from it.
    if (m_master) {
        check(m_master->dataset, {}, m_master->line, m_master->column);
        m_data = ReportDatasets::dataset(m_master->dataset);
    }
    for (const Band& b : m_t.bands)
        for (const ReportObject& o : b.objects) {
            if (o.kind == ReportObject::Picture) check(o.dataset, o.field, o.line, o.column);
            for (const Segment& s : o.segments) {
                if (s.kind == Segment::Field) check(s.dataset, s.field, o.line, o.column);
                // SUM totals are added up per master row in produce, so a SUM may only name the
                // master dataset; each distinct dataset and field pair gets one running total
                // starting at zero.
                if (s.kind == Segment::Sum) {
                    check(s.dataset, s.field, o.line, o.column);
                    if (!m_master || s.dataset != m_master->dataset)
                        throw ReportError(where(o.line, o.column) +
                                          QStringLiteral("SUM 只能合计 masterData 区的数据集"));
                    m_sums.insert(sumKey(s.dataset, s.field), 0.0);
                }
            }
        }
}

TemplatePreparer::~TemplatePreparer() {
    // A preparer dropped before all rows were read still closes the read it opened.
    if (m_reading && m_data) m_data->endRead();
}

const QFontMetricsF& TemplatePreparer::metrics(qreal size, quint8 flags) {
    // Metrics are cached by font size in quarter steps combined with the flags: size 9.5 with
    // flags 1 gives key 38*16+1 = 609.
    const int key = int(size * 4) * 16 + flags;
    auto it = m_metrics.find(key);
    if (it == m_metrics.end()) it = m_metrics.insert(key, QFontMetricsF(layoutFont(size, flags)));
    return it.value();
}

qreal TemplatePreparer::neededHeight(const ReportObject& o, const QString& text, qreal fontSize) {
    const QFontMetricsF& fm = metrics(fontSize, o.fontFlags);
    // Measures in a box ten times the inner width and divides the height back by ten. The 1e7 tall
    // box never limits the text, and one padding is added below it.
    const qreal width = qMax<qreal>(1, (o.rect.width() - 2 * o.padding) * 10.0);
    const int flags = o.align | (o.wrap ? Qt::TextWordWrap : 0);
    return fm.boundingRect(QRectF(0, 0, width, 1e7), flags, text).height() / 10.0 + o.padding;
}

// Same measurement as neededHeight, but it returns the width.
qreal TemplatePreparer::neededWidth(const ReportObject& o, const QString& text, qreal fontSize) {
    const QFontMetricsF& fm = metrics(fontSize, o.fontFlags);
    const qreal width = qMax<qreal>(1, (o.rect.width() - 2 * o.padding) * 10.0);
    const int flags = o.align | (o.wrap ? Qt::TextWordWrap : 0);
    return fm.boundingRect(QRectF(0, 0, width, 1e7), flags, text).width() / 10.0;
}

// Builds the text from the segments in order. A field whose dataset is unknown gives empty text,
// and a map replaces the values it lists while other values pass through unchanged.
QString TemplatePreparer::resolve(const QVector<Segment>& segments, const PreparedReport& r,
                                  bool* totalPages) const {
    QString out;
    for (const Segment& s : segments) {
        switch (s.kind) {
        case Segment::Literal:
            out += s.text;
            break;
        case Segment::Field: {
            const ReportDataProvider* p = ReportDatasets::dataset(s.dataset);
            QString v = p ? p->text(s.field) : QString();
            if (!s.map.isEmpty()) v = s.map.value(v, v);
            out += v;
            break;
        }
        case Segment::Sum:
            out += formatNumber(m_sums.value(sumKey(s.dataset, s.field)));
            break;
        // The page being laid out is the last one, so its number equals the page count.
        case Segment::PageNumber:
            out += QString::number(r.pageCount());
            break;
        // The total is not known while pages are still being made, so the mark is written and the
        // flag tells place to record it on the item.
        case Segment::TotalPages:
            out += PreparedReport::kTotalPagesMark;
            *totalPages = true;
            break;
        case Segment::Date:
            out += QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
            break;
        case Segment::Time:
            out += QTime::currentTime().toString(QStringLiteral("HH:mm"));
            break;
        // m_line counts the master rows placed so far, so the first row shows 1.
        case Segment::LineNumber:
            out += QString::number(m_line);
            break;
        }
    }
    return out;
}

void TemplatePreparer::place(PreparedReport& r, const Band& band) {
    // Texts are resolved before anything is placed because a stretching band's height depends on
    // them.
    QVector<QString> texts(band.objects.size());
    QVector<bool> marks(band.objects.size(), false);
    for (int i = 0; i < band.objects.size(); ++i)
        if (band.objects.at(i).kind == ReportObject::Text) {
            bool mark = false;
            texts[i] = resolve(band.objects.at(i).segments, r, &mark);
            marks[i] = mark;
        }
    qreal height = band.height;
    if (band.stretch) height = stretchedHeight(band, texts);
    // The page footer skips the space check because it sits at a fixed place above the bottom
    // margin. Any other band may first start a new page, which resets m_y.
    if (band.type != Band::PageFooter) ensureSpace(r, height);
    const qreal extra = height - band.height;
    const qreal left = m_t.margins.left();
    const qreal top =
        band.type == Band::PageFooter ? m_t.pageSize.height() - m_t.margins.bottom() - band.height : m_y;
    // Objects whose bottom lies within 0.01 of the band's bottom count as reaching it. Example: a
    // band of height 6 grows to 10, and a frame at y 2 with height 4 ends at 6, so it becomes 8
    // tall.
    const qreal bottomEdge = band.height - 0.01;
    Page& page = r.lastPage();
    for (int i = 0; i < band.objects.size(); ++i) {
        const ReportObject& o = band.objects.at(i);
        PageItem it;
        ItemStyle st;
        QRectF rect = o.rect;
        // In a stretched band whatever reaches the band's bottom grows with it, so frames stay closed.
        if (extra > 0 && o.kind != ReportObject::Line && rect.bottom() >= bottomEdge)
            rect.setHeight(rect.height() + extra);
        // A line lying on the bottom edge moves down with it, and a line crossing it from above
        // lengthens to the new edge.
        if (extra > 0 && o.kind == ReportObject::Line) {
            if (rect.top() >= bottomEdge)
                rect.moveTop(rect.top() + extra);
            else if (rect.bottom() >= bottomEdge)
                rect.setBottom(rect.bottom() + extra);
        }
        it.x = float(left + rect.x());
        it.y = float(top + rect.y());
        it.w = float(rect.width());
        it.h = float(rect.height());
        st.frameSides = o.frameSides;
        st.frameWidth = float(o.frameWidth);
        st.frameColor = o.frameColor.rgba();
        st.fill = o.fill.isValid() ? o.fill.rgba() : 0;
        switch (o.kind) {
        case ReportObject::Text: {
            it.kind = PageItem::Text;
            it.text = texts.at(i);
            it.totalPages = marks.at(i);
            qreal size = o.fontSize;
            if (o.shrink && !it.text.isEmpty()) {
                // An unbreakable word (an e-mail address) is too wide rather than too tall.
                const qreal width = rect.width() - 2 * o.padding;
                // Steps down half a point at a time until the text fits both ways, and stops at 5
                // points even if it still does not fit. Text that fits only at 7.5 starting from 9
                // takes three steps.
                while (size > 5 && (neededHeight(o, it.text, size) > rect.height() + 0.01 ||
                                    neededWidth(o, it.text, size) > width + 0.01))
                    size -= 0.5;
            }
            st.fontSize = float(size);
            st.fontFlags = o.fontFlags;
            st.align = quint16(o.align | (o.wrap ? Qt::TextWordWrap : 0));
            st.color = o.color.rgba();
            st.padding = float(o.padding);
            break;
        }
        case ReportObject::Picture: {
            it.kind = PageItem::Picture;
            const ReportDataProvider* p = ReportDatasets::dataset(o.dataset);
            const QByteArray bytes = p ? p->imageBytes(o.field) : QByteArray();
            // Bytes that are no picture print as an empty frame.
            if (isImage(bytes)) it.image = r.addImage(bytes);
            // For pictures, the style's align field carries the keep-aspect choice as 1 or 0.
            st.align = o.keepAspect ? 1 : 0;
            break;
        }
        case ReportObject::Line:
            it.kind = PageItem::Line;
            it.x = float(left + rect.left());
            it.y = float(top + rect.top());
            it.w = float(rect.right() - rect.left());
            it.h = float(rect.bottom() - rect.top());
            st.frameSides = 0;
            st.fill = 0;
            break;
        case ReportObject::Rect:
            it.kind = PageItem::Rect;
            break;
        }
        it.style = r.styleIndex(st);
        page.items.append(it);
    }
    // Only bands in the flow advance the position; the footer is placed apart from it.
    if (band.type != Band::PageFooter) m_y += height;
}

qreal TemplatePreparer::stretchedHeight(const Band& band, QVector<QString>& texts) {
    qreal height = band.height;
    for (int i = 0; i < band.objects.size(); ++i) {
        const ReportObject& o = band.objects.at(i);
        // Only wrapping, non-shrinking text objects with text can grow the band, each to its top
        // plus its needed height plus half a padding.
        if (o.kind != ReportObject::Text || !o.wrap || o.shrink || texts.at(i).isEmpty()) continue;
        height = qMax(height, o.rect.top() + neededHeight(o, texts.at(i), o.fontSize) + o.padding * 0.5);
    }
    // The cap is the page height left after the margins, page header and page footer, and also the
    // master header during rows. It is never below the template height: with a 297 page, 10 mm
    // margins and only a 6 footer, a band grows to at most 271.
    const qreal usable = m_t.pageSize.height() - m_t.margins.top() - m_t.margins.bottom() -
                         (m_pageHeader ? m_pageHeader->height : 0) -
                         (m_pageFooter ? m_pageFooter->height : 0) -
                         (m_masterHeader && m_inRows ? m_masterHeader->height : 0);
    return qMin(height, qMax(band.height, usable));
}

void TemplatePreparer::startPage(PreparedReport& r) {
    r.addPage();
    m_y = m_t.margins.top();
    m_bodyOnPage = false;
    if (m_pageHeader) place(r, *m_pageHeader);
    if (m_inRows && m_masterHeader && m_masterHeader->repeat) place(r, *m_masterHeader);
    // Placing the headers goes through ensureSpace, which sets m_bodyOnPage. Clearing it again
    // means the first flowing band on the page cannot trigger another break, even when it is
    // taller than the room left.
    m_bodyOnPage = false;
}

void TemplatePreparer::finishPage(PreparedReport& r) {
    if (m_pageFooter) place(r, *m_pageFooter);
}

void TemplatePreparer::ensureSpace(PreparedReport& r, qreal height) {
    const qreal limit =
        m_t.pageSize.height() - m_t.margins.bottom() - (m_pageFooter ? m_pageFooter->height : 0);
    // A break happens only after something has already been placed on the page, so a band too tall
    // for an empty page is placed anyway instead of starting page after page.
    if (m_bodyOnPage && m_y + height > limit + 0.001) {
        finishPage(r);
        startPage(r);
    }
    m_bodyOnPage = true;
}

bool TemplatePreparer::produce(PreparedReport& r, int pageTarget) {
    if (m_stage == Start) {
        // An empty template yields no pages at all.
        if (m_t.isEmpty()) {
            m_stage = Done;
            return false;
        }
        if (m_data) {
            m_data->beginRead();
            m_reading = true;
            // A currentOnly master prints just the dataset's current row, so the read position is
            // not reset.
            if (!m_master->currentOnly) m_data->first();
        }
        startPage(r);
        if (m_title) place(r, *m_title);
        if (m_masterHeader) place(r, *m_masterHeader);
        m_inRows = true;
        m_stage = Rows;
    }
    if (m_stage == Rows) {
        if (m_data) {
            auto row = [&] {
                ++m_line;
                // Each row adds its field's trimmed text, read as a number, to every running
                // total; text that is no number adds 0.
                for (auto it = m_sums.begin(); it != m_sums.end(); ++it) {
                    const QString field = it.key().section(QLatin1Char('\n'), 1);
                    it.value() += m_data->text(field).trimmed().toDouble();
                }
                place(r, *m_master);
            };
            if (m_master->currentOnly) {
                if (!m_data->eof()) row();
            } else {
                while (!m_data->eof()) {
                    row();
                    m_data->next();
                    // Stopping only once the count exceeds the target means the target page is
                    // complete, since a later row has already opened the next page. The read stays
                    // open and the next call resumes at the following row.
                    if (r.pageCount() > pageTarget) return true;
                }
            }
        }
        m_inRows = false;
        m_stage = Summary;
    }
    if (m_stage == Summary) {
        if (m_summary) place(r, *m_summary);
        finishPage(r);
        // Clearing m_reading here keeps the destructor from closing the read a second time.
        if (m_reading) {
            m_data->endRead();
            m_reading = false;
        }
        m_stage = Done;
    }
    // False tells the caller that no more pages will follow.
    return false;
}

} // namespace report
