#pragma once
// The export command of a window with a result grid: asks for a file and writes the dataset there.
class QWidget;

namespace db {
class Dataset;
}

namespace exchange {

// Shows the save dialog ("请选择存储文件", .xls or .xlsx, .xls when no extension is typed) and writes
// the dataset; false when the user cancels. When texts were cut to fit .xls cells the clerk is told how
// many, and that the .xlsx form keeps them whole. The working directory is as it was afterwards; failures
// throw as DataSetToXLS does, for the application's error box.
bool saveDataSetAsExcel(QWidget* parent, db::Dataset& ds);

} // namespace exchange
