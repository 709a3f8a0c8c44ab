// The grid hand-over: a real grid over a real query, its visible columns in a workbook read back with
// openpyxl, progress per block, the dataset's cursor and controls, the opening step and its fallback.
#include "dbengine.h"
#include "exchange/gridtoexcel.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "readsheets.h"

#include <QApplication>
#include <QHeaderView>
#include <QTemporaryDir>

// One database built once serves every test, while init builds a fresh query, data source and grid
// for each and cleanup drops them; opened gathers the paths the stub opener was handed.
class GridToExcelTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db;
    std::unique_ptr<db::Query> query;
    std::unique_ptr<db::DataSource> source;
    std::unique_ptr<dbui::DBGrid> grid;
    // Cleared in init, so each test sees only the workbook its own export opened.
    QStringList opened;

  private slots:
    // Numbers are zero-padded to five digits so that text order matches number order: i=7 gives
    // "00007" and i=1234 gives "01234"; 工龄 is i%30, so row 2500 holds 10; 备注 always holds
    // 'hidden'.
    void initTestCase() {
        db = std::make_unique<db::Database>();
        testing::openEmptyDatabase(*db, dir.filePath("t.db"));
        db->exec("create table T (编号 TEXT, 姓名 TEXT, 工龄 INTEGER, 备注 TEXT)");
        // The 2500 inserts run inside one transaction, committed together at the end.
        db::Transaction tx(*db);
        for (int i = 1; i <= 2500; ++i)
            db->exec("insert into T values (:no, :name, :years, 'hidden')",
                     {{"no", QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'))},
                      {"name", QStringLiteral("员工%1").arg(i)},
                      {"years", i % 30}});
        tx.commit();
        // Records the path and reports success, so no desktop program is started; cleanupTestCase
        // puts the empty opener back.
        exchange::setWorkbookOpener([this](const QString& f) {
            opened << f;
            return true;
        });
    }
    // The window title "到期提醒" is the workbook's file name checked later, and the 12-pixel font
    // fixes the pixel-to-width conversion the width check relies on.
    void init() {
        opened.clear();
        query = std::make_unique<db::Query>(db.get());
        query->setSql("select * from T order by 编号");
        query->open();
        source = std::make_unique<db::DataSource>(query.get());
        grid = std::make_unique<dbui::DBGrid>();
        QFont f = grid->font();
        f.setPixelSize(12);
        grid->setFont(f);
        grid->setDataSource(source.get());
        // Each entry gives the field, the title shown and the width in pixels.
        grid->setColumns(
            {{"编号", "员工编号", 79}, {"姓名", "员工姓名", 93}, {"工龄", "工龄", 50}, {"备注", "备注", 60}});
        // 备注 is hidden, so the export should carry three columns, not four.
        grid->setColumnHidden(3, true);
        grid->setWindowTitle("到期提醒");
        grid->resize(600, 400);
        grid->show();
    }
    // Released in reverse order of creation, because the grid was given the source's raw pointer
    // and the source the query's.
    void cleanup() {
        grid.reset();
        source.reset();
        query.reset();
    }
    void cleanupTestCase() { exchange::setWorkbookOpener({}); }

    // moveTo counts from zero: row 1233 is the 1234th record, "01234". The 2500 rows give progress
    // at 1000 and 2000 only, with no message after the last, partial block.
    void visibleColumnsInBlocks() {
        query->moveTo(1233);
        int moves = 0;
        // Counts every recordChanged during the export, to prove the walk is not replayed to the
        // controls row by row.
        connect(source.get(), &db::DataSource::recordChanged, [&] { ++moves; });
        QStringList progress;
        const int exported =
            exchange::GridToExcel(grid.get(), [&](const QString& text) { progress << text; });
        QCOMPARE(exported, 2500);
        QCOMPARE(progress, (QStringList{"(已导出1000条)", "(已导出2000条)"}));
        // Controls hear of the walk once at most, and the cursor is where it was.
        QVERIFY2(moves <= 1, qPrintable(QString::number(moves)));
        QCOMPARE(query->currentRow(), 1233);
        QCOMPARE(query->fieldByName("编号").asString(), QString("01234"));

        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first(), exchange::lastGridWorkbook());
        // The workbook lies in a folder in the temp directory whose name begins hr-excel-, and it
        // is named after the grid's window title.
        QVERIFY(opened.first().startsWith(QDir::tempPath() + "/hr-excel-"));
        QVERIFY(opened.first().endsWith("/到期提醒.xlsx"));
        const QJsonObject book = readGridWorkbook(opened.first());
        const QJsonArray sheets = book["sheets"].toArray();
        QCOMPARE(sheets.size(), 1);
        const QJsonObject s = sheets[0].toObject();
        // One title row plus 2500 records.
        QCOMPARE(s["rows"].toInt(), 2501);
        QCOMPARE(jsonTexts(s["titles"]), (QStringList{"员工编号", "员工姓名", "工龄"}));
        QCOMPARE(s["bold"].toArray(), (QJsonArray{true, true, true}));
        // "@" marks the two text columns as text, so leading zeros like "00001" survive; the
        // integer column stays General.
        QCOMPARE(jsonTexts(s["formats"]), (QStringList{"@", "@", "General"}));
        QCOMPARE(int(s["widths"].toArray()[0].toDouble()), 13); // 79 px at font height -12
        QCOMPARE(jsonTexts(s["first"]), (QStringList{"00001", "员工1", "1"}));
        QCOMPARE(jsonTexts(s["last"]), (QStringList{"02500", "员工2500", "10"}));
        // The export leaves its folder behind, so each test removes it.
        QDir(QFileInfo(opened.first()).path()).removeRecursively();
    }

    // A record being edited or added goes out as stored and stays in its edit: nothing is saved.
    void editLeftAlone_data() {
        QTest::addColumn<bool>("adding");
        QTest::newRow("edited") << false;
        QTest::newRow("added") << true;
    }
    // The query is reopened live so it can enter edit or insert; 备注 is then hidden again before
    // the export.
    void editLeftAlone() {
        QFETCH(bool, adding);
        query->close();
        query->setRequestLive(true);
        query->open();
        grid->setColumnHidden(3, true);
        if (adding) {
            query->append();
            query->fieldByName("编号").setAsString("09999");
        } else {
            query->edit();
        }
        query->fieldByName("姓名").setAsString("改过");
        // The count stays 2500 when adding, because the appended record is not stored and so is
        // not exported.
        QCOMPARE(exchange::GridToExcel(grid.get()), 2500);
        QCOMPARE(query->state(), adding ? db::DatasetState::Insert : db::DatasetState::Edit);
        QVERIFY(query->isModified());
        QCOMPARE(query->fieldByName("姓名").asString(), QString("改过"));
        // Both counts read the table itself, proving nothing was posted during the export.
        QCOMPARE(db->scalar("select count(*) from T").toInt(), 2500);
        QCOMPARE(db->scalar("select count(*) from T where 姓名 = '改过'").toInt(), 0);
        const QJsonObject s = readGridWorkbook(opened.value(0))["sheets"].toArray()[0].toObject();
        QCOMPARE(s["rows"].toInt(), 2501);
        QCOMPARE(jsonTexts(s["first"]), (QStringList{"00001", "员工1", "1"}));
        QCOMPARE(jsonTexts(s["last"]), (QStringList{"02500", "员工2500", "10"}));
        QDir(QFileInfo(opened.value(0)).path()).removeRecursively();
        // Discards the pending edit or appended record before cleanup drops the query.
        query->cancel();
    }

    // A column the user dragged elsewhere goes where the grid shows it.
    void columnsInShownOrder() {
        // Moves the section at logical index 2 (工龄) to the first visual position; the export must
        // follow visual order, not logical order.
        grid->horizontalHeader()->moveSection(2, 0);
        exchange::GridToExcel(grid.get());
        const QJsonObject s = readGridWorkbook(opened.value(0))["sheets"].toArray()[0].toObject();
        QCOMPARE(jsonTexts(s["titles"]), (QStringList{"工龄", "员工编号", "员工姓名"}));
        QDir(QFileInfo(opened.value(0)).path()).removeRecursively();
    }

    // Nothing on this desktop opens the workbook: the user is told where it lies.
    void nothingOpensIt() {
        // setWorkbookOpener returns the opener it replaces, which is restored right after the
        // export so later tests keep the recording one.
        auto previous = exchange::setWorkbookOpener([](const QString&) { return false; });
        // Records dialogs instead of showing them, so the message can be read back.
        Dialogs::ScopedRecorder rec;
        QCOMPARE(exchange::GridToExcel(grid.get()), 2500);
        exchange::setWorkbookOpener(previous);
        const QString file = exchange::lastGridWorkbook();
        QVERIFY(QFile::exists(file));
        QCOMPARE(rec->shown.size(), 1);
        QCOMPARE(rec->shown[0].title, QString("提示"));
        // The message must carry the path in the platform's native separators.
        QVERIFY2(rec->shown[0].text.contains(QDir::toNativeSeparators(file)), qPrintable(rec->shown[0].text));
        QDir(QFileInfo(file).path()).removeRecursively();
    }

    // An empty result still opens a workbook (one empty sheet).
    void emptyResult() {
        // The filter matches no row, because every 编号 is a five-digit number.
        query->close();
        query->setSql("select * from T where 编号 = 'none'");
        query->open();
        QCOMPARE(exchange::GridToExcel(grid.get()), 0);
        QCOMPARE(opened.size(), 1);
        const QJsonArray sheets = readGridWorkbook(opened.first())["sheets"].toArray();
        QCOMPARE(sheets.size(), 1);
        // rows reads 0: not even a title row is written when there are no records.
        QCOMPARE(sheets[0].toObject()["rows"].toInt(), 0);
        QDir(QFileInfo(opened.first()).path()).removeRecursively();
    }
};

QTEST_MAIN(GridToExcelTest)
#include "test_gridtoexcel.moc"
