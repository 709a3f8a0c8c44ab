/*
 * Answers Qt's translation lookups from a fixed table keyed by context and English source text.
 * The disambiguation and plural count are ignored. Anything not listed gets an empty string, so Qt
 * goes on to ask the other installed translators.
 */
#include "app/qttexts.h"

#include <cstring>

QString MissingQtTexts::translate(const char* context, const char* sourceText, const char*, int) const {
    struct Text {
        const char* context;
        const char* source;
        const char* chinese;
    };
    static const Text texts[] = {
        {"QAbstractFileIconProvider", "Folder", "文件夹"},
        {"QAbstractFileIconProvider", "File Folder", "文件夹"},
        {"QAbstractFileIconProvider", "Drive", "驱动器"},
        {"QAbstractFileIconProvider", "File", "文件"},
        {"QAbstractFileIconProvider", "%1 File", "%1 文件"},
        {"QAbstractFileIconProvider", "Shortcut", "快捷方式"},
        {"QAbstractFileIconProvider", "Alias", "替身"},
        {"QAbstractFileIconProvider", "Unknown", "未知"},
        {"QFileSystemModel", "%1 bytes", "%1 字节"},
        {"QCalendarWidget", "Today", "今天"},
    };
    // strcmp would crash on a null pointer, so a null context or text is answered empty here
    // first.
    if (!context || !sourceText) return QString();
    for (const Text& t : texts)
        if (std::strcmp(context, t.context) == 0 && std::strcmp(sourceText, t.source) == 0)
            return QString::fromUtf8(t.chinese);
    return QString();
}
