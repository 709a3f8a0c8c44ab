// The import into FileData and the text export, on a database of the test's own: round trips through
// every form the program reads, the refusals that leave FileData as it was, filing under departments.
#include "dbengine.h"
#include "exchange/textexport.h"
#include "exchange/workbookimport.h"
#include "exchange/xlsfile.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/sheet/xlswriter.h"
#include "platform/text/fileerror.h"
#include "platform/text/gbk.h"
#include "records/treenodes.h"
#include "store/schema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using db::Database;

namespace {

std::unique_ptr<Database> freshDatabase(const QString& file) {
    auto db = std::make_unique<Database>();
    testing::openEmptyDatabase(*db, file,
                               QFileInfo(file).completeBaseName()); // one schema each on the server
    store::createSchema(*db);
    db->exec("insert into tb1 (nodeid, nodename, parentid, layer, icoindex) values "
             "('000_001', '财务部', '000', '1', 1), ('000_002', '销售部', '000', '1', 1), "
             "('000_003', '一组', '000', '1', 1), ('000_002_001', '一组', '000_002', '2', 2)");
    return db;
}

// Every FileData row (rowid order), every column but the photo, as text.
QList<QStringList> textRows(Database& db) {
    QList<QStringList> out;
    auto st = db.prepare("select * from FileData order by rowid");
    while (st->step()) {
        QStringList row;
        for (int i = 0; i < st->columnCount(); ++i) {
            const db::FieldKind kind = db::kindFromDeclaredType(st->declaredType(i));
            if (kind == db::FieldKind::Image) continue;
            row << st->textValue(i);
        }
        out << row;
    }
    return out;
}

int count(Database& db) {
    return db.scalar("select count(*) from FileData").toInt();
}

// The tree's nodes as "nodeid/name/parentid/layer/icon", in number order.
QStringList nodes(Database& db) {
    QStringList out;
    auto st = db.prepare("select nodeid, nodename, parentid, layer, icoindex from tb1 order by nodeid");
    while (st->step())
        out << QStringList{st->textValue(0), st->textValue(1), st->textValue(2), st->textValue(3),
                           st->textValue(4)}
                   .join('/');
    return out;
}

// Answers the import's question about missing departments: makes them under the company, as the
// department tree makes them, and keeps what it was asked.
struct MakeUnderRoot {
    Database& db;
    QList<QList<exchange::DepartmentCount>> asked;
    exchange::DepartmentQuestion question() {
        return [this](const QList<exchange::DepartmentCount>& missing) -> exchange::DepartmentMaker {
            asked << missing;
            return [this](const QString& name) {
                const TNodeData node = records::makeChildNode(db, records::rootNode(db), name);
                return exchange::DepartmentNode{node.nodeid, node.parentid};
            };
        };
    }
};

// A BIFF2 sheet of text cells; "" leaves the cell out.
void writeSheet(const QString& file, const QList<QStringList>& rows) {
    sheet::TXLSWriter w(file);
    w.WriteBOF();
    w.WriteDimension();
    w.WriteCodePage();
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty()) w.WriteStringCell(quint16(r), quint16(c), {}, rows[r][c]);
    w.WriteEOF();
    w.commit();
}

} // namespace

class TestWorkbookImport : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<Database> source;

    QString path(const QString& name) const { return dir.filePath(name); }
    QByteArray python(const QStringList& args) {
        QProcess p;
        p.start("/usr/bin/python3",
                QStringList{qEnvironmentVariable("HR_SOURCE_DIR") + "/tests/exchange/books.py"} + args);
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            qWarning().noquote() << "books.py failed:" << p.readAllStandardError();
        return p.readAllStandardOutput();
    }
    // The clerks' employees: Chinese text everywhere, dates, an integer state, empty fields between
    // filled ones, a quote, and long text.
    void fillSource(Database& db) {
        const QStringList cols = store::catalogueColumns("FileData");
        for (int i = 0; i < 3; ++i) {
            QStringList names, marks;
            db::Params p;
            for (const QString& c : cols) {
                QVariant v;
                if (c == "照片") continue;
                if (c == "员工编号")
                    v = QStringLiteral("E%1").arg(i + 1, 3, 10, QChar('0'));
                else if (c == "姓名")
                    v = QStringList{"张三", "李四", "欧阳·娜娜"}[i];
                else if (c == "隶属部门")
                    v = i == 2 ? "销售部" : "财务部";
                else if (c == "nodeid")
                    v = i == 2 ? "000_002" : "000_001";
                else if (c == "parentid")
                    v = "000";
                else if (c == "出生年月")
                    v = "1990-01-0" + QString::number(i + 1);
                else if (c == "职位类别")
                    v = i;
                else if (c == "备注说明")
                    v = i == 1 ? QString() : QStringLiteral("他说 'O''Neil' 是%1号").arg(i);
                else if (c == "邮编")
                    v = i == 0 ? QString() : "010020";
                else if (c == "电话")
                    v = "13800138000";
                else
                    v = QStringLiteral("%1的%2").arg(c).arg(i);
                names << Database::quoteIdentifier(c);
                marks << ":p" + QString::number(names.size());
                p.insert("p" + QString::number(names.size()), v);
            }
            db.exec(
                QStringLiteral("insert into FileData (%1) values (%2)").arg(names.join(','), marks.join(',')),
                p);
        }
    }

  private slots:
    void init() {
        source = freshDatabase(path("source.db"));
        fillSource(*source);
    }
    void cleanup() { source.reset(); }

    // What the program writes it takes back: every text column of every row is the same afterwards.
    void roundTrip_data() {
        QTest::addColumn<QString>("form");
        QTest::newRow("our .xls (BIFF2)") << "biff2";
        QTest::newRow("our .xlsx") << "xlsx";
        QTest::newRow("BIFF8 by xlwt") << "biff8";
        QTest::newRow("our text export") << "text";
    }
    void roundTrip() {
        QFETCH(QString, form);
        db::Query q(source.get());
        q.setSql("select * from FileData");
        q.open();
        QString file = path("out." + QString(form == "xlsx" ? "xlsx" : "xls"));
        if (form == "biff2") exchange::DataSetToXLS(q, file);
        if (form == "xlsx" || form == "biff8") exchange::DataSetToXLSX(q, path("out.xlsx"));
        if (form == "biff8") python({"xls-from-xlsx", path("out.xlsx"), file});
        if (form == "text") QCOMPARE(exchange::exportFileDataText(*source, file), 3);
        q.close();

        auto target = freshDatabase(path("target.db"));
        const exchange::ImportSummary s = exchange::importEmployees(*target, file);
        QCOMPARE(s.imported, 3);
        QVERIFY(s.unfiled.isEmpty());
        QCOMPARE(textRows(*target), textRows(*source)); // long texts (memo fields) included
    }

    // Every row with content, wholly empty rows passed over; an empty cell in the middle leaves its
    // field empty and the cells after it are still read; employees without a node are filed under the
    // department their 隶属部门 names, when one node alone has that name. Unasked, the departments no
    // node names are not made: the message names them, with their counts.
    void rowsCellsAndFiling() {
        auto db = freshDatabase(path("t.db"));
        const QString file = path("rows.xls");
        writeSheet(file, {{"N1", "甲", "销售部", "", "", "男"},
                          {"N2", "乙", "一组"},
                          {"N3", "丙", "", "000_009", "000"},
                          {"N4", "丁", "没有的部门"},
                          {},
                          {" ", "", "\t"},
                          {"N6", "戊", "没有的部门"},
                          {"N7", "己"}});
        const QStringList tree = nodes(*db);
        exchange::ImportSummary s = exchange::importEmployees(*db, file);
        QCOMPARE(s.imported, 6);
        QCOMPARE(s.missing, (QList<exchange::DepartmentCount>{{"没有的部门", 2}}));
        QCOMPARE(s.ambiguous, (QList<exchange::DepartmentCount>{{"一组", 1}}));
        QCOMPARE(s.unfiled, QStringList{"N7 己"});
        QVERIFY(s.created.isEmpty());
        QCOMPARE(nodes(*db), tree);
        auto st =
            db->prepare("select 员工编号, 隶属部门, nodeid, parentid, 性别 from FileData order by rowid");
        QStringList rows;
        while (st->step())
            rows << QStringList{st->textValue(0), st->textValue(1), st->textValue(2), st->textValue(3),
                                st->textValue(4)}
                        .join('/');
        QCOMPARE(rows, (QStringList{"N1/销售部/000_002/000/男", "N2/一组///", "N3//000_009/000/",
                                    "N4/没有的部门///", "N6/没有的部门///", "N7////"}));
        const QString text = exchange::importSummaryText(s);
        QVERIFY2(text.startsWith("成功导入 6 条记录。"), qPrintable(text));
        QVERIFY2(text.contains("没有的部门（2 人）"), qPrintable(text));
        QVERIFY2(text.contains("一组（1 人）"), qPrintable(text));
        QVERIFY2(text.contains("N7 己"), qPrintable(text));
        QVERIFY2(!text.contains("N4") && !text.contains("N6"), qPrintable(text)); // departments, not people
    }

    // A clerk's roster with a title line above its titles and empty rows in the middle: every person
    // goes in exactly once, the title line and the titles go nowhere, the departments the tree lacks
    // are made under the company in the same import, and everyone is filed.
    void rosterWithTitleLine_data() {
        QTest::addColumn<QString>("extension");
        QTest::newRow("BIFF8 by xlwt") << "xls";
        QTest::newRow(".xlsx by openpyxl") << "xlsx";
    }
    void rosterWithTitleLine() {
        QFETCH(QString, extension);
        const QString file = path("roster." + extension);
        python({"import-book", "roster", file});
        auto db = freshDatabase(path("roster.db"));

        const exchange::SheetColumns columns = exchange::readColumns(*db, file);
        QVERIFY(columns.titled);
        QCOMPARE(columns.titleRow, 1);
        QCOMPARE(columns.topRows.mid(0, 3), (QList<int>{0, 1, 2}));
        QCOMPARE(columns.fields, (QStringList{"", "员工编号", "姓名", "隶属部门", "性别", "入本单位日期"}));
        QCOMPARE(columns.sampleRows, (QList<int>{2, 3, 4, 7, 8}));

        MakeUnderRoot maker{*db, {}};
        const exchange::ImportSummary s =
            exchange::importEmployees(*db, file, exchange::ImportProgress(), maker.question());
        QCOMPARE(s.imported, 6);
        const QList<exchange::DepartmentCount> made{{"生产部", 3}, {"质检部", 2}};
        QCOMPARE(maker.asked, QList<QList<exchange::DepartmentCount>>{made});
        QCOMPARE(s.created, made);
        QVERIFY(s.missing.isEmpty() && s.ambiguous.isEmpty() && s.unfiled.isEmpty());
        QCOMPARE(nodes(*db),
                 (QStringList{"000/公司/-1/0/0", "000_001/财务部/000/1/1", "000_002/销售部/000/1/1",
                              "000_002_001/一组/000_002/2/2", "000_003/一组/000/1/1",
                              "000_004/生产部/000/1/2", "000_005/质检部/000/1/2"}));
        auto st = db->prepare("select 员工编号, 姓名, 隶属部门, nodeid, parentid, 性别, 入本单位日期 "
                              "from FileData order by 员工编号");
        QStringList rows;
        while (st->step()) {
            QStringList row;
            for (int i = 0; i < 7; ++i)
                row << st->textValue(i);
            rows << row.join('|');
        }
        QCOMPARE(rows, (QStringList{"G001|赵一|生产部|000_004|000|男|2020-03-01",
                                    "G002|钱二|质检部|000_005|000|女|2021-04-02",
                                    "G003|孙三|生产部|000_004|000|男|",
                                    "G004|李四|财务部|000_001|000|女|2019-05-06",
                                    "G005|周五|生产部|000_004|000|男|", "G006|吴六|质检部|000_005|000|男|"}));
        const QString text = exchange::importSummaryText(s);
        QVERIFY2(text.contains("新建了 2 个部门") && text.contains("生产部（3 人）、质检部（2 人）"),
                 qPrintable(text));
        QVERIFY2(!text.contains("没有归入"), qPrintable(text));
    }

    // The clerk may name another row as the titles: the rows above it are passed over.
    void titleRowAsPicked() {
        const QString file = path("picked.xls");
        writeSheet(file, {{"花名册"},
                          {"说明：工号", "姓名", "部门"},
                          {"工号", "名字", "所属部门"},
                          {"K1", "甲", "财务部"}});
        auto db = freshDatabase(path("picked.db"));
        const exchange::SheetColumns found = exchange::readColumns(*db, file);
        QCOMPARE(found.titleRow, 2);
        QCOMPARE(found.topRows, (QList<int>{0, 1, 2, 3}));
        const exchange::SheetColumns picked = exchange::readColumns(*db, file, 1);
        QVERIFY(picked.titled);
        QCOMPARE(picked.titles, (QStringList{"说明：工号", "姓名", "部门"}));
        QCOMPARE(picked.fields, (QStringList{"", "姓名", "隶属部门"}));
        QCOMPARE(picked.sampleRows, (QList<int>{2, 3}));
        QCOMPARE(exchange::importEmployees(*db, file, found).imported, 1);
        QCOMPARE(db->scalar("select 姓名 || nodeid from FileData").toString(), QString("甲000_001"));
    }

    // A refusal anywhere in the sheet, below empty rows too, leaves FileData and the tree as they were:
    // nothing is written before every row is checked, and the departments go with the rows.
    void refusalAfterBlankRowsWritesNothing_data() {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<int>("failAtDepartment"); // the maker fails on its n-th department; 0: never
        QTest::addColumn<QStringList>("says");
        QList<QStringList> rows;
        for (int i = 1; i <= 150; ++i)
            rows << QStringList{QStringLiteral("M%1").arg(i), "某人", i % 2 ? "生产部" : "仓库"};
        QList<QStringList> twice = rows;
        twice << QStringList{} << QStringList{"M200", "甲"} << QStringList{"M17", "乙"};
        QTest::newRow("a number twice below an empty row")
            << twice << 0 << QStringList{"重复", "M17：第 17、153 行"};
        QList<QStringList> taken = rows;
        taken << QStringList{} << QStringList{} << QStringList{"E002", "李四"};
        QTest::newRow("a number in FileData below empty rows")
            << taken << 0 << QStringList{"已有", "E002：第 153 行"};
        QList<QStringList> title = rows;
        title << QStringList{} << QStringList{"工号", "姓名", "部门"};
        QTest::newRow("titles again below an empty row") << title << 0 << QStringList{"第 152 行", "列标题"};
        QTest::newRow("a department that cannot be made") << rows << 2 << QStringList{"不能建立部门“仓库”"};
    }
    void refusalAfterBlankRowsWritesNothing() {
        QFETCH(QList<QStringList>, rows);
        QFETCH(int, failAtDepartment);
        QFETCH(QStringList, says);
        const QString file = path("late.xls");
        writeSheet(file, rows);
        const auto before = textRows(*source);
        const QStringList tree = nodes(*source);
        int made = 0, asked = 0;
        const exchange::DepartmentQuestion question = [&](const QList<exchange::DepartmentCount>&) {
            ++asked;
            return [&](const QString& name) {
                if (++made == failAtDepartment)
                    throw exchange::ImportError(QStringLiteral("不能建立部门“%1”").arg(name));
                const TNodeData node = records::makeChildNode(*source, records::rootNode(*source), name);
                return exchange::DepartmentNode{node.nodeid, node.parentid};
            };
        };
        try {
            exchange::importEmployees(*source, file, exchange::ImportProgress(), question);
            QFAIL("imported");
        } catch (const exchange::ImportError& e) {
            for (const QString& s : says)
                QVERIFY2(e.text().contains(s), qPrintable(e.text()));
        }
        QCOMPARE(asked, failAtDepartment ? 1 : 0); // a refused sheet asks nothing
        QCOMPARE(textRows(*source), before);
        QCOMPARE(nodes(*source), tree);
        QCOMPARE(source->transactionDepth(), 0);
    }

    // Each refusal names what is wrong and leaves FileData as it was.
    void refusals_data() {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QStringList>("says");
        QStringList wide(60, "x");
        wide[0] = "W1";
        QStringList badState(33);
        badState[0] = "B3";
        badState[32] = "在职"; // 职位类别 is a whole number
        QStringList photo(32);
        photo[0] = "P1";
        photo[31] = "photo.jpg";
        QTest::newRow("number already in FileData")
            << QList<QStringList>{{"N1"}, {"E002", "李四"}, {"N3"}} << QStringList{"已有", "E002：第 2 行"};
        QTest::newRow("number twice in the file")
            << QList<QStringList>{{"N1"}, {"N2"}, {"N3"}, {"N1"}, {"N2"}, {"N1"}}
            << QStringList{"重复", "N1：第 1、4、6 行；N2：第 2、5 行"};
        // A row with values but no number is no place to stop: the rows after it would be lost unseen.
        QTest::newRow("row without a number")
            << QList<QStringList>{{"N1", "甲"}, {"N2", "乙"}, {"", "丙", "销售部"}, {"N4", "丁"}}
            << QStringList{"第 3 行", "没有员工编号"};
        QTest::newRow("column A empty")
            << QList<QStringList>{{"", "甲"}, {"", "乙"}} << QStringList{"第 1 行", "没有员工编号"};
        QTest::newRow("number only blank")
            << QList<QStringList>{{"N1"}, {" \t", "乙"}} << QStringList{"第 2 行", "没有员工编号"};

        QTest::newRow("bad value on row 3") << QList<QStringList>{{"B1"}, {"B2"}, badState}
                                            << QStringList{"第 3 行", "AG 列", "职位类别", "“在职”不是整数"};
        QTest::newRow("row wider than FileData")
            << QList<QStringList>{{"W0"}, wide} << QStringList{"第 2 行", "BF 列", "单元格多于字段"};
        QTest::newRow("a photo cell") << QList<QStringList>{photo} << QStringList{"第 1 行", "照片"};
        // Titles not found (two known ones only, below a line): read by position, they are no employee.
        QTest::newRow("titles read as an employee")
            << QList<QStringList>{{"员工花名册"}, {"工号", "姓名"}, {"A1", "甲"}}
            << QStringList{"第 2 行", "“工号”是列标题"};
        QTest::newRow("a field's own name as a number")
            << QList<QStringList>{{"A1", "甲"}, {" 员工编号 ", "姓名"}} << QStringList{"第 2 行", "列标题"};
        QTest::newRow("a line of text as a number")
            << QList<QStringList>{{"A1"}, {"某某精密机械有限公司员工花名册（2024年12月，人力资源部编制）"}}
            << QStringList{"第 2 行", "长于 30 个字符"};
    }
    void refusals() {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QStringList, says);
        const QString file = path("refused.xls");
        writeSheet(file, rows);
        const auto before = textRows(*source);
        try {
            exchange::importEmployees(*source, file);
            QFAIL("imported");
        } catch (const exchange::ImportError& e) {
            for (const QString& s : says)
                QVERIFY2(e.text().contains(s), qPrintable(e.text()));
            QVERIFY2(e.text().contains(file), qPrintable(e.text()));
            QVERIFY(e.text().contains("没有导入任何记录"));
        }
        QCOMPARE(textRows(*source), before);
        QCOMPARE(source->transactionDepth(), 0);
    }

    // A sheet with no employee row is no success: the import is refused and says so.
    void nothingToImport_data() {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QStringList>("says");
        QTest::newRow("no cells") << QList<QStringList>{} << QStringList{"没有可导入的记录"};
        QTest::newRow("title row only")
            << QList<QStringList>{{"员工编号", "姓名"}} << QStringList{"没有可导入的记录"};
        QTest::newRow("blank cells only")
            << QList<QStringList>{{" ", "\t"}} << QStringList{"没有可导入的记录"};
        QTest::newRow("empty rows only")
            << QList<QStringList>{{}, {" "}, {}, {"", "\t"}} << QStringList{"没有可导入的记录"};
    }
    void nothingToImport() {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QStringList, says);
        const QString file = path("nothing.xls");
        writeSheet(file, rows);
        try {
            exchange::importEmployees(*source, file);
            QFAIL("imported");
        } catch (const exchange::ImportError& e) {
            for (const QString& s : says)
                QVERIFY2(e.text().contains(s), qPrintable(e.text()));
            QVERIFY2(e.text().contains(file), qPrintable(e.text()));
        }
        QCOMPARE(count(*source), 3);
    }

    // The same rules on workbooks other programs' libraries write (BIFF8 by xlwt, .xlsx by openpyxl).
    void otherWritersBooks_data() {
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("says");
        for (const QString ext : {"xls", "xlsx"}) {
            QTest::addRow("row 3 without a number, %s", qPrintable(ext))
                << "gap" << ext << QStringList{"第 3 行", "没有员工编号"};
            QTest::addRow("empty, %s", qPrintable(ext)) << "empty" << ext << QStringList{"没有可导入的记录"};
            QTest::addRow("column A empty, %s", qPrintable(ext))
                << "no-numbers" << ext << QStringList{"第 1 行", "没有员工编号"};
            QTest::addRow("a number twice, %s", qPrintable(ext))
                << "twice" << ext << QStringList{"E101：第 1、6 行"};
            QTest::addRow("ID number stored as a number, %s", qPrintable(ext))
                << "clerk-id-number" << ext
                << QStringList{"第 3 行第 C 列（身份证号码 → 身份证号）", "15 位以后的数字已经丢失"};
            QTest::addRow("no such day, %s", qPrintable(ext))
                << "clerk-bad-date" << ext << QStringList{"第 2 行第 C 列", "“2023/2/29”不是有效的日期"};
            QTest::addRow("titles without 员工编号, %s", qPrintable(ext))
                << "clerk-no-number" << ext << QStringList{"没有哪一列导入到“员工编号”"};
        }
    }
    void otherWritersBooks() {
        QFETCH(QString, book);
        QFETCH(QString, extension);
        QFETCH(QStringList, says);
        const QString file = path(book + "." + extension);
        python({"import-book", book, file});
        QVERIFY(QFileInfo::exists(file));
        try {
            exchange::importEmployees(*source, file);
            QFAIL("imported");
        } catch (const exchange::ImportError& e) {
            for (const QString& s : says)
                QVERIFY2(e.text().contains(s), qPrintable(e.text()));
        }
        QCOMPARE(count(*source), 3);
        QCOMPARE(source->transactionDepth(), 0);
    }

    // A clerk's own sheet: each column goes to the field its title names whatever its place and
    // spelling, a column the program does not have is left out, values are stored as the program keeps
    // them, and employees are filed under the department the sheet names.
    void clerkSheetByTitles_data() {
        QTest::addColumn<QString>("extension");
        QTest::newRow("BIFF8 by xlwt") << "xls";
        QTest::newRow(".xlsx by openpyxl") << "xlsx";
    }
    void clerkSheetByTitles() {
        QFETCH(QString, extension);
        const QString file = path("clerk." + extension);
        python({"import-book", "clerk", file});
        auto db = freshDatabase(path("clerk.db"));

        const exchange::SheetColumns columns = exchange::readColumns(*db, file);
        QVERIFY(columns.titled);
        QCOMPARE(columns.fields, (QStringList{"员工编号", "姓名", "隶属部门", "出生年月", "身份证号", "电话",
                                              "备注说明", "", "性别"}));
        QCOMPARE(columns.sample.size(), 3);
        QCOMPARE(columns.sampleRows, (QList<int>{1, 2, 3}));

        const exchange::ImportSummary s = exchange::importEmployees(*db, file);
        QCOMPARE(s.imported, 3);
        QCOMPARE(s.ambiguous, (QList<exchange::DepartmentCount>{{"一组", 1}})); // 一组 names two nodes
        QVERIFY(s.unfiled.isEmpty() && s.missing.isEmpty());
        auto st = db->prepare("select 员工编号, 姓名, 隶属部门, nodeid, 出生年月, 身份证号, 电话, 备注说明, "
                              "性别, 工资等级 from FileData order by rowid");
        QStringList rows;
        while (st->step()) {
            QStringList row;
            for (int i = 0; i < 10; ++i)
                row << (st->value(i).isNull() ? QStringLiteral("∅") : st->textValue(i));
            rows << row.join('|');
        }
        QCOMPARE(rows,
                 (QStringList{"A01|张三|销售部|000_002|1990-01-05|11010519900105123X|13800138000|老员工|男|∅",
                              "A02|李四|财务部|000_001|1992-03-15|110105199203151234|13900139000|∅|女|∅",
                              "A03|王五|一组|∅|1995-12-31|110105951231123|∅|∅|女|∅"}));
    }

    // The columns as the clerk set them: a column sent elsewhere, one left out.
    void columnsAsChosen() {
        const QString file = path("clerk.xls");
        python({"import-book", "clerk", file});
        auto db = freshDatabase(path("chosen.db"));
        exchange::SheetColumns columns = exchange::readColumns(*db, file);
        columns.fields[2] = QString();  // 部门 not imported
        columns.fields[7] = "工资等级"; // 工资
        QCOMPARE(exchange::importEmployees(*db, file, columns).imported, 3);
        auto st = db->prepare("select 员工编号, 隶属部门, nodeid, 工资等级 from FileData order by rowid");
        QStringList rows;
        while (st->step())
            rows << QStringList{st->textValue(0), st->textValue(1), st->textValue(2), st->textValue(3)}.join(
                '|');
        QCOMPARE(rows, (QStringList{"A01|||5000", "A02|||6000.5", "A03|||"}));

        // Two columns into one field is no choice the import guesses at.
        columns.fields[7] = "姓名";
        auto other = freshDatabase(path("chosen2.db"));
        try {
            exchange::importEmployees(*other, file, columns);
            QFAIL("imported");
        } catch (const exchange::ImportError& e) {
            QVERIFY2(e.text().contains("第 B 列和第 H 列都导入到“姓名”"), qPrintable(e.text()));
        }
        QCOMPARE(count(*other), 0);
    }

    // A first row that names no field is an employee, as in the program's own text export: the sheet is
    // read by position; so is a sheet in FileData's order without titles.
    void untitledSheetsByPosition_data() {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("firstName");
        QTest::newRow("FileData's order") << QList<QStringList>{{"N1", "甲", "销售部"}, {"N2", "乙"}} << "甲";
        QTest::newRow("titles that name nothing")
            << QList<QStringList>{{"序号", "工资"}, {"N2", "乙"}} << "工资";
    }
    void untitledSheetsByPosition() {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, firstName);
        const QString file = path("untitled.xls");
        writeSheet(file, rows);
        auto db = freshDatabase(path("untitled.db"));
        const exchange::SheetColumns columns = exchange::readColumns(*db, file);
        QVERIFY(!columns.titled);
        QCOMPARE(columns.fields, store::catalogueColumns("FileData"));
        QCOMPARE(exchange::importEmployees(*db, file).imported, 2);
        QCOMPARE(db->scalar("select 姓名 from FileData order by rowid limit 1").toString(), firstName);
    }

    // A file cut short after many good rows imports nothing: the rows read before the damage go too.
    void damagedFileImportsNothing() {
        QList<QStringList> rows;
        for (int i = 0; i < 2000; ++i)
            rows << QStringList{QStringLiteral("D%1").arg(i), "某人"};
        writeSheet(path("long.xls"), rows);
        const QByteArray whole = [&] {
            QFile f(path("long.xls"));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        QFile cut(path("cut.xls"));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(whole.left(whole.size() - 30));
        cut.close();
        int calls = 0;
        QVERIFY_THROWS_EXCEPTION(text::FileError,
                                 exchange::importEmployees(*source, path("cut.xls"), [&](int) {
                                     ++calls;
                                     return true;
                                 }));
        QVERIFY(calls > 0); // rows had gone in before the damage showed
        QCOMPARE(count(*source), 3);
        // Cancelling from the progress is a refusal like the others.
        QVERIFY_THROWS_EXCEPTION(exchange::ImportError, exchange::importEmployees(*source, path("long.xls"),
                                                                                  [](int) { return false; }));
        QCOMPARE(count(*source), 3);
    }

    // The text export's bytes: GBK, every field but the photo followed by a TAB, CR LF, values with a
    // TAB, line break or quote in double quotes; Python's csv module reads the same columns back.
    void textExportBytes() {
        source->exec("update FileData set 姓名 = '张\t三', 地址 = :address, "
                     "备注说明 = '他说\"好\"' where 员工编号 = 'E001'",
                     {{"address", QStringLiteral("第一行\r\n第二行")}});
        // A NUL in a value once made the file unreadable to the import ("not a workbook").
        // (The server's text holds no NUL: there the value is one without it.)
        const QString nul = testing::onServer() ? QStringLiteral("甲乙") : QString::fromUtf16(u"甲\0乙", 3);
        source->exec("update FileData set 特长 = :t where 员工编号 = 'E002'", {{"t", nul}});
        const QString file = path("text.xls");
        QCOMPARE(exchange::exportFileDataText(*source, file), 3);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith(text::toGbk("E001\t\"张\t三\"\t财务部\t000_001\t000\t性别的0\t")));
        QVERIFY(bytes.contains(text::toGbk("\t\"第一行\r\n第二行\"\t")));
        QVERIFY(bytes.contains(
            text::toGbk("\t户口性质的0\t0\t在职类别的0\t"))); // the photo left out, the state as digits
        QVERIFY(bytes.contains(text::toGbk("\t\"他说\"\"好\"\"\"\t")));
        QVERIFY(bytes.contains(text::toGbk("\t" + (testing::onServer() ? nul : '"' + nul + '"') + "\t")));
        QVERIFY(bytes.endsWith("\t\r\n"));

        const QJsonObject read = QJsonDocument::fromJson(python({"read-text", file})).object();
        const QJsonArray rows = read["rows"].toArray();
        QCOMPARE(rows.size(), 3);
        const int fields = store::catalogueColumns("FileData").size() - 1;
        for (const auto& row : rows) {
            QCOMPARE(row.toArray().size(), fields + 1); // the TAB after the last value ends in an empty one
            QCOMPARE(row.toArray().last().toString(), QString());
        }
        QCOMPARE(rows[0].toArray()[1].toString(), QStringLiteral("张\t三"));
        QCOMPARE(rows[0].toArray()[13].toString(), QStringLiteral("第一行\r\n第二行"));
        QCOMPARE(read["crlf"].toInt(), 4); // three line ends and the one inside a value
        QCOMPARE(rows[1].toArray()[0].toString(), QStringLiteral("E002"));

        // And it comes back whole.
        auto target = freshDatabase(path("back.db"));
        QCOMPARE(exchange::importEmployees(*target, file).imported, 3);
        QCOMPARE(textRows(*target), textRows(*source));
        QCOMPARE(target->scalar("select 特长 from FileData where 员工编号 = 'E002'").toString(), nul);
    }

    // A file that cannot be written leaves an earlier one as it was and names the file.
    void textExportFailure() {
        const QString file = path("nodir/sub/out.xls");
        try {
            exchange::exportFileDataText(*source, file);
            QFAIL("written");
        } catch (const text::FileError& e) {
            QVERIFY2(e.text().contains(QDir::toNativeSeparators(file)), qPrintable(e.text()));
        }
    }
};

QTEST_GUILESS_MAIN(TestWorkbookImport)
#include "tst_workbookimport.moc"
