#include "app/startup.h"
#include "platform/ui/application.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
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
