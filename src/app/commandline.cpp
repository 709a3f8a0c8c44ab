/*
 * Reads the main program's arguments in one pass. Help ends the scan at once, version sets the
 * action and keeps reading, and each server option takes the next argument as its name. Qt's own
 * options are skipped along with their values, and anything else ends in an Error whose text is in
 * Chinese or English. After the scan, a single copy option turns a plain run into Copy. helpText
 * and versionText build the texts printed for Help and Version.
 */
#include "app/commandline.h"

#include "platform/text/cmdline.h"

namespace app {

CommandLine parseCommandLine(const QStringList& arguments, bool chinese) {
    CommandLine result;
    // Sets Error with the message in the chosen language plus a pointer to --help, and returns the
    // result so the caller can return it at once.
    auto fail = [&](const QString& zh, const QString& en) {
        result.action = CommandLine::Action::Error;
        result.error =
            chinese ? zh + QStringLiteral("（用法见 --help）") : en + QStringLiteral(" (see --help)");
        return result;
    };
    QStringList seen;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // Help wins over everything read before it, but any earlier error has already returned.
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) return {CommandLine::Action::Help, {}};
        if (a == QLatin1String("--version") || a == QLatin1String("-v")) {
            result.action = CommandLine::Action::Version;
            continue;
        }
        if (a == QLatin1String("--server") || a == QLatin1String("--copy-to-server") ||
            a == QLatin1String("--copy-from-server")) {
            // A missing name, an empty one, or one starting with '-' is refused, so --server
            // --help names no server.
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty() || arguments[i + 1].startsWith('-'))
                return fail(QStringLiteral("参数 %1 后面要写 server.ini 中的服务器名").arg(a),
                            QStringLiteral("option %1 needs a server name from server.ini").arg(a));
            // Only one server option is allowed per run, repeats of the same one included, so
            // --server a --server b fails.
            if (!seen.isEmpty())
                return fail(QStringLiteral("参数 %1 和 %2 不能同时使用").arg(seen.first(), a),
                            QStringLiteral("options %1 and %2 cannot be used together").arg(seen.first(), a));
            seen << a;
            // The name is skipped so it is not read as an option.
            ++i;
            continue;
        }
        bool takesValue = false;
        if (text::isQtOption(a, &takesValue)) {
            // isQtOption says whether the option has a separate value, which is then skipped too.
            if (takesValue) ++i;
            continue;
        }
        return fail(QStringLiteral("不认识的参数：%1").arg(a), QStringLiteral("unknown option: %1").arg(a));
    }
    // Example: --copy-to-server main gives Copy, while --server main stays Run. Adding --version
    // keeps Version, because only Run is turned into Copy.
    if (result.action == CommandLine::Action::Run && !seen.isEmpty() &&
        seen.first() != QLatin1String("--server"))
        result.action = CommandLine::Action::Copy;
    return result;
}

QString helpText(bool chinese, const QString& program, const QString& dataFolder, const QString& why) {
    if (chinese)
        return QStringLiteral("用法：%1 [选项]\n"
                              "人事管理系统：员工档案、部门、查询统计、证件、通讯录和报表。\n\n"
                              "  --server 名称            使用 data/server.ini 中该名称的数据库服务器\n"
                              "  --copy-to-server 名称    把数据文件复制到空的服务器数据库（不开窗口）\n"
                              "  --copy-from-server 名称  把服务器数据库复制回数据文件（不开窗口）\n"
                              "  -h, --help               显示本说明\n"
                              "  -v, --version            显示版本\n\n"
                              "数据文件夹：%2\n（%3）\n"
                              "其中有 data/（数据库）、txt/（下拉列表）、reports/（报表模板）和 login.log。\n"
                              "退出码：0 正常，1 失败，2 参数有误。\n")
            .arg(program, dataFolder, why);
    return QStringLiteral(
               "Usage: %1 [options]\n"
               "Personnel records: employee files, departments, queries, statistics, certificates,\n"
               "address book and printed reports (the program's windows are in Chinese).\n\n"
               "  --server NAME            work on the database server NAME of data/server.ini\n"
               "  --copy-to-server NAME    copy the data file to the empty server database (no window)\n"
               "  --copy-from-server NAME  copy the server database back to the data file (no window)\n"
               "  -h, --help               show this help\n"
               "  -v, --version            show the version\n\n"
               "Data folder: %2\n(%3)\n"
               "It holds data/ (the database), txt/ (drop-down lists), reports/ (templates) and login.log.\n"
               "Exit status: 0 done, 1 failed, 2 arguments not understood.\n")
        .arg(program, dataFolder, why);
}

QString versionText(const QString& program) {
    return QStringLiteral("%1 %2\n").arg(program, text::programVersion());
}

} // namespace app
