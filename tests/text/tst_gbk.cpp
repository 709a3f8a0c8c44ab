/*
 * Tests the GBK converter toGbk/fromGbk against fixed bytes, a round trip over every character,
 * and replacement of bad bytes with U+FFFD. It also checks that the bulk encoders appendGbk and
 * appendGbkFromUtf8, the table decoder fromGbkTable and wholeCharacterPrefix give the same results
 * as that converter. The converter is the reference for the table functions, so those tests prove
 * agreement with it, while the rows of knownBytes pin down the converter itself. Each data-driven
 * test pairs an _data slot that fills named columns with a slot that fetches them.
 */
#include "platform/text/gbk.h"

#include <QtTest>

class TestGbk : public QObject {
    Q_OBJECT
  private slots:
    void knownBytes_data();
    void knownBytes();
    void everyCharacterRoundTrips();
    void badBytesBecomeReplacementCharacters_data();
    void badBytesBecomeReplacementCharacters();
    void tableEncoderMatchesConverter();
    void tableDecoderMatchesConverter();
    void brokenUtf8BecomesReplacementCode();
    void wholeCharacterPrefix_data();
    void wholeCharacterPrefix();
};

void TestGbk::knownBytes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QStringLiteral("Mz.txt 123") << QByteArray("Mz.txt 123");
    QTest::newRow("gbk two-byte") << QStringLiteral("中文") << QByteArray("\xD6\xD0\xCE\xC4");
    QTest::newRow("gbk mixed") << QStringLiteral("汉族A")
                               << QByteArray("\xBA\xBA\xD7\xE5"
                                             "A");
    // Outside GBK: GB18030 four-byte forms instead of a lost '?'.
    QTest::newRow("cjk ext b") << QString::fromUcs4(U"\U00020000") << QByteArray("\x95\x32\x82\x36");
    QTest::newRow("bmp outside gbk") << QString(QChar(0x0E01)) << QByteArray("\x81\x32\xCE\x39");
    // Private use: the four-byte code GB18030-2022 gives it, which glibc does not know yet.
    QTest::newRow("private use moved in 2022") << QString(QChar(0xE78D)) << QByteArray("\x84\x31\x82\x36");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestGbk::knownBytes() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // Both directions use the same row, so every row is also a round trip.
    QCOMPARE(text::toGbk(text), bytes);
    QCOMPARE(text::fromGbk(bytes), text);
}

void TestGbk::everyCharacterRoundTrips() {
    QList<char32_t> all;
    // Surrogate code points D800 to DFFF are skipped because they are not characters on their own.
    for (char32_t c = 1; c <= 0x10FFFF; ++c)
        if (c < 0xD800 || c > 0xDFFF) all.append(c);
    const QString text = QString::fromUcs4(all.constData(), all.size());
    const QByteArray bytes = text::toGbk(text);
    const QString back = text::fromGbk(bytes);
    // Sizes are compared first so that, when the strings differ, the walk below is sure to stop at
    // an index inside both strings.
    QCOMPARE(back.size(), text.size());
    if (back != text) {
        qsizetype i = 0;
        while (back.at(i) == text.at(i))
            ++i;
        // The index and the code are those of a UTF-16 unit, so a difference beyond the BMP is
        // reported as a surrogate half.
        QFAIL(qPrintable(QStringLiteral("first difference at UTF-16 index %1: U+%2")
                             .arg(i)
                             .arg(text.at(i).unicode(), 4, 16, QLatin1Char('0'))));
    }
}

void TestGbk::badBytesBecomeReplacementCharacters_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QString bad(QChar(0xFFFD));
    QTest::newRow("invalid lead byte") << QByteArray("a\xFF"
                                                     "b")
                                       << QStringLiteral("a") + bad + QStringLiteral("b");
    QTest::newRow("cut at end") << QByteArray("A\xD6") << QStringLiteral("A") + bad;
    // Only the lead byte is replaced; the space after it is read again as itself, so one bad byte
    // does not swallow the next character.
    QTest::newRow("invalid trail keeps next char") << QByteArray("\xD6\x20Z") << bad + QStringLiteral(" Z");
}

void TestGbk::badBytesBecomeReplacementCharacters() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(text::fromGbk(bytes), text);
}

// The bulk encoders must give toGbk's bytes for every character, from UTF-16 and from UTF-8 alike.
void TestGbk::tableEncoderMatchesConverter() {
    QList<char32_t> all;
    for (char32_t c = 0; c <= 0x10FFFF; ++c)
        if (c < 0xD800 || c > 0xDFFF) all.append(c);
    const QString text = QString::fromUcs4(all.constData(), all.size());
    const QByteArray expected = text::toGbk(text);
    // The seed bytes check that appendGbk appends after existing content; the six bytes of
    // "prefix" are removed again before comparing.
    QByteArray fromUtf16("prefix");
    text::appendGbk(fromUtf16, text);
    fromUtf16.remove(0, 6);
    if (fromUtf16 != expected) {
        qsizetype i = 0;
        // This walk is bounded because the two outputs may differ in length.
        while (i < fromUtf16.size() && i < expected.size() && fromUtf16.at(i) == expected.at(i))
            ++i;
        QFAIL(qPrintable(QStringLiteral("first difference at byte %1: %2 against %3")
                             .arg(i)
                             .arg(QString::fromLatin1(fromUtf16.mid(i - 4, 12).toHex(' ')),
                                  QString::fromLatin1(expected.mid(i - 4, 12).toHex(' ')))));
    }
    QByteArray fromUtf8;
    const QByteArray utf8 = text.toUtf8();
    // The UTF-8 path gets the same characters and starts from an empty array, so it must produce
    // exactly the converter's bytes.
    text::appendGbkFromUtf8(fromUtf8, utf8.constData(), utf8.size());
    QCOMPARE(fromUtf8, expected);
}

// Every character's bytes, and damaged bytes, read back through the table as through the converter.
void TestGbk::tableDecoderMatchesConverter() {
    QList<char32_t> all;
    for (char32_t c = 0; c <= 0x10FFFF; ++c)
        if (c < 0xD800 || c > 0xDFFF) all.append(c);
    const QByteArray bytes = text::toGbk(QString::fromUcs4(all.constData(), all.size()));
    QCOMPARE(text::fromGbkTable(bytes.constData(), bytes.size()), text::fromGbk(bytes));
    // These are short damaged or unusual inputs, including an empty one, where the table reader
    // must make the same choices as the converter at the end of the input and on unexpected bytes.
    for (const QByteArray& odd :
         {QByteArray("\xB0\xA1\xB0"),
          QByteArray("a\x80"
                     "b"),
          QByteArray("\xB0\x7F"), QByteArray("\x81\x30\x81\x30\xD5\xC5"), QByteArray()})
        QCOMPARE(text::fromGbkTable(odd.constData(), odd.size()), text::fromGbk(odd));
}

void TestGbk::brokenUtf8BecomesReplacementCode() {
    // The expected replacement bytes come from toGbk itself, so the test follows whatever the
    // converter gives for U+FFFD.
    const QByteArray replacement = text::toGbk(QString(QChar(0xFFFD)));
    const QByteArray broken("a\xFF"
                            "b\xE4\xB8"
                            "c\xED\xA0\x80"); // stray byte, cut sequence, surrogate
    QByteArray out;
    text::appendGbkFromUtf8(out, broken.constData(), broken.size());
    QVERIFY(out.startsWith("a" + replacement + "b" + replacement));
    QVERIFY(!out.contains('?'));
    // The count covers every replacement produced by the three damaged parts, so a change in how
    // many any part yields fails here.
    QCOMPARE(text::fromGbk(out).count(QChar(0xFFFD)), 6);
}

void TestGbk::wholeCharacterPrefix_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("expected");
    QTest::newRow("short text whole") << QStringLiteral("中文") << 255 << 4;
    QTest::newRow("ascii cut at limit") << QString(300, QLatin1Char('a')) << 255 << 255;
    // 128 two-byte characters take 256 bytes; a cut at 255 would split the last one, so the prefix
    // ends at 254.
    QTest::newRow("two-byte cut before split") << QString(128, QChar(0x4E2D)) << 255 << 254;
    // One ASCII byte plus 127 two-byte characters is 1 + 254 = 255 bytes, which ends on a
    // character boundary.
    QTest::newRow("odd offset two-byte") << QStringLiteral("a") + QString(200, QChar(0x4E2D)) << 255 << 255;
    // With four-byte characters, 3 + 62 × 4 = 251; the next character would end at 255, past the
    // limit of 254.
    QTest::newRow("four-byte not split") << QStringLiteral("abc") + QString(63, QChar(0x0E01)) << 254 << 251;
    QTest::newRow("exact fit") << QString(2, QChar(0x0E01)) << 8 << 8;
}

void TestGbk::wholeCharacterPrefix() {
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(int, expected);
    const QByteArray bytes = text::toGbk(text);
    const qsizetype cut = text::wholeCharacterPrefix(bytes.constData(), bytes.size(), limit);
    QCOMPARE(cut, qsizetype(expected));
    // Decoding the prefix without any U+FFFD shows that no partial character was left at the cut.
    QVERIFY(!text::fromGbk(bytes.left(cut)).contains(QChar(0xFFFD)));
}

QTEST_GUILESS_MAIN(TestGbk)
#include "tst_gbk.moc"
