#include "platform/ui/application.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/sqlerror.h"
#include "platform/text/fileerror.h"
#include "platform/ui/dialogs.h"

#include <exception>

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    ui::watchOtherClerks();
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Dialogs::errorBox(ui::currentExceptionMessage());
    }
    return false;
}

namespace ui {

void watchOtherClerks() {
    // Nothing moves under a question being answered, or under an open menu.
    db::Dataset::setReadAgainGate(
        [] { return !QApplication::activeModalWidget() && !QApplication::activePopupWidget(); });
    static bool connected = false;
    if (connected || !qApp) return;
    connected = true;
    // Coming back to the program: what the others did meanwhile is shown at once.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) db::Database::checkOthersEverywhere();
    });
}

QString currentExceptionMessage() {
    try {
        throw;
    } catch (const db::SqlError& e) {
        return e.text();
    } catch (const text::FileError& e) {
        return e.text();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

bool guarded(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (...) {
        Dialogs::errorBox(currentExceptionMessage());
        return false;
    }
}

} // namespace ui
