#include "app/startup.h"
#include "data/datamodules.h"
#include "platform/text/appdirs.h"
#include "platform/ui/dialogs.h"
#include "store/schema.h"

#include <QtTest>

// Start-up on a data directory that cannot be used: every data module reports its failure, start-up
// goes on, and the program ends when the login dialog cannot read the user list.
class StartupBrokenTest : public QObject {
    Q_OBJECT
  private slots:
    void dataFolderUnusable() {
        QDir(text::dataDir()).removeRecursively();
        QFile::remove(text::dataDir());
        QFile f(text::dataDir());
        QVERIFY(f.open(QIODevice::WriteOnly)); // a file named "data": no folder can be made there
        f.close();
        Dialogs::ScopedRecorder rec;
        QCOMPARE(app::run(*qApp), 1);
        QStringList errors;
        for (const auto& s : rec->shown)
            if (s.kind == "error") errors << s.text;
        QVERIFY2(errors.size() >= 8, qPrintable(errors.join('\n'))); // seven modules, then the login
        QVERIFY(errors.first().contains("数据目录"));
        QFile::remove(text::dataDir());
    }

    void damagedDatabaseFile() {
        QDir().mkpath(text::dataDir());
        const QString file = QDir(text::dataDir()).filePath(store::databaseFileName());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray junk(8192, 'x');
        f.write(junk);
        f.close();
        data::database().close();
        Dialogs::ScopedRecorder rec;
        QCOMPARE(app::run(*qApp), 1);
        QVERIFY(!rec->shown.isEmpty());
        QVERIFY2(rec->shown.first().text.contains(store::databaseFileName()),
                 qPrintable(rec->shown.first().text));
        QFile again(file);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), junk); // left exactly as it was
    }
};

QTEST_MAIN(StartupBrokenTest)
#include "test_startup_broken.moc"
