// The basic-data window and LoadLookupLists over the list folder beside the test program.
#include "app/mainform.h"
#include "app/startup.h"
#include "data/datamodules.h"
#include "platform/text/appdirs.h"
#include "platform/text/defaultlists.h"
#include "platform/text/gbk.h"
#include "platform/text/listfile.h"
#include "platform/ui/dialogs.h"
#include "records/lookupboxes.h"
#include "registers/basicdata.h"
#include "store/lookuplists.h"

#include <QComboBox>
#include <QtTest>

namespace {
// Raw bytes of a list file, with "<missing>" when the file cannot be opened, so an absent file
// never matches expected content.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
// Truncates the file so it holds exactly `bytes`. A failed open fails the current test through
// QVERIFY, which returns only from this helper.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
QStringList itemsOf(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}
// Returns only plain file names, sorted by name, so tests can assert that an edit wrote exactly
// one file under one exact name.
QStringList txtFiles() {
    return QDir(text::txtDir()).entryList(QDir::Files, QDir::Name);
}
} // namespace

class BasicDataTest : public QObject {
    Q_OBJECT
    TDefinitionForm* form = nullptr;

    QString path(const QString& name) { return QDir(text::txtDir()).filePath(name); }

  private slots:
    void initTestCase() {
        // Both folders are removed before the main window and data modules are created, so startup
        // runs as on a new installation and must raise no message box.
        QDir(text::dataDir()).removeRecursively();
        QDir(text::txtDir()).removeRecursively();
        Dialogs::ScopedRecorder rec;
        app::createMainWindow();
        app::createDataModules();
        QVERIFY2(rec->shown.isEmpty(), qPrintable(rec->texts().join('\n')));
        // A new installation has its lists, all 56 nationalities among them.
        QCOMPARE(text::readList("Mz.txt").size(), 56);
    }
    void init() {
        // The list folder is emptied and recreated before each test, so the lists installed at
        // startup are gone and every test places only the files it needs.
        QDir(text::txtDir()).removeRecursively();
        QDir().mkpath(text::txtDir());
        form = new TDefinitionForm;
        form->show();
    }
    void cleanup() { delete form; }

    void layout() {
        QStringList captions;
        for (QAbstractButton* b : form->RadioButtons->buttons())
            captions << b->text();
        // The caption order is the item index used below: 1 is 籍贯 (Gj.txt), 5 is 专业 (Zy.txt), 6 is
        // 职务 and 7 is 职称 (Zc.txt).
        QCOMPARE(captions, QStringList({"民族", "籍贯", "政治面貌", "婚姻状况", "学历", "专业", "职务",
                                        "职称", "行政级别", "电脑水平", "外语语种", "外语水平", "在职类别",
                                        "离职类别", "银行名称", "工资等级"}));
        // At the start no list is chosen: the index is -1 and there is no current file.
        QCOMPARE(form->itemIndex(), -1);
        QVERIFY(form->currentListFile().isEmpty());
        QCOMPARE(form->windowTitle(), QString("基本数据"));
    }

    // One edit through the window on a list file as it lies on disk.
    void edit_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("action"); // "add:<text>", "delete:<row>" (-1: none selected), "keep"
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QByteArray>("after");
        // A file written back ends every item with CRLF, whether it used CR, LF or no final line
        // end.
        QTest::newRow("cr only, add") << QByteArray("a\rb\r") << "add:c" << true << QStringList{"a", "b", "c"}
                                      << QByteArray("a\r\nb\r\nc\r\n");
        QTest::newRow("lf only, add") << QByteArray("a\nb\n") << "add:c" << true << QStringList{"a", "b", "c"}
                                      << QByteArray("a\r\nb\r\nc\r\n");
        QTest::newRow("no final line end, add")
            << QByteArray("a\r\nb") << "add:c" << true << QStringList{"a", "b", "c"}
            << QByteArray("a\r\nb\r\nc\r\n");
        // The length 11 keeps the NUL byte in the array; everything from the NUL onward is dropped
        // from the list and from the rewrite.
        QTest::newRow("nul ends the list") << QByteArray("a\r\nb\0junk\r\n", 11) << "add:c" << true
                                           << QStringList{"a", "b", "c"} << QByteArray("a\r\nb\r\nc\r\n");
        QTest::newRow("blank line is an item")
            << QByteArray("a\r\n\r\nb\r\n") << "add:c" << true << QStringList{"a", "", "b", "c"}
            << QByteArray("a\r\n\r\nb\r\nc\r\n");
        // Items are neither trimmed nor checked for duplicates here, unlike the address book's
        // categories.
        QTest::newRow("blanks-only item stored as typed")
            << QByteArray("a\r\n") << "add:   " << true << QStringList{"a", "   "}
            << QByteArray("a\r\n   \r\n");
        QTest::newRow("duplicate allowed")
            << QByteArray("a\r\n") << "add:a" << true << QStringList{"a", "a"} << QByteArray("a\r\na\r\n");
        QTest::newRow("gbk item") << QByteArray("\xBA\xBA\xD7\xE5\r\n") << "add:满族" << true
                                  << QStringList{"汉族", "满族"}
                                  << QByteArray("\xBA\xBA\xD7\xE5\r\n\xC2\xFA\xD7\xE5\r\n");
        QTest::newRow("delete selected") << QByteArray("a\nb\nc") << "delete:1" << true
                                         << QStringList{"a", "c"} << QByteArray("a\r\nc\r\n");
        // With nothing selected, the notice appears and the file is still rewritten, in this case
        // with the same bytes.
        QTest::newRow("delete with none selected rewrites unchanged")
            << QByteArray("a\r\nb\r\n") << "delete:-1" << true << QStringList{"a", "b"}
            << QByteArray("a\r\nb\r\n");
        // Answering no leaves the file untouched, CR-only line ends included.
        QTest::newRow("delete answered no")
            << QByteArray("a\rb") << "delete:0" << false << QStringList{"a", "b"} << QByteArray("a\rb");
        QTest::newRow("empty file") << QByteArray() << "keep" << true << QStringList() << QByteArray();
        // Bytes that do not decode show as replacement characters, and with no edit the file is
        // not written back.
        QTest::newRow("not gbk: shown, not rewritten") << QByteArray("\xFF\xFF"
                                                                     "ok\r\n")
                                                       << "keep" << true << QStringList{"\uFFFD\uFFFDok"}
                                                       << QByteArray("\xFF\xFF"
                                                                     "ok\r\n");
    }
    void edit() {
        QFETCH(QByteArray, before);
        QFETCH(QString, action);
        QFETCH(bool, answerYes);
        QFETCH(QStringList, shown);
        QFETCH(QByteArray, after);
        writeBytes(path("Gj.txt"), before);
        Dialogs::ScopedRecorder rec;
        // The answer is queued before any click that may ask; button 1 chooses the Gj.txt list.
        rec->answers << (answerYes ? 1 : 0);
        form->RadioButtons->button(1)->click();
        QCOMPARE(form->currentListFile(), QString("Gj.txt"));
        if (action.startsWith("add:")) {
            form->Edit1->setText(action.mid(4));
            form->BitBtn1->click();
            QCOMPARE(form->Edit1->text(), QString());
        } else if (action.startsWith("delete:")) {
            const int row = action.mid(7).toInt();
            form->ListBox1->setCurrentRow(row);
            // setCurrentRow(-1) and clearSelection together leave no row selected.
            if (row < 0) form->ListBox1->clearSelection();
            form->BitBtn3->click();
            // Both the confirmation and the nothing-selected notice carry this same text. value(0)
            // yields an empty entry if nothing was shown.
            QCOMPARE(rec->shown.value(0).text, QString("请选定要删除的条目!"));
        }
        QCOMPARE(itemsOf(form->ListBox1), shown);
        QCOMPARE(readBytes(path("Gj.txt")), after);
        // No second file, backup or otherwise, is left beside the list.
        QCOMPARE(txtFiles(), QStringList{"Gj.txt"});
        // Choosing the list again reads the file afresh.
        form->RadioButtons->button(1)->click();
        QCOMPARE(itemsOf(form->ListBox1), shown);
    }

    // Each refusal is an error box titled 错误. With no list chosen, add and delete give the same
    // message and nothing is written.
    void refusals() {
        Dialogs::ScopedRecorder rec;
        form->BitBtn1->click(); // nothing typed
        form->Edit1->setText("x");
        form->BitBtn1->click(); // no list chosen: there is no file to write
        form->BitBtn3->click();
        QCOMPARE(rec->texts(),
                 QStringList({"请输入要新增的条目!", "请选择条目进行操作!", "请选择条目进行操作!"}));
        for (const auto& s : rec->shown) {
            QCOMPARE(s.title, QString("错误"));
            QCOMPARE(s.icon, Dialogs::Icon::Error);
        }
        QCOMPARE(form->ListBox1->count(), 0);
        QVERIFY(txtFiles().isEmpty());
    }

    void enterMovesToAddWithoutAdding() {
        writeBytes(path("Zc.txt"), "a\r\n");
        form->setItemIndex(7);
        // The form is made the active window so that focus changes take effect under the test.
        // Enter then only moves focus to the add button.
        QApplication::setActiveWindow(form);
        form->Edit1->setFocus();
        form->Edit1->setText("b");
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form->BitBtn1);
        QCOMPARE(itemsOf(form->ListBox1), QStringList{"a"});
        QCOMPARE(readBytes(path("Zc.txt")), QByteArray("a\r\n"));
    }

    void oneFileWhateverTheCase() {
        // "zh.txt" as another program wrote it: the editor's 职务 list is that file.
        writeBytes(path("zh.txt"), text::toGbk("经理") + "\n");
        form->setItemIndex(6);
        QCOMPARE(itemsOf(form->ListBox1), QStringList{"经理"});
        form->Edit1->setText("主管");
        form->BitBtn1->click();
        QCOMPARE(txtFiles(), QStringList{"zh.txt"});
        QCOMPARE(readBytes(path("zh.txt")), text::toGbk("经理\r\n主管\r\n"));
        // ... and every reader of the position list sees the new item.
        QWidget record;
        auto* box = new QComboBox(&record);
        box->setObjectName("DBZH");
        box->setEditable(true);
        // Asking for "ZH.txt" finds the existing zh.txt, so a reader and the editor share one file
        // despite the different case.
        lookup::loadList(box, "ZH.txt");
        // The box holds the item that was in the file plus the one just added.
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->itemText(1), QString("主管"));
    }

    void missingListThenCreatedUnderItsName() {
        Dialogs::ScopedRecorder rec;
        // The missing file raises one error naming Zy.txt; the first add then creates the file
        // under that name.
        form->setItemIndex(5); // 专业: no file yet
        QCOMPARE(rec->shown.size(), 1);
        QCOMPARE(rec->shown[0].kind, QString("error"));
        QVERIFY(rec->shown[0].text.contains("Zy.txt"));
        QCOMPARE(form->ListBox1->count(), 0);
        form->Edit1->setText("计算机");
        form->BitBtn1->click();
        QCOMPARE(txtFiles(), QStringList{"Zy.txt"});
        QCOMPARE(readBytes(path("Zy.txt")), text::toGbk("计算机\r\n"));
    }

    void loadLookupLists() {
        QDir(text::txtDir()).removeRecursively();
        // The default lists are installed into the cleared folder; the call returns a non-empty
        // result.
        QVERIFY(!text::installDefaultLists(text::txtDir()).isEmpty());
        QWidget record;
        QMap<QString, QComboBox*> boxes;
        for (const auto& list : lookup::recordFormLists()) {
            auto* box = new QComboBox(&record);
            box->setObjectName(list.control);
            box->setEditable(true);
            // Each box starts with an item of its own and some typed text, to show that loading
            // replaces the items but keeps the edit text.
            box->addItems({"layout item"});
            box->setEditText("typed value");
            boxes[list.control] = box;
        }
        // The boxes are found by object name under the record widget.
        LoadLookupLists(&record);
        QCOMPARE(boxes["DBMZ"]->count(), 56);
        QCOMPARE(boxes["DBMZ"]->itemText(0), QString("汉族"));
        for (QComboBox* box : boxes) {
            QVERIFY2(box->findText("layout item") < 0,
                     qPrintable(box->objectName())); // replaced, not added to
            QCOMPARE(box->currentText(), QString("typed value"));
        }

        // A list that cannot be read stops the loading there, with its error.
        QFile::remove(text::findFileNoCase(text::txtDir(), "Hyzk.txt"));
        for (QComboBox* box : boxes)
            box->clear();
        // Loading throws at the missing list: lists that come earlier in recordFormLists are
        // filled, and later ones stay empty.
        QVERIFY_THROWS_EXCEPTION(std::exception, LoadLookupLists(&record));
        QVERIFY(boxes["DBZZMM"]->count() > 0); // before it
        QCOMPARE(boxes["DBZH"]->count(), 0);   // after it
    }
};

QTEST_MAIN(BasicDataTest)
#include "test_basicdata.moc"
