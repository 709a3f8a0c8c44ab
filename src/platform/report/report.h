#pragma once
// A report object: loads a template, prepares it from the named report datasets and shows the pages
// in a preview control, or in the engine's own preview window when none is assigned.
#include "platform/report/preparedreport.h"
#include "platform/report/reporttemplate.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QWidget;

namespace report {

class PreviewControl;

class Report : public QObject {
    Q_OBJECT
  public:
    explicit Report(QObject* parent = nullptr);
    ~Report() override;

    // False, with the report unchanged, when the file does not exist. A damaged template throws
    // ReportError (file and place in its text) and also leaves the report unchanged.
    bool loadFromFile(const QString& path);
    void setTemplate(const ReportTemplate& t) { m_template = t; }
    const ReportTemplate& reportTemplate() const { return m_template; }

    void setPreview(PreviewControl* preview);
    PreviewControl* preview() const;

    // Builds the first page at once and leaves the rest to be prepared while it is looked at.
    // Throws ReportError for a name the report datasets do not know. True when there are pages.
    bool prepareReport();
    std::shared_ptr<PreparedReport> preparedReport() const { return m_prepared; }
    // Pages made some other way from this report's (the grid printer cuts wide pages up).
    void setPreparedReport(std::shared_ptr<PreparedReport> pages) { m_prepared = std::move(pages); }

    // Attaches the prepared pages to the preview control (nothing when there are none); without
    // a preview control, opens the engine's own preview window modally.
    void showPreparedReport(QWidget* parent = nullptr);

  private:
    ReportTemplate m_template;
    QPointer<PreviewControl> m_preview;
    std::shared_ptr<PreparedReport> m_prepared;
};

} // namespace report
