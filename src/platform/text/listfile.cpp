#include "platform/text/listfile.h"

#include "platform/text/appdirs.h"
#include "platform/text/fileerror.h"
#include "platform/text/gbk.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace text {
namespace {

// The program's windows spell these names in several letter cases; a new file takes this one.
const char* const kListFileNames[] = {"mz.txt",   "Gj.txt",   "Zzmm.txt",  "HYZK.txt", "Xy.txt",
                                      "Zy.txt",   "ZH.txt",   "Zc.txt",    "Xzjb.txt", "DLSB.txt",
                                      "HHHZ.txt", "HHSB.txt", "Zzlb.txt",  "Lzlb.txt", "YHMC.txt",
                                      "GZDJ.txt", "Sylb.txt", "count.txt", "LB.txt"};

} // namespace

QString listFileName(const QString& name) {
    for (const char* known : kListFileNames)
        if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0) return QString::fromLatin1(known);
    return name;
}

QStringList parseListBytes(const QByteArray& bytes) {
    QStringList items;
    qsizetype end = bytes.indexOf('\0');
    if (end < 0) end = bytes.size();
    // CR, LF and NUL never occur inside a GB18030 multi-byte sequence, so lines can be cut as bytes and
    // each decoded alone: a bad byte then spoils only its own line.
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < end) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        items.append(fromGbk(bytes.mid(start, i - start)));
        ++i;
        if (c == '\r' && i < end && bytes.at(i) == '\n') ++i;
        start = i;
    }
    if (start < end) items.append(fromGbk(bytes.mid(start, end - start)));
    return items;
}

QByteArray formatListBytes(const QStringList& items) {
    QByteArray out;
    for (const QString& item : items) {
        // A line break would split the item in two and a NUL would end the file there, losing every
        // item after it: both are kept out of the written line.
        QString line = item;
        line.remove(QChar(0));
        line.replace(QLatin1Char('\r'), QLatin1Char(' '));
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        out.append(toGbk(line));
        out.append("\r\n");
    }
    return out;
}

QList<ListViewItem> parseListView(const QStringList& lines) {
    QList<ListViewItem> items;
    for (const QString& line : lines) {
        const QChar first = line.isEmpty() ? QChar() : line.at(0);
        if (first == QLatin1Char('\t')) {
            if (items.isEmpty()) continue;
            qsizetype from = 1;
            qsizetype to = line.size();
            while (from < to && line.at(from).unicode() <= 0x20)
                ++from;
            while (to > from && line.at(to - 1).unicode() <= 0x20)
                --to;
            items.last().subItems.append(line.mid(from, to - from));
        } else if (first == QLatin1Char('@')) {
            if (items.isEmpty()) continue;
            const QChar digit = line.size() > 1 ? line.at(1) : QChar();
            items.last().imageIndex =
                (digit >= QLatin1Char('0') && digit <= QLatin1Char('9')) ? digit.unicode() - '0' : 0;
        } else {
            ListViewItem item;
            item.caption = line;
            items.append(item);
        }
    }
    return items;
}

QStringList listViewCaptions(const QList<ListViewItem>& items) {
    QStringList captions;
    captions.reserve(items.size());
    for (const ListViewItem& item : items)
        captions.append(item.caption);
    return captions;
}

QStringList readListFile(const QString& dir, const QString& name) {
    const QString path = resolveFileNoCase(dir, name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("无法打开文件 \"%1\"：%2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("无法读取文件 \"%1\"：%2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
    return parseListBytes(bytes);
}

QList<ListViewItem> readListViewFile(const QString& dir, const QString& name) {
    return parseListView(readListFile(dir, name));
}

void writeListFile(const QString& dir, const QString& name, const QStringList& items) {
    const QString path = resolveFileNoCase(dir, listFileName(name));
    // Written beside and renamed over the old file, so a failure half-way leaves the old list whole.
    QSaveFile file(path);
    const QByteArray bytes = formatListBytes(items);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw FileError(QStringLiteral("无法创建文件 \"%1\"：%2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
}

QStringList readList(const QString& name) {
    return readListFile(txtDir(), name);
}
QList<ListViewItem> readListView(const QString& name) {
    return readListViewFile(txtDir(), name);
}
void writeList(const QString& name, const QStringList& items) {
    writeListFile(txtDir(), name, items);
}

} // namespace text
