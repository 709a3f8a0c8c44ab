// The grid over a long result, and data-aware controls whose writes are refused.
#include "dbengine.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "store/schema.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace db;

class DbControlsTest : public QObject {
    Q_OBJECT
    static constexpr int kRows = 5000; // many reading blocks of the grid
    QTemporaryDir dir;
    std::unique_ptr<Database> db;

    QString lastVisibleNo(dbui::DBGrid& grid) {
        const int row = grid.rowAt(grid.viewport()->height() - 1);
        return grid.model()->index(row < 0 ? grid.model()->rowCount() - 1 : row, 0).data().toString();
    }
    static QString no(int i) { return QStringLiteral("E%1").arg(i, 5, 10, QLatin1Char('0')); }

  private slots:
    void initTestCase() {
        db = std::make_unique<Database>();
        testing::openEmptyDatabase(*db, dir.filePath("t.db"));
        store::createSchema(*db);
        Transaction tx(*db);
        for (int i = 0; i < kRows; ++i)
            db->exec("insert into FileData (员工编号, 姓名) values (:n, :m)", {{"n", no(i)}, {"m", "员工"}});
        tx.commit();
    }
    void cleanupTestCase() { db.reset(); }

    // Dragging the scroll bar reads the rows it comes to without moving the view back to the top;
    // at the bottom the last record is shown. Editing a row down the list keeps the view there too.
    void scrollBarReachesTheEndWithoutReset() {
        Query q(db.get());
        q.setRequestLive(true);
        q.setSql("select 员工编号, 姓名 from FileData order by 员工编号");
        DataSource src(&q);
        dbui::DBGrid grid;
        grid.resize(400, 300);
        grid.setDataSource(&src);
        q.open();
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QVERIFY(q.hasMoreRows());
        QTRY_COMPARE(grid.model()->rowCount(), kRows); // the length of the list is known at once
        QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);
        QScrollBar* bar = grid.verticalScrollBar();

        bar->setValue(bar->maximum() / 2);
        grid.grab();
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), bar->maximum() / 2);
        QVERIFY(grid.rowAt(0) > kRows / 3);
        QCOMPARE(grid.model()->index(grid.rowAt(0), 0).data().toString(), no(grid.rowAt(0)));

        bar->setValue(bar->maximum());
        grid.grab();
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(lastVisibleNo(grid), no(kRows - 1));
        QCOMPARE(q.recNo(), 1); // scrolling does not move the cursor
        QCOMPARE(resets.count(), 0);

        const int row = grid.rowAt(grid.viewport()->height() / 2);
        QVERIFY(grid.model()->setData(grid.model()->index(row, 1), "改", Qt::EditRole));
        q.post();
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(grid.model()->index(row, 1).data().toString(), QString("改"));
        QCOMPARE(db->scalar("select 姓名 from FileData where 员工编号 = :n", {{"n", no(row)}}).toString(),
                 QString("改"));
        QCOMPARE(resets.count(), 0);
        db->exec("update FileData set 姓名 = '员工'");
    }

    // Ctrl+End moves to the last record of the whole list, Ctrl+Home back to the first.
    void ctrlEndShowsTheLastRecord() {
        Query q(db.get());
        q.setRequestLive(true);
        q.setSql("select 员工编号, 姓名 from FileData order by 员工编号");
        DataSource src(&q);
        dbui::DBGrid grid;
        grid.resize(400, 300);
        grid.setDataSource(&src);
        q.open();
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(grid.currentIndex().row(), kRows - 1);
        QCOMPARE(q.fieldByName("员工编号").asString(), no(kRows - 1));
        QVERIFY(q.eof() || q.recNo() == kRows);
        grid.grab();
        QCOMPARE(lastVisibleNo(grid), no(kRows - 1));
        QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(q.recNo(), 1);
        QCOMPARE(grid.rowAt(0), 0);
    }

    // A list longer than the rows the dataset keeps: Ctrl+End and the scroll bar at the bottom read the
    // rows at the end only, scrolling the whole list down and up again shows every row right while
    // holding no more than the window, and a record edited there is the one written.
    void longListIsReadByWindow() {
        const int window = 600;
        Query q(db.get());
        q.setRequestLive(true);
        q.setSql("select 员工编号, 姓名 from FileData order by 员工编号");
        q.setWindowRows(window);
        DataSource src(&q);
        dbui::DBGrid grid;
        grid.resize(400, 300);
        grid.setDataSource(&src);
        q.open();
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QTRY_COMPARE(grid.model()->rowCount(), kRows);
        grid.setFocus();
        QScrollBar* bar = grid.verticalScrollBar();
        for (const bool byKey : {true, false}) {
            QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
            grid.grab();
            QCOMPARE(grid.rowAt(0), 0);
            const qint64 before = q.rowsFetched();
            if (byKey)
                QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
            else
                bar->setValue(bar->maximum());
            grid.grab();
            QCoreApplication::processEvents();
            QCOMPARE(lastVisibleNo(grid), no(kRows - 1));
            QCOMPARE(q.fieldByName("员工编号").asString(), byKey ? no(kRows - 1) : no(0));
            QVERIFY2(q.rowsFetched() - before <= 512, qPrintable(QString::number(q.rowsFetched() - before)));
        }

        QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);
        const int step = bar->pageStep() * 4;
        int held = 0;
        auto showsRightRows = [&](int value) {
            bar->setValue(value);
            grid.grab();
            const int top = grid.rowAt(0);
            QCOMPARE(grid.model()->index(top, 0).data().toString(), no(top));
            QCOMPARE(lastVisibleNo(grid), no(grid.rowAt(grid.viewport()->height() - 1)));
            held = qMax(held, q.heldRowCount());
        };
        for (int v = 0; v <= bar->maximum(); v += step)
            showsRightRows(v);
        for (int v = bar->maximum(); v >= 0; v -= step)
            showsRightRows(v);
        QVERIFY2(held <= window, qPrintable(QString::number(held)));
        QCOMPARE(resets.count(), 0);

        bar->setValue(bar->maximum() - 3 * step);
        grid.grab();
        const int row = grid.rowAt(grid.viewport()->height() / 2);
        QVERIFY(grid.model()->setData(grid.model()->index(row, 1), "改", Qt::EditRole));
        q.post();
        QCOMPARE(q.recNo(), row + 1);
        QCOMPARE(db->scalar("select 员工编号 from FileData where 姓名 = '改'").toString(), no(row));
        QCOMPARE(grid.model()->index(row, 1).data().toString(), QString("改"));
        db->exec("update FileData set 姓名 = '员工'");
    }

    // The count of a result runs once the first screen is drawn; a count planned for a result that a
    // newer statement replaced is dropped, and the newer one is counted.
    void newerStatementReplacesAPlannedCount() {
        Query q(db.get());
        q.setSql("select 员工编号 from FileData");
        DataSource src(&q);
        dbui::DatasetModel model;
        model.setDataSource(&src);
        q.open();
        QVERIFY(model.rowCount() < kRows);
        QVERIFY(model.canFetchMore(QModelIndex()));
        q.close();
        q.setSql("select 员工编号 from FileData where rowid <= 300");
        q.open();
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QTRY_COMPARE(model.rowCount(), 300);
        QCOMPARE(inserted.count(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(model.index(299, 0).data().toString(), no(299));
    }

    // Errors raised while a control writes or the grid moves the cursor are shown in the error box and
    // go no further into Qt; the controls show the dataset as it is.
    void refusedWritesGoToTheErrorBox() {
        Dialogs::ScopedRecorder rec;
        Query readOnly(db.get());
        readOnly.setSql("select 员工编号, 姓名 from FileData order by 员工编号 limit 3");
        DataSource roSrc(&readOnly);
        readOnly.open();
        dbui::DBEdit edit;
        edit.setDataSource(&roSrc);
        edit.setDataField("姓名");
        edit.show();
        QTest::keyClicks(&edit, "x");
        QCOMPARE(rec->shown.size(), 1);
        QCOMPARE(rec->shown.last().kind, QString("error"));
        QCOMPARE(edit.text(), QString("员工"));

        Query q(db.get());
        q.setRequestLive(true);
        q.setSql("select 员工编号, 姓名 from FileData order by 员工编号 limit 3");
        q.beforePost = [](Dataset&) { throw SqlError("员工编号重复"); };
        DataSource src(&q);
        dbui::DBGrid grid;
        grid.setDataSource(&src);
        q.open();
        grid.show();
        q.edit();
        q.fieldByName("姓名").setAsString("改");
        grid.setCurrentIndex(grid.model()->index(2, 0)); // moving off posts, and the post is refused
        QCOMPARE(rec->lastText(), QString("员工编号重复"));
        QCOMPARE(q.recNo(), 1);
        QCOMPARE(q.state(), DatasetState::Edit);
        QTRY_COMPARE(grid.currentIndex().row(), 0);

        QVERIFY(!grid.model()->setData(grid.model()->index(1, 1), "y", Qt::EditRole));
        QCOMPARE(rec->shown.size(), 3);
        QCOMPARE(q.recNo(), 1);
        q.cancel();
    }
};

QTEST_MAIN(DbControlsTest)
#include "test_dbcontrols.moc"
