// The statistics window: its list of items in count.txt, the run shown in the grid, print and export.
#include "accessnames.h"
#include "fixture.h"
#include "platform/sheet/biff2reader.h"
#include "platform/text/appdirs.h"
#include "platform/text/listfile.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "queries/commands.h"
#include "queries/statisticsform.h"

#include <QLineEdit>
#include <QPushButton>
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

    // The worked example: 财务部 本科 3 men, 2 women; only women for 大专; S2 has no 学历 and still counts.
    void runShowsTheCounts() {
        Dialogs::ScopedRecorder rec;
        select("学历");
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        QVERIFY(rec->shown.isEmpty());
        QCOMPARE(gridRows(w->CountDBGrid1),
                 (QStringList{"财务部/本科/3/2/5", "销售部//1//1", "销售部/大专//1/1"}));
        QCOMPARE(DM1->Count_Query1.fieldNames(), (QStringList{"隶属部门", "项目", "男", "女", "合计"}));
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
        QCOMPARE(rec->lastText(), QString("字段“学 历”不在表 FileData 中"));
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
