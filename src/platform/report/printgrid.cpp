#include "platform/report/printgrid.h"

#include "platform/report/reportdata.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPageSize>
#include <QTableView>

namespace report {

namespace {

// Reads the grid's model row by row, fetching more rows from a lazy model as it goes.
class ModelProvider : public ReportDataProvider {
  public:
    ModelProvider(QAbstractItemModel* model, QVector<int> columns, std::function<void()> before,
                  std::function<void()> after)
        : m_model(model), m_columns(std::move(columns)), m_before(std::move(before)),
          m_after(std::move(after)) {
        for (int i = 0; i < m_columns.size(); ++i)
            m_fields << QStringLiteral("c%1").arg(i);
    }
    QStringList fieldNames() const override { return m_fields; }
    void beginRead() override {
        if (m_before) m_before();
    }
    void endRead() override {
        if (m_after) m_after();
    }
    void first() override {
        m_row = 0;
        fill();
    }
    void next() override {
        ++m_row;
        fill();
    }
    bool eof() const override { return !m_model || m_row >= m_model->rowCount(); }
    QString text(const QString& field) const override {
        if (eof()) return {};
        const int i = field.mid(1).toInt();
        if (i < 0 || i >= m_columns.size()) return {};
        return m_model->index(m_row, m_columns.at(i)).data(Qt::DisplayRole).toString();
    }
    QByteArray imageBytes(const QString&) const override { return {}; }
    int rowCount() const override { return m_model ? m_model->rowCount() : 0; }

  private:
    void fill() {
        while (m_model && m_row >= m_model->rowCount() && m_model->canFetchMore(QModelIndex()))
            m_model->fetchMore(QModelIndex());
    }
    QPointer<QAbstractItemModel> m_model;
    QVector<int> m_columns;
    QStringList m_fields;
    std::function<void()> m_before, m_after;
    int m_row = 0;
};

qreal points(int px) {
    return px * 72.0 / 96.0;
}

ReportObject cell(const GridBandStyle& s, qreal x, qreal w, qreal h, const QVector<Segment>& text,
                  int align) {
    ReportObject o;
    o.kind = ReportObject::Text;
    o.rect = QRectF(x, 0, w, h);
    o.fontSize = points(s.fontHeightPx);
    o.fontFlags = s.bold ? FontBold : 0;
    o.color = s.color;
    o.fill = s.background == Qt::white ? QColor() : s.background;
    o.frameSides = s.frame ? FrameAll : 0;
    o.frameWidth = s.frameWidth * 25.4 / 96.0;
    o.wrap = false;
    o.align = align;
    o.segments = text;
    return o;
}

Segment literal(const QString& t) {
    return Segment{Segment::Literal, t, {}, {}, {}};
}

QString pageFooterText(int page) {
    return QStringLiteral("第 %1 页，共 %2 页").arg(page).arg(PreparedReport::kTotalPagesMark);
}

// One column's place: from..to on the wide page (mm from the left margin) goes to `at` on a piece.
struct Span {
    qreal from, to, at;
};

// Cuts each page of a report laid out wider than the paper into paper-wide pages, each holding the
// columns its spans name, page by page as the preview asks for them. A column may be on every piece
// (the key columns that tell whose row it is). The page footer goes on every piece with the piece's
// own number.
class ColumnSlicer : public PageProducer {
  public:
    ColumnSlicer(std::shared_ptr<PreparedReport> wide, QVector<QVector<Span>> pieces, qreal left,
                 qreal footerTop)
        : m_wide(std::move(wide)), m_pieces(std::move(pieces)), m_left(left), m_footerTop(footerTop) {}
    bool produce(PreparedReport& out, int pageTarget) override {
        while (out.pageCount() < pageTarget) {
            // A page is finished once the next one has begun or the report is complete.
            while (m_wide->pageCount() <= m_next + 1 && m_wide->prepareMore(1)) {
            }
            if (m_next >= m_wide->pageCount()) return false;
            slice(out, m_wide->page(m_next++));
        }
        return m_next < m_wide->pageCount() || !m_wide->isComplete();
    }

  private:
    void slice(PreparedReport& out, const Page& page) {
        for (int g = 0; g < m_pieces.size(); ++g) {
            Page& piece = out.addPage();
            const int number = out.pageCount();
            for (const PageItem& it : page.items) {
                const bool footer = it.y >= m_footerTop - 0.01;
                const Span* span = nullptr;
                if (footer) {
                    if (g > 0 && it.x > m_left + 0.01) continue;
                } else {
                    for (const Span& sp : m_pieces.at(g))
                        if (it.x >= m_left + sp.from - 0.01 && it.x < m_left + sp.to - 0.01) span = &sp;
                    if (!span) continue;
                }
                PageItem copy = it;
                copy.style = out.styleIndex(m_wide->style(it.style));
                if (it.image >= 0) copy.image = out.addImage(m_wide->imageData(it.image));
                if (footer) {
                    if (it.totalPages) copy.text = pageFooterText(number);
                } else {
                    copy.x = float(qMax(m_left, it.x - span->from + span->at));
                }
                piece.items.append(copy);
            }
        }
    }
    std::shared_ptr<PreparedReport> m_wide;
    QVector<QVector<Span>> m_pieces;
    qreal m_left, m_footerTop;
    int m_next = 0;
};

// The columns that tell whose row a printed line is: 员工编号 and the employee's name when the list
// has them, else its first column.
QVector<int> keyColumns(const QStringList& titles) {
    QVector<int> keys;
    const int number = titles.indexOf(QStringLiteral("员工编号"));
    if (number >= 0) keys << number;
    for (const QString& name : {QStringLiteral("姓名"), QStringLiteral("员工姓名")})
        if (const int i = titles.indexOf(name); i >= 0) {
            keys << i;
            break;
        }
    if (keys.isEmpty() && !titles.isEmpty()) keys << 0;
    return keys;
}

// Groups the columns into paper-wide pieces of whole columns, the key columns first on every piece.
// Keys too wide to leave room for the widest other column are cut down to the first key, then to none.
QVector<QVector<Span>> pieceSpans(const QVector<qreal>& widths, QVector<int> keys, qreal usable) {
    QVector<qreal> left;
    qreal x = 0;
    for (qreal w : widths) {
        left << x;
        x += w;
    }
    auto keyWidth = [&] {
        qreal kw = 0;
        for (int k : keys)
            kw += widths.at(k);
        return kw;
    };
    auto widestOther = [&] {
        qreal m = 0;
        for (int i = 0; i < widths.size(); ++i)
            if (!keys.contains(i)) m = qMax(m, widths.at(i));
        return m;
    };
    while (!keys.isEmpty() && keyWidth() + widestOther() > usable + 0.001)
        keys.removeLast();

    QVector<QVector<Span>> pieces;
    QVector<Span> piece;
    qreal at = 0;
    bool hasOther = false;
    auto begin = [&] {
        piece.clear();
        at = 0;
        hasOther = false;
        for (int k : keys) {
            piece.append(Span{left.at(k), left.at(k) + widths.at(k), at});
            at += widths.at(k);
        }
    };
    begin();
    for (int i = 0; i < widths.size(); ++i) {
        if (keys.contains(i)) continue;
        if (hasOther && at + widths.at(i) > usable + 0.001) {
            pieces << piece;
            begin();
        }
        piece.append(Span{left.at(i), left.at(i) + widths.at(i), at});
        at += widths.at(i);
        hasOther = true;
    }
    if (hasOther || pieces.isEmpty()) pieces << piece;
    return pieces;
}

} // namespace

GridPrintSettings GridPrintSettings::standard() {
    GridPrintSettings s;
    s.title.fontHeightPx = 16;
    s.title.bold = true;
    s.columnHeader.bold = true;
    s.columnHeader.color = Qt::white;
    s.columnHeader.background = QColor(0, 0, 128); // navy
    s.columnHeader.frame = true;
    s.body.frame = true;
    return s;
}

PrintGrid::PrintGrid(QObject* parent) : QObject(parent) {
    m_datasetName = QStringLiteral("__grid_%1").arg(quintptr(this), 0, 16);
}

PrintGrid::~PrintGrid() {
    ReportDatasets::unregisterDataset(m_datasetName);
}

std::unique_ptr<Report> PrintGrid::buildReport() {
    auto rep = std::make_unique<Report>();
    ReportTemplate t;
    t.name = QStringLiteral("表格");
    t.fileName = QStringLiteral("表格打印");
    const GridPrintSettings& s = m_settings;
    if (!s.customSizeMm.isEmpty())
        t.pageSize = s.customSizeMm;
    else
        t.pageSize = QPageSize(QPageSize::id(s.paperSize)).size(QPageSize::Millimeter);
    t.margins = s.marginsMm;

    QVector<int> columns;
    QStringList titles;
    QVector<qreal> widths;
    QAbstractItemModel* model = m_grid ? m_grid->model() : nullptr;
    if (model) {
        const QHeaderView* header = m_grid->horizontalHeader();
        for (int v = 0; v < header->count(); ++v) {
            const int logical = header->logicalIndex(v);
            if (header->isSectionHidden(logical)) continue;
            columns << logical;
            titles << model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
            widths << qMax(8.0, m_grid->columnWidth(logical) * 25.4 / 96.0);
        }
    }
    const qreal usable = t.pageSize.width() - t.margins.left() - t.margins.right();
    qreal total = 0;
    for (qreal w : widths)
        total += w;
    qreal factor = 1;
    if (total > 0 && s.fitWidth && total > usable)
        factor = qMax(usable / total, 1.0 - s.shrinkLimitPercent / 100.0);
    for (qreal& w : widths)
        w = qMin(w * factor, usable);
    // A grid wider than the paper is neither cut off (a printed list with columns missing would look
    // complete and not be) nor squeezed past reading: its columns are laid out on one wide page and
    // cut into paper-wide groups of whole columns, each printed on a page of its own with the key
    // columns repeated at its left, so that every printed line can be matched to its person.
    qreal x = 0;
    for (qreal w : widths)
        x += w;
    const QSizeF paper = t.pageSize;
    const bool sliced = x > usable + 0.001;
    QVector<QVector<Span>> pieces;
    if (sliced) {
        pieces = pieceSpans(widths, keyColumns(titles), usable);
        t.pageSize.setWidth(t.margins.left() + x + t.margins.right());
    }

    auto lineHeight = [](const GridBandStyle& st) {
        return qMax(5.0, points(st.fontHeightPx) * 25.4 / 72.0 * 1.7);
    };
    if (!s.titleText.isEmpty()) {
        Band title;
        title.type = Band::Title;
        title.height = lineHeight(s.title) + 2;
        title.objects << cell(s.title, 0, usable, title.height, {literal(s.titleText)}, Qt::AlignCenter);
        t.bands << title;
    }
    Band footer;
    footer.type = Band::PageFooter;
    footer.height = lineHeight(s.pageFooter);
    footer.objects << cell(s.pageFooter, 0, usable, footer.height,
                           {literal(QStringLiteral("第 ")), Segment{Segment::PageNumber, {}, {}, {}, {}},
                            literal(QStringLiteral(" 页，共 ")), Segment{Segment::TotalPages, {}, {}, {}, {}},
                            literal(QStringLiteral(" 页"))},
                           Qt::AlignCenter);
    t.bands << footer;
    Band head, body;
    head.type = Band::MasterHeader;
    head.height = lineHeight(s.columnHeader);
    body.type = Band::MasterData;
    body.dataset = m_datasetName;
    body.height = lineHeight(s.body);
    x = 0;
    for (int i = 0; i < columns.size(); ++i) {
        head.objects << cell(s.columnHeader, x, widths.at(i), head.height, {literal(titles.at(i))},
                             Qt::AlignCenter);
        body.objects << cell(s.body, x, widths.at(i), body.height,
                             {Segment{Segment::Field, {}, m_datasetName, QStringLiteral("c%1").arg(i), {}}},
                             Qt::AlignLeft | Qt::AlignVCenter);
        x += widths.at(i);
    }
    t.bands << head << body;

    ReportDatasets::registerDataset(m_datasetName,
                                    std::make_shared<ModelProvider>(model, columns, beforeRead, afterRead));
    rep->setTemplate(t);
    rep->prepareReport();
    if (sliced) {
        auto pages = std::make_shared<PreparedReport>(paper);
        pages->setProducer(
            std::make_unique<ColumnSlicer>(rep->preparedReport(), pieces, t.margins.left(),
                                           t.pageSize.height() - t.margins.bottom() - footer.height));
        pages->prepareMore(1);
        rep->setPreparedReport(pages);
    }
    return rep;
}

void PrintGrid::preview(QWidget* parent) {
    std::unique_ptr<Report> rep = buildReport();
    rep->showPreparedReport(parent);
}

} // namespace report
