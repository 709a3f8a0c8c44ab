// Hostile text typed into every box whose text reaches SQL or a file name: the records centre's quick
// locate (in its window) and tree clicks, the record form, the seven sub-record forms, the query
// family's field and value boxes (in each window), the statistic item (in its window), the finds of the
// certificates and the address book, the department tree's node names, lookup-list entries and the cells of
// an imported workbook.
//
// Every table is summed up (a hash of its rows) before and after each action: a box that only reads
// must leave every table as it was, a box that writes may change its own table only, and what it
// stored must read back as typed. SQLite's own error log must hold no statement the engine could not
// parse and no name it did not know: typed text never became SQL.
#include "app/startup.h"
#include "data/datamodules.h"
#include "exchange/workbookimport.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/text/appdirs.h"
#include "platform/text/gbk.h"
#include "platform/text/listfile.h"
#include "platform/ui/childforms.h"
#include "platform/ui/dialogs.h"
#include "queries/commands.h"
#include "queries/queryform.h"
#include "queries/querystatements.h"
#include "queries/statistics.h"
#include "queries/statisticsform.h"
#include "records/centrestatements.h"
#include "records/nodedialog.h"
#include "records/recordscentre.h"
#include "records/subrecords.h"
#include "records/treenodes.h"
#include "registers/addressbook.h"
#include "registers/basicdata.h"
#include "registers/chitty.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <sqlite3.h>

namespace {

// Every error the engine reports, from its log; it is set up before the engine starts.
QStringList& engineLog() {
    static QStringList log;
    return log;
}
void onEngineLog(void*, int code, const char* message) {
    const int primary = code & 0xFF;
    if (primary == SQLITE_NOTICE || primary == SQLITE_WARNING) return;
    engineLog() << QString::fromUtf8(message);
}
const bool engineLogSet = sqlite3_config(SQLITE_CONFIG_LOG, onEngineLog, nullptr) == SQLITE_OK;

// What the engine says when text it was handed became part of a statement.
QStringList statementFaults() {
    QStringList out;
    for (const QString& m : engineLog())
        for (const char* sign : {"syntax error", "unrecognized token", "incomplete input", "no such column",
                                 "no such table", "no such function", "unterminated"})
            if (m.contains(QLatin1String(sign))) out << m;
    return out;
}

db::Database& database() {
    return data::database();
}

using Sums = QMap<QString, QByteArray>;

// A hash of every row of every table, in rowid order, values with their types.
Sums tableSums() {
    Sums sums;
    for (const QString& table : database().tableNames()) {
        QCryptographicHash h(QCryptographicHash::Sha256);
        auto st = database().prepare(
            QStringLiteral("select * from %1 order by rowid").arg(db::Database::quoteIdentifier(table)));
        while (st->step()) {
            for (int i = 0; i < st->columnCount(); ++i) {
                const QByteArray type = QByteArray::number(int(st->type(i)));
                h.addData(type);
                h.addData(st->blobValue(i));
                h.addData(QByteArrayView("\x1f", 1));
            }
            h.addData(QByteArrayView("\x1e", 1));
        }
        sums.insert(table, h.result());
    }
    return sums;
}

QStringList changedTables(const Sums& before, const Sums& after) {
    QStringList out;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (before.value(it.key()) != it.value()) out << it.key();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!after.contains(it.key())) out << it.key();
    return out;
}

QString valueOf(const QString& sql, const db::Params& params = {}) {
    return database().scalar(sql, params).toString();
}

// The employee the record form and the sub-record forms stand on.
void standOn(const QString& number) {
    db::Table& t = DM->File_Table1;
    if (t.isActive() && t.isEditing()) t.cancel();
    t.close();
    t.open();
    if (!t.locate(QStringLiteral("员工编号"), number)) QFAIL("employee missing");
}

// The stored form of a list item: what the list file can hold of it.
QString asListItem(QString s) {
    s.remove(QChar(0));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

} // namespace

class InjectionTest : public QObject {
    Q_OBJECT
    int actions = 0;
    int hostile = 0;
    QStringList effects;

    // Runs one action with its allowed tables; records what it changed beyond them.
    template <typename F> void act(const QString& box, const QStringList& mayChange, F action) {
        ++actions;
        engineLog().clear();
        const Sums before = tableSums();
        try {
            action();
        } catch (const db::SqlError& e) {
            // A refusal in the program's words is fine (an unknown field); it must not be the engine's
            // parser speaking, which statementFaults() below reports.
            Q_UNUSED(e);
        }
        const Sums after = tableSums();
        QStringList unexpected;
        for (const QString& t : changedTables(before, after))
            if (!mayChange.contains(t, Qt::CaseInsensitive)) unexpected << t;
        if (!unexpected.isEmpty())
            effects << QStringLiteral("%1: changed %2").arg(box, unexpected.join(u','));
        for (const QString& fault : statementFaults())
            effects << QStringLiteral("%1: engine: %2").arg(box, fault);
    }
    void stored(const QString& box, const QString& got, const QString& typed) {
        if (got != typed)
            effects << QStringLiteral("%1: stored %2 characters, typed %3")
                           .arg(box)
                           .arg(got.size())
                           .arg(typed.size());
    }

  private slots:
    void initTestCase() {
        QVERIFY(engineLogSet);
        QDir(text::dataDir()).removeRecursively();
        QDir(text::txtDir()).removeRecursively();
        Dialogs::setHandler(std::make_unique<Dialogs::Recorder>());
        app::createMainWindow();
        app::createDataModules();
        database().exec("insert into tb1 values ('000', '公司', '-1', '0', 0)");
        database().exec("insert into tb1 values ('000_001', '销售部', '000', '1', 2)");
        for (int i = 1; i <= 3; ++i)
            database().exec("insert into FileData (员工编号, 姓名, 性别, 隶属部门, nodeid, 学历, 职务) "
                            "values (:n, :m, '男', '销售部', '000_001', '本科', '职员')",
                            {{"n", QStringLiteral("E%1").arg(i)}, {"m", QStringLiteral("员工%1").arg(i)}});
        database().exec("insert into AddBook (员工编号, 姓名) values ('E1', '员工1')");
        database().exec("insert into ZJ (员工编号, 姓名) values ('E1', '员工1')");
        queries::runStatistics(database(), QStringLiteral("学历"));
    }

    void sweep_data() {
        QTest::addColumn<QString>("s");
        const QStringList strings = {
            QStringLiteral("'"),
            QStringLiteral("\""),
            QStringLiteral("O'Brien \"the\" `x` [y]"),
            QStringLiteral("%"),
            QStringLiteral("_"),
            QStringLiteral("50%_off"),
            QStringLiteral("\\"),
            QStringLiteral("a\\'b"),
            QStringLiteral(";"),
            QStringLiteral("x'; drop table FileData; --"),
            QStringLiteral("--"),
            QStringLiteral("/*"),
            QStringLiteral("*/ select 1 /*"),
            QStringLiteral("' or '1'='1"),
            QStringLiteral("\" or \"1\"=\"1"),
            QStringLiteral("FileData"),
            QStringLiteral("员工编号"),
            QStringLiteral("tb1"),
            QStringLiteral("rowid"),
            QStringLiteral("sqlite_master"),
            QStringLiteral("?1 :n @a $b"),
            QStringLiteral("../../etc/passwd"),
            QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
            QString(QChar(0)),
            QStringLiteral("emoji 😀 and 𠀀 outside GBK"),
            QString(10000, QChar(u'长')),
        };
        for (int i = 0; i < strings.size(); ++i)
            QTest::addRow(
                "%d %s", i,
                qPrintable(strings[i].left(20).toHtmlEscaped().replace(QChar(0), QLatin1String("\\0"))))
                << strings[i];
    }

    void sweep() {
        QFETCH(QString, s);
        ++hostile;
        const int before = effects.size();

        // The records centre: the quick locate box and its field box, typed into the window, on every
        // field it offers and with the text as the field; a tree click in every category on a node
        // with that number and name.
        act("档案中心快速定位", {}, [&] {
            TDatainputs_Form form;
            form.show();
            QStringList fields = records::quickLocateFields();
            fields << s;
            for (const QString& field : fields) {
                form.ComboBox1->setCurrentText(field);
                form.search->setText(s);
                form.SpeedButton1->click();
            }
            form.ComboBox1->setCurrentText(s);
            form.search->setText(QStringLiteral("E1"));
            form.SpeedButton1->click();
        });
        act("档案中心树节点", {}, [&] {
            for (int mode = 0; mode <= 6; ++mode) {
                const QString sql = records::categoryStatement(mode, s, s);
                if (sql.isEmpty()) continue;
                db::Query q(&database());
                q.setSql(sql);
                q.open();
            }
        });

        // The query family, typed into each window: the text as the value of the three conditions with
        // each operator the lists offer, then as the field of the first.
        act("查询窗口", {}, [&] {
            for (queries::Family f : queries::allFamilies()) {
                auto* w = static_cast<TQueryForm*>(queries::showQueryForm(f, childforms::mdiArea()));
                QComboBox* fieldBoxes[] = {w->FindCB1, w->FindCB2, w->FindCB3};
                QComboBox* matchBoxes[] = {w->MatchCB1, w->MatchCB2, w->MatchCB3};
                QLineEdit* values[] = {w->FindEd1, w->FindEd2, w->FindEd3};
                for (int m = 0; m < w->MatchCB1->count(); ++m) {
                    for (int row = 0; row < 3; ++row) {
                        fieldBoxes[row]->setCurrentIndex(row % qMax(1, fieldBoxes[row]->count()));
                        matchBoxes[row]->setCurrentIndex(m % qMax(1, matchBoxes[row]->count()));
                        values[row]->setText(s);
                    }
                    // The query ran when the result line says how many rows matched.
                    w->StaticText1->clear();
                    w->BitBtn1->click();
                    if (w->StaticText1->text().isEmpty())
                        effects << QStringLiteral("查询窗口 %1: no result line for operator %2")
                                       .arg(w->windowTitle(), w->MatchCB1->currentText());
                }
                w->FindCB1->setEditText(s);
                w->FindEd1->setText(QStringLiteral("x"));
                w->BitBtn1->click();
                w->close();
            }
            QApplication::processEvents();
        });

        // The statistic item typed into the statistics window, added to its list and run; an unknown
        // column is refused and Count stays as it was. A string that happens to name a column of
        // FileData is a real item: its run may replace Count and the work tables.
        const bool isColumn = database().columnNames("FileData").contains(s, Qt::CaseInsensitive);
        act("统计项目", isColumn ? QStringList{"Count", "tmp_all", "tmp_gg", "tmp_mm"} : QStringList{}, [&] {
            auto* w = static_cast<TStatistics_Form*>(queries::showStatistics(childforms::mdiArea()));
            w->Edit1->setText(s);
            w->SpeedButton1->click();
            for (int i = 0; i < w->ListView1->topLevelItemCount(); ++i)
                if (w->ListView1->topLevelItem(i)->text(0) == s) {
                    w->ListView1->setCurrentItem(w->ListView1->topLevelItem(i));
                    w->ListView1->topLevelItem(i)->setSelected(true);
                }
            if (w->ListView1->currentItem() && w->ListView1->currentItem()->text(0) == s) {
                w->BitBtn1->click();
                w->SpeedButton2->click(); // the item leaves the list again
            } else {
                effects << "统计项目: the typed item did not reach the list";
            }
            w->close();
            QApplication::processEvents();
        });

        // The finds of the certificates and the address book (condition box and value box).
        act("证件查找", {}, [&] {
            TChitty_Form form;
            form.show();
            for (const QString& condition : {QStringLiteral("姓名"), s}) {
                form.ComboBox1->setEditText(condition);
                form.search->setText(s);
                form.SpeedButton1->click();
            }
        });
        act("通讯录查找", {}, [&] {
            TAddBook_Form form;
            form.show();
            for (const QString& condition : {QStringLiteral("姓名"), s}) {
                form.ComboBox1->setEditText(condition);
                form.search->setText(s);
                form.SpeedButton1->click();
            }
        });

        // The record form's save: three boxes of one employee.
        act("档案表单", {"FileData"}, [&] {
            standOn("E2");
            db::Table& t = DM->File_Table1;
            t.edit();
            for (const char* field : {"姓名", "地址", "备注说明"})
                t.fieldByName(QString::fromUtf8(field)).setValue(s);
            t.post();
            for (const char* field : {"姓名", "地址", "备注说明"})
                stored(QStringLiteral("档案表单 %1").arg(QString::fromUtf8(field)),
                       valueOf(QStringLiteral("select %1 from FileData where 员工编号 = 'E2'")
                                   .arg(QString::fromUtf8(field))),
                       s);
        });

        // Every sub-record form: a new row with the text in its first free text box.
        for (records::SubKind kind : records::allSubKinds()) {
            db::Query& q = records::subQuery(kind);
            const records::SubKindInfo& info = records::subKindInfo(kind);
            static const QStringList tables = {"Work", "Society",  "Training", "Prize",
                                               "Test", "Transfer", "changes"};
            const QString table = tables.value(int(kind));
            act(QStringLiteral("子记录 %1").arg(info.tab), {}, [&] {
                standOn("E3");
                records::OpenSubRecords(kind, "E3");
            });
            QString field;
            for (int i = 0; i < q.fieldCount(); ++i) {
                const QString name = q.field(i).name();
                bool filled = name == QStringLiteral("员工编号") || name == QStringLiteral("姓名");
                for (const auto& fill : info.fillOnNew)
                    filled = filled || fill.first == name;
                if (!filled &&
                    (q.field(i).kind() == db::FieldKind::Text || q.field(i).kind() == db::FieldKind::Memo)) {
                    field = name;
                    break;
                }
            }
            QVERIFY2(!field.isEmpty(), qPrintable(info.tab));
            act(QStringLiteral("子记录 %1").arg(info.tab), {table}, [&] {
                records::appendSubRecord(kind);
                q.fieldByName(field).setValue(s);
                q.post();
                stored(QStringLiteral("子记录 %1 %2").arg(info.tab, field),
                       valueOf(QStringLiteral("select %1 from %2 where rowid = (select max(rowid) from %2)")
                                   .arg(db::Database::quoteIdentifier(field),
                                        db::Database::quoteIdentifier(table))),
                       s);
            });
        }

        // The department tree: a new department named with the text, then renamed to it again.
        act("部门树节点名", {"tb1", "FileData"}, [&] {
            TNodeData root{"000", "公司", "-1", "0", 0};
            TForm2 add;
            add.setup(root, TForm2::NewDepartment);
            add.edtNodeName->setText(s);
            add.acceptNode();
            if (!add.saved()) return; // refused in the dialog's words: nothing written
            stored("部门树节点名",
                   valueOf("select nodename from tb1 where nodeid = :i", {{"i", add.resultRecord().nodeid}}),
                   s);
            TForm2 rename;
            rename.setup(add.resultRecord(), TForm2::Rename);
            rename.edtNodeName->setText(s + QStringLiteral("2"));
            rename.acceptNode();
            if (rename.saved())
                stored(
                    "部门树改名",
                    valueOf("select nodename from tb1 where nodeid = :i", {{"i", add.resultRecord().nodeid}}),
                    s + QStringLiteral("2"));
            database().exec("delete from tb1 where nodeid = :i", {{"i", add.resultRecord().nodeid}});
        });

        // A lookup-list entry of the basic-data window: the list file holds it as typed (what a line
        // can hold of it), and no other file appears.
        act("基本数据条目", {}, [&] {
            const QStringList filesBefore = QDir(text::txtDir()).entryList(QDir::Files, QDir::Name);
            TDefinitionForm form;
            form.show();
            form.RadioButtons->button(1)->click();
            const QString file = form.currentListFile();
            const int itemsBefore = text::readList(file).size();
            form.Edit1->setText(s);
            form.BitBtn1->click();
            const QStringList items = text::readList(file);
            if (items.size() != itemsBefore + 1)
                effects << QStringLiteral("基本数据条目: %1 items after adding one to %2")
                               .arg(items.size())
                               .arg(itemsBefore);
            stored("基本数据条目", items.value(items.size() - 1), asListItem(s));
            if (QDir(text::txtDir()).entryList(QDir::Files, QDir::Name) != filesBefore)
                effects << "基本数据条目: the list folder gained a file";
        });

        // A workbook cell: a line of the program's own text export with the text in three of its cells.
        act("导入单元格", {"FileData"}, [&] {
            QStringList fields = database().columnNames("FileData");
            fields.removeAll(QStringLiteral("照片"));
            QByteArray bytes;
            auto line = [&](const QStringList& values) {
                for (QString v : values) {
                    if (v.contains(u'"') || v.contains(u'\t') || v.contains(u'\r') || v.contains(u'\n') ||
                        v.contains(QChar(0)))
                        v = u'"' + v.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
                    bytes += text::toGbk(v) + '\t';
                }
                bytes += "\r\n";
            };
            QStringList values; // one employee; the text export has no title row
            for (const QString& f : fields)
                values << (f == QStringLiteral("员工编号") ? QStringLiteral("IMPORT1")
                           : (f == QStringLiteral("姓名") || f == QStringLiteral("地址") ||
                              f == QStringLiteral("备注说明"))
                               ? s
                               : QString());
            line(values);
            QTemporaryDir dir;
            QFile file(dir.filePath("import.txt"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            try {
                exchange::importEmployees(database(), file.fileName());
            } catch (const exchange::ImportError& e) {
                effects << QStringLiteral("导入单元格: refused: %1").arg(e.text());
                return;
            }
            // A cell of nothing but spaces and control characters (a NUL alone) is an empty cell to the
            // import; any other text is stored as it stands.
            bool blank = true;
            for (const QChar c : s)
                blank = blank && c.unicode() <= 0x20;
            for (const char* field : {"姓名", "地址", "备注说明"})
                stored(QStringLiteral("导入单元格 %1").arg(QString::fromUtf8(field)),
                       valueOf(QStringLiteral("select %1 from FileData where 员工编号 = 'IMPORT1'")
                                   .arg(QString::fromUtf8(field))),
                       blank ? QString() : s);
            database().exec("delete from FileData where 员工编号 = 'IMPORT1'");
        });

        QVERIFY2(effects.size() == before, qPrintable(effects.mid(before).join('\n')));
    }

    void cleanupTestCase() {
        qInfo().noquote() << QStringLiteral("%1 hostile strings, %2 actions over the boxes, %3 effects")
                                 .arg(hostile)
                                 .arg(actions)
                                 .arg(effects.size());
    }
};

QTEST_MAIN(InjectionTest)
#include "test_injection.moc"
