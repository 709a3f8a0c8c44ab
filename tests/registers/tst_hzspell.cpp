/*
 * Tests the conversion of Chinese text to pinyin spellings and initials, both through the THzSpell
 * object and through the hzspell functions over GBK bytes, and checks the syllable and character
 * tables those conversions read. Spelling rows give the syllables separated by single spaces and
 * the initials run together. Further tests cover the surname readings used for names and the
 * matching of typed pinyin against a name's syllables. The last tests check that the prepared keys
 * built by appendNameKey equal the keys pinyinKey builds from a name's own syllables.
 */
#include "platform/text/gbk.h"
#include "platform/text/hzspell.h"
#include "platform/text/hzspelltables.h"

#include <QtTest>

namespace {

// A character named by its GBK code, for the codes that are easier to name that way.
QString gbk(const char* bytes) {
    return text::fromGbk(QByteArray(bytes));
}

// Built with the appending function from an empty string, so it can be compared with what
// pinyinKey gives.
QByteArray nameKey(const QString& name) {
    std::string key;
    hzspell::appendNameKey(key, name);
    return QByteArray::fromStdString(key);
}

} // namespace

// Each slot ending in _data supplies the rows for the slot of the same name without it.
class TestHzSpell : public QObject {
    Q_OBJECT
  private slots:
    void spellAndInitials_data();
    void spellAndInitials();
    void bytesThatNoTextGives_data();
    void bytesThatNoTextGives();
    void cachesUntilTextChanges();
    void tables();
    void compatibilityIdeographs_data();
    void compatibilityIdeographs();
    void namesReadAsNames_data();
    void namesReadAsNames();
    void pinyinFindsNames_data();
    void pinyinFindsNames();
    void nameKeysReadAsNames_data();
    void nameKeysReadAsNames();
};

// Every read character gives one space-separated item in the spelling and its first letter in the
// initials, so letters, digits and kept marks appear once in each: Tom spells T o m.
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
    // Each character has one reading whatever its neighbours: 行长 is hang zhang, while 长行 further
    // on is zhang hang.
    QTest::newRow("行长") << QStringLiteral("行长") << "hang zhang"
                          << "hz";
    QTest::newRow("full width") << QStringLiteral("Ａｂ（１）") << "A b ( 1 )"
                                << "Ab(1)";
    // A numeral reads as its whole number in the spelling but gives only its first digit as an
    // initial: Ⅻ is 12 and 1.
    QTest::newRow("⑴Ⅻ") << QStringLiteral("⑴Ⅻ") << "1 12"
                        << "11";
    // Greek letters read as Latin transliterations: Θ gives th, with initial t.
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
    // Letters, digits and the full stop read one by one; the comma and the space are dropped.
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

// The static SpellOf and an object's accessors after setHzText must give the same spelling.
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

// Byte sequences fed straight to the GBK functions, some of them ones no QString would encode to;
// a broken or truncated pair must drop only itself.
void TestHzSpell::bytesThatNoTextGives_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("spell");
    QTest::addColumn<QString>("initials");
    // The lone last byte is dropped, and the pair before it still reads.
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
    // The 0x80 byte gives nothing, and the letter after it still reads.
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

// The same values are reached through Qt properties and through accessors; after each setHzText
// both the spelling and the initials follow the new text, whichever is read first.
void TestHzSpell::cachesUntilTextChanges() {
    THzSpell hz;
    QVERIFY(hz.setProperty("HzText", QStringLiteral("中国")));
    QCOMPARE(hz.property("HzSpell").toString(), QStringLiteral("zhong guo"));
    QCOMPARE(hz.property("PyHead").toString(), QStringLiteral("zg"));

    hz.setHzText(QStringLiteral("李4"));
    QCOMPARE(hz.HzText(), QStringLiteral("李4"));
    QCOMPARE(hz.PyHead(), QStringLiteral("l4"));
    QCOMPARE(hz.HzSpell(), QStringLiteral("li 4"));

    // An empty text gives an empty spelling and empty initials.
    hz.setHzText(QString());
    QCOMPARE(hz.HzSpell(), QString());
    QCOMPARE(hz.PyHead(), QString());
    hz.setHzText(QStringLiteral("王"));
    QCOMPARE(hz.HzSpell(), QStringLiteral("wang"));

    // HzSpell and PyHead cannot be written: setProperty returns false and the value stays as it
    // was.
    QVERIFY(!hz.setProperty("HzSpell", QStringLiteral("x")));
    QVERIFY(!hz.setProperty("PyHead", QStringLiteral("x")));
    QCOMPARE(hz.HzSpell(), QStringLiteral("wang"));
}

// kSyllables is indexed from 1: entry 0 is the empty string, and entries 1 to kSyllableCount are
// lower-case syllables of one to six letters in strictly ascending order.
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

    // kCharacters holds one syllable index per GBK code, 0 for none, and no index may pass the
    // last syllable.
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
            // Codes are laid out row by row: the offset of the lead byte from kFirstLead times
            // kRowLength, plus the offset of the trail byte from kFirstTrail.
            const int index =
                (lead - hzspell::kFirstLead) * hzspell::kRowLength + (trail - hzspell::kFirstTrail);
            // A failure names the code as lead*256+trail in hex, so lead 0xB0 with trail 0xA1
            // prints b0a1.
            QVERIFY2(hzspell::kCharacters[index] != 0, qPrintable(QString::number(lead * 256 + trail, 16)));
        }
}

// Each pair is a compatibility code point and the ordinary character it repeats.
void TestHzSpell::compatibilityIdeographs_data() {
    QTest::addColumn<QString>("compat");
    QTest::addColumn<QString>("canonical");
    const char16_t pairs[][2] = {{0xF92C, 0x90CE}, {0xF979, 0x51C9}, {0xF995, 0x79CA}, {0xF9E7, 0x88CF},
                                 {0xF9F1, 0x96A3}, {0xFA0C, 0x5140}, {0xFA0D, 0x55C0}, {0xFA20, 0x8612}};
    for (const auto& p : pairs)
        QTest::newRow(qPrintable(QString::number(p[0], 16))) << QString(QChar(p[0])) << QString(QChar(p[1]));
}

// Rows 0xFD and 0xFE hold eight characters again under codes of their own; they read as the originals.
void TestHzSpell::compatibilityIdeographs() {
    QFETCH(QString, compat);
    QFETCH(QString, canonical);
    // Confirms that the compatibility character really encodes into row FD or FE.
    QVERIFY(text::toGbk(compat).startsWith(char(0xFD)) || text::toGbk(compat).startsWith(char(0xFE)));
    const QString expected = THzSpell::SpellOf(canonical);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(THzSpell::SpellOf(compat), expected);
    // Checked after another character as well, so the reading does not depend on the character
    // coming first.
    QCOMPARE(THzSpell::SpellOf(QStringLiteral("李") + compat), QStringLiteral("li ") + expected);
}

// The first character of a name is read by its surname reading where it has one; the rows after
// the comment in the list check that later positions are not.
void TestHzSpell::namesReadAsNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("syllables");
    const char16_t* kNames[][2] = {
        {u"张三", u"zhang san"},
        {u"单田芳", u"shan tian fang"},
        {u"曾国藩", u"zeng guo fan"},
        {u"解缙", u"xie jin"},
        {u"朴树", u"piao shu"},
        {u"区伟", u"ou wei"},
        {u"仇英", u"qiu ying"},
        {u"查良镛", u"zha liang yong"},
        {u"盖伟", u"ge wei"},
        {u"覃明", u"qin ming"},
        {u"尉迟恭", u"yu chi gong"},
        {u"万俟卨", u"mo qi xie"},
        {u"长孙无忌", u"zhang sun wu ji"},
        {u"乐平", u"yue ping"},
        {u"员华", u"yun hua"},
        {u"召明", u"shao ming"},
        {u"缪芳", u"miao fang"},
        {u"褚亮", u"chu liang"},
        {u"那英", u"na ying"},
        {u"种师道", u"chong shi dao"},
        {u"繁钦", u"po qin"},
        {u"祭仲", u"zhai zhong"},
        {u"黑白", u"he bai"},
        {u"任盈盈", u"ren ying ying"},
        {u"华佗", u"hua tuo"},
        {u"纪昀", u"ji yun"},
        {u"洗夫人", u"xian fu ren"},
        {u"宿明", u"su ming"},
        // Only the first position: the same characters further on keep their common reading.
        {u"王单", u"wang dan"},
        {u"李曾", u"li ceng"},
        {u"张解", u"zhang jie"},
        {u"刘乐", u"liu le"},
        {u"  单平", u"shan ping"},
    };
    for (const auto& n : kNames)
        QTest::newRow(qPrintable(QString::fromUtf16(n[0])))
            << QString::fromUtf16(n[0]) << QString::fromUtf16(n[1]);
}

// One syllable per read character, joined with spaces for comparison; the leading spaces of "  单平"
// give none and leave 单 as the first character.
void TestHzSpell::namesReadAsNames() {
    QFETCH(QString, name);
    QFETCH(QString, syllables);
    QCOMPARE(hzspell::nameSyllables(name).join(QLatin1Char(' ')), syllables);
}

// Going by the rows, typed pinyin matches when it splits into pieces that are prefixes of
// consecutive syllables from the first, case ignored and outer spaces trimmed, with spaces only
// between pieces; it may stop before the last syllable but not run past it.
void TestHzSpell::pinyinFindsNames_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    struct Case {
        const char* typed;
        const char16_t* name;
        bool found;
    };
    const Case kCases[] = {
        {"zs", u"张三", true},
        {"zs", u"张三丰", true},
        {"zsf", u"张三丰", true},
        {"zsf", u"张三", false},
        {"zhangsan", u"张三", true},
        {"zhang san", u"张三", true},
        {"zhangsan", u"张三丰", true},
        {"zhang san feng", u"张三丰", true},
        {"ZS", u"张三", true},
        {"zhangs", u"张三", true},
        {"zsan", u"张三", true},
        {"  zs  ", u"张三", true},
        {"s", u"张三", false},
        {"sf", u"张三丰", false},
        {"zhangsanx", u"张三", false},
        {"zha ngsan", u"张三", false},
        {"ls", u"张三", false},
        {"z", u"张三", true},
        {"xa", u"西安", true},
        {"xian", u"西安", true},
        {"xian", u"冼安", true},
        // surnames read as surnames
        {"sp", u"单平", true},
        {"shanping", u"单平", true},
        {"dp", u"单平", false},
        {"zgf", u"曾国藩", true},
        {"cgf", u"曾国藩", false},
        {"xj", u"解缙", true},
        {"piaoshu", u"朴树", true},
        {"ouwei", u"区伟", true},
        {"qy", u"仇英", true},
        {"zhaly", u"查良镛", true},
        {"gew", u"盖伟", true},
        {"qinm", u"覃明", true},
        {"ycg", u"尉迟恭", true},
        {"yuchigong", u"尉迟恭", true},
        {"mqx", u"万俟卨", true},
        {"zswj", u"长孙无忌", true},
        {"yp", u"乐平", true},
        {"yunhua", u"员华", true},
        {"shaoming", u"召明", true},
        {"mf", u"缪芳", true},
        {"chul", u"褚亮", true},
        {"nay", u"那英", true},
        {"chongsd", u"种师道", true},
        {"poqin", u"繁钦", true},
        {"zhaiz", u"祭仲", true},
        {"heb", u"黑白", true},
        {"ryy", u"任盈盈", true},
        {"huatuo", u"华佗", true},
        {"jy", u"纪昀", true},
        {"xianfr", u"洗夫人", true},
        {"sum", u"宿明", true},
        // not pinyin: nothing is found by pinyin
        {"", u"张三", false},
        {"   ", u"张三", false},
        {"z1", u"张三", false},
        {"张", u"张三", false},
    };
    for (const Case& c : kCases)
        QTest::newRow(
            qPrintable(QString::fromLatin1(c.typed) + QLatin1Char('/') + QString::fromUtf16(c.name)))
            << QString::fromLatin1(c.typed) << QString::fromUtf16(c.name) << c.found;
}

// Three routes must agree row by row: matching typed text on syllables directly, matching the
// prepared query against the prepared key, and building the key with appendNameKey instead of
// pinyinKey.
void TestHzSpell::pinyinFindsNames() {
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(bool, found);
    QCOMPARE(hzspell::pinyinMatches(typed, hzspell::nameSyllables(name)), found);
    // The prepared forms the quick locate keeps for many names agree case by case.
    const QByteArray key = hzspell::pinyinKey(hzspell::nameSyllables(name));
    QCOMPARE(hzspell::keyMatches(hzspell::pinyinQuery(typed), key.constData(), key.size()), found);
    QCOMPARE(nameKey(name), key);
}

// The quick locate makes the keys of long lists through its table of readings; they must be the keys
// the names' own syllables give, for every character and wherever a name starts and ends.
void TestHzSpell::nameKeysReadAsNames_data() {
    QTest::addColumn<QString>("name");
    // Every code unit from 1 to 0xFFFF except surrogates; placed after a surname character, each
    // one is keyed in a position other than the first.
    QString every;
    for (int c = 1; c < 0x10000; ++c)
        if (c < 0xD800 || c > 0xDFFF) every += QChar(char16_t(c));
    QTest::newRow("every character after 王") << QStringLiteral("王") + every;
    QTest::newRow("every character after 单") << QStringLiteral("单") + every;
    // Edge cases: empty, blank and padded names, full-width and four-byte characters, lone
    // surrogates, and surname characters alone, doubled or in later positions.
    const char16_t* kNames[] = {
        u"",           u"   ",      u"单",       u"  单平", u"\u3000单平\u3000",
        u"\t解缙\n",   u"王单",     u"尉迟恭",   u"尉恭",   u"尉",
        u"万俟卨",     u"万",       u"长孙无忌", u"长江",   u"单于",
        u"Ａｂ张三",   u"ABC d",    u"①号",      u"αΩ",     u"\U00020000三",
        u"李\xD800四", u"\xDC00张", u"\xF92C平", u"李四 ",  u"A单",
        u"单 平",      u"曾?",
    };
    for (const char16_t* n : kNames)
        QTest::newRow(qPrintable(QString::fromUtf16(n).toUtf8().toHex())) << QString::fromUtf16(n);
    // Each surname of the names read as names.
    const char16_t* kSurnamed[] = {
        u"单", u"曾", u"解", u"朴", u"区", u"仇", u"查", u"盖", u"覃", u"乐", u"员",   u"召",   u"缪",
        u"褚", u"那", u"种", u"繁", u"祭", u"黑", u"任", u"华", u"纪", u"洗", u"宿",   u"秘",   u"折",
        u"翟", u"过", u"相", u"隗", u"冼", u"句", u"能", u"蕃", u"阚", u"燕", u"藏",   u"應",   u"应",
        u"殷", u"车", u"石", u"薄", u"柏", u"盛", u"重", u"沈", u"长", u"和", u"澹台", u"宇文", u"令狐"};
    // 明 after each surname keeps it in the first position with an ordinary character following.
    for (const char16_t* n : kSurnamed)
        QTest::newRow(qPrintable(QString::fromUtf16(n))) << QString::fromUtf16(n) + QStringLiteral("明");
}

void TestHzSpell::nameKeysReadAsNames() {
    QFETCH(QString, name);
    const QByteArray expected = hzspell::pinyinKey(hzspell::nameSyllables(name));
    QCOMPARE(nameKey(name), expected);
    // Appended after what the key holds already.
    std::string two = "x ";
    hzspell::appendNameKey(two, name);
    QCOMPARE(QByteArray::fromStdString(two), "x " + expected);
}

// No QApplication is created: these tests use only text functions and properties.
QTEST_APPLESS_MAIN(TestHzSpell)
#include "tst_hzspell.moc"
