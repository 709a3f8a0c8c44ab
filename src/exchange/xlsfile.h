#pragma once
// Writes one open dataset, every field and every record, into a spreadsheet file: the BIFF2 record
// stream (.xls) or an Excel 2007 workbook (.xlsx). A header row of field names, then one row per record;
// text fields as text cells, integer and float fields as numbers, memo and image fields left empty.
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

// The dataset is left on its last record. The file is written under a temporary name and renamed
// over fileName when complete; any failure (text::FileError) leaves an earlier file as it was.
void DataSetToXLS(db::Dataset& ds, const QString& fileName);
void DataSetToXLSX(db::Dataset& ds, const QString& fileName);
// .xlsx by its extension, .xls otherwise.
void exportDataSet(db::Dataset& ds, const QString& fileName);

} // namespace exchange
