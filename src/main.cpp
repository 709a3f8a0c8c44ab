#include "app/startup.h"
#include "platform/ui/application.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <cstdlib>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--copy-to-server") == 0 || std::strcmp(argv[i], "--copy-from-server") == 0) {
            QCoreApplication core(argc, argv);
            return app::copyCommand(QCoreApplication::arguments());
        }
    }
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
