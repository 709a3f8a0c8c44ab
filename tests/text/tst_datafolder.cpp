/*
 * Tests how the program picks and fills its data folder. chooseDataFolder is driven with
 * hand-built DataFolderFacts in a temporary tree, so the program folder's writability, the
 * installed marker and two setting files can vary per row, while dataFolderSetting is tested alone
 * on setting-file syntax. seedDataFolder is run repeatedly to show it copies only what is missing
 * and reports what it copied. The last test checks the facts the real process gathers from the XDG
 * folders and the choice made for the test binary itself.
 */
#include "platform/text/appdirs.h"

#include <QtTest>

namespace {

// Creates the parent folders first, so callers can write anywhere under a temporary root.
void writeFile(const QString& path, const QByteArray& bytes) {
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Returns a marker text instead of an empty array when the file is absent, so a missing file
// cannot pass as an empty one.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestDataFolder : public QObject {
    Q_OBJECT
  private slots:
    void choice_data();
    void choice();
    void settingFileForms_data();
    void settingFileForms();
    void seedingNeverReplaces();
    void processFactsFollowTheUsersFolders();
};

// Each row: the program folder's state and the two setting files' contents ("-" for no file); the
// folder expected: "program", "user", or a path named by a setting file.
void TestDataFolder::choice_data() {
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("marker");
    QTest::addColumn<QString>("userSetting");
    QTest::addColumn<QString>("systemSetting");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("source");
    const int beside = int(text::DataFolderSource::BesideProgram);
    const int setting = int(text::DataFolderSource::SettingFile);
    const int user = int(text::DataFolderSource::UserFolder);
    // A writable program folder without the marker is used directly.
    QTest::newRow("portable copy") << true << false << "-"
                                   << "-"
                                   << "program" << beside;
    // In that case setting files are not consulted, even when both name other folders.
    QTest::newRow("portable copy ignores settings") << true << false << "DataFolder=/srv/u"
                                                    << "DataFolder=/srv/s"
                                                    << "program" << beside;
    // Otherwise the user folder is used unless a setting file names a folder.
    QTest::newRow("unwritable folder") << false << false << "-"
                                       << "-"
                                       << "user" << user;
    // The marker makes a writable program folder count as installed, so the user folder is used.
    QTest::newRow("installed, writable (root)") << true << true << "-"
                                                << "-"
                                                << "user" << user;
    QTest::newRow("system setting") << false << false << "-"
                                    << "DataFolder=/srv/s"
                                    << "/srv/s" << setting;
    // The user setting file is read before the system one.
    QTest::newRow("user setting wins") << false << false << "DataFolder=/srv/u"
                                       << "DataFolder=/srv/s"
                                       << "/srv/u" << setting;
    // A commented-out key does not count, so the choice falls through to the system file.
    QTest::newRow("user file naming nothing") << false << true << "# DataFolder=/srv/u\nOther=1"
                                              << "DataFolder=/srv/s"
                                              << "/srv/s" << setting;
    // An empty value counts as no setting.
    QTest::newRow("empty value") << false << false << "DataFolder="
                                 << "-"
                                 << "user" << user;
}

void TestDataFolder::choice() {
    QFETCH(bool, writable);
    QFETCH(bool, marker);
    QFETCH(QString, userSetting);
    QFETCH(QString, systemSetting);
    QFETCH(QString, expected);
    QFETCH(int, source);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString program = root.filePath("usr/lib/x");
    QVERIFY(QDir().mkpath(program));
    // The marker is an empty file; only its presence matters.
    if (marker) writeFile(program + '/' + text::installedMarkerName(), "");
    text::DataFolderFacts facts;
    facts.programDir = program;
    facts.programDirWritable = writable;
    facts.userFolder = root.filePath("home/.local/share/x");
    const QString userFile = root.filePath("home/.config/x/x.conf");
    const QString systemFile = root.filePath("etc/x/x.conf");
    // Order matters: the user file comes first, which the user-setting-wins row relies on.
    facts.settingFiles << userFile << systemFile;
    if (userSetting != "-") writeFile(userFile, userSetting.toUtf8());
    if (systemSetting != "-") writeFile(systemFile, systemSetting.toUtf8());

    const text::DataFolderChoice choice = text::chooseDataFolder(facts);
    // Maps the row's shorthand to the real path; any other value is the literal folder from a
    // setting file.
    const QString want = expected == "program" ? program : expected == "user" ? facts.userFolder : expected;
    QCOMPARE(choice.folder, want);
    QCOMPARE(int(choice.source), source);
    // For setting-file choices the result also records which file supplied the folder.
    if (source == int(text::DataFolderSource::SettingFile))
        QCOMPARE(choice.settingFile, expected == "/srv/u" ? userFile : systemFile);
}

void TestDataFolder::settingFileForms_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected"); // "@" stands for the setting file's folder, "~" for home
    // Spaces around '=' are trimmed and non-ASCII paths are kept.
    QTest::newRow("plain") << QByteArray("DataFolder = /srv/人事\n") << "/srv/人事";
    // Quotes are removed, and a section header and CRLF line ends are tolerated.
    QTest::newRow("quoted, with a section")
        << QByteArray("[paths]\r\nDataFolder=\"/srv/a b\"\r\n") << "/srv/a b";
    // The comma is not treated as a separator.
    QTest::newRow("comma kept") << QByteArray("DataFolder=/srv/a,b") << "/srv/a,b";
    // The key matches regardless of case.
    QTest::newRow("case of the key") << QByteArray("datafolder=/srv/x") << "/srv/x";
    // The last assignment wins and its trailing slash is dropped.
    QTest::newRow("last line wins") << QByteArray("DataFolder=/a\nDataFolder=/b/\n") << "/b";
    // A relative path is resolved against the setting file's folder and cleaned, so shared/../hr
    // becomes that folder plus /hr.
    QTest::newRow("relative") << QByteArray("DataFolder=shared/../hr") << "@/hr";
    // A leading ~ becomes the home folder.
    QTest::newRow("home") << QByteArray("DataFolder=~/hr-data") << "~/hr-data";
    // Lines starting with # or ; are comments.
    QTest::newRow("comments only") << QByteArray("# DataFolder=/x\n; DataFolder=/y\n") << "";
    // Only the exact key counts.
    QTest::newRow("other key") << QByteArray("DataFolders=/x\n") << "";
}

void TestDataFolder::settingFileForms() {
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("x.conf");
    writeFile(file, content);
    expected.replace("@", dir.path());
    if (expected.startsWith('~')) expected = QDir::homePath() + expected.mid(1);
    QCOMPARE(text::dataFolderSetting(file), expected);
    // A missing setting file gives an empty string, the same as a file without the key.
    QCOMPARE(text::dataFolderSetting(dir.filePath("missing.conf")), QString());
}

void TestDataFolder::seedingNeverReplaces() {
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString installed = root.filePath("install");
    const QString folder = root.filePath("user");
    writeFile(installed + "/reports/File.frf", "shipped file");
    writeFile(installed + "/reports/Count.frf", "shipped count");
    writeFile(installed + "/reports/extra/sub.frf", "shipped sub");
    writeFile(installed + "/data/server.ini", "[总部]\nhost=h\n");
    writeFile(installed + "/hr", "not a default");
    // The shipped copy is read-only, to check that the seeded copy comes out writable.
    QFile::setPermissions(installed + "/reports/File.frf", QFile::ReadOwner | QFile::ReadOther);
    // The clerk changed one template already.
    writeFile(folder + "/reports/Count.frf", "clerk's count");

    // Returns the relative paths of the files it copied; Count.frf is absent because the clerk's
    // copy already exists.
    const QStringList first = text::seedDataFolder(installed, folder);
    QCOMPARE(QSet<QString>(first.begin(), first.end()),
             (QSet<QString>{"reports/File.frf", "reports/extra/sub.frf", "data/server.ini"}));
    QCOMPARE(readFile(folder + "/reports/Count.frf"), QByteArray("clerk's count"));
    QCOMPARE(readFile(folder + "/reports/File.frf"), QByteArray("shipped file"));
    // A loose file at the top of the install folder is not copied.
    QVERIFY(!QFileInfo::exists(folder + "/hr"));
    // A txt folder is created even though nothing was shipped in one.
    QVERIFY(QFileInfo(folder + "/txt").isDir());
    QVERIFY(QFileInfo(folder + "/reports/File.frf").isWritable());

    // Later starts keep what the clerk made of the copies; a new shipped template still arrives.
    writeFile(folder + "/reports/File.frf", "clerk's file");
    writeFile(installed + "/reports/New.frf", "new");
    // Only the newly shipped file is copied; the edited File.frf stays as the clerk left it.
    QCOMPARE(text::seedDataFolder(installed, folder), QStringList{"reports/New.frf"});
    QCOMPARE(readFile(folder + "/reports/File.frf"), QByteArray("clerk's file"));
    // With nothing left to copy the list is empty.
    QCOMPARE(text::seedDataFolder(installed, folder), QStringList());
}

void TestDataFolder::processFactsFollowTheUsersFolders() {
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // Set before gathering facts, so the user folder and the user setting file land under the
    // temporary root.
    qputenv("XDG_DATA_HOME", root.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", root.filePath("config").toUtf8());
    const text::DataFolderFacts facts = text::processDataFolderFacts();
    const QString name = text::systemName();
    QCOMPARE(facts.programDir, QCoreApplication::applicationDirPath());
    QCOMPARE(facts.userFolder, root.filePath("data/") + name);
    // The user's config file comes before the system one under /etc, both named after systemName.
    QCOMPARE(facts.settingFiles, (QStringList{root.filePath("config/") + name + '/' + name + ".conf",
                                              "/etc/" + name + '/' + name + ".conf"}));
    // This test's own folder is a writable one without the marker: everything stays beside it.
    QCOMPARE(text::dataFolder(), QCoreApplication::applicationDirPath());
    // The data subfolder sits directly under the chosen folder.
    QCOMPARE(text::dataDir(), QCoreApplication::applicationDirPath() + "/data");
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
