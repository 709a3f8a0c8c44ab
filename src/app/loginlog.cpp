/*
 * Builds and appends entries of the login log, a GBK text file with CR LF line ends. entryLines
 * makes the four lines of one login. append reads the whole existing file and cuts it into lines
 * with splitLines. It then writes every old line back with CR LF, followed by the new lines
 * encoded to GBK. The log view uses the same splitLines, so writing and reading agree on where
 * each line ends.
 */
#include "app/loginlog.h"
#include "platform/text/fileerror.h"
#include "platform/text/gbk.h"

#include <QDir>
#include <QFile>

namespace loginlog {

QStringList entryLines(const QString& userName, bool administrator, const QDateTime& when) {
    const QChar ideo(0x3000);
    // Both labels hold the same characters, but the ideo character sits on the other side of the
    // space, so the two account types give different label bytes.
    const QString label = administrator ? QStringLiteral("用户名") + ideo + QStringLiteral(" ：")
                                        : QStringLiteral("用户名 ") + ideo + QStringLiteral("：");
    const QString type = administrator ? QStringLiteral("系统管理员") : QStringLiteral("普通用户");
    // Each entry ends with two rules of 36 hyphens.
    const QString rule(36, QLatin1Char('-'));
    // The user name is followed by 12 spaces and then the type field. The second line holds the
    // date and the time, and its trailing three spaces stay in the line.
    return {label + userName + QString(12, QLatin1Char(' ')) + QStringLiteral("用户类型 ：") + type,
            QStringLiteral("登录日期 ：") + when.date().toString(QStringLiteral("yyyy-MM-dd")) +
                QStringLiteral("   登录时间 ：") + when.time().toString(QStringLiteral("HH:mm:ss")) +
                QStringLiteral("   "),
            rule, rule};
}

// Works on bytes: in GBK and GB18030 no byte of a two- or four-byte character is CR or LF.
QList<QByteArray> splitLines(const QByteArray& bytes) {
    QList<QByteArray> lines;
    int start = 0;
    const int n = int(bytes.size());
    for (int i = 0; i < n; ++i) {
        const char c = bytes[i];
        // Only CR and LF end a line. For example, "a\r\nb\rc\nd" gives "a", "b", "c" and "d".
        if (c != '\r' && c != '\n') continue;
        lines << bytes.mid(start, i - start);
        // A CR directly followed by LF counts as one line end, so "\r\n" does not add an empty
        // line.
        if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // Text after the last line end is kept as a line. A terminator at the very end adds no empty
    // line, and empty input gives an empty list.
    if (start < n) lines << bytes.mid(start);
    return lines;
}

void append(const QString& path, const QStringList& lines) {
    QByteArray content;
    QFile in(path);
    // A missing file starts an empty log. A file that exists but cannot be opened throws, and
    // nothing is written.
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly))
            throw text::FileError(QStringLiteral("无法读取登录日志 %1：%2")
                                      .arg(QDir::toNativeSeparators(path), in.errorString()));
        content = in.readAll();
        in.close();
    }
    QByteArray out;
    // Only the line ends of old lines are rewritten to CR LF; their contents are copied unchanged.
    for (const QByteArray& line : splitLines(content))
        out += line + "\r\n";
    for (const QString& line : lines)
        out += text::toGbk(line) + "\r\n";
    QFile file(path);
    // The write counts as failed unless every byte is written and flushed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out) != out.size() ||
        !file.flush())
        throw text::FileError(QStringLiteral("无法写入登录日志 %1：%2")
                                  .arg(QDir::toNativeSeparators(path), file.errorString()));
}

} // namespace loginlog
