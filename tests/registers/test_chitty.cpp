// The certificates window over a database of its own beside the test program.
#include "accessnames.h"
#include "data/datamodules.h"
#include "dbengine.h"
#include "image/fixtures.h"
#include "platform/image/bmp.h"
#include "platform/text/appdirs.h"
#include "platform/ui/dialogs.h"
#include "registers/chitty.h"

#include <QtTest>

namespace {
// Every helper goes through the data module's shared database, so the SQL here sees the same rows
// the form's table reads.
db::Database& database() {
    return data::database();
}
// Runs a scalar query and reads the result as an integer; a failed or empty query reads as zero,
// so a count check would then fail rather than throw.
int count(const QString& sql) {
    return database().scalar(sql).toInt();
}
// The number is bound as a parameter, so quotes in it need no escaping; a missing row gives an
// empty string.
QString zjName(const QString& number) {
    return database().scalar("select 姓名 from ZJ where 员工编号=:n", {{"n", number}}).toString();
}
// A column name cannot be bound, so it is spliced into the SQL inside double quotes; only the
// fixed image column names used in these tests are passed here. A missing row gives an empty
// array.
QByteArray zjImage(const QString& number, const QString& field) {
    return database()
        .scalar(QString("select \"%1\" from ZJ where 员工编号=:n").arg(field), {{"n", number}})
        .toByteArray();
}
// Fills FileData, the table the batch import reads employees from in the import tests.
void addEmployee(const QString& no, const QString& name, const QString& sex, const QString& id) {
    database().exec("insert into FileData (员工编号, 姓名, 性别, 身份证号) values (:no, :name, :sex, :id)",
                    {{"no", no}, {"name", name}, {"sex", sex}, {"id", id}});
}
// Writes straight into ZJ behind the form's back, so zj() must be refreshed before the form's
// table shows the row.
void addCertificate(const QString& no, const QString& name) {
    database().exec("insert into ZJ (员工编号, 姓名) values (:no, :name)", {{"no", no}, {"name", name}});
}
// The fixture's length constant is used instead of strlen because JPEG data holds zero bytes.
QByteArray jpeg() {
    return QByteArray(reinterpret_cast<const char*>(fx_rgb_jpg), fx_rgb_jpg_len);
}
// A 3 by 2 green image turned into BMP by the same helper the application uses; the images test
// expects these bytes to be stored unchanged.
QByteArray bmp() {
    QImage img(3, 2, QImage::Format_RGB32);
    img.fill(Qt::green);
    return dbui::toBmpBytes(img);
}
// A 2 by 2 blue PNG; the images test expects its stored BMP to be 2 by 2 with pixel (1,1) at
// 0,0,255.
QByteArray png() {
    QImage img(2, 2, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return out;
}
// 6000 by 4000 pixels, large enough for the window to scale it; the images test expects 2400 by
// 1600, the same 3:2 ratio.
QByteArray largeJpeg() {
    QImage img(6000, 4000, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPG");
    return out;
}
// Files share a prefix in the temp directory; an existing file of that name is truncated, and the
// path is returned even when the open fails.
QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = QDir(QDir::tempPath()).filePath("hr_chitty_" + name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    return path;
}
// Typed as an input method commits it, which is how Chinese text reaches a box.
void typeInto(QLineEdit* box, const QString& text) {
    box->setFocus();
    // Selecting everything first makes the committed string replace the box's whole text instead
    // of being inserted at the cursor.
    box->selectAll();
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}
} // namespace

// Each test gets a new form over ZJ reset to the two records Z1 张三 and Z2 李四; the form and the
// tests share one table, so moving or editing it here changes what the form shows.
class ChittyTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TChitty_Form> form;
    // The data module's table the form is bound to; tests move its cursor and read its editing
    // state directly.
    db::Table& zj() { return ZJDM->ZJ_Table1; }

  private slots:
    // Runs once: prepares the installation and creates the two data modules parented to the
    // application, so they live through every test and ZJDM, which zj() reads, exists before any
    // test.
    void initTestCase() {
        data::prepareInstallation();
        new TDM(qApp);
        new TZJDM(qApp);
    }
    // Both tables are emptied and the two base records added before the table is refreshed and the
    // form built, so the form opens on exactly these rows.
    void init() {
        database().exec("delete from FileData");
        database().exec("delete from ZJ");
        addCertificate("Z1", "张三");
        addCertificate("Z2", "李四");
        zj().refresh();
        form = std::make_unique<TChitty_Form>();
        form->show();
    }
    // The form goes first, then any edit still open on the shared table is cancelled so the next
    // test's init does not inherit an insert or edit.
    void cleanup() {
        form.reset();
        if (zj().isEditing()) zj().cancel();
    }

    // Looks for unnamed controls twice: on the grid page that is current when the window opens and
    // again after switching to page 0.
    void everyControlIsNamed() {
        QCOMPARE(form->windowTitle(), QString("证件管理"));
        QCOMPARE(form->PageControl1->currentWidget(), form->ZJDBGrid1);
        QVERIFY2(testing::unnamedControls(form.get()).isEmpty(),
                 qPrintable(testing::unnamedControls(form.get()).join(", ")));
        form->PageControl1->setCurrentIndex(0);
        QVERIFY2(testing::unnamedControls(form.get()).isEmpty(),
                 qPrintable(testing::unnamedControls(form.get()).join(", ")));
    }

    // "保存" on a new record (append) or on the record at `row` with the number and name typed.
    void save_data() {
        QTest::addColumn<int>("row"); // -1: a new record
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message"); // empty: saved without a word
        QTest::addColumn<bool>("stillEditing");
        QTest::addColumn<QStringList>("stored"); // numbers with names, in rowid order, afterwards
        // A number of spaces alone counts as blank.
        QTest::newRow("new, blank number") << -1 << "  "
                                           << "请输入编号" << true << QStringList{"Z1张三", "Z2李四"};
        // The new record stays, so that the number can be corrected (below).
        QTest::newRow("new, number taken") << -1 << "Z2"
                                           << "数据库中已存在" << true << QStringList{"Z1张三", "Z2李四"};
        // The quote shows the number reaches the database intact; the free number is appended
        // after the two existing rows.
        QTest::newRow("new, free number with quote")
            << -1 << "Z'3"
            << "" << false << QStringList{"Z1张三", "Z2李四", "Z'3王五"};
        QTest::newRow("edited record keeps its number") << 0 << "Z1"
                                                        << "" << false << QStringList{"Z1王五", "Z2李四"};
        // On an existing record the refusal ends the edit, unlike a new record, and both stored
        // rows stay as they were.
        QTest::newRow("edited record takes another's number")
            << 0 << "Z2"
            << "数据库中已存在" << false << QStringList{"Z1张三", "Z2李四"};
        // Numbers are compared case by case, so z2 does not clash with Z2 and the edited record is
        // renamed.
        QTest::newRow("number differing in letter case is another number")
            << 0 << "z2"
            << "" << false << QStringList{"z2王五", "Z2李四"};
    }
    void save() {
        QFETCH(int, row);
        QFETCH(QString, number);
        QFETCH(QString, message);
        QFETCH(bool, stillEditing);
        QFETCH(QStringList, stored);
        // The recorder collects the dialogs shown while it lives in rec->shown, and the test reads
        // its expected message from the last one.
        Dialogs::ScopedRecorder rec;
        // A new record starts from ToolButton1; otherwise the cursor moves to the given row, and
        // the typing below edits that record.
        if (row < 0)
            form->ToolButton1->click();
        else
            zj().moveTo(row);
        typeInto(form->DBBH, number);
        typeInto(form->DBXM, "王五");
        // ToolButton2 saves; the message compared is the last recorded text, empty when no dialog
        // appeared.
        form->ToolButton2->click();
        QCOMPARE(rec->lastText(), message);
        if (!message.isEmpty()) {
            QCOMPARE(rec->shown.last().title, QString("错误"));
            QCOMPARE(rec->shown.last().icon, Dialogs::Icon::Error);
        }
        QCOMPARE(zj().isEditing(), stillEditing);
        QStringList now;
        // Reads back from the database in rowid order, so the check sees what was stored, not what
        // the table holds in memory.
        auto st = database().prepare("select 员工编号 || 姓名 from ZJ order by rowid");
        while (st->step())
            now << st->textValue(0);
        QCOMPARE(now, stored);
    }

    // A refused number is corrected in the new record itself: the record shown before "新增" keeps its
    // number, name and images.
    void correctingATakenNumberSavesTheNewRecord() {
        // The picture sits on Z1, the record current before 新增, so a save written into the wrong
        // record would change Z1 or copy its image.
        const QByteArray picture = image::jpegToBmp(jpeg(), nullptr);
        database().exec("update ZJ set 身份证=:b where 员工编号='Z1'", {{"b", picture}});
        zj().refresh();
        QVERIFY(zj().locate("员工编号", "Z1"));
        Dialogs::ScopedRecorder rec;
        form->ToolButton1->click();
        typeInto(form->DBBH, "Z2");
        typeInto(form->DBXM, "王五");
        form->ToolButton2->click();
        QCOMPARE(rec->texts(), QStringList{"数据库中已存在"});
        QCOMPARE(zj().state(), db::DatasetState::Insert);
        QCOMPARE(form->focusWidget(), form->DBBH);
        QCOMPARE(form->DBBH->selectedText(), QString("Z2"));
        QCOMPARE(form->DBXM->text(), QString("王五"));
        // Only the number is retyped; the name 王五 typed before the refusal is kept and saved with
        // X001.
        typeInto(form->DBBH, "X001");
        form->ToolButton2->click();
        // Still the single dialog of the first refusal: the second save showed nothing.
        QCOMPARE(rec->shown.size(), 1);
        QVERIFY(!zj().isEditing());
        QStringList now;
        auto st = database().prepare("select 员工编号 || 姓名 from ZJ order by rowid");
        while (st->step())
            now << st->textValue(0);
        QCOMPARE(now, (QStringList{"Z1张三", "Z2李四", "X001王五"}));
        QCOMPARE(zjImage("Z1", "身份证"), picture);
        // The new record does not take Z1's image.
        QVERIFY(zjImage("X001", "身份证").isEmpty());
    }

    // An image stores the record at once: a new record with a taken number is refused first, as by "保存".
    void imageIntoANewRecordChecksItsNumber() {
        Dialogs::ScopedRecorder rec;
        form->ToolButton1->click();
        typeInto(form->DBBH, "Z2");
        // The recorder gives this path to the open dialog that the triggered action shows.
        rec->fileNames << writeFile("new.jpg", jpeg());
        form->I1->trigger();
        QCOMPARE(rec->lastText(), QString("数据库中已存在"));
        QCOMPARE(zj().state(), db::DatasetState::Insert);
        // Still two rows: the refused image did not insert the new record.
        QCOMPARE(count("select count(*) from ZJ"), 2);
        typeInto(form->DBBH, "Z3");
        // A path is queued again because each open dialog takes one.
        rec->fileNames << writeFile("new.jpg", jpeg());
        form->I1->trigger();
        QVERIFY(!zj().isEditing());
        // The stored image is the BMP converted from the JPEG, the same bytes jpegToBmp gives.
        QCOMPARE(zjImage("Z3", "身份证"), image::jpegToBmp(jpeg(), nullptr));
    }

    // "退出" drops what was not saved; when something was typed it asks first, and "否" keeps it all.
    void exitAsksBeforeDropping_data() {
        QTest::addColumn<bool>("newRecord");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<int>("answer"); // 1 yes, 0 no
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("open");
        QTest::newRow("nothing typed") << false << false << 1 << false << false;
        QTest::newRow("new record, nothing typed") << true << false << 1 << false << false;
        QTest::newRow("typed, yes") << false << true << 1 << true << false;
        QTest::newRow("typed, no") << false << true << 0 << true << true;
        QTest::newRow("new record typed, yes") << true << true << 1 << true << false;
        QTest::newRow("new record typed, no") << true << true << 0 << true << true;
    }
    void exitAsksBeforeDropping() {
        QFETCH(bool, newRecord);
        QFETCH(bool, typed);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, open);
        QVERIFY(zj().locate("员工编号", "Z2"));
        Dialogs::ScopedRecorder rec;
        // The one queued answer is given to the question when it is asked and left unused
        // otherwise.
        rec->answers << answer;
        if (newRecord) form->ToolButton1->click();
        if (typed) typeInto(form->DBXM, "王五");
        // ToolButton8 is 退出.
        form->ToolButton8->click();
        QCOMPARE(rec->texts(), asked ? QStringList{"放弃所做的修改吗？"} : QStringList{});
        if (asked) QCOMPARE(rec->shown[0].kind, QString("question"));
        QCOMPARE(form->isVisible(), open);
        // Kept open, the edit is still in progress; closed, it has been cancelled.
        QCOMPARE(zj().isEditing(), open);
        if (open) QCOMPARE(form->DBXM->text(), QString("王五"));
        // Whatever the answer, nothing was written: two rows, and Z2 still named 李四.
        QCOMPARE(count("select count(*) from ZJ"), 2);
        QCOMPARE(zjName("Z2"), QString("李四"));
    }

    // Twice over the same employees: the second run inserts nothing, and "否" stops the messages.
    void batchImportTwice() {
        // Z2 already has a certificate, so it is the one employee the first run skips; E1's name
        // carries a quote and the LIKE wildcards % and _, and its ID number is an 18-digit string.
        addEmployee("Z2", "李四", "女", "2");
        addEmployee("E1", "O'Brien 50%_", "男", "110101199001011234");
        addEmployee("E2", "赵六", "女", "3");
        addEmployee("E3", "钱七", "男", "4");
        {
            Dialogs::ScopedRecorder rec;
            form->ToolButton5->click();
            // Two dialogs: one question for the skipped Z2 and the summary of 3 new and 1
            // existing.
            QCOMPARE(rec->shown.size(), 2);
            QCOMPARE(rec->shown[0].kind, QString("question"));
            QVERIFY2(rec->shown[0].text.startsWith(
                         "这条记录已经存在于证件管理表了；\n当前是Filedata记录的：Z2-李四\n不插入"),
                     qPrintable(rec->shown[0].text));
            QCOMPARE(rec->shown[1].text, QString("导入完成：新插入 3 条记录，1 条已存在未插入。"));
        }
        QCOMPARE(count("select count(*) from ZJ"), 5);
        // The form's table shows all five without the test refreshing it.
        QCOMPARE(zj().recordCount(), 5); // the window's table sees them
        QCOMPARE(zjName("E1"), QString("O'Brien 50%_"));
        QCOMPARE(database().scalar("select 身份证号 from ZJ where 员工编号='E1'").toString(),
                 QString("110101199001011234"));
        QCOMPARE(zjName("Z2"), QString("李四"));
        {
            Dialogs::ScopedRecorder rec;
            // Answering 0 to the first question stops the rest, so only two dialogs appear
            // although all four employees are skipped.
            rec->answers << 0; // no more of these messages in this run
            form->ToolButton5->click();
            QCOMPARE(rec->texts().size(), 2);
            QVERIFY(rec->shown[0].text.contains("Z2-李四"));
            QCOMPARE(rec->shown[1].text, QString("导入完成：新插入 0 条记录，4 条已存在未插入。"));
        }
        QCOMPARE(count("select count(*) from ZJ"), 5);
        {
            Dialogs::ScopedRecorder rec; // answered Yes every time: one message per employee
            form->ToolButton5->click();
            // Five dialogs: a question for each of the four employees, all of whom now exist, and
            // the summary; the 否 of the previous run did not carry over.
            QCOMPARE(rec->shown.size(), 5);
        }
    }

    // The import copies each value as the employee's row holds it: a name in bytes that are not
    // UTF-8 (an old file's, say) byte for byte, an empty sex as empty.
    void batchImportCopiesValuesAsStored() {
        if (testing::onServer()) QSKIP("the server holds only valid text");
        // The name is inserted as raw bytes cast to text and the sex as NULL, so the copy is
        // compared by type and hex below rather than as strings.
        database().exec("insert into FileData (员工编号, 姓名, 性别, 身份证号) "
                        "values ('E9', cast(x'd5c5c8fd' as text), null, '110101199001011234')");
        Dialogs::ScopedRecorder rec;
        form->ToolButton5->click();
        QCOMPARE(rec->shown.last().text, QString("导入完成：新插入 1 条记录，0 条已存在未插入。"));
        // %1 is filled twice per column: once with the comparison that must hold, once with a
        // readable dump of both values for the failure message.
        const QString both = "select %1 from FileData f, ZJ z where f.员工编号 = 'E9' and z.员工编号 = 'E9'";
        for (const QString& column : QStringList{"姓名", "性别", "身份证号"}) {
            const QString shown =
                QString("typeof(f.%1) || ' ' || hex(f.%1) || ' / ' || typeof(z.%1) || ' ' || "
                        "hex(z.%1)")
                    .arg(column);
            const QString same = QString("typeof(f.%1) = typeof(z.%1) and hex(f.%1) = hex(z.%1)").arg(column);
            QVERIFY2(database().scalar(both.arg(same)).toBool(),
                     qPrintable(column + ": " + database().scalar(both.arg(shown)).toString()));
        }
    }

    // Each row writes a file under the given name and imports it into Z2's 暂住证 image; the expect
    // column names the outcome, and content that does not match the extension is refused.
    void images_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expect"); // "bmp of jpeg", "as is", "bmp of png", "scaled", "refused"
        QTest::newRow(".jpg") << "a.jpg" << jpeg() << "bmp of jpeg";
        QTest::newRow(".JPG") << "b.JPG" << jpeg() << "bmp of jpeg";
        QTest::newRow(".jpeg") << "b2.jpeg" << jpeg() << "bmp of jpeg";
        QTest::newRow(".Jpeg") << "b3.Jpeg" << jpeg() << "bmp of jpeg";
        QTest::newRow(".bmp") << "c.bmp" << bmp() << "as is";
        QTest::newRow(".BMP") << "c2.BMP" << bmp() << "as is";
        QTest::newRow(".png") << "d.png" << png() << "bmp of png";
        QTest::newRow("6000 x 4000 JPEG") << "big.jpg" << largeJpeg() << "scaled";
        QTest::newRow(".gif refused") << "gif.gif" << QByteArray("GIF89a") << "refused";
        // JPEG bytes under a .png name are refused, so the content is not read by whatever format
        // it happens to hold.
        QTest::newRow("jpeg under .png") << "e.png" << jpeg() << "refused";
        QTest::newRow("damaged jpg") << "f.jpg" << QByteArray("not a picture") << "refused";
        QTest::newRow("cut-short jpg") << "g.jpg" << jpeg().left(120) << "refused";
        QTest::newRow("png under .bmp") << "h.bmp" << png() << "refused";
        QTest::newRow("cut-short bmp") << "i.bmp" << bmp().left(40) << "refused";
    }
    void images() {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expect);
        // Z2 starts with a known BMP, so a refused file can be shown to leave the old image in
        // place.
        const QByteArray before = bmp();
        database().exec("update ZJ set 暂住证=:b where 员工编号='Z2'", {{"b", before}});
        zj().refresh();
        QVERIFY(zj().locate("员工编号", "Z2"));
        const QString path = writeFile(file, bytes);
        Dialogs::ScopedRecorder rec;
        rec->fileNames << path;
        form->MenuItem1->trigger(); // 暂住证: 导入照片
        const QByteArray now = zjImage("Z2", "暂住证");
        QString why;
        QImage stored;
        // Decoded as BMP for the size and pixel checks; a failed decode leaves a null image.
        stored.loadFromData(now, "BMP");
        if (expect == "bmp of jpeg") {
            // Conversion must give exactly the bytes jpegToBmp gives for the same JPEG.
            QCOMPARE(now, image::jpegToBmp(jpeg(), &why));
        } else if (expect == "as is") {
            QCOMPARE(now, bytes);
        } else if (expect == "bmp of png") {
            QVERIFY(image::isBmp(now));
            QCOMPARE(stored.size(), QSize(2, 2));
            QCOMPARE(stored.pixel(1, 1), qRgb(0, 0, 255));
        } else if (expect == "scaled") {
            // 6000×4000 becomes 2400×1600: 2400 / 6000 = 1600 / 4000 = 0.4, so the ratio is kept.
            QCOMPARE(stored.size(), QSize(2400, 1600));
        } else {
            QCOMPARE(now, before);
        }
        if (expect == "refused") {
            QCOMPARE(rec->shown.last().kind, QString("error"));
            // The error names the file by its native path.
            QVERIFY2(rec->lastText().contains(QDir::toNativeSeparators(path)), qPrintable(rec->lastText()));
        } else if (expect == "scaled") {
            // Two dialogs: the file open and the note about scaling.
            QCOMPARE(rec->shown.size(), 2);
            QCOMPARE(rec->lastText(),
                     QString("图片为 6000×4000 像素，已按比例缩小为 2400×1600 像素后保存。"));
        } else {
            QCOMPARE(rec->shown.size(), 1); // the open dialog alone
        }
        QVERIFY(!zj().isEditing());
        // A null array compared: Z1 never had a 暂住证 image and must still have none.
        QCOMPARE(zjImage("Z1", "暂住证"), QByteArray()); // the other record is not touched
        QVERIFY(zjImage("Z2", "身份证").isEmpty());
    }

    void imageExportAndDelete() {
        const QByteArray picture = image::jpegToBmp(jpeg(), nullptr);
        // Z1's 就业证 holds the BMP of the fixture, which the export below expects to be 5 by 3.
        database().exec("update ZJ set 就业证=:b where 员工编号='Z1'", {{"b", picture}});
        zj().refresh();
        QVERIFY(zj().locate("员工编号", "Z1"));
        const QString out = QDir(QDir::tempPath()).filePath("hr_chitty_out");
        // Removed first so the checks read the file written by this run.
        QFile::remove(out + ".bmp");
        Dialogs::ScopedRecorder rec;
        // The name is given without an extension; the export adds .bmp.
        rec->fileNames << out;
        form->L5->trigger();
        QFile written(out + ".bmp");
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), picture);
        QVERIFY(QImage(out + ".bmp").size() == QSize(5, 3));
        form->MenuItem8->trigger(); // 就业证: 删除照片, no question
        QVERIFY(zjImage("Z1", "就业证").isNull());
        // Still only the save dialog: deleting asked nothing.
        QCOMPARE(rec->shown.size(), 1);
        // Nothing left to export: said so, no file written.
        rec->fileNames << out + "2.bmp";
        form->L5->trigger();
        QCOMPARE(rec->shown.last().kind, QString("error"));
        QVERIFY(!QFile::exists(out + "2.bmp"));
    }

    void quickFind_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("current"); // 员工编号 of the current record afterwards
        // The search box's text after the find: cleared on success and on a miss, kept when no
        // usable condition was chosen.
        QTest::addColumn<QString>("searchAfter");
        QTest::newRow("by number") << "员工编号"
                                   << "Z2"
                                   << ""
                                   << "Z2"
                                   << "";
        QTest::newRow("by name") << "姓名"
                                 << "李四"
                                 << ""
                                 << "Z2"
                                 << "";
        // Only exact matches count: z2 does not find Z2 and 李 does not find 李四, and the cursor
        // stays on the first record.
        QTest::newRow("exact, case-sensitive") << "员工编号"
                                               << "z2"
                                               << "数据库，不存在此记录!"
                                               << "Z1"
                                               << "";
        QTest::newRow("not there") << "姓名"
                                   << "李"
                                   << "数据库，不存在此记录!"
                                   << "Z1"
                                   << "";
        QTest::newRow("no condition") << ""
                                      << "Z2"
                                      << "请先选择查询条件"
                                      << "Z1"
                                      << "Z2";
        QTest::newRow("typed condition names no field") << "电话"
                                                        << "Z2"
                                                        << "没有名为“电话”的查询条件"
                                                        << "Z1"
                                                        << "Z2";
    }
    void quickFind() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QString, current);
        QFETCH(QString, searchAfter);
        // Starting on Z1 makes a failed find show as a cursor that did not move.
        zj().first();
        // Set as edit text, so the condition can be empty or name no field at all.
        form->ComboBox1->setEditText(field);
        form->search->setText(value);
        Dialogs::ScopedRecorder rec;
        QTest::keyClick(form->search, Qt::Key_Return); // Enter does what the button does
        QCOMPARE(rec->lastText(), message);
        if (!message.isEmpty()) QCOMPARE(rec->shown.last().icon, Dialogs::Icon::Error);
        QCOMPARE(zj().fieldByName("员工编号").asString(), current);
        QCOMPARE(form->search->text(), searchAfter);
    }

    void deleteAsks() {
        QVERIFY(zj().locate("员工编号", "Z2"));
        Dialogs::ScopedRecorder rec;
        // The first question is answered 0 (no), the second 1 (yes).
        rec->answers << 0 << 1;
        form->ToolButton7->click();
        QCOMPARE(rec->shown.last().text, QString("确定删除此记录吗？"));
        QCOMPARE(count("select count(*) from ZJ"), 2);
        // The same question is asked again; this time the answer is yes and Z2 is deleted.
        form->ToolButton7->click();
        QCOMPARE(count("select count(*) from ZJ where 员工编号='Z2'"), 0);
        QCOMPARE(count("select count(*) from ZJ"), 1);
    }
};

QTEST_MAIN(ChittyTest)
#include "test_chitty.moc"
