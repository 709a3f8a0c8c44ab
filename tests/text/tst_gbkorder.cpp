/*
 * Tests compareGbk, which orders two UTF-8 byte strings, and gbkSortKey, which gives a character's
 * key. Each row puts a pair in its expected order: hanzi by GBK code rather than code point, ASCII
 * by byte before GBK symbols and hanzi, characters outside GBK after those inside it, and
 * characters beyond the BMP and invalid UTF-8 last.
 */
#include "platform/text/gbkorder.h"

#include <QtTest>

class TestGbkOrder : public QObject {
    Q_OBJECT
  private slots:
    void order_data();
    void order();
    void keysFollowGbkCodes();
};

// Each row: UTF-8 text a sorts before b.
void TestGbkOrder::order_data() {
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    auto row = [](const char* tag, const QString& a, const QString& b) {
        QTest::newRow(tag) << a.toUtf8() << b.toUtf8();
    };
    row("pinyin, not code points", QStringLiteral("蔡"), QStringLiteral("丁"));
    row("huang before zhu", QStringLiteral("黄强"), QStringLiteral("朱敏"));
    row("same surname", QStringLiteral("王芳"), QStringLiteral("王丽"));
    row("prefix first", QStringLiteral("王"), QStringLiteral("王芳"));
    row("letters before hanzi", QStringLiteral("zz"), QStringLiteral("阿"));
    row("ascii by byte", QStringLiteral("A1"), QStringLiteral("a0"));
    row("gbk symbols before hanzi", QStringLiteral("，"), QStringLiteral("阿"));
    row("outside gbk after gbk", QStringLiteral("齄"), QString(QChar(0x0E01)));
    row("beyond the bmp last", QString(QChar(0xFFFD)), QString::fromUcs4(U"\U00020000"));
    // This row is built directly because a lone 0xFF is not UTF-8 and cannot come from a QString.
    QTest::newRow("bytes that are no utf-8 after the bmp")
        << QStringLiteral("齄").toUtf8() << QByteArray("\xFF");
}

void TestGbkOrder::order() {
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    // Each row is checked both ways and against itself, so the comparison must be antisymmetric
    // and must return 0 for equal input.
    QVERIFY(text::compareGbk(a.constData(), a.size(), b.constData(), b.size()) < 0);
    QVERIFY(text::compareGbk(b.constData(), b.size(), a.constData(), a.size()) > 0);
    QCOMPARE(text::compareGbk(a.constData(), a.size(), a.constData(), a.size()), 0);
}

void TestGbkOrder::keysFollowGbkCodes() {
    QCOMPARE(text::gbkSortKey(U'A'), quint32('A'));
    QCOMPARE(text::gbkSortKey(U'蔡'), quint32(0xB2CC));
    // 0xB2CC is below 0xB6A1, which matches the order row that puts 蔡 before 丁.
    QCOMPARE(text::gbkSortKey(U'丁'), quint32(0xB6A1));
    QCOMPARE(text::gbkSortKey(U'丂'), quint32(0x8140)); // GBK's extension, before GB2312's hanzi
}

QTEST_GUILESS_MAIN(TestGbkOrder)
#include "tst_gbkorder.moc"
