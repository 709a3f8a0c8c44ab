// The reminders' patterns, statements and counts, without a window.
#include "dbengine.h"
#include "platform/db/dataset.h"
#include "queries/remindstatements.h"
#include "store/schema.h"

#include <QTemporaryDir>
#include <QtTest>

using queries::remindStatement;

// Each test function gets a fresh schema: init opens t.db in the temporary folder and builds the
// tables, and cleanup drops the database object, so rows added by one test never reach the next.
class RemindStatementsTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db;
    // The fixed day every statement and count here is built from; its patterns are '2018-08-28',
    // '2018-08%', '%08-28' and '%-08-%'.
    const QDate day{2018, 8, 28};

    // The column name is spliced in with arg because a placeholder can bind only values, not
    // identifiers; the value is bound, so an empty string and a null QVariant reach the row as
    // different inputs.
    void addEmployee(const QString& no, const QString& field, const QVariant& value) {
        db->exec(QStringLiteral("insert into FileData (员工编号, %1) values (:n, :v)").arg(field),
                 {{"n", no}, {"v", value}});
    }
    // The positions whose counts are 1 (the table holds one employee at a time).
    QList<int> countedUnder(const QVector<int>& counts) {
        QList<int> out;
        // Any nonzero count marks its position, e.g. counts {0,1,1,0,...} give {1,2}.
        for (int i = 0; i < counts.size(); ++i)
            if (counts[i] != 0) out << i;
        return out;
    }

  private slots:
    // The order matters: the file must be open before createSchema can build the tables on it.
    void init() {
        db = std::make_unique<db::Database>();
        testing::openEmptyDatabase(*db, dir.filePath("t.db"));
        store::createSchema(*db);
    }
    void cleanup() { db.reset(); }

    // One row per remind kind, in kind order: its position, its caption and the exact select
    // statement for the fixed day. Trailing blanks and the choice of '=' or like are compared too,
    // since the test compares whole strings.
    void statementsFor20180828_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("statement");
        const char* rows[][2] = {
            {"今日签订合同", "select * from filedata where 合同签定日期='2018-08-28'"},
            {"本月签订合同", "select * from filedata where 合同签定日期 like '2018-08%' "},
            {"今日合同到期", "select * from filedata where 合同终止日期 like '2018-08-28' "},
            {"本月合同到期", "select * from filedata where 合同终止日期 like '2018-08%' "},
            {"今日生日员工", "select * from filedata where 出生年月 like '%08-28' "},
            {"本月生日员工", "select * from filedata where 出生年月 like '%-08-%' "},
            {"今日入本单位", "select * from filedata where 入本单位日期 like '2018-08-28' "},
            {"本月入本单位", "select * from filedata where 入本单位日期 like '2018-08%' "},
            {"今日开始试用员工", "select * from filedata where 开始试用日期 like '2018-08-28' "},
            {"本月开始试用员工", "select * from filedata where 开始试用日期 like '2018-08%' "},
            {"今日试用到期员工", "select * from filedata where 终止试用日期 like '2018-08-28' "},
            {"本月试用到期员工", "select * from filedata where 终止试用日期 like '2018-08%' "},
            {"今日离职", "select * from filedata where 离职日期 like '2018-08-28' "},
            {"本月离职", "select * from filedata where 离职日期 like '2018-08%' "},
        };
        // 14 is the number of rows above; the test also checks it against kRemindKindCount, so a
        // kind added without a row fails there.
        for (int i = 0; i < 14; ++i)
            QTest::newRow(rows[i][0]) << i << QString(rows[i][0]) << QString(rows[i][1]);
    }
    void statementsFor20180828() {
        QFETCH(int, position);
        QFETCH(QString, caption);
        QFETCH(QString, statement);
        // Checked first so the indexing on the next line stays in range.
        QCOMPARE(queries::remindKinds().size(), queries::kRemindKindCount);
        QCOMPARE(queries::remindKinds()[position].caption, caption);
        QCOMPARE(remindStatement(position, day), statement);
        // The count asks the same condition of the engine.
        QString condition = statement.mid(QString("select * from filedata where ").size()).trimmed();
        QCOMPARE(queries::remindCountStatement(position, day),
                 "select count(*) from filedata where " + condition);
    }

    // Another date shows how each pattern is built from the date: month and day are zero-padded,
    // Month and Day keep the year, Anniversary and BirthMonth drop it.
    void patternsOfOtherDates() {
        using P = queries::RemindPattern;
        QCOMPARE(queries::remindPattern(P::Day, QDate(2019, 1, 5)), QString("2019-01-05"));
        QCOMPARE(queries::remindPattern(P::Month, QDate(2019, 1, 5)), QString("2019-01%"));
        QCOMPARE(queries::remindPattern(P::Anniversary, QDate(2019, 1, 5)), QString("%01-05"));
        QCOMPARE(queries::remindPattern(P::BirthMonth, QDate(2019, 12, 31)), QString("%-12-%"));
        // Both an invalid date and position 14, one past the last kind, throw db::SqlError instead
        // of returning a statement.
        QVERIFY_THROWS_EXCEPTION(db::SqlError, remindStatement(0, QDate()));
        QVERIFY_THROWS_EXCEPTION(db::SqlError, remindStatement(14, day));
    }

    // One employee at a time, counted for 2018-08-28: the kinds it counts under. The engine's one-pass
    // count, the per-kind counts and the rows the Part's statements list all agree.
    void countsFor20180828_data() {
        // Each row stores one value in one date field of one employee and lists the kind positions
        // it should count under for 2018-08-28. A day match also meets its month pattern, so "born
        // on the day" counts under 4 and 5; a year earlier meets neither; values written without
        // leading zeros or with slashes, an empty string, null, or a literal '%' match nothing.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QList<int>>("positions");
        QTest::newRow("born on the day") << "出生年月" << QVariant("1980-08-28") << QList<int>{4, 5};
        QTest::newRow("born in the month") << "出生年月" << QVariant("1980-08-05") << QList<int>{5};
        QTest::newRow("born in another month") << "出生年月" << QVariant("1980-09-28") << QList<int>{};
        QTest::newRow("signed on the first") << "合同签定日期" << QVariant("2018-08-01") << QList<int>{1};
        QTest::newRow("signed today") << "合同签定日期" << QVariant("2018-08-28") << QList<int>{0, 1};
        QTest::newRow("signed a year before") << "合同签定日期" << QVariant("2017-08-28") << QList<int>{};
        QTest::newRow("contract ends today") << "合同终止日期" << QVariant("2018-08-28") << QList<int>{2, 3};
        QTest::newRow("joined this month") << "入本单位日期" << QVariant("2018-08-02") << QList<int>{7};
        QTest::newRow("probation starts today")
            << "开始试用日期" << QVariant("2018-08-28") << QList<int>{8, 9};
        QTest::newRow("probation ends this month")
            << "终止试用日期" << QVariant("2018-08-31") << QList<int>{11};
        QTest::newRow("leaves today") << "离职日期" << QVariant("2018-08-28") << QList<int>{12, 13};
        QTest::newRow("no leading zeros") << "合同终止日期" << QVariant("2018-8-28") << QList<int>{};
        QTest::newRow("slashes") << "合同终止日期" << QVariant("2018/08/28") << QList<int>{};
        QTest::newRow("birthday with slashes") << "出生年月" << QVariant("1980/08/28") << QList<int>{};
        QTest::newRow("empty") << "合同终止日期" << QVariant("") << QList<int>{};
        QTest::newRow("null") << "合同终止日期" << QVariant() << QList<int>{};
        // The stored '%' is the value being compared, not the pattern, so it matches no pattern.
        QTest::newRow("a wildcard stored") << "合同签定日期" << QVariant("%") << QList<int>{};
    }
    void countsFor20180828() {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QList<int>, positions);
        addEmployee("E1", field, value);
        // A second row with no dates at all must count under no kind, so every expected count
        // stays 0 or 1.
        addEmployee("E0", "姓名", "no dates at all");
        // remindCounts returns one count per kind.
        const QVector<int> counts = queries::remindCounts(*db, day);
        QCOMPARE(countedUnder(counts), positions);
        for (int i = 0; i < queries::kRemindKindCount; ++i) {
            // The per-kind count statement must give the same number as the one-pass count.
            QCOMPARE(db->scalar(queries::remindCountStatement(i, day)).toInt(), counts[i]);
            // The rows listed by the kind's select statement must number the same, so the list a
            // reminder opens agrees with its count.
            db::Query q(db.get());
            q.setSql(remindStatement(i, day));
            q.open();
            QCOMPARE(q.recordCount(), counts[i]);
        }
    }

    // A table without one of the date fields: the kinds before it are counted, then its error comes.
    void missingFieldStopsAtItsKind() {
        // The row's contract ends on the day, so kinds 2 and 3 (today's and this month's contract
        // ends) each count 1 before the birthday kinds are reached.
        addEmployee("E1", "合同终止日期", "2018-08-28");
        // Removes 出生年月, the field the birthday kinds at positions 4 and 5 ask about.
        db->exec("alter table FileData drop column 出生年月");
        QVector<int> handed;
        try {
            // Each call must arrive with the next position in order, 0, 1, 2, ..., checked against
            // the number handed so far.
            queries::countRemindKinds(*db, day, [&](int position, int count) {
                QCOMPARE(position, handed.size());
                handed << count;
            });
            // Reached only when countRemindKinds returned instead of throwing.
            QFAIL("no error for the missing field");
        } catch (const db::SqlError& e) {
            QVERIFY2(e.text().contains("出生年月"), qPrintable(e.text()));
        }
        // Kinds 0 to 3 were handed before kind 4 threw: no signing today or this month, one
        // contract ending today and this month.
        QCOMPARE(handed, (QVector<int>{0, 0, 1, 1}));
    }

    // counts[3], counts[11] and counts[4] feed the short notice (month's contract ends, month's
    // probation ends, today's birthdays); the detail adds today's contract and probation ends,
    // counts[2] and counts[10], in brackets, so counts[10] = 0 still shows as "今日 0 人".
    void noticeLine() {
        QVector<int> counts(14, 0);
        counts[2] = 1;
        counts[3] = 4;
        counts[4] = 2;
        counts[10] = 0;
        counts[11] = 3;
        QCOMPARE(queries::remindNotice(counts), QString("本月合同到期4人 试用到期3人 今日生日2人"));
        QCOMPARE(
            queries::remindNoticeDetail(counts),
            QString("到期提醒：本月合同到期 4 人（今日 1 人），本月试用到期 3 人（今日 0 人），今日生日 2 "
                    "人。单击打开到期提醒。"));
        // An empty vector gives an empty notice.
        QCOMPARE(queries::remindNotice({}), QString());
    }
};

// QTEST_GUILESS_MAIN builds a QCoreApplication, with no window system, which is enough for queries
// and counts run without a window.
QTEST_GUILESS_MAIN(RemindStatementsTest)
#include "tst_remindstatements.moc"
