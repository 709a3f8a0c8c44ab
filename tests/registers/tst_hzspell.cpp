#include "platform/text/gbk.h"
#include "registers/hzspell.h"
#include "registers/hzspelltables.h"

#include <QtTest>

namespace {

// A character named by its GBK code, for the codes that are easier to name that way.
QString gbk(const char* bytes) {
    return text::fromGbk(QByteArray(bytes));
}

} // namespace

class TestHzSpell : public QObject {
    Q_OBJECT
  private slots:
    void spellAndInitials_data();
    void spellAndInitials();
    void bytesThatNoTextGives_data();
    void bytesThatNoTextGives();
    void cachesUntilTextChanges();
    void tables();
};

void TestHzSpell::spellAndInitials_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("spell");
    QTest::addColumn<QString>("initials");

    QTest::newRow("张三") << QStringLiteral("张三") << "zhang san"
                          << "zs";
    QTest::newRow("space between") << QStringLiteral("张 三") << "zhang san"
                                   << "zs";
    QTest::newRow("王小明") << QStringLiteral("王小明") << "wang xiao ming"
                            << "wxm";
    QTest::newRow("Tom") << "Tom"
                         << "T o m"
                         << "Tom";
    QTest::newRow("李4") << QStringLiteral("李4") << "li 4"
                         << "l4";
    QTest::newRow("a,b;c") << "a,b;c"
                           << "a b c"
                           << "abc";
    QTest::newRow("ü as v") << QStringLiteral("吕律") << "lv lv"
                            << "ll";
    QTest::newRow("行长") << QStringLiteral("行长") << "hang zhang"
                          << "hz";
    QTest::newRow("full width") << QStringLiteral("Ａｂ（１）") << "A b ( 1 )"
                                << "Ab(1)";
    QTest::newRow("⑴Ⅻ") << QStringLiteral("⑴Ⅻ") << "1 12"
                        << "11";
    QTest::newRow("Greek capitals") << QStringLiteral("ΘΩ") << "th o"
                                    << "to";
    QTest::newRow("empty") << QString() << ""
                           << "";

    // The table's first GBK code, first GB2312 character and last GB2312 character: its ends.
    QTest::newRow("丂 8140") << gbk("\x81\x40") << "yu"
                             << "y";
    QTest::newRow("啊 B0A1") << gbk("\xB0\xA1") << "a"
                             << "a";
    QTest::newRow("齄 F7FE") << gbk("\xF7\xFE") << "zha"
                             << "z";
    QTest::newRow("长行乐中国") << QStringLiteral("长行乐中国") << "zhang hang le zhong guo"
                                << "zhlzg";
    QTest::newRow("〇 in row A9") << QStringLiteral("二〇〇五") << "er ling ling wu"
                                  << "ellw";

    // Row A2: the first and last of every numbered run, and codes between the runs.
    QTest::newRow("ⅰ ⅹ") << QStringLiteral("ⅰⅹ") << "1 10"
                         << "11";
    QTest::newRow("⒈ ⒛") << QStringLiteral("⒈⒛") << "1 20"
                         << "12";
    QTest::newRow("⑴ ⒇") << QStringLiteral("⑴⒇") << "1 20"
                         << "12";
    QTest::newRow("① ⑩") << QStringLiteral("①⑩") << "1 10"
                         << "11";
    QTest::newRow("㈠ ㈩") << QStringLiteral("㈠㈩") << "1 10"
                           << "11";
    QTest::newRow("Ⅰ Ⅻ") << QStringLiteral("ⅠⅫ") << "1 12"
                         << "11";
    QTest::newRow("row A2 outside the runs")
        << QStringLiteral("€") + gbk("\xA2\xAB\xA2\xB0\xA2\xE4\xA2\xF0\xA2\xFE") << ""
        << "";

    // Row A3: full-width letters, digits, parentheses and brackets kept; other full-width marks not.
    QTest::newRow("full-width kept") << QStringLiteral("Ｚｚ０９［］") << "Z z 0 9 [ ]"
                                     << "Zz09[]";
    QTest::newRow("full-width dropped") << QStringLiteral("！＂＃，．／：；＿｛｜｝￣＼＠") << ""
                                        << "";

    // Row A6: both cases give the same Latin letters; other codes of the row give nothing.
    QTest::newRow("Greek ends") << QStringLiteral("ΑΩαωθφχψ") << "a o a o th ph kh ps"
                                << "aoaotpkp";
    QTest::newRow("row A6 outside the alphabets")
        << QStringLiteral("︵") + gbk("\xA6\xB9\xA6\xC0\xA6\xD9") << ""
        << "";

    // Single bytes.
    QTest::newRow("marks kept") << "!\"#$%&()*+-.:<>?@[]^"
                                << "! \" # $ % & ( ) * + - . : < > ? @ [ ] ^"
                                << "!\"#$%&()*+-.:<>?@[]^";
    QTest::newRow("separators and controls dropped") << " ',/;=\\_`{|}~\t\n\r\x01\x7f"
                                                     << ""
                                                     << "";
    QTest::newRow("digits and letters") << "AZaz09"
                                        << "A Z a z 0 9"
                                        << "AZaz09";

    // Other double-byte symbols have no reading.
    QTest::newRow("Chinese punctuation") << QStringLiteral("张、三。李：“四”") << "zhang san li si"
                                         << "zsls";
    QTest::newRow("kana") << QStringLiteral("あア") << ""
                          << "";
    QTest::newRow("mixed") << QStringLiteral("2005年Ａ班, No.3") << "2 0 0 5 nian A ban N o . 3"
                           << "2005nAbNo.3";

    // Outside GBK: GB18030 four-byte codes give nothing and do not disturb what follows.
    QTest::newRow("four-byte between Chinese")
        << QStringLiteral("张") + QString::fromUcs4(U"\U00020000") + QStringLiteral("三") << "zhang san"
        << "zs";
    QTest::newRow("four-byte between letters") << QStringLiteral("a\u0E01b\U0001F600c") << "a b c"
                                               << "abc";
    QTest::newRow("lone surrogates") << QChar(0xDC00) + QStringLiteral("a") + QChar(0xD800) +
                                            QStringLiteral("b") + QChar(0xD800)
                                     << "a b"
                                     << "ab";
    QTest::newRow("only four-byte") << QString::fromUcs4(U"\U0002A6D6\u00C0") << ""
                                    << "";
}

void TestHzSpell::spellAndInitials() {
    QFETCH(QString, text);
    QFETCH(QString, spell);
    QFETCH(QString, initials);
    QCOMPARE(THzSpell::SpellOf(text), spell);
    THzSpell hz;
    hz.setHzText(text);
    QCOMPARE(hz.HzSpell(), spell);
    QCOMPARE(hz.PyHead(), initials);
}

void TestHzSpell::bytesThatNoTextGives_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("spell");
    QTest::addColumn<QString>("initials");
    QTest::newRow("lone lead byte at the end") << QByteArray("\xD5\xC5\xC8") << "zhang"
                                               << "z";
    QTest::newRow("lone lead byte only") << QByteArray("\xB0") << ""
                                         << "";
    // A lead byte and a byte that cannot trail are taken together and give nothing.
    QTest::newRow("pair with a low second byte") << QByteArray("\xB0\x39"
                                                               "A")
                                                 << "A"
                                                 << "A";
    QTest::newRow("trail 0x7F") << QByteArray("\xB0\x7F"
                                              "A")
                                << "A"
                                << "A";
    QTest::newRow("lead and trail 0xFF") << QByteArray("\xB0\xFF\xFF\xA1\xFF") << ""
                                         << "";
    QTest::newRow("byte 0x80 alone") << QByteArray("\x80"
                                                   "a")
                                     << "a"
                                     << "a";
}

void TestHzSpell::bytesThatNoTextGives() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, spell);
    QFETCH(QString, initials);
    QCOMPARE(hzspell::gbkSpell(bytes), spell);
    QCOMPARE(hzspell::gbkInitials(bytes), initials);
}

void TestHzSpell::cachesUntilTextChanges() {
    THzSpell hz;
    QVERIFY(hz.setProperty("HzText", QStringLiteral("中国")));
    QCOMPARE(hz.property("HzSpell").toString(), QStringLiteral("zhong guo"));
    QCOMPARE(hz.property("PyHead").toString(), QStringLiteral("zg"));

    hz.setHzText(QStringLiteral("李4"));
    QCOMPARE(hz.HzText(), QStringLiteral("李4"));
    QCOMPARE(hz.PyHead(), QStringLiteral("l4"));
    QCOMPARE(hz.HzSpell(), QStringLiteral("li 4"));

    hz.setHzText(QString());
    QCOMPARE(hz.HzSpell(), QString());
    QCOMPARE(hz.PyHead(), QString());
    hz.setHzText(QStringLiteral("王"));
    QCOMPARE(hz.HzSpell(), QStringLiteral("wang"));

    QVERIFY(!hz.setProperty("HzSpell", QStringLiteral("x")));
    QVERIFY(!hz.setProperty("PyHead", QStringLiteral("x")));
    QCOMPARE(hz.HzSpell(), QStringLiteral("wang"));
}

void TestHzSpell::tables() {
    QVERIFY(hzspell::kSyllableCount > 300);
    QCOMPARE(hzspell::kSyllables[0][0], '\0');
    QCOMPARE(QLatin1String(hzspell::kSyllables[1]), QLatin1String("a"));
    for (int i = 1; i <= hzspell::kSyllableCount; ++i) {
        const QLatin1String s(hzspell::kSyllables[i]);
        QVERIFY2(!s.isEmpty() && s.size() <= 6, s.data());
        for (char c : s)
            QVERIFY2(c >= 'a' && c <= 'z', s.data());
        if (i > 1) QVERIFY2(QLatin1String(hzspell::kSyllables[i - 1]) < s, s.data());
    }

    int withReading = 0;
    for (int i = 0; i < hzspell::kCharacterCount; ++i) {
        QVERIFY(hzspell::kCharacters[i] <= hzspell::kSyllableCount);
        if (hzspell::kCharacters[i] != 0) ++withReading;
    }
    QVERIFY2(withReading >= 20000, qPrintable(QString::number(withReading)));

    // Every GB2312 character (rows B0 to F7; D7FA to D7FE are unassigned) has a reading.
    for (int lead = 0xB0; lead <= 0xF7; ++lead)
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            if (lead == 0xD7 && trail >= 0xFA) continue;
            const int index =
                (lead - hzspell::kFirstLead) * hzspell::kRowLength + (trail - hzspell::kFirstTrail);
            QVERIFY2(hzspell::kCharacters[index] != 0, qPrintable(QString::number(lead * 256 + trail, 16)));
        }
}

QTEST_APPLESS_MAIN(TestHzSpell)
#include "tst_hzspell.moc"
