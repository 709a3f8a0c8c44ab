/*
 * Tests the department-tree rules for renaming, inserting and deleting rows of tb1 on a database
 * the fixture opens. Each test starts from node 000_001 under root 000, added in init. The two
 * concurrency tests follow one order: open a second connection, begin a transaction on the first
 * and write in it, run the other clerk's call on a thread, and commit after half a second, so the
 * thread's call must wait for the commit and then see the committed row.
 */
#include "treefixture.h"

#include <QtTest>
#include <thread>

// Renaming, adding and deleting department-tree nodes, without the tree window.
class TreeRulesTest : public QObject, fixture::TreeDatabase {
    Q_OBJECT

    int count(const QString& where, const db::Params& params = {}) {
        // The where text is joined into the statement as given; values go through params.
        return db->scalar("select count(*) from tb1 where " + where, params).toInt();
    }
    // A second clerk's connection to the same database.
    std::unique_ptr<db::Database> secondClerk() {
        auto other = std::make_unique<db::Database>();
        // On a test server the second clerk connects to it; otherwise it opens the same t.db file
        // in the fixture's directory.
        if (testing::onServer())
            other->openServer(testing::testServer());
        else
            other->open(dir.filePath("t.db"));
        return other;
    }

  private slots:
    void init() {
        openTree();
        // Every test starts with 000 and its level-1 department 000_001.
        addNode("000_001", "000", "1");
    }
    void cleanup() { db.reset(); }

    void renameChangesOnlyThatNode() {
        addNode("000_002", "000", "1");
        // The quote in the new name must be stored as written, and the sibling 000_002 must keep
        // the name n000_002 it was added with.
        records::renameNode(*db, "000_001", "人事'科");
        QCOMPARE(db->scalar("select nodename from tb1 where nodeid = '000_001'").toString(),
                 QString("人事'科"));
        QCOMPARE(db->scalar("select nodename from tb1 where nodeid = '000_002'").toString(),
                 QString("n000_002"));
    }

    void insert_data() {
        QTest::addColumn<QStringList>("existing"); // besides 000 and 000_001
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("number");   // made when the dialog opened
        QTest::addColumn<QString>("expected"); // saved under

        QTest::newRow("number still free") << QStringList{} << "000"
                                           << "000_002"
                                           << "000_002";
        QTest::newRow("number taken meanwhile") << QStringList{"000_002"} << "000"
                                                << "000_002"
                                                << "000_003";
        // Both group numbers below 000_001 are already taken, so the shown 000_001_001 is saved as
        // 000_001_003.
        QTest::newRow("group number taken") << QStringList{"000_001_001", "000_001_002"} << "000_001"
                                            << "000_001_001"
                                            << "000_001_003";
    }
    void insert() {
        QFETCH(QStringList, existing);
        QFETCH(QString, parent);
        QFETCH(QString, number);
        QFETCH(QString, expected);
        for (const QString& id : existing)
            addNode(id, id.left(id.lastIndexOf('_')), QString::number(id.count('_')));
        // The source is the parent node: the root 000 with parent -1 and level 0, or a level-1
        // department under 000.
        const TNodeData source = parent == "000" ? node("000", "-1", "0") : node(parent, "000", "1");
        const TNodeData wanted = node(number, parent, QString::number(parent.count('_') + 1), "新部门");
        const TNodeData saved = records::insertNode(*db, wanted, source);
        QCOMPARE(saved.nodeid, expected);
        QCOMPARE(saved.nodename, wanted.nodename);
        QCOMPARE(count("nodeid = :id and nodename = '新部门' and parentid = :p",
                       {{"id", expected}, {"p", parent}}),
                 1);
        // The number first shown still has exactly one row, whether the new node or the one
        // already there.
        QCOMPARE(count("nodeid = :id", {{"id", number}}), 1);
    }

    void failedInsertLeavesNothing() {
        addNode("000_999", "000", "1");
        // The number is taken and no other can be made: nothing is saved.
        QVERIFY_THROWS_EXCEPTION(
            records::NodeNumberError,
            records::insertNode(*db, node("000_999", "000", "1", "x"), node("000", "-1", "0")));
        // A throwing insert must leave no row named x behind.
        QCOMPARE(count("nodename = 'x'"), 0);
    }

    // Two clerks save a node under the number both were shown: while the first one's insert is not
    // yet committed, the second one's check must wait for it and then take the next number.
    void twoClerksNeverShareANumber() {
        auto other = secondClerk();
        db->begin();
        addNode("000_002", "000", "1");
        QString saved, failure;
        std::thread clerk([&] {
            try {
                saved =
                    records::insertNode(*other, node("000_002", "000", "1", "second"), node("000", "-1", "0"))
                        .nodeid;
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            }
        });
        // The pause lets the other clerk reach its number check while this insert is still open.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        db->commit();
        clerk.join();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // After the commit the other clerk sees 000_002 taken and saves under the next number,
        // 000_003.
        QCOMPARE(saved, QString("000_003"));
        QCOMPARE(count("nodeid = '000_002'"), 1);
    }

    void deleteRefusesANodeWithChildren_data() {
        QTest::addColumn<QStringList>("children"); // of 000_001
        QTest::addColumn<bool>("deleted");
        QTest::newRow("leaf") << QStringList{} << true;
        QTest::newRow("with a group") << QStringList{"000_001_001"} << false;
        // A row three levels deep that names 000_001 as its parent does not stop the delete; only
        // the direct group in the row above does.
        QTest::newRow("only a deeper row naming it") << QStringList{"000_001_001_001"} << true;
    }
    void deleteRefusesANodeWithChildren() {
        QFETCH(QStringList, children);
        QFETCH(bool, deleted);
        for (const QString& id : children)
            addNode(id, "000_001", QString::number(id.count('_')));
        const auto result = records::deleteNode(*db, node("000_001", "000", "1"));
        QCOMPARE(result == records::NodeDeletion::Deleted, deleted);
        QCOMPARE(count("nodeid = '000_001'"), deleted ? 0 : 1);
        // The root 000 and every child added stay.
        QCOMPARE(count("nodeid <> '000_001'"), 1 + int(children.size()));
    }

    // A clerk adds a group under the department another clerk is deleting: the delete must see it.
    void deleteWaitsForAChildBeingAdded() {
        auto other = secondClerk();
        db->begin();
        // This uncommitted group under 000_001 is what the other clerk's delete must wait for.
        addNode("000_001_001", "000_001", "2");
        records::NodeDeletion result = records::NodeDeletion::Deleted;
        QString failure;
        std::thread clerk([&] {
            try {
                result = records::deleteNode(*other, node("000_001", "000", "1"));
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        db->commit();
        clerk.join();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // Once the group is committed, the delete reports HasChildren and 000_001 stays.
        QVERIFY(result == records::NodeDeletion::HasChildren);
        QCOMPARE(count("nodeid = '000_001'"), 1);
    }
};

QTEST_GUILESS_MAIN(TreeRulesTest)
#include "tst_treerules.moc"
