/*
 * Report keeps a template and a shared set of prepared pages. prepareReport hands the template to
 * a TemplatePreparer that makes pages on demand. showPreparedReport gives those pages to the
 * assigned preview control or to a modal PreviewWindow.
 */
#include "platform/report/report.h"

#include "platform/report/previewcontrol.h"
#include "platform/report/previewwindow.h"
#include "platform/report/reportbuilder.h"

#include <QFileInfo>

namespace report {

Report::Report(QObject* parent) : QObject(parent) {}
Report::~Report() = default;

void Report::setPreview(PreviewControl* preview) {
    m_preview = preview;
}
PreviewControl* Report::preview() const {
    return m_preview;
}

bool Report::loadFromFile(const QString& path) {
    if (!QFileInfo(path).isFile()) return false;
    m_template = ReportTemplate::fromFile(path);
    return true;
}

bool Report::prepareReport() {
    auto producer = std::make_unique<TemplatePreparer>(m_template);
    auto prepared = std::make_shared<PreparedReport>(m_template.pageSize);
    prepared->setProducer(std::move(producer));
    prepared->prepareMore(1);
    m_prepared = prepared;
    // Only the first page exists at this point, and a template that yields no pages returns false.
    return m_prepared->pageCount() > 0;
}

void Report::showPreparedReport(QWidget* parent) {
    if (!m_prepared || m_prepared->pageCount() == 0) return;
    if (m_preview) {
        m_preview->setReport(m_prepared);
        return;
    }
    // The window lives on the stack, so it is destroyed as soon as exec returns.
    PreviewWindow window(parent);
    window.preview()->setReport(m_prepared);
    window.exec();
}

} // namespace report
