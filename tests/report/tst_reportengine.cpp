// The report engine: templates, preparation, .frp files, PDF export, pictures, the grid printer.
#include "platform/report/printgrid.h"
#include "platform/report/report.h"
#include "platform/report/reportbuilder.h"
#include "report/sampledata.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QProcess>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;

namespace {
// HR_SOURCE_DIR, when set, takes the place of the SOURCE_DIR given at build time, so the shipped
// templates can be read from another tree.
QString shipped(const QString& name) {
    return qEnvironmentVariable("HR_SOURCE_DIR", QStringLiteral(SOURCE_DIR)) +
           QStringLiteral("/resources/reports/") + name;
}

// Keeps only the Text items of one page, in stored order; pictures and other kinds are skipped, so
// checks on this list see printed strings only.
QStringList pageTexts(const PreparedReport& r, int page) {
    QStringList out;
    for (const PageItem& it : r.page(page).items)
        if (it.kind == PageItem::Text) out << it.text;
    return out;
}

// Returns path so a file can be written and named in one expression; f closes when it goes out of
// scope, before any later load reads the file.
QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Smallest working template: one masterData band 10 high over frCount, with a 60 × 10 text at its
// top printing 隶属部门. The damaged cases are made by text replacements on this string, so changing
// its layout changes where they strike and which place their messages name.
const char* kSmall = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="t">
  <page size="A4" left="10" top="10" right="10" bottom="10"/>
  <band type="masterData" height="10" dataset="frCount">
    <text x="0" y="0" w="60" h="10">[frCount."隶属部门"]</text>
  </band>
</report>
)";
} // namespace

// Each private slot is one test case, and a _data slot supplies rows for the slot of the same
// name. The sample datasets sit in one shared registry, so a test that re-registers one affects
// the tests after it.
class TestReportEngine : public QObject {
    Q_OBJECT
  private slots:
    // Registers the default sample datasets before the first test.
    void initTestCase() { sample::registerAll(); }

    // A failed load must return false and keep the template loaded before it, checked by name, and
    // that template must still prepare.
    void missingFileChangesNothing() {
        Report rep;
        QVERIFY(rep.loadFromFile(shipped(QStringLiteral("Count.frf"))));
        QVERIFY(!rep.loadFromFile(QStringLiteral("/nonexistent/Count.frf")));
        QCOMPARE(rep.reportTemplate().name, QString::fromUtf8("人员统计表"));
        QVERIFY(rep.prepareReport());
    }

    // atLoad says whether the error must come from loadFromFile or only from prepareReport; place
    // and why are substrings the message must contain. "truncated" cuts the text before the first
    // closing band tag. In "object outside band" only the text's h changes from 10 to 30, because
    // the band uses height= and nothing else ends in h="10">, so the object overruns its 10-high
    // band. "not xml at all" has an empty why, so only the file and place are checked. The last
    // three cases parse and fail only once datasets and fields are resolved.
    void damagedTemplate_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("atLoad");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("why");
        const QByteArray good(kSmall);
        QTest::newRow("truncated") << good.left(good.indexOf("</band>")) << true
                                   << QString::fromUtf8("第 6 行") << QString::fromUtf8("不完整");
        QTest::newRow("wrong element")
            << QByteArray(good).replace("<text ", "<txet ").replace("</text>", "</txet>") << true
            << QString::fromUtf8("第 5 行") << QString::fromUtf8("未知元素 <txet>");
        QTest::newRow("wrong root") << QByteArray("<html><body/></html>") << true
                                    << QString::fromUtf8("第 1 行") << QString::fromUtf8("<report>");
        QTest::newRow("not xml at all")
            << QByteArray("\x01\x02garbage") << true << QString::fromUtf8("第 1 行") << QString();
        QTest::newRow("bad expression")
            << QByteArray(good).replace("[frCount.\"隶属部门\"]", "[frCount.隶属部门") << true
            << QString::fromUtf8("第 5 行") << QString::fromUtf8("右方括号");
        QTest::newRow("object outside band") << QByteArray(good).replace("h=\"10\">", "h=\"30\">") << true
                                             << QString::fromUtf8("第 5 行") << QString::fromUtf8("超出");
        QTest::newRow("unknown dataset")
            << QByteArray(good).replace("[frCount.", "[frNobody.") << false << QString::fromUtf8("第 5 行")
            << QString::fromUtf8("未知的报表数据集“frNobody”");
        QTest::newRow("unknown field")
            << QByteArray(good).replace("隶属部门", "部门名") << false << QString::fromUtf8("第 5 行")
            << QString::fromUtf8("没有字段“部门名”");
        QTest::newRow("unknown master")
            << QByteArray(good).replace("dataset=\"frCount\"", "dataset=\"frX\"") << false
            << QString::fromUtf8("第 4 行") << QString::fromUtf8("未知的报表数据集“frX”");
    }
    // Count.frf is loaded first so a failed load has a good template to keep. The QVERIFY2 inside
    // the try is reached only when loading did not throw, and prepare-time cases must then throw
    // from prepareReport. If nothing throws, message stays empty and the file-name check fails.
    void damagedTemplate() {
        QFETCH(QByteArray, xml);
        QFETCH(bool, atLoad);
        QFETCH(QString, place);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString path = writeFile(dir.filePath(QStringLiteral("Bad.frf")), xml);
        Report rep;
        QVERIFY(rep.loadFromFile(shipped(QStringLiteral("Count.frf"))));
        QString message;
        try {
            rep.loadFromFile(path);
            QVERIFY2(!atLoad, "a damaged template loaded");
            rep.prepareReport();
        } catch (const ReportError& e) {
            message = e.message();
        }
        QVERIFY2(message.contains(QStringLiteral("Bad.frf")), qPrintable(message));
        QVERIFY2(message.contains(place), qPrintable(message));
        QVERIFY2(message.contains(why), qPrintable(message));
        if (atLoad) // a template that did not load leaves the last good one in place
            QCOMPARE(rep.reportTemplate().name, QString::fromUtf8("人员统计表"));
    }

    // A fresh provider is registered so the test can move its current row. File.frf prints only
    // the current record, so each pass must show one employee and not the other, on one page, with
    // exactly one photo that decoded (image index 0 or above).
    void currentEmployeeOneAfterTheOther() {
        auto data = sample::fileData();
        ReportDatasets::registerDataset(QStringLiteral("frDBDataSet1"), data);
        Report rep;
        QVERIFY(rep.loadFromFile(shipped(QStringLiteral("File.frf"))));
        for (int row : {0, 1}) {
            data->setCurrentRow(row);
            QVERIFY(rep.prepareReport());
            auto prepared = rep.preparedReport();
            prepared->ensureComplete();
            QCOMPARE(prepared->pageCount(), 1);
            const QStringList texts = pageTexts(*prepared, 0);
            const QString mine = row == 0 ? QString::fromUtf8("张建国") : QString::fromUtf8("李秀英");
            const QString other = row == 0 ? QString::fromUtf8("李秀英") : QString::fromUtf8("张建国");
            QVERIFY(texts.contains(mine));
            QVERIFY(!texts.contains(other));
            QVERIFY(texts.contains(QString::fromUtf8("在职"))); // 职位类别 0 printed through its value map
            int pictures = 0;
            for (const PageItem& it : prepared->page(0).items)
                pictures += it.kind == PageItem::Picture && it.image >= 0;
            QCOMPARE(pictures, 1);
        }
        QCOMPARE(data->currentRow(), 1); // the current record is read, not moved
    }

    // 150 rows spread Count.frf over several pages. Right after prepareReport only part of the
    // report is laid out, and ensureComplete lays out the rest before the pages are counted.
    void countPagesHeadersAndTotals() {
        ReportDatasets::registerDataset(QStringLiteral("frCount"), sample::count(150));
        Report rep;
        QVERIFY(rep.loadFromFile(shipped(QStringLiteral("Count.frf"))));
        QVERIFY(rep.prepareReport());
        auto r = rep.preparedReport();
        QVERIFY(!r->isComplete()); // the first page comes before the rest is laid out
        r->ensureComplete();
        QVERIFY(r->pageCount() >= 4);
        // Uses the same formulas as sample::count over all 150 rows, giving the totals expected on
        // the last page.
        int men = 0, women = 0;
        for (int i = 0; i < 150; ++i) {
            men += (i * 7) % 13;
            women += (i * 5) % 11;
        }
        for (int p = 0; p < r->pageCount(); ++p) {
            const QStringList texts = pageTexts(*r, p);
            QVERIFY2(texts.contains(QString::fromUtf8("部门")) && texts.contains(QString::fromUtf8("合计")),
                     "column headings on every page");
            // The footer carrying this page's number must hold kTotalPagesMark; value(0) gives an
            // empty string when no footer matches, which fails the check.
            const QString footer = texts.filter(QString::fromUtf8("第 %1 页").arg(p + 1)).value(0);
            QVERIFY2(footer.contains(PreparedReport::kTotalPagesMark), qPrintable(footer));
        }
        const QStringList last = pageTexts(*r, r->pageCount() - 1);
        QVERIFY(last.contains(QStringLiteral("150"))); // line number of the last row
        QVERIFY(last.contains(QString::number(men)));
        QVERIFY(last.contains(QString::number(women)));
        QVERIFY(last.contains(QString::number(men + women)));
        // Every row lies inside the printable area, above the page footer.
        for (int p = 0; p < r->pageCount(); ++p)
            for (const PageItem& it : r->page(p).items)
                QVERIFY(it.y + it.h <= 297 - 12 + 0.01);
    }

    // registerAll brings back the default datasets after earlier tests swapped in their own. Each
    // template is prepared, saved as .frp and read back, and the copy must match page by page and
    // draw its first page at scale 2.0 into an identical image.
    void saveThenLoadGivesSamePages() {
        sample::registerAll();
        QTemporaryDir dir;
        for (const char* name : {"File.frf", "addbook.frf", "Count.frf"}) {
            Report rep;
            QVERIFY(rep.loadFromFile(shipped(QLatin1String(name))));
            rep.prepareReport();
            auto r = rep.preparedReport();
            const QString path = dir.filePath(QLatin1String(name) + QStringLiteral(".frp"));
            r->saveToFile(path);
            auto back = PreparedReport::loadFromFile(path);
            QVERIFY(back->pageCount() > 0);
            QVERIFY(r->samePages(*back));
            QCOMPARE(back->renderImage(0, 2.0), r->renderImage(0, 2.0));
        }
    }

    // Kind 0 writes a template in place of a prepared report, kind 1 a real prepared file with its
    // last 7 bytes cut off, and kind 2 an empty file. The empty file must be reported like a
    // foreign one, not as damaged.
    void notAPreparedReport_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("other file") << 0 << QString::fromUtf8("不是预备报表文件");
        QTest::newRow("truncated") << 1 << QString::fromUtf8("已损坏");
        QTest::newRow("empty") << 2 << QString::fromUtf8("不是预备报表文件");
    }
    // Every kind must throw a ReportError naming x.frp and the expected reason; a load that
    // returns normally fails the test.
    void notAPreparedReport() {
        QFETCH(int, kind);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.frp"));
        if (kind == 0)
            writeFile(path, QByteArray(kSmall));
        else if (kind == 2)
            writeFile(path, QByteArray());
        else {
            // A real prepared file is made from kSmall and then shortened in place with resize, so
            // its end is missing.
            Report rep;
            rep.setTemplate(ReportTemplate::fromXml(kSmall, QStringLiteral("t.frf")));
            rep.prepareReport();
            rep.preparedReport()->saveToFile(path);
            QFile f(path);
            f.open(QIODevice::ReadWrite);
            f.resize(f.size() - 7);
        }
        try {
            PreparedReport::loadFromFile(path);
            QFAIL("a file that is no prepared report was loaded");
        } catch (const ReportError& e) {
            QVERIFY2(e.message().contains(why) && e.message().contains(QStringLiteral("x.frp")),
                     qPrintable(e.message()));
        }
    }

    // Writes the three shipped templates with sample data to PDF and lets a PDF reader draw them.
    void pdfExportRendersInAReader() {
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        if (pdftoppm.isEmpty()) QSKIP("pdftoppm is not installed");
        // Registers 30 address-book rows and 60 count rows for the exported reports.
        sample::registerAll(30, 60);
        // Output goes next to the test binary and is emptied first, so PNGs left from an earlier
        // run are not counted.
        const QString out = QCoreApplication::applicationDirPath() + QStringLiteral("/rendered");
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        for (const char* name : {"File.frf", "addbook.frf", "Count.frf"}) {
            Report rep;
            QVERIFY(rep.loadFromFile(shipped(QLatin1String(name))));
            rep.prepareReport();
            auto r = rep.preparedReport();
            const QString base = out + QLatin1Char('/') + QFileInfo(QLatin1String(name)).baseName();
            r->exportPdf(base + QStringLiteral(".pdf"));
            QProcess proc;
            // pdftoppm with -r 60 -png writes one PNG per page, named base-N.png; the pattern
            // below counts them against pageCount.
            proc.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"),
                                  base + QStringLiteral(".pdf"), base});
            QVERIFY(proc.waitForFinished(60000));
            QCOMPARE(proc.exitCode(), 0);
            const QStringList pngs =
                QDir(out).entryList({QFileInfo(base).fileName() + QStringLiteral("-*.png")});
            QCOMPARE(pngs.size(), r->pageCount());
            QImage first(out + QLatin1Char('/') + pngs.first());
            QVERIFY(!first.isNull());
            // A4 at 60 dpi, portrait or landscape as the template says.
            const QSize a4(qRound(r->pageSize().width() / 25.4 * 60),
                           qRound(r->pageSize().height() / 25.4 * 60));
            QVERIFY(qAbs(first.width() - a4.width()) <= 1 && qAbs(first.height() - a4.height()) <= 1);
            // Sampling every second pixel in both directions reads a quarter of the page; more
            // than 200 samples with gray below 128 show that something was drawn.
            int dark = 0;
            for (int y = 0; y < first.height(); y += 2)
                for (int x = 0; x < first.width(); x += 2)
                    dark += qGray(first.pixel(x, y)) < 128;
            QVERIFY2(dark > 200, "the page has ink on it");
        }
    }

    // Bytes that do not decode leave the picture item in place with image -1, and its frame is
    // still drawn.
    void pictureThatIsNoImagePrintsAnEmptyFrame() {
        auto data = std::make_shared<MemoryDataProvider>(QStringList{QStringLiteral("照片")});
        data->addRow({QByteArray("this is not a bitmap at all")});
        ReportDatasets::registerDataset(QStringLiteral("frPhoto"), data);
        Report rep;
        rep.setTemplate(ReportTemplate::fromXml(R"(<report><page size="A4"/>
            <band type="masterData" height="50" dataset="frPhoto"><picture x="10" y="10" w="30" h="40" dataset="frPhoto" field="照片" frame="all" frame-width="0.5"/></band></report>)",
                                                QStringLiteral("p.frf")));
        QVERIFY(rep.prepareReport());
        auto r = rep.preparedReport();
        const PageItem& it = r->page(0).items.first();
        QCOMPARE(it.kind, PageItem::Picture);
        QCOMPARE(it.image, -1);
        const QImage img = r->renderImage(0, 4.0);       // 4 px per mm; the frame is at 20..50 x 20..60 mm
        // At 4 px per mm, 20 mm is pixel 80 and 35 mm is pixel 140, both at 40 mm down.
        QVERIFY(qGray(img.pixel(20 * 4, 40 * 4)) < 100); // left edge of the frame
        QCOMPARE(qGray(img.pixel(35 * 4, 40 * 4)), 255); // inside: empty
        // Removed so this dataset does not stay in the shared registry for later tests.
        ReportDatasets::unregisterDataset(QStringLiteral("frPhoto"));
    }

    // 300 rows of four columns, with column 2 hidden and column 3 moved to the front; the printer
    // must follow the view's visual order and leave out hidden columns.
    void gridPrinterPageAndColumnHeaders() {
        QStandardItemModel model(300, 4);
        model.setHorizontalHeaderLabels({QString::fromUtf8("员工编号"), QString::fromUtf8("姓名"),
                                         QStringLiteral("hidden"), QString::fromUtf8("隶属部门")});
        for (int r = 0; r < 300; ++r)
            for (int c = 0; c < 4; ++c)
                model.setItem(r, c, new QStandardItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
        QTableView view;
        view.setModel(&model);
        view.setColumnHidden(2, true);
        view.horizontalHeader()->moveSection(3, 0); // shown first
        int detached = 0, attached = 0;
        PrintGrid grid;
        grid.setGrid(&view);
        // Each callback must run once for the whole build, not once per page.
        grid.beforeRead = [&] { ++detached; };
        grid.afterRead = [&] { ++attached; };
        auto rep = grid.buildReport();
        auto r = rep->preparedReport();
        r->ensureComplete();
        QCOMPARE(r->pageSize().toSize(), QSize(210, 297));
        QVERIFY(r->pageCount() >= 3);
        QCOMPARE(detached, 1);
        QCOMPARE(attached, 1);
        for (int p : {0, r->pageCount() - 1}) {
            QStringList heads;
            for (const PageItem& it : r->page(p).items) {
                const ItemStyle& st = r->style(it.style);
                // Header cells are picked out by their navy fill; on the first and last page they
                // must be white, bold, framed on all sides and in visual order.
                if (it.kind == PageItem::Text && st.fill == QColor(0, 0, 128).rgba()) {
                    heads << it.text;
                    QCOMPARE(st.color, QColor(Qt::white).rgba());
                    QCOMPARE(st.frameSides, quint8(FrameAll));
                    QVERIFY(st.fontFlags & FontBold);
                }
            }
            QCOMPARE(heads, (QStringList{QString::fromUtf8("隶属部门"), QString::fromUtf8("员工编号"),
                                         QString::fromUtf8("姓名")}));
        }
        QStringList all;
        for (int p = 0; p < r->pageCount(); ++p)
            all << pageTexts(*r, p);
        // The last row of the moved column must be printed, and the hidden column's first cell
        // must not be.
        QVERIFY(all.contains(QStringLiteral("r299c3")));
        QVERIFY(!all.contains(QStringLiteral("r0c2")));
    }

    // Twelve columns of 200 px (about 53 mm) are four times as wide as A4: each page of rows comes as
    // six paper-wide pages, the list's first column (it has no 员工编号) at the left of every one and two
    // more whole columns beside it, every piece with the column titles and its own number.
    void gridWiderThanThePaperGoesOnInPieces() {
        QStandardItemModel model(120, 12);
        QStringList titles;
        for (int c = 0; c < 12; ++c)
            titles << QStringLiteral("T%1").arg(c);
        model.setHorizontalHeaderLabels(titles);
        for (int r = 0; r < 120; ++r)
            for (int c = 0; c < 12; ++c)
                model.setItem(r, c, new QStandardItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
        QTableView view;
        view.setModel(&model);
        for (int c = 0; c < 12; ++c)
            view.setColumnWidth(c, 200);
        PrintGrid grid;
        grid.setGrid(&view);
        auto rep = grid.buildReport();
        auto r = rep->preparedReport();
        r->ensureComplete();
        QCOMPARE(r->pageSize().toSize(), QSize(210, 297));
        QVERIFY(r->pageCount() >= 12);
        QCOMPARE(r->pageCount() % 6, 0);
        QMap<QString, int> seen;
        for (int p = 0; p < r->pageCount(); ++p) {
            QStringList heads;
            QString footer;
            for (const PageItem& it : r->page(p).items) {
                QVERIFY2(it.x >= 0 && it.x + it.w <= 210.01,
                         qPrintable(
                             QStringLiteral("%1 page %2 x %3 w %4").arg(it.text).arg(p).arg(it.x).arg(it.w)));
                if (it.kind != PageItem::Text) continue;
                if (r->style(it.style).fill == QColor(0, 0, 128).rgba())
                    heads << it.text;
                else if (it.totalPages)
                    footer = it.text;
                else
                    ++seen[it.text];
            }
            // g is the piece within one page of rows: piece 0 shows T0, T1, T2, and piece 5 shows
            // only T0 and T11, since 2 × 5 + 2 = 12 is past the last column.
            const int g = p % 6;
            QStringList expected{titles.at(0), titles.at(2 * g + 1)};
            if (2 * g + 2 < 12) expected << titles.at(2 * g + 2);
            QCOMPARE(heads, expected);
            // The footer text up to the full-width comma must be this page's own number.
            QCOMPARE(footer.left(footer.indexOf(QString::fromUtf8("，"))),
                     QString::fromUtf8("第 %1 页").arg(p + 1));
        }
        // All 1440 cell texts must appear, each first-column cell six times, once per piece, and
        // every other cell once.
        QCOMPARE(seen.size(), 120 * 12);
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            QVERIFY2(it.value() == (it.key().endsWith(QStringLiteral("c0")) ? 6 : 1), qPrintable(it.key()));
    }

    // A wide list with 员工编号 and 姓名 somewhere in the middle (and columns of any width, one hidden):
    // every piece starts with those two, and every printed cell sits on the line of its own person's
    // number and name.
    void everyPieceOfAWideListNamesThePerson_data() {
        // keys are the columns every piece must start with, in this order. The "编号 only" list has
        // no 姓名, so 员工编号 alone leads.
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("keys");
        const QString number = QString::fromUtf8("员工编号");
        QStringList work =
            QString::fromUtf8("员工编号 开始时间 结束时间 工作单位 担任职务 所在部门 级别 附加说明")
                .split(QLatin1Char(' '));
        QTest::newRow("编号 and 姓名 inside")
            << QString::fromUtf8("隶属部门 性别 员工编号 职称 姓名 出生年月 身份证号 籍贯 学历 工龄")
                   .split(QLatin1Char(' '))
            << QStringList{number, QString::fromUtf8("姓名")};
        QTest::newRow("员工姓名") << QString::fromUtf8(
                                         "类别 员工编号 状态 员工姓名 名称 内容 原由 批准部门 批准人")
                                         .split(QLatin1Char(' '))
                                  << QStringList{number, QString::fromUtf8("员工姓名")};
        QTest::newRow("编号 only") << work << QStringList{number};
    }

    // One extra hidden column follows the titles. Widths repeat 140, 177, 214 and 251 px, so the
    // pieces hold unequal numbers of columns.
    void everyPieceOfAWideListNamesThePerson() {
        QFETCH(QStringList, titles);
        QFETCH(QStringList, keys);
        const int rows = 96;
        QStandardItemModel model(rows, titles.size() + 1);
        model.setHorizontalHeaderLabels(titles + QStringList{QStringLiteral("hidden")});
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c <= titles.size(); ++c)
                model.setItem(r, c, new QStandardItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
        QTableView view;
        view.setModel(&model);
        for (int c = 0; c < titles.size(); ++c)
            view.setColumnWidth(c, 140 + 37 * (c % 4));
        view.setColumnHidden(titles.size(), true);
        PrintGrid grid;
        grid.setGrid(&view);
        auto rep = grid.buildReport();
        auto r = rep->preparedReport();
        r->ensureComplete();
        QCOMPARE(r->pageSize().toSize(), QSize(210, 297));
        QVector<int> keyColumns;
        for (const QString& k : keys)
            keyColumns << titles.indexOf(k);
        QSet<QString> printed;
        QSet<QString> layouts; // the column titles of each piece
        for (int p = 0; p < r->pageCount(); ++p) {
            QList<const PageItem*> heads;
            // Body cells are grouped by their y, so each map entry is one printed line; the footer
            // with the page total is skipped.
            QMap<float, QList<const PageItem*>> lines; // body cells by their line
            for (const PageItem& it : r->page(p).items) {
                QVERIFY(it.x >= 0 && it.x + it.w <= 210.01);
                if (it.kind != PageItem::Text || it.totalPages) continue;
                if (r->style(it.style).fill == QColor(0, 0, 128).rgba())
                    heads << &it;
                else
                    lines[it.y] << &it;
            }
            std::sort(heads.begin(), heads.end(), [](auto a, auto b) { return a->x < b->x; });
            QVERIFY(heads.size() > keys.size());
            QStringList headTexts;
            for (const PageItem* h : heads)
                headTexts << h->text;
            layouts << headTexts.join(QLatin1Char('|'));
            for (int k = 0; k < keys.size(); ++k)
                QCOMPARE(heads.at(k)->text, keys.at(k));
            for (auto line = lines.cbegin(); line != lines.cend(); ++line) {
                QList<const PageItem*> cells = line.value();
                std::sort(cells.begin(), cells.end(), [](auto a, auto b) { return a->x < b->x; });
                QCOMPARE(cells.size(), heads.size());
                // The row tag is read from the first cell, a key column, so r17c2 gives r17. Every
                // cell on the line must carry that tag with the column of the heading above it,
                // and sit at that heading's x.
                const QString row = cells.first()->text.section(QLatin1Char('c'), 0, 0);
                for (int i = 0; i < cells.size(); ++i) {
                    const int column = titles.indexOf(heads.at(i)->text);
                    QCOMPARE(cells.at(i)->text, QStringLiteral("%1c%2").arg(row).arg(column));
                    QCOMPARE(cells.at(i)->x, heads.at(i)->x);
                    printed << cells.at(i)->text;
                }
            }
        }
        // At least two heading layouts show the list was really split. printed is a set, so
        // repeated key cells count once, and its size must equal the number of visible cells.
        QVERIFY2(layouts.size() >= 2, qPrintable(QStringList(layouts.values()).join(QLatin1Char('\n'))));
        QCOMPARE(printed.size(), rows * titles.size());
        QVERIFY(!printed.contains(QStringLiteral("r0c%1").arg(titles.size())));
    }

    // Four rows: row 0 has the long street address and row 1 the short one numbered 2. The short
    // row keeps the plain height of 7 while the long one grows past 7.5, and frinfo supplies the
    // unit name the page must show.
    void stretchedRowsGrowWithLongText() {
        ReportDatasets::registerDataset(QStringLiteral("frAddBook"), sample::addBook(4));
        ReportDatasets::registerDataset(QStringLiteral("frinfo"), sample::info());
        Report rep;
        QVERIFY(rep.loadFromFile(shipped(QStringLiteral("addbook.frf"))));
        rep.prepareReport();
        auto r = rep.preparedReport();
        r->ensureComplete();
        qreal longRow = 0, shortRow = 0;
        for (const PageItem& it : r->page(0).items) {
            if (it.text.startsWith(QString::fromUtf8("江苏省南通市崇川区"))) longRow = it.h;
            if (it.text == QString::fromUtf8("南通市人民中路2号")) shortRow = it.h;
        }
        QCOMPARE(shortRow, 7.0);
        QVERIFY(longRow > 7.5);
        QVERIFY(pageTexts(*r, 0).contains(QString::fromUtf8("南通恒信精细化工股份有限公司")));
    }
};

// QTEST_MAIN supplies main, which creates the application object and runs every test slot; the moc
// include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
