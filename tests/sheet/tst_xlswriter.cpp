/*
 * Exercises the BIFF2 spreadsheet writer byte by byte and through its reader, and checks how both
 * writers handle failure. Most tests go through cellBytes, which writes a fixed header, lets the
 * test add cells, commits, and cuts out just the cell records so expected bytes can be compared
 * without the header. The written file is then read back with readBiff2 or Biff2Reader to check
 * code page, value kinds and text. Other tests pre-fill the target with old content to check that
 * only a committed writer replaces it, and that each failure throws a FileError naming the file
 * while the earlier file stays.
 */
#include "platform/sheet/biff2reader.h"
#include "platform/sheet/workbookwriter.h"
#include "platform/sheet/xlswriter.h"
#include "platform/text/fileerror.h"
#include "platform/text/gbk.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using sheet::Biff2Cell;
using sheet::CellAttribute;
using sheet::CellAttributes;
using sheet::TXLSWriter;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty expectation.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// BOF, DIMENSIONS, CODEPAGE, then the cells `cells` writes, then EOF; returns the bytes of the cells.
QByteArray cellBytes(const QString& path, const std::function<void(TXLSWriter&)>& cells) {
    {
        // The writer sits in its own scope so it is destroyed, and its file closed, before the
        // bytes are read back.
        TXLSWriter w(path);
        w.WriteBOF();
        w.WriteDimension();
        w.WriteCodePage();
        cells(w);
        w.WriteEOF();
        // Without commit the target keeps its old contents, as uncommittedWriterLeavesOldFile
        // shows, so this call is what makes the new bytes readable below.
        w.commit();
    }
    const QByteArray all = readAll(path);
    // Skips the 28 header bytes and the 4-byte EOF; numberRecordBytes pins both, so these offsets
    // cannot drift unnoticed.
    return all.mid(28, all.size() - 28 - 4);
}

} // namespace

class TestXlsWriter : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Every test in this class reuses the same file in one temporary folder, so each test
    // overwrites the previous test's output.
    QString path() const { return dir.filePath("out.xls"); }

  private slots:
    void numberRecordBytes() {
        // One NUMBER cell comes out as 19 bytes, the same size integers expects for values that do
        // not fit an INTEGER record.
        const QByteArray bytes = cellBytes(path(), [](TXLSWriter& w) { w.WriteNumberCell(2, 0, {}, 1.5); });
        QCOMPARE(bytes.toHex(' '), QByteArray("03 00 0f 00 02 00 00 00 00 00 00 00 00 00 00 00 00 f8 3f"));
        const QByteArray all = readAll(path());
        // Pins the whole 28-byte header, so a change to it breaks this test instead of silently
        // shifting the offsets cellBytes relies on.
        QCOMPARE(all.left(28).toHex(' '),
                 QByteArray("09 08 06 00 00 00 10 00 00 00 00 00 08 00 00 00 e8 03 00 00 "
                            "64 00 42 00 02 00 a8 03"));
        QCOMPARE(all.right(4).toHex(' '), QByteArray("0a 00 00 00"));
    }

    // Each row pairs a flag set with the three attribute bytes expected; the alignment rows show
    // only one alignment survives, left before centred before right, while Fill adds to it (right
    // gives 3, right plus Fill gives 7).
    void cellAttributes_data() {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("none") << 0 << QByteArray("000000");
        QTest::newRow("hidden locked")
            << int(CellAttribute::Hidden | CellAttribute::Locked) << QByteArray("c00000");
        QTest::newRow("borders and shade")
            << int(CellAttribute::Shaded | CellAttribute::BottomBorder | CellAttribute::TopBorder |
                   CellAttribute::RightBorder | CellAttribute::LeftBorder)
            << QByteArray("0000f8");
        QTest::newRow("left wins") << int(CellAttribute::LeftAligned | CellAttribute::Centred |
                                          CellAttribute::RightAligned)
                                   << QByteArray("000001");
        QTest::newRow("centred before right")
            << int(CellAttribute::Centred | CellAttribute::RightAligned) << QByteArray("000002");
        QTest::newRow("right") << int(CellAttribute::RightAligned) << QByteArray("000003");
        QTest::newRow("fill adds") << int(CellAttribute::RightAligned | CellAttribute::Fill)
                                   << QByteArray("000007");
    }
    void cellAttributes() {
        QFETCH(int, flags);
        QFETCH(QByteArray, bytes);
        // Checks the attribute mapping on its own first, then that the same three bytes appear at
        // offset 8 of an INTEGER record.
        const auto a = TXLSWriter::MakeCellAttributes(CellAttributes(flags));
        QCOMPARE(QByteArray(a.data(), 3).toHex(), bytes);
        // and they land in the record
        const QByteArray cell =
            cellBytes(path(), [&](TXLSWriter& w) { w.WriteIntegerCell(0, 0, CellAttributes(flags), 1); });
        QCOMPARE(cell.mid(8, 3).toHex(), bytes);
    }

    // What the LABEL carries, from a QString and from UTF-8 alike, and what the reader makes of it.
    void labelText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("gbk") << QStringLiteral("员工编号") << QByteArray::fromHex("d4b1b9a4b1e0bac5");
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("300 ascii cut to 255") << QString(300, 'x') << QByteArray(255, 'x');
        // Truncation stops at a whole character: 128 two-byte characters would need 256 bytes, so
        // 127 of them (254 bytes) are kept rather than a split one.
        QTest::newRow("chinese cut before a split")
            << QString(128, QChar(0x4E2D)) << text::toGbk(QString(127, QChar(0x4E2D)));
        // With one ASCII byte in front, 1 + 127 × 2 = 255 fits exactly.
        QTest::newRow("chinese on odd offset")
            << QStringLiteral("a") + QString(200, QChar(0x6587))
            << text::toGbk(QStringLiteral("a") + QString(127, QChar(0x6587)));
        // These rows need characters that only have four-byte encodings; the writer must still
        // encode them rather than substitute '?', which labelText checks.
        QTest::newRow("gb18030 only, beyond bmp")
            << QString::fromUcs4(U"\U00020000甲") << QByteArray::fromHex("95328236bcd7");
        QTest::newRow("gb18030 only, thai") << QString(QChar(0x0E01)) << QByteArray::fromHex("8132ce39");
        // Each such character takes four bytes: 3 + 63 × 4 = 255, while a 64th would reach 259, so
        // it is dropped whole.
        QTest::newRow("four-byte at the cut") << QStringLiteral("abc") + QString(70, QChar(0x0E01))
                                              << QByteArray("abc") + text::toGbk(QString(63, QChar(0x0E01)));
    }
    void labelText() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        // Both entry points get the same text, one as QString and one as UTF-8 bytes, and must
        // produce identical LABEL records.
        const QByteArray utf8 = text.toUtf8();
        const QByteArray cells = cellBytes(path(), [&](TXLSWriter& w) {
            w.WriteStringCell(1, 2, {}, text);
            w.WriteStringCellUtf8(1, 3, {}, utf8.constData(), utf8.size());
        });
        // n is the expected encoded length after truncation; each record is 12 bytes plus n, e.g.
        // the gbk row has n = 8, so the two cells take 2 × 20 = 40 bytes.
        const int n = int(bytes.size());
        QCOMPARE(cells.size(), 2 * (12 + n));
        for (int at : {0, 12 + n}) {
            // The length field counts everything after the first 4 bytes, hence 8 + n, and the
            // single byte at offset 11 holds n, which is why text is capped at 255 bytes.
            QCOMPARE(qFromLittleEndian<quint16>(cells.constData() + at + 2), quint16(8 + n));
            QCOMPARE(quint8(cells.at(at + 11)), quint8(n));
            QCOMPARE(cells.mid(at + 12, n), bytes);
        }
        // A '?' would mean a character was replaced instead of encoded; none of the inputs contain
        // one.
        QVERIFY(!cells.contains('?'));
        // Reading back expects code page 936 and the decoded bytes in both cells, so a truncated
        // label reads as its shortened text.
        const sheet::Biff2Sheet s = sheet::readBiff2(path());
        QCOMPARE(s.codePage, quint16(936));
        QCOMPARE(s.rows.value(1).value(2).toString(), text::fromGbk(bytes));
        QCOMPARE(s.rows.value(1).value(3).toString(), text::fromGbk(bytes));
    }

    // Only 0 through 65535 go into an INTEGER record; negatives and larger values fall back to
    // NUMBER, which still holds 2^40 + 1 exactly.
    void integers_data() {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<bool>("asInteger");
        QTest::newRow("zero") << qint64(0) << true;
        QTest::newRow("65535") << qint64(65535) << true;
        QTest::newRow("65536") << qint64(65536) << false;
        QTest::newRow("-1") << qint64(-1) << false;
        QTest::newRow("-70000") << qint64(-70000) << false;
        QTest::newRow("2^40+1") << (qint64(1) << 40) + 1 << false;
    }
    void integers() {
        QFETCH(qint64, value);
        QFETCH(bool, asInteger);
        const QByteArray cell =
            cellBytes(path(), [&](TXLSWriter& w) { w.WriteIntegerCell(3, 1, {}, value); });
        // 13 bytes for an INTEGER record, 19 for a NUMBER one.
        QCOMPARE(cell.size(), asInteger ? 13 : 19);
        Biff2Cell c;
        // next() yields the first cell record, the only one written here.
        sheet::Biff2Reader r(path());
        QVERIFY(r.next(c));
        QCOMPARE(c.kind, asInteger ? Biff2Cell::Kind::Integer : Biff2Cell::Kind::Number);
        // Both conversions must match, so a NUMBER cell loses nothing for these values.
        QCOMPARE(c.value.toLongLong(), value);
        QCOMPARE(c.value.toDouble(), double(value));
    }

    // An old file far longer than the new output must not leave a tail behind.
    void longerOldFileReplacedWhole() {
        {
            QFile old(path());
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(100000, 'Z'));
        }
        cellBytes(path(), [](TXLSWriter& w) { w.WriteStringCell(1, 0, {}, u"新"); });
        const QByteArray all = readAll(path());
        // 28 header bytes, a 14-byte LABEL (12 plus two bytes for the one character) and the
        // 4-byte EOF.
        QCOMPARE(all.size(), 28 + 14 + 4);
        QVERIFY(!all.contains('Z'));
        QCOMPARE(sheet::readBiff2(path()).complete, true);
    }

    void uncommittedWriterLeavesOldFile() {
        {
            QFile old(path());
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old contents");
        }
        {
            // 20000 records with no EOF and no commit; the destructor alone must leave the target
            // as it was.
            TXLSWriter w(path());
            w.WriteBOF();
            for (int i = 0; i < 20000; ++i)
                w.WriteStringCell(quint16(i), 0, {},
                                  u"写了一半"); // past the buffer, so some reached the disk
        }                                       // an error in the walk leaves the writer like this
        QCOMPARE(readAll(path()), QByteArray("old contents"));
        // Listing hidden files too shows no partial or temporary file is left next to the target.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.xls"});
    }

    // Every way to fail names the file, says why, and leaves what was there before.
    void failures_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("xlsx");
        // Each way of failing runs against both the xls and the xlsx writer.
        for (const bool xlsx : {false, true}) {
            const char* kind = xlsx ? "xlsx" : "xls";
            QTest::addRow("%s: name is a folder", kind) << "folder" << xlsx;
            QTest::addRow("%s: folder is a file", kind) << "notdir" << xlsx;
            QTest::addRow("%s: folder not writable", kind) << "readonly" << xlsx;
            QTest::addRow("%s: file size limit reached", kind) << "full" << xlsx;
        }
    }
    void failures() {
        QFETCH(QString, how);
        QFETCH(bool, xlsx);
        QTemporaryDir here;
        // A non-ASCII name checks that the path survives intact into the error message.
        const QString name = xlsx ? QStringLiteral("结果.xlsx") : QStringLiteral("结果.xls");
        QString target = here.filePath(name);
        const QByteArray old("earlier export");
        auto writeOld = [&] {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        };
        // folder: a directory already holds the target name; notdir: the parent is a plain file;
        // readonly and full start from an existing export that must survive.
        if (how == "folder") {
            QVERIFY(QDir(here.path()).mkdir(name));
        } else if (how == "notdir") {
            target = here.filePath("plain") + "/" + name;
            QFile f(here.filePath("plain"));
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            writeOld();
            if (how == "readonly") {
                QFile::setPermissions(here.path(), QFile::ReadOwner | QFile::ExeOwner);
                // If the folder stays writable despite the permission change, the case cannot be
                // tested, so permissions are restored before skipping.
                if (::access(QFile::encodeName(here.path()).constData(), W_OK) == 0) {
                    QFile::setPermissions(here.path(),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                    QSKIP("this user writes into read-only folders (root)");
                }
            }
        }
        // Declared outside the branch so the original limit can be restored after the try block.
        rlimit saved{};
        if (how == "full") {
            // With SIGXFSZ ignored, passing the 64 KiB size limit makes writes fail with an error
            // instead of ending the test process.
            std::signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &saved);
            rlimit small = saved;
            small.rlim_cur = 64 * 1024;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        QString message;
        try {
            // Enough text to pass any buffer and the limit above, also once compressed.
            if (xlsx) {
                sheet::WorkbookWriter w(target);
                w.addSheet("Sheet1");
                // A fixed seed keeps the random text the same on every run.
                QRandomGenerator random(11);
                for (int r = 0; r < 30000; ++r)
                    w.writeText(r, 0, QString::number(random.generate64(), 36));
                w.commit();
            } else {
                TXLSWriter w(target);
                w.WriteBOF();
                for (int r = 0; r < 6000; ++r)
                    w.WriteStringCell(quint16(r), 0, {}, QStringLiteral("第%1行，写到一半的文字").arg(r));
                w.WriteEOF();
                w.commit();
            }
        } catch (const text::FileError& e) {
            message = e.text();
        }
        // Limit and permissions are restored before any check, since a failed QVERIFY returns
        // early and QTemporaryDir must still be able to delete the folder.
        if (how == "full") setrlimit(RLIMIT_FSIZE, &saved);
        QFile::setPermissions(here.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The message must name the target in native separators and carry more than two characters
        // after the full-width colon as its reason.
        QVERIFY2(message.contains(QDir::toNativeSeparators(target)), qPrintable(message));
        QVERIFY2(message.section(QStringLiteral("："), 1).size() > 2, qPrintable(message)); // the reason
        if (how == "folder") QVERIFY(QFileInfo(target).isDir());
        // Only these cases had an earlier export; it must remain byte for byte, with no leftover
        // file beside it.
        if (how == "readonly" || how == "full") {
            QCOMPARE(readAll(target), old);
            QCOMPARE(QDir(here.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        }
    }

    // Inputs the reader must reject: nothing at all, a compound document, a label whose length
    // runs past its record, and a record shorter than it announces.
    void readerRefusesOtherFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("compound document") << QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(504, '\0');
        QTest::newRow("label past its record") << QByteArray::fromHex("09080600000010000000"
                                                                      "04000900000000000000"
                                                                      "05"
                                                                      "41");
        QTest::newRow("record cut short") << QByteArray::fromHex("09080600000010000000"
                                                                 "03000f000100");
    }
    void readerRefusesOtherFiles() {
        QFETCH(QByteArray, bytes);
        {
            QFile f(path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        QVERIFY_THROWS_EXCEPTION(text::FileError, sheet::readBiff2(path()));
    }
};

QTEST_GUILESS_MAIN(TestXlsWriter)
#include "tst_xlswriter.moc"
