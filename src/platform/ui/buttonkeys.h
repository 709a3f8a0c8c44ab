#pragma once

class QApplication;

namespace ui {
// Enter or Return on a focused push button presses it, in dialogs and in child windows alike, as on
// the desktop the program's windows were first drawn for (Qt leaves that to the Space bar).
void installEnterPressesButtons(QApplication& app);
} // namespace ui
