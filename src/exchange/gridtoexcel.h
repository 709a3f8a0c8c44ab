#pragma once
// Hands a grid over to the spreadsheet program: its visible columns and every record of its dataset
// go into an .xlsx workbook in a folder of its own under the temporary directory, which the desktop's
// program for that file type then opens. When nothing can open it, the user is told where it lies.
#include <QString>
#include <functional>

class QWidget;
namespace dbui {
class DBGrid;
}

namespace exchange {

// Gets "(已导出%d条)" after every full block of 1,000 records.
using GridProgress = std::function<void(const QString& text)>;

// Writes and opens the workbook; returns the number of records exported, 0 when the user cancelled
// the progress dialog (nothing is then opened). The dataset's controls are detached during the walk
// and its cursor stays on its record; records go out as stored, and one being edited stays in its edit.
// Failures throw (text::FileError, db::SqlError) for the error box.
int GridToExcel(dbui::DBGrid* grid, const GridProgress& progress = {});

// The workbook GridToExcel wrote last (empty before the first).
QString lastGridWorkbook();

// How a written workbook is opened: true when a program took it. Tests replace it so that nothing is
// started; returns the previous one. An empty function restores the desktop's way.
using WorkbookOpener = std::function<bool(const QString& fileName)>;
WorkbookOpener setWorkbookOpener(WorkbookOpener opener);

} // namespace exchange
