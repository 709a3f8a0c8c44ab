// Report preparation speed: a grid report of 100,000 rows and "Count.frf" of 2,000 rows.
// Prints the time to the first page shown, pages per second and the peak memory.
#include "platform/report/printgrid.h"
#include "platform/report/report.h"
#include "platform/report/reportdata.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTableView>
#include <cstdio>
#include <sys/resource.h>

namespace {

// Generates eight display-only columns from the row number alone, so the grid report can be fed
// any row count without holding stored data.
class GeneratedModel : public QAbstractTableModel {
  public:
    explicit GeneratedModel(int rows) : m_rows(rows) {}
    int rowCount(const QModelIndex& = {}) const override { return m_rows; }
    int columnCount(const QModelIndex& = {}) const override { return 8; }
    // Only DisplayRole answers; every other role returns an empty QVariant. Row 7, for example,
    // gives "E000007", sex 女 (odd row), workshop 7, month 08 and a phone number ending 0007.
    QVariant data(const QModelIndex& i, int role) const override {
        if (role != Qt::DisplayRole) return {};
        switch (i.column()) {
        case 0:
            return QStringLiteral("E%1").arg(i.row(), 6, 10, QLatin1Char('0'));
        case 1:
            return QString::fromUtf8("员工%1").arg(i.row());
        case 2:
            return i.row() % 2 ? QString::fromUtf8("女") : QString::fromUtf8("男");
        case 3:
            return QString::fromUtf8("生产部第%1车间").arg(i.row() % 17);
        case 4:
            return QStringLiteral("1985-%1-12").arg(i.row() % 12 + 1, 2, 10, QLatin1Char('0'));
        case 5:
            return QString::fromUtf8("大学本科");
        case 6:
            return QString::fromUtf8("工程师");
        default:
            return QStringLiteral("0513-8550%1").arg(i.row() % 10000, 4, 10, QLatin1Char('0'));
        }
    }
    // Looks up the eight headers by section; the static list is split only on the first call.
    // Sections past 7 fall outside the list.
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        static const QStringList h =
            QString::fromUtf8("员工编号 姓名 性别 隶属部门 出生年月 学历 职称 电话").split(QLatin1Char(' '));
        return o == Qt::Horizontal && role == Qt::DisplayRole ? QVariant(h.at(s)) : QVariant();
    }

  private:
    int m_rows;
};

// ru_maxrss is the process's highest resident size so far, in kilobytes on Linux, so callers
// divide by 1024 for MB, and it never falls after memory is released.
long peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Times one report in two stages from the same start: prepareFirst plus rendering page 0 gives the
// first-page time, and ensureComplete gives the time for all pages. The rates divide by the total
// seconds.
void measure(const char* what, report::Report& rep, const std::function<void()>& prepareFirst, int rows) {
    QElapsedTimer t;
    t.start();
    prepareFirst();
    auto r = rep.preparedReport();
    // 96 / 25.4 is pixels per millimetre at 96 dpi.
    const QImage first =
        r->renderImage(0, 96 / 25.4); // the first page as the preview draws it at 100 percent
    const double firstMs = t.nsecsElapsed() / 1e6;
    // Finishes preparing every remaining page, so pageCount afterwards counts them all.
    r->ensureComplete();
    const double allS = t.nsecsElapsed() / 1e9;
    std::printf("%-22s rows %7d  pages %6d  first page shown %7.1f ms  all pages %6.2f s  %8.0f pages/s  "
                "%8.0f rows/s  peak RSS %6ld MB\n",
                what, rows, r->pageCount(), firstMs, allS, r->pageCount() / allS, rows / allS,
                peakKb() / 1024);
    Q_UNUSED(first);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // A missing argument takes the default; a non-numeric one becomes 0 through toInt.
    const int gridRows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int countRows = argc > 2 ? QByteArray(argv[2]).toInt() : 2000;
    std::printf("baseline peak RSS %ld MB\n", peakKb() / 1024);

    GeneratedModel model(gridRows);
    QTableView view;
    view.setModel(&model);
    report::PrintGrid grid;
    grid.setGrid(&view);
    std::unique_ptr<report::Report> gridReport;
    report::Report holder;
    {
        QElapsedTimer t;
        t.start();
        gridReport = grid.buildReport();
        auto r = gridReport->preparedReport();
        const QImage first = r->renderImage(0, 96 / 25.4);
        const double firstMs = t.nsecsElapsed() / 1e6;
        r->ensureComplete();
        const double allS = t.nsecsElapsed() / 1e9;
        std::printf("%-22s rows %7d  pages %6d  first page shown %7.1f ms  all pages %6.2f s  %8.0f pages/s  "
                    "%8.0f rows/s  peak RSS %6ld MB\n",
                    "grid printer", gridRows, r->pageCount(), firstMs, allS, r->pageCount() / allS,
                    gridRows / allS, peakKb() / 1024);
    }
    // Frees the grid report before the Count.frf run; its peak still shows in later RSS figures,
    // since ru_maxrss does not drop.
    gridReport.reset();

    // Five rows per department, projects cycling 0 to 4, and 合计 always the sum of the 男 and 女
    // values.
    auto count = std::make_shared<report::MemoryDataProvider>(
        QString::fromUtf8("隶属部门 项目 男 女 合计").split(QLatin1Char(' ')));
    for (int i = 0; i < countRows; ++i)
        count->addRow({QString::fromUtf8("部门%1").arg(i / 5), QString::fromUtf8("项目%1").arg(i % 5), i % 13,
                       i % 11, i % 13 + i % 11});
    // Registered under the name frCount before the report is loaded and prepared.
    report::ReportDatasets::registerDataset(QStringLiteral("frCount"), count);
    report::Report countReport;
    // A missing or unreadable file ends the run with exit code 1 before any timing.
    if (!countReport.loadFromFile(QStringLiteral(SOURCE_DIR "/resources/reports/Count.frf"))) {
        std::fprintf(stderr, "Count.frf not found\n");
        return 1;
    }
    measure(
        "Count.frf", countReport, [&] { countReport.prepareReport(); }, countRows);
    return 0;
}
