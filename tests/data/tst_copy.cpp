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
        auto st = db.prepare(QStringLiteral("select * from %1 order by rowid").arg(db::Database::quoteIdentifier(table)));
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

        db::Database server;
        testing::openEmptyDatabase(server, QString());
        const auto there = data::copyDatabase(file, server);
        QVERIFY(there.contains(qMakePair(QString("FileData"), 2)));
        QVERIFY(there.contains(qMakePair(QString("Work"), 2)));
        QVERIFY(there.contains(qMakePair(QString("tmp_extra"), 1)));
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
    }
};

QTEST_GUILESS_MAIN(CopyTest)
#include "tst_copy.moc"
