#pragma once
// What the main window opens from the queries and statistics (one window of each at a time).
#include "queries/querystatements.h"

class QWidget;

namespace queries {
// The universal query window of a table ("万能查询" opens the employee one).
QWidget* showQueryForm(Family family, QWidget* owner);
// "数据统计"
QWidget* showStatistics(QWidget* owner);
// "到期提醒"
QWidget* showRemind(QWidget* owner);
// The notice of what falls due today and this month, counted in the background into the status bar.
void startRemindNotice(QWidget* mainWindow);
} // namespace queries
