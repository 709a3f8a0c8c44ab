#pragma once
// What the main window runs from the spreadsheet exchange.
#include "exchange/workbookimport.h"

#include <functional>

class QWidget;

namespace exchange {
// "&I.数据导入": appends the employees of a chosen workbook to FileData.
void importWorkbook(QWidget* owner);
// "&L.数据导出": writes every FileData record as a tab-separated text line into a chosen file.
void exportText(QWidget* owner);

// What the import asks when the sheet names departments the tree does not have: filled by the
// department tree's unit at start-up (tests put their own in). Left empty, those employees stay
// unfiled and the closing message names their departments.
inline std::function<DepartmentQuestion(QWidget* owner)> departmentQuestion;
} // namespace exchange
