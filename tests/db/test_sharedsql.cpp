// Statements written once for both engines: each runs on the embedded file and, as
// test_sharedsql_server, on the database server, and must give the same rows on both.
#include "dbengine.h"
#include "platform/db/dataset.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace db;

class SharedSqlTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Created anew in init and destroyed in cleanup, so each test function and each data row of
    // sameRowsOnBothEngines gets its own Database, with the People rows inserted by init.
    std::unique_ptr<Database> db;

    // The rows of a result: columns joined by ',', rows by ';', null as '-'.
    QString rows(const QString& sql) {
        // Steps the statement to its end and flattens the result into one string, so a data row
        // can state its whole expected result. For example, the rows (1,a) and (5,null) give
        // "1,a;5,-". A null and the text "-" look the same here.
        auto st = db->prepare(sql);
        QStringList out;
        while (st->step()) {
            QStringList row;
            for (int i = 0; i < st->columnCount(); ++i) {
                const QVariant v = st->value(i);
                row << (v.isNull() ? QStringLiteral("-") : v.toString());
            }
            out << row.join(QLatin1Char(','));
        }
        return out.join(QLatin1Char(';'));
    }

  private slots:
    // QtTest calls init before every data row as well, so the rows below are inserted again for
    // each statement.
    void init() {
        db = std::make_unique<Database>();
        testing::openEmptyDatabase(*db, dir.filePath("t.db"));
        // "end" is a column named like a keyword; 蔡 comes before 丁 in GBK, after it in Unicode.
        db->exec(QStringLiteral("CREATE TABLE People (no TEXT, 姓名 TEXT, \"end\" INTEGER, 备注 LONGTEXT)"));
        // Row 3 has a null name and memo, and row 4 has a Latin name and a null "end". Rows 1 and
        // 5 share the name 丁, so sorts on the name need the tie-break on no.
        const QList<QVariantList> people{{"1", "丁", 3, "a"},
                                         {"2", "蔡", 1, "b"},
                                         {"3", QVariant(), 2, QVariant()},
                                         {"4", "Ann", QVariant(), "c"},
                                         {"5", "丁", 5, "d"}};
        for (const QVariantList& p : people)
            db->exec(QStringLiteral(
                         "insert into People (no, 姓名, \"end\", 备注) values (:no, :name, :end, :memo)"),
                     {{"no", p[0]}, {"name", p[1]}, {"end", p[2]}, {"memo", p[3]}});
    }
    void cleanup() { db.reset(); }

    void sameRowsOnBothEngines_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // Traced: the null name (3) comes first, then Ann (4), then 蔡 (2), then the two 丁 rows
        // broken by no (1, 5).
        QTest::newRow("GBK order going up, nulls first")
            << "select no from People order by gbk_order(姓名) ASC NULLS FIRST, no"
            << "3;4;2;1;5";
        // The reverse of the order above with the null moved to the end; Ann still sits between 蔡
        // and the null.
        QTest::newRow("GBK order going down, nulls last")
            << "select no from People order by gbk_order(姓名) DESC NULLS LAST, no"
            << "1;5;2;4;3";
        // For rows 1 to 5, "end" is 3, 1, 2, null, 5. Nulls first gives 4, then 2 (1), 3 (2), 1
        // (3), 5 (5).
        QTest::newRow("GBK order of a number is its value")
            << "select no from People order by gbk_order(\"end\") NULLS FIRST"
            << "4;2;3;1;5";
        // Only 蔡 and Ann sort before 丁. Row 3's null name makes the comparison unknown, so that
        // row drops out.
        QTest::newRow("GBK order in a comparison, a name in brackets")
            << "select no from People where gbk_order(姓名) < gbk_order(('丁')) order by no"
            << "2;4";
        // count(*) is 5. max(no) over the 丁 rows "1" and "5" compares text and gives "5".
        QTest::newRow("sub-queries after a comma, with names")
            << "select a.n, b.top from (select count(*) AS n from People) AS a, "
               "(select max(no) AS top from People where 姓名 = '丁') AS b"
            << "5,5";
        // Only rows 1 and 5 have "end" above 2, so the join on no keeps 2 rows.
        QTest::newRow("a sub-query joined with USING")
            << "select count(*) from People JOIN (select no from People where \"end\" > 2) AS late USING (no)"
            << "2";
        // Row 4's null "end" makes the WHEN unknown, so it falls to ELSE, like rows 2 and 3.
        QTest::newRow("a column named like a keyword inside CASE … END")
            << "select no, CASE WHEN \"end\" > 2 THEN 'late' ELSE 'early' END from People order by no"
            << "1,late;2,early;3,early;4,early;5,late";
        QTest::newRow("a number as text") << "select CAST(\"end\" AS TEXT) || '天' from People where no = '2'"
                                          << "1天";
        // In the self-join, the two 丁 rows match each other and themselves (4), and 蔡, Ann and the
        // null each match themselves (3), giving 7. Plain = would drop the null pair and give 6.
        QTest::newRow("equality that takes null for a value")
            << "select count(*) from People a JOIN People b ON a.姓名 IS NOT DISTINCT FROM b.姓名"
            << "7";
        // Two rows have "end" above 2, so 2026 − 2 = 2024.
        QTest::newRow("a comparison counted as 1 or 0")
            << "select 2026 - sum(CASE WHEN \"end\" > 2 THEN 1 ELSE 0 END) from People"
            << "2024";
        // The doubled quote is one quote inside the literal. Row 3's null name falls back to it.
        QTest::newRow("coalesce and a parameter-free literal with quotes")
            << "select coalesce(姓名, 'it''s empty') from People where no = '3'"
            << "it's empty";
    }
    void sameRowsOnBothEngines() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(rows(sql), expected);
    }

    // A table made from a select: its rows, and a memo column stays a memo.
    void tableFromSelect() {
        // exec is expected to report the 2 rows copied (rows 1 and 5). The scalar sub-query puts
        // the full count of 5 on each.
        QCOMPARE(db->exec(QStringLiteral(
                     "CREATE TABLE Late AS SELECT no, 备注, (select count(*) from People) AS total "
                     "FROM People WHERE \"end\" > 2")),
                 2);
        QCOMPARE(rows(QStringLiteral("select no, 备注, total from Late order by no")),
                 QString("1,a,5;5,d,5"));
        // Opening the table reads back the kinds of its fields. The 备注 column, made as LONGTEXT,
        // must come back as a memo, and the count must come back as an integer.
        Table late(db.get(), QStringLiteral("Late"));
        late.open();
        QCOMPARE(late.fieldByName(QStringLiteral("备注")).kind(), FieldKind::Memo);
        QCOMPARE(late.fieldByName(QStringLiteral("total")).kind(), FieldKind::Integer);
    }
};

QTEST_GUILESS_MAIN(SharedSqlTest)
#include "test_sharedsql.moc"
