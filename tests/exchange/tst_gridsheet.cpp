// The grid hand-over's workbook without a window: blocks, sheets, widths, read back with openpyxl.
#include "exchange/gridsheet.h"
#include "readsheets.h"

#include <QTemporaryDir>

using exchange::GridBlock;

// Registering the vector type lets the data table hold a QVector<GridBlock> in a column and lets
// QFETCH take it back out.
Q_DECLARE_METATYPE(QVector<GridBlock>)

namespace {
// "{sheet,first row,rows,progress} …"
QString described(const QVector<GridBlock>& blocks) {
    QStringList parts;
    for (const GridBlock& b : blocks)
        parts << QString("{%1,%2,%3,%4}").arg(b.sheet).arg(b.firstRow).arg(b.rows).arg(b.progress);
    return parts.join(' ');
}
} // namespace

class GridSheetTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

  private slots:
    void widths_data() {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("width");
        // At height -12 the expected widths are pixels/6 rounded half to even: 79/6 ≈ 13.2 → 13,
        // 93/6 = 15.5 → 16, 75/6 = 12.5 → 12, 50/6 ≈ 8.3 → 8.
        QTest::newRow("79 px at -12") << 79 << -12 << 13;
        QTest::newRow("93 px: 15.5, half to even") << 93 << -12 << 16;
        QTest::newRow("75 px: 12.5, half to even") << 75 << -12 << 12;
        QTest::newRow("50 px") << 50 << -12 << 8;
        // A positive height gives the same width as the negative one; a height of 0 gives width 0.
        QTest::newRow("positive height") << 79 << 12 << 13;
        QTest::newRow("no font height") << 79 << 0 << 0;
    }
    void widths() {
        QFETCH(int, pixels);
        QFETCH(int, height);
        QFETCH(int, width);
        QCOMPARE(exchange::gridColumnWidth(pixels, height), width);
    }

    void blocks_data() {
        QTest::addColumn<int>("records");
        QTest::addColumn<QVector<GridBlock>>("blocks");
        QTest::newRow("empty") << 0 << QVector<GridBlock>{};
        // Each block is {sheet, first row, rows, progress}; the first block starts at row 2, below
        // the title row.
        QTest::newRow("5 records, one block of 5") << 5 << QVector<GridBlock>{{1, 2, 5, 5}};
        // The final 500-record block expects progress 0, not 2500.
        QTest::newRow("2500: 1000, 1000, 500")
            << 2500 << QVector<GridBlock>{{1, 2, 1000, 1000}, {1, 1002, 1000, 2000}, {1, 2002, 500, 0}};
        QVector<GridBlock> full;
        // Sixty-five blocks of 1000 fill rows 2 to 65001. The 535 after them end at row 65536, so
        // one sheet holds 65535 records.
        for (int i = 0; i < 65; ++i)
            full << GridBlock{1, 2 + 1000 * i, 1000, 1000 * (i + 1)};
        full << GridBlock{1, 65002, 535, 65535};
        QTest::newRow("65535: one full sheet") << 65535 << full;
        QVector<GridBlock> two = full;
        // The second sheet restarts at row 2, while progress counts on from 65535. Its 4×1000 +
        // 465 records are the 70000 − 65535 left over.
        for (int i = 0; i < 4; ++i)
            two << GridBlock{2, 2 + 1000 * i, 1000, 65535 + 1000 * (i + 1)};
        two << GridBlock{2, 4002, 465, 0};
        QTest::newRow("70000 over two sheets") << 70000 << two;
    }
    void blocks() {
        QFETCH(int, records);
        QFETCH(QVector<GridBlock>, blocks);
        QCOMPARE(described(exchange::gridBlocks(records)), described(blocks));
    }

    // 70,000 rows: the second sheet has its own title row and the last 4,465 records.
    void seventyThousandRowsReadBack() {
        // Each column is {title, width in pixels, text flag}. The flagged columns are the ones
        // read back below with the "@" format.
        const QVector<exchange::GridSheetColumn> columns{
            {"员工编号", 79, true}, {"工龄", 93, false}, {"姓名", 50, true}};
        QList<int> progress;
        const QString file = dir.filePath("g.xlsx");
        const bool done = exchange::writeGridWorkbook(
            file, columns, -12, 70000,
            [](int r) {
                // Row r gives the six-digit number r+1, the number r%40, and a name, or a null
                // cell when r%7 is 3.
                return QVector<QVariant>{QString("%1").arg(r + 1, 6, 10, QChar('0')), r % 40,
                                         r % 7 != 3 ? QVariant(QString("张三%1").arg(r)) : QVariant()};
            },
            [&](int exported) {
                progress << exported;
                return true;
            });
        QVERIFY(done);
        // There are 71 blocks but only 70 calls. The last value seen is 69535, so the final 465
        // records bring no call.
        QCOMPARE(progress.size(), 65 + 1 + 4);
        QCOMPARE(progress[64], 65000);
        QCOMPARE(progress[65], 65535);
        QCOMPARE(progress.last(), 69535);

        const QJsonObject book = readGridWorkbook(file);
        const QJsonArray sheets = book["sheets"].toArray();
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(book["active"].toString(), QString("Sheet1"));
        const QJsonObject s1 = sheets[0].toObject(), s2 = sheets[1].toObject();
        // 65536 rows are the title row plus 65535 records.
        QCOMPARE(s1["rows"].toInt(), 65536);
        QCOMPARE(s2["rows"].toInt(), 1 + 4465);
        for (const QJsonObject& s : {s1, s2}) {
            QCOMPARE(jsonTexts(s["titles"]), (QStringList{"员工编号", "工龄", "姓名"}));
            QCOMPARE(s["bold"].toArray(), (QJsonArray{true, true, true}));
            // Text columns keep "0001" as typed; the number column keeps the General format.
            QCOMPARE(jsonTexts(s["formats"]), (QStringList{"@", "General", "@"}));
            // libxlsxwriter stores a width with the font's padding added (13 → 13.7109375).
            QStringList widths;
            for (const QJsonValue& w : s["widths"].toArray())
                widths << QString::number(int(w.toDouble()));
            QCOMPARE(widths, (QStringList{"13", "16", "8"}));
        }
        QCOMPARE(jsonTexts(s1["first"]), (QStringList{"000001", "0", "张三0"}));
        // Row r holds the number r+1, so the last record on sheet 1 is r = 65534, which is
        // "065535".
        QCOMPARE(jsonTexts(s1["last"]), (QStringList{"065535", QString::number(65534 % 40), "张三65534"}));
        QCOMPARE(jsonTexts(s2["first"]), (QStringList{"065536", QString::number(65535 % 40), "张三65535"}));
        QCOMPARE(jsonTexts(s2["last"]), (QStringList{"070000", QString::number(69999 % 40), "张三69999"}));
    }

    // An empty grid gives a workbook with one empty sheet; a cancel writes nothing.
    void emptyAndCancelled() {
        const QString empty = dir.filePath("empty.xlsx");
        // With zero records the row callback is never needed, but a workbook is still written.
        QVERIFY(exchange::writeGridWorkbook(empty, {{"a", 64, true}}, -12, 0,
                                            [](int) { return QVector<QVariant>{}; }));
        const QJsonArray sheets = readGridWorkbook(empty)["sheets"].toArray();
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(sheets[0].toObject()["rows"].toInt(), 0);

        const QString cancelled = dir.filePath("cancelled.xlsx");
        int calls = 0;
        QVERIFY(!exchange::writeGridWorkbook(
            cancelled, {{"a", 64, true}}, -12, 2500,
            [](int r) { return QVector<QVariant>{QString::number(r)}; }, [&](int) { return ++calls < 2; }));
        QCOMPARE(calls, 2);
        QVERIFY(!QFile::exists(cancelled));
        // No other file with "cancelled" in its name is left in the directory, hidden files
        // included.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter("cancelled"), QStringList());
    }
};

// QTEST_GUILESS_MAIN runs the tests without a window system.
QTEST_GUILESS_MAIN(GridSheetTest)
#include "tst_gridsheet.moc"
