/*
 * Checks exchange::saveDataSetAsExcel against a table in a temporary database, with the dialog
 * recorder supplying the file names the save dialog returns. Each case builds its table, queues
 * names, exports, and then checks the dialogs shown, the written file and where the table's cursor
 * was left. The written .xls files are read back through sheet::readBiff2 and .xlsx files through
 * sheet::openRows, so what was stored is compared cell by cell.
 */
#include "dbengine.h"
#include "exchange/xlsexport.h"
#include "platform/db/dataset.h"
#include "platform/sheet/biff2reader.h"
#include "platform/sheet/sheetreader.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

// The temporary folder is a member, so every data row and test reuses the same t.db; hence tables
// are created only if missing and emptied before rows are inserted.
class TestXlsExport : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

  private slots:
    // The typed name decides the form; a name without an extension gets .xls; cancel writes nothing.
    void savesWhereTheDialogSays_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("xlsx");
        QTest::newRow("xls") << "a.xls"
                             << "a.xls" << false;
        QTest::newRow("no extension") << "b"
                                      << "b.xls" << false;
        // An extension other than .xls or .xlsx is kept and .xls is appended after it; the xlsx
        // row shows the extension is matched without regard to case.
        QTest::newRow("other extension") << "c.2024"
                                         << "c.2024.xls" << false;
        QTest::newRow("xlsx") << "d.XLSX"
                              << "d.XLSX" << true;
        QTest::newRow("cancel") << ""
                                << "" << false;
    }
    void savesWhereTheDialogSays() {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(bool, xlsx);
        db::Database db;
        testing::openEmptyDatabase(db, dir.filePath("t.db"));
        db.exec("create table if not exists t (名称 TEXT)");
        db.exec("delete from t");
        db.exec("insert into t values ('甲'), ('乙')");
        db::Table t(&db, "t");
        t.open();

        const QString cwd = QDir::currentPath();
        Dialogs::ScopedRecorder rec;
        // For the cancel row no file name is queued, so the save dialog returns nothing and the
        // export reports false.
        if (!typed.isEmpty()) rec->fileNames << dir.filePath(typed);
        QCOMPARE(exchange::saveDataSetAsExcel(nullptr, t), !typed.isEmpty());
        QCOMPARE(rec->shown.size(), 1);
        QCOMPARE(rec->shown[0].kind, QString("save"));
        QCOMPARE(rec->shown[0].title, QString("请选择存储文件"));
        // The dialog must not leave the working directory changed.
        QCOMPARE(QDir::currentPath(), cwd);
        if (typed.isEmpty()) {
            // The cursor stays on record 1 when the save is cancelled; after an export it ends on
            // record 2, the last of the two rows.
            QCOMPARE(t.recNo(), 1); // nothing walked
            return;
        }
        const QString path = dir.filePath(written);
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(t.recNo(), 2);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        if (xlsx) {
            // An .xlsx file is a zip archive, whose data begins with PK.
            QCOMPARE(f.read(2), QByteArray("PK"));
        } else {
            f.close();
            // Read back, the first data row sits at index 1 and the second at index 2.
            QCOMPARE(sheet::readBiff2(path).rows.value(2).value(0).toString(), QString("乙"));
        }
    }

    // Texts cut to fit .xls cells are counted to the clerk, who is pointed to .xlsx, which keeps them whole.
    void cutTextsAreTold() {
        db::Database db;
        testing::openEmptyDatabase(db, dir.filePath("t.db"));
        db.exec("create table if not exists cv (编号 TEXT, 简历 LONGTEXT)");
        db.exec("delete from cv");
        // Each of A1 and A3 holds 300 characters; .xls cells keep 127, so two cells are cut and
        // the message counts 2.
        const QString resume = QString(300, QChar(u'历'));
        db.exec("insert into cv values ('A1', :r), ('A2', '短'), ('A3', :r)", {{"r", resume}});
        db::Table t(&db, "cv");
        t.open();

        Dialogs::ScopedRecorder rec;
        // The first export goes to the .xls name and the second to the .xlsx one.
        rec->fileNames << dir.filePath("cv.xls") << dir.filePath("cv.xlsx");
        QVERIFY(exchange::saveDataSetAsExcel(nullptr, t));
        QCOMPARE(rec->shown.size(), 2);
        QCOMPARE(rec->shown[1].kind, QString("message"));
        QVERIFY2(rec->shown[1].text.contains("有 2 个单元格") && rec->shown[1].text.contains("xlsx"),
                 qPrintable(rec->shown[1].text));
        QCOMPARE(sheet::readBiff2(dir.filePath("cv.xls")).rows.value(1).value(1).toString(),
                 QString(127, QChar(u'历')));

        rec->shown.clear();
        QVERIFY(exchange::saveDataSetAsExcel(nullptr, t));
        // Nothing is cut in .xlsx, so no message follows the save dialog.
        QCOMPARE(rec->shown.size(), 1); // the save dialog alone
        auto rows = sheet::openRows(dir.filePath("cv.xlsx"));
        int row = 0;
        sheet::Row cells;
        // The second row read holds A1, whose résumé must come back whole.
        QVERIFY(rows->next(row, cells) && rows->next(row, cells));
        QCOMPARE(cells.at(1).text, resume);
    }
};

QTEST_MAIN(TestXlsExport)
#include "test_xlsexport.moc"
