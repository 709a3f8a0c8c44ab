/*
 * Maps each query command of the main window onto the global window pointer for it and hands that
 * pointer to ShowChildForm, returning the window it gives. The status-bar notice starts only when
 * the widget passed in is a QMainWindow.
 */
#include "queries/commands.h"
#include "platform/ui/childforms.h"

#include "queries/familyforms.h"
#include "queries/remind.h"
#include "queries/remindnotice.h"
#include "queries/statisticsform.h"
#include <QMainWindow>
#include <QStatusBar>

namespace queries {

// Changes breaks out to the return after the switch. That return also catches any Family value the
// switch does not name, so every path gives back a window.
QWidget* showQueryForm(Family family, QWidget* owner) {
    switch (family) {
    case Family::Basic:
        return ShowChildForm(Basic_Form, owner);
    case Family::Work:
        return ShowChildForm(Bwork_Form, owner);
    case Family::Society:
        return ShowChildForm(BSociety_Form, owner);
    case Family::Training:
        return ShowChildForm(BTraining_Form, owner);
    case Family::Prize:
        return ShowChildForm(BPrize_Form, owner);
    case Family::Test:
        return ShowChildForm(BTest_Form, owner);
    case Family::Transfer:
        return ShowChildForm(BTransfer_Form, owner);
    case Family::Changes:
        break;
    }
    return ShowChildForm(Bchanges_Form, owner);
}

QWidget* showStatistics(QWidget* owner) {
    return ShowChildForm(Statistics_Form, owner);
}

QWidget* showRemind(QWidget* owner) {
    return ShowChildForm(Remind_Frm, owner);
}

// A widget that is not a QMainWindow has no status bar to use here, so the call does nothing for
// it.
void startRemindNotice(QWidget* mainWindow) {
    if (auto* frame = qobject_cast<QMainWindow*>(mainWindow)) startRemindNotice(frame->statusBar(), frame);
}

} // namespace queries
