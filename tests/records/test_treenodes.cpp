/*
 * Drives records::NewNodeNo against a temporary tb1 filled through the fixture. Each data row
 * inserts its node numbers with addPath, builds the parent's node data by the same rule, and
 * compares the number returned. Other tests check three cases: a parent whose child 999 already
 * exists throws NodeNumberError, a failed query throws with the first-layer text plus more, and a
 * quote inside a number is handled as data.
 */
#include "treefixture.h"

#include <QtTest>

// Node numbers come from the numbers already in tb1: one more than the highest serial among the
// siblings, with the children of a root row numbered "000_" + serial over their whole layer.
class TreeNodesTest : public QObject, fixture::TreeDatabase {
    Q_OBJECT

    // "000_002_001" -> parent "000_002", layer 2 (the root "000" is layer 0).
    void addPath(const QString& nodeid) {
        const int layer = int(nodeid.count('_'));
        // For well-formed numbers both branches agree: "000_001" cut at its last underscore is
        // also "000".
        addNode(nodeid, layer == 1 ? QStringLiteral("000") : nodeid.left(nodeid.lastIndexOf('_')),
                QString::number(layer));
    }

  private slots:
    // Runs before every data row, so each row starts from a tb1 holding only the root.
    void init() { openTree(); }
    void cleanup() { db.reset(); }

    void newNodeNo_data() {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("expected");

        QTest::newRow("first department") << QStringList{} << "000"
                                          << "000_001";
        QTest::newRow("first group") << QStringList{"000_001"} << "000_001"
                                     << "000_001_001";
        QTest::newRow("group in a group") << QStringList{"000_001", "000_001_001"} << "000_001_001"
                                          << "000_001_001_001";
        // Serials 002 and 003 are free, yet the result is 004 + 1, because only the highest serial
        // counts.
        QTest::newRow("gap not reused") << QStringList{"000_002", "000_002_001", "000_002_004"} << "000_002"
                                        << "000_002_005";
        // Serials stay three digits wide, so 009 is followed by 010.
        QTest::newRow("tenth department")
            << QStringList{"000_001", "000_002", "000_003", "000_004", "000_005",
                           "000_006", "000_007", "000_008", "000_009"}
            << "000"
            << "000_010";
        // 000_001_007 and 000_002_003 share a layer, but only the latter is a sibling, so the next
        // number follows 003.
        QTest::newRow("siblings of other parents ignored")
            << QStringList{"000_001", "000_002", "000_001_007", "000_002_003"} << "000_002"
            << "000_002_004";
        QTest::newRow("998 then 999") << QStringList{"000_998"} << "000"
                                      << "000_999";
    }
    void newNodeNo() {
        QFETCH(QStringList, existing);
        QFETCH(QString, parent);
        QFETCH(QString, expected);
        for (const QString& id : existing)
            addPath(id);
        // The root uses parentid "-1" and layer "0", as openTree inserts it; other parents repeat
        // addPath's rule.
        const TNodeData source =
            parent == "000"
                ? node("000", "-1", "0")
                : node(parent,
                       parent.count('_') == 1 ? QStringLiteral("000") : parent.left(parent.lastIndexOf('_')),
                       QString::number(parent.count('_')));
        QCOMPARE(records::NewNodeNo(*db, source), expected);
    }

    void thousandthChildIsRefused_data() {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("parent");
        QTest::newRow("department") << "000_999"
                                    << "000";
        QTest::newRow("group") << "000_001_999"
                               << "000_001";
    }
    void thousandthChildIsRefused() {
        QFETCH(QString, last);
        QFETCH(QString, parent);
        // In the group case this row is the parent of 000_001_999; in the department case it is a
        // lower sibling.
        addPath("000_001");
        addPath(last);
        const TNodeData source = parent == "000" ? node("000", "-1", "0") : node(parent, "000", "1");
        try {
            const QString got = records::NewNodeNo(*db, source);
            QFAIL(qPrintable("a number was made: " + got));
        } catch (const records::NodeNumberError& e) {
            // The text must begin with the fixed failure wording and name the serial 999 that left
            // no room.
            QVERIFY2(e.text().startsWith("合并生成新的节点号失败！"), qPrintable(e.text()));
            QVERIFY(e.text().contains("999"));
        }
    }

    // Renaming parentid away makes the lookup query fail, and the thrown text must be longer than
    // the fixed first-layer wording alone.
    void failuresCarryTheirStepsText() {
        // The parent's own row cannot be read.
        db->exec("alter table tb1 rename column parentid to p");
        try {
            records::NewNodeNo(*db, node("000", "-1", "0"));
            QFAIL("no failure");
        } catch (const records::NodeNumberError& e) {
            QVERIFY2(e.text().startsWith("合并生成第一层新的节点号失败！"), qPrintable(e.text()));
            QVERIFY(e.text().size() > QString("合并生成第一层新的节点号失败！").size());
        }
    }

    void quotesInNumbersAreValues() {
        // The quote travels as a bound value, so it reaches tb1 unchanged.
        addNode("00'0", "-1", "0");
        addNode("00'0_004", "00'0", "1");
        // No row matches this parent number exactly, so it is not taken for a root: its siblings count.
        QCOMPARE(records::NewNodeNo(*db, node("00'0", "x", "0")), QString("00'0_005"));
    }
};

QTEST_GUILESS_MAIN(TreeNodesTest)
#include "test_treenodes.moc"
