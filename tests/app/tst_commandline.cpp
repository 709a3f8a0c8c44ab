/*
 * Tests app::parseCommandLine, which turns the program's arguments into one action plus an error
 * text, and text::chineseCommandLine, which chooses the language of that text from the locale
 * variables. Every parse row is checked in both languages, so in either one the error must name
 * the offending argument and point to --help. The language rows set or unset LC_ALL, LC_MESSAGES
 * and LANG before each call, because the function reads the process environment.
 */
#include "app/commandline.h"
#include "platform/text/cmdline.h"

#include <QtTest>

using Action = app::CommandLine::Action;

class TestCommandLine : public QObject {
    Q_OBJECT
  private slots:
    void parse_data();
    void parse();
    void language_data();
    void language();
};

void TestCommandLine::parse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("errorNames"); // what the error must name; empty when there is none
    QTest::newRow("nothing") << QStringList{} << int(Action::Run) << "";
    QTest::newRow("server") << QStringList{"--server", "总部"} << int(Action::Run) << "";
    QTest::newRow("copy to") << QStringList{"--copy-to-server", "总部"} << int(Action::Copy) << "";
    QTest::newRow("copy from") << QStringList{"--copy-from-server", "x"} << int(Action::Copy) << "";
    // An unknown option earlier on the line is reported even though -h follows it.
    QTest::newRow("unknown before help") << QStringList{"--bogus", "-h"} << int(Action::Error) << "--bogus";
    QTest::newRow("help") << QStringList{"--server", "a", "--help"} << int(Action::Help) << "";
    QTest::newRow("version") << QStringList{"-v"} << int(Action::Version) << "";
    // Options Qt's application object takes pass through together with their values (-session
    // 1a2b, -platform xcb) and the attached form -style=fusion, and the trailing --version still
    // decides the action.
    QTest::newRow("Qt options pass") << QStringList{"-session",  "1a2b", "-style=fusion", "-reverse",
                                                    "-platform", "xcb",  "--version"}
                                     << int(Action::Version) << "";
    // -title consumes the next word as its value, so "--x" is never read as an unknown option.
    QTest::newRow("a Qt option's value is not an option")
        << QStringList{"-title", "--x"} << int(Action::Run) << "";
    QTest::newRow("unknown long") << QStringList{"--frobnicate"} << int(Action::Error) << "--frobnicate";
    QTest::newRow("unknown short") << QStringList{"-x"} << int(Action::Error) << "-x";
    QTest::newRow("stray word") << QStringList{"总部"} << int(Action::Error) << "总部";
    QTest::newRow("server without name") << QStringList{"--server"} << int(Action::Error) << "--server";
    // A server name may not look like an option: "--server --help" is an error naming --server,
    // not a request for help.
    QTest::newRow("server name is an option")
        << QStringList{"--server", "--help"} << int(Action::Error) << "--server";
    // Only one server option may be given; the error names the second.
    QTest::newRow("two servers") << QStringList{"--server", "a", "--copy-to-server", "b"}
                                 << int(Action::Error) << "--copy-to-server";
    QTest::newRow("unknown after Qt's")
        << QStringList{"-style", "fusion", "--bogus"} << int(Action::Error) << "--bogus";
}

void TestCommandLine::parse() {
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, errorNames);
    // Each row runs in both languages: the action must not depend on the language, only the error
    // text may.
    for (bool chinese : {true, false}) {
        const app::CommandLine line = app::parseCommandLine(arguments, chinese);
        QCOMPARE(int(line.action), action);
        if (errorNames.isEmpty()) {
            QVERIFY(line.error.isEmpty());
            continue;
        }
        QVERIFY2(line.error.contains(errorNames), qPrintable(line.error));
        QVERIFY2(line.error.contains(chinese ? "用法见 --help" : "see --help"), qPrintable(line.error));
    }
}

void TestCommandLine::language_data() {
    QTest::addColumn<QByteArray>("lcAll");
    QTest::addColumn<QByteArray>("lcMessages");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<bool>("chinese");
    // The rows fix the precedence: the first of LC_ALL, LC_MESSAGES and LANG that is set and
    // non-empty decides, a zh_ locale, the C locale or nothing at all gives Chinese, and any other
    // language gives English.
    QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << true;
    QTest::newRow("C.UTF-8") << QByteArray() << QByteArray() << QByteArray("C.UTF-8") << true;
    QTest::newRow("zh_CN") << QByteArray() << QByteArray() << QByteArray("zh_CN.UTF-8") << true;
    QTest::newRow("en_US") << QByteArray() << QByteArray() << QByteArray("en_US.UTF-8") << false;
    QTest::newRow("messages over lang")
        << QByteArray() << QByteArray("en_GB.UTF-8") << QByteArray("zh_CN") << false;
    QTest::newRow("all over the rest")
        << QByteArray("zh_TW.UTF-8") << QByteArray("en_GB") << QByteArray("de_DE") << true;
    QTest::newRow("empty ones skipped")
        << QByteArray("") << QByteArray("") << QByteArray("fr_FR.UTF-8") << false;
}

void TestCommandLine::language() {
    QFETCH(QByteArray, lcAll);
    QFETCH(QByteArray, lcMessages);
    QFETCH(QByteArray, lang);
    QFETCH(bool, chinese);
    const QList<QPair<const char*, QByteArray>> vars{
        {"LC_ALL", lcAll}, {"LC_MESSAGES", lcMessages}, {"LANG", lang}};
    // A null QByteArray unsets the variable, while an empty one sets it to an empty value, so
    // "nothing set" and "empty ones skipped" test different environments.
    for (const auto& v : vars)
        v.second.isNull() ? qunsetenv(v.first) : qputenv(v.first, v.second);
    QCOMPARE(text::chineseCommandLine(), chinese);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
