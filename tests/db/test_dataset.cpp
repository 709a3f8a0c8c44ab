#include "dbengine.h"
#include "platform/db/dataset.h"
#include "platform/db/pgengine.h"
#include "platform/text/gbkorder.h"
#include "store/schema.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace db;

class DatasetTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<Database> db;

    void addWork(const QString& no, const QString& unit) {
        db->exec(QStringLiteral("insert into Work (员工编号, 工作单位) values (:n, :u)"),
                 {{QStringLiteral("n"), no}, {QStringLiteral("u"), unit}});
    }
    int count(const QString& sql) { return int(db->scalar(sql).toLongLong()); }
    static QString workNo(int i) { return QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')); }
    void fillWork(int rows) {
        Transaction tx(*db);
        for (int i = 0; i < rows; ++i)
            addWork(workNo(i), "单位" + QString::number(i));
        tx.commit();
    }

    // A list as a grid holds it: live, read by windows of 600 rows.
    static void openLive(Query& t, const QString& sql) {
        t.setRequestLive(true);
        t.setSql(sql);
        t.setWindowRows(600);
        t.open();
    }

  private slots:
    void init() {
        db = std::make_unique<Database>();
        testing::openEmptyDatabase(*db, dir.filePath("t.db"));
        store::createSchema(*db);
    }
    void cleanup() { db.reset(); }

    void statesAndPostingOnScroll() {
        addWork("1", "甲");
        addWork("2", "乙");
        Table t(db.get(), "work");
        QCOMPARE(t.state(), DatasetState::Inactive);
        t.setIndexFieldNames("员工编号");
        t.open();
        QCOMPARE(t.state(), DatasetState::Browse);
        QVERIFY_THROWS_EXCEPTION(SqlError, t.fieldByName("工作单位").setValue("x"));
        t.edit();
        QCOMPARE(t.state(), DatasetState::Edit);
        t.fieldByName("工作单位").setAsString("丙");
        t.next(); // moving off a changed record posts it
        QCOMPARE(t.state(), DatasetState::Browse);
        QCOMPARE(t.fieldByName("员工编号").asString(), QString("2"));
        QCOMPARE(db->scalar("select 工作单位 from Work where 员工编号='1'").toString(), QString("丙"));
        t.edit();
        t.fieldByName("工作单位").setAsString("丁");
        t.cancel();
        QCOMPARE(t.fieldByName("工作单位").asString(), QString("乙"));
        t.next();
        QVERIFY(t.eof());
    }

    void untouchedAppendIsDroppedTouchedOneIsPosted() {
        addWork("1", "甲");
        Table t(db.get(), "Work");
        int newRecords = 0;
        t.onNewRecord = [&](Dataset& d) {
            ++newRecords;
            d.fieldByName("级别").setAsString("默认");
        };
        t.open();
        t.append();
        QCOMPARE(t.state(), DatasetState::Insert);
        QCOMPARE(t.loadedRowCount(), 2);
        t.first(); // only the new-record handler touched it: dropped
        QCOMPARE(t.recordCount(), 1);
        QCOMPARE(count("select count(*) from Work"), 1);
        t.append();
        t.fieldByName("员工编号").setAsString("2");
        t.first();
        QCOMPARE(count("select count(*) from Work"), 2);
        QCOMPARE(db->scalar("select 级别 from Work where 员工编号='2'").toString(), QString("默认"));
        QCOMPARE(newRecords, 2);
    }

    void liveQueryUpdatesInsertsAndDeletesByRowId() {
        addWork("7", "甲");
        addWork("7", "乙");
        addWork("8", "丙");
        Query q(db.get());
        q.setRequestLive(true);
        q.sql() << "select b.员工编号,b.工作单位 from work b"
                << "where b.员工编号 = :no";
        q.setParam("no", "7");
        q.open();
        QVERIFY(q.canModify());
        QCOMPARE(q.recordCount(), 2);
        q.last();
        q.edit();
        q.fieldByName("工作单位").setAsString("改");
        q.post();
        QCOMPARE(count("select count(*) from Work where 工作单位='改'"), 1);
        QCOMPARE(count("select count(*) from Work where 工作单位='甲'"), 1);
        q.append();
        q.fieldByName("员工编号").setAsString("7");
        q.fieldByName("工作单位").setAsString("新");
        q.post();
        QCOMPARE(q.recordCount(), 3); // the appended row stays in the result
        QCOMPARE(q.fieldByName("工作单位").asString(), QString("新"));
        q.first();
        q.remove();
        QCOMPARE(count("select count(*) from Work where 工作单位='甲'"), 0);
        QCOMPARE(count("select count(*) from Work"), 3);
        QCOMPARE(q.recordCount(), 2);

        Query ro(db.get());
        ro.setSql("select 员工编号, count(*) as n from Work group by 员工编号");
        ro.setRequestLive(true);
        ro.open();
        QVERIFY(!ro.canModify());
        QVERIFY_THROWS_EXCEPTION(SqlError, ro.edit());
        QCOMPARE(ro.fieldByName("n").kind(), FieldKind::Integer);
    }

    void chineseParametersAndQuotedLiterals() {
        db->exec("insert into login Values(:用户名,:密码,:用户类型)",
                 {{"用户名", "张三"}, {"密码", "h"}, {"用户类型", "普通用户"}});
        Query q(db.get());
        q.setSql("select * from login where 用户名=:用户名");
        q.setParam(":用户名", "张三");
        q.open();
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.fieldByName("用户类型").asString(), QString("普通用户"));
        Query missing(db.get());
        missing.setSql("select * from login where 用户名=:名字");
        QVERIFY_THROWS_EXCEPTION(SqlError, missing.open());
        addWork("O'Brien", "x");
        QCOMPARE(count("select count(*) from Work where 员工编号=" + Database::quoteLiteral("O'Brien")), 1);
        // A NUL in the value once cut the statement short ("unrecognized token"). The server's text
        // cannot hold a NUL at all, so this part is for the embedded file only.
        if (testing::onServer()) return;
        const QString withNul = QString::fromUtf16(u"a'\0b", 4);
        addWork(withNul, "y");
        addWork("a'", "z");
        QCOMPARE(count("select count(*) from Work where 员工编号=" + Database::quoteLiteral(withNul)), 1);
        // (LIKE itself reads a pattern only up to a NUL, so there both rows match: the engine's rule.)
        QCOMPARE(count("select count(*) from Work where 员工编号 like " + Database::quoteLiteral(withNul)),
                 2);
    }

    void selectIntoReplacesTableAndKeepsKinds() {
        db->exec("insert into FileData (员工编号, 隶属部门, 性别, 地址, 照片, 职位类别) values "
                 "('1','部一','男','长地址',x'424d00',0), ('2','部一','女','',x'424d',1), "
                 "('3','部二','男',null,null,2)");
        const QString sql =
            "select \"隶属部门\", 地址, 照片, 职位类别, count(*) as 男 into tmp_gg from filedata "
            "where 性别 = '男' group by 隶属部门, 地址, 照片, 职位类别";
        QCOMPARE(db->exec(sql), 2);
        db->exec("insert into tmp_gg (隶属部门) values ('stale')");
        QCOMPARE(db->exec(sql), 2); // run again: the table is made anew
        QCOMPARE(count("select count(*) from tmp_gg"), 2);
        Table t(db.get(), "TMP_GG");
        t.open();
        QCOMPARE(t.fieldByName("隶属部门").kind(), FieldKind::Text);
        QCOMPARE(t.fieldByName("地址").kind(), FieldKind::Memo);
        QCOMPARE(t.fieldByName("照片").kind(), FieldKind::Image);
        QCOMPARE(t.fieldByName("职位类别").kind(), FieldKind::Integer);
        QCOMPARE(t.fieldByName("男").kind(), FieldKind::Integer);
        // CREATE TABLE ... AS keeps them too
        db->exec("create table copy1 as select 员工编号, 备注说明, 照片 from FileData");
        Table c(db.get(), "copy1");
        c.open();
        QCOMPARE(c.fieldByName("备注说明").kind(), FieldKind::Memo);
        QCOMPARE(c.fieldByName("照片").kind(), FieldKind::Image);
        QCOMPARE(c.recordCount(), 3);
        // "into" inside a literal is not a target
        QCOMPARE(Database::parseMakeTable("select 'into x' from FileData").matched, false);
    }

    // INTO TEMP and CREATE TEMP TABLE make the connection's own table; a table named temp stays shared.
    void makeTableScope_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("session");
        QTest::addColumn<QString>("select");
        QTest::newRow("into") << "select a into t from x"
                              << "t" << false << "select a from x";
        QTest::newRow("into temp") << "select a into temp Count from x"
                                   << "Count" << true << "select a from x";
        QTest::newRow("into temporary table") << "select a into temporary table \"t 1\" from x"
                                              << "t 1" << true << "select a from x";
        QTest::newRow("a table named temp") << "select a into temp from x"
                                            << "temp" << false << "select a from x";
        QTest::newRow("no FROM") << "select 1 as a into temp t where 1 = 0"
                                 << "t" << true << "select 1 as a where 1 = 0";
        QTest::newRow("create temp table as") << "create temp table t as select a from x"
                                              << "t" << true << "select a from x";
        QTest::newRow("create table as") << "CREATE TABLE t AS SELECT a FROM x"
                                         << "t" << false << "SELECT a FROM x";
    }
    void makeTableScope() {
        QFETCH(QString, sql);
        QFETCH(QString, table);
        QFETCH(bool, session);
        QFETCH(QString, select);
        const Database::MakeTable mt = Database::parseMakeTable(sql);
        QVERIFY(mt.matched);
        QCOMPARE(mt.table, table);
        QCOMPARE(mt.scope == TableScope::Session, session);
        QCOMPARE(mt.select.simplified(), select);
    }

    // A session table stands for its name on this connection alone; another connection still sees
    // the shared table, which the session's runs leave alone.
    void sessionTableShadowsShared() {
        db->exec("create table made (v text)");
        db->exec("insert into made (v) values ('shared')");
        db->exec("select 'mine' as v, 1 as n into temp made");
        QCOMPARE(db->scalar("select v from made").toString(), QString("mine"));
        QCOMPARE(db->columnNames("MADE"), (QStringList{"v", "n"}));
        Table t(db.get(), "made");
        t.open();
        QCOMPARE(t.fieldByName("v").asString(), QString("mine"));
        QCOMPARE(t.recordCount(), 1);
        Database other;
        if (testing::onServer())
            other.openServer(testing::testServer());
        else
            other.open(db->path());
        QCOMPARE(other.scalar("select v from made").toString(), QString("shared"));
        QCOMPARE(other.columnNames("made"), QStringList{"v"});
    }

    // A table made from a select reads the file through the memory map while its rows are written
    // (the statistics' grouped reads copy a page per row otherwise), and plain reads afterwards
    // go without it. On the server the made table takes new rows after the copied ones.
    void madeTableReadsMappedAndTakesNewRows() {
        fillWork(30);
        auto mapSize = [&] {
            auto st = db->connection().prepare("PRAGMA mmap_size");
            return st->step() ? st->intValue(0) : -1;
        };
        qint64 during = -1;
        const int rows = db->connection().replaceTable(
            "made", "select 员工编号, 工作单位 from Work where 员工编号 < '0020'", [&](Statement&) {
                if (!testing::onServer()) during = mapSize();
            });
        QCOMPARE(rows, 20);
        if (!testing::onServer()) {
            QVERIFY2(during > 0, qPrintable(QString::number(during)));
            QCOMPARE(mapSize(), 0);
            // Tables made in one transaction share the map; it goes with the commit.
            Transaction tx(*db);
            db->exec("select 员工编号 into made2 from Work");
            QVERIFY(mapSize() > 0);
            tx.commit();
            QCOMPARE(mapSize(), 0);
        }
        // New rows go in after the copied ones, each with a key of its own.
        Table t(db.get(), "made");
        t.open();
        t.append();
        t.fieldByName("员工编号").setAsString("new");
        t.post();
        QCOMPARE(count("select count(*) from made"), 21);
        QCOMPARE(count("select count(distinct rowid) from made"), 21);
        QCOMPARE(db->scalar("select 员工编号 from made order by rowid desc limit 1").toString(),
                 QString("new"));
        QCOMPARE(db->scalar("select 工作单位 from made where 员工编号 = '0019'").toString(),
                 QString("单位19"));
    }

    void tableNamesIgnoreCaseLikeKeepsCase() {
        db->exec("insert into changes (员工编号, 新职务) values ('a1', '经理')");
        Table t(db.get(), "Changes");
        t.open();
        QCOMPARE(t.recordCount(), 1);
        QCOMPARE(count("select count(*) from CHANGES where 员工编号 like 'A%'"), 0);
        QCOMPARE(count("select count(*) from changes where 员工编号 like 'a%'"), 1);
        QCOMPARE(db->canonicalTableName("filedata"), QString("FileData"));
    }

    void unknownColumnRefused() {
        QCOMPARE(db->checkedColumn("filedata", "姓名"), QString("\"姓名\""));
        try {
            db->checkedColumn("FileData", "姓名\" from login --");
            QFAIL("accepted an unknown column");
        } catch (const SqlError& e) {
            QVERIFY2(e.text().contains("不在表 员工档案 中"), qPrintable(e.text()));
        }
        Table t(db.get(), "FileData");
        t.setIndexFieldNames("没有这列");
        QVERIFY_THROWS_EXCEPTION(SqlError, t.open());
        QVERIFY(!t.isActive());
    }

    void largeResultReadsLazilyAndWritesStillWork() {
        db->begin();
        for (int i = 0; i < 3000; ++i)
            addWork(QString::number(i), "单位" + QString::number(i));
        db->commit();
        Query q(db.get());
        q.setRequestLive(true);
        q.setSql("select * from Work");
        q.open();
        QVERIFY(q.loadedRowCount() < 3000);
        QVERIFY(q.hasMoreRows());
        q.edit();
        q.fieldByName("级别").setAsString("一级");
        q.post(); // a write with the cursor still open: the rest is read first
        QVERIFY(!q.hasMoreRows());
        QCOMPARE(q.recordCount(), 3000);
        QVERIFY(q.locate("员工编号", "2999"));
        QCOMPARE(q.fieldByName("工作单位").asString(), QString("单位2999"));
        QCOMPARE(count("select count(*) from Work where 级别='一级'"), 1);
    }

    // A long result is held by window: a jump (to the last record, to a row far down) reads the rows
    // around the place it lands on, not the rows before it, and walking every record keeps no more
    // than the window. Each move lands on the right record, wherever the window stands.
    void longResultIsHeldByWindow_data() {
        QTest::addColumn<QString>("sql");
        QTest::newRow("ordered by a column") << "select * from Work order by gbk_order(员工编号) NULLS FIRST";
        QTest::newRow("in the table's own order") << "select * from Work";
        QTest::newRow("a filter") << "select * from Work where 工作单位 like '单位%'";
    }
    void longResultIsHeldByWindow() {
        QFETCH(QString, sql);
        const int rows = 3000;
        fillWork(rows);
        Query t(db.get());
        t.setRequestLive(true);
        t.setSql(sql);
        t.setWindowRows(600);
        t.open();
        auto fetchedBy = [&](const std::function<void()>& step) {
            const qint64 before = t.rowsFetched();
            step();
            return t.rowsFetched() - before;
        };
        const qint64 toLast = fetchedBy([&] { t.last(); });
        QVERIFY2(toLast <= 256, qPrintable(QString::number(toLast)));
        QCOMPARE(t.fieldByName("员工编号").asString(), workNo(rows - 1));
        QCOMPARE(t.recordCount(), rows);
        QVERIFY(t.eof());

        for (const int row : {1500, 10, 2990, 2989, 0, 1234}) {
            QVERIFY2(fetchedBy([&] { t.moveTo(row); }) <= 256, qPrintable(QString::number(row)));
            QCOMPARE(t.fieldByName("员工编号").asString(), workNo(row));
            QVERIFY(t.heldRowCount() <= 600);
        }
        t.moveTo(1500);
        const int no = t.fieldByName("员工编号").index();
        for (const int row : {2999, 0, 1499}) {
            QVERIFY(t.fetchUntil(row));
            QCOMPARE(t.rowValue(row, no).toString(), workNo(row));
        }
        QVERIFY(!t.fetchUntil(rows));
        QCOMPARE(t.fieldByName("工作单位").asString(), QString("单位1500")); // the window left it; it stays

        // Record by record from the first to the last, and a walk of every record.
        t.first();
        int seen = 1, held = 0;
        while (t.next(), !t.eof()) {
            QCOMPARE(t.fieldByName("员工编号").asString(), workNo(seen++));
            held = qMax(held, t.heldRowCount());
        }
        QCOMPARE(seen, rows);
        QVERIFY2(held <= 600, qPrintable(QString::number(held)));
        held = 0;
        int order = 0;
        QCOMPARE(t.walkRows([&](int row, const CellView* cells) {
            QCOMPARE(row, order);
            QCOMPARE(cells[0].toVariant().toString(), workNo(order++));
            held = qMax(held, t.heldRowCount());
        }),
                 rows);
        QVERIFY2(held <= 600, qPrintable(QString::number(held)));
    }

    // The rows near the end of a long list are read backwards from the end (the order turned round,
    // without reading or sorting past every row before them): they are exactly the rows a read from
    // the first row on gives there, ties in the order and nulls included. Ties come in the order the
    // rows were made, on both engines, and so does a table listed in its own order after some of its
    // rows changed (the server would otherwise list a changed row where its new version landed).
    void theEndReadsAsAReadFromTheStart_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("key");
        QTest::addColumn<int>(
            "nulls"); // where rows with no 工作单位 come: 1 first, 2 last, 0 the engine's own
        const QStringList unit{"工作单位"}, unitLevel{"工作单位", "级别"}, levelUnit{"级别", "工作单位"};
        QTest::newRow("ascending, nulls first")
            << "select * from Work order by gbk_order(工作单位) NULLS FIRST" << unit << 1;
        QTest::newRow("descending, nulls last, a second key")
            << "select * from Work order by gbk_order(工作单位) DESC NULLS LAST, 级别" << unitLevel << 2;
        QTest::newRow("nulls first on a descending key")
            << "select * from Work order by /* 先单位 */ 工作单位 desc nulls first, 级别 asc nulls last"
            << unitLevel << 1;
        QTest::newRow("the engine's own place for nulls")
            << "select * from Work order by 级别 desc, gbk_order(工作单位) -- 级别在前" << levelUnit << 0;
        QTest::newRow("an expression and a filter")
            << "select * from Work where 员工编号 <> '0003' order by coalesce(级别, 'z'), (工作单位 || 'x')"
            << QStringList{"级别", "工作单位"} << 0;
        QTest::newRow("the table's own order") << "select * from Work" << QStringList{} << 0;
    }
    // A walk read a slice at a time sees every row once, in the list's order, and leaves the list's
    // window alone; anything that may change the rows ends it.
    void walkBySlicesBesideTheWindow_data() {
        QTest::addColumn<QString>("sql");
        QTest::newRow("its own order") << "select * from Work order by 工作单位 desc";
        QTest::newRow("the table's order") << "select * from Work";
        QTest::newRow("the table's order, filtered") << "select * from Work where 工作单位 like '%1%'";
        QTest::newRow("an index's order") << "select * from Work where 员工编号 >= '0100'";
    }
    void walkBySlicesBesideTheWindow() {
        QFETCH(QString, sql);
        {
            // Numbers in another order than the rows': an index on them reads the rows in its own.
            Transaction tx(*db);
            for (int i = 0; i < 3000; ++i)
                addWork(workNo(i * 7 % 3000), "单位" + QString::number(i));
            tx.commit();
        }
        Query t(db.get());
        openLive(t, sql);
        const int no = t.fieldByName("员工编号").index();
        QStringList forward;
        {
            Query all(db.get());
            all.setRequestLive(true);
            all.setSql(sql);
            all.open();
            all.walkRows({no},
                         [&](int, const CellView* cells) { forward << cells[no].toVariant().toString(); });
        }
        const int rows = int(forward.size());
        QVERIFY(rows > 1200);
        t.moveTo(1200);
        const int held = t.heldRowCount();
        const QString current = t.fieldByName("员工编号").asString();
        QCOMPARE(t.knownRowCount(), -1);

        QStringList walked;
        const auto visit = [&](int row, const CellView* cells) {
            QCOMPARE(row, int(walked.size()));
            walked << cells[no].toVariant().toString();
        };
        t.beginWalk({no});
        int slices = 0;
        while (!t.walkOn(700, visit)) {
            QVERIFY(t.isWalking());
            QCOMPARE(t.walkedRows(), int(walked.size()));
            ++slices;
        }
        QCOMPARE(slices, (rows - 1) / 700);
        QVERIFY(!t.isWalking());
        QCOMPARE(walked, forward);
        QCOMPARE(t.walkedRows(), rows);
        QCOMPARE(t.knownRowCount(), rows); // the length comes with the walk
        QCOMPARE(t.heldRowCount(), held);
        QCOMPARE(t.currentRow(), 1200);
        QCOMPARE(t.fieldByName("员工编号").asString(), current);

        const auto ends = [&](const std::function<void()>& change) {
            walked.clear();
            t.beginWalk({no});
            QVERIFY(!t.walkOn(100, visit));
            change();
            QVERIFY(!t.isWalking());
            QVERIFY(!t.walkOn(100, visit)); // nothing more is read
            QCOMPARE(walked.size(), 100);
        };
        ends([&] { db->exec("update Work set 工作单位 = '甲' where 员工编号 = '0007'"); });
        ends([&] { t.edit(); });
        t.cancel();
        ends([&] { t.append(); });
        t.cancel();
        ends([&] { t.refresh(); });
        ends([&] { t.close(); });
        QVERIFY_THROWS_EXCEPTION(SqlError, t.beginWalk({no}));
        t.open();
        t.edit();
        QVERIFY_THROWS_EXCEPTION(SqlError, t.beginWalk({no}));
    }

    void theEndReadsAsAReadFromTheStart() {
        QFETCH(QString, sql);
        QFETCH(QStringList, key);
        QFETCH(int, nulls);
        const int rows = 3000;
        {
            const QStringList units{"乙", "甲", "丙"};
            Transaction tx(*db);
            for (int i = 0; i < rows; ++i)
                db->exec(QStringLiteral("insert into Work (员工编号, 工作单位, 级别) values (:n, :u, :l)"),
                         {{"n", workNo(i)},
                          {"u", i % 7 == 0 ? QVariant() : QVariant(units[i % 3])},
                          {"l", i % 5 == 0 ? QVariant() : QVariant(QString::number(i % 4))}});
            tx.commit();
        }
        // Changed rows: their place in the list stays the one of their row id.
        db->exec("update Work set 附加说明 = :t where 员工编号 in ('0005', '1500', '2990')",
                 {{"t", QString(300, QChar(u'长'))}});
        Query t(db.get());
        openLive(t, sql);
        const int no = t.fieldByName("员工编号").index();
        std::vector<int> keyCols;
        for (const QString& k : key)
            keyCols.push_back(t.fieldByName(k).index());
        const int unitCol = t.fieldByName("工作单位").index();
        struct Row {
            QString no;
            QVector<QVariant> key;
            bool unitNull;
        };
        std::vector<Row> forward;
        t.walkRows([&](int, const CellView* cells) {
            Row r{cells[no].toVariant().toString(), {}, cells[unitCol].type == ValueType::Null};
            for (const int k : keyCols)
                r.key << cells[k].toVariant();
            forward.push_back(r);
        });
        const int n = int(forward.size());
        QCOMPARE(n, sql.contains("<>") ? rows - 1 : rows);
        for (int i = 1; i < n; ++i) {
            if (forward[i - 1].key == forward[i].key)
                QVERIFY2(forward[i - 1].no < forward[i].no,
                         qPrintable(forward[i - 1].no + " " + forward[i].no));
            if (nulls == 1) QVERIFY(forward[i - 1].unitNull || !forward[i].unitNull);
            if (nulls == 2) QVERIFY(!forward[i - 1].unitNull || forward[i].unitNull);
        }

        const qint64 before = t.rowsFetched();
        t.last();
        QVERIFY2(t.rowsFetched() - before <= 256, qPrintable(QString::number(t.rowsFetched() - before)));
        QCOMPARE(t.fieldByName("员工编号").asString(), forward[n - 1].no);
        // Back up from the end past the first window read there, into the next one.
        for (int i = n - 2; i >= n - 700; --i) {
            t.prior();
            QCOMPARE(t.recNo(), i + 1);
            QCOMPARE(t.fieldByName("员工编号").asString(), forward[i].no);
        }
        for (const int row : {n - 1, 2300, 10, n - 1500, n - 2, 1499}) {
            QVERIFY2(t.fetchUntil(row), qPrintable(QString::number(row)));
            QCOMPARE(t.rowValue(row, no).toString(), forward[row].no);
        }
        QVERIFY(t.heldRowCount() <= 600);
    }

    // Editing, deleting, adding, locating and bookmarks far down a long result act on the record they
    // name, on both ends of the window.
    void editsFarDownAHeldWindowHitTheirRecord() {
        const int rows = 3000;
        fillWork(rows);
        Query q(db.get());
        q.setRequestLive(true);
        q.setSql("select 员工编号, 工作单位 from Work order by 员工编号");
        q.setWindowRows(600);
        q.open();
        QVERIFY(q.locate("员工编号", workNo(2500)));
        QCOMPARE(q.recNo(), 2501);
        QVERIFY(q.heldRowCount() <= 600);
        q.edit();
        q.fieldByName("工作单位").setAsString("改甲");
        const Dataset::Bookmark mark = q.bookmark();
        q.moveTo(100); // moving off posts it
        QCOMPARE(
            db->scalar("select 工作单位 from Work where 员工编号 = :n", {{"n", workNo(2500)}}).toString(),
            QString("改甲"));
        QCOMPARE(count("select count(*) from Work where 工作单位 like '改%'"), 1);
        q.moveTo(5);
        q.fetchUntil(2000);
        q.gotoBookmark(mark);
        QCOMPARE(q.fieldByName("员工编号").asString(), workNo(2500));
        QCOMPARE(q.fieldByName("工作单位").asString(), QString("改甲"));

        // The current record far from where the grid reads: the window moves, the record stays put.
        q.moveTo(2800);
        q.fetchUntil(3);
        q.edit();
        q.fieldByName("工作单位").setAsString("改乙");
        q.post();
        QCOMPARE(
            db->scalar("select 工作单位 from Work where 员工编号 = :n", {{"n", workNo(2800)}}).toString(),
            QString("改乙"));
        q.remove();
        QCOMPARE(q.recordCount(), rows - 1);
        QCOMPARE(q.fieldByName("员工编号").asString(), workNo(2801));
        QCOMPARE(count("select count(*) from Work"), rows - 1);
        q.fetchUntil(0);
        q.fetchUntil(2798);
        QCOMPARE(q.rowValue(2800, 0).toString(), workNo(2801));
        q.moveTo(10);
        q.remove();
        QCOMPARE(q.fieldByName("员工编号").asString(), workNo(11));
        q.fetchUntil(2799);
        QCOMPARE(q.rowValue(2799, 0).toString(), workNo(2801));

        q.append();
        q.fieldByName("员工编号").setAsString("9999");
        q.fieldByName("工作单位").setAsString("新");
        q.post();
        QCOMPARE(q.recordCount(), rows - 1);
        QCOMPARE(q.recNo(), rows - 1);
        q.first();
        q.last();
        QCOMPARE(q.fieldByName("工作单位").asString(), QString("新"));
        QVERIFY(q.locate("工作单位", "单位2999"));
        QCOMPARE(q.fieldByName("员工编号").asString(), workNo(2999));
        QVERIFY(!q.locate("工作单位", "没有"));
        QVERIFY(q.heldRowCount() <= 600);
    }

    // On the server a read outside a transaction is worked out only as far as it is read: the first
    // row comes before the rest exists. Each row the server works out takes an advisory lock, which
    // every session can count; the engine counts the rows it was sent.
    void serverWorksOutOnlyTheRowsRead() {
        if (!testing::onServer()) QSKIP("the embedded file reads row by row anyway");
        db->begin();
        for (int i = 0; i < 3000; ++i)
            addWork(QString::number(i), "单位" + QString::number(i));
        db->commit();
        auto& pg = static_cast<PgConnection&>(db->connection());
        const QString produced =
            "select count(*) from pg_locks where locktype = 'advisory' and classid = 4711";
        const qint64 before = pg.rowsReceived();
        // One 64-bit key per row: 4711 in its upper half (the lock's class), the row id below.
        auto st =
            db->prepare("select 员工编号, pg_advisory_lock_shared(4711 * 4294967296 + rowid) from Work");
        QVERIFY(st->step());
        QVERIFY2(pg.rowsReceived() - before <= 100, qPrintable(QString::number(pg.rowsReceived() - before)));
        const int early = count(produced);
        QVERIFY2(early > 0 && early <= 100, qPrintable(QString::number(early)));
        QVERIFY(pg.readerBusy());
        int rows = 1;
        while (st->step())
            ++rows;
        QCOMPARE(rows, 3000);
        QCOMPARE(count(produced), 3000);
        QVERIFY(!pg.readerBusy()); // the last cursor gone, the reader's transaction (and its locks) too
        QCOMPARE(pg.readerCursors(), 0);
    }

    // A catalogue change of the main connection while reads are open on the reader: the reads are
    // taken into memory first, so the change does not wait on them (a lock timeout turns a wait into
    // a failure here instead of a hang), and every read still gives all its rows. A read that fails
    // half-way spoils none of the others.
    void catalogueChangesWhileReadsAreOpen() {
        if (!testing::onServer()) QSKIP("only the server has a second connection for reads");
        db->begin();
        for (int i = 0; i < 3000; ++i)
            addWork(QString::number(i), "单位" + QString::number(i));
        db->commit();
        db->connection().execScript("set lock_timeout = '5s'");
        auto& pg = static_cast<PgConnection&>(db->connection());
        auto a = db->prepare("select 员工编号, 工作单位 from Work order by rowid");
        auto b = db->prepare("select 员工编号 from Work order by rowid desc");
        auto failing = db->prepare("select 1 / (cast(员工编号 as integer) - 2500) from Work order by rowid");
        for (int i = 0; i < 10; ++i)
            QVERIFY(a->step() && b->step());
        QVERIFY(failing->step());
        QCOMPARE(pg.readerCursors(), 3);
        QVERIFY_THROWS_EXCEPTION(SqlError, [&] {
            while (failing->step()) {
            }
        }());
        QCOMPARE(pg.readerCursors(), 2);

        db->connection().execScript("alter table Work add column 备注 text");
        QCOMPARE(pg.readerCursors(), 0);
        QVERIFY(!pg.readerBusy());
        db->exec("select 员工编号, 工作单位 into Count from Work where 员工编号 like '1%'");
        QCOMPARE(count("select count(*) from Count"), 1111);
        db->connection().execScript("drop table Count");
        QVERIFY(!db->tableExists("Count"));

        int rows = 10;
        while (a->step()) {
            QCOMPARE(a->textValue(1), "单位" + a->textValue(0));
            QCOMPARE(a->textValue(0), QString::number(rows));
            ++rows;
        }
        QCOMPARE(rows, 3000);
        rows = 10;
        while (b->step())
            ++rows;
        QCOMPARE(rows, 3000);
    }

    // What the main connection wrote is seen by every read begun after it: outside a transaction
    // (committed at once) while another read is still open, and inside one (not yet committed).
    void readsSeeTheirOwnWrites() {
        if (!testing::onServer()) QSKIP("the embedded file has one connection for reads and writes");
        addWork("1", "甲");
        addWork("2", "乙");
        auto open = db->prepare("select 工作单位 from Work order by rowid");
        QVERIFY(open->step());
        db->exec("update Work set 工作单位 = '丙' where 员工编号 = '2'");
        QCOMPARE(db->scalar("select 工作单位 from Work where 员工编号 = '2'").toString(), QString("丙"));
        {
            Transaction tx(*db);
            db->exec("update Work set 工作单位 = '丁' where 员工编号 = '1'");
            addWork("3", "戊");
            QCOMPARE(db->scalar("select 工作单位 from Work where 员工编号 = '1'").toString(), QString("丁"));
            QCOMPARE(count("select count(*) from Work"), 3);
        } // rolled back
        QCOMPARE(db->scalar("select 工作单位 from Work where 员工编号 = '1'").toString(), QString("甲"));
        QCOMPARE(count("select count(*) from Work"), 2);
        QVERIFY(open->step());
    }

    // Another clerk reading employees on the server does not hold up the start of the program (its
    // rules are laid again at every start).
    void startNotHeldUpByAnotherClerksRead() {
        if (!testing::onServer()) QSKIP("one clerk at a time on the embedded file");
        db->begin();
        for (int i = 0; i < 300; ++i)
            db->exec("insert into FileData (员工编号, 姓名) values (:n, '某')", {{"n", QString::number(i)}});
        db->commit();
        Database other;
        other.openServer(testing::testServer());
        auto reading = other.prepare("select * from FileData");
        QVERIFY(reading->step());
        db->connection().execScript("set lock_timeout = '5s'");
        store::installRules(*db);
        QVERIFY_THROWS_EXCEPTION(SqlError, db->exec("insert into FileData (员工编号) values ('1')"));
        int rows = 1;
        while (reading->step())
            ++rows;
        QCOMPARE(rows, 300);
    }

    // A second statement in one text is refused before anything runs; blanks, semicolons and
    // comments after the one statement are fine. A script says that it is one.
    void oneStatementPerText_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("two statements") << "delete from Work; drop table Work" << false;
        QTest::newRow("second after comment") << "delete from Work -- all\n; drop table Work" << false;
        QTest::newRow("second after block comment") << "delete from Work /* ; */; drop table Work;" << false;
        QTest::newRow("broken second") << "delete from Work; x" << false;
        QTest::newRow("trailing semicolons") << "delete from Work where 员工编号 = 'none' ;;\n" << true;
        QTest::newRow("trailing comments")
            << "delete from Work where 员工编号 = 'none'; -- done\n/* ok */ " << true;
        QTest::newRow("semicolon in literal")
            << "delete from Work where 工作单位 = 'a; drop table Work'" << true;
    }
    void oneStatementPerText() {
        QFETCH(QString, sql);
        QFETCH(bool, accepted);
        addWork("1", "甲");
        if (accepted) {
            db->exec(sql);
        } else {
            try {
                db->exec(sql);
                QFAIL("a second statement was accepted");
            } catch (const SqlError& e) {
                QVERIFY2(e.text().contains("一条"), qPrintable(e.text()));
            }
            Query q(db.get());
            q.setSql(sql);
            QVERIFY_THROWS_EXCEPTION(SqlError, q.execSQL());
        }
        QVERIFY(db->tableExists("Work"));
        QCOMPARE(count("select count(*) from Work"), 1);
    }
    void scriptsRunEveryStatement() {
        db->connection().execScript("create table a(x integer); insert into a values (1); -- and\n"
                                    "insert into a values (2);");
        QCOMPARE(count("select sum(x) from a"), 3);
    }

    // Two clerks on one database (two copies of the program on one file, or two on the server):
    // different records both land; the same record is not overwritten unseen, and a deleted one is
    // not brought back.
    void otherClerksChangesAreNotOverwritten() {
        addWork("1", "甲");
        addWork("2", "乙");
        Database other;
        if (testing::onServer())
            other.openServer(testing::testServer());
        else
            other.open(dir.filePath("t.db"));
        Table a(db.get(), "Work");
        a.setIndexFieldNames("员工编号");
        a.open();
        Table b(&other, "Work");
        b.setIndexFieldNames("员工编号");
        b.open();
        a.edit();
        a.fieldByName("级别").setAsString("A改");
        a.post();
        b.next();
        b.edit();
        b.fieldByName("级别").setAsString("B改");
        b.post();
        QCOMPARE(count("select count(*) from Work where 级别 in ('A改', 'B改')"), 2);

        auto refusedWith = [](Dataset& d, const QString& words) {
            try {
                d.post();
            } catch (const SqlError& e) {
                return e.text().contains(words);
            }
            return false;
        };
        b.first(); // read before A's change
        b.edit();
        b.fieldByName("级别").setAsString("B覆盖");
        QVERIFY(refusedWith(b, "已被其他用户修改"));
        QCOMPARE(b.state(), DatasetState::Browse);
        QCOMPARE(b.fieldByName("级别").asString(), QString("A改")); // read again
        QCOMPARE(db->scalar("select 级别 from Work where 员工编号='1'").toString(), QString("A改"));
        b.edit(); // seen now: the second try is written
        b.fieldByName("级别").setAsString("B覆盖");
        b.post();
        QCOMPARE(db->scalar("select 级别 from Work where 员工编号='1'").toString(), QString("B覆盖"));

        db->exec("delete from Work where 员工编号='2'");
        b.next();
        b.edit();
        b.fieldByName("级别").setAsString("复活");
        QVERIFY(refusedWith(b, "已被其他用户删除"));
        QCOMPARE(b.recordCount(), 1);
        QCOMPARE(count("select count(*) from Work"), 1);
    }

    // A row is written only as it was read: the values this program itself stored and read back
    // (numbers typed as text, reals, nulls, a photo-sized blob, a row just inserted) compare equal,
    // so saving again and again is never refused without another writer.
    void ownValuesNeverMistakenForAnotherClerks() {
        db->exec("create table kinds (i INTEGER, r REAL, t TEXT, m LONGTEXT, b BLOB)");
        QByteArray photo(12 * 1024 * 1024, '\0');
        for (int k = 0; k < photo.size(); k += 7)
            photo[k] = char(k * 31);
        Table t(db.get(), "kinds");
        t.open();
        t.append();
        t.fieldByName("i").setValue("12");
        t.fieldByName("r").setValue("1.50");
        t.fieldByName("t").setValue(QVariant());
        t.fieldByName("b").setValue(photo);
        t.post();
        struct Change {
            const char* field;
            QVariant value;
        };
        const QList<Change> changes = {{"m", "备注"},         {"i", 7},          {"r", 0.1},
                                       {"t", "0123"},         {"i", QVariant()}, {"b", QByteArray("small")},
                                       {"r", QVariant(3)},    {"b", photo},      {"m", QVariant()},
                                       {"t", QString("文字")}};
        QElapsedTimer clock;
        for (const Change& c : changes) {
            t.edit();
            t.fieldByName(c.field).setValue(c.value);
            clock.restart();
            t.post();
            QVERIFY2(clock.elapsed() < 2000, c.field);
        }
        t.refresh(); // and once more after reading the row back from the engine
        t.edit();
        t.fieldByName("m").setValue("再改");
        t.post();
        QCOMPARE(count("select count(*) from kinds"), 1);
        QCOMPARE(db->scalar("select m from kinds").toString(), QString("再改"));
        QCOMPARE(db->scalar("select t from kinds").toString(), QString("文字"));
        QCOMPARE(db->scalar("select b from kinds").toByteArray(), photo);
        QCOMPARE(db->scalar("select r from kinds").toDouble(), 3.0);
    }

    // A picture replaced again and again, then by a small one: the file does not keep growing, and
    // the space of the big one goes back to the file system.
    void replacedPicturesGiveTheirSpaceBack() {
        if (testing::onServer()) QSKIP("the server manages its own space");
        db->exec("insert into FileData (员工编号, 姓名) values ('1', '甲')");
        db.reset();
        const QString file = dir.filePath("t.db");
        auto replace = [&](const QByteArray& picture) {
            Database d;
            d.open(file);
            Table t(&d, "FileData");
            t.open();
            t.edit();
            t.fieldByName("照片").setValue(picture);
            t.post();
            t.close();
            d.close();
            return QFileInfo(file).size();
        };
        QList<qint64> sizes;
        for (int k = 0; k < 6; ++k)
            sizes << replace(QByteArray(6 * 1024 * 1024, char('a' + k)));
        QVERIFY2(sizes.last() <= sizes.first() + 64 * 1024,
                 qPrintable(QString("sizes after each replacement: %1").arg([&] {
                     QStringList l;
                     for (qint64 n : sizes)
                         l << QString::number(n);
                     return l.join(", ");
                 }())));
        const qint64 small = replace(QByteArray(20 * 1024, 'z'));
        QVERIFY2(small < 1024 * 1024, qPrintable(QString("%1 bytes after the small picture").arg(small)));
        db = std::make_unique<Database>();
        db->open(file);
        QCOMPARE(db->scalar("select length(照片) from FileData").toInt(), 20 * 1024);
        QCOMPARE(db->scalar("PRAGMA integrity_check").toString(), QString("ok"));
    }

    // Both engines give the same order for a statement that says where its nulls go.
    void nullsTakeTheSamePlaceOnBothEngines_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("up") << "select id from ord order by a NULLS FIRST, id" << QList<int>{2, 4, 3, 1, 5};
        QTest::newRow("down") << "select id from ord order by a desc NULLS LAST, id"
                              << QList<int>{5, 1, 3, 2, 4};
        QTest::newRow("GBK order up")
            << "select id from ord order by gbk_order(b) NULLS FIRST, id" << QList<int>{3, 4, 5, 2, 1};
        QTest::newRow("GBK order down") << "select id from ord order by gbk_order(b) desc NULLS LAST, id desc"
                                        << QList<int>{1, 2, 5, 4, 3};
        QTest::newRow("an expression down, then text up")
            << "select id from ord order by a + 1 desc NULLS LAST, gbk_order(b) NULLS FIRST"
            << QList<int>{5, 1, 3, 4, 2};
        QTest::newRow("nulls placed by the statement")
            << "select id from ord order by a nulls last, id" << QList<int>{3, 1, 5, 2, 4};
        QTest::newRow("the first rows of an inner order") << "select id from ord where id in (select id from "
                                                             "ord order by a NULLS FIRST limit 2) order by id"
                                                          << QList<int>{2, 4};
        QTest::newRow("an order inside a window") << "select id from (select id, row_number() over (order by "
                                                     "a desc NULLS LAST, id) as n from ord) AS w order by n"
                                                  << QList<int>{5, 1, 3, 2, 4};
    }
    void nullsTakeTheSamePlaceOnBothEngines() {
        QFETCH(QString, sql);
        QFETCH(QList<int>, expected);
        db->exec("create table ord (id INTEGER, a INTEGER, b TEXT)");
        db->exec(
            "insert into ord (id, a, b) values (1, 2, '乙'), (2, null, '甲'), (3, 1, null), (4, null, null), "
            "(5, 3, 'a')");
        QList<int> ids;
        auto st = db->prepare(sql);
        while (st->step())
            ids << int(st->value(0).toLongLong());
        QCOMPARE(ids, expected);
    }

    // GBK order is the program's own comparison on both engines: every character of the BMP and
    // characters beyond it one by one, then texts that mix the kinds and share beginnings.
    void gbkOrderIsTheProgramsComparison() {
        const QString every =
            testing::onServer()
                ? "select s from (select chr(g) as s from generate_series(1, 55295) g union all "
                  "select chr(g) from generate_series(57344, 65535) g union all "
                  "select chr(g) from generate_series(65536, 1114111, 61) g) AS every order by gbk_order(s)"
                : "with recursive n(c) as (select 1 union all select case c when 55295 then 57344 when 65535 "
                  "then 65536 else c + case when c > 65535 then 61 else 1 end end from n where c < 1114111 - "
                  "61) "
                  "select char(c) from n order by gbk_order(char(c))";
        auto st = db->prepare(every);
        QByteArray previous;
        int rows = 0, disorder = 0;
        while (st->step()) {
            const QByteArray text = st->rawText(0);
            if (rows++ > 0 &&
                text::compareGbk(previous.constData(), previous.size(), text.constData(), text.size()) >= 0) {
                if (disorder++ < 5)
                    qWarning() << "out of order:" << QString::fromUtf8(previous) << QString::fromUtf8(text);
            }
            previous = text;
        }
        QCOMPARE(disorder, 0);
        QVERIFY2(rows > 80000, qPrintable(QString::number(rows)));

        const QStringList texts = {"",  "a",      "ab",     "a张",    "张",     "张a", "张三",
                                   "ḿ", "\u9FB4", "\uFE10", "\uE78D", "\uE7C7", "À",   "€",
                                   "😀", "𠀋",     "张😀",    "张ḿ",    "张À",    "ǹ"};
        db->exec("create table words (w TEXT)");
        for (const QString& w : texts)
            db->exec("insert into words values (:w)", {{"w", w}});
        QStringList expected = texts;
        std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
            const QByteArray x = a.toUtf8(), y = b.toUtf8();
            return text::compareGbk(x.constData(), x.size(), y.constData(), y.size()) < 0;
        });
        QStringList got;
        auto words = db->prepare("select w from words order by gbk_order(w)");
        while (words->step())
            got << words->textValue(0);
        QCOMPARE(got, expected);
        if (testing::onServer()) return;
        // The file's own collation gives the same order (definitions in older files may name it).
        got.clear();
        auto collated = db->prepare("select w from words order by w collate gbk");
        while (collated->step())
            got << collated->textValue(0);
        QCOMPARE(got, expected);
    }

    // A second connection on the same database: another copy of the program on the file, another
    // clerk on the server.
    std::unique_ptr<Database> otherCopy() {
        auto other = std::make_unique<Database>();
        if (testing::onServer())
            other->openServer(testing::testServer());
        else
            other->open(dir.filePath("t.db"));
        return other;
    }
    static QStringList units(Dataset& d) {
        QStringList out;
        d.walkRows([&](int, const CellView* cells) { out << cells[1].toVariant().toString(); });
        return out;
    }

    // A list notices what another copy stores: an insert, a change and a delete each show within the
    // check interval, read again in place with the current record kept; 刷新 shows it at once.
    void listsFollowOtherCopies() {
        addWork("1", "甲");
        addWork("3", "丙");
        auto other = otherCopy();
        other->setWatchInterval(50);
        Query list(other.get());
        openLive(list, "select 员工编号, 工作单位 from Work order by 员工编号");
        QVERIFY(list.locate("员工编号", "3"));
        addWork("2", "乙");
        QTRY_COMPARE_WITH_TIMEOUT(list.recordCount(), 3, 5000);
        QCOMPARE(list.fieldByName("员工编号").asString(), QString("3")); // still the one the clerk was on
        QCOMPARE(list.recNo(), 3);
        db->exec("update Work set 工作单位 = '丙改' where 员工编号 = '3'");
        QTRY_COMPARE_WITH_TIMEOUT(list.fieldByName("工作单位").asString(), QString("丙改"), 5000);
        db->exec("delete from Work where 员工编号 = '1'");
        QTRY_COMPARE_WITH_TIMEOUT(list.recordCount(), 2, 5000);
        QCOMPARE(units(list), QStringList({"乙", "丙改"}));

        // Without waiting for the check: a refresh reads what is committed now, and a record added
        // meanwhile is found.
        other->setWatchInterval(3600 * 1000);
        addWork("4", "丁");
        list.refresh();
        QCOMPARE(list.recordCount(), 3);
        db->exec("insert into Work (员工编号, 工作单位) values ('5', '戊')");
        // (On the server the other clerk's notice may still be on its way for a moment.)
        QTRY_VERIFY_WITH_TIMEOUT(list.locate("员工编号", "5"), 2000);
        QCOMPARE(list.fieldByName("工作单位").asString(), QString("戊"));
    }

    // This copy's own writes show at once in every other list that reads the table, not in the one
    // that wrote them (it holds them already); a record being edited keeps the clerk's values.
    void ownWritesShowInEveryList() {
        addWork("1", "王小明");
        addWork("2", "李四");
        Table form(db.get(), "Work");
        form.open();
        Query list(db.get());
        openLive(list, "select 员工编号, 工作单位 from Work order by 工作单位");
        Query editing(db.get());
        openLive(editing, "select 员工编号, 工作单位 from Work order by 员工编号");
        editing.edit();
        editing.fieldByName("工作单位").setAsString("正在改");
        form.edit();
        form.fieldByName("工作单位").setAsString("王晓敏");
        form.post();
        QTRY_COMPARE_WITH_TIMEOUT(units(list), QStringList({"李四", "王晓敏"}), 2000);
        QCOMPARE(editing.fieldByName("工作单位").asString(), QString("正在改"));
        QVERIFY(editing.isStale());
        editing.cancel(); // the edit ends: the list reads what is stored
        QTRY_COMPARE_WITH_TIMEOUT(editing.fieldByName("工作单位").asString(), QString("王晓敏"), 2000);
        QCOMPARE(form.fieldByName("工作单位").asString(), QString("王晓敏"));
    }

    // Once control is back in the event loop, no read is left open: on the file a write of another
    // copy is seen by the next statement, on the server no connection of the program is idle in a
    // transaction.
    void noReadOutlivesTheAction() {
        fillWork(3000);
        Query list(db.get());
        openLive(list, "select * from Work order by 员工编号");
        list.fetchUntil(700);
        list.moveTo(650);
        auto other = otherCopy();
        other->exec("insert into Work (员工编号, 工作单位) values ('x', '新')");
        QCoreApplication::processEvents();
        QCOMPARE(count("select count(*) from Work"), 3001);
        if (testing::onServer()) {
            auto idle = [&] {
                return int(
                    other
                        ->scalar("select count(*) from pg_stat_activity where datname = current_database() "
                                 "and state like 'idle in transaction%'")
                        .toLongLong());
            };
            QCOMPARE(idle(), 0);
            list.last();
            list.prior();
            QCoreApplication::processEvents();
            QCOMPARE(idle(), 0);
        }
    }

    // A delete removes the record only as the clerk saw it: after another copy deleted it and a new
    // record took its row id (the last row's, on the file), nothing is deleted and the clerk is told.
    void deleteOnlyWhatWasSeen() {
        addWork("N0000", "甲");
        addWork("N0001", "乙");
        auto other = otherCopy();
        other->setWatchInterval(3600 * 1000);
        Query list(other.get());
        openLive(list, "select 员工编号, 工作单位 from Work");
        list.last();
        QCOMPARE(list.fieldByName("员工编号").asString(), QString("N0001"));
        db->exec("delete from Work where 员工编号 = 'N0001'");
        addWork("N0002", "丙");
        const QString refused = testing::failureOf([&] { list.remove(); });
        QVERIFY2(refused.contains("已被其他用户修改或删除"), qPrintable(refused));
        QCOMPARE(count("select count(*) from Work where 员工编号 = 'N0002'"), 1);
        QCOMPARE(count("select count(*) from Work"), 2);
        // A record changed since it was read is not deleted either; read again, it is.
        list.refresh();
        list.first();
        db->exec("update Work set 工作单位 = '甲改' where 员工编号 = 'N0000'");
        QVERIFY(testing::failureOf([&] { list.remove(); }).contains("已被其他用户修改或删除"));
        QCOMPARE(list.fieldByName("工作单位").asString(), QString("甲改"));
        list.remove();
        QCOMPARE(count("select count(*) from Work"), 1);
    }

    void textIsKeptExactly() {
        const QString mixed = QString::fromUtf8("0123 Ελληνικά 한국어 𠀋 emoji 😀");
        addWork("0123", mixed);
        Table t(db.get(), "Work");
        t.open();
        QCOMPARE(t.fieldByName("员工编号").asString(), QString("0123"));
        QCOMPARE(t.fieldByName("工作单位").asString(), mixed);
    }
};

QTEST_GUILESS_MAIN(DatasetTest)
#include "test_dataset.moc"
