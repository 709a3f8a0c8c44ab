#pragma once
// What the main window opens from the personnel records.
class QWidget;

namespace records {
// The records centre "档案中心" (one window at a time).
QWidget* showRecordsCentre(QWidget* owner);
} // namespace records
