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
    ModelProvider(QAbstractItemModel* model, QVector<int> columns, std::function<void()> before, std::function<void()> after)
        : m_model(model), m_columns(std::move(columns)), m_before(std::move(before)), m_after(std::move(after))
    {
        for (int i = 0; i < m_columns.size(); ++i)
            m_fields << QStringLiteral("c%1").arg(i);
    }
    QStringList fieldNames() const override { return m_fields; }
    void beginRead() override
    {
        if (m_before)
            m_before();
    }
    void endRead() override
    {
        if (m_after)
            m_after();
    }
    void first() override { m_row = 0; fill(); }
    void next() override { ++m_row; fill(); }
    bool eof() const override { return !m_model || m_row >= m_model->rowCount(); }
    QString text(const QString& field) const override
    {
        if (eof())
            return {};
        const int i = field.mid(1).toInt();
        if (i < 0 || i >= m_columns.size())
            return {};
        return m_model->index(m_row, m_columns.at(i)).data(Qt::DisplayRole).toString();
    }
    QByteArray imageBytes(const QString&) const override { return {}; }
    int rowCount() const override { return m_model ? m_model->rowCount() : 0; }

private:
    void fill()
    {
        while (m_model && m_row >= m_model->rowCount() && m_model->canFetchMore(QModelIndex()))
            m_model->fetchMore(QModelIndex());
    }
    QPointer<QAbstractItemModel> m_model;
    QVector<int> m_columns;
    QStringList m_fields;
    std::function<void()> m_before, m_after;
    int m_row = 0;
};

qreal points(int px) { return px * 72.0 / 96.0; }

ReportObject cell(const GridBandStyle& s, qreal x, qreal w, qreal h, const QVector<Segment>& text, int align)
{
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

Segment literal(const QString& t) { return Segment{Segment::Literal, t, {}, {}, {}}; }

} // namespace

GridPrintSettings GridPrintSettings::standard()
{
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

PrintGrid::PrintGrid(QObject* parent) : QObject(parent)
{
    m_datasetName = QStringLiteral("__grid_%1").arg(quintptr(this), 0, 16);
}

PrintGrid::~PrintGrid() { ReportDatasets::unregisterDataset(m_datasetName); }

std::unique_ptr<Report> PrintGrid::buildReport()
{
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
            if (header->isSectionHidden(logical))
                continue;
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
    // A grid wider than the paper is squeezed rather than cut off: a printed list with columns
    // missing would look complete and not be.
    if (total * factor > usable)
        factor = usable / total;
    for (qreal& w : widths)
        w *= factor;

    auto lineHeight = [](const GridBandStyle& st) { return qMax(5.0, points(st.fontHeightPx) * 25.4 / 72.0 * 1.7); };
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
        {literal(QStringLiteral("第 ")), Segment{Segment::PageNumber, {}, {}, {}, {}}, literal(QStringLiteral(" 页，共 ")),
            Segment{Segment::TotalPages, {}, {}, {}, {}}, literal(QStringLiteral(" 页"))},
        Qt::AlignCenter);
    t.bands << footer;
    Band head, body;
    head.type = Band::MasterHeader;
    head.height = lineHeight(s.columnHeader);
    body.type = Band::MasterData;
    body.dataset = m_datasetName;
    body.height = lineHeight(s.body);
    qreal x = 0;
    for (int i = 0; i < columns.size(); ++i) {
        head.objects << cell(s.columnHeader, x, widths.at(i), head.height, {literal(titles.at(i))}, Qt::AlignCenter);
        body.objects << cell(s.body, x, widths.at(i), body.height,
            {Segment{Segment::Field, {}, m_datasetName, QStringLiteral("c%1").arg(i), {}}}, Qt::AlignLeft | Qt::AlignVCenter);
        x += widths.at(i);
    }
    t.bands << head << body;

    ReportDatasets::registerDataset(m_datasetName, std::make_shared<ModelProvider>(model, columns, beforeRead, afterRead));
    rep->setTemplate(t);
    rep->prepareReport();
    return rep;
}

void PrintGrid::preview(QWidget* parent)
{
    std::unique_ptr<Report> rep = buildReport();
    rep->showPreparedReport(parent);
}

} // namespace report
