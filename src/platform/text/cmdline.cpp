/*
 * Command-line support shared by the programs: picks the language of their messages from the
 * locale variables, reports the build's version, and recognises Qt's own options so the caller can
 * skip them. It also phrases in one sentence why the data folder was chosen, in Chinese or
 * English, from a DataFolderChoice.
 */
#include "platform/text/cmdline.h"

#include <QDir>
#include <QStringList>
#include <cstdlib>

namespace text {

bool chineseCommandLine() {
    // Only the first non-empty variable is consulted, because the loop returns on it. For example,
    // LC_MESSAGES=en_US.UTF-8 with LANG=zh_CN gives English.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') continue;
        const QString locale = QString::fromLatin1(value);
        if (locale.startsWith(QLatin1String("zh"))) return true;
        // "C.UTF-8" counts as a locale without a language and so gives Chinese.
        return locale == QLatin1String("C") || locale == QLatin1String("POSIX") ||
               locale.startsWith(QLatin1String("C."));
    }
    return true;
}

QString programVersion() {
    // HR_VERSION must be defined by the build as a string literal for QStringLiteral to compile.
    return QStringLiteral(HR_VERSION);
}

bool isQtOption(const QString& argument, bool* takesValue) {
    static const QStringList withValue = {QStringLiteral("-platform"),
                                          QStringLiteral("-platformpluginpath"),
                                          QStringLiteral("-platformtheme"),
                                          QStringLiteral("-plugin"),
                                          QStringLiteral("-qwindowgeometry"),
                                          QStringLiteral("-qwindowicon"),
                                          QStringLiteral("-qwindowtitle"),
                                          QStringLiteral("-session"),
                                          QStringLiteral("-display"),
                                          QStringLiteral("-geometry"),
                                          QStringLiteral("-style"),
                                          QStringLiteral("-stylesheet"),
                                          QStringLiteral("-title")};
    static const QStringList alone = {QStringLiteral("-reverse"), QStringLiteral("-widgetcount"),
                                      QStringLiteral("-nograb"), QStringLiteral("-dograb"),
                                      QStringLiteral("-sync")};
    *takesValue = false;
    if (alone.contains(argument)) return true;
    // The caller must then consume the next argument as this option's value.
    if (withValue.contains(argument)) {
        *takesValue = true;
        return true;
    }
    // This handles the attached form "-style=fusion", where takesValue stays false. Flags in
    // `alone` are not accepted with '=', and "=x" is rejected because eq must be positive.
    const int eq = argument.indexOf(QLatin1Char('='));
    return eq > 0 && withValue.contains(argument.left(eq));
}

QString dataFolderReason(const DataFolderChoice& choice, bool chinese) {
    const QString name = systemName();
    // The two setting-file places are written with ~ and forward slashes for display only.
    const QString files = QStringLiteral("~/.config/%1/%1.conf, /etc/%1/%1.conf").arg(name);
    switch (choice.source) {
    case DataFolderSource::BesideProgram:
        return chinese ? QStringLiteral("程序所在的文件夹可以写入，数据放在程序旁")
                       : QStringLiteral("the program's folder is writable: the data stays beside it");
    case DataFolderSource::SettingFile:
        // Only the Chinese text converts the path to native separators; the English one shows it
        // as stored.
        return chinese ? QStringLiteral("由设置文件 %1 中的 DataFolder 指定")
                             .arg(QDir::toNativeSeparators(choice.settingFile))
                       : QStringLiteral("named by DataFolder in %1").arg(choice.settingFile);
    case DataFolderSource::UserFolder:
        // UserFolder falls through to the shared sentence below, which is also returned for any
        // value outside the enum.
        break;
    }
    return chinese ? QStringLiteral(
                         "已安装的程序：数据放在用户自己的文件夹；可在 %1 中用 DataFolder = 文件夹 另指定")
                         .arg(files)
                   : QStringLiteral("an installed program: the data lives in the user's own folder; "
                                    "DataFolder = FOLDER in %1 names another")
                         .arg(files);
}

} // namespace text
