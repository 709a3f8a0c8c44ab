#pragma once
// The workbook a grid hands over to the spreadsheet program: the grid's visible columns, titles bold
// on the first row of every sheet, widths from the grid's pixels, text columns formatted "@", at most
// 65,535 data rows per sheet. Rows are written in blocks of up to 1,000; after every full block (and
// at the end of a full sheet) the progress callback hears how many rows are written so far.
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

namespace exchange {

struct GridSheetColumn {
    QString title;
    int pixelWidth = 0;
    bool text = false; // a text field: the column is formatted "@"
};

inline constexpr int kGridSheetRows = 65536; // title row included
inline constexpr int kGridBlockRows = 1000;

// Width in characters of a column `pixels` wide in a grid whose font height is `fontHeight` (negative
// for a character height, as fonts give it): pixels × 2 ÷ |height|, halves rounded to even.
int gridColumnWidth(int pixels, int fontHeight);

// Where the blocks of a walk over `records` rows land: sheet (from 1), first sheet row (from 1, title
// on row 1), number of rows, and the progress count reported after the block (0: none).
struct GridBlock {
    int sheet;
    int firstRow;
    int rows;
    int progress;
};
QVector<GridBlock> gridBlocks(int records);

// Writes the workbook. `row(i)` gives the values of record i (0-based) in column order; text goes in as
// text, numbers as numbers, anything else as its text. `progress` is called with the rows written so
// far after each full block; when it returns false the walk stops, nothing is written and false comes
// back. Failures throw text::FileError.
bool writeGridWorkbook(const QString& fileName, const QVector<GridSheetColumn>& columns, int fontHeight,
                       int records, const std::function<QVector<QVariant>(int record)>& row,
                       const std::function<bool(int exported)>& progress = {});

} // namespace exchange
