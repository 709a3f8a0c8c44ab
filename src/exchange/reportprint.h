#pragma once
// The template print sequence shared by the records centre, the address book and the statistics.
#include <QString>

class QWidget;
class TForm3;

namespace report {
class Report;
}

namespace exchange {

// The template's path beside the executable: <program folder>/reports/<fileName>.
QString templatePath(const QString& fileName);

// Loads the template into `report` (a missing file is passed over without a word and the report
// keeps what it had), prepares it, attaches the pages to Form3's preview and shows Form3 modally.
// A damaged template, or a dataset or field name nobody registered, goes to the default error box
// and the preview is not shown. Returns whether the preview was shown.
bool printTemplate(report::Report& report, const QString& fileName, QWidget* parent = nullptr);

// The same with the report object kept for that template for the whole run
// (frReport1 for "File.frf", frReport2 for "addbook.frf", frReport3 for "Count.frf").
bool printTemplate(const QString& fileName, QWidget* parent = nullptr);
report::Report* reportForTemplate(const QString& fileName);

// Form3, made on first use if start-up has not made it.
TForm3* previewForm();

} // namespace exchange
