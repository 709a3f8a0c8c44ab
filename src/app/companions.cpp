/*
 * Finds and starts the companion programs and locates the guide. All starting goes through one
 * replaceable Launcher held in a function-local unique_ptr: DesktopLauncher by default, or
 * whatever setLauncher put there. findProgram searches the executable's folder regardless of
 * letter case. startCompanion tells the user when a program is missing or will not start.
 * helpSource prefers a Help.html beside the executable to the built-in copy.
 */
#include "app/companions.h"
#include "platform/text/appdirs.h"
#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the call sits in this file-scope function.
static void initGuideResource() {
    Q_INIT_RESOURCE(resources);
}

namespace companions {

namespace {

class DesktopLauncher : public Launcher {
  public:
    bool startProgram(const QString& path, const QStringList& arguments) override {
        // Starts the program detached, with its own folder as the working directory.
        return QProcess::startDetached(path, arguments, QFileInfo(path).absolutePath());
    }
    void quitApplication() override { QCoreApplication::quit(); }
};

std::unique_ptr<Launcher>& current() {
    static std::unique_ptr<Launcher> l = std::make_unique<DesktopLauncher>();
    return l;
}

} // namespace

std::unique_ptr<Launcher> setLauncher(std::unique_ptr<Launcher> l) {
    std::unique_ptr<Launcher> previous = std::move(current());
    // Null gives a fresh DesktopLauncher, so launcher() always has an object to return.
    current() = l ? std::move(l) : std::make_unique<DesktopLauncher>();
    return previous;
}

Launcher& launcher() {
    return *current();
}

QString findProgram(const QString& name) {
    const QString dir = text::appDir();
    QString found = text::findFileNoCase(dir, name);
    // Example: if bak.exe is not found, bak is tried, which is the name without its last four
    // characters.
    if (found.isEmpty() && name.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        found = text::findFileNoCase(dir, name.left(name.size() - 4));
    // A folder with the wanted name is not accepted as a program.
    if (!found.isEmpty() && QFileInfo(found).isDir()) found.clear();
    return found;
}

bool startCompanion(QWidget* parent, const QString& name) {
    const QString path = findProgram(name);
    if (path.isEmpty()) {
        Dialogs::message(parent, QStringLiteral("错误"),
                         QStringLiteral("找不到程序“%1”。\n请把它放在本程序所在的文件夹：%2")
                             .arg(name, QDir::toNativeSeparators(text::appDir())),
                         Dialogs::Icon::Error);
        return false;
    }
    if (!launcher().startProgram(path, {})) {
        Dialogs::message(parent, QStringLiteral("错误"),
                         QStringLiteral("无法启动程序“%1”。").arg(QDir::toNativeSeparators(path)),
                         Dialogs::Icon::Error);
        return false;
    }
    return true;
}

QUrl helpSource() {
    const QString beside = text::findFileNoCase(text::appDir(), QStringLiteral("Help.html"));
    if (!beside.isEmpty()) return QUrl::fromLocalFile(beside);
    initGuideResource();
    return QUrl(QStringLiteral("qrc:/Help.html"));
}

bool restartProgram() {
    return launcher().startProgram(QCoreApplication::applicationFilePath(), {});
}

} // namespace companions
