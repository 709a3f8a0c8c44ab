/*
 * Checks the SQL text from records::colleaguesStatement by running it against a temporary Filedata
 * table. init fills eight employees whose names and departments include quotes and the LIKE
 * wildcards % and _. Each data row opens the statement for one department and name, then compares
 * the employee numbers it returns.
 */
#include "dbengine.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "records/employeerules.h"
#include "store/schema.h"

#include <QTemporaryDir>
#include <QtTest>

// The colleagues list of the employee record: the others of the same department, run on the engine.
class ColleaguesTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db;

  private slots:
    // Each row starts from a new database holding only these eight Filedata rows.
    void init() {
        db = std::make_unique<db::Database>();
        testing::openEmptyDatabase(*db, dir.filePath("t.db"));
        store::createSchema(*db);
        db->exec("delete from Filedata");
        // 008 shares a name with 002 but not its department, 004, 006 and 007 hold a quote, and
        // 005 and 006 hold a wildcard character.
        const QList<QStringList> staff = {{"001", "张三", "人事科"},   {"002", "李四", "人事科"},
                                          {"003", "王五", "财务科"},   {"004", "O'Neil", "人事科"},
                                          {"005", "赵六", "人事%"},    {"006", "钱七", "王'家_科"},
                                          {"007", "孙八", "王'家_科"}, {"008", "李四", "财务科"}};
        for (const QStringList& s : staff)
            db->exec("insert into Filedata (员工编号, 姓名, 隶属部门) values (:n, :name, :d)",
                     {{"n", s[0]}, {"name", s[1]}, {"d", s[2]}});
    }
    void cleanup() { db.reset(); }

    void colleagues_data() {
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("numbers");
        // The named person is left out of their own department, so 001 is dropped and 002 and 004
        // remain.
        QTest::newRow("others of the department") << "人事科"
                                                  << "张三" << QStringList{"002", "004"};
        QTest::newRow("a namesake elsewhere is not a colleague") << "财务科"
                                                                 << "王五" << QStringList{"008"};
        // A quote in the name must neither break the statement nor stop O'Neil from being
        // excluded.
        QTest::newRow("quote in the name") << "人事科"
                                           << "O'Neil" << QStringList{"001", "002"};
        QTest::newRow("quote and wildcard in the department") << "王'家_科"
                                                              << "钱七" << QStringList{"007"};
        // "人事%" must match only 005's own department, and 005 is the named person, so nothing
        // remains; a wildcard reading would pull in 人事科 as well.
        QTest::newRow("wildcard matches only itself") << "人事%"
                                                      << "赵六" << QStringList{};
        QTest::newRow("unknown department") << "后勤"
                                            << "张三" << QStringList{};
    }
    void colleagues() {
        QFETCH(QString, dept);
        QFETCH(QString, name);
        QFETCH(QStringList, numbers);
        db::Query q(db.get());
        q.setSql(records::colleaguesStatement(dept, name));
        q.open();
        QStringList got;
        // Rows arrive in the engine's order, so the numbers are sorted before comparing.
        for (q.first(); !q.eof(); q.next())
            got << q.fieldByName("员工编号").asString();
        got.sort();
        QCOMPARE(got, numbers);
    }
};

QTEST_GUILESS_MAIN(ColleaguesTest)
#include "tst_colleagues.moc"
