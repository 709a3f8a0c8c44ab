/*
 * Parses a report template from XML into a ReportTemplate. Anything it does not recognise is
 * rejected with a ReportError that names the file, line and column. A Loader walks the stream
 * once: run reads the <report> root and hands each child to readPage or readBand. readBand reads
 * each object through readObject and readCommon, and the content of text objects goes through
 * parseExpression into segments. readCommon checks widths against whatever page has been read so
 * far, so objects in bands placed before <page> are measured against the default 210 by 297 page
 * with 10 mm margins. Checks that need the whole template run after the root closes.
 */
#include "platform/report/reporttemplate.h"

#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QXmlStreamReader>

namespace report {

// Returns the first band of that type. For a loaded template there is at most one, because
// readBand rejects repeated types.
const Band* ReportTemplate::band(Band::Type type) const {
    for (const Band& b : bands)
        if (b.type == type) return &b;
    return nullptr;
}

namespace {

// Only the base name of the file goes into the message, so a full path is shortened to its last
// part.
QString placeText(const QString& fileName, qint64 line, qint64 column) {
    return QStringLiteral("报表模板“%1”第 %2 行第 %3 列")
        .arg(QFileInfo(fileName).fileName())
        .arg(line)
        .arg(column);
}

class Loader {
  public:
    Loader(const QByteArray& xml, const QString& fileName) : m_xml(xml), m_file(fileName) {}

    // Each check throws at the first problem, so the caller never receives a partly read template.
    ReportTemplate run() {
        m_t.fileName = m_file;
        // nextStart skips the XML declaration, comments and white space before the first element.
        // It returns false on an empty document.
        if (!nextStart()) fail(QStringLiteral("不是报表模板（缺少 <report> 元素）"));
        if (m_xml.name() != QLatin1String("report"))
            fail(QStringLiteral("根元素应为 <report>，而不是 <%1>").arg(m_xml.name()));
        m_t.name = m_xml.attributes().value("name").toString();
        bool sawPage = false;
        // nextChild returns false at </report>, which ends the loop with the reader on the root's
        // end tag.
        while (nextChild()) {
            const auto n = m_xml.name();
            if (n == QLatin1String("page")) {
                if (sawPage) fail(QStringLiteral("<page> 只能出现一次"));
                sawPage = true;
                readPage();
            } else if (n == QLatin1String("band")) {
                readBand();
            } else {
                fail(QStringLiteral("未知元素 <%1>").arg(n));
            }
        }
        checkXml();
        // Nothing may follow the root element but comments and white space.
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement()) fail(QStringLiteral("<report> 之后还有元素 <%1>").arg(m_xml.name()));
        }
        checkXml();
        int masters = 0;
        for (const Band& b : m_t.bands)
            masters += b.type == Band::MasterData;
        if (masters > 1) fail(QStringLiteral("只能有一个 masterData 区"));
        // This check runs after all children are read, so it uses the final page size and margins
        // whatever the element order. For example, A4 portrait with 10 mm margins leaves 297 - 10
        // - 10 = 277 mm, so a band 280 mm high fails.
        const qreal usable = m_t.pageSize.height() - m_t.margins.top() - m_t.margins.bottom();
        for (const Band& b : m_t.bands)
            if (b.height > usable)
                throw ReportError(placeText(m_file, b.line, b.column) +
                                  QStringLiteral("：区高 %1 毫米超过页面可用高度").arg(b.height));
        return m_t;
    }

  private:
    // Every validator relies on this never returning. flag, for instance, has no return after its
    // final fail.
    [[noreturn]] void fail(const QString& what) {
        throw ReportError(placeText(m_file, m_xml.lineNumber(), m_xml.columnNumber()) + QStringLiteral("：") +
                          what);
    }
    void checkXml() {
        if (m_xml.hasError()) {
            QString why = m_xml.errorString();
            // A truncated file gets its own wording around the reader's message.
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                why = QStringLiteral("文件不完整（%1）").arg(why);
            fail(why);
        }
    }
    bool nextStart() {
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement()) return true;
        }
        checkXml();
        return false;
    }
    // Next child element of the current element; false at its end tag.
    bool nextChild() {
        while (true) {
            m_xml.readNext();
            checkXml();
            if (m_xml.isStartElement()) return true;
            // The end tag is consumed here, so after false the caller's element is closed and the
            // reader sits on its end tag.
            if (m_xml.isEndElement()) return false;
            if (m_xml.atEnd()) fail(QStringLiteral("文件不完整"));
            if (m_xml.isCharacters() && !m_xml.isWhitespace())
                fail(QStringLiteral("此处不应有文字“%1”").arg(m_xml.text().toString().trimmed().left(20)));
        }
    }
    // An attribute that is present but empty returns an empty string, which number, flag, colour
    // and frame all treat the same as a missing attribute.
    QString attr(const char* name, const QString& def = {}) const {
        const auto a = m_xml.attributes();
        return a.hasAttribute(QLatin1String(name)) ? a.value(QLatin1String(name)).toString() : def;
    }
    // Every attribute name must appear in the list. Otherwise the element fails on that name.
    void allow(std::initializer_list<const char*> names) {
        for (const QXmlStreamAttribute& a : m_xml.attributes()) {
            bool known = false;
            for (const char* n : names)
                known = known || a.name() == QLatin1String(n);
            if (!known) fail(QStringLiteral("<%1> 没有属性 %2").arg(m_xml.name(), a.name()));
        }
    }
    // The value must parse as a double within [min, max]. With the defaults, x="-1" fails because
    // min is 0, and a required attribute given as "" fails as missing.
    qreal number(const char* name, qreal def, bool required = false, qreal min = 0, qreal max = 2000) {
        const QString s = attr(name);
        if (s.isEmpty()) {
            if (required) fail(QStringLiteral("<%1> 缺少属性 %2").arg(m_xml.name(), QLatin1String(name)));
            return def;
        }
        bool ok = false;
        const qreal v = s.toDouble(&ok);
        if (!ok || v < min || v > max)
            fail(QStringLiteral("属性 %1 的值“%2”无效").arg(QLatin1String(name), s));
        return v;
    }
    bool flag(const char* name, bool def) {
        const QString s = attr(name);
        if (s.isEmpty()) return def;
        // Only the four exact spellings are accepted; "yes" or "True" fail.
        if (s == QLatin1String("true") || s == QLatin1String("1")) return true;
        if (s == QLatin1String("false") || s == QLatin1String("0")) return false;
        fail(QStringLiteral("属性 %1 的值“%2”应为 true 或 false").arg(QLatin1String(name), s));
    }
    QColor colour(const char* name, const QColor& def) {
        const QString s = attr(name);
        if (s.isEmpty()) return def;
        // "none" gives an invalid QColor. Elsewhere that means no fill or no colour, which differs
        // from leaving the attribute out and getting def.
        if (s == QLatin1String("none")) return {};
        // QColor::fromString accepts colour names and #-hex forms.
        const QColor c = QColor::fromString(s);
        if (!c.isValid()) fail(QStringLiteral("属性 %1 的颜色“%2”无效").arg(QLatin1String(name), s));
        return c;
    }
    // The value is a comma-separated list of sides OR-ed into a bit set. For example, "left, top"
    // gives 1 | 2 = 3, and a repeated side changes nothing.
    quint8 frame(const QString& s) {
        if (s.isEmpty() || s == QLatin1String("none")) return 0;
        if (s == QLatin1String("all")) return FrameAll;
        quint8 sides = 0;
        for (const QString& part : s.split(QLatin1Char(','))) {
            const QString p = part.trimmed();
            if (p == QLatin1String("left"))
                sides |= FrameLeft;
            else if (p == QLatin1String("top"))
                sides |= FrameTop;
            else if (p == QLatin1String("right"))
                sides |= FrameRight;
            else if (p == QLatin1String("bottom"))
                sides |= FrameBottom;
            else
                fail(QStringLiteral("边框“%1”无效（可用 all、none、left、top、right、bottom）").arg(s));
        }
        return sides;
    }
    void readPage() {
        allow({"size", "orientation", "width", "height", "left", "top", "right", "bottom"});
        // Without a size attribute the page starts as A4 portrait in millimetres.
        QSizeF size(210, 297);
        const QString named = attr("size");
        if (!named.isEmpty()) {
            const QPageSize::PageSizeId id = named == QLatin1String("A4")       ? QPageSize::A4
                                             : named == QLatin1String("A5")     ? QPageSize::A5
                                             : named == QLatin1String("A3")     ? QPageSize::A3
                                             : named == QLatin1String("B5")     ? QPageSize::B5
                                             : named == QLatin1String("Letter") ? QPageSize::Letter
                                                                                : QPageSize::Custom;
            if (id == QPageSize::Custom)
                fail(QStringLiteral("纸张“%1”未知（可用 A3、A4、A5、B5、Letter，或 width 与 height）")
                         .arg(named));
            size = QPageSize(id).size(QPageSize::Millimeter);
        }
        // width and height override the named size one dimension at a time, and each must lie
        // between 20 and 2000 mm.
        size.setWidth(number("width", size.width(), false, 20, 2000));
        size.setHeight(number("height", size.height(), false, 20, 2000));
        const QString o = attr("orientation", QStringLiteral("portrait"));
        // Landscape swaps the sides after width and height are applied: width 100 and height 200
        // with landscape give 200 by 100.
        if (o == QLatin1String("landscape"))
            size.transpose();
        else if (o != QLatin1String("portrait"))
            fail(QStringLiteral("方向“%1”无效（portrait 或 landscape）").arg(o));
        m_t.pageSize = size;
        m_t.margins =
            QMarginsF(number("left", 10), number("top", 10), number("right", 10), number("bottom", 10));
        // At least 5 mm must stay clear in each direction. On a 210 mm wide page, margins of 100 +
        // 100 = 200 pass (less than 205), while 103 + 103 = 206 fail.
        if (m_t.margins.left() + m_t.margins.right() >= size.width() - 5 ||
            m_t.margins.top() + m_t.margins.bottom() >= size.height() - 5)
            fail(QStringLiteral("页边距大于纸张"));
        // <page> must close right away, so any child element is an error.
        if (nextChild()) fail(QStringLiteral("<page> 里不能有元素 <%1>").arg(m_xml.name()));
    }
    void readBand() {
        allow({"type", "height", "dataset", "rows", "repeat", "stretch"});
        Band b;
        // The band's position is taken from its start tag, for the page-height check in run.
        b.line = int(m_xml.lineNumber());
        b.column = int(m_xml.columnNumber());
        const QString type = attr("type");
        static const QHash<QString, Band::Type> types{{"title", Band::Title},
                                                      {"pageHeader", Band::PageHeader},
                                                      {"masterHeader", Band::MasterHeader},
                                                      {"masterData", Band::MasterData},
                                                      {"summary", Band::Summary},
                                                      {"pageFooter", Band::PageFooter}};
        // A missing type gives an empty string, which is not in the table and fails the same way
        // as an unknown one.
        if (!types.contains(type)) fail(QStringLiteral("区类型“%1”未知").arg(type));
        b.type = types.value(type);
        for (const Band& other : m_t.bands)
            if (other.type == b.type) fail(QStringLiteral("区“%1”重复").arg(type));
        // The height is required and must be at least 1 mm.
        b.height = number("height", 0, true, 1, 2000);
        b.dataset = attr("dataset");
        if (b.type == Band::MasterData && b.dataset.isEmpty())
            fail(QStringLiteral("masterData 区缺少属性 dataset"));
        // rows="current" makes the band print only the dataset's current row; the default "all"
        // prints every row.
        const QString rows = attr("rows", QStringLiteral("all"));
        if (rows != QLatin1String("all") && rows != QLatin1String("current"))
            fail(QStringLiteral("rows 应为 all 或 current"));
        b.currentOnly = rows == QLatin1String("current");
        b.repeat = flag("repeat", true);
        b.stretch = flag("stretch", false);
        // Objects are read until </band>. Each one is checked against this band's height, which is
        // already set.
        while (nextChild())
            b.objects.append(readObject(b));
        // The band is appended only after its objects, so the duplicate-type check above never
        // sees the band being read.
        m_t.bands.append(b);
    }
    void readCommon(ReportObject& o, const Band& band) {
        o.line = int(m_xml.lineNumber());
        o.column = int(m_xml.columnNumber());
        // x, y, w and h are all required. The width and height must be at least 0.1 mm, and x and
        // y at least 0.
        const qreal x = number("x", 0, true), y = number("y", 0, true);
        const qreal w = number("w", 0, true, 0.1), h = number("h", 0, true, 0.1);
        o.rect = QRectF(x, y, w, h);
        // The 0.01 mm tolerance absorbs rounding. With a band height of 10, y=8 and h=2.005 pass
        // (10.005), while h=2.02 fails.
        if (y + h > band.height + 0.01)
            fail(QStringLiteral("对象超出所在区的高度（y+h=%1，区高 %2）").arg(y + h).arg(band.height));
        // This uses the page as read so far; see the overview for bands that come before <page>.
        const qreal usable = m_t.pageSize.width() - m_t.margins.left() - m_t.margins.right();
        if (x + w > usable + 0.01)
            fail(QStringLiteral("对象超出页面可用宽度（x+w=%1，可用 %2）").arg(x + w).arg(usable));
        o.frameSides = frame(attr("frame"));
        o.frameWidth = number("frame-width", 0.2, false, 0, 5);
        o.frameColor = colour("frame-color", Qt::black);
        o.fill = colour("fill", QColor());
    }
    ReportObject readObject(const Band& band) {
        ReportObject o;
        const auto n = m_xml.name();
        if (n == QLatin1String("text")) {
            allow({"x", "y", "w", "h", "frame", "frame-width", "frame-color", "fill", "font-size", "bold",
                   "italic", "underline", "align", "valign", "wrap", "shrink", "color", "padding"});
            o.kind = ReportObject::Text;
            readCommon(o, band);
            o.fontSize = number("font-size", 10, false, 4, 72);
            o.fontFlags = (flag("bold", false) ? FontBold : 0) | (flag("italic", false) ? FontItalic : 0) |
                          (flag("underline", false) ? FontUnderline : 0);
            const QString h = attr("align", QStringLiteral("left")),
                          v = attr("valign", QStringLiteral("middle"));
            // The bit values are Qt's alignment flags (AlignLeft, AlignRight, AlignHCenter,
            // AlignJustify, and below AlignTop, AlignBottom, AlignVCenter). For example, center
            // with top gives 0x04 | 0x20 = 0x24.
            int a = h == QLatin1String("left")      ? 0x1
                    : h == QLatin1String("right")   ? 0x2
                    : h == QLatin1String("center")  ? 0x4
                    : h == QLatin1String("justify") ? 0x8
                                                    : -1;
            if (a < 0) fail(QStringLiteral("align 应为 left、center、right 或 justify"));
            const int va = v == QLatin1String("top")      ? 0x20
                           : v == QLatin1String("bottom") ? 0x40
                           : v == QLatin1String("middle") ? 0x80
                                                          : -1;
            if (va < 0) fail(QStringLiteral("valign 应为 top、middle 或 bottom"));
            o.align = a | va;
            o.wrap = flag("wrap", true);
            o.shrink = flag("shrink", false);
            o.color = colour("color", Qt::black);
            o.padding = number("padding", 0.8, false, 0, 20);
            // The position is captured before readElementText moves the reader to the end tag.
            const QString where = placeText(m_file, o.line, o.column);
            // A child element inside <text> sets a reader error, and checkXml turns it into a
            // fail.
            const QString content = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            checkXml();
            o.segments = parseExpression(content, where);
        } else if (n == QLatin1String("picture")) {
            allow({"x", "y", "w", "h", "frame", "frame-width", "frame-color", "fill", "dataset", "field",
                   "keep-aspect"});
            o.kind = ReportObject::Picture;
            readCommon(o, band);
            o.dataset = attr("dataset");
            o.field = attr("field");
            if (o.dataset.isEmpty() || o.field.isEmpty())
                fail(QStringLiteral("<picture> 需要属性 dataset 和 field"));
            o.keepAspect = flag("keep-aspect", true);
            if (nextChild()) fail(QStringLiteral("<picture> 里不能有元素 <%1>").arg(m_xml.name()));
        } else if (n == QLatin1String("line")) {
            allow({"x1", "y1", "x2", "y2", "width", "color"});
            o.kind = ReportObject::Line;
            // A line skips readCommon: its attributes are the two end points, with no width check
            // and no frame or fill.
            o.line = int(m_xml.lineNumber());
            o.column = int(m_xml.columnNumber());
            // The rect is built from the two points as given and is not normalised, so it may have
            // a negative width or height. That is why the height check takes the larger of top and
            // bottom.
            o.rect = QRectF(QPointF(number("x1", 0, true), number("y1", 0, true)),
                            QPointF(number("x2", 0, true), number("y2", 0, true)));
            if (qMax(o.rect.top(), o.rect.bottom()) > band.height + 0.01)
                fail(QStringLiteral("线条超出所在区的高度"));
            // A line's stroke is stored in frameWidth and frameColor.
            o.frameWidth = number("width", 0.2, false, 0, 5);
            o.frameColor = colour("color", Qt::black);
            if (nextChild()) fail(QStringLiteral("<line> 里不能有元素 <%1>").arg(m_xml.name()));
        } else if (n == QLatin1String("rect")) {
            allow({"x", "y", "w", "h", "frame", "frame-width", "frame-color", "fill"});
            o.kind = ReportObject::Rect;
            readCommon(o, band);
            if (nextChild()) fail(QStringLiteral("<rect> 里不能有元素 <%1>").arg(m_xml.name()));
        } else {
            fail(QStringLiteral("未知元素 <%1>（区里可用 text、picture、line、rect）").arg(n));
        }
        return o;
    }

    QXmlStreamReader m_xml;
    QString m_file;
    ReportTemplate m_t;
};

} // namespace

// The XML is parsed straight from memory. fileName only labels error messages and is copied into
// the result.
ReportTemplate ReportTemplate::fromXml(const QByteArray& xml, const QString& fileName) {
    return Loader(xml, fileName).run();
}

// A file that cannot be opened fails with the full path rather than the base name that placeText
// uses.
ReportTemplate ReportTemplate::fromFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("报表模板“%1”无法读取：%2").arg(path, f.errorString()));
    return fromXml(f.readAll(), path);
}

// Splits text into literal runs and bracket expressions. For example, "Page [PAGE#] of
// [TOTALPAGES]" gives Literal "Page ", PageNumber, Literal " of ", TotalPages.
QVector<Segment> parseExpression(const QString& text, const QString& where) {
    QVector<Segment> out;
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty()) out.append(Segment{Segment::Literal, literal, {}, {}, {}});
        literal.clear();
    };
    // bad only builds the error, so each caller writes throw itself.
    auto bad = [&](const QString& expr, const QString& why) {
        return ReportError(where + QStringLiteral("：表达式“%1”%2").arg(expr, why));
    };
    // ds."field" -> dataset, field
    auto fieldRef = [&](const QString& expr, const QString& ref, Segment& s) {
        // The reference must be dataset."field" with a non-empty dataset part. For ds."name", dot
        // is 2 and the size is 9, so the field is mid(4, 4) = "name". The shortest accepted form,
        // a."", then fails for its empty field.
        const int dot = ref.indexOf(QLatin1String(".\""));
        if (dot <= 0 || !ref.endsWith(QLatin1Char('"')) || ref.size() < dot + 3)
            throw bad(expr, QStringLiteral("应写成 [数据集.\"字段\"]"));
        s.dataset = ref.left(dot).trimmed();
        s.field = ref.mid(dot + 2, ref.size() - dot - 3);
        if (s.field.isEmpty()) throw bad(expr, QStringLiteral("缺少字段名"));
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // "[[" gives a single literal "[" and skips the second bracket. A lone "]" outside an
        // expression is just a literal.
        if (c == QLatin1Char('[') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('[')) {
            literal += c;
            ++i;
            continue;
        }
        if (c != QLatin1Char('[')) {
            literal += c;
            continue;
        }
        // The first "]" after the "[" ends the expression, even one inside a quoted field name.
        const int end = text.indexOf(QLatin1Char(']'), i);
        if (end < 0) throw bad(text.mid(i, 30), QStringLiteral("缺少右方括号“]”"));
        const QString expr = text.mid(i, end - i + 1);
        // Keywords are matched case-sensitively after trimming the inside of the brackets.
        const QString body = text.mid(i + 1, end - i - 1).trimmed();
        i = end;
        flush();
        Segment s;
        if (body == QLatin1String("PAGE#"))
            s.kind = Segment::PageNumber;
        else if (body == QLatin1String("TOTALPAGES"))
            s.kind = Segment::TotalPages;
        else if (body == QLatin1String("DATE"))
            s.kind = Segment::Date;
        else if (body == QLatin1String("TIME"))
            s.kind = Segment::Time;
        else if (body == QLatin1String("LINE#"))
            s.kind = Segment::LineNumber;
        else if (body.startsWith(QLatin1String("SUM(")) && body.endsWith(QLatin1Char(')'))) {
            s.kind = Segment::Sum;
            // Strips "SUM(" and ")" before reading the reference, so SUM( ds."qty" ) gives dataset
            // ds and field qty.
            fieldRef(expr, body.mid(4, body.size() - 5).trimmed(), s);
        } else {
            s.kind = Segment::Field;
            QString ref = body;
            const int bar = body.lastIndexOf(QLatin1Char('|'));
            // The bar must come after the last quote, so a "|" inside the field name is not taken
            // as the start of a value map. Without any quote, lastIndexOf gives -1 and any bar
            // counts.
            if (bar > body.lastIndexOf(QLatin1Char('"'))) {
                ref = body.left(bar).trimmed();
                // In ds."sex"|M=Male;F=Female, each pair splits at its first "=". Empty pairs are
                // skipped, and a repeated key keeps its last text.
                for (const QString& pair : body.mid(bar + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                    const int eq = pair.indexOf(QLatin1Char('='));
                    if (eq < 0) throw bad(expr, QStringLiteral("的取值对照应写成 值=文字;值=文字"));
                    s.map.insert(pair.left(eq).trimmed(), pair.mid(eq + 1).trimmed());
                }
            }
            fieldRef(expr, ref, s);
        }
        out.append(s);
    }
    // Text after the last expression becomes the final literal segment.
    flush();
    return out;
}

} // namespace report
