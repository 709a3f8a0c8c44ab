#pragma once
// Writes one open dataset, every field and every record, into a spreadsheet file: the BIFF2 record
// stream (.xls) or an Excel 2007 workbook (.xlsx). A header row of field names, then one row per record;
// text and memo fields as text cells, integer and float fields as numbers, image fields left empty. An
// empty number (NULL or blank text) gets no cell at all.
#include <QString>
#include <stdexcept>

namespace db {
class Dataset;
}

namespace exchange {

// The dataset does not fit the chosen file format; nothing was written.
class ExportRefused : public std::runtime_error {
  public:
    explicit ExportRefused(const QString& message)
        : std::runtime_error(message.toStdString()), text_(message) {}
    const QString& text() const { return text_; }

  private:
    QString text_;
};

constexpr int XlsMaxDataRows = 65535;
constexpr int XlsMaxColumns = 256;
constexpr int XlsxMaxDataRows = 1048575;

// Records are written as stored: a record being edited or added stays in its edit, unsaved, and keeps
// its place; a dataset being browsed is left on its last record. The file is written under a temporary name
// and renamed over fileName when complete; any failure (text::FileError) leaves an earlier file as it was. A
// .xls text cell holds at most 255 GBK bytes: a longer text is cut after its last whole character within
// them. Returns the number of cells so cut.
int DataSetToXLS(db::Dataset& ds, const QString& fileName);
void DataSetToXLSX(db::Dataset& ds, const QString& fileName);
// .xlsx by its extension, .xls otherwise; the number of text cells cut (none in an .xlsx).
int exportDataSet(db::Dataset& ds, const QString& fileName);

} // namespace exchange
