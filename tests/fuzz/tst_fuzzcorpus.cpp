// Replays the fuzzers' seeds and every input that once made a reader fail (tests/fuzz/corpus) through
// the same entries the fuzzers call. An input that crashes, hangs or breaks a reader's promise ends
// this test the way it ended the fuzzer.
#include "entries.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

class TestFuzzCorpus : public QObject {
    Q_OBJECT
  private slots:
    void replay_data();
    void replay();
};

void TestFuzzCorpus::replay_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("path");
    const QDir root(QStringLiteral(HR_FUZZ_DIR));
    for (const fuzz::Target& t : fuzz::targets()) {
        int seeds = 0;
        for (const char* kind : {"seeds", "corpus"}) {
            const QDir dir(
                root.filePath(QStringLiteral("%1/%2").arg(QLatin1String(kind), QLatin1String(t.name))));
            for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
                QTest::addRow("%s/%s/%s", kind, t.name, qPrintable(name))
                    << QString::fromLatin1(t.name) << dir.filePath(name);
                if (QLatin1String(kind) == QLatin1String("seeds")) ++seeds;
            }
        }
        // Every fuzzer starts from real files of its kind.
        if (seeds == 0) qFatal("no seeds for the fuzz target %s", t.name);
    }
}

void TestFuzzCorpus::replay() {
    QFETCH(QString, target);
    QFETCH(QString, path);
    QFile f(path);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.errorString()));
    const QByteArray bytes = f.readAll();
    for (const fuzz::Target& t : fuzz::targets()) {
        if (QLatin1String(t.name) != target) continue;
        QElapsedTimer clock;
        clock.start();
        t.run(bytes);
        // Each input takes milliseconds. The bound is far above that on purpose, so that a loaded
        // machine or the sanitizers never trip it: it catches only an input that went back to the
        // runaway reading the fuzzers once found (an endless one is ended by CTest's timeout).
        QVERIFY2(clock.elapsed() < 60000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
        return;
    }
    QFAIL("unknown target");
}

QTEST_GUILESS_MAIN(TestFuzzCorpus)
#include "tst_fuzzcorpus.moc"
