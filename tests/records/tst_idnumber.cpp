/*
 * Tests records::IDToNewID, records::parseIdNumber and records::findRegion, along with the region
 * table from store::loadRegionCodes. Region names come from a lookup function built by lookupIn
 * over a hash, which can log every code it is asked so the fallback order can be checked.
 * passesCheck recomputes the check on its own and confirms each computed or rebuilt number. Data
 * rows cover accepted numbers, refused ones with their fault kind and message, and the shipped
 * table's ordering and name prefixes.
 */
#include "records/idnumber.h"
#include "store/regioncodes.h"

#include <QtTest>

using records::IdFault;

namespace {

// Passes the GB 11643-1999 check: sum of digit × 2^(18-i) mod 11 over all 18 places is 1, X being 10.
bool passesCheck(const QString& n) {
    if (n.size() != 18) return false;
    int sum = 0;
    for (int i = 0; i < 18; ++i) {
        // 2^17 mod 11 is 7, so "100000000000000005" sums to 1×7 + 5×1 = 12, and 12 mod 11 = 1.
        const int weight = (1 << (17 - i)) % 11;
        const int value = (n.at(i) == QLatin1Char('X')) ? 10 : n.at(i).digitValue();
        // digitValue gives -1 for any non-digit, including a lower-case x, which fails the check.
        if (value < 0) return false;
        sum += value * weight;
    }
    return sum % 11 == 1;
}

records::RegionLookup lookupIn(const QHash<QString, QString>& table, QStringList* asked = nullptr) {
    // The table is captured by value and the asked list by pointer, so that list must outlive the
    // lookup; each call logs its code before looking it up.
    return [table, asked](const QString& code) {
        if (asked) asked->append(code);
        return table.value(code); // null when absent
    };
}

const QHash<QString, QString> kRegions{
    {"110000", QStringLiteral("北京市")},   {"110105", QStringLiteral("北京市朝阳区")},
    {"440000", QStringLiteral("广东省")},   {"440524", QStringLiteral("广东省汕头市潮阳县")},
    {"130000", QStringLiteral("河北省")},   {"130100", QStringLiteral("河北省石家庄市")},
    {"230000", QStringLiteral("黑龙江省")},
};

} // namespace

class TestIdNumber : public QObject {
    Q_OBJECT
  private slots:
    void checkCharacter_data();
    void checkCharacter();
    void parse_data();
    void parse();
    void refusals_data();
    void refusals();
    void regionFallsBackLevelByLevel();
    void shippedRegionCodes();
};

void TestIdNumber::checkCharacter_data() {
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("check");
    QTest::newRow("X") << "11010519491231002"
                       << "X";
    QTest::newRow("4") << "44052418800101001"
                       << "4";
    // Seventeen zeros sum to 0, so the last place, weighted 1, must itself be 1.
    QTest::newRow("1 (sum mod 11 = 0)") << "00000000000000000"
                                        << "1";
    QTest::newRow("5") << "10000000000000000"
                       << "5";
    QTest::newRow("too short") << "1101051949123100"
                               << "";
    // An X among the first seventeen places gives an empty result instead of counting as 10.
    QTest::newRow("not a digit") << "1101051949123100X"
                                 << "";
}

void TestIdNumber::checkCharacter() {
    QFETCH(QString, digits);
    QFETCH(QString, check);
    QCOMPARE(records::IDToNewID(digits), check);
    // Every check character returned must complete a number that passesCheck accepts.
    if (!check.isEmpty()) QVERIFY(passesCheck(digits + check));
}

void TestIdNumber::parse_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("birth");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("nativePlace");
    const QString bj = QStringLiteral("北京市朝阳区");
    // In these rows an even 17th digit goes with 女 and an odd one with 男.
    QTest::newRow("18 valid, female")
        << "11010519491231002X"
        << "11010519491231002X"
        << "1949-12-31" << QStringLiteral("女") << bj << QStringLiteral("北京市");
    QTest::newRow("18 valid, male") << "440524188001010014"
                                    << "440524188001010014"
                                    << "1880-01-01" << QStringLiteral("男")
                                    << QStringLiteral("广东省汕头市潮阳县") << QStringLiteral("广东省");
    // A 15-digit number has 19 inserted before its two-digit year and a check character appended.
    QTest::newRow("15 gains 19 and check")
        << "110105491231002"
        << "11010519491231002X"
        << "1949-12-31" << QStringLiteral("女") << bj << QStringLiteral("北京市");
    // Surrounding spaces and tabs are trimmed before the length is judged.
    QTest::newRow("15 male") << " 440524800101001\t"
                             << "440524198001010013"
                             << "1980-01-01" << QStringLiteral("男") << QStringLiteral("广东省汕头市潮阳县")
                             << QStringLiteral("广东省");
    // An 18-digit number is returned as typed even when its last character is not the computed
    // check.
    QTest::newRow("wrong check kept")
        << "110105194912310021"
        << "110105194912310021"
        << "1949-12-31" << QStringLiteral("女") << bj << QStringLiteral("北京市");
    QTest::newRow("lower x kept") << "11010519491231002x"
                                  << "11010519491231002x"
                                  << "1949-12-31" << QStringLiteral("女") << bj << QStringLiteral("北京市");
    // Days are only held to 01–31, so 31 February passes into the birth date text.
    QTest::newRow("31 February accepted")
        << "110105198002310018"
        << "110105198002310018"
        << "1980-02-31" << QStringLiteral("男") << bj << QStringLiteral("北京市");
    QTest::newRow("X in year passes")
        << "1101051X8002010018"
        << "1101051X8002010018"
        << "1X80-02-01" << QStringLiteral("男") << bj << QStringLiteral("北京市");
    // Every row expects the native place to be the first three characters of the region name,
    // which cuts 黑龙江省 to 黑龙江.
    QTest::newRow("three-character province")
        << "230102198001010018"
        << "230102198001010018"
        << "1980-01-01" << QStringLiteral("男") << QStringLiteral("黑龙江省") << QStringLiteral("黑龙江");
    // With no match at any level, region and native place both come back as empty text.
    QTest::newRow("no region: both empty") << "990102198001010018"
                                           << "990102198001010018"
                                           << "1980-01-01" << QStringLiteral("男") << ""
                                           << "";
}

void TestIdNumber::parse() {
    QFETCH(QString, typed);
    QFETCH(QString, number);
    QFETCH(QString, birth);
    QFETCH(QString, sex);
    QFETCH(QString, region);
    QFETCH(QString, nativePlace);
    const records::IdParseResult r = records::parseIdNumber(typed, lookupIn(kRegions));
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(r.number, number);
    QCOMPARE(r.birthDate, birth);
    QCOMPARE(r.sex, sex);
    QCOMPARE(r.region, region);
    QVERIFY(!r.region.isNull()); // written as empty text, not left alone
    QCOMPARE(r.nativePlace, nativePlace);
    // Only rebuilt numbers are checked, since typed 18-digit ones are kept even with a wrong
    // check.
    if (typed.trimmed().size() == 15) QVERIFY(passesCheck(r.number));
}

void TestIdNumber::refusals_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("16 characters") << "1101051949123100" << int(IdFault::Length)
                                   << QStringLiteral("你输入的身份证号码不对，应该是15或者18位");
    QTest::newRow("empty") << "   " << int(IdFault::Length)
                           << QStringLiteral("你输入的身份证号码不对，应该是15或者18位");
    QTest::newRow("month 00") << "110105194900310018" << int(IdFault::Month)
                              << QStringLiteral("对不起，你输入的月份不对，请检查");
    QTest::newRow("month 13 (15 digits)")
        << "110105491331002" << int(IdFault::Month) << QStringLiteral("对不起，你输入的月份不对，请检查");
    QTest::newRow("day 00") << "110105194912000018" << int(IdFault::Day)
                            << QStringLiteral("对不起，你输入的日期不对，请检查");
    QTest::newRow("day 32") << "110105194912320018" << int(IdFault::Day)
                            << QStringLiteral("对不起，你输入的日期不对，请检查");
    // With month 13 and day 32 together, the month is reported, so the month is tested first.
    QTest::newRow("month checked before day")
        << "110105194913320018" << int(IdFault::Month) << QStringLiteral("对不起，你输入的月份不对，请检查");
    QTest::newRow("letter") << "11010519491231002Y" << int(IdFault::Character)
                            << QStringLiteral("对不起，你输入或者粘贴进来的身份证号码无效，请检查");
    QTest::newRow("full-width digit") << QStringLiteral("11010519491231002１") << int(IdFault::Character)
                                      << QStringLiteral("对不起，你输入或者粘贴进来的身份证号码无效，请检查");
    // Non-digits in the month or day fail their number conversion before the last-place character
    // check is reached.
    QTest::newRow("X in month") << "1101051949X2310018" << int(IdFault::Conversion) << "X2";
    QTest::newRow("letters in day before character check")
        << "110105194912AB0018" << int(IdFault::Conversion) << "AB";
    // An X anywhere but the 18th place of an 18-digit number is a conversion fault, as is any X in
    // a 15-digit number.
    QTest::newRow("X in position 17") << "1101051949123100X8" << int(IdFault::Conversion) << "X";
    QTest::newRow("X in a 15-digit number") << "1101054912310X2" << int(IdFault::Conversion) << "X";
}

void TestIdNumber::refusals() {
    QFETCH(QString, typed);
    QFETCH(int, fault);
    QFETCH(QString, message);
    const records::IdParseResult r = records::parseIdNumber(typed, lookupIn(kRegions));
    QCOMPARE(int(r.fault), fault);
    QVERIFY(!r.ok());
    // Conversion messages carry the failed text, so only containment is checked; other faults have
    // fixed messages.
    if (r.fault == IdFault::Conversion)
        QVERIFY2(r.message.contains(message), qPrintable(r.message));
    else
        QCOMPARE(r.message, message);
    // A refusal leaves every result field empty.
    QVERIFY(r.number.isEmpty() && r.sex.isEmpty() && r.birthDate.isEmpty() && r.region.isEmpty());
}

void TestIdNumber::regionFallsBackLevelByLevel() {
    QStringList asked;
    const auto lookup = lookupIn(kRegions, &asked);
    // County missing, prefecture present.
    QCOMPARE(records::findRegion("130199198001010018", lookup), QStringLiteral("河北省石家庄市"));
    QCOMPARE(asked, (QStringList{"130199", "130100"}));
    // Only the province.
    asked.clear();
    // A 15-digit number falls back the same way on its first six digits, ending at province
    // 130000.
    const records::IdParseResult r = records::parseIdNumber("130299800101001", lookup);
    QVERIFY(r.ok());
    QCOMPARE(r.region, QStringLiteral("河北省"));
    QCOMPARE(r.nativePlace, QStringLiteral("河北省"));
    QCOMPARE(asked, (QStringList{"130299", "130200", "130000"}));
    // An empty name in the table is still a hit: no further level is asked.
    asked.clear();
    // A code mapped to an empty name counts as found, because the lookup tells null apart from
    // empty.
    QCOMPARE(records::findRegion("150102", lookupIn({{"150102", ""}, {"150100", "x"}}, &asked)), QString(""));
    QCOMPARE(asked, QStringList{"150102"});
}

void TestIdNumber::shippedRegionCodes() {
    const QList<store::RegionCode> codes = store::loadRegionCodes();
    QVERIFY(codes.size() > 3000);
    QHash<QString, QString> table;
    QString previous;
    for (const store::RegionCode& c : codes) {
        // Strictly ascending six-character codes also rule out duplicates.
        QVERIFY2(c.code.size() == 6 && c.code > previous, qPrintable(c.code));
        QVERIFY2(!c.name.isEmpty(), qPrintable(c.code));
        previous = c.code;
        table.insert(c.code, c.name);
    }
    // Every county and prefecture name starts with its province's name.
    for (const store::RegionCode& c : codes) {
        // A code's province is its first two digits followed by 0000, and a province row matches
        // itself.
        const QString province = table.value(c.code.left(2) + "0000");
        QVERIFY2(!province.isEmpty() && c.name.startsWith(province), qPrintable(c.code + c.name));
    }
    QCOMPARE(table.value("110000"), QStringLiteral("北京市"));
    QCOMPARE(table.value("130100"), QStringLiteral("河北省石家庄市"));
    QCOMPARE(table.value("130102"), QStringLiteral("河北省石家庄市长安区"));
    // The shipped table must give the same region and native place as the small test table for
    // this number.
    const records::IdParseResult r = records::parseIdNumber("11010519491231002X", lookupIn(table));
    QCOMPARE(r.region, QStringLiteral("北京市朝阳区"));
    QCOMPARE(r.nativePlace, QStringLiteral("北京市"));
}

QTEST_GUILESS_MAIN(TestIdNumber)
#include "tst_idnumber.moc"
