// The statements the program writes, as the database server gets them. Runs without a server.
#include "platform/db/pgdialect.h"

#include <QtTest>

using namespace db::pg;

class PgDialectTest : public QObject {
    Q_OBJECT
    const QHash<QString, QString> names{{"filedata", "FileData"}, {"work", "Work"},      {"员工编号", "员工编号"},
                                        {"姓名", "姓名"},         {"count", "Count"},    {"email", "EMail"},
                                        {"rowid", "rowid"},       {"在职类别", "在职类别"}};

private slots:
    void translates_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("names in any case, parameters numbered once per name")
            << "select EMAIL from filedata where 员工编号=:BH and rowid<>:RID and 姓名 = :BH"
            << "select \"EMail\" from \"FileData\" where \"员工编号\"=$1 and \"rowid\"<>$2 and \"姓名\" = $1";
        QTest::newRow("a function named like a table stays a function")
            << "select count(*) from Count" << "select count(*) from \"Count\"";
        QTest::newRow("ifnull") << "where ifnull(在职类别, '') = ''" << "where coalesce(\"在职类别\", '') = ''";
        QTest::newRow("the kinds of a CAST")
            << "select CAST(substr(姓名, 1, 4) AS INTEGER), cast(x as Real) AS Text"
            << "select CAST(substr(\"姓名\", 1, 4) AS bigint), cast(x as double precision) AS \"Text\"";
        QTest::newRow("char of code points")
            << "select 'a' || char(13, 10) || CAST(1 AS char(3))" << "select 'a' || hr_char(13, 10) || CAST(1 AS char(3))";
        QTest::newRow("GBK order of a name")
            << "select * from FileData b ORDER BY b.\"姓名\" COLLATE GBK DESC"
            << "select * from \"FileData\" b ORDER BY gbk_order(b.\"姓名\") DESC NULLS LAST";
        QTest::newRow("GBK order of an expression")
            << "order by lower(姓名) collate gbk, 员工编号"
            << "order by gbk_order(lower(\"姓名\")) NULLS FIRST, \"员工编号\" NULLS FIRST";
        // Nulls where the embedded engine puts them: first going up, last going down.
        QTest::newRow("order: each term its nulls, the row key none")
            << "select 姓名 from FileData order by 姓名 desc, rowid asc limit 5"
            << "select \"姓名\" from \"FileData\" order by \"姓名\" desc NULLS LAST, \"rowid\" asc limit 5";
        // The row key is never null: it stays as written, so the server can follow its index.
        QTest::newRow("order: the row key, bare and qualified")
            << "select * from Work w order by w.rowid desc, rowid, w.rowid + 1"
            << "select * from \"Work\" w order by w.\"rowid\" desc, \"rowid\", w.\"rowid\" + 1 NULLS FIRST";
        QTest::newRow("order: nulls already placed are left alone")
            << "order by 姓名 nulls last, 员工编号 DESC NULLS FIRST"
            << "order by \"姓名\" nulls last, \"员工编号\" DESC NULLS FIRST";
        QTest::newRow("order: commas inside a term, a list in a subquery and in a window")
            << "select * from (select coalesce(姓名, 'x', 员工编号) n from Work order by 1 desc) where n in "
               "(select rank() over (partition by 员工编号 order by 姓名 desc) from Work)"
            << "select * from (select coalesce(\"姓名\", 'x', \"员工编号\") n from \"Work\" order by 1 desc NULLS LAST) "
               "AS hr_sub1 where n in (select rank() over (partition by \"员工编号\" order by \"姓名\" desc NULLS LAST) "
               "from \"Work\")";
        QTest::newRow("order: a CASE term, and the end of the text")
            << "order by case when 姓名 is null then 1 else 0 end desc\n  -- last\n"
            << "order by case when \"姓名\" is null then 1 else 0 end desc NULLS LAST";
        QTest::newRow("literals and quoted words are left alone")
            << "select 'filedata :BH ifnull(' , \"work\" from [work]"
            << "select 'filedata :BH ifnull(' , \"Work\" from \"Work\"";
        QTest::newRow("blob literal") << "values (x'424d00')" << "values ('\\x424d00'::bytea)";
        QTest::newRow("an unnamed subquery gets a name")
            << "SELECT count(*) FROM (\nselect * from Work\n)" << "SELECT count(*) FROM (\nselect * from \"Work\"\n) AS hr_sub1";
        QTest::newRow("a named subquery keeps its name")
            << "select x.n from (select 1 as n) x" << "select x.n from (select 1 as n) x";
        QTest::newRow("an alias keeps its letter case") << "select 1 AS Total" << "select 1 AS \"Total\"";
        QTest::newRow("IS between values")
            << "on (A.学历 IS C.学历) and a.x is not b.x and y is null and z is not null"
            << "on (A.学历 IS NOT DISTINCT FROM C.学历) and a.x IS DISTINCT FROM b.x and y is null and z is not null";
        QTest::newRow("the engine's lock words") << "BEGIN IMMEDIATE" << "BEGIN";
        QTest::newRow("insert returns the new key")
            << "insert into Work (员工编号) values (?)" << "insert into \"Work\" (\"员工编号\") values ($1) RETURNING \"rowid\"";
        QTest::newRow("a new table: names as written, the program's kinds, the row key")
            << "CREATE TABLE AddBook (EMail TEXT, 备注 LONGTEXT, 照片 BLOB, n INTEGER, r REAL)"
            << "CREATE TABLE \"AddBook\" (\"EMail\" TEXT, \"备注\" longtext, \"照片\" bytea, \"n\" bigint, "
               "\"r\" double precision, \"rowid\" bigserial PRIMARY KEY)";
    }
    void translates() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        const Translation t = translate(sql, names);
        QCOMPARE(t.sql, expected);
        QVERIFY(!t.more);
    }

    void statementShape() {
        const Translation a = translate("select rowid AS __rowid__, * from Work;  -- done\n", names);
        QVERIFY(a.rows && a.star && !a.more && !a.insert);
        QCOMPARE(translate("select count(*) from Work", names).star, false);
        QCOMPARE(translate("select b.* from Work b", names).star, true);
        QVERIFY(translate("delete from Work; drop table Work", names).more);
        const Translation w = translate("with n(i) as (select 1) insert into Work (员工编号) select i from n", names);
        QVERIFY(w.insert && !w.rows);
        QVERIFY(translate("with n(i) as (select 1 union all select 2) select * from n", names).rows);
        QVERIFY(!translate("delete from Work where 姓名 = 'a; b'", names).more);
        QVERIFY(translate("PRAGMA journal_mode = DELETE", names).empty);
        QVERIFY(translate("drop table if exists \"x\"", names).catalogue);
        const Translation p = translate("insert into login values(:用户名, :密码, ?)", names);
        QCOMPARE(p.parameters, QStringList({":用户名", ":密码", QString()}));
        // numbered ones keep their numbers; a plain '?' after them takes the next
        const Translation q = translate("select ?2, ?1, ?2, ?", names);
        QCOMPARE(q.sql, QString("select $2, $1, $2, $3"));
        QCOMPARE(q.parameters, QStringList({"?1", "?2", QString()}));
        QCOMPARE(splitScript("select ?2; select ?").join('|'), QString("select ?2| select ?"));
    }

    void scriptsSplitOutsideQuotesAndBodies() {
        const QStringList parts = splitScript("create table a(x integer); insert into a values (';');\n"
                                              "create function f() returns int language sql as $$select 1; $$;  -- end\n");
        QCOMPARE(parts.size(), 3);
        QVERIFY(parts[1].contains("';'"));
        QVERIFY(parts[2].contains("$$select 1; $$"));
    }
};

QTEST_GUILESS_MAIN(PgDialectTest)
#include "tst_pgdialect.moc"
