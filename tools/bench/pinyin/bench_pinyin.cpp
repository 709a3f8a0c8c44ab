// Pinyin of every unified ideograph GBK holds (20,902 characters) as one text, and of 100,000 names of
// 2–4 of them, with the time per name.
// Usage: bench_pinyin [names]
#include "platform/text/gbk.h"
#include "platform/text/hzspell.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int names = argc > 1 ? atoi(argv[1]) : 100000;

    // Every GBK code of the unified ideographs, gathered by decoding each two-byte code.
    QString all;
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            const char bytes[2] = {char(lead), char(trail)};
            const QString c = text::fromGbk(QByteArray(bytes, 2));
            if (c.size() == 1 && c[0].unicode() >= 0x4E00 && c[0].unicode() <= 0x9FA5) all += c;
        }

    QElapsedTimer t;
    t.start();
    const QString spelt = THzSpell::SpellOf(all);
    const qint64 oneText = t.nsecsElapsed();
    std::printf("one text of %lld characters: %.2f ms (%lld bytes of pinyin)\n", (long long)all.size(),
                oneText / 1e6, (long long)spelt.toUtf8().size());

    QRandomGenerator rng(20261213);
    QStringList list;
    list.reserve(names);
    for (int i = 0; i < names; ++i) {
        const int len = 2 + int(rng.bounded(3));
        QString n;
        for (int k = 0; k < len; ++k)
            n += all[int(rng.bounded(all.size()))];
        list << n;
    }
    qint64 total = 0;
    t.restart();
    for (const QString& n : list)
        total += THzSpell::SpellOf(n).size();
    const qint64 many = t.nsecsElapsed();
    std::printf("%d names of 2-4 characters: %.2f ms, %.0f ns per name (%lld characters out)\n", names,
                many / 1e6, double(many) / names, (long long)total);
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("peak memory %ld MB\n", u.ru_maxrss / 1024);
    return 0;
}
