// A company's embedded file copied to the server and back comes back the same, table by table.
#include "data/copy.h"
#include "dbengine.h"
#include "store/schema.h"

#include <QTemporaryDir>
#include <QtTest>

class CopyTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    static QVector<QVector<QVariant>> rows(db::Database& db, const QString& table) {
        QVector<QVector<QVariant>> out;
        auto st = db.prepare(
            QStringLiteral("select * from %1 order by rowid").arg(db::Database::quoteIdentifier(table)));
        while (st->step()) {
            QVector<QVariant> row;
            for (int i = 0; i < st->columnCount(); ++i) {
                QVariant v = st->value(i);
                if (v.typeId() == QMetaType::Double) v = QString::number(v.toDouble(), 'g', 15);
                row << v;
            }
            out << row;
        }
        return out;
    }

    // What an embedded file's catalogue says about its tables: columns with their kinds, indexes
    // with their columns, triggers.
    static QStringList schema(db::Database& db) {
        QStringList out;
        auto each = [&](const QString& sql, const std::function<void(db::Statement&)>& f) {
            auto st = db.prepare(sql);
            while (st->step())
                f(*st);
        };
        each(
            "select type, name, tbl_name from sqlite_master where type in ('index', 'trigger') order by name",
            [&](db::Statement& st) {
                QString line = st.textValue(0) + ' ' + st.textValue(1) + " on " + st.textValue(2);
                if (st.textValue(0) == "index")
                    each(QStringLiteral("pragma index_info(%1)")
                             .arg(db::Database::quoteIdentifier(st.textValue(1))),
                         [&](db::Statement& c) { line += ' ' + c.textValue(2); });
                out << line;
            });
        for (const QString& t : db.tableNames())
            each(QStringLiteral("pragma table_info(%1)").arg(db::Database::quoteIdentifier(t)),
                 [&](db::Statement& c) { out << t + '.' + c.textValue(1) + ' ' + c.textValue(2); });
        return out;
    }

  private slots:
    void thereAndBack() {
        if (!testing::onServer()) QSKIP("needs the test server");
        db::Database file;
        file.open(dir.filePath("a.db"), true);
        store::createSchema(file);
        const QByteArray picture("BM\x00\x01\xff 图", 9);
        file.exec("insert into FileData (员工编号, 姓名, 照片, 职位类别, 备注说明) values "
                  "('0012', '张三', :p, 2, 'O''Brien'), ('0013', '李四', null, null, '')",
                  {{"p", picture}});
        file.exec("insert into Work (员工编号, 工作单位) values ('0012', '甲'), ('0012', '乙')");
        file.exec("create table tmp_extra (名称 TEXT, 数 REAL)");
        file.exec("insert into tmp_extra values ('x', 1.5)");
        // Values that the server's bulk load must escape: tabs, line breaks, backslashes, its own
        // null mark as text, bytes of the same kinds.
        file.exec("create table tmp_marks (t TEXT, n INTEGER, b BLOB)");
        const QList<QVariantList> marks{
            {"a\tb", 1, QByteArray("\t\n\\", 3)},          {"line\nnext\r\n", -2, QByteArray("\\N", 2)},
            {"C:\\dir\\N", QVariant(), QVariant()},        {"\\N", 0, QByteArray()},
            {"", 9007199254740993LL, QByteArray(1, '\0')}, {QVariant(), QVariant(), QVariant()}};
        for (const QVariantList& m : marks)
            file.exec("insert into tmp_marks values (:t, :n, :b)", {{"t", m[0]}, {"n", m[1]}, {"b", m[2]}});

        db::Database server;
        testing::openEmptyDatabase(server, QString());
        const auto there = data::copyDatabase(file, server);
        QVERIFY(there.contains(qMakePair(QString("FileData"), 2)));
        QVERIFY(there.contains(qMakePair(QString("Work"), 2)));
        QVERIFY(there.contains(qMakePair(QString("tmp_extra"), 1)));
        QVERIFY(there.contains(qMakePair(QString("tmp_marks"), 6)));
        QCOMPARE(server.scalar("select count(*) from tmp_marks where t = '\\N'").toInt(), 1);
        // a second copy into a database that has data is refused, and writes nothing
        QVERIFY_THROWS_EXCEPTION(db::SqlError, data::copyDatabase(file, server));
        QCOMPARE(server.scalar("select count(*) from Work").toInt(), 2);

        db::Database back;
        back.open(dir.filePath("b.db"), true);
        const auto returned = data::copyDatabase(server, back);
        QCOMPARE(returned.size(), there.size());
        QCOMPARE(back.tableNames(), file.tableNames());
        for (const QString& t : file.tableNames()) {
            QCOMPARE(back.columnNames(t), file.columnNames(t));
            QCOMPARE(rows(back, t), rows(file, t));
        }
        QCOMPARE(back.scalar("select 照片 from FileData where 员工编号='0012'").toByteArray(), picture);
        // The file that comes back is made as a new one is: the same kinds, indexes and rules.
        const QStringList made = schema(file);
        QVERIFY(made.contains("index FileData_员工编号 on FileData 员工编号"));
        QCOMPARE(schema(back), made);
    }

    // A column added to a table of the program's own on the server comes back after that table's
    // usual columns, and the table keeps its indexes.
    void addedColumnsComeBack() {
        if (!testing::onServer()) QSKIP("needs the test server");
        db::Database server;
        testing::openEmptyDatabase(server, QString());
        store::createSchema(server);
        server.exec("alter table Work add column 附注 TEXT");
        server.exec("insert into Work (员工编号, 附注) values ('0012', '甲')");
        db::Database back;
        back.open(dir.filePath("c.db"), true);
        data::copyDatabase(server, back);
        QCOMPARE(back.columnNames("Work"), store::catalogueColumns("Work") << "附注");
        QCOMPARE(back.scalar("select 附注 from Work where 员工编号 = '0012'").toString(), QString("甲"));
        QVERIFY(schema(back).contains("index Work_员工编号 on Work 员工编号"));
    }
};

QTEST_GUILESS_MAIN(CopyTest)
#include "tst_copy.moc"
