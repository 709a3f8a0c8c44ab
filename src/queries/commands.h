#pragma once
// What the main window opens from the queries and statistics (one window of each at a time).
#include "queries/querystatements.h"

class QWidget;

namespace queries {
// The universal query window of a table ("万能查询" opens the employee one).
QWidget* showQueryForm(Family family, QWidget* owner);
// "数据统计"
QWidget* showStatistics(QWidget* owner);
} // namespace queries
