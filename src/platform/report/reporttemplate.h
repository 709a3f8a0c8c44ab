#pragma once
// A report template: page, bands and the objects on them, read from a ".frf" file (XML; the format is
// described in docs/report-templates.md). Lengths are millimetres, font sizes points.
#include <QColor>
#include <QHash>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <stdexcept>

namespace report {

// A fault in a template or a prepared-report file; the text names the file and the place.
class ReportError : public std::runtime_error {
  public:
    explicit ReportError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

  private:
    QString m_message;
};

enum FrameSide : quint8 { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };
enum FontFlag : quint8 { FontBold = 1, FontItalic = 2, FontUnderline = 4 };

struct Segment {
    enum Kind : quint8 { Literal, Field, Sum, PageNumber, TotalPages, Date, Time, LineNumber };
    Kind kind = Literal;
    QString text;                // literal text
    QString dataset;             // Field, Sum
    QString field;               // Field, Sum
    QHash<QString, QString> map; // Field: stored value -> printed text
};

struct ReportObject {
    enum Kind : quint8 { Text, Picture, Line, Rect };
    Kind kind = Text;
    QRectF rect; // in the band; for a line: from topLeft to bottomRight
    qreal fontSize = 10;
    quint8 fontFlags = 0;
    int align = 0x0001 | 0x0080; // Qt::AlignLeft | Qt::AlignVCenter
    bool wrap = true;
    bool shrink = false; // smaller font until the text fits
    QColor color = Qt::black;
    QColor fill; // invalid: no fill
    quint8 frameSides = 0;
    qreal frameWidth = 0.2;
    QColor frameColor = Qt::black;
    qreal padding = 0.8;
    QVector<Segment> segments; // Text
    QString dataset, field;    // Picture
    bool keepAspect = true;
    int line = 0, column = 0; // place in the template file
};

struct Band {
    enum Type : quint8 { Title, PageHeader, MasterHeader, MasterData, Summary, PageFooter };
    Type type = Title;
    qreal height = 10;
    QString dataset;          // MasterData
    bool currentOnly = false; // MasterData: only the dataset's current row
    bool repeat = true;       // MasterHeader: again at the top of every page
    bool stretch = false;     // grow to the wrapped text of its objects
    QVector<ReportObject> objects;
    int line = 0, column = 0;
};

struct ReportTemplate {
    QString name;
    QString fileName;
    QSizeF pageSize{210, 297};
    QMarginsF margins{10, 10, 10, 10};
    QVector<Band> bands;

    bool isEmpty() const { return bands.isEmpty(); }
    const Band* band(Band::Type type) const;

    // Throws ReportError naming the file, line and column.
    static ReportTemplate fromXml(const QByteArray& xml, const QString& fileName);
    static ReportTemplate fromFile(const QString& path);
};

// "[ds."field"]" and the other bracket expressions of a text object; throws on a syntax error.
QVector<Segment> parseExpression(const QString& text, const QString& where);

} // namespace report
