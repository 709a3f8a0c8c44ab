#include "platform/ui/application.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/enginetext.h"
#include "platform/db/sqlerror.h"
#include "platform/text/fileerror.h"
#include "platform/ui/dialogs.h"

#include <QRegularExpression>
#include <exception>
#include <new>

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

namespace {
QString unexpected() {
    return QStringLiteral("程序出了意外的错误，本次操作没有完成。请再试一次；问题依旧时请联系技术支持。");
}

// A text whose first line holds no Chinese is a library's words, not the program's: the clerk reads a
// sentence saying what happened, the words follow as the detail line.
QString clerkMessage(const QString& text, const QString& sentence) {
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    if (text.section(QLatin1Char('\n'), 0, 0).contains(han)) return text;
    const QString detail = text.simplified();
    return detail.isEmpty() ? sentence : sentence + QLatin1Char('\n') + db::detailLine(detail);
}
} // namespace

QString currentExceptionMessage() {
    try {
        throw;
    } catch (const db::SqlError& e) {
        return clerkMessage(e.text(),
                            QStringLiteral("数据库没有完成这项操作。请再试一次；问题依旧时请联系技术支持。"));
    } catch (const text::FileError& e) {
        return clerkMessage(e.text(),
                            QStringLiteral("读写文件时出错，本次操作没有完成。请检查文件和磁盘后再试。"));
    } catch (const std::bad_alloc&) {
        return QStringLiteral("内存不足，本次操作没有完成。请关闭其他程序后再试。");
    } catch (const std::exception& e) {
        return clerkMessage(QString::fromUtf8(e.what()), unexpected());
    } catch (...) {
        return unexpected();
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
