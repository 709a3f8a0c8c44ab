// The preview window TForm3 and the template print sequence.
#include "accessnames.h"
#include "exchange/preview.h"
#include "exchange/reportprint.h"
#include "platform/report/previewcontrol.h"
#include "platform/report/previewwindow.h"
#include "platform/report/report.h"
#include "platform/ui/dialogs.h"
#include "report/sampledata.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <functional>

using namespace report;

namespace {
// Builds the path of a template inside the source tree's resources/reports folder; HR_SOURCE_DIR,
// when set, takes the place of the compiled-in SOURCE_DIR.
QString source(const QString& name) {
    return qEnvironmentVariable("HR_SOURCE_DIR", QStringLiteral(SOURCE_DIR)) +
           QStringLiteral("/resources/reports/") + name;
}
// The reports folder beside the test executable, which initTestCase fills and which
// exchange::templatePath is expected to resolve to whatever the working directory is.
QString programReports() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/reports");
}

// Runs `inspect` once Form3 is up, then closes it with its close button.
bool printWhileLooking(report::Report& rep, const QString& name, const std::function<void()>& inspect,
                       bool* shown) {
    *shown = false;
    // A zero-delay timer fires only once an event loop turns, so the callback runs while
    // printTemplate has the preview up; `shown` records whether Form3 was visible then. The lambda
    // keeps `shown` as a pointer, so the caller's flag must outlive the call. If printTemplate
    // returns before any loop turns, the timer stays pending and fires at the next processEvents
    // instead.
    QTimer::singleShot(0, [shown, inspect] {
        *shown = Form3 && Form3->isVisible();
        if (inspect) inspect();
        if (Form3) Form3->frSpeedButton11->click();
    });
    // The result is printTemplate's own; the timer and the inspection only add side effects around
    // it.
    return exchange::printTemplate(rep, name);
}

// A statistics report of 150 rows on several pages; `marked` rows carry a department found nowhere else.
void registerMarkedCount(const QString& mark, std::initializer_list<int> marked) {
    // The header string is split on spaces into five column names, and each added row gives those
    // five columns in that order.
    auto p = std::make_shared<MemoryDataProvider>(
        QString::fromUtf8("隶属部门 项目 男 女 合计").split(QLatin1Char(' ')));
    // Row i takes `mark` as its department only when i is listed in `marked`; for example, with
    // {60, 120} rows 60 and 120 carry the mark and the other 148 share one department.
    for (int i = 0; i < 150; ++i)
        p->addRow(
            {std::find(marked.begin(), marked.end(), i) != marked.end() ? mark : QString::fromUtf8("生产部"),
             QString::fromUtf8("大学本科"), 1, 2, 3});
    // Registering under frCount again replaces whatever an earlier test registered there, so each
    // test prints the data it set up.
    ReportDatasets::registerDataset(QStringLiteral("frCount"), p);
}

// 1-based numbers of the pages holding an item whose text is exactly `text`.
QList<int> pagesHolding(const PreparedReport& r, const QString& text) {
    // Each page is listed at most once: the inner loop stops at the first matching item. With two
    // marked rows on different pages the list has two entries; on the same page it would have one.
    QList<int> out;
    for (int i = 0; i < r.pageCount(); ++i)
        for (const PageItem& it : r.page(i).items)
            if (it.text == text) {
                // Page indices here are 0-based, so 1 is added to match the numbers
                // PreviewControl::currentPage reports.
                out << i + 1;
                break;
            }
    return out;
}

// Texts of every item on the page the preview shows; currentPage is 1-based while
// PreparedReport::page takes a 0-based index, hence the minus one. Form3 must exist and hold a
// report.
QStringList shownTexts() {
    QStringList out;
    auto r = Form3->frPreview1->report();
    for (const PageItem& it : r->page(Form3->frPreview1->currentPage() - 1).items)
        out << it.text;
    return out;
}
} // namespace

class TestReportPreview : public QObject {
    Q_OBJECT
  private slots:
    // QFile::copy refuses to overwrite an existing file, so the folder is removed and recreated
    // first; otherwise a second run would fail the QVERIFY on the copy.
    void initTestCase() {
        sample::registerAll();
        QDir(programReports()).removeRecursively();
        QDir().mkpath(programReports());
        for (const char* n : {"File.frf", "addbook.frf", "Count.frf"})
            QVERIFY(QFile::copy(source(QLatin1String(n)),
                                programReports() + QLatin1Char('/') + QLatin1String(n)));
        // The preview window is created once here; every later test reaches it through Form3 and
        // reuses it across prints.
        new TForm3();
    }

    void buttonsAndZoomGroup() {
        // Expected object names in the left-to-right order the panel lays them out, which is not
        // their numeric order: button 2 comes before button 1.
        const QStringList names{QStringLiteral("frSpeedButton2"), QStringLiteral("frSpeedButton1"),
                                QStringLiteral("frSpeedButton3"), QStringLiteral("frSpeedButton4"),
                                QStringLiteral("frSpeedButton5"), QStringLiteral("frSpeedButton6"),
                                QStringLiteral("frSpeedButton7"), QStringLiteral("frSpeedButton8"),
                                QStringLiteral("frSpeedButton9"), QStringLiteral("frSpeedButton10"),
                                QStringLiteral("frSpeedButton11")};
        // Splitting on '|' gives eleven hints, one per name above, in the same order.
        const QStringList hints =
            QString::fromUtf8("图像放大到100%|图像放大到适合|图像放大到页宽|最前页|上一页|下一页|最后页|"
                              "打开报表|保存报表|打印报表|关闭预览")
                .split(QLatin1Char('|'));
        QCOMPARE(Form3->windowTitle(), QString::fromUtf8("打印预览"));
        // All tool buttons of the window are collected; the test expects exactly eleven, so any
        // added button fails it.
        QList<QToolButton*> buttons = Form3->findChildren<QToolButton*>();
        std::sort(buttons.begin(), buttons.end(),
                  [](QToolButton* a, QToolButton* b) { return a->x() < b->x(); });
        Form3->show(); // lay the panel out so the left-to-right order can be read
        std::sort(buttons.begin(), buttons.end(),
                  [](QToolButton* a, QToolButton* b) { return a->x() < b->x(); });
        QCOMPARE(buttons.size(), 11);
        for (int i = 0; i < 11; ++i) {
            QCOMPARE(buttons.at(i)->objectName(), names.at(i));
            QCOMPARE(buttons.at(i)->toolTip(), hints.at(i));
            // Either the button has no text or its style hides the text, so only the picture
            // shows.
            QVERIFY(buttons.at(i)->text().isEmpty() ||
                    buttons.at(i)->toolButtonStyle() == Qt::ToolButtonIconOnly);
            // A picture only on screen: a screen reader speaks the hint.
            QCOMPARE(testing::spokenName(buttons.at(i)), hints.at(i));
        }
        // The 100% button starts checked. Clicking the page-width button must uncheck both other
        // zoom buttons, so the three act as one exclusive group tied to the preview's zoom mode.
        QVERIFY(Form3->frSpeedButton2->isChecked());
        Form3->frSpeedButton3->click();
        QVERIFY(Form3->frSpeedButton3->isChecked() && !Form3->frSpeedButton2->isChecked() &&
                !Form3->frSpeedButton1->isChecked());
        QCOMPARE(Form3->frPreview1->zoomMode(), PreviewControl::ZoomMode::PageWidth);
        Form3->frSpeedButton1->click();
        QVERIFY(Form3->frSpeedButton1->isChecked() && !Form3->frSpeedButton3->isChecked());
        QCOMPARE(Form3->frPreview1->zoomMode(), PreviewControl::ZoomMode::WholePage);
        // Hidden again so that later tests see the window only when printTemplate shows it.
        Form3->hide();
    }

    void pageMovesStayInsideTheReport() {
        ReportDatasets::registerDataset(QStringLiteral("frCount"), sample::count(100));
        report::Report rep;
        bool shown = false;
        QVERIFY(printWhileLooking(
            rep, QStringLiteral("Count.frf"),
            [&] {
                PreviewControl* pv = Form3->frPreview1;
                // The page count is read after ensureComplete, and at least three pages are
                // required so that first, next and last are three different pages.
                pv->report()->ensureComplete();
                const int last = pv->pageCount();
                QVERIFY(last >= 3);
                QCOMPARE(pv->currentPage(), 1);
                // Moving back from page 1 must leave the page unchanged, not wrap to the last
                // page.
                Form3->frSpeedButton5->click(); // 上一页 on page 1
                QCOMPARE(pv->currentPage(), 1);
                Form3->frSpeedButton6->click();
                QCOMPARE(pv->currentPage(), 2);
                Form3->frSpeedButton7->click();
                QCOMPARE(pv->currentPage(), last);
                Form3->frSpeedButton6->click(); // 下一页 on the last page
                QCOMPARE(pv->currentPage(), last);
                // Keyboard moves match the buttons: Ctrl+PageUp from the last page gives last - 1,
                // Ctrl+PageDown from page 1 gives 2, Ctrl+End gives the last page.
                QTest::keyClick(Form3, Qt::Key_PageUp, Qt::ControlModifier);
                QCOMPARE(pv->currentPage(), last - 1);
                Form3->frSpeedButton4->click();
                QCOMPARE(pv->currentPage(), 1);
                QTest::keyClick(Form3, Qt::Key_PageDown, Qt::ControlModifier);
                QCOMPARE(pv->currentPage(), 2);
                QTest::keyClick(Form3, Qt::Key_End, Qt::ControlModifier);
                QCOMPARE(pv->currentPage(), last);
                // Page numbers outside 1..last are refused with false and leave the current page
                // where it was.
                QVERIFY(!pv->goToPage(last + 1) && !pv->goToPage(0));
                QCOMPARE(pv->currentPage(), last);
            },
            &shown));
        QVERIFY(shown);
    }

    // Form3 is reused between prints, so without a reset the page-width mode chosen in the first
    // print would still be active in the second.
    void zoomBackTo100OnEveryActivation() {
        report::Report rep;
        bool shown = false;
        bool pageWidth = false;
        printWhileLooking(
            rep, QStringLiteral("Count.frf"),
            [&] {
                Form3->frSpeedButton3->click();
                pageWidth = Form3->frPreview1->zoomMode() == PreviewControl::ZoomMode::PageWidth &&
                            Form3->frSpeedButton3->isChecked();
            },
            &shown);
        QVERIFY(shown && pageWidth);
        printWhileLooking(
            rep, QStringLiteral("Count.frf"),
            [&] {
                // The activation event is sent directly so the check does not depend on the window
                // manager actually activating the window.
                QEvent activate(QEvent::WindowActivate);
                QCoreApplication::sendEvent(Form3, &activate);
                QVERIFY(Form3->frSpeedButton2->isChecked());
                QVERIFY(!Form3->frSpeedButton3->isChecked());
                QCOMPARE(Form3->frPreview1->zoomMode(), PreviewControl::ZoomMode::Percent);
                QCOMPARE(Form3->frPreview1->zoom(), 1.0);
            },
            &shown);
        QVERIFY(shown);
    }

    // Started from another working directory, the templates are still found beside the executable,
    // and two prints in a row each show their own employee.
    void twoEmployeesFromAnotherWorkingDirectory() {
        // The working directory is moved to an empty temporary folder, so a template looked up
        // relative to it would not be found.
        QTemporaryDir elsewhere;
        const QString before = QDir::currentPath();
        QDir::setCurrent(elsewhere.path());
        QCOMPARE(exchange::templatePath(QStringLiteral("File.frf")),
                 programReports() + QStringLiteral("/File.frf"));
        // The same dataset and the same Report object serve both prints; only the current row
        // changes, so each preview must reflect the row current at print time.
        auto data = sample::fileData();
        ReportDatasets::registerDataset(QStringLiteral("frDBDataSet1"), data);
        // The recorder catches every dialog; an empty list at the end means neither print raised a
        // message.
        Dialogs::ScopedRecorder rec;
        report::Report rep;
        for (int row : {0, 1}) {
            data->setCurrentRow(row);
            QStringList texts;
            bool shown = false;
            QVERIFY(printWhileLooking(
                rep, QStringLiteral("File.frf"), [&] { texts = shownTexts(); }, &shown));
            QVERIFY(shown);
            // Row 0 must show the first employee and not the second, and row 1 the reverse.
            QVERIFY(texts.contains(row == 0 ? QString::fromUtf8("张建国") : QString::fromUtf8("李秀英")));
            QVERIFY(!texts.contains(row == 0 ? QString::fromUtf8("李秀英") : QString::fromUtf8("张建国")));
        }
        QVERIFY(rec->shown.isEmpty());
        QDir::setCurrent(before);
    }

    // The template is renamed away for the duration of the test and renamed back at its end so
    // later tests still find it.
    void missingTemplateShowsPreviewWithoutMessage() {
        QFile::rename(programReports() + QStringLiteral("/Count.frf"),
                      programReports() + QStringLiteral("/Count.keep"));
        Dialogs::ScopedRecorder rec;
        report::Report fresh;
        bool shown = false;
        // A missing template still returns true and opens the preview, with no dialog and an empty
        // template in the report.
        QVERIFY(printWhileLooking(fresh, QStringLiteral("Count.frf"), {}, &shown));
        QVERIFY(shown);
        QVERIFY(rec->shown.isEmpty());
        QVERIFY(fresh.reportTemplate().isEmpty());
        QFile::rename(programReports() + QStringLiteral("/Count.keep"),
                      programReports() + QStringLiteral("/Count.frf"));
    }

    void damagedTemplateIsReportedAndPreviewNotShown() {
        // The written text breaks off inside an attribute on its fourth text line, so the error
        // message is expected to name that line.
        QFile f(programReports() + QStringLiteral("/Broken.frf"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<report>\n  <page size=\"A4\"/>\n  <band type=\"masterData\" height=\"10\" "
                "dataset=\"frCount\">\n    <text x=\"0\" y=\"0\" w=\"");
        f.close();
        Dialogs::ScopedRecorder rec;
        report::Report rep;
        bool shown = true;
        // A damaged template makes printTemplate return false before the preview is shown.
        QVERIFY(!printWhileLooking(rep, QStringLiteral("Broken.frf"), {}, &shown));
        QCoreApplication::processEvents(); // let the closing timer run: the preview must not be up
        QVERIFY(!shown);
        // Exactly one dialog, of kind error, naming the file and the line.
        QCOMPARE(rec->shown.size(), 1);
        QCOMPARE(rec->shown.first().kind, QStringLiteral("error"));
        QVERIFY2(rec->lastText().contains(QStringLiteral("Broken.frf")) &&
                     rec->lastText().contains(QString::fromUtf8("第 4 行")),
                 qPrintable(rec->lastText()));
    }

    // Queued file names are handed out in order: the first to the save dialog, the second to the
    // first open, and junk to the second open.
    void saveAndOpenThroughTheButtons() {
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("count.frp"));
        const QString junk = dir.filePath(QStringLiteral("junk.frp"));
        QFile j(junk);
        QVERIFY(j.open(QIODevice::WriteOnly));
        j.write("definitely not a prepared report");
        j.close();
        Dialogs::ScopedRecorder rec;
        rec->fileNames << good << good << junk;
        report::Report rep;
        bool shown = false;
        printWhileLooking(
            rep, QStringLiteral("Count.frf"),
            [&] {
                auto before = Form3->frPreview1->report();
                Form3->frSpeedButton9->click(); // save
                QVERIFY(QFile::exists(good));
                Form3->frSpeedButton8->click(); // open it again
                // Opening replaces the preview's report with a new object whose pages equal the
                // saved ones.
                QVERIFY(Form3->frPreview1->report() != before);
                QVERIFY(Form3->frPreview1->report()->samePages(*before));
                Form3->frSpeedButton8->click(); // a file that is none
                // Opening a file that is not a prepared report keeps the report already shown.
                QVERIFY(Form3->frPreview1->report()->samePages(*before));
            },
            &shown);
        QVERIFY(shown);
        QStringList messages;
        // Open and save dialogs are skipped, so only the single complaint about the junk file is
        // left.
        for (const Dialogs::Shown& s : rec->shown)
            if (s.kind != QLatin1String("open") && s.kind != QLatin1String("save")) messages << s.text;
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(QString::fromUtf8("不是预备报表文件")),
                 qPrintable(messages.first()));
    }

    // With no printer installed, 打印 (button, Ctrl+P, and the engine's own preview window) says so
    // and offers to keep the pages as a PDF file; declining saves nothing.
    void printingWithoutPrinterOffersPdf() {
        // The expectations below hold only when no printer is installed, so the test is skipped
        // otherwise.
        if (PreviewControl::printingAvailable()) QSKIP("a printer is installed here");
        QTemporaryDir dir;
        const QString chosen = dir.filePath(QStringLiteral("统计")); // the suffix is added
        const QString pdf = chosen + QStringLiteral(".pdf");
        Dialogs::ScopedRecorder rec;
        // First question (from the button) answered 1, which leads to the save dialog and the PDF;
        // second question (from Ctrl+P) answered 0, which saves nothing.
        rec->answers << 1 << 0;
        rec->fileNames << chosen;
        report::Report rep;
        bool shown = false;
        printWhileLooking(
            rep, QStringLiteral("Count.frf"),
            [&] {
                Form3->frSpeedButton10->click(); // would block on a print dialog if it opened one
                QTest::keyClick(Form3, Qt::Key_P, Qt::ControlModifier); // answered no
            },
            &shown);
        QVERIFY(shown);
        QStringList kinds;
        for (const Dialogs::Shown& s : rec->shown)
            kinds << s.kind;
        // The order question, save, question shows that the declined second question opened no
        // save dialog.
        QCOMPARE(kinds, QStringList({QStringLiteral("question"), QStringLiteral("save"),
                                     QStringLiteral("question")}));
        QVERIFY2(rec->shown.first().text.contains(QString::fromUtf8("没有安装打印机")) &&
                     rec->shown.first().text.contains(QStringLiteral("PDF")),
                 qPrintable(rec->shown.first().text));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A PDF file begins with the bytes %PDF-, and the folder holding just that one file shows
        // the declined print wrote nothing.
        QVERIFY(file.read(5) == "%PDF-");
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(pdf).fileName()});

        // The grid printer's preview window: 打印 is not greyed out and asks the same.
        report::Report grid;
        // The same template is prepared directly and shown in the engine's own PreviewWindow,
        // outside Form3.
        QVERIFY(grid.loadFromFile(programReports() + QStringLiteral("/Count.frf")));
        QVERIFY(grid.prepareReport());
        PreviewWindow window;
        window.preview()->setReport(grid.preparedReport());
        QAction* print = nullptr;
        for (QAction* a : window.findChildren<QAction*>())
            if (a->text() == QString::fromUtf8("打印")) print = a;
        QVERIFY(print);
        QVERIFY(print->isEnabled());
        rec->shown.clear();
        // The new answer 0 declines, so exactly one question and no save dialog are expected.
        rec->answers << 0;
        print->trigger();
        QCOMPARE(rec->shown.size(), 1);
        QVERIFY(rec->shown.first().text.contains(QString::fromUtf8("没有安装打印机")));
    }

    // Ctrl+F asks for a text and turns to the first page holding it; F3 goes on to the next one.
    void searchAndFindNext() {
        // Marked rows 60 and 120 of the 150 are expected to land on two different pages, both
        // after page 1.
        const QString mark = QString::fromUtf8("审计监察室");
        registerMarkedCount(mark, {60, 120});
        Dialogs::ScopedRecorder rec;
        // Only the first four characters are typed, so the search must match part of a cell, while
        // pagesHolding matches whole texts.
        rec->inputs << mark.left(4); // part of a cell's text is enough
        report::Report rep;
        bool shown = false;
        QVERIFY(printWhileLooking(
            rep, QStringLiteral("Count.frf"),
            [&] {
                PreviewControl* pv = Form3->frPreview1;
                pv->report()->ensureComplete();
                const QList<int> holding = pagesHolding(*pv->report(), mark);
                QCOMPARE(holding.size(), 2);
                // The first hit must lie after page 1, otherwise the jump from page 1 could not be
                // observed.
                QVERIFY(holding.first() > 1);
                QCOMPARE(pv->currentPage(), 1);
                QTest::keyClick(pv, Qt::Key_F, Qt::ControlModifier);
                QCOMPARE(pv->currentPage(), holding.at(0));
                QTest::keyClick(pv, Qt::Key_F3);
                QCOMPARE(pv->currentPage(), holding.at(1));
                // Two successful finds raise no message mentioning the text.
                QVERIFY(rec->texts().filter(mark).isEmpty()); // found: no message so far
                // The third search finds nothing more, keeps the page, and is expected to raise
                // the one message checked after the print.
                QTest::keyClick(pv, Qt::Key_F3);              // no further occurrence
                QCOMPARE(pv->currentPage(), holding.at(1));
            },
            &shown));
        QVERIFY(shown);
        // Two dialogs in total: the input prompt and the final not-found message.
        QCOMPARE(rec->shown.first().kind, QStringLiteral("input"));
        QCOMPARE(rec->shown.size(), 2);
        QCOMPARE(rec->shown.last().kind, QStringLiteral("message"));
        QVERIFY2(rec->lastText().contains(mark.left(4)), qPrintable(rec->lastText()));
    }

    void searchThatFindsNothingKeepsThePage_data() {
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<bool>("tellsNotFound");
        QTest::newRow("text nowhere") << QStringList{QString::fromUtf8("无此部门")} << true;
        // With no input queued the prompt gives nothing, and the test expects no not-found
        // message, only the prompt.
        QTest::newRow("cancelled") << QStringList{} << false;
    }

    void searchThatFindsNothingKeepsThePage() {
        QFETCH(QStringList, inputs);
        QFETCH(bool, tellsNotFound);
        registerMarkedCount(QString::fromUtf8("审计监察室"), {60});
        Dialogs::ScopedRecorder rec;
        rec->inputs = inputs;
        report::Report rep;
        bool shown = false;
        QVERIFY(printWhileLooking(
            rep, QStringLiteral("Count.frf"),
            [&] {
                PreviewControl* pv = Form3->frPreview1;
                pv->report()->ensureComplete();
                QVERIFY(pv->pageCount() >= 3);
                // Starting from page 2 distinguishes staying put from a jump back to page 1.
                QVERIFY(pv->goToPage(2));
                QTest::keyClick(pv, Qt::Key_F, Qt::ControlModifier);
                QCOMPARE(pv->currentPage(), 2);
            },
            &shown));
        QVERIFY(shown);
        QCOMPARE(rec->shown.first().kind, QStringLiteral("input"));
        // The not-found case adds a message naming the searched text; the cancelled one adds
        // nothing.
        QCOMPARE(rec->shown.size(), tellsNotFound ? 2 : 1);
        if (tellsNotFound) QVERIFY2(rec->lastText().contains(inputs.first()), qPrintable(rec->lastText()));
    }

    // Space opens the zoom menu; a click on one of its entries sets that zoom.
    void spaceOpensTheZoomMenu_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("mode");
        QTest::addColumn<qreal>("zoom"); // checked for percent entries only
        QTest::newRow("50%") << QStringLiteral("50%") << int(PreviewControl::ZoomMode::Percent) << 0.5;
        QTest::newRow("200%") << QStringLiteral("200%") << int(PreviewControl::ZoomMode::Percent) << 2.0;
        QTest::newRow("page width") << QString::fromUtf8("页宽") << int(PreviewControl::ZoomMode::PageWidth)
                                    << 0.0;
        QTest::newRow("whole page") << QString::fromUtf8("整页") << int(PreviewControl::ZoomMode::WholePage)
                                    << 0.0;
    }

    void spaceOpensTheZoomMenu() {
        QFETCH(QString, entry);
        QFETCH(int, mode);
        QFETCH(qreal, zoom);
        report::Report rep;
        bool shown = false;
        QVERIFY(printWhileLooking(
            rep, QStringLiteral("Count.frf"),
            [&] {
                PreviewControl* pv = Form3->frPreview1;
                // Starting from 100% lets the page-width and whole-page entries be recognised by a
                // zoom other than 1.0.
                pv->setZoomPercent(100);
                QTest::keyClick(pv, Qt::Key_Space);
                QMenu* menu = pv->zoomMenu();
                QVERIFY(menu->isVisible());
                QAction* chosen = nullptr;
                for (QAction* a : menu->actions())
                    if (a->text() == entry) chosen = a;
                QVERIFY(chosen);
                // The click goes to the middle of the entry's rectangle, and QTRY_VERIFY waits
                // because the menu may close only after further events.
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
                QTRY_VERIFY(!menu->isVisible());
                QCOMPARE(int(pv->zoomMode()), mode);
                // Percent entries are checked for their exact factor; the fitted modes compute
                // their factor from the window, so only its change from 1.0 is checked.
                if (mode == int(PreviewControl::ZoomMode::Percent))
                    QCOMPARE(pv->zoom(), zoom);
                else
                    QVERIFY(pv->zoom() != 1.0);
            },
            &shown));
        QVERIFY(shown);
    }
};

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
