#pragma once
// Lays a template out over the rows of its report datasets, page by page.
#include "platform/report/preparedreport.h"
#include "platform/report/reporttemplate.h"

#include <QFontMetricsF>
#include <QHash>

namespace report {

class ReportDataProvider;

class TemplatePreparer : public PageProducer {
  public:
    // Checks every dataset and field name against the registered report datasets; throws
    // ReportError naming the template file and the place of the first unknown name.
    explicit TemplatePreparer(const ReportTemplate& t);
    ~TemplatePreparer() override;
    bool produce(PreparedReport& report, int pageTarget) override;

  private:
    enum Stage { Start, Rows, Summary, Done };
    void startPage(PreparedReport& r);
    void finishPage(PreparedReport& r);
    void ensureSpace(PreparedReport& r, qreal height);
    void place(PreparedReport& r, const Band& band);
    qreal stretchedHeight(const Band& band, QVector<QString>& texts);
    QString resolve(const QVector<Segment>& segments, const PreparedReport& r, bool* totalPages) const;
    qreal neededWidth(const ReportObject& o, const QString& text, qreal fontSize);
    qreal neededHeight(const ReportObject& o, const QString& text, qreal fontSize);
    const QFontMetricsF& metrics(qreal size, quint8 flags);

    ReportTemplate m_t;
    const Band* m_title = nullptr;
    const Band* m_pageHeader = nullptr;
    const Band* m_masterHeader = nullptr;
    const Band* m_master = nullptr;
    const Band* m_summary = nullptr;
    const Band* m_pageFooter = nullptr;
    ReportDataProvider* m_data = nullptr;
    Stage m_stage = Start;
    bool m_reading = false;
    bool m_inRows = false;
    bool m_bodyOnPage = false;
    qreal m_y = 0;
    int m_line = 0;
    QHash<QString, double> m_sums; // "dataset\nfield" -> total
    QHash<int, QFontMetricsF> m_metrics;
};

} // namespace report
