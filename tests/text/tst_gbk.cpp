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
    QCOMPARE(text::toGbk(text), bytes);
    QCOMPARE(text::fromGbk(bytes), text);
}

void TestGbk::everyCharacterRoundTrips() {
    QList<char32_t> all;
    for (char32_t c = 1; c <= 0x10FFFF; ++c)
        if (c < 0xD800 || c > 0xDFFF) all.append(c);
    const QString text = QString::fromUcs4(all.constData(), all.size());
    const QByteArray bytes = text::toGbk(text);
    const QString back = text::fromGbk(bytes);
    QCOMPARE(back.size(), text.size());
    if (back != text) {
        qsizetype i = 0;
        while (back.at(i) == text.at(i))
            ++i;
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
    QTest::newRow("invalid trail keeps next char") << QByteArray("\xD6\x20Z") << bad + QStringLiteral(" Z");
}

void TestGbk::badBytesBecomeReplacementCharacters() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(text::fromGbk(bytes), text);
}

QTEST_GUILESS_MAIN(TestGbk)
#include "tst_gbk.moc"
