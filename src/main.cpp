/*
 * The program's entry point parses the arguments before anything else, so an error, the version,
 * the help text or a copy runs and exits without a window. Only a plain run checks for a display
 * and starts the GUI application. A bad command line exits with 2 and a missing display with 1;
 * otherwise the exit code is the command's or the application's own.
 */
#include "app/commandline.h"
#include "app/startup.h"
#include "platform/text/appdirs.h"
#include "platform/text/cmdline.h"
#include "platform/ui/application.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

namespace {
// Writes the UTF-8 bytes as they are and flushes at once, so the text is out before main returns.
void print(FILE* to, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fflush(to);
}
} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const bool chinese = text::chineseCommandLine();
    const app::CommandLine line = app::parseCommandLine(arguments, chinese);
    const QString program = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    switch (line.action) {
    case app::CommandLine::Action::Error:
        print(stderr, program + QStringLiteral(": ") + line.error + QLatin1Char('\n'));
        return 2;
    case app::CommandLine::Action::Version:
        print(stdout, app::versionText(program));
        return 0;
    case app::CommandLine::Action::Help: {
        QCoreApplication core(argc, argv); // the executable's folder decides where the data is
        const text::DataFolderChoice& choice = text::dataFolderChoice();
        print(stdout,
              app::helpText(chinese, program, choice.folder, text::dataFolderReason(choice, chinese)));
        return 0;
    }
    case app::CommandLine::Action::Copy: {
        // copyCommand reads its arguments from QCoreApplication::arguments(), so the core object
        // must exist before the call.
        QCoreApplication core(argc, argv);
        return app::copyCommand(QCoreApplication::arguments());
    }
    case app::CommandLine::Action::Run:
        break;
    }
    // Headless means none of DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM is set; setting
    // QT_QPA_PLATFORM alone lets the GUI start without a display.
    const bool headless = std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
                          std::getenv("QT_QPA_PLATFORM") == nullptr;
    if (headless) {
        std::fprintf(stderr,
                     "没有图形显示（DISPLAY 未设置）：请在桌面中运行，或用 xvfb-run -a 启动本程序。\n");
        return 1;
    }
    app::useChineseSystemLocale();
    Application application(argc, argv);
    app::setupApplication(application);
    return app::run(application);
}
