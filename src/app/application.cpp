/*
 * Wraps the application's event dispatch and other work in error handling. notify shows any
 * exception that leaves an event handler through Dialogs::errorBox and returns false, and guarded
 * does the same for one piece of work. Both take their text from currentExceptionMessage.
 * setupApplication sets names, locale, font and Qt's own translation at start.
 */
#include "app/application.h"
#include "platform/db/sqlerror.h"
#include "platform/text/fileerror.h"
#include "platform/ui/dialogs.h"

#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <exception>

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Dialogs::errorBox(app::currentExceptionMessage());
    }
    return false;
}

namespace app {

QString currentExceptionMessage() {
    try {
        // This rethrows the exception being handled, so it must only be called inside a catch
        // block; with none active, throw; calls std::terminate.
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

void setupApplication(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("hr"));
    QApplication::setApplicationDisplayName(QStringLiteral("〖Quorvel人事管理系统〗"));
    QApplication::setApplicationVersion(QStringLiteral("1.10"));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // One CJK family everywhere, so screens and printed pages look the same on every machine.
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPointSize(9);
    QApplication::setFont(font);
    // The translator is static because installTranslator does not take ownership, so it must
    // outlive its installation.
    static QTranslator qtbase;
    if (qtbase.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtbase);
}

} // namespace app
