#include "app/companions.h"
#include "platform/text/appdirs.h"
#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

static void initGuideResource() {
    Q_INIT_RESOURCE(resources);
}

namespace companions {

namespace {

class DesktopLauncher : public Launcher {
  public:
    bool startProgram(const QString& path, const QStringList& arguments) override {
        return QProcess::startDetached(path, arguments, QFileInfo(path).absolutePath());
    }
    bool openFile(const QString& path) override {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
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
    current() = l ? std::move(l) : std::make_unique<DesktopLauncher>();
    return previous;
}

Launcher& launcher() {
    return *current();
}

QString findProgram(const QString& name) {
    const QString dir = text::appDir();
    QString found = text::findFileNoCase(dir, name);
    if (found.isEmpty() && name.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        found = text::findFileNoCase(dir, name.left(name.size() - 4));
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

QString helpFile() {
    const QString dir = text::appDir();
    for (const QString& name : {QStringLiteral("Help.chm"), QStringLiteral("Help.html")}) {
        const QString found = text::findFileNoCase(dir, name);
        if (!found.isEmpty()) return found;
    }
    // The guide also lives inside the program, for a folder where it was not copied.
    const QString tmp = QStandardPaths::writableLocation(QStandardPaths::TempLocation) +
                        QStringLiteral("/hr-help-%1.html").arg(QCoreApplication::applicationPid());
    QFile::remove(tmp);
    initGuideResource();
    if (QFile::copy(QStringLiteral(":/Help.html"), tmp)) return tmp;
    return QString();
}

bool openHelp(QWidget* parent) {
    const QString path = helpFile();
    if (!path.isEmpty() && launcher().openFile(path)) return true;
    Dialogs::message(parent, QStringLiteral("错误"),
                     path.isEmpty()
                         ? QStringLiteral("找不到帮助文件“Help.chm”。")
                         : QStringLiteral("无法打开帮助文件“%1”。").arg(QDir::toNativeSeparators(path)),
                     Dialogs::Icon::Error);
    return false;
}

bool restartProgram() {
    return launcher().startProgram(QCoreApplication::applicationFilePath(), {});
}

} // namespace companions
