// The workbook readers on files other programs' libraries wrote, on hand-made parts, and on files
// that are damaged, cut short, encrypted, too large or not workbooks at all.
#include "platform/sheet/sheetreader.h"
#include "platform/sheet/workbookwriter.h"
#include "platform/sheet/xlswriter.h"
#include "platform/text/fileerror.h"
#include "platform/text/gbk.h"

#include "sheetdump.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using sheet::Cell;
using Kind = sheet::Cell::Kind;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestSheetReader : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }
    QString book(const char* command, const QString& name, const QStringList& more = {}) {
        QProcess p;
        p.start("/usr/bin/python3",
                QStringList{qEnvironmentVariable("HR_SOURCE_DIR") + "/tests/exchange/books.py", command,
                            path(name)} +
                    more);
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            qWarning().noquote() << "books.py failed:" << p.readAllStandardError();
        return path(name);
    }

  private slots:
    // xlwt's BIFF8: text, numbers, a boolean and a date cell, the first of two sheets.
    void biff8FromXlwt() {
        const QString file = book("xls-kinds", "kinds.xls");
        auto r = sheet::openRows(file);
        QCOMPARE(r->format(), sheet::SheetFormat::Biff8);
        const QStringList rows = dump(*r);
        QCOMPARE(rows.size(), 2);
        // A boolean cell comes over as the number it holds.
        QCOMPARE(rows[0], QStringLiteral(
                              "0: text=员工编号|text=张三丰|number=42|number=1.5|number=1|date=2018-08-28"));
        QCOMPARE(rows[1], QStringLiteral("2: text=第三行"));
    }

    // Hand-made parts: the active sheet, shared strings without their phonetic runs, inline rich text,
    // cached formula results, booleans, errors, a custom date style, cells without references.
    void xlsxCellKinds() {
        const QString file = book("xlsx-handmade", "hand.xlsx");
        for (const bool fromMemory : {false, true}) {
            auto r = fromMemory ? sheet::openRows(readAll(file), QStringLiteral("内存.xlsx"))
                                : sheet::openRows(file);
            QCOMPARE(r->format(), sheet::SheetFormat::Xlsx);
            QCOMPARE(
                dump(*r),
                (QStringList{"0: text=员工编号|text=内联文字|number=2|text=公式|bool=TRUE|error=#DIV/0!|"
                             "date=2018-08-28|datetime=2018-08-28 12:00:00|number=13800138000|number=0.1",
                             "2: text=第三行|number=7"}));
        }
    }

    // Every character comes back from the program's own .xlsx: a CR (which XML would turn into a line
    // feed), control characters (which XML cannot hold) and a text that itself looks like the escape
    // those are written in.
    void xlsxTextRoundTrip_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("CR alone") << QStringLiteral("cr\ronly");
        QTest::newRow("CR LF line ends") << QStringLiteral("第一行\r\n第二行\r\n");
        QTest::newRow("LF and TAB") << QStringLiteral("a\nb\tc");
        QTest::newRow("control character") << QStringLiteral("a\x01b\x1f");
        QTest::newRow("the escape's own form") << QStringLiteral("_x000D_ and _x0041_");
        QTest::newRow("an escaped underscore's form") << QStringLiteral("_x005F_x0041_");
        QTest::newRow("lower-case hex") << QStringLiteral("_x00e9_");
        QTest::newRow("near misses") << QStringLiteral("_x12_ _x12345_ _xGHIJ_ x0041_ _x0041");
        QTest::newRow("at the end") << QStringLiteral("电话_x0041_");
        QTest::newRow("outside the basic plane") << QStringLiteral("😀_xD83D__xDE00_");
    }
    void xlsxTextRoundTrip() {
        QFETCH(QString, text);
        const QString file = path("text.xlsx");
        {
            sheet::WorkbookWriter w(file);
            w.writeText(0, 0, text);
            const QByteArray utf8 = text.toUtf8();
            w.writeTextUtf8(0, 1, utf8.constData(), utf8.size());
            w.writeTitle(1, 0, text);
            w.commit();
        }
        auto r = sheet::openRows(file);
        int row = -1;
        sheet::Row cells;
        QVERIFY(r->next(row, cells));
        QCOMPARE(cells.size(), size_t(2));
        QCOMPARE(cells[0].text, text);
        QCOMPARE(cells[1].text, text);
        QVERIFY(r->next(row, cells));
        QCOMPARE(cells[0].text, text);
    }

    // Other writers' escapes: shared strings, inline strings and a formula's text result.
    void xlsxEscapesOfOtherWriters() {
        const QString file = book("xlsx-escapes", "escapes.xlsx");
        QCOMPARE(dump(*sheet::openRows(file)),
                 QStringList{"0: text=a\rb|text=x\x01y|text=_x0041_|text=c\rd"});
    }

    // The program's own BIFF2 stream, read from a file and from memory alike.
    void biff2() {
        {
            sheet::TXLSWriter w(path("own.xls"));
            w.WriteBOF();
            w.WriteDimension();
            w.WriteCodePage();
            w.WriteStringCell(0, 0, {}, u"甲");
            w.WriteStringCell(0, 2, {}, u"丙");
            w.WriteIntegerCell(1, 1, {}, 7);
            w.WriteNumberCell(3, 0, {}, 2.25);
            w.WriteEOF();
            w.commit();
        }
        const QStringList expected{"0: text=甲|empty=|text=丙", "1: empty=|number=7", "3: number=2.25"};
        QCOMPARE(dump(*sheet::openRows(path("own.xls"))), expected);
        QCOMPARE(dump(*sheet::openRows(readAll(path("own.xls")), "own.xls")), expected);
    }

    // A stream much longer than what the reader takes in at once: records of every length fall across
    // the ends of its reads, and a stream cut anywhere, in a record head or body, is refused.
    void biff2LongStream() {
        constexpr int rows = 6000;
        const auto label = [](int r) { return QString(r % 97 + 1, QChar(u'甲' + r % 50)); };
        {
            sheet::TXLSWriter w(path("long.xls"));
            w.WriteBOF();
            w.WriteDimension();
            w.WriteCodePage();
            for (int r = 0; r < rows; ++r) {
                w.WriteStringCell(quint16(r), 0, {}, label(r));
                w.WriteNumberCell(quint16(r), 1, {}, r + 0.5);
            }
            w.WriteEOF();
            w.commit();
        }
        const QByteArray bytes = readAll(path("long.xls"));
        QVERIFY(bytes.size() > 4 * 64 * 1024);
        auto r = sheet::openRows(path("long.xls"));
        int row = -1, seen = 0;
        sheet::Row cells;
        while (r->next(row, cells)) {
            QCOMPARE(row, seen);
            QCOMPARE(cells.size(), size_t(2));
            QCOMPARE(cells[0].text, label(row));
            QCOMPARE(cells[1].number, row + 0.5);
            ++seen;
        }
        QCOMPARE(seen, rows);
        for (const qsizetype cut : {qsizetype(64 * 1024 + 1), qsizetype(64 * 1024 + 2), qsizetype(200001),
                                    bytes.size() - 3, bytes.size() - 5}) {
            writeAll(path("long-cut.xls"), bytes.left(cut));
            try {
                auto c = sheet::openRows(path("long-cut.xls"));
                while (c->next(row, cells)) {
                }
                QFAIL(qPrintable(QStringLiteral("no error when cut at %1").arg(cut)));
            } catch (const text::FileError& e) {
                QVERIFY2(e.text().contains("截断"), qPrintable(e.text()));
            }
        }
    }

    // The text export's lines: quoted values keep their TABs, line breaks and quotes.
    void tabText() {
        const QByteArray bytes = text::toGbk(QStringLiteral("E1\t张三\t\t\"a\tb\"\t\"他说\"\"好\"\"\"\t\r\n"
                                                            "E2\t\"两\r\n行\"\t\r\n"
                                                            "\t\t\r\n"
                                                            "E4\t\r\n"));
        auto r = sheet::openRows(bytes, "t.xls");
        QCOMPARE(r->format(), sheet::SheetFormat::TabText);
        QCOMPARE(dump(*r), (QStringList{"0: text=E1|text=张三|empty=|text=a\tb|text=他说\"好\"",
                                        "1: text=E2|text=两\r\n行", "3: text=E4"}));

        // A NUL between quotes is part of the value, even in the first line; outside them it marks a
        // binary file.
        auto nul = sheet::openRows(QByteArray("E1\t\"a\0b\"\t\r\n", 11), "nul.xls");
        int row = -1;
        sheet::Row cells;
        QVERIFY(nul->next(row, cells));
        QCOMPARE(cells.at(1).text, QString::fromUtf16(u"a\0b", 3));
        QVERIFY_THROWS_EXCEPTION(text::FileError,
                                 sheet::openRows(QByteArray("E1\ta\0b\t\r\n", 9), "binary.xls"));
    }

    void badFiles_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        writeAll(path("empty.xls"), {});
        QTest::newRow("empty") << path("empty.xls") << "文件是空的";
        writeAll(path("page.xls"), "<html><body>not a sheet</body></html>\r\n");
        QTest::newRow("other text") << path("page.xls") << "不是 Excel 工作簿";
        writeAll(path("csv.xls"), "a,b,c\r\n1,2,3\r\n");
        QTest::newRow("comma text") << path("csv.xls") << "不是 Excel 工作簿";
        QTest::newRow("encrypted xls") << book("xls-encrypted", "enc.xls") << "密码保护";
        // Office's encrypted files of every kind are compound files with an EncryptedPackage stream.
        QByteArray cfb = QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(504, '\0');
        cfb += QByteArray(reinterpret_cast<const char*>(u"EncryptedPackage"), 32) + QByteArray(480, '\0');
        writeAll(path("enc.xlsx"), cfb);
        QTest::newRow("encrypted xlsx") << path("enc.xlsx") << "密码保护";
        const QByteArray xls = readAll(book("xls-kinds", "k.xls"));
        writeAll(path("cut.xls"), xls.left(1500));
        QTest::newRow("truncated xls") << path("cut.xls") << "";
        QByteArray scrambled = xls;
        for (int i = 512; i < scrambled.size(); i += 7)
            scrambled[i] = char(0xA5);
        writeAll(path("damaged.xls"), scrambled);
        QTest::newRow("damaged xls") << path("damaged.xls") << "";
        const QByteArray xlsx = readAll(book("xlsx-handmade", "h.xlsx"));
        writeAll(path("cut.xlsx"), xlsx.left(xlsx.size() / 2));
        QTest::newRow("truncated xlsx") << path("cut.xlsx") << "";
        writeAll(path("nosheet.xlsx"), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
        QTest::newRow("empty zip") << path("nosheet.xlsx") << "";
        QTest::newRow("zip bomb") << book("xlsx-bomb", "bomb.xlsx", {"40"}) << "超过可读的范围";
        writeAll(path("noeof.xls"), QByteArray::fromHex("09080600000010000000"
                                                        "04000900000000000000014a"));
        QTest::newRow("biff2 without eof") << path("noeof.xls") << "截断";
        writeAll(path("cutcell.xls"), QByteArray::fromHex("09080600000010000000"
                                                          "03000f000100"));
        QTest::newRow("biff2 record cut") << path("cutcell.xls") << "截断";
        writeAll(path("quote.xls"), "E1\t\r\nE2\t\"open\t\r\nE3\t\r\n");
        QTest::newRow("text with unended quote") << path("quote.xls") << "引号没有结束";
        QTest::newRow("missing") << path("nothing-here.xls") << "无法打开";
    }
    void badFiles() {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        sheet::ReadLimits limits;
        limits.maxEntryBytes = 16 * 1024 * 1024;
        try {
            auto r = sheet::openRows(file, limits);
            int row = 0;
            sheet::Row cells;
            while (r->next(row, cells)) {
            }
            QFAIL("no error");
        } catch (const text::FileError& e) {
            QVERIFY2(e.text().contains(QDir::toNativeSeparators(file)), qPrintable(e.text()));
            QVERIFY2(e.text().contains(reason), qPrintable(e.text()));
        }
    }

    // Row and column numbers beyond the limits are refused, never allocated.
    void limits() {
        sheet::ReadLimits small;
        small.maxRows = 2;
        small.maxColumns = 3;
        const QByteArray many = "a\t\r\nb\t\r\nc\t\r\n";
        QVERIFY_THROWS_EXCEPTION(text::FileError, dump(*sheet::openRows(many, "rows.xls", small)));
        QVERIFY_THROWS_EXCEPTION(text::FileError,
                                 dump(*sheet::openRows(QByteArray("a\tb\tc\td\t\r\n"), "cols.xls", small)));
        QCOMPARE(dump(*sheet::openRows(QByteArray("a\tb\tc\t\r\n"), "ok.xls", small)).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSheetReader)
#include "tst_sheetreader.moc"
