// The backup program "bak": a window, or with arguments a command for scheduled jobs.
#include "backup/backup.h"
#include "backup/bakform.h"
#include "platform/text/cmdline.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

namespace {
// Converts to the locale's encoding and flushes at once, so text on stdout and stderr keeps its
// order when both go to one terminal.
void print(FILE* to, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fflush(to);
}
} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Decided before any GUI object is made, so scheduled jobs run without a display.
    if (backup::isCommandLine(arguments)) {
        // No window: the paths beside the executable still need the application object.
        QCoreApplication core(argc, argv);
        QString out, err;
        // The command's output and errors are collected in full and printed only after it returns;
        // its code, 0, 1 or 2, becomes the exit status.
        const int code = backup::runCommandLine(arguments, &out, &err, text::chineseCommandLine());
        print(stdout, out);
        print(stderr, err);
        return code;
    }
    // With no display variable and no forced platform plugin, no window could open. The message
    // points to the command line, and the program exits with 1.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
        std::getenv("QT_QPA_PLATFORM") == nullptr) {
        std::fprintf(stderr, "没有图形显示（DISPLAY 未设置）。命令行用法见 bak --help。\n");
        return 1;
    }
    Application application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("bak"));
    Dialogs::setApplicationTitle(QStringLiteral("数据备份与恢复"));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPointSize(9);
    QApplication::setFont(font);
    QTranslator qtbase;
    if (qtbase.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        application.installTranslator(&qtbase);
    TBak_Form form(backup::databaseFile());
    form.show();
    return application.exec();
}
