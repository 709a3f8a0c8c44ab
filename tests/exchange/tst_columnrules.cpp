// Reading a clerk's own sheet: which field a column title names, the forms of values clerks type, the
// values a spreadsheet has already spoilt, and the columns remembered per set of titles.
#include "exchange/columnrules.h"
#include "platform/text/fileerror.h"
#include "store/schema.h"

#include <QTemporaryDir>
#include <QtTest>

// Registers Cell as a metatype so it can be a QTest data column in storedValues_data.
Q_DECLARE_METATYPE(sheet::Cell)

using exchange::StoredValue;
using sheet::Cell;

namespace {

// Builds a text cell, the form a value has when a clerk typed it.
Cell typed(const QString& t) {
    Cell c;
    c.kind = Cell::Kind::Text;
    c.text = t;
    return c;
}
Cell number(double n) {
    Cell c;
    c.kind = Cell::Kind::Number;
    c.number = n;
    return c;
}
// Builds a cell of the given kind carrying its text; used for the Date, DateTime, Time and Error
// kinds.
Cell dated(Cell::Kind kind, const QString& t) {
    Cell c;
    c.kind = kind;
    c.text = t;
    return c;
}

} // namespace

// fields holds the FileData catalogue columns, the field names offered to every lookup below.
class TestColumnRules : public QObject {
    Q_OBJECT
    const QStringList fields = store::catalogueColumns("FileData");

  private slots:
    // A title matches after spaces of either width are dropped, a trailing colon of either width
    // is removed, full-width letters become ASCII and ASCII case is ignored; it then matches
    // either a field's own name or a common alias. Only a whole title matches, so "部门经理" names
    // nothing even though it contains 部门.
    void titles_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("field");
        QTest::newRow("own name") << "身份证号"
                                  << "身份证号";
        QTest::newRow("own name, ASCII in any case") << "NodeID"
                                                     << "nodeid";
        QTest::newRow("工号") << "工号"
                              << "员工编号";
        QTest::newRow("职工编号") << "职工编号"
                                  << "员工编号";
        QTest::newRow("员工号") << "员工号"
                                << "员工编号";
        QTest::newRow("部门") << "部门"
                              << "隶属部门";
        QTest::newRow("所属部门") << "所属部门"
                                  << "隶属部门";
        QTest::newRow("出生日期") << "出生日期"
                                  << "出生年月";
        QTest::newRow("生日") << "生日"
                              << "出生年月";
        QTest::newRow("身份证") << "身份证"
                                << "身份证号";
        QTest::newRow("身份证号码") << "身份证号码"
                                    << "身份证号";
        QTest::newRow("证件号码") << "证件号码"
                                  << "身份证号";
        QTest::newRow("手机") << "手机"
                              << "电话";
        QTest::newRow("联系电话") << "联系电话"
                                  << "电话";
        QTest::newRow("手机号") << "手机号"
                                << "电话";
        QTest::newRow("入职日期") << "入职日期"
                                  << "入本单位日期";
        QTest::newRow("合同到期日") << "合同到期日"
                                    << "合同终止日期";
        QTest::newRow("备注") << "备注"
                              << "备注说明";
        QTest::newRow("E-mail, upper case") << "E-Mail"
                                            << "电子邮件";
        QTest::newRow("spaces inside and around") << " 姓  名 "
                                                  << "姓名";
        QTest::newRow("full-width space") << "工\u3000号"
                                          << "员工编号";
        QTest::newRow("trailing full-width colon") << "部门："
                                                   << "隶属部门";
        QTest::newRow("trailing colon") << "手机号:"
                                        << "电话";
        QTest::newRow("full-width letters") << "ＮＯＤＥＩＤ"
                                            << "nodeid";
        QTest::newRow("no such field") << "工资"
                                       << "";
        QTest::newRow("a colon only") << "："
                                      << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("part of a title is no match") << "部门经理"
                                                     << "";
    }
    void titles() {
        QFETCH(QString, title);
        QFETCH(QString, field);
        // An empty expected field means the title names no field.
        QCOMPARE(exchange::fieldForTitle(title, fields), field);
    }

    // Every field a common title stands for is a real field: a renamed field would make titles dead.
    void commonTitlesNameRealFields() {
        // Each pair must name a catalogue field and lead back to that field through fieldForTitle,
        // so an alias pointing at a field that has been renamed fails here.
        for (const auto& [title, field] : exchange::commonTitles()) {
            QVERIFY2(fields.contains(field), qPrintable(title + " → " + field));
            QCOMPARE(exchange::fieldForTitle(title, fields), field);
        }
    }

    // A common title whose field is not offered names nothing rather than another field.
    void commonTitleOfAFieldNotOffered() {
        // The offered list lacks 员工编号, so 工号 must yield empty rather than fall back to another
        // field.
        QCOMPARE(exchange::fieldForTitle("工号", QStringList{"姓名", "电话"}), QString());
    }

    // recognised tells whether the text has a date form at all; day is the yyyy-MM-dd result. A
    // form with no such day, such as 2024/2/30, counts as recognised but gives an empty day, while
    // "1990.5" or "2024-03-0x" is not recognised.
    void dateForms_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("recognised");
        QTest::addColumn<QString>("day");
        QTest::newRow("stored form") << "2024-03-05" << true << "2024-03-05";
        QTest::newRow("short dashes") << "2024-3-5" << true << "2024-03-05";
        QTest::newRow("slashes") << "2024/3/5" << true << "2024-03-05";
        QTest::newRow("dots") << "2024.3.5" << true << "2024-03-05";
        QTest::newRow("年月日") << "2024年3月5日" << true << "2024-03-05";
        QTest::newRow("年月日 with spaces") << " 2024 年 12 月 31 日 " << true << "2024-12-31";
        QTest::newRow("eight digits") << "20240305" << true << "2024-03-05";
        QTest::newRow("full-width digits") << "２０２４／３／５" << true << "2024-03-05";
        QTest::newRow("with a midnight time") << "2024/3/5 00:00:00" << true << "2024-03-05";
        QTest::newRow("no such day") << "2024/2/30" << true << "";
        QTest::newRow("no such day, stored form") << "2023-02-29" << true << "";
        QTest::newRow("no such month, stored form") << "2024-13-05" << true << "";
        QTest::newRow("year 0, stored form") << "0000-01-05" << true << "";
        // Years below 1000 are accepted and padded to four digits, but year 0 is refused.
        QTest::newRow("before the year 1000") << "0999-1-5" << true << "0999-01-05";
        QTest::newRow("stored form with a space") << "2024-03-05 " << true << "2024-03-05";
        QTest::newRow("stored form with a letter") << "2024-03-0x" << false << "";
        // Eight digits are read as yyyyMMdd: 20241305 is month 13, so the form is recognised but
        // the day is empty.
        QTest::newRow("no such month") << "20241305" << true << "";
        QTest::newRow("29 February of a leap year") << "2024.2.29" << true << "2024-02-29";
        QTest::newRow("words") << "不详" << false << "";
        QTest::newRow("year and month only") << "1990.5" << false << "";
        QTest::newRow("seven digits") << "2024035" << false << "";
    }
    void dateForms() {
        QFETCH(QString, typed);
        QFETCH(bool, recognised);
        QFETCH(QString, day);
        // seen starts as the opposite of the expected flag, so the check passes only if
        // dateFromText writes it.
        bool seen = !recognised;
        QCOMPARE(exchange::dateFromText(typed, &seen), day);
        QCOMPARE(seen, recognised);
    }

    // Serial 1 is 1900-01-01 and 59 is 1900-02-28; 60 is 29 February 1900, a day that never was,
    // so it yields empty, and from 61 on the count skips it, giving 1900-03-01. A fraction of a
    // day is dropped: 45356.75 still gives 2024-03-05. 2958465 is the last serial accepted,
    // 9999-12-31.
    void serialDays_data() {
        QTest::addColumn<double>("serial");
        QTest::addColumn<QString>("day");
        QTest::newRow("1") << 1.0 << "1900-01-01";
        QTest::newRow("59") << 59.0 << "1900-02-28";
        QTest::newRow("61, after the day that never was") << 61.0 << "1900-03-01";
        QTest::newRow("45356") << 45356.0 << "2024-03-05";
        QTest::newRow("with a time of day") << 45356.75 << "2024-03-05";
        QTest::newRow("last") << 2958465.0 << "9999-12-31";
        QTest::newRow("60, 29 February 1900") << 60.0 << "";
        QTest::newRow("0") << 0.0 << "";
        QTest::newRow("negative") << -3.0 << "";
        QTest::newRow("beyond 9999") << 2958466.0 << "";
    }
    void serialDays() {
        QFETCH(double, serial);
        QFETCH(QString, day);
        QCOMPARE(exchange::dateFromSerial(serial), day);
    }

    // What each cell becomes in its field, or the reason it is refused.
    void storedValues_data() {
        QTest::addColumn<Cell>("cell");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("value");
        // A refused row expects this fragment in the refusal text and a null value.
        QTest::addColumn<QString>("refused"); // a piece of the reason; empty: stored
        // Kinds travel as int because the data column is int; storedValues turns them back into
        // db::FieldKind.
        const int t = int(db::FieldKind::Text), i = int(db::FieldKind::Integer);
        QTest::newRow("text trimmed") << typed("  张三 \u3000") << "姓名" << t << QVariant("张三") << "";
        QTest::newRow("blank is null") << typed(" \t ") << "姓名" << t << QVariant() << "";
        // A lone NUL counts as blank, but a NUL between other characters is kept as it is.
        QTest::newRow("a NUL alone is null") << typed(QString(QChar(0))) << "姓名" << t << QVariant() << "";
        QTest::newRow("a NUL inside stays") << typed(QString::fromUtf16(u"甲\0乙", 3)) << "姓名" << t
                                            << QVariant(QString::fromUtf16(u"甲\0乙", 3)) << "";
        QTest::newRow("date typed with slashes")
            << typed("1990/1/5") << "出生年月" << t << QVariant("1990-01-05") << "";
        QTest::newRow("date typed as 年月日")
            << typed("2024年3月5日") << "入本单位日期" << t << QVariant("2024-03-05") << "";
        QTest::newRow("date cell") << dated(Cell::Kind::Date, "2018-08-28") << "出生年月" << t
                                   << QVariant("2018-08-28") << "";
        QTest::newRow("date-time cell") << dated(Cell::Kind::DateTime, "2018-08-28 13:00:00") << "离职日期"
                                        << t << QVariant("2018-08-28") << "";
        QTest::newRow("serial number")
            << number(45356) << "合同终止日期" << t << QVariant("2024-03-05") << "";
        QTest::newRow("eight-digit number")
            << number(20240305) << "合同签定日期" << t << QVariant("2024-03-05") << "";
        // 20241340 as an eight-digit number would be month 13, day 40, so the cell is refused
        // rather than stored.
        QTest::newRow("eight digits, no such day")
            << number(20241340) << "出生年月" << t << QVariant() << "不是日期";
        QTest::newRow("no such day typed")
            << typed("2023-02-29") << "出生年月" << t << QVariant() << "不是有效的日期";
        QTest::newRow("a time in a date field")
            << dated(Cell::Kind::Time, "08:30:00") << "出生年月" << t << QVariant() << "不是日期";
        // Date conversion applies to date fields only: words there stay as typed, and a date form
        // in 特长 stays unchanged.
        QTest::newRow("words in a date field stay")
            << typed("不详") << "出生年月" << t << QVariant("不详") << "";
        QTest::newRow("a date form in a text field stays")
            << typed("2024/3/5") << "特长" << t << QVariant("2024/3/5") << "";
        QTest::newRow("ID as text") << typed("11010519900101123X") << "身份证号" << t
                                    << QVariant("11010519900101123X") << "";
        // A 15-digit ID given as a number comes back as its digits; at 18 digits the reason says
        // everything past the fifteenth digit is lost, so the cell is refused.
        QTest::newRow("old 15-digit ID as number")
            << number(110105900101123.0) << "身份证号" << t << QVariant("110105900101123") << "";
        QTest::newRow("18-digit ID as number")
            << number(110105199001011234.0) << "身份证号" << t << QVariant() << "15 位以后的数字已经丢失";
        // "1.10105E+17" is how a long number looks once a spreadsheet shows it; it is refused
        // whether the e is upper or lower case and with a leading space.
        QTest::newRow("ID as the shown number")
            << typed("1.10105E+17") << "身份证号" << t << QVariant() << "已经丢失";
        QTest::newRow("ID as the shown number, lower e")
            << typed(" 1.10105e17") << "身份证号" << t << QVariant() << "已经丢失";
        QTest::newRow("card number as number")
            << number(6222020200112233445.0) << "银行卡号" << t << QVariant() << "已经丢失";
        // A 16-digit number is refused even in a text field with no rule of its own, while the
        // 11-digit phone number below is kept.
        QTest::newRow("long number in any text field")
            << number(1234567890123456.0) << "社保号" << t << QVariant() << "已经丢失";
        QTest::newRow("phone as number")
            << number(13800138000.0) << "电话" << t << QVariant("13800138000") << "";
        // Gender words and letters in either case map to 男 or 女 only in 性别; the same "M" in 血型
        // stays "M".
        QTest::newRow("男") << typed("男") << "性别" << t << QVariant("男") << "";
        QTest::newRow("M") << typed("M") << "性别" << t << QVariant("男") << "";
        QTest::newRow("f") << typed(" f ") << "性别" << t << QVariant("女") << "";
        QTest::newRow("女性") << typed("女性") << "性别" << t << QVariant("女") << "";
        QTest::newRow("Female") << typed("Female") << "性别" << t << QVariant("女") << "";
        QTest::newRow("M elsewhere stays") << typed("M") << "血型" << t << QVariant("M") << "";
        // An integer field trims the text and stores " 2 " as qint64 2; text that is not a whole
        // number is refused.
        QTest::newRow("whole number") << typed(" 2 ") << "职位类别" << i << QVariant(qint64(2)) << "";
        QTest::newRow("not a whole number") << typed("在职") << "职位类别" << i << QVariant() << "不是整数";
        // An error cell is refused with its own error text, such as #N/A, in the reason.
        QTest::newRow("error cell") << dated(Cell::Kind::Error, "#N/A") << "姓名" << t << QVariant()
                                    << "#N/A";
        QTest::newRow("photo") << typed("a.jpg") << "照片" << int(db::FieldKind::Image) << QVariant()
                               << "照片";
    }
    void storedValues() {
        QFETCH(Cell, cell);
        QFETCH(QString, field);
        QFETCH(int, kind);
        QFETCH(QVariant, value);
        QFETCH(QString, refused);
        const StoredValue v = exchange::storedValue(cell, field, db::FieldKind(kind));
        // Without a refusal, the value must match exactly, type included.
        if (refused.isEmpty()) {
            QVERIFY2(v.refusal.isEmpty(), qPrintable(v.refusal));
            QCOMPARE(v.value, value);
        } else {
            QVERIFY2(v.refusal.contains(refused), qPrintable(v.refusal));
            QVERIFY(v.value.isNull());
        }
    }

    // Confirmed columns come back for the same titles, in any order and spelling, from the file.
    void memory() {
        // Titles are remembered as a set with duplicates, and recall matches the same set in any
        // order and normalised spelling. The fields come back in the order the titles are given:
        // the first 备注 gets 备注说明 and the second 特长, and an empty field stays a confirmed "no
        // field". The inner block ends the first instance, so the second reads only what the file
        // holds.
        QTemporaryDir dir;
        const QString file = dir.filePath("columns.json");
        {
            exchange::ColumnMemory m(file);
            QVERIFY(m.recall({"工号", "姓名"}).isEmpty());
            m.remember({"工号", "姓名", "备注", "备注"}, {"员工编号", "", "备注说明", "特长"});
            m.remember({"甲"}, {"姓名"});
        }
        exchange::ColumnMemory m(file);
        QCOMPARE(m.recall({"工号", "姓名", "备注", "备注"}),
                 (QStringList{"员工编号", "", "备注说明", "特长"}));
        QCOMPARE(m.recall({"备注", " 姓名：", "工号", "备注"}),
                 (QStringList{"备注说明", "", "员工编号", "特长"}));
        QCOMPARE(m.recall({"甲"}), QStringList{"姓名"});
        // A subset or superset of the titles is a different set and recalls nothing.
        QVERIFY(m.recall({"工号", "姓名", "备注"}).isEmpty()); // another set of titles
        QVERIFY(m.recall({"工号", "姓名"}).isEmpty());

        // A damaged file costs the remembered columns only; the next one is written whole.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"maps\": [ broken");
        f.close();
        exchange::ColumnMemory broken(file);
        QVERIFY(broken.recall({"甲"}).isEmpty());
        broken.remember({"乙"}, {"姓名"});
        QCOMPARE(exchange::ColumnMemory(file).recall({"乙"}), QStringList{"姓名"});
    }

    void memoryNotWritable() {
        // A file where the folder should be: no folder can be made there, not even by root.
        QTemporaryDir dir;
        // A plain file named data takes the folder's path, so remember cannot make the folder and
        // throws text::FileError.
        QFile blocker(dir.filePath("data"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        exchange::ColumnMemory m(dir.filePath("data/columns.json"));
        QVERIFY_THROWS_EXCEPTION(text::FileError, m.remember({"甲"}, {"姓名"}));
    }
};

// Runs without a GUI application, because none of these tests builds a widget.
QTEST_GUILESS_MAIN(TestColumnRules)
#include "tst_columnrules.moc"
