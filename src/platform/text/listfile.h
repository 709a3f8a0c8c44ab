#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace text {

// Lookup lists: plain text files in the list folder, GBK (as GB18030), one item per line.
// Reading: CR LF, a lone CR and a lone LF each end a line; a last line without a line end is still an
// item; a NUL byte ends the text; blank lines are empty items; nothing is trimmed, sorted or merged.
// Writing: every item followed by CR LF, a NUL in an item left out and a CR or LF in it written as a
// space (so every item comes back, one per line); an empty list is an empty file.

// The item of a list-view file (statistic items, address-book categories).
struct ListViewItem {
    QString caption;
    QStringList subItems;
    int imageIndex = -1; // -1: no "@" line for this item

    bool operator==(const ListViewItem& other) const {
        return caption == other.caption && subItems == other.subItems && imageIndex == other.imageIndex;
    }
};

QStringList parseListBytes(const QByteArray& bytes);
QByteArray formatListBytes(const QStringList& items);

// Judges plain-form lines by their first character: TAB adds a sub-item, "@" sets the image index of
// the item read last (both are ignored before the first item), anything else, an empty line too,
// starts a new item. Empty lines are items because the editors of these files write empty captions.
QList<ListViewItem> parseListView(const QStringList& lines);
QStringList listViewCaptions(const QList<ListViewItem>& items);

// The name a list file is created under: the program's own spelling for its known lists ("Mz.txt" and
// "MZ.TXT" give "mz.txt"), any other name as it stands.
QString listFileName(const QString& name);

// File access. `name` is matched in `dir` without regard to letter case; a file that does not exist
// yet is created under listFileName(name). Failures throw text::FileError naming the file.
QStringList readListFile(const QString& dir, const QString& name);
QList<ListViewItem> readListViewFile(const QString& dir, const QString& name);
// Rewrites the whole file; on failure the file keeps its old content.
void writeListFile(const QString& dir, const QString& name, const QStringList& items);

// The same, in the list folder beside the executable.
QStringList readList(const QString& name);
QList<ListViewItem> readListView(const QString& name);
void writeList(const QString& name, const QStringList& items);

} // namespace text
