#pragma once
// The sheet readers' tests compare what a reader gives as text, one line per row.
#include "platform/sheet/sheetreader.h"

#include <QStringList>

// Every row of the sheet as "row: kind=text|kind=text…" (text as a spreadsheet shows it).
inline QStringList dump(sheet::RowReader& r) {
    static const char* names[] = {"empty", "text", "number", "bool", "error", "date", "datetime", "time"};
    QStringList out;
    int row = 0;
    sheet::Row cells;
    while (r.next(row, cells)) {
        QStringList parts;
        for (const sheet::Cell& c : cells)
            parts << QStringLiteral("%1=%2").arg(QLatin1String(names[int(c.kind)]), c.displayText());
        out << QStringLiteral("%1: %2").arg(row).arg(parts.join(QLatin1Char('|')));
    }
    return out;
}
