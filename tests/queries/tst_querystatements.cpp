// What the universal query and the statistics send to the database, without a window.
#include "dbengine.h"
#include "platform/db/dataset.h"
#include "queries/querystatements.h"
#include "queries/statistics.h"
#include "store/schema.h"

#include <QTemporaryDir>
#include <QtTest>

using queries::Family;
using queries::QueryInput;

namespace {
// Fills only the first condition of a default-constructed QueryInput, so the relations and the
// second and third conditions keep their defaults and the statement holds a single comparison.
QueryInput one(const QString& field, const QString& op, const QString& value) {
    QueryInput in;
    in.c1 = {field, op, value};
    return in;
}
} // namespace

// Each test gets a fresh database with the schema, made in init and dropped in cleanup. The tests
// drive the free functions in queries directly: statement building and its refusals, running and
// counting, the statistics table and its chart data.
class QueryStatementsTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Created anew in init on the same t.db path and reset in cleanup, so no connection outlives
    // its test.
    std::unique_ptr<db::Database> db;

    // Inserts through named bind parameters. The defaulted QVariants are null, which the tests use
    // for a value never filled; an empty string stands for a filled but blank value.
    void addEmployee(const QString& no, const QString& name, const QString& sex, const QVariant& dept,
                     const QVariant& degree = {}, const QVariant& born = {}, const QVariant& kind = {}) {
        db->exec(
            QStringLiteral("insert into FileData (员工编号, 姓名, 性别, 隶属部门, 学历, 出生年月, 职位类别) "
                           "values (:n, :m, :s, :d, :x, :b, :k)"),
            {{"n", no}, {"m", name}, {"s", sex}, {"d", dept}, {"x", degree}, {"b", born}, {"k", kind}});
    }
    // Employee numbers the statement finds, sorted.
    QStringList found(Family family, const QueryInput& in, const QDate& today = QDate(2024, 6, 15)) {
        // The day is fixed at 2024-06-15 by default, so ages are computed against a known date
        // rather than the run date.
        db::Query q(db.get());
        queries::runQuery(q, queries::queryStatement(*db, family, in, today));
        QStringList out;
        // Reads the result from first to eof. Sorting makes the comparison independent of the
        // order the engine returns rows in.
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName(QStringLiteral("员工编号")).asString();
        out.sort();
        return out;
    }
    // Count is sorted by gbk_order of department, then item, with nulls first. The five columns
    // come back as raw QVariants, so a null count stays null instead of turning into 0.
    QList<QVariantList> countRows() {
        db::Query q(db.get());
        q.setSql(QStringLiteral("select 隶属部门, 项目, 男, 女, 合计 from Count order by gbk_order(隶属部门) "
                                "NULLS FIRST, gbk_order(项目) NULLS FIRST"));
        q.open();
        QList<QVariantList> rows;
        for (q.first(); !q.eof(); q.next()) {
            QVariantList r;
            // The five columns are taken by position, in the order of the select list.
            for (int i = 0; i < 5; ++i)
                r << q.field(i).value();
            rows << r;
        }
        return rows;
    }

  private slots:
    // createSchema supplies FileData and the other tables the statements and statistics read.
    void init() {
        db = std::make_unique<db::Database>();
        testing::openEmptyDatabase(*db, dir.filePath("t.db"));
        store::createSchema(*db);
    }
    // Closes the connection so the next init opens the file anew.
    void cleanup() { db.reset(); }

    // Each row holds a family number, three conditions as field/op/value and two relations. The
    // expected statement has two parts: the select head naming the family's table, then the where
    // text.
    void statementShapes_data() {
        QTest::addColumn<int>("family");
        QTest::addColumn<QStringList>("c1");
        QTest::addColumn<QString>("rel1");
        QTest::addColumn<QStringList>("c2");
        QTest::addColumn<QString>("rel2");
        QTest::addColumn<QStringList>("c3");
        QTest::addColumn<QStringList>("statement");
        // An unused condition row.
        const QStringList none{"", "", ""};
        QTest::newRow("one") << 0 << QStringList{"姓名", "=", "张三"} << "" << none << "" << none
                             << QStringList{"select * from filedata where", "\"姓名\" = '张三'"};
        // The first comparison has a space after its operator and later ones do not, as in `"姓名" =
        // '张三' Or "性别" ='男'`; the comparison is exact text.
        QTest::newRow("two") << 0 << QStringList{"姓名", "=", "张三"} << "Or"
                             << QStringList{"性别", "=", "男"} << "" << none
                             << QStringList{"select * from filedata where",
                                            "\"姓名\" = '张三' Or \"性别\" ='男'"};
        // Family 1 reads from Work. With relation2 given, the third condition is joined by And.
        QTest::newRow("three")
            << 1 << QStringList{"级别", "<>", "A"} << "Or" << QStringList{"员工编号", ">", "E1"} << "And"
            << QStringList{"结束时间", "<", "2020-01-01"}
            << QStringList{"select * from Work where",
                           "\"级别\" <> 'A' Or \"员工编号\" >'E1' And \"结束时间\" < '2020-01-01'"};
        // With relation1 empty, the second condition is dropped whatever it holds, and the third
        // is joined directly by relation2.
        QTest::newRow("relation 2 without relation 1")
            << 7 << QStringList{"调动类型", "=", "升"} << "" << QStringList{"原职务", "=", "ignored"} << "And"
            << QStringList{"新职务", "<>", "经理"}
            << QStringList{"select * from changes where", "\"调动类型\" = '升' And \"新职务\" <> '经理'"};
        // A quote in the value is doubled: O'Neil becomes 'O''Neil'. Family 2 reads from Society.
        QTest::newRow("quote doubled, letter case of the field")
            << 2 << QStringList{"成员姓名", "=", "O'Neil"} << "" << none << "" << none
            << QStringList{"select * from Society where", "\"成员姓名\" = 'O''Neil'"};
        // A field typed in another letter case is written in the column's own case, nodeid.
        QTest::newRow("typed field of another letter case")
            << 0 << QStringList{"NODEID", "=", "x"} << "" << none << "" << none
            << QStringList{"select * from filedata where", "\"nodeid\" = 'x'"};
    }
    void statementShapes() {
        QFETCH(int, family);
        QFETCH(QStringList, c1);
        QFETCH(QString, rel1);
        QFETCH(QStringList, c2);
        QFETCH(QString, rel2);
        QFETCH(QStringList, c3);
        QFETCH(QStringList, statement);
        QueryInput in;
        in.c1 = {c1[0], c1[1], c1[2]};
        in.c2 = {c2[0], c2[1], c2[2]};
        in.c3 = {c3[0], c3[1], c3[2]};
        in.relation1 = rel1;
        in.relation2 = rel2;
        // The third row counts as shown only when a second relation is given, which is what makes
        // its condition part of the statement.
        in.relation2Shown = !rel2.isEmpty();
        QCOMPARE(queries::queryStatement(*db, Family(family), in), statement);
    }

    // Fields, operators and relations outside what the boxes allow never reach the engine.
    void refusedInput_data() {
        // The message is the exact text of the SqlError. The rows cover fields outside the list,
        // an empty field, SQL typed into a field, operators other than the four of the boxes,
        // relation text other than And or Or, and an age that is not an integer.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("relation");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown field") << "工资"
                                       << "="
                                       << ""
                                       << "第1行：没有“工资”这一项，请从查询条件的列表中选择。";
        QTest::newRow("empty field") << ""
                                     << "="
                                     << ""
                                     << "第1行没有选择查询条件，请从查询条件的列表中选择。";
        QTest::newRow("SQL in the field") << "1=1 or 姓名"
                                          << "="
                                          << ""
                                          << "第1行：没有“1=1 or 姓名”这一项，请从查询条件的列表中选择。";
        QTest::newRow("quoted identifier trick")
            << "姓名\" = '' or \"姓名"
            << "="
            << ""
            << "第1行：没有“姓名\" = '' or \"姓名”这一项，请从查询条件的列表中选择。";
        QTest::newRow("no operator chosen") << "姓名"
                                            << ""
                                            << ""
                                            << "第1行的匹配条件“”无效，请从列表中选择";
        QTest::newRow("typed operator") << "姓名"
                                        << "like"
                                        << ""
                                        << "第1行的匹配条件“like”无效，请从列表中选择";
        QTest::newRow("operator with more") << "姓名"
                                            << "= '' or 1=1 --"
                                            << ""
                                            << "第1行的匹配条件“= '' or 1=1 --”无效，请从列表中选择";
        QTest::newRow("relation") << "姓名"
                                  << "="
                                  << "Or 1=1 Or"
                                  << "联接关系“Or 1=1 Or”无效，请从列表中选择";
        QTest::newRow("age not a number") << "年龄"
                                          << ">"
                                          << ""
                                          << "年龄“3x”不是整数";
    }
    // The refusal names the row the clerk has to mend.
    void refusedOperatorNamesItsRow() {
        // The bad operator "~" sits in row 2 or row 3 only, and the message must name that row.
        // For row 3, relation2Shown is set so that the third row is checked at all.
        for (int row : {2, 3}) {
            QueryInput in = one("姓名", "=", "v");
            in.relation1 = "And";
            in.c2 = {"姓名", row == 2 ? "~" : "=", "v"};
            if (row == 3) {
                in.relation2 = "Or";
                in.relation2Shown = true;
                in.c3 = {"姓名", "~", "v"};
            }
            // QFAIL is reached only if the statement comes back instead of throwing db::SqlError.
            try {
                queries::queryStatement(*db, Family::Basic, in);
                QFAIL("no refusal");
            } catch (const db::SqlError& e) {
                // This test reads text() while refusedInput reads what() decoded as UTF-8; both
                // must carry the same message.
                QCOMPARE(e.text(), QString("第%1行的匹配条件“~”无效，请从列表中选择").arg(row));
            }
        }
    }
    void refusedInput() {
        QFETCH(QString, field);
        QFETCH(QString, op);
        QFETCH(QString, relation);
        QFETCH(QString, message);
        // Only 年龄 gets the value "3x", so for every other row the fault lies in the field, the
        // operator or the relation and not in the value.
        QueryInput in = one(field, op, field == "年龄" ? "3x" : "v");
        // A relation row needs a valid second condition, so that the relation text alone is what
        // gets refused.
        if (!relation.isEmpty()) {
            in.relation1 = relation;
            in.c2 = {"姓名", "=", "v"};
        }
        try {
            queries::queryStatement(*db, Family::Basic, in);
            QFAIL("no refusal");
        } catch (const db::SqlError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
    }

    // Values are text, whatever they hold, and can only match or not.
    void valuesMatchAsText_data() {
        // The found column lists the expected employee numbers. % and _ act as no wildcards, a
        // quote matches literally, and the statement-like name finds only E3.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("O'Neil") << "O'Neil" << QStringList{"E2"};
        QTest::newRow("percent") << "%" << QStringList{};
        QTest::newRow("underscore") << "O_Neil" << QStringList{};
        QTest::newRow("statement end and comment") << "x'; delete from FileData; --" << QStringList{"E3"};
        // 100000 copies of one CJK character, which matches nobody.
        QTest::newRow("long") << QString(100000, QChar(0x5f20)) << QStringList{};
    }
    void valuesMatchAsText() {
        QFETCH(QString, value);
        QFETCH(QStringList, found);
        addEmployee("E1", "张三", "男", "财务部");
        addEmployee("E2", "O'Neil", "男", "财务部");
        addEmployee("E3", "x'; delete from FileData; --", "女", "财务部");
        // this-> is needed because the fetched local named found hides the member function.
        QCOMPARE(this->found(Family::Basic, one("姓名", "=", value)), found);
        // FileData still holds three rows after each search, so no value changed the table.
        QCOMPARE(db->scalar("select count(*) from FileData").toInt(), 3);
    }

    // And binds before Or: A Or B And C is A Or (B And C).
    void andBindsBeforeOr() {
        // Traced: 甲 Or (男 And 销售部). A matches on the name. B is a man but in 财务部, so it fails. BC
        // is a man in 销售部 and matches. N matches nothing.
        addEmployee("A", "甲", "女", "销售部");  // A only
        addEmployee("B", "乙", "男", "财务部");  // B only
        addEmployee("BC", "丙", "男", "销售部"); // B and C
        addEmployee("N", "丁", "女", "财务部");  // none
        QueryInput in = one("姓名", "=", "甲");
        in.relation1 = "Or";
        in.c2 = {"性别", "=", "男"};
        in.relation2 = "And";
        in.relation2Shown = true;
        in.c3 = {"隶属部门", "=", "销售部"};
        QCOMPARE(found(Family::Basic, in), (QStringList{"A", "BC"}));
    }

    // 年龄 is whole years from 出生年月 on the day; rows without a real date never match.
    void age_data() {
        // years is text, so the value is parsed by the statement code rather than by the test.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("years");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("= 30") << "="
                              << "30" << QStringList{"Y30a", "Y30b"};
        QTest::newRow("< 30") << "<"
                              << "30" << QStringList{"Y29"};
        // " 29" with a leading space is still read as 29. Y9x, at 100, is also older.
        QTest::newRow("> 29") << ">"
                              << " 29" << QStringList{"Y30a", "Y30b", "Y9x"};
        // Rows without a real date are left out of <> as well; they are not counted as differing.
        QTest::newRow("<> 30") << "<>"
                               << "30" << QStringList{"Y29", "Y9x"};
    }
    void age() {
        QFETCH(QString, op);
        QFETCH(QString, years);
        QFETCH(QStringList, found);
        // On 2024-06-15: born 1994-06-15 makes 30 that day, and 1994-06-16 makes 29. Born
        // 1993-06-16 makes 30, since 31 comes a day later, and 1924-02-29 makes 100. bad, text and
        // none have no real date.
        addEmployee("Y30a", "a", "男", "d", {}, "1994-06-15"); // 30 on the day
        addEmployee("Y29", "b", "男", "d", {}, "1994-06-16");  // one day short of 30
        addEmployee("Y30b", "c", "男", "d", {}, "1993-06-16");
        addEmployee("Y9x", "d", "男", "d", {}, "1924-02-29"); // 100, a leap day
        addEmployee("bad", "e", "男", "d", {}, "1994-02-30");
        addEmployee("text", "f", "男", "d", {}, "一九九四年");
        addEmployee("none", "g", "男", "d");
        QCOMPARE(this->found(Family::Basic, one("年龄", op, years)), found);
    }

    // Only a real yyyy-MM-dd day has an age: leap days in leap years only, no 31st of a 30-day month,
    // nothing around or after the ten characters.
    void ageNeedsARealDay_data() {
        // A birth counts only when the whole text is a ten-character yyyy-MM-dd that names a real
        // calendar day.
        QTest::addColumn<QString>("birth");
        QTest::addColumn<bool>("hasAge");
        QTest::newRow("leap day of a leap century") << "2000-02-29" << true;
        QTest::newRow("leap day of a common century") << "1900-02-29" << false;
        QTest::newRow("leap day of a leap year") << "1996-02-29" << true;
        QTest::newRow("leap day of a common year") << "1997-02-29" << false;
        QTest::newRow("31st of a long month") << "1990-12-31" << true;
        QTest::newRow("31st of a short month") << "1990-04-31" << false;
        QTest::newRow("month 13") << "1990-13-01" << false;
        QTest::newRow("day 0") << "1990-01-00" << false;
        QTest::newRow("a time of day after it") << "1990-01-01 08:00" << false;
        QTest::newRow("digits only") << "19900101xx" << false;
        QTest::newRow("a sign inside") << "1990-+1-01" << false;
        QTest::newRow("no leading zero") << "1990-1-011" << false;
    }
    void ageNeedsARealDay() {
        QFETCH(QString, birth);
        QFETCH(bool, hasAge);
        addEmployee("B", "a", "男", "d", {}, birth);
        // Age > -1 holds for any real birth date, so finding B means B has an age.
        QCOMPARE(found(Family::Basic, one("年龄", ">", "-1")), hasAge ? QStringList{"B"} : QStringList{});
    }

    // A number against a numeric column compares as a number; text columns compare as text.
    void comparisonFollowsColumnType() {
        // Traced: 职位类别 2 and 10 against 9 as numbers finds only E10. 员工编号 as text has "E2" >
        // "E10", because '2' > '1'. The birth date 2001-01-02 sorts before 2010-02-01 as text, and
        // 2010-11-01 does not.
        addEmployee("E2", "a", "男", "d", {}, "2001-01-02", 2);
        addEmployee("E10", "b", "男", "d", {}, "2010-11-01", 10);
        QCOMPARE(found(Family::Basic, one("职位类别", ">", "9")), QStringList{"E10"});
        QCOMPARE(found(Family::Basic, one("员工编号", ">", "E10")), QStringList{"E2"});
        QCOMPARE(found(Family::Basic, one("出生年月", "<", "2010-02-01")), QStringList{"E2"});
    }

    void operatorsOfTheBoxes() {
        // Combo indexes map to operators, and -1 (nothing chosen) gives an empty string.
        QCOMPARE(queries::matchOperator(0), QString("="));
        QCOMPARE(queries::matchOperator(1), QString("<"));
        QCOMPARE(queries::matchOperator(2), QString(">"));
        QCOMPARE(queries::matchOperator(3), QString("<>"));
        QCOMPARE(queries::matchOperator(-1), QString());
        QCOMPARE(queries::relationOperator(0), QString("And"));
        QCOMPARE(queries::relationOperator(1), QString("Or"));
        QCOMPARE(queries::relationOperator(-1), QString());
        // Only the exact shapes shown give an operator: a leading operator with a braced label, or
        // one padded by spaces. "< {小于" and like both give an empty string.
        QCOMPARE(queries::matchOperatorForText("<>{不等于}"), QString("<>"));
        QCOMPARE(queries::matchOperatorForText(" <> "), QString("<>"));
        QCOMPARE(queries::matchOperatorForText("< {小于"), QString());
        QCOMPARE(queries::matchOperatorForText("like"), QString());
    }

    void resultLine() {
        // The Prize line starts with a space and the Basic line does not; the count is written in
        // single quotes.
        QCOMPARE(queries::resultLine(Family::Basic, 12), QString("查询结果：符合条件的记录有 '12'条"));
        QCOMPARE(queries::resultLine(Family::Prize, 0), QString(" 查询结果：符合条件的记录有 '0'条"));
    }

    void matchingRowsCountsTheStatement() {
        // i%2 puts 女 at 0, 2 and 4, which makes three women out of five.
        for (int i = 0; i < 5; ++i)
            addEmployee(QString("E%1").arg(i), "n", i % 2 ? "男" : "女", "d");
        db::Query q(db.get());
        // The query is opened live, and matchingRows must agree with recordCount on it.
        q.setRequestLive(true);
        queries::runQuery(q, queries::queryStatement(*db, Family::Basic, one("性别", "=", "女")));
        QCOMPARE(queries::matchingRows(q), 3);
        QCOMPARE(q.recordCount(), 3);
    }

    // Three men and two women with 本科 in 财务部, others elsewhere; only women, no sex, no value and an
    // empty one too. Never filled and empty are groups of their own, each written with its label.
    void statistics() {
        // Traced: 财务部 本科 has 3 men and 2 women. 销售部 大专 has S1 and S2, plus S3 with an empty sex,
        // which adds to the total only: null/2/3. N1 and N2 have a null degree, giving （未填） 1/1/2.
        // B2's blank degree gives （空白）. N3's null department gives the department （未填）, and B1 is
        // blank in both.
        for (int i = 0; i < 3; ++i)
            addEmployee(QString("M%1").arg(i), "m", "男", "财务部", "本科");
        for (int i = 0; i < 2; ++i)
            addEmployee(QString("W%1").arg(i), "w", "女", "财务部", "本科");
        addEmployee("S1", "w", "女", "销售部", "大专");
        addEmployee("S2", "w", "女", "销售部", "大专");
        addEmployee("S3", "?", "", "销售部", "大专");
        addEmployee("N1", "m", "男", "销售部");
        addEmployee("N2", "w", "女", "销售部");
        addEmployee("N3", "m", "男", {}, "硕士");
        addEmployee("B1", "w", "女", "", "");
        addEmployee("B2", "w", "女", "销售部", "");
        queries::runStatistics(*db, "学历");
        const QVariant null;
        // A count of zero is stored as null. The labels are text, so their order follows gbk_order
        // and not the nulls-first rule.
        const QList<QVariantList> expected{
            {"（空白）", "（空白）", null, 1, 1}, {"（未填）", "硕士", 1, null, 1},
            {"财务部", "本科", 3, 2, 5},          {"销售部", "（空白）", null, 1, 1},
            {"销售部", "（未填）", 1, 1, 2},      {"销售部", "大专", null, 2, 3},
        };
        QCOMPARE(countRows(), expected);
        QCOMPARE(db->columnNames("Count"), (QStringList{"隶属部门", "项目", "男", "女", "合计"}));

        // The chart of the same run: bars of men, women and the rest per value, for each department.
        QStringList chart;
        // The chart has its departments in another order than Count: （未填） before （空白）. A count of
        // zero reads 0 there, and S3, with no sex, is in others.
        for (const queries::ChartDepartment& d : queries::statisticsChart(*db))
            for (const queries::ChartBar& b : d.bars)
                chart << QString("%1/%2/%3/%4/%5").arg(d.name, b.value).arg(b.men).arg(b.women).arg(b.others);
        QCOMPARE(chart, (QStringList{"（未填）/硕士/1/0/0", "（空白）/（空白）/0/1/0", "财务部/本科/3/2/0",
                                     "销售部/（未填）/1/1/0", "销售部/（空白）/0/1/0", "销售部/大专/0/2/1"}));

        // A numeric item: its values as text beside the label of the never filled.
        db->exec("update FileData set 职位类别 = 1 where 员工编号 like 'M%'");
        queries::runStatistics(*db, "职位类别");
        QStringList kinds;
        for (const QVariantList& r : countRows())
            if (r[0] == "财务部") kinds << QString("%1/%2").arg(r[1].toString(), r[4].toString());
        QCOMPARE(kinds, (QStringList{"1/3", "（未填）/2"}));
    }

    // A Count made before the labels (nulls and empty texts in it) still reads labelled in the chart,
    // in the same order.
    void statisticsChartOfAnUnlabelledCount() {
        // Count is built by hand, holding null and '' items and a null department, as no run of
        // runStatistics writes them.
        db->exec("drop table if exists Count");
        db->exec("create table Count (隶属部门 TEXT, 项目 TEXT, 男 INTEGER, 女 INTEGER, 合计 INTEGER)");
        db->exec("insert into Count values ('甲', '本科', 1, null, 1), ('甲', null, null, 2, 2), "
                 "('甲', '', 1, null, 1), (null, 'x', 1, null, 1)");
        QStringList chart;
        for (const queries::ChartDepartment& d : queries::statisticsChart(*db))
            for (const queries::ChartBar& b : d.bars)
                chart << d.name + "/" + b.value;
        // Expected order: the （未填） department first, then within 甲 the items （未填）, （空白）, 本科.
        QCOMPARE(chart, (QStringList{"（未填）/x", "甲/（未填）", "甲/（空白）", "甲/本科"}));
    }

    void statisticsChartBeforeAnyRun() {
        db->exec("drop table if exists Count");
        // With no Count table at all, the chart data is empty rather than an error.
        QVERIFY(queries::statisticsChart(*db).isEmpty());
    }

    // A mistyped item runs nothing and leaves the last result; a good one replaces it whole.
    void statisticsItemChecked() {
        addEmployee("M1", "m", "男", "财务部", "本科", {}, 0);
        queries::runStatistics(*db, "学历");
        // before holds the result of a good run. Each bad item must throw SqlError and leave those
        // rows unchanged.
        const auto before = countRows();
        for (const char* item : {"学 历", "学历,姓名", "x from FileData; drop table FileData; --", ""}) {
            QVERIFY_THROWS_EXCEPTION(db::SqlError, queries::runStatistics(*db, item));
            QCOMPARE(countRows(), before);
        }
        // A good item replaces every row. With 隶属部门 as the item, the department is its own value.
        queries::runStatistics(*db, "性别");
        QCOMPARE(countRows(), (QList<QVariantList>{{"财务部", "男", 1, QVariant(), 1}}));
        queries::runStatistics(*db, "隶属部门");
        QCOMPARE(countRows(), (QList<QVariantList>{{"财务部", "财务部", 1, QVariant(), 1}}));
    }

    // Two clerks run statistics at once, on two connections to one file or two sessions on the
    // server: each sees the figures of their own item, and one's run neither waits for the other's
    // open transaction nor touches the tables the other reads.
    void statisticsOfTwoSessionsApart() {
        for (int i = 0; i < 3; ++i)
            addEmployee(QString("M%1").arg(i), "m", "男", "财务部", "本科");
        addEmployee("W1", "w", "女", "销售部", "大专");
        db::Database other;
        // On a server, the PostgreSQL setting lock_timeout=3000 makes a lock that cannot be had
        // fail after three seconds instead of waiting.
        if (testing::onServer())
            // A wait that used to last for ever ends here (only an older build lacks a timeout of its own).
            other.openServer(testing::testServer() + " options='-c lock_timeout=3000'");
        else
            other.open(dir.filePath("t.db"));
        auto rowsOf = [](db::Database& d) {
            QStringList out;
            // Reads Count through the given connection, so each connection reads the Count its own
            // runs wrote.
            auto st = d.prepare(
                "select 隶属部门, 项目, 合计 from Count order by gbk_order(隶属部门), gbk_order(项目)");
            while (st->step())
                out << QString("%1/%2/%3").arg(st->textValue(0), st->textValue(1), st->textValue(2));
            return out;
        };
        const QStringList byDegree{"财务部/本科/3", "销售部/大专/1"};
        const QStringList bySex{"财务部/男/3", "销售部/女/1"};

        queries::runStatistics(*db, "学历");
        queries::runStatistics(other, "性别");
        QCOMPARE(rowsOf(*db), byDegree);
        QCOMPARE(rowsOf(other), bySex);

        // This clerk is in the middle of a save, having read their Count: the other's run goes ahead.
        db->begin();
        QCOMPARE(rowsOf(*db), byDegree);
        addEmployee("W2", "w", "女", "财务部", "本科");
        queries::runStatistics(other, "学历");
        QCOMPARE(rowsOf(other), byDegree);
        queries::runStatistics(*db, "性别");
        QCOMPARE(rowsOf(*db), (QStringList{"财务部/男/3", "财务部/女/1", "销售部/女/1"}));
        db->commit();
        // After the commit, the other connection's figures stay those of its last run; they are
        // not recomputed.
        QCOMPARE(rowsOf(other), byDegree);
        QCOMPARE(queries::statisticsChart(other).size(), 2);

        // The shared table of that name is nobody's statistics: left as it was.
        db::Database third;
        if (testing::onServer())
            third.openServer(testing::testServer());
        else
            third.open(dir.filePath("t.db"));
        // This connection ran nothing and reads zero rows from Count, so neither run wrote to the
        // table it sees.
        QCOMPARE(third.scalar("select count(*) from Count").toInt(), 0);
    }

    void itemAddedSecond() {
        // The new item goes in second place, or becomes the only item in an empty list; an empty
        // text is added like any other.
        QCOMPARE(queries::withItemAdded({"A", "B", "C"}, "new"), (QStringList{"A", "new", "B", "C"}));
        QCOMPARE(queries::withItemAdded({}, "new"), QStringList{"new"});
        QCOMPARE(queries::withItemAdded({"A"}, ""), (QStringList{"A", ""}));
    }
};

QTEST_GUILESS_MAIN(QueryStatementsTest)
#include "tst_querystatements.moc"
