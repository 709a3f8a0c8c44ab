// The statistics window: its list of items in count.txt, the run shown in the grid, print and export.
#include "accessnames.h"
#include "fixture.h"
#include "platform/report/preparedreport.h"
#include "platform/sheet/biff2reader.h"
#include "platform/text/appdirs.h"
#include "platform/text/listfile.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "queries/commands.h"
#include "queries/statisticschart.h"
#include "queries/statisticsform.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {
db::Database& database() {
    return data::database();
}
QStringList itemsFile() {
    return text::readList("count.txt");
}
// The grid's rows as text, "部门/项目/男/女/合计", sorted.
QStringList gridRows(dbui::DBGrid* grid) {
    QStringList out;
    QAbstractItemModel* m = grid->model();
    while (m->canFetchMore({}))
        m->fetchMore({});
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->data(m->index(r, c)).toString();
        out << cells.join('/');
    }
    out.sort();
    return out;
}
// The chart's bars as text, "value/set=n,set=n…" per category.
QStringList chartBars(StatisticsChart* chart) {
    QStringList out;
    QStackedBarSeries* series = chart->series();
    if (!series) return out;
    auto* axis = qobject_cast<QBarCategoryAxis*>(chart->chart()->axes(Qt::Horizontal).value(0));
    const QStringList categories = axis ? axis->categories() : QStringList();
    for (int i = 0; i < categories.size(); ++i) {
        QStringList parts;
        for (QBarSet* set : series->barSets())
            parts << QString("%1=%2").arg(set->label()).arg(set->at(i));
        out << categories[i] + "/" + parts.join(',');
    }
    return out;
}
} // namespace

class StatisticsFormTest : public QObject {
    Q_OBJECT
    QMdiArea* area = nullptr;
    QTemporaryDir dir;
    TStatistics_Form* w = nullptr;

    void select(const QString& caption) {
        const auto found = w->ListView1->findItems(caption, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        w->ListView1->setCurrentItem(found.first());
    }

  private slots:
    void initTestCase() {
        fixture::makeDataModules();
        area = new QMdiArea;
        area->resize(1200, 900);
        area->show();
        childforms::setMdiArea(area);
    }
    void init() {
        database().exec("delete from FileData");
        for (int i = 0; i < 3; ++i)
            fixture::addEmployee(QString("M%1").arg(i), "m", "男", "财务部", "本科");
        for (int i = 0; i < 2; ++i)
            fixture::addEmployee(QString("W%1").arg(i), "w", "女", "财务部", "本科");
        fixture::addEmployee("S1", "w", "女", "销售部", "大专");
        fixture::addEmployee("S2", "m", "男", "销售部");
        text::writeList("count.txt", {"学历", "职称", "性别"});
        w = static_cast<TStatistics_Form*>(queries::showStatistics(area));
    }
    void cleanup() {
        area->closeAllSubWindows();
        fixture::settle();
    }

    void listFromCountTxt() {
        QCOMPARE(w->captions(), (QStringList{"学历", "职称", "性别"}));
        QCOMPARE(w->windowTitle(), QString("数据统计"));
        QCOMPARE(testing::unnamedControls(w), QStringList());
    }

    void addAndDeleteItems() {
        w->Edit1->setText("民族");
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        QCOMPARE(w->captions(), (QStringList{"学历", "民族", "职称", "性别"}));
        QCOMPARE(itemsFile(), w->captions());
        QCOMPARE(w->Edit1->text(), QString("民族"));
        // Nothing selected: the list stays, the file is written from it all the same.
        text::writeList("count.txt", {"stale"});
        w->ListView1->clearSelection();
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(w->captions(), (QStringList{"学历", "民族", "职称", "性别"}));
        QCOMPARE(itemsFile(), w->captions());
        select("职称");
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        QCOMPARE(w->captions(), (QStringList{"学历", "民族", "性别"}));
        QCOMPARE(itemsFile(), w->captions());
        // An empty list takes the new item as its only one; an empty text is an item too.
        text::writeList("count.txt", {});
        w->hide();
        w->show();
        QCOMPARE(w->captions(), QStringList());
        w->Edit1->clear();
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        QCOMPARE(w->captions(), QStringList{""});
        QCOMPARE(itemsFile(), QStringList{""});
    }

    // The worked example: 财务部 本科 3 men, 2 women; only women for 大专; S2 has no 学历 and still counts,
    // S4's is empty: each a group with a label of its own, in the grid and in the printed table.
    void runShowsTheCounts() {
        Dialogs::ScopedRecorder rec;
        fixture::addEmployee("S4", "w", "女", "销售部", "");
        select("学历");
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        QVERIFY(rec->shown.isEmpty());
        QCOMPARE(gridRows(w->CountDBGrid1), (QStringList{"财务部/本科/3/2/5", "销售部/大专//1/1",
                                                         "销售部/（未填）/1//1", "销售部/（空白）//1/1"}));
        QCOMPARE(DM1->Count_Query1.fieldNames(), (QStringList{"隶属部门", "项目", "男", "女", "合计"}));

        // The print reads Count as the run left it.
        DM1->Count_Table1.refresh();
        QVERIFY(DM1->frReport3.loadFromFile(qEnvironmentVariable("HR_SOURCE_DIR") +
                                            "/resources/reports/Count.frf"));
        QVERIFY(DM1->frReport3.prepareReport());
        auto prepared = DM1->frReport3.preparedReport();
        prepared->ensureComplete();
        QStringList printed;
        for (const report::PageItem& it : prepared->page(0).items)
            if (it.kind == report::PageItem::Text) printed << it.text;
        QVERIFY2(printed.contains("（未填）") && printed.contains("（空白）"), qPrintable(printed.join('|')));
        QCOMPARE(printed.count("销售部"), 3);
    }

    // Values never filled, empty and long side by side: every label of the chart's axis whole.
    void chartLabelsFit() {
        const char* degrees[] = {"本科", "大专", "硕士研究生", "博士研究生", "中等专业学校", "高级中学"};
        int n = 0;
        for (const char* d : degrees)
            fixture::addEmployee(QString("L%1").arg(n++), "l", "男", "财务部", d);
        fixture::addEmployee("L8", "l", "女", "财务部", "");
        fixture::addEmployee("L9", "l", "女", "财务部");
        select("学历");
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        StatisticsChart* chart = w->Chart1;
        chart->DepartmentCB->setCurrentIndex(chart->DepartmentCB->findText("财务部"));
        QApplication::processEvents();
        auto* axis = qobject_cast<QBarCategoryAxis*>(chart->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(axis);
        QCOMPARE(axis->count(), 8);
        QVERIFY(axis->categories().contains("（未填）") && axis->categories().contains("（空白）"));
        QTRY_VERIFY(chart->chart()->plotArea().width() > 0);
        QVERIFY(!axis->labelsTruncated());
    }

    // The chart follows each run: a department from the drop-down, its values as stacked bars.
    void chartFollowsRuns() {
        Dialogs::ScopedRecorder rec;
        StatisticsChart* chart = w->Chart1;
        QVERIFY(chart->isVisible());
        select("学历");
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        QCOMPARE(chart->DepartmentCB->count(), 2);
        QCOMPARE(chart->DepartmentCB->itemText(0), QString("财务部"));
        QCOMPARE(chart->DepartmentCB->itemText(1), QString("销售部"));
        QVERIFY(chart->DepartmentCB->isEnabled());
        QCOMPARE(chartBars(chart), QStringList{"本科/男=3,女=2"});
        QCOMPARE(chart->chart()->title(), QString("财务部 按学历统计"));
        chart->DepartmentCB->setCurrentIndex(1);
        QCOMPARE(chartBars(chart), (QStringList{"（未填）/男=1,女=0", "大专/男=0,女=1"}));
        // A new run keeps the department shown; an employee of neither sex gets a part of their own.
        fixture::addEmployee("S3", "?", "", "销售部", "大专");
        select("性别");
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        QCOMPARE(chart->DepartmentCB->currentText(), QString("销售部"));
        QCOMPARE(chartBars(chart),
                 (QStringList{"（空白）/男=0,女=0,其他=1", "男/男=1,女=0,其他=0", "女/男=0,女=1,其他=0"}));
        QVERIFY(rec->shown.isEmpty());

        // Saved as PNG, the extension added when left out; a folder for a name is refused, naming it.
        rec->fileNames << dir.filePath("chart");
        QTest::mouseClick(chart->SaveButton, Qt::LeftButton);
        const QImage image(dir.filePath("chart.png"));
        QCOMPARE(image.size(), chart->ChartView->size());
        QCOMPARE(rec->shown.size(), 1); // the save dialog only
        QVERIFY(QDir(dir.path()).mkdir("folder.png"));
        rec->fileNames << dir.filePath("folder.png");
        QTest::mouseClick(chart->SaveButton, Qt::LeftButton);
        QCOMPARE(rec->shown.size(), 3); // the save dialog, then the error
        QCOMPARE(rec->shown.last().kind, QString("error"));
        QVERIFY2(rec->lastText().contains(QDir::toNativeSeparators(dir.filePath("folder.png"))),
                 qPrintable(rec->lastText()));
    }

    void runRefusals() {
        Dialogs::ScopedRecorder rec;
        select("学历");
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        const int before = database().scalar("select count(*) from Count").toInt();
        w->ListView1->clearSelection();
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        QCOMPARE(rec->shown.size(), 1);
        QCOMPARE(rec->shown[0].text, QString("请选择项目进行统计!"));
        QCOMPARE(rec->shown[0].title, QString("错误"));
        QCOMPARE(rec->shown[0].icon, Dialogs::Icon::Error);
        w->Edit1->setText("学 历");
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        select("学 历");
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        QCOMPARE(rec->lastText(), QString("字段“学 历”不在表 员工档案 中"));
        QCOMPARE(database().scalar("select count(*) from Count").toInt(), before);
    }

    // Printing empties the grid and reads Count; export then takes Count as the last run left it.
    void printThenExport() {
        Dialogs::ScopedRecorder rec;
        select("学历");
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        bool previewed = false;
        QTimer::singleShot(0, [&previewed] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                previewed = true;
                m->close();
            }
        });
        QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
        QVERIFY(previewed);
        QVERIFY(!DM1->Count_Query1.isActive());
        QCOMPARE(w->CountDBGrid1->model()->rowCount(), 0);
        const QString file = dir.filePath("count.xls");
        rec->fileNames << file;
        QTest::mouseClick(w->BitBtn4, Qt::LeftButton);
        const sheet::Biff2Sheet sheet = sheet::readBiff2(file);
        QCOMPARE(sheet.rows.size(), 4);
        QCOMPARE(sheet.rows[0][1].toString(), QString("项目"));
    }
};

QTEST_MAIN(StatisticsFormTest)
#include "test_statisticsform.moc"
