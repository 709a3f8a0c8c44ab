// The rules of the records centre and the employee record, without a window.
#include "platform/db/dataset.h"
#include "platform/text/hzspell.h"
#include "records/centrestatements.h"
#include "records/employeerules.h"
#include "store/schema.h"

#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

class RecordRulesTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db;

    void addEmployee(const QString& no, const QString& name, const QString& node) {
        db->exec(QStringLiteral("insert into FileData (员工编号, 姓名, nodeid) values (:n, :m, :d)"),
                 {{QStringLiteral("n"), no}, {QStringLiteral("m"), name}, {QStringLiteral("d"), node}});
    }
    QStringList numbers(const QString& sql) {
        QStringList out;
        db::Query q(db.get());
        q.setSql(sql);
        q.open();
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName(QStringLiteral("员工编号")).asString();
        return out;
    }

    // `count` employees numbered G0…, named 王五 but for those in `named`.
    void addNumbered(int count, int width, const QHash<int, QString>& named) {
        db::Transaction tx(*db);
        for (int i = 0; i < count; ++i)
            addEmployee(QStringLiteral("G%1").arg(i, width, 10, QLatin1Char('0')), named.value(i, "王五"),
                        "000");
        tx.commit();
    }
    // Every employee, as the records centre lists them: live, held by windows of 512 rows.
    void openLongList(db::Query& q) {
        q.setRequestLive(true);
        q.setWindowRows(512);
        q.setSql("select * from filedata");
        q.open();
    }
    static QStringList pinyinFound(db::Query& q, const QString& typed) {
        QStringList out;
        for (const records::NameMatch& m : records::pinyinLocate(q, typed))
            out << m.number + ' ' + m.name;
        return out;
    }

  private slots:
    void init() {
        db = std::make_unique<db::Database>();
        QFile::remove(dir.filePath("t.db"));
        db->open(dir.filePath("t.db"), true);
        store::createSchema(*db);
    }
    void cleanup() { db.reset(); }

    // Values with quotes and wildcards are matched as plain text and cannot change the statement.
    void categoryValuesAreLiteral() {
        addEmployee("E1", "a", "000_001");
        addEmployee("E2", "b", "000_0011");
        addEmployee("E3", "c", "000_x'_%");
        QCOMPARE(numbers(records::categoryStatement(5, "000_001", "")), (QStringList{"E1", "E2"}));
        QCOMPARE(numbers(records::categoryStatement(1, "", "")).size(), 3);
        QCOMPARE(numbers(records::categoryStatement(5, "x'_%", "")), QStringList{"E3"});
        QCOMPARE(numbers(records::categoryStatement(5, "0%1", "")), QStringList{});
        QVERIFY(records::categoryStatement(0, "000", "").isEmpty());
    }

    void splitOrderBy_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("order");
        QTest::newRow("none") << "select * from t"
                              << "select * from t"
                              << "";
        QTest::newRow("plain") << "select * from t ORDER BY a ASC"
                               << "select * from t"
                               << "ORDER BY a ASC";
        QTest::newRow("lower case") << "select * from t order by a"
                                    << "select * from t"
                                    << "order by a";
        QTest::newRow("in a literal") << "select * from t where a = 'b ORDER BY c'"
                                      << "select * from t where a = 'b ORDER BY c'"
                                      << "";
        QTest::newRow("doubled quote") << "select * from t where a = 'it''s ORDER BY' order by b"
                                       << "select * from t where a = 'it''s ORDER BY'"
                                       << "order by b";
        QTest::newRow("in brackets") << "select * from (select * from t order by a) where 1"
                                     << "select * from (select * from t order by a) where 1"
                                     << "";
        QTest::newRow("a column named like it") << "select * from t where ORDERS = 1"
                                                << "select * from t where ORDERS = 1"
                                                << "";
    }
    void splitOrderBy() {
        QFETCH(QString, sql);
        QFETCH(QString, base);
        QFETCH(QString, order);
        const records::OrderSplit s = records::splitOrderBy(sql);
        QCOMPARE(s.base, base);
        QCOMPARE(s.order, order);
    }

    // Clicks on titles turn the order round; another field starts ascending; a statement another
    // window put into the list keeps its conditions and loses only its own order.
    void sortClicks() {
        records::SortState st;
        const QString base = "select * from filedata where 姓名 <> 'x ORDER BY y ASC'";
        QVERIFY(records::sortStatement("  ", "姓名", st).isEmpty());
        st = {base, QString(), false};
        QString s = records::sortStatement(base, "姓名", st);
        QCOMPARE(s, base + " ORDER BY gbk_order(\"姓名\") ASC NULLS FIRST");
        QVERIFY(st.ascending);
        s = records::sortStatement(s, "姓名", st);
        QCOMPARE(s, base + " ORDER BY gbk_order(\"姓名\") DESC NULLS LAST");
        s = records::sortStatement(s, "性别", st);
        QCOMPARE(s, base + " ORDER BY gbk_order(\"性别\") ASC NULLS FIRST");
        s = records::sortStatement(base + " ORDER BY 员工编号 ASC", "员工编号", st);
        QCOMPARE(s, base + " ORDER BY gbk_order(\"员工编号\") DESC NULLS LAST");
        QCOMPARE(st.base, base);
    }

    // A title click lists names in GBK order, which runs the common characters by pinyin; numbers
    // keep their order by value.
    void sortClicksOrderChineseByGbk() {
        const QStringList names = {"丁丽", "朱敏", "蔡伟", "黄强", "王芳", "Li", "阿明"};
        for (int i = 0; i < names.size(); ++i) {
            addEmployee(QString::number(i), names[i], "000");
            db->exec("update FileData set 职位类别 = :v where 员工编号 = :n",
                     {{"v", QList<int>{10, 9, 2, 100, 1, 20, 3}[i]}, {"n", QString::number(i)}});
        }
        auto sortedBy = [&](const QString& field, int clicks) {
            records::SortState st;
            QString s = "select * from filedata";
            for (int i = 0; i < clicks; ++i)
                s = records::sortStatement(s, field, st);
            db::Query q(db.get());
            q.setSql(s);
            q.open();
            QStringList out;
            for (q.first(); !q.eof(); q.next())
                out << q.fieldByName(field).asString();
            return out;
        };
        QCOMPARE(sortedBy("姓名", 1), QStringList({"Li", "阿明", "蔡伟", "丁丽", "黄强", "王芳", "朱敏"}));
        QCOMPARE(sortedBy("姓名", 2), QStringList({"朱敏", "王芳", "黄强", "丁丽", "蔡伟", "阿明", "Li"}));
        QCOMPARE(sortedBy("职位类别", 1), QStringList({"1", "2", "3", "9", "10", "20", "100"}));
    }

    void quickLocate() {
        addEmployee("E1", "张三", "000");
        addEmployee("E2", "王五", "000");
        db::Query q(db.get());
        q.setSql("select * from filedata");
        QVERIFY(!records::quickLocate(q, "姓名", "王五")); // nothing listed yet
        q.open();
        QVERIFY(records::quickLocate(q, "姓名", "王五"));
        QCOMPARE(q.fieldByName("员工编号").asString(), QString("E2"));
        QVERIFY(!records::quickLocate(q, "姓名", "王")); // whole values only
        QVERIFY_THROWS_EXCEPTION(db::SqlError, records::quickLocate(q, "工资", "1"));
        QCOMPARE(records::quickLocateFields().first(), QString("员工编号"));
    }

    // The pinyin search keeps what it read of the list's names, and reads again when the list changes:
    // an edit posted, rows read again, another statement, rows not read yet.
    void pinyinLocateFollowsTheList() {
        addEmployee("E1", "张三", "000");
        addEmployee("E2", "王五", "000");
        db::Query q(db.get());
        q.setRequestLive(true);
        q.setSql("select * from filedata");
        q.open();
        const auto found = [&q](const QString& typed) {
            QStringList out;
            for (const records::NameMatch& m : records::pinyinLocate(q, typed))
                out << m.number + ' ' + m.name;
            return out;
        };
        q.last();
        QCOMPARE(found("zs"), QStringList{"E1 张三"});
        QCOMPARE(q.fieldByName("员工编号").asString(), QString("E2")); // the cursor stays

        q.edit();
        q.fieldByName("姓名").setAsString("赵松");
        QCOMPARE(found("zs"), (QStringList{"E1 张三", "E2 赵松"})); // the edit is posted first
        QVERIFY(found("ww").isEmpty());

        db->exec("update FileData set 姓名 = '李四' where 员工编号 = 'E1'");
        q.refresh();
        QCOMPARE(found("zs"), QStringList{"E2 赵松"});
        QCOMPARE(found("lisi"), QStringList{"E1 李四"});

        q.append();
        q.fieldByName("员工编号").setAsString("E3");
        q.fieldByName("姓名").setAsString("钟书");
        q.post();
        QCOMPARE(found("zs"), (QStringList{"E2 赵松", "E3 钟书"}));
        q.locate("员工编号", "E2");
        q.remove();
        QCOMPARE(found("zs"), QStringList{"E3 钟书"});

        q.close();
        q.setSql("select * from filedata where 员工编号 = 'E1'");
        q.open();
        QVERIFY(found("zs").isEmpty());
        QCOMPARE(found("ls"), QStringList{"E1 李四"});

        // A long list is read to its end by the search.
        db::Transaction tx(*db);
        for (int i = 0; i < 3000; ++i)
            addEmployee(QStringLiteral("F%1").arg(i), i == 2999 ? "孙悟空" : "王五", "000");
        tx.commit();
        q.close();
        q.setSql("select * from filedata");
        q.open();
        QVERIFY(q.hasMoreRows());
        QCOMPARE(found("swk"), QStringList{"F2999 孙悟空"});
        QCOMPARE(found("sunwukong"), QStringList{"F2999 孙悟空"});
    }

    // A list longer than the rows the dataset holds: the search reads it once, lists every match with
    // its own number wherever it lies, and after a rename finds the new name and no longer the old.
    void pinyinLocateOnAListLongerThanItsWindow() {
        addNumbered(2000, 4, {{1990, "孙悟空"}, {1995, "单平"}, {3, "沈平"}});
        db::Query q(db.get());
        openLongList(q);
        const auto found = [&q](const QString& typed) { return pinyinFound(q, typed); };
        QVERIFY(!records::quickLocate(q, "员工编号", "sp"));
        const qint64 read = q.rowsFetched();
        QCOMPARE(found("swk"), QStringList{"G1990 孙悟空"});
        QCOMPARE(found("sp"), (QStringList{"G0003 沈平", "G1995 单平"}));
        QCOMPARE(found("shanp"), QStringList{"G1995 单平"});
        QCOMPARE(q.rowsFetched(), read); // the keys of the first pass serve every later search

        QVERIFY(records::quickLocate(q, "员工编号", "G1995"));
        q.edit();
        q.fieldByName("姓名").setAsString("孙二娘");
        q.post();
        QCOMPARE(found("sp"), QStringList{"G0003 沈平"});
        QVERIFY(found("shanp").isEmpty());
        QCOMPARE(found("sen"), QStringList{"G1995 孙二娘"});
        QCOMPARE(found("s"), (QStringList{"G0003 沈平", "G1990 孙悟空", "G1995 孙二娘"}));

        // Renamed by another writer: the list read again shows the new name.
        db->exec("update FileData set 姓名 = '单田芳' where 员工编号 = 'G1990'");
        q.refresh();
        QVERIFY(found("swk").isEmpty());
        QCOMPARE(found("stf"), QStringList{"G1990 单田芳"});

        // Another statement with the fields in other places.
        q.close();
        q.setSql("select 姓名, 员工编号 from filedata where 员工编号 >= 'G1990'");
        q.open();
        QCOMPARE(found("s"), (QStringList{"G1990 单田芳", "G1995 孙二娘"}));
        QVERIFY(records::quickLocate(q, "姓名", "孙二娘"));
        QCOMPARE(q.fieldByName("员工编号").asString(), QString("G1995"));
    }

    // The keys are made while the clerk types, a slice at a time, beside the list's window; a search
    // then reads nothing. A change of the rows, made in the middle of the walk or after it, is in the
    // keys the next search compares.
    void keysMadeAheadWhileTheClerkTypes() {
        const int rows = 30000;
        addNumbered(rows, 5, {{29990, "孙悟空"}, {5, "沈平"}});
        db::Query q(db.get());
        openLongList(q);
        const auto found = [&q](const QString& typed) { return pinyinFound(q, typed); };
        auto window = std::make_unique<QObject>();
        records::prepareLocate(q, window.get());
        QVERIFY(!records::locateReady(q));
        QCoreApplication::processEvents(); // one slice
        QVERIFY(q.isWalking());
        QVERIFY(!records::locateReady(q));
        // Written by another part of the program while the walk is half done: it begins again.
        db->exec("update FileData set 姓名 = '单田芳' where 员工编号 = 'G29990'");
        QVERIFY(!q.isWalking());
        const int held = q.heldRowCount(); // a write reads on to the end of the window first
        QTRY_VERIFY(records::locateReady(q));
        QCOMPARE(q.heldRowCount(), held);
        QCOMPARE(q.currentRow(), 0);
        const qint64 read = q.rowsFetched();
        QCOMPARE(found("stf"), QStringList{"G29990 单田芳"});
        QVERIFY(found("swk").isEmpty());
        QVERIFY(records::quickLocate(q, "员工编号", "G00005"));
        QCOMPARE(q.rowsFetched(), read);

        // An edit open keeps the keys from being made; once posted they are made again.
        q.edit();
        q.fieldByName("姓名").setAsString("单平");
        QTest::qWait(250);
        QVERIFY(q.isEditing());
        QVERIFY(!records::locateReady(q));
        q.post();
        QTRY_VERIFY(records::locateReady(q));
        const qint64 after = q.rowsFetched();
        const QList<records::NameMatch> sp = records::pinyinLocate(q, "sp");
        QCOMPARE(sp.size(), 1);
        QCOMPARE(sp[0].number + ' ' + sp[0].name, QString("G00005 单平"));
        QCOMPARE(q.rowsFetched(), after);

        // A match is shown straight at its place, or by its number once the list has changed.
        const QList<records::NameMatch> far = records::pinyinLocate(q, "stf");
        QCOMPARE(far.size(), 1);
        QCOMPARE(far[0].row, 29990);
        QVERIFY(records::showMatch(q, far[0]));
        QCOMPARE(q.currentRow(), 29990);
        q.first();
        db->exec("delete from FileData where 员工编号 = 'G00001'");
        q.refresh();
        QVERIFY(records::showMatch(q, far[0]));
        QCOMPARE(q.fieldByName("员工编号").asString(), QString("G29990"));
        QCOMPARE(q.currentRow(), 29989);
        db->exec("delete from FileData where 员工编号 = 'G29990'");
        q.refresh();
        QVERIFY(!records::showMatch(q, far[0]));

        // The window that searched is gone: the keys go with it, and no change makes them again.
        QTRY_VERIFY(records::locateReady(q));
        window.reset();
        QVERIFY(!records::locateReady(q));
        q.refresh();
        const qint64 closed = q.rowsFetched();
        QTest::qWait(200);
        QVERIFY(!q.isWalking());
        QCOMPARE(q.rowsFetched(), closed);
    }

    // The names indexed by their first syllable pick the same rows, in the same order, as comparing
    // every name's key.
    void pinyinIndexPicksWhatEveryKeyPicks() {
        const QStringList names{"张三",   "张三丰",   "章散", "赵四",   "单平",   "沈平",   "曾国藩",
                                "欧阳修", "区晓",     "仇英", "刘",     "柳如是", "李",     "李娜",
                                "黎明",   "解缙",     "朴树", "查良镛", "诸葛亮", "司马光", "万俟卨",
                                "尉迟恭", "长孙无忌", "",     " 张三 ", "Anna",   "张a",    "郎平",
                                "长江",   "乐嘉",     "覃",   "翟",     "张1号",  "李.娜"};
        QStringList numbers; // in the list's order
        {
            db::Transaction tx(*db);
            for (int i = 0; i < names.size(); ++i) {
                numbers.prepend(QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0')));
                addEmployee(numbers.first(), names[i], "000");
            }
            addEmployee("N99", QString(), "000");
            db->exec("update FileData set 姓名 = null where 员工编号 = 'N99'");
            tx.commit();
        }
        numbers.prepend("N99");
        db::Query q(db.get());
        q.setSql("select * from filedata order by 员工编号 desc");
        q.open();
        const QStringList typed{"z",    "zs",     "zsf",     "zhang", "zhangs", "zhang san", "zhan", "zh s",
                                "zha",  "s",      "sp",      "shanp", "shan p", "shen",      "zeng", "zgf",
                                "oy",   "ouyang", "ouyangx", "ou x",  "qiu",    "liu",       "li",   "lin",
                                "lim",  "xie",    "pia",     "zhalr", "zg",     "zhuge",     "sm",   "smg",
                                "mq",   "yuchi",  "ycg",     "zsw",   "a",      "an",        "anna", "za",
                                "lang", "chang",  "zhangj",  "yue",   "qin",    "zhai",      "x",    "q"};
        for (const QString& t : typed) {
            const QByteArray query = hzspell::pinyinQuery(t);
            QStringList expected;
            for (const QString& no : numbers) {
                std::string key;
                hzspell::appendNameKey(key, no == "N99" ? QString() : names[no.mid(1).toInt()]);
                if (hzspell::keyMatches(query, key.data(), qsizetype(key.size()))) expected << no;
            }
            QStringList got;
            for (const records::NameMatch& m : records::pinyinLocate(q, t))
                got << m.number;
            QVERIFY2(got == expected, qPrintable(t + ": " + got.join(',') + " / " + expected.join(',')));
        }
    }

    void serviceYears_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("years");
        QTest::newRow("calendar years only") << "2000-12-31"
                                             << "26";
        QTest::newRow("this year") << "2026-01-01"
                                   << "0";
        QTest::newRow("not a date") << "2000-13-01"
                                    << "";
        QTest::newRow("other format") << "2000/01/01"
                                      << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void serviceYears() {
        QFETCH(QString, date);
        QFETCH(QString, years);
        QCOMPARE(records::serviceYears(date, QDate(2026, 1, 1)), years);
    }

    void unitYearsAgainstTotal() {
        QVERIFY(records::unitYearsExceedTotal("12", " 10 "));
        QVERIFY(!records::unitYearsExceedTotal("10", "10"));
        QVERIFY(!records::unitYearsExceedTotal("12", ""));
        QVERIFY(!records::unitYearsExceedTotal("12", "十"));
    }

    // Whatever path a write takes (a grid edit, a scroll that posts, an import), the database keeps
    // employee numbers single; an older file that already holds a pair can still be edited.
    void numbersStaySingle() {
        addEmployee("E1", "a", "000");
        addEmployee("", "b", "000");
        addEmployee("", "c", "000"); // empty numbers are not compared
        db::Table t(db.get(), "FileData");
        t.open();
        t.append();
        t.fieldByName("员工编号").setAsString("E1");
        try {
            t.post();
            QFAIL("a taken number was written");
        } catch (const db::SqlError& e) {
            QVERIFY2(e.text().contains(store::numberTakenText()), qPrintable(e.text()));
        }
        t.cancel();
        QVERIFY(t.locate("姓名", "b"));
        t.edit();
        t.fieldByName("员工编号").setAsString("E1");
        QVERIFY_THROWS_EXCEPTION(db::SqlError, t.post());
        t.cancel();
        QCOMPARE(db->scalar("select count(*) from FileData where 员工编号='E1'").toInt(), 1);

        db->exec("drop trigger FileData_number_insert");
        addEmployee("E2", "old pair", "000");
        addEmployee("E2", "old pair", "000");
        store::installRules(*db); // as when an older file is opened
        db->exec("update FileData set 姓名='put right' where 员工编号='E2'");
        QVERIFY_THROWS_EXCEPTION(db::SqlError, addEmployee("E2", "third", "000"));
    }

    // Two rows of an older file sharing a number: deleting one takes nobody's history.
    void dependentsOfASharedNumberStay() {
        db->exec("drop trigger FileData_number_insert");
        addEmployee("E1", "a", "000");
        db->exec("insert into Work (员工编号) values ('E1')");
        db->exec("insert into ZJ (员工编号) values ('E1')");
        QCOMPARE(records::employeeDependents(*db, "E1"), 2);
        addEmployee("E1", "b", "000");
        QCOMPARE(records::employeeDependents(*db, "E1"), 0);
        records::deleteEmployeeDependents(*db, "E1");
        QCOMPARE(db->scalar("select count(*) from Work").toInt(), 1);
        QCOMPARE(records::employeeDependents(*db, ""), 0);
    }

    void employeeNumberTaken() {
        addEmployee("E1", "a", "000");
        addEmployee("E'2", "b", "000");
        const qint64 e1 = db->scalar("select rowid from filedata where 员工编号='E1'").toLongLong();
        QVERIFY(records::employeeNumberTaken(*db, "E1", -1));
        QVERIFY(!records::employeeNumberTaken(*db, "E1", e1)); // the record itself does not count
        QVERIFY(records::employeeNumberTaken(*db, "E'2", e1));
        QVERIFY(!records::employeeNumberTaken(*db, "e1", -1));
    }
};

QTEST_GUILESS_MAIN(RecordRulesTest)
#include "tst_recordrules.moc"
