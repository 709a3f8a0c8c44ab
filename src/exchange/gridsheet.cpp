/*
 * Lays a grid's rows out over sheets and blocks and writes them through sheet::WorkbookWriter.
 * gridBlocks plans the whole walk up front. writeGridWorkbook follows that plan: whenever a
 * block's sheet number changes it starts a sheet and sets its widths, formats and titles. It then
 * asks `row` for each record in turn and passes each block's progress count on.
 */
#include "exchange/gridsheet.h"

#include "platform/sheet/workbookwriter.h"

#include <cmath>
#include <cstdlib>

namespace exchange {

int gridColumnWidth(int pixels, int fontHeight) {
    const int height = std::abs(fontHeight);
    // A zero height would divide by zero, so it gives width 0, and so does a zero or negative
    // pixel width. Example: 75 pixels at height -12 give 75 × 2 ÷ 12 = 12.5, which rounds to 12.
    if (height == 0 || pixels <= 0) return 0;
    // std::nearbyint rounds halves to even under the default rounding mode.
    return int(std::nearbyint(double(pixels) * 2.0 / double(height)));
}

QVector<GridBlock> gridBlocks(int records) {
    QVector<GridBlock> blocks;
    // With 1,000 records or fewer the walk is one block, and that block still fills, so it
    // reports: 500 records give {1, 2, 500, 500}. Zero records give no blocks.
    const int blockSize = records > kGridBlockRows ? kGridBlockRows : records;
    int sheet = 0;
    int sheetRow = 0;
    int exported = 0;
    while (exported < records) {
        if (sheetRow == 0 || sheetRow > kGridSheetRows) {
            ++sheet;
            sheetRow = 2;
        }
        GridBlock block{sheet, sheetRow, 0, 0};
        int bufferRow = 1;
        while (exported < records) {
            ++sheetRow;
            ++bufferRow;
            ++exported;
            ++block.rows;
            // Example: 2,500 records give blocks of 1,000, 1,000 and 500 rows starting at rows 2,
            // 1,002 and 2,002. The first two report 1,000 and 2,000, and the last reports nothing.
            // A sheet's last block breaks at row 65,536 even when it is short, so the first sheet
            // ends by reporting 65,535.
            if (bufferRow > blockSize || sheetRow > kGridSheetRows) {
                block.progress = exported;
                break;
            }
        }
        blocks << block;
    }
    return blocks;
}

bool writeGridWorkbook(const QString& fileName, const QVector<GridSheetColumn>& columns, int fontHeight,
                       int records, const std::function<QVector<QVariant>(int record)>& row,
                       const std::function<bool(int exported)>& progress) {
    sheet::WorkbookWriter w(fileName);
    int sheet = 0;
    int record = 0;
    const int width = int(columns.size());
    for (const GridBlock& block : gridBlocks(records)) {
        if (block.sheet != sheet) {
            sheet = block.sheet;
            w.addSheet(QStringLiteral("Sheet%1").arg(sheet));
            for (int k = 0; k < width; ++k) {
                const GridSheetColumn& c = columns[k];
                w.setColumn(k, gridColumnWidth(c.pixelWidth, fontHeight), c.text);
                w.writeTitle(0, k, c.title);
            }
        }
        for (int r = 0; r < block.rows; ++r, ++record) {
            const QVector<QVariant> values = row(record);
            // The title takes 0-based row 0 here, so the first data row is row 1.
            const int sheetRow = block.firstRow - 1 + r; // 0-based
            for (int k = 0; k < width && k < values.size(); ++k) {
                const QVariant& v = values[k];
                // A null leaves its cell empty, values past the column count are ignored, and a
                // short row leaves its last cells empty.
                if (!v.isValid() || v.isNull()) continue;
                switch (v.typeId()) {
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::UInt:
                case QMetaType::ULongLong:
                case QMetaType::Double:
                    if (!columns[k].text) {
                        w.writeNumber(sheetRow, k, v.toDouble());
                        break;
                    }
                    [[fallthrough]];
                default:
                    w.writeText(sheetRow, k, v.toString());
                }
            }
        }
        // Returning here skips commit(), so a cancelled walk never commits the workbook.
        if (block.progress > 0 && progress && !progress(block.progress)) return false;
    }
    w.commit();
    return true;
}

} // namespace exchange
