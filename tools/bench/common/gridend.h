#pragma once
// The end of a long list in the grid: by Ctrl+End, and by the scroll bar dragged to the bottom, each
// timed from the list's first screen until the last row is painted.
#include "platform/db/dataset.h"
#include "platform/ui/dbcontrols.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollBar>
#include <cstdio>

namespace bench {

// `lastNo` is the 员工编号 of the list's last row; `reference` the plain tool's time printing the list.
inline void timeEndOfList(dbui::DBGrid& grid, db::Query& query, const QString& sql, const QString& lastNo,
                          double reference, const char* referenceName) {
    std::printf("\n%-22s %10s %12s %8s %10s\n", "to the last record", "shown ms", referenceName, "ratio",
                "rows read");
    for (const bool byKey : {true, false}) {
        query.close();
        query.setSql(sql);
        query.open();
        grid.grab();
        QElapsedTimer t;
        t.start();
        QCoreApplication::processEvents(); // the grid learns the length of the list
        const double counted = t.nsecsElapsed() / 1e6;
        const qint64 before = query.rowsFetched();
        if (byKey) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
            QApplication::sendEvent(&grid, &press);
        } else {
            grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        }
        grid.grab();
        const double shown = t.nsecsElapsed() / 1e6;
        const int bottom = grid.rowAt(grid.viewport()->height() - 1);
        const int lastRow = grid.model()->rowCount() - 1;
        const QString seen = grid.model()->index(lastRow, 0).data().toString();
        const bool ok = (bottom == lastRow || bottom == -1) && seen == lastNo &&
                        (!byKey || query.fieldByName("员工编号").asString() == lastNo);
        std::printf(
            "%-22s %10.1f %12.1f %8.3f %10lld  (count known after %.1f ms; last row %d %s; %d rows held)\n",
            byKey ? "Ctrl+End" : "scroll bar to bottom", shown, reference, shown / reference,
            query.rowsFetched() - before, counted, lastRow + 1, ok ? "shown" : "NOT SHOWN",
            query.heldRowCount());
    }
}

} // namespace bench
