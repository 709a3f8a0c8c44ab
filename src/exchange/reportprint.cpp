/*
 * Finds template files in the reports folder, keeps one report::Report per template name for the
 * whole run, and runs the load, prepare and preview sequence into the shared Form3 window, which
 * previewForm makes when it is first needed.
 */
#include "exchange/reportprint.h"

#include "exchange/preview.h"
#include "platform/report/report.h"
#include "platform/text/appdirs.h"
#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>

namespace exchange {

QString templatePath(const QString& fileName) {
    const QString dir = text::reportsDir();
    // Names differ in letter case between the program and the shipped files on some installations.
    return text::resolveFileNoCase(dir, fileName);
}

TForm3* previewForm() {
    // The TForm3 constructor registers itself in Form3 when the pointer is null, so the new
    // parentless window is the one returned.
    if (!Form3) new TForm3(nullptr);
    return Form3;
}

bool printTemplate(report::Report& rep, const QString& fileName, QWidget* parent) {
    Q_UNUSED(parent);
    const QString path = templatePath(fileName);
    TForm3* form = previewForm();
    // Any ReportError from loading, attaching or preparing shows its message and returns false
    // before anything is shown.
    try {
        rep.loadFromFile(path);
        rep.setPreview(form->frPreview1);
        rep.prepareReport();
    } catch (const report::ReportError& e) {
        Dialogs::errorBox(e.message());
        return false;
    }
    rep.showPreparedReport();
    form->showModal();
    return true;
}

report::Report* reportForTemplate(const QString& fileName) {
    static QHash<QString, report::Report*> reports;
    const QString key = fileName.toLower();
    // The key is lower-cased, so "File.frf" and "file.frf" share one Report. Reports belong to the
    // application object and live until it goes.
    report::Report*& r = reports[key];
    if (!r) r = new report::Report(QCoreApplication::instance());
    return r;
}

bool printTemplate(const QString& fileName, QWidget* parent) {
    return printTemplate(*reportForTemplate(fileName), fileName, parent);
}

} // namespace exchange
