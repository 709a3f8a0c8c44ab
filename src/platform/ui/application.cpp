#include "platform/ui/application.h"
#include "platform/db/sqlerror.h"
#include "platform/text/fileerror.h"
#include "platform/ui/dialogs.h"

#include <exception>

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Dialogs::errorBox(ui::currentExceptionMessage());
    }
    return false;
}

namespace ui {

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
