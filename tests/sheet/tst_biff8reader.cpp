// The .xls (BIFF5/BIFF8) reader on a workbook an office program wrote, on workbooks put together
// record by record in the compound-file forms writers use, and on damaged ones it must refuse with a
// reason; and the number formats that make a number a date.
#include "platform/sheet/numberformat.h"
#include "platform/sheet/sheetreader.h"
#include "platform/text/fileerror.h"

#include "sheetdump.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using sheet::Cell;
using sheet::DateFormatKind;

// Registers DateFormatKind so it can be a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(sheet::DateFormatKind)

namespace {

// Gives an empty array when the file can't be opened, so a missing file reaches the reader as
// empty bytes.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A path inside the source tree named by HR_SOURCE_DIR, for scripts and for fixed test files.
QString source(const QString& relative) {
    return qEnvironmentVariable("HR_SOURCE_DIR") + QLatin1Char('/') + relative;
}

// The sheet most generated workbooks hold (xlsbooks.py, cells_sheet): text, a MULRK row with a
// boolean after an empty cell, a formula's text result and a date-styled number.
const QStringList kCells{"0: text=员工编号|text=café|number=1.5",
                         "1: number=1|number=2|number=3|number=4|empty=|number=1",
                         "2: text=公式|date=2018-08-28", "4: text=末行"};

} // namespace

// Most slots read whole workbooks, each one twice: from its path and from its bytes in memory;
// formatKinds and serialDates test the date rules alone.
class TestBiff8Reader : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Has xlsbooks.py write the workbook named by kind into the temporary directory; the path is
    // returned even when the script failed, so the reader's own error then shows in the slot.
    QString book(const QString& kind) {
        const QString out = dir.filePath(kind + ".xls");
        QProcess p;
        p.start("/usr/bin/python3", {source("tests/sheet/xlsbooks.py"), kind, out});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            qWarning().noquote() << "xlsbooks.py failed:" << p.readAllStandardError();
        return out;
    }

  private slots:
    // LibreOffice's "Excel 97-2003" (tests/sheet/make_office_xls.py): strings of 9,000 and 5,000
    // characters running on in CONTINUE records, MULRK rows, formulas' results (TRUE and FALSE are
    // formulas there, an error result is an error cell), date, time and custom date styles.
    void officeWorkbook() {
        const QString file = source("tests/sheet/office.xls");
        // Both openRows overloads must give the same rows; the bytes are passed with a made-up
        // name.
        for (const bool fromMemory : {false, true}) {
            auto r = fromMemory ? sheet::openRows(readAll(file), QStringLiteral("内存.xls"))
                                : sheet::openRows(file);
            QCOMPARE(r->format(), sheet::SheetFormat::Biff8);
            int row = -1;
            sheet::Row cells;
            QVERIFY(r->next(row, cells));
            QStringList first;
            for (const Cell& c : cells)
                first << c.displayText();
            QCOMPARE(row, 0);
            QCOMPARE(first,
                     (QStringList{"员工编号", "张三丰", "42", "1.5", "1", "2018-08-28", "2018-08-28 12:30:15",
                                  "08:05:09", "2001-02-03", "0.25", "13800138000", "2", "#DIV/0!", "0"}));
            // Cells 5 to 8 carry date, date-and-time, time and custom date styles; cell 9, 0.25,
            // stays a Number.
            QCOMPARE(cells[5].kind, Cell::Kind::Date);
            QCOMPARE(cells[6].kind, Cell::Kind::DateTime);
            QCOMPARE(cells[7].kind, Cell::Kind::Time);
            QCOMPARE(cells[8].kind, Cell::Kind::Date);
            QCOMPARE(cells[9].kind, Cell::Kind::Number);
            QCOMPARE(cells[12].kind, Cell::Kind::Error);
            QVERIFY(r->next(row, cells));
            QCOMPARE(row, 1);
            // Row 1, from MULRK records, has nine cells.
            QCOMPARE(cells.size(), size_t(9));
            QCOMPARE(cells[5].number, 6.0);
            QCOMPARE(cells[6].number, -2.5);
            QCOMPARE(cells[8].number, 0.01);
            QVERIFY(r->next(row, cells));
            // Row 2 is empty and is not given; the next call returns row 3.
            QCOMPARE(row, 3);
            QCOMPARE(cells.size(), size_t(3));
            QCOMPARE(cells[0].text, QStringLiteral("第三行"));
            // The long strings come back whole even though their records run on in CONTINUE
            // records.
            QCOMPARE(cells[1].text, QString(9000, QLatin1Char('x')));
            QCOMPARE(cells[2].text, QString(5000, QChar(u'长')));
            // After row 3, next returns false.
            QVERIFY(!r->next(row, cells));
        }
    }

    // The forms writers use, each read whole: the first rows, how many, the last.
    void forms_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("last");
        // Row numbers count from 0 and skip empty rows, so the 404 rows of the long books end at
        // row 409.
        const QString last = "409: text=第410行|number=409";
        QTest::newRow("512-byte sectors") << "cells-512" << kCells << 404 << last;
        QTest::newRow("4096-byte sectors") << "cells-4096" << kCells << 404 << last;
        QTest::newRow("FAT listed in an extra DIFAT sector") << "extra-difat" << kCells << 404 << last;
        // These books hold just the four rows of kCells, so the last row is kCells' own last.
        QTest::newRow("workbook in the mini stream") << "cells-mini" << kCells << 4 << kCells.last();
        QTest::newRow("the active sheet, not the first") << "active-sheet" << kCells << 4 << kCells.last();
        // An empty last skips that check; for these books every row is already listed in first.
        QTest::newRow("strings split over CONTINUE, width changing")
            << "sst-split" << QStringList{"0: text=abc长长长|text=宽宽xyz|text=富文本"} << 1 << "";
        QTest::newRow("rows out of order")
            << "rows-out-of-order"
            << QStringList{"0: text=第一行", "1: empty=|empty=|text=第二行", "3: text=第四行|number=4"} << 3
            << "";
        QTest::newRow("a chart's records inside the sheet")
            << "chart-inside-sheet" << QStringList{"0: text=前", "1: text=后"} << 2 << "";
        QTest::newRow("BIFF5 in GBK, 1904 dates")
            << "biff5-gbk"
            << QStringList{"0: text=张三|text=人事", "1: date=1904-01-01|number=2.5", "2: number=7"} << 3
            << "";
        QTest::newRow("BIFF5 in code page 1252")
            << "biff5-western"
            << QStringList{"0: text=café|text=€5", "1: date=1904-01-01|number=2.5", "2: number=7"} << 3 << "";
    }
    void forms() {
        QFETCH(QString, kind);
        QFETCH(QStringList, first);
        QFETCH(int, rows);
        QFETCH(QString, last);
        const QString file = book(kind);
        for (const bool fromMemory : {false, true}) {
            // The in-memory name is the bare kind, with no extension, yet the format must still
            // come out as Biff8.
            auto r = fromMemory ? sheet::openRows(readAll(file), kind) : sheet::openRows(file);
            QCOMPARE(r->format(), sheet::SheetFormat::Biff8);
            const QStringList all = dump(*r);
            QCOMPARE(all.mid(0, first.size()), first);
            QCOMPARE(all.size(), rows);
            if (!last.isEmpty()) QCOMPARE(all.last(), last);
        }
    }

    // Damage refused with a reason, before any row is given; never a crash or a wrong sheet.
    void faults_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        // The books are written while the data table is built, before any faults row runs.
        QTest::newRow("cut in half") << book("truncated") << "文件不完整，可能已被截断";
        QTest::newRow("sheet cut short") << book("sheet-cut") << "截断";
        QTest::newRow("sector chain looping back") << book("fat-loop") << "扇区链成环";
        QTest::newRow("sector number out of range") << book("sector-out-of-range") << "超出了扇区表";
        QTest::newRow("no workbook stream") << book("no-workbook") << "文件里没有工作簿";
        QTest::newRow("shared string that is not there") << book("bad-sst-index") << "不存在的共享文字 5";
        QTest::newRow("FILEPASS") << book("filepass") << "密码保护";
        // Records overwritten with 0xFF: the input the earlier library read 65,535 bytes past a
        // stack buffer on.
        QTest::newRow("known over-read input")
            << source("tests/fuzz/corpus/xls/freexl-stack-overread.xls") << "文件已损坏";
    }
    void faults() {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        for (const bool fromMemory : {false, true}) {
            // Declared outside the try, so the check after the catch sees how many rows came
            // before the error.
            int rows = 0;
            try {
                auto r = fromMemory ? sheet::openRows(readAll(file), file) : sheet::openRows(file);
                int row = 0;
                sheet::Row cells;
                while (r->next(row, cells))
                    ++rows;
                // Reaching this line means the whole file was read without error.
                QFAIL("no error");
            } catch (const text::FileError& e) {
                // The message names the file in native separators; the in-memory read passes the
                // path as its name, so both reads must show it.
                QVERIFY2(e.text().contains(QDir::toNativeSeparators(file)), qPrintable(e.text()));
                QVERIFY2(e.text().contains(reason), qPrintable(e.text()));
            }
            // No rows at all: each fault must be found before the first row is given.
            QCOMPARE(rows, 0);
        }
    }

    // Rows and columns past the limits are refused before a row is given; a sheet out of order is
    // gathered only within the cell limit.
    void limits() {
        struct Case {
            const char* kind;
            int maxRows, maxColumns;
            qint64 maxCells;
            const char* reason;
        };
        // The cells-512 book has more than 100 rows, and its second row has six cells against a
        // limit of 4; the out-of-order book needs 4 cells held, one over 3.
        for (const Case& c : {Case{"cells-512", 100, 100, 100, "行数超过 100"},
                              Case{"cells-512", 1000, 4, 100, "第 2 行超过 4 列"},
                              Case{"rows-out-of-order", 100, 100, 3, "4 个单元格"}}) {
            sheet::ReadLimits limits;
            limits.maxRows = c.maxRows;
            limits.maxColumns = c.maxColumns;
            limits.maxCells = c.maxCells;
            try {
                // openRows alone must throw: the limits are applied while opening, before any call
                // to next.
                auto r = sheet::openRows(book(c.kind), limits);
                QFAIL("no error");
            } catch (const text::FileError& e) {
                QVERIFY2(e.text().contains(QString::fromUtf8(c.reason)), qPrintable(e.text()));
            }
        }
        // With room for exactly 4 cells the same book is read in full, 3 rows.
        sheet::ReadLimits enough;
        enough.maxCells = 4;
        QCOMPARE(dump(*sheet::openRows(book("rows-out-of-order"), enough)).size(), 3);
    }

    void formatKinds_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<DateFormatKind>("kind");
        QTest::newRow("date") << "yyyy-mm-dd" << DateFormatKind::Date;
        // mm is a month unless it stands next to hours or seconds, as in the "minutes" row.
        QTest::newRow("month alone") << "mmm-yy" << DateFormatKind::Date;
        QTest::newRow("date and time") << "yyyy/m/d h:mm" << DateFormatKind::DateTime;
        QTest::newRow("minutes") << "mm:ss" << DateFormatKind::Time;
        QTest::newRow("elapsed hours") << "[h]:mm:ss" << DateFormatKind::Time;
        QTest::newRow("AM/PM") << "h:mm AM/PM" << DateFormatKind::Time;
        QTest::newRow("Chinese, quoted") << "yyyy\"年\"m\"月\"d\"日\"" << DateFormatKind::Date;
        QTest::newRow("locale and Chinese numerals") << "[DBNum1][$-804]yyyy年m月d日" << DateFormatKind::Date;
        QTest::newRow("scientific") << "0.00E+00" << DateFormatKind::None;
        // Letters in quotes and bracketed parts such as [Red], [DBNum1] or [$-804] are not date
        // codes.
        QTest::newRow("quoted letters") << "\"day\"0" << DateFormatKind::None;
        QTest::newRow("colour") << "[Red]0.00" << DateFormatKind::None;
        QTest::newRow("general") << "General" << DateFormatKind::None;
        // Only the first section decides; a date in the second leaves the code None.
        QTest::newRow("date in the second section only") << "0;yyyy" << DateFormatKind::None;
    }
    void formatKinds() {
        QFETCH(QString, code);
        QFETCH(DateFormatKind, kind);
        QCOMPARE(sheet::formatCodeKind(code), kind);
    }

    // Serial numbers as dates: the 1900 count with its 29 February, the 1904 count, rounding to the
    // second carried into the next day, and numbers no date shows.
    void serialDates_data() {
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<DateFormatKind>("kind");
        QTest::addColumn<QString>("text"); // empty: stays a number
        // The 1900 count: serial 1 is 1900-01-01, and 60 is the 29 February that never was, so 59
        // and 61 are the days on either side.
        QTest::newRow("1900-01-01") << 1.0 << false << DateFormatKind::Date << "1900-01-01";
        QTest::newRow("before the 29th that never was")
            << 59.0 << false << DateFormatKind::Date << "1900-02-28";
        QTest::newRow("after it") << 61.0 << false << DateFormatKind::Date << "1900-03-01";
        // The fraction is the time of day, .5 being noon; a Date style drops it.
        QTest::newRow("a day with its time")
            << 43340.5 << false << DateFormatKind::DateTime << "2018-08-28 12:00:00";
        QTest::newRow("date style keeps the day")
            << 43340.75 << false << DateFormatKind::Date << "2018-08-28";
        // 43340.99999999 is less than a second before midnight, so rounding to the second carries
        // the date to 2018-08-29; a Time style shows only 00:00:00.
        QTest::newRow("a hair before midnight")
            << 43340.99999999 << false << DateFormatKind::DateTime << "2018-08-29 00:00:00";
        QTest::newRow("time of day") << 43340.99999999 << false << DateFormatKind::Time << "00:00:00";
        QTest::newRow("1904 day 0") << 0.0 << true << DateFormatKind::Date << "1904-01-01";
        // In the 1904 count day 0 is 1904-01-01, and the serial 43340 falls 1462 days later than
        // its 2018-08-28 in the 1900 count.
        QTest::newRow("1904") << 43340.0 << true << DateFormatKind::Date << "2022-08-29";
        // 2958465 is the last day shown, 9999-12-31; one day more, or the same serial in the 1904
        // count, lies past it and stays a number.
        QTest::newRow("last day") << 2958465.0 << false << DateFormatKind::Date << "9999-12-31";
        QTest::newRow("after the last day") << 2958466.0 << false << DateFormatKind::Date << "";
        QTest::newRow("after the last day, 1904") << 2958465.0 << true << DateFormatKind::Date << "";
        QTest::newRow("negative") << -1.0 << false << DateFormatKind::Date << "";
        QTest::newRow("not a date style") << 43340.0 << false << DateFormatKind::None << "";
    }
    void serialDates() {
        QFETCH(double, serial);
        QFETCH(bool, date1904);
        QFETCH(DateFormatKind, kind);
        QFETCH(QString, text);
        Cell cell;
        // serialToDateCell returns whether it made a date, and only then is the cell's text
        // compared.
        QCOMPARE(sheet::serialToDateCell(serial, date1904, kind, cell), !text.isEmpty());
        if (!text.isEmpty()) QCOMPARE(cell.text, text);
    }
};

// Builds a main without a GUI application; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestBiff8Reader)
#include "tst_biff8reader.moc"
