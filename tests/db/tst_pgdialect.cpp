// The statements the program writes, as the database server gets them. Runs without a server.
#include "platform/db/pgdialect.h"

#include <QtTest>

using namespace db::pg;

class PgDialectTest : public QObject {
    Q_OBJECT
    const QHash<QString, QString> names{
        {"filedata", "FileData"}, {"work", "Work"},   {"员工编号", "员工编号"}, {"姓名", "姓名"},
        {"count", "Count"},       {"email", "EMail"}, {"rowid", "rowid"},       {"在职类别", "在职类别"}};

  private slots:
    // names maps a lower-cased name to its spelling on the server. A name is quoted only when that
    // spelling has capitals, so 员工编号 and rowid pass bare while EMAIL becomes "EMail". In the first
    // row, :BH appears twice and is $1 both times.
    void translates_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // Names made with capitals are quoted with them; the rest the server reads as written.
        QTest::newRow("names in any case, parameters numbered once per name")
            << "select EMAIL from filedata where 员工编号=:BH and rowid<>:RID and 姓名 = :BH"
            << "select \"EMail\" from \"FileData\" where 员工编号=$1 and rowid<>$2 and 姓名 = $1";
        // count followed by ( is a function call. The same word after from is the table and
        // becomes "Count".
        QTest::newRow("a function named like a table stays a function") << "select count(*) from Count"
                                                                        << "select count(*) from \"Count\"";
        // Work directly before its column list is still a table, and an insert gains RETURNING
        // "rowid".
        QTest::newRow("a table named before its column list")
            << "insert into Work(员工编号) select 1 where exists (select 1 from Count)"
            << "insert into \"Work\"(员工编号) select 1 where exists (select 1 from \"Count\") RETURNING "
               "\"rowid\"";
        // INTEGER becomes bigint and Real becomes double precision. Aliases with capitals are
        // quoted to keep their case.
        QTest::newRow("the kinds of a CAST")
            << "select CAST(substr(姓名, 1, 4) AS INTEGER), cast(x as Real) AS Text, (select 1 AS Total)"
            << "select CAST(substr(姓名, 1, 4) AS bigint), cast(x as double precision) AS \"Text\", (select "
               "1 AS \"Total\")";
        QTest::newRow("a column named like a keyword, and the keyword")
            << "select case when \"end\" > 1 then 'a' else 'b' END from Work"
            << "select case when \"end\" > 1 then 'a' else 'b' END from \"Work\"";
        // :: is the server's cast mark and is left alone, while :a becomes $1.
        QTest::newRow("the server's cast mark is no parameter") << "select 员工编号::text, :a from Work"
                                                                << "select 员工编号::text, $1 from \"Work\"";
        QTest::newRow("statements both engines read pass as written")
            << "select coalesce(a, 0), gbk_order(姓名) from (select 1 AS a) AS s, Work w where a IS NOT "
               "DISTINCT FROM "
               "w.x order by gbk_order(w.姓名) DESC NULLS LAST, w.rowid"
            << "select coalesce(a, 0), gbk_order(姓名) from (select 1 AS a) AS s, \"Work\" w where a IS NOT "
               "DISTINCT FROM "
               "w.x order by gbk_order(w.姓名) DESC NULLS LAST, w.rowid";
        // Text inside single quotes is untouched. A double-quoted or bracketed name is mapped like
        // a bare one, and both comments are dropped.
        QTest::newRow("literals, comments and quoted words")
            << "select 'filedata :BH ''ifnull(' , \"work\" from [work] -- :x\n/* ? */"
            << "select 'filedata :BH ''ifnull(' , \"Work\" from \"Work\"";
        // An embedded-engine blob literal becomes a server bytea literal of the same hex digits.
        QTest::newRow("blob literal") << "values (x'424d00')"
                                      << "values ('\\x424d00'::bytea)";
        QTest::newRow("an alias keeps its letter case") << "select 1 AS Total"
                                                        << "select 1 AS \"Total\"";
        QTest::newRow("insert returns the new key")
            << "insert into Work (员工编号) values (?)"
            << "insert into \"Work\" (员工编号) values ($1) RETURNING \"rowid\"";
        // Each column name is quoted as written, each kind is mapped, and a "rowid" bigserial key
        // is appended.
        QTest::newRow("a new table: names as written, the program's kinds, the row key")
            << "CREATE TABLE AddBook (EMail TEXT, 备注 LONGTEXT, 照片 BLOB, n INTEGER, r REAL, d NUMERIC(10, "
               "2))"
            << "CREATE TABLE \"AddBook\" (\"EMail\" TEXT, \"备注\" longtext, \"照片\" bytea, \"n\" bigint, "
               "\"r\" double precision, \"d\" numeric(10, 2), \"rowid\" bigserial PRIMARY KEY)";
        // With no column list there is nowhere to add a rowid. T2 is not in names, so it stays
        // bare.
        QTest::newRow("a new table from a select has no column list")
            << "create table if not exists T2 as select (select 1) AS n, 姓名 from Work"
            << "create table if not exists T2 as select (select 1) AS n, 姓名 from \"Work\"";
    }
    void translates() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        const Translation t = translate(sql, names);
        QCOMPARE(t.sql, expected);
        // Each input is one statement, so nothing is left over.
        QVERIFY(!t.more);
    }

    void statementShape() {
        // A trailing semicolon and comment do not make a second statement.
        const Translation a = translate("select rowid AS __rowid__, * from Work;  -- done\n", names);
        QVERIFY(a.rows && a.star && !a.more && !a.insert);
        // count(*) is not a select of all columns, but b.* is.
        QCOMPARE(translate("select count(*) from Work", names).star, false);
        QCOMPARE(translate("select b.* from Work b", names).star, true);
        // more is set once a second statement follows the first.
        QVERIFY(translate("delete from Work; drop table Work", names).more);
        const Translation w =
            translate("with n(i) as (select 1) insert into Work (员工编号) select i from n", names);
        // A WITH that ends in an insert counts as an insert, not as a statement returning rows.
        QVERIFY(w.insert && !w.rows);
        QVERIFY(translate("with n(i) as (select 1 union all select 2) select * from n", names).rows);
        // The semicolon here sits inside a literal.
        QVERIFY(!translate("delete from Work where 姓名 = 'a; b'", names).more);
        QVERIFY(translate("PRAGMA journal_mode = DELETE", names).empty);
        QVERIFY(translate("drop table if exists \"x\"", names).catalogue);
        const Translation p = translate("insert into login values(:用户名, :密码, ?)", names);
        // Named parameters keep their names in order, and a plain ? is listed as an empty string.
        QCOMPARE(p.parameters, QStringList({":用户名", ":密码", QString()}));
        // numbered ones keep their numbers; a plain '?' after them takes the next
        const Translation q = translate("select ?2, ?1, ?2, ?", names);
        QCOMPARE(q.sql, QString("select $2, $1, $2, $3"));
        QCOMPARE(q.parameters, QStringList({"?1", "?2", QString()}));
        // splitScript leaves parameter marks as written and keeps the space that follows each
        // semicolon.
        QCOMPARE(splitScript("select ?2; select ?").join('|'), QString("select ?2| select ?"));
    }

    // Splitting happens only at semicolons outside quotes and dollar-quoted bodies. The comment
    // after the last semicolon adds no part.
    void scriptsSplitOutsideQuotesAndBodies() {
        const QStringList parts =
            splitScript("create table a(x integer); insert into a values (';');\n"
                        "create function f() returns int language sql as $$select 1; $$;  -- end\n");
        QCOMPARE(parts.size(), 3);
        QVERIFY(parts[1].contains("';'"));
        QVERIFY(parts[2].contains("$$select 1; $$"));
    }
};

QTEST_GUILESS_MAIN(PgDialectTest)
#include "tst_pgdialect.moc"
