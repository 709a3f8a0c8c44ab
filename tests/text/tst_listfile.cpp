/*
 * Tests the list files. parseListBytes and formatListBytes convert between GBK lines and item
 * lists, and parseListView turns parsed lines into list-view items. readListFile, writeListFile
 * and findFileNoCase work in a folder where names match regardless of case, the application paths
 * hang off the executable's folder, and installDefaultLists copies the bundled lists without
 * overwriting. Tests that touch disk use QTemporaryDir folders, and the helpers read and write raw
 * bytes so that exact file contents can be compared.
 */
#include "platform/text/appdirs.h"
#include "platform/text/defaultlists.h"
#include "platform/text/fileerror.h"
#include "platform/text/gbk.h"
#include "platform/text/listfile.h"

#include <QtTest>

using text::ListViewItem;

namespace {

// A missing file yields "<missing>" rather than empty bytes, so it can never match an expected
// empty file.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// On failure QVERIFY returns from this helper only, not from the calling test.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

ListViewItem lvi(const QString& caption, const QStringList& subItems = {}, int image = -1) {
    ListViewItem item;
    item.caption = caption;
    item.subItems = subItems;
    item.imageIndex = image;
    return item;
}

} // namespace

class TestListFile : public QObject {
    Q_OBJECT
  private slots:
    void parse_data();
    void parse();
    void format_data();
    void format();
    void itemsWithBreaksOrNulKeepTheOthers_data();
    void itemsWithBreaksOrNulKeepTheOthers();
    void listView_data();
    void listView();
    void namesMatchWithoutCase();
    void newFileTakesExactName();
    void missingFileAndFailedWrite();
    void pathsBesideExecutable();
    void defaultListsInstallWithoutOverwriting();
};

void TestListFile::parse_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("items");
    // An empty file gives no items, not one empty item.
    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("cr only") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("lf only") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("no final line end") << QByteArray("a\r\nb") << QStringList{"a", "b"};
    // CRLF counts as one end, the lone LF then ends an empty line, CR ends "b", and the
    // unterminated "c" is still an item.
    QTest::newRow("mixed ends") << QByteArray("a\r\n\nb\rc") << QStringList{"a", "", "b", "c"};
    // LF followed by CR is not a pair, so it makes two ends with an empty item between them.
    QTest::newRow("lf then cr is two ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("blank line between") << QByteArray("a\r\n\r\nb\r\n") << QStringList{"a", "", "b"};
    // A final line end adds no item, so two CRLFs give "a" and one empty item.
    QTest::newRow("blank last line") << QByteArray("a\r\n\r\n") << QStringList{"a", ""};
    QTest::newRow("only a line end") << QByteArray("\r\n") << QStringList{""};
    QTest::newRow("blanks kept") << QByteArray("  \r\n x \r\n") << QStringList{"  ", " x "};
    QTest::newRow("duplicates and order kept") << QByteArray("b\r\na\r\nb") << QStringList{"b", "a", "b"};
    // The explicit length of 10 keeps the NUL in the array; everything after it, including "c", is
    // dropped.
    QTest::newRow("nul ends the text") << QByteArray("a\r\nb\0c\r\nd", 10) << QStringList{"a", "b"};
    QTest::newRow("nul first") << QByteArray("\0a\r\n", 4) << QStringList();
    QTest::newRow("gbk") << QByteArray("\xBA\xBA\xD7\xE5\r\n\xC2\xFA\xD7\xE5\r\n")
                         << QStringList{QStringLiteral("汉族"), QStringLiteral("满族")};
    // A lead byte followed by CR becomes U+FFFD, and the CRLF still ends its line, so later lines
    // are unaffected.
    QTest::newRow("bad byte spoils its line only")
        << QByteArray("\xFF"
                      "a\r\n\xD6\r\nok")
        << QStringList{QStringLiteral("\uFFFDa"), QStringLiteral("\uFFFD"), "ok"};
}

void TestListFile::parse() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, items);
    QCOMPARE(text::parseListBytes(bytes), items);
}

void TestListFile::format_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty list") << QStringList() << QByteArray();
    QTest::newRow("every item ends crlf") << QStringList{"a", "b"} << QByteArray("a\r\nb\r\n");
    QTest::newRow("empty and blank items") << QStringList{"", "  "} << QByteArray("\r\n  \r\n");
    QTest::newRow("gbk") << QStringList{QStringLiteral("中文")} << QByteArray("\xD6\xD0\xCE\xC4\r\n");
    QTest::newRow("outside gbk") << QStringList{QString::fromUcs4(U"\U00020000")}
                                 << QByteArray("\x95\x32\x82\x36\r\n");
}

void TestListFile::format() {
    QFETCH(QStringList, items);
    QFETCH(QByteArray, bytes);
    QCOMPARE(text::formatListBytes(items), bytes);
    // Every formatted output must also parse back to the same items.
    QCOMPARE(text::parseListBytes(bytes), items);
}

void TestListFile::itemsWithBreaksOrNulKeepTheOthers_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("readBack");
    const QString nul(QChar(0));
    // The NUL is removed from its item rather than ending the text, so "a", NUL, "b" reads back as
    // "ab" and the items after it survive.
    QTest::newRow("nul") << QStringList{"a" + nul + "b", "c", "d"} << QStringList{"ab", "c", "d"};
    QTest::newRow("nul alone") << QStringList{nul, "c"} << QStringList{"", "c"};
    // Each break character becomes a space, so CRLF becomes two spaces.
    QTest::newRow("line breaks") << QStringList{"a\r\nb", "c\rd", "e\nf", "g"}
                                 << QStringList{"a  b", "c d", "e f", "g"};
}

// An item typed or pasted with a NUL once ended the file there, and every item after it was lost.
void TestListFile::itemsWithBreaksOrNulKeepTheOthers() {
    QFETCH(QStringList, items);
    QFETCH(QStringList, readBack);
    // Checked both in memory and through a real file, since the file path goes through
    // writeListFile and readListFile.
    QCOMPARE(text::parseListBytes(text::formatListBytes(items)), readBack);
    QTemporaryDir dir;
    text::writeListFile(dir.path(), "Gj.txt", items);
    QCOMPARE(text::readListFile(dir.path(), "Gj.txt"), readBack);
}

void TestListFile::listView_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<ListViewItem>>("items");
    QTest::newRow("captions") << text::toGbk(QStringLiteral("学历\r\n职称"))
                              << QList<ListViewItem>{lvi(QStringLiteral("学历")),
                                                     lvi(QStringLiteral("职称"))};
    QTest::newRow("sub-items trimmed")
        << QByteArray("a\r\n\t  x \t\r\n\ty\r\nb\r\n") << QList<ListViewItem>{lvi("a", {"x", "y"}), lvi("b")};
    // An "@" line sets the previous item's image index from its digit; a non-digit or no digit
    // gives 0.
    QTest::newRow("image index") << QByteArray("a\r\n@3\r\nb\r\n@x\r\nc\r\n@")
                                 << QList<ListViewItem>{lvi("a", {}, 3), lvi("b", {}, 0), lvi("c", {}, 0)};
    // Only the first digit is read, so "@12" gives 1.
    QTest::newRow("image index reads one digit")
        << QByteArray("a\r\n@12") << QList<ListViewItem>{lvi("a", {}, 1)};
    // Sub-item and image lines that come before any caption are dropped.
    QTest::newRow("marks before any item ignored")
        << QByteArray("\tsub\r\n@2\r\na\r\n") << QList<ListViewItem>{lvi("a")};
    QTest::newRow("empty line is an empty caption")
        << QByteArray("a\r\n\r\nb") << QList<ListViewItem>{lvi("a"), lvi(""), lvi("b")};
    // Only a tab marks a sub-item; a leading space stays part of the caption.
    QTest::newRow("blank-led line is a caption") << QByteArray(" a\r\n") << QList<ListViewItem>{lvi(" a")};
}

void TestListFile::listView() {
    QFETCH(QByteArray, bytes);
    QFETCH(QList<ListViewItem>, items);
    const QList<ListViewItem> got = text::parseListView(text::parseListBytes(bytes));
    QCOMPARE(got.size(), items.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].caption, items[i].caption);
        QCOMPARE(got[i].subItems, items[i].subItems);
        QCOMPARE(got[i].imageIndex, items[i].imageIndex);
    }
    // Writers keep captions only.
    QCOMPARE(text::formatListBytes(text::listViewCaptions(got)),
             text::formatListBytes(text::listViewCaptions(items)));
}

void TestListFile::namesMatchWithoutCase() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The file is stored as "ZH.txt" with LF-only line ends, and every spelling of the name finds
    // it.
    writeBytes(dir.filePath("ZH.txt"), QByteArray("\xBE\xAD\xC0\xED\n")); // 经理, LF only
    for (const QString& name : {QStringLiteral("zh.txt"), QStringLiteral("ZH.txt"), QStringLiteral("Zh.TXT")})
        QCOMPARE(text::readListFile(dir.path(), name), QStringList{QStringLiteral("经理")});

    text::writeListFile(dir.path(), "zh.txt", {QStringLiteral("经理"), "  "});
    // Writing through "zh.txt" rewrites the existing ZH.txt rather than adding a second file, and
    // the output uses CRLF and keeps the blank item.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"ZH.txt"});
    QCOMPARE(readBytes(dir.filePath("ZH.txt")), QByteArray("\xBE\xAD\xC0\xED\r\n  \r\n"));

    // With two case variants on disk, the exact name wins, and every other spelling reaches one file.
    writeBytes(dir.filePath("zh.txt"), QByteArray("other\r\n"));
    QCOMPARE(text::readListFile(dir.path(), "zh.txt"), QStringList{"other"});
    // Any spelling other than an exact one resolves to the same file, whichever of the two that
    // is.
    QCOMPARE(text::findFileNoCase(dir.path(), "Zh.txt"), text::findFileNoCase(dir.path(), "zH.txt"));
    // The name must match as a whole; "zh" without the extension finds nothing.
    QVERIFY(text::findFileNoCase(dir.path(), "zh").isEmpty());
}

void TestListFile::newFileTakesExactName() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // An empty list writes a zero-byte file, which reads back as no items.
    text::writeListFile(dir.path(), "HYZK.txt", {});
    QCOMPARE(readBytes(dir.filePath("HYZK.txt")), QByteArray());
    QCOMPARE(text::readListFile(dir.path(), "Hyzk.txt"), QStringList());
    // Known lists take the program's own spelling whatever case the caller used; others their own.
    text::writeListFile(dir.path(), "Mz.txt", {"a"});
    text::writeListFile(dir.path(), "XZJB.txt", {"b"});
    text::writeListFile(dir.path(), "Extra.TXT", {"c"});
    // The order is case-sensitive, so uppercase names come first. "Mz.txt" and "XZJB.txt" were
    // written as "mz.txt" and "Xzjb.txt", while "Extra.TXT" keeps the caller's spelling.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
             (QStringList{"Extra.TXT", "HYZK.txt", "Xzjb.txt", "mz.txt"}));
    // Any uppercase form of a default name maps back to the program's spelling.
    for (const QString& name : text::defaultListNames())
        QCOMPARE(text::listFileName(name.toUpper()), name);
}

void TestListFile::missingFileAndFailedWrite() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Reading a missing list throws FileError, and its text names the file.
    try {
        text::readListFile(dir.path(), "Mz.txt");
        QFAIL("reading a missing list must fail");
    } catch (const text::FileError& e) {
        QVERIFY(e.text().contains("Mz.txt"));
    }
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty()); // reading never creates

    const QString missingFolder = dir.filePath("txt");
    // Writing into a missing folder throws and does not create that folder.
    QVERIFY_THROWS_EXCEPTION(text::FileError, text::writeListFile(missingFolder, "Mz.txt", {"a"}));
    QVERIFY(!QFileInfo::exists(missingFolder));

    // A folder standing where the file should be: the write fails and the folder is left alone.
    QVERIFY(QDir(dir.path()).mkdir("Gj.txt"));
    QVERIFY_THROWS_EXCEPTION(text::FileError, text::writeListFile(dir.path(), "Gj.txt", {"a"}));
    QVERIFY(QFileInfo(dir.filePath("Gj.txt")).isDir());
}

void TestListFile::pathsBesideExecutable() {
    const QString app = QCoreApplication::applicationDirPath();
    QCOMPARE(text::appDir(), app);
    // A backslash in the relative path becomes "/" and is joined to the executable's folder.
    QCOMPARE(text::appPath("txt\\Mz.txt"), app + "/txt/Mz.txt");
    QCOMPARE(text::txtDir(), app + "/txt");
    QCOMPARE(text::dataDir(), app + "/data");
    QCOMPARE(text::reportsDir(), app + "/reports");
    QCOMPARE(text::loginLogPath(), app + "/login.log");
    const QString before = QDir::currentPath();
    // Changing the working directory leaves every path unchanged; the old directory is restored
    // afterwards.
    QDir::setCurrent(QDir::tempPath());
    QCOMPARE(text::txtDir(), app + "/txt");
    QDir::setCurrent(before);
}

void TestListFile::defaultListsInstallWithoutOverwriting() {
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString txt = root.filePath("txt");
    QVERIFY(QDir().mkpath(txt));
    // The user's own list is stored under an uppercase spelling of a default name.
    writeBytes(txt + "/MZ.TXT", QByteArray("mine\r\n"));

    const QStringList names = text::defaultListNames();
    for (const char* name : {"mz.txt", "Gj.txt", "Zzmm.txt", "HYZK.txt", "Xy.txt", "Zy.txt", "ZH.txt",
                             "Zc.txt", "Xzjb.txt", "DLSB.txt", "HHHZ.txt", "HHSB.txt", "Zzlb.txt", "Lzlb.txt",
                             "YHMC.txt", "GZDJ.txt", "Sylb.txt", "count.txt", "LB.txt"})
        QVERIFY2(names.contains(QString::fromLatin1(name)), name);

    // "mz.txt" is skipped because "MZ.TXT" matches it regardless of case, so one fewer file is
    // copied, the user's bytes stay as they were and no second file appears.
    const QStringList copied = text::installDefaultLists(txt);
    QVERIFY(!copied.contains("mz.txt"));
    QCOMPARE(copied.size(), names.size() - 1);
    QCOMPARE(readBytes(txt + "/MZ.TXT"), QByteArray("mine\r\n"));
    QVERIFY(!QFileInfo::exists(txt + "/mz.txt"));
    // A second run finds every list present and copies nothing.
    QVERIFY(text::installDefaultLists(txt).isEmpty());

    for (const QString& name : copied) {
        const QByteArray bytes = readBytes(txt + '/' + name);
        const QStringList items = text::parseListBytes(bytes);
        // Each shipped list has at least one item, none of them empty, decodes without U+FFFD, and
        // is byte for byte what formatListBytes would write.
        QVERIFY2(!items.isEmpty() && !items.contains(QString()), qPrintable(name));
        QVERIFY2(!text::fromGbk(bytes).contains(QChar(0xFFFD)), qPrintable(name));
        QCOMPARE(text::formatListBytes(items), bytes); // stored exactly as the program writes
    }

    // A folder that does not exist yet is made; every one of the 56 groups is offered.
    const QString fresh = root.filePath("new/txt");
    // The missing nested folder is created, and every default list is copied into it.
    QCOMPARE(text::installDefaultLists(fresh).size(), names.size());
    const QStringList groups = text::readListFile(fresh, "Mz.txt");
    QCOMPARE(groups.size(), 56);
    // Putting the items in a set shows that all 56 groups are distinct.
    QCOMPARE(QSet<QString>(groups.begin(), groups.end()).size(), 56);
}

QTEST_GUILESS_MAIN(TestListFile)
#include "tst_listfile.moc"
