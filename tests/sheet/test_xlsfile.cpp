/*
 * Exercises the dataset export to spreadsheets. Each slot fills tables in a fresh database and
 * hands a Table or Query to exchange::DataSetToXLS, DataSetToXLSX or exportDataSet. It then checks
 * the output by exact bytes, by sheet::readBiff2, or by a Python reader run as a child process
 * that prints JSON. The checks cover the cell kind each field and value becomes, the bounds the
 * stream declares, texts cut to 255 bytes, datasets refused as too large, and where the export
 * leaves the dataset's cursor and any pending edit. The temporary directory lives as long as the
 * test object, so files outlive the slot that wrote them, while init and cleanup give every slot
 * its own Database.
 */
#include "dbengine.h"
#include "exchange/xlsfile.h"
#include "platform/db/dataset.h"
#include "platform/sheet/biff2reader.h"
#include "platform/text/fileerror.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace db;
using sheet::Biff2Cell;

// QtTest runs each private slot as a test, calling init before and cleanup after each one; a slot
// ending in _data supplies the rows its namesake runs once per row.
class TestXlsFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Rebuilt by init for every slot; helpers and slots use it only between init and cleanup.
    std::unique_ptr<Database> db;

    // Path of a file in the shared temporary directory; a repeated name overwrites the earlier
    // file, as the wide.xls exports do across data rows.
    QString out(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // Gives an empty array when the file can't be opened, so a missing export fails the comparison
    // instead of throwing.
    static QByteArray readAll(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A table of `columns` integer columns c0.. and `rows` rows.
    void makeWide(int columns, int rows) {
        // Every column is INTEGER, and only c0 gets values below (1 to rows), so every other
        // column is null on each row.
        QStringList cols;
        for (int c = 0; c < columns; ++c)
            cols << QStringLiteral("c%1 INTEGER").arg(c);
        db->exec(QStringLiteral("create table wide (%1)").arg(cols.join(',')));
        // The recursive select always yields its seed row 1, so with rows = 0 it would still
        // insert one row; this guard keeps the table empty.
        if (rows > 0)
            db->exec(
                QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                               "insert into wide (c0) select i from n")
                    .arg(rows));
    }
    // The personnel-like table the reader checks use: text, numbers, empties, a memo and a photo.
    void makePeople() {
        // A text column, an integer and a real number, a long text, a blob and a second integer
        // whose values sit on both sides of 65535.
        db->exec("create table people (姓名 TEXT, 年龄 INTEGER, 工资 REAL, 备注 LONGTEXT, 照片 BLOB, 编号 "
                 "INTEGER)");
        // Three rows: one full, one null except 编号 = -5, and one whose SQL-doubled quote reaches
        // the sheet as a single quote; 编号 holds 70000, -5 and 65535.
        db->exec("insert into people values ('张三', 30, 4500.5, '备注一', x'424d0000', 70000),"
                 "(null, null, null, null, null, -5), ('O''Neil 李', 0, 0.25, 'x', null, 65535)");
    }
    // Runs readsheet.py from the source tree named by HR_SOURCE_DIR on the file and parses its
    // standard output as one JSON object.
    QJsonObject readWithPython(const QString& file) {
        QProcess p;
        p.start("/usr/bin/python3",
                {qEnvironmentVariable("HR_SOURCE_DIR") + "/tests/sheet/readsheet.py", file});
        // A failure or the 60-second timeout only logs the script's stderr; the output is still
        // parsed, and an empty or broken output yields an empty object, so the comparisons that
        // follow fail instead of the slot stopping here.
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            qWarning().noquote() << "reader failed:" << p.readAllStandardError();
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }

  private slots:
    void init() {
        // A new Database per slot, opened on the same t.db path in the shared directory.
        db = std::make_unique<Database>();
        testing::openEmptyDatabase(*db, dir.filePath("t.db"));
    }
    // Without this reset, init's make_unique would open the new Database before the assignment
    // destroys the old one, so two would hold the file at once.
    void cleanup() { db.reset(); }

    // The record stream of one integer and one text field, with the code page after DIMENSIONS.
    void exampleBytes() {
        db->exec("create table example (ID INTEGER, Name TEXT)");
        db->exec("insert into example values (5, 'abc')");
        Table t(db.get(), "example");
        t.open();
        exchange::DataSetToXLS(t, out("example.xls"));
        // The spaces only group the hex for reading; fromHex skips characters that are not hex
        // digits.
        const QByteArray expected = QByteArray::fromHex("0908060000001000 0000"
                                                        "0000080000 00e8030000 6400"
                                                        "420002 00a803"
                                                        "04000a00 00000000 00000002 4944"
                                                        "04000c00 00000100 00000004 4e616d65"
                                                        "02000900 01000000 00000005 00"
                                                        "04000b00 01000100 00000003 616263"
                                                        "0a000000");
        // The size is checked first, so a slip in typing the hex shows up as a wrong length before
        // the byte comparison.
        QCOMPARE(expected.size(), 90);
        // Both sides go through toHex(' ') so a failure prints the differing bytes in readable
        // form.
        QCOMPARE(readAll(out("example.xls")).toHex(' '), expected.toHex(' '));
    }

    void cellKindsFromFieldKinds() {
        makePeople();
        Query q(db.get());
        q.setSql("select * from people");
        q.open();
        // The cursor starts on the first record; the walk moves it, and the check below shows it
        // is not put back.
        q.first();
        exchange::DataSetToXLS(q, out("people.xls"));
        QCOMPARE(q.recNo(), 3); // left on the last record
        const sheet::Biff2Sheet s = sheet::readBiff2(out("people.xls"));
        QVERIFY(s.complete);
        QCOMPARE(s.codePage, quint16(936));
        // With 4 rows and 6 columns the bounds are the floor values 1000 and 100, as in the
        // dimensions cases.
        QCOMPARE(s.rowBound, quint16(1000));
        QCOMPARE(s.columnBound, quint16(100));
        QCOMPARE(s.rows.size(), 4);
        // Row 0 holds the field names as text cells, in column order.
        QCOMPARE(s.rows[0], (QVector<QVariant>{"姓名", "年龄", "工资", "备注", "照片", "编号"}));
        using K = Biff2Cell::Kind;
        // 年龄 = 30 becomes an Integer cell while 编号 = 70000, also an integer field, becomes a
        // Number.
        const QVector<K> kinds{K::Label, K::Integer, K::Number, K::Label, K::Label, K::Number};
        QCOMPARE(s.kinds[1], kinds);
        // 70000 reads back as the double 70000.0 because it went out as a Number cell.
        QCOMPARE(s.rows[1], (QVector<QVariant>{"张三", 30, 4500.5, "备注一", QVariant(), 70000.0}));
        // Null text is an empty text cell; a null number no cell at all.
        QCOMPARE(s.rows[2], (QVector<QVariant>{"", QVariant(), QVariant(), "", QVariant(), -5.0}));
        QCOMPARE(s.rows[3].value(0), QVariant("O'Neil 李"));
        // 65535 in the same column as 70000 makes an Integer cell, so the kind is chosen per
        // value, not per column.
        QCOMPARE(s.kinds[3].value(5), K::Integer);
    }

    // Values stored in a column of another kind (what the column's affinity did not convert) take the
    // field's own conversion: a blob in a text column as its text, text in a number column as its value.
    void valuesOfAnotherKind() {
        if (testing::onServer())
            QSKIP("only the embedded file keeps values of another kind than their column's");
        db->exec("create table mixed (t TEXT, i INTEGER, r REAL)");
        // Four rows storing, in t, i and r, values that the column's affinity leaves in another
        // type: numbers in the text column, text and blobs in the number columns, and empty or
        // blank text.
        db->exec("insert into mixed values (12, '7', '2.5'), (x'e794b2', 'abc', x'00'), ('1.5', 70000, 3), "
                 "('', '', ' ')");
        // Guards the premise: row 2 must really hold a blob, a text and a blob, or the checks
        // below would only see ordinary values.
        QCOMPARE(
            db->scalar("select typeof(t) || typeof(i) || typeof(r) from mixed where rowid = 2").toString(),
            QString("blobtextblob"));
        Table t(db.get(), "mixed");
        t.open();
        exchange::DataSetToXLS(t, out("mixed.xls"));
        const sheet::Biff2Sheet s = sheet::readBiff2(out("mixed.xls"));
        QVERIFY(s.complete);
        QCOMPARE(s.rows.size(), 5);
        // 12 in the text column goes out as the text "12"; '7' and '2.5' in the number columns go
        // out as their numbers.
        QCOMPARE(s.rows[1], (QVector<QVariant>{"12", 7, 2.5}));
        // The blob in t comes out as text, 'abc' in i as the integer 0, and the blob x'00' in r as
        // the number 0.
        QCOMPARE(s.rows[2], (QVector<QVariant>{"甲", 0, 0.0}));
        // 70000 goes out as a Number cell, as in cellKindsFromFieldKinds, so it reads back as
        // 70000.0.
        QCOMPARE(s.rows[3], (QVector<QVariant>{"1.5", 70000.0, 3.0}));
        QCOMPARE(s.rows[4], (QVector<QVariant>{""})); // blank text in a number column: no cell
    }

    // The walk reads every row as stored, on past the rows read so far, and leaves a record being
    // edited or added in its edit: an export saves nothing the clerk may still drop.
    void walkLeavesTheEditAndReadsOn_data() {
        QTest::addColumn<bool>("adding");
        QTest::newRow("edited") << false;
        QTest::newRow("added") << true;
    }
    void walkLeavesTheEditAndReadsOn() {
        QFETCH(bool, adding);
        // Two columns, c1 always null, and 1000 rows, more than the Table has read right after
        // open, as hasMoreRows confirms; the walk therefore has to fetch further rows.
        makeWide(2, 1000);
        Table t(db.get(), "wide");
        t.open();
        QVERIFY(t.hasMoreRows());
        // moveTo(2) lands on the row with c0 = 3, as the check after post shows.
        t.moveTo(2);
        if (adding)
            t.append();
        else
            t.edit();
        // The new value lives only in the dataset's edit buffer; nothing is written to the table
        // yet.
        t.field(1).setValue(42);
        exchange::DataSetToXLS(t, out("wide.xls"));
        // The export hands the dataset back still in Edit or Insert, still modified, with 42 still
        // in its buffer.
        QCOMPARE(t.state(), adding ? DatasetState::Insert : DatasetState::Edit);
        QVERIFY(t.isModified());
        QCOMPARE(t.field(1).asInteger(), 42);
        // No stored row has a c1 value and the row count is unchanged, so the export posted
        // neither the edit nor the added record.
        QCOMPARE(db->scalar("select count(*) from wide where c1 is not null").toInt(), 0);
        QCOMPARE(db->scalar("select count(*) from wide").toInt(), 1000);
        const sheet::Biff2Sheet s = sheet::readBiff2(out("wide.xls"));
        // The header plus the 1000 stored rows; an added record that is not yet stored is not
        // among them.
        QCOMPARE(s.rows.size(), 1001);
        for (int r = 1; r <= 1000; ++r) {
            QCOMPARE(s.rows[r].value(0).toInt(), r);
            // c1 is empty on every row, row 3 included: the sheet takes stored values, not the
            // edit buffer.
            QVERIFY(s.rows[r].value(1).isNull());
        }
        // Saved afterwards, the edit is whole.
        t.post();
        QCOMPARE(db->scalar("select count(*) from wide where c1 = 42").toInt(), 1);
        // Editing changed the row with c0 = 3; the appended row has no c0, so the select yields
        // null and toInt gives 0.
        QCOMPARE(db->scalar("select c0 from wide where c1 = 42").toInt(), adding ? 0 : 3);
    }

    // A walk over a dataset being browsed ends on its last record, every row read.
    void walkEndsOnTheLastRecord() {
        makeWide(2, 1000);
        Table t(db.get(), "wide");
        t.open();
        // The cursor is moved off the first record, so ending on record 1000 shows where the walk
        // ends, not where it started.
        t.moveTo(2);
        exchange::DataSetToXLS(t, out("wide.xls"));
        // recNo counts from 1, so 1000 is the last of the 1000 rows, and no rows remain to fetch.
        QCOMPARE(t.recNo(), 1000);
        QVERIFY(!t.hasMoreRows());
    }

    void dimensions_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("rowBound");
        QTest::addColumn<int>("columnBound");
        // The expected row bound is the number of rows written, header included, but never below
        // 1000: 999 records make 1000 rows and keep 1000, while 1000 records make 1001. The column
        // bound is 100 up to 100 fields and 102 for 101.
        QTest::newRow("empty") << 3 << 0 << 1000 << 100;
        QTest::newRow("999 records") << 3 << 999 << 1000 << 100;
        QTest::newRow("1000 records") << 3 << 1000 << 1001 << 100;
        QTest::newRow("100 fields") << 100 << 1 << 1000 << 100;
        QTest::newRow("101 fields") << 101 << 1 << 1000 << 102;
        // 65535 records, the most that is accepted; refusedBeforeWriting shows 65536 refused, and
        // the row bound stays 65535.
        QTest::newRow("65535 records") << 1 << 65535 << 65535 << 100;
    }
    void dimensions() {
        QFETCH(int, columns);
        QFETCH(int, records);
        QFETCH(int, rowBound);
        QFETCH(int, columnBound);
        makeWide(columns, records);
        Table t(db.get(), "wide");
        t.open();
        exchange::DataSetToXLS(t, out("wide.xls"));
        const sheet::Biff2Sheet s = sheet::readBiff2(out("wide.xls"));
        QCOMPARE(int(s.rowBound), rowBound);
        QCOMPARE(int(s.columnBound), columnBound);
        QVERIFY(s.complete);
        // The file must end with the same four bytes that close the exampleBytes stream.
        QVERIFY(readAll(out("wide.xls")).endsWith(QByteArray::fromHex("0a000000")));
        // One sheet row per record, plus the header.
        QCOMPARE(s.rows.size(), records + 1);
        QCOMPARE(s.rows[0].size(), columns);
        // The last row's c0 equals the record count, so no row was lost or repeated at the end;
        // skipped when there are no records.
        if (records) QCOMPARE(s.rows.last().value(0).toInt(), records);
    }

    void refusedBeforeWriting_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("says");
        QTest::addColumn<bool>("counted"); // as a grid showing the dataset counts its rows
        // One record past the 65535 that dimensions accepts; the message must give the count.
        QTest::newRow("65536 records") << 1 << 65536 << "65536 行" << false;
        // The same table, but the row count is asked for before the export.
        QTest::newRow("65536 records, counted") << 1 << 65536 << "65536 行" << true;
        // One field over the 256 that the message must name.
        QTest::newRow("257 fields") << 257 << 1 << "256" << false;
    }
    void refusedBeforeWriting() {
        QFETCH(int, columns);
        QFETCH(int, records);
        QFETCH(QString, says);
        QFETCH(bool, counted);
        makeWide(columns, records);
        {
            // An earlier file at the target path, so the slot can show that a refused export
            // leaves it as it was.
            QFile old(out("old.xls"));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("earlier export");
        }
        Table t(db.get(), "wide");
        t.open();
        // Only in the counted row: the row count is taken before exporting and must match the
        // records made.
        if (counted) QCOMPARE(t.resultRowCount(), records);
        try {
            exchange::DataSetToXLS(t, out("old.xls"));
            // Reaching this line means the export returned normally, which fails the slot.
            QFAIL("written");
        } catch (const exchange::ExportRefused& e) {
            // The message must give the limit that was passed and point to xlsx.
            QVERIFY2(e.text().contains(says) && e.text().contains("xlsx"), qPrintable(e.text()));
        }
        QCOMPARE(readAll(out("old.xls")), QByteArray("earlier export"));
        // Exactly one file matches old.xls or a hidden .old.xls prefix, so no partial or side file
        // was left next to it.
        QCOMPARE(QDir(dir.path()).entryList({"old.xls*", ".old.xls*"}, QDir::Files | QDir::Hidden).size(), 1);
        // the .xlsx form takes it
        exchange::exportDataSet(t, out("wide.xlsx"));
        QVERIFY(QFileInfo(out("wide.xlsx")).size() > 0);
    }

    // Real readers: xlrd for the BIFF2 stream, openpyxl for the workbook.
    void readByXlrd() {
        makePeople();
        Table t(db.get(), "people");
        t.open();
        exchange::DataSetToXLS(t, out("people.xls"));
        const QJsonObject got = readWithPython(out("people.xls"));
        // \u0027 for the quote: moc takes a quote inside a raw string for a character literal and loses the
        // slots after it.
        const QJsonArray expected = QJsonDocument::fromJson(R"([
            [["s","姓名"],["s","年龄"],["s","工资"],["s","备注"],["s","照片"],["s","编号"]],
            [["s","张三"],["n",30],["n",4500.5],["s","备注一"],["e"],["n",70000]],
            [["s",""],["e"],["e"],["s",""],["e"],["n",-5]],
            [["s","O\u0027Neil 李"],["n",0],["n",0.25],["s","x"],["e"],["n",65535]]])")
                                        .array();
        // Under xlrd the null name and memo are empty text cells, while null numbers and every
        // blob are empty cells; 70000 and 65535 are both plain numbers.
        QCOMPARE(got.value("rows").toArray(), expected);
    }

    // Long texts, memo fields included, go out cut after their last whole GBK character within 255 bytes
    // (xlrd refuses a cell whose bytes end inside a character); empty numbers leave their cell out.
    void longTextsAndEmptyNumbers() {
        // 编号 is a text column here, so the 400-byte name is cut like the memo.
        db->exec("create table cv (编号 TEXT, 简历 LONGTEXT, 类别 INTEGER, 工资 REAL)");
        const QString han130 = QString(130, QChar(u'中'));     // 260 bytes, 255 inside the 128th
        const QString fits = "a" + QString(127, QChar(u'中')); // exactly 255 bytes
        const QString odd = "ab" + QString(127, QChar(u'中')); // 256 bytes
        const QString wide =
            QString(253, QChar('a')) + QChar(0xD840) + QChar(0xDC00); // U+20000: 4 bytes from 254
        const QString longName = QString(200, QChar(u'名'));          // a text field, 400 bytes
        // The long texts go in as bound parameters; rows A2 to A5 pair them with integer and real
        // values, some null.
        db->exec("insert into cv values (:a, :b, 1, 2.5), ('A2', :c, 0, 0), ('A3', :d, null, null), "
                 "('A4', :e, 7, null), ('A5', null, null, 1)",
                 {{"a", longName}, {"b", han130}, {"c", fits}, {"d", odd}, {"e", wide}});
        Table t(db.get(), "cv");
        t.open();
        // The return value is the number of texts cut: longName, han130, odd and wide make four,
        // while fits, at exactly 255 bytes, is not counted.
        QCOMPARE(exchange::DataSetToXLS(t, out("cv.xls")), 4);
        const QJsonArray rows = readWithPython(out("cv.xls")).value("rows").toArray();
        // The header plus five records.
        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows[0].toArray(),
                 QJsonDocument::fromJson(R"([["s","编号"],["s","简历"],["s","类别"],["s","工资"]])").array());
        const auto text = [](const QString& s) { return QJsonArray{"s", s}; };
        const auto number = [](double v) { return QJsonArray{"n", v}; };
        const QJsonArray empty{"e"};
        // 200 名 make 400 bytes and keep 127 (254 bytes), since a 128th would end at byte 256; the
        // 130 中 keep 127 the same way.
        QCOMPARE(rows[1].toArray(), (QJsonArray{text(QString(127, QChar(u'名'))),
                                                text(QString(127, QChar(u'中'))), number(1), number(2.5)}));
        QCOMPARE(rows[2].toArray(), (QJsonArray{text("A2"), text(fits), number(0), number(0)}));
        // "ab" plus 127 中 is 256 bytes, so the last 中 goes: 2 + 126 × 2 = 254.
        QCOMPARE(rows[3].toArray(), (QJsonArray{text("A3"), text("ab" + QString(126, QChar(u'中')))}));
        // The four-byte character would fill bytes 254 to 257, so it is dropped whole, leaving the
        // 253 a; the null 工资 leaves no cell, so the row ends after 7.
        QCOMPARE(rows[4].toArray(), (QJsonArray{text("A4"), text(QString(253, QChar('a'))), number(7)}));
        // The null memo becomes an empty text; the null 类别 shows as an empty cell only because 工资
        // comes after it.
        QCOMPARE(rows[5].toArray(), (QJsonArray{text("A5"), text(""), empty, number(1)}));
        // Nothing cut: nothing counted.
        Query q(db.get());
        q.setSql("select * from cv where 编号 in ('A2', 'A5')");
        q.open();
        // A2 and A5 hold nothing over 255 bytes, so the count is 0.
        QCOMPARE(exchange::DataSetToXLS(q, out("short.xls")), 0);
    }

    void readByOpenpyxl() {
        makePeople();
        Table t(db.get(), "people");
        t.open();
        // The .xlsx export also leaves the cursor on record 3, the last.
        exchange::DataSetToXLSX(t, out("people.xlsx"));
        QCOMPARE(t.recNo(), 3);
        const QJsonObject got = readWithPython(out("people.xlsx"));
        // Unlike the .xls, the null name and memo here give empty cells, not empty text cells.
        const QJsonArray expected = QJsonDocument::fromJson(R"([
            [["s","姓名"],["s","年龄"],["s","工资"],["s","备注"],["s","照片"],["s","编号"]],
            [["s","张三"],["n",30],["n",4500.5],["s","备注一"],["e"],["n",70000]],
            [["e"],["e"],["e"],["e"],["e"],["n",-5]],
            [["s","O\u0027Neil 李"],["n",0],["n",0.25],["s","x"],["e"],["n",65535]]])")
                                        .array();
        QCOMPARE(got.value("rows").toArray(), expected);
        // All six header cells are bold.
        QCOMPARE(got.value("bold").toArray(), QJsonArray({true, true, true, true, true, true}));
        // The first cell, a text column's, has the text format "@"; the second, a number's,
        // General.
        QCOMPARE(got.value("formats").toArray().first().toString(), QString("@"));
        QCOMPARE(got.value("formats").toArray().at(1).toString(), QString("General"));
        // An empty text, null or '', gets no cell of its own: its column's format covers the place.
        QCOMPARE(got.value("columnFormats").toArray(),
                 QJsonArray({"@", "General", "General", "@", "General", "General"}));
        // Cells written: 6 in the header, 5 in row 1 (no blob), 1 in row 2 (only -5), 5 in row 3
        // (no blob).
        QCOMPARE(got.value("cells").toInt(), 6 + 5 + 1 + 5);
        db->exec("create table blanks (t TEXT, n INTEGER)");
        db->exec("insert into blanks values ('', 1), (null, 2)");
        Table b(db.get(), "blanks");
        b.open();
        exchange::DataSetToXLSX(b, out("blanks.xlsx"));
        const QJsonObject blanks = readWithPython(out("blanks.xlsx"));
        // 2 header cells, then one number per row: the '' and the null text write no cell.
        QCOMPARE(blanks.value("cells").toInt(), 2 + 1 + 1);
        QCOMPARE(blanks.value("columnFormats").toArray(), QJsonArray({"@", "General"}));
    }
};

// Builds a main without a GUI application; the moc include after it is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestXlsFile)
#include "test_xlsfile.moc"
