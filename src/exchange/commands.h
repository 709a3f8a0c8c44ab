#pragma once
// What the main window runs from the spreadsheet exchange.
class QWidget;

namespace exchange {
// "&I.数据导入": appends the employees of a chosen workbook to FileData.
void importWorkbook(QWidget* owner);
// "&L.数据导出": writes every FileData record as a tab-separated text line into a chosen file.
void exportText(QWidget* owner);
} // namespace exchange
