// Pinyin of every unified ideograph GBK holds (20,902 characters) as one text, and of 100,000 names of
// 2–4 of them, with the time per name. Then the records centre's quick locate by pinyin on a list of
// 100,000 employees: typed letters to the list of matches shown, against the sqlite3 command printing
// every name of the same file. The clerk turns to the search box and types: the keys are made while
// they type (a keystroke every kKeyMs), and a search is timed from the Enter that starts it. The first
// search after the list opens is also timed with no time to type at all.
// Usage: QT_QPA_PLATFORM=offscreen bench_pinyin [names] [folder]
#include "../common/employees.h"
#include "platform/db/dataset.h"
#include "platform/text/gbk.h"
#include "platform/text/hzspell.h"
#include "records/centrestatements.h"
#include "records/recordscentre.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {

// What the records centre does with the typed text: the field first, then the pinyin of the names,
// the matches listed and painted; then the list moved to the first of them.
struct Timing {
    double locate = 0, pinyin = 0, shown = 0, moved = 0;
    double total() const { return locate + pinyin + shown; }
};
int search(db::Query& rows, records::MatchList& list, const QString& typed, Timing& timing) {
    QElapsedTimer t;
    t.start();
    if (records::quickLocate(rows, QStringLiteral("员工编号"), typed)) return 1;
    timing.locate = t.nsecsElapsed() / 1e6;
    const QList<records::NameMatch> found = records::pinyinLocate(rows, typed);
    timing.pinyin = t.nsecsElapsed() / 1e6 - timing.locate;
    list.setMatches(found);
    list.setCurrentRow(0);
    list.grab(); // painted
    timing.shown = t.nsecsElapsed() / 1e6 - timing.locate - timing.pinyin;
    if (!found.isEmpty()) records::showMatch(rows, found.first());
    timing.moved = t.nsecsElapsed() / 1e6 - timing.total();
    return int(found.size());
}

// The clerk clicks into the box and types `typed`, then Enter: the event loop runs meanwhile. Returns
// when the keys were ready (ms after the click, -1 when not by Enter); `longest` is the longest the
// loop was held at once, the most a keystroke waited.
constexpr int kKeyMs = 120;
double typeInto(db::Query& rows, const QString& typed, double& longest) {
    records::prepareLocate(rows, nullptr); // the box took the focus
    QElapsedTimer t;
    t.start();
    double ready = -1;
    longest = 0;
    const qint64 enter = qint64(typed.size() + 1) * kKeyMs * 1000000;
    while (t.nsecsElapsed() < enter) {
        const qint64 before = t.nsecsElapsed();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        longest = std::max(longest, (t.nsecsElapsed() - before) / 1e6);
        if (ready < 0 && records::locateReady(rows)) ready = t.nsecsElapsed() / 1e6;
        if (ready >= 0) QThread::usleep(500); // the loop waits for the next key
    }
    return ready;
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int names = argc > 1 ? atoi(argv[1]) : 100000;
    const QString dir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath() + "/hr-bench-pinyin";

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

    // The employees: the generated ones with names as people have them: a common surname (those
    // read otherwise as surnames among them) and one or two characters of the 3,755 common ones
    // (GB2312's first level), so that the letters typed pick a few of many different names.
    const QStringList surnames =
        QString::fromUtf16(
            u"王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗 郑 梁 谢 宋 唐 许 韩 冯 邓 曹 "
            u"彭 曾 肖 田 董 袁 潘 于 蒋 蔡 余 杜 叶 程 苏 魏 吕 丁 任 沈 姚 卢 姜 崔 钟 谭 陆 汪 范 "
            u"金 石 廖 贾 夏 韦 付 方 白 邹 孟 熊 秦 邱 江 尹 薛 闫 段 雷 侯 龙 史 陶 黎 贺 顾 毛 "
            u"郝 龚 邵 万 钱 严 覃 武 戴 莫 孔 向 汤 单 解 朴 区 仇 查 尉迟 欧阳 司马 诸葛")
            .split(u' ');
    QString common;
    for (int lead = 0xB0; lead <= 0xD7; ++lead)
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            const char bytes[2] = {char(lead), char(trail)};
            const QString c = text::fromGbk(QByteArray(bytes, 2));
            if (c.size() == 1 && c[0].unicode() >= 0x4E00 && c[0].unicode() <= 0x9FA5) common += c;
        }
    QStringList people;
    people.reserve(names);
    for (int i = 0; i < names; ++i) {
        QString n = surnames[int(rng.bounded(surnames.size()))];
        for (int k = 1 + int(rng.bounded(2)); k > 0; --k)
            n += common[int(rng.bounded(common.size()))];
        people << n;
    }
    QDir().mkpath(dir);
    const QString file = dir + "/bench.db";
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(file + suffix);
    {
        db::Database db;
        db.open(file, true);
        store::createSchema(db);
        bench::fill(db, names);
        db::Transaction tx(db);
        auto st = db.connection().prepare(QStringLiteral("update FileData set 姓名 = ?1 where rowid = ?2"));
        for (int i = 0; i < names; ++i) {
            st->reset();
            st->bind(1, people[i]);
            st->bind(2, i + 1);
            st->step();
        }
        st.reset();
        tx.commit();
        db.connection().execScript("PRAGMA wal_checkpoint(TRUNCATE)");
    }

    db::Database db;
    db.open(file, false);
    db::Query rows(&db);
    rows.setRequestLive(true);                             // as the centre's list
    rows.setSql(QStringLiteral("select * from FileData")); // the centre's "全部显示"
    records::MatchList shown;                              // as the centre's list of matches
    shown.resize(200, 110);
    shown.show();

    const QStringList typed = {QStringLiteral("zs"),     QStringLiteral("zhang san"),
                               QStringLiteral("wxm"),    QStringLiteral("liu"),
                               QStringLiteral("chenjg"), QStringLiteral("shan p"),
                               QStringLiteral("ouyangx")};
    std::printf("\n%-12s %8s %10s %10s %10s %10s %11s %8s %9s\n", "typed", "matches", "field ms", "pinyin ms",
                "list ms", "search ms", "sqlite3 ms", "ratio", "moved ms");
    const auto report = [](const QString& q, int found, const Timing& t, double cli, const QString& note) {
        std::printf("%-12s %8d %10.2f %10.2f %10.2f %10.2f %11.1f %8.3f %9.2f%s\n", qPrintable(q), found,
                    t.locate, t.pinyin, t.shown, t.total(), cli, t.total() / cli, t.moved, qPrintable(note));
    };
    const QString everyName = QStringLiteral("select 姓名 from FileData;");
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const auto best = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    // A search straight after the list opens, with no time to type: it reads the rest of the list
    // (the columns it keys) itself; the first of all makes the table of the characters' readings.
    // These two happen once each: they are set against sqlite3's median of five.
    std::vector<double> references;
    for (int run = 0; run < 5; ++run)
        references.push_back(bench::sqliteCli(file, everyName));
    const double reference = median(references);
    double noLead = 0;
    {
        const double cli = reference;
        rows.open();
        Timing t;
        const int found = search(rows, shown, typed[0], t);
        report(typed[0], found, t, cli, QStringLiteral("  (Enter at once on the newly opened list)"));
        noLead = t.total() / cli;
        rows.close();
    }
    // The first search on a list as the clerk types it: opened, the box clicked, the letters typed.
    double firstTyped = 0, readyMs = 0, longestMs = 0;
    {
        rows.open();
        const double cli = reference;
        double longest = 0;
        const double ready = typeInto(rows, typed[0], longest);
        Timing t;
        const int found = search(rows, shown, typed[0], t);
        report(
            typed[0], found, t, cli,
            QStringLiteral("  (first search on the list, typed; keys ready %1 ms after the click, Enter at "
                           "%2 ms, the loop held %3 ms at most)")
                .arg(ready, 0, 'f', 0)
                .arg((typed[0].size() + 1) * kKeyMs)
                .arg(longest, 0, 'f', 1));
        firstTyped = t.total() / cli;
        readyMs = ready;
        longestMs = longest;
    }
    // Then each search as the clerk types it, against sqlite3 printing every name: five runs of each,
    // the median and the best (the machine's other work counts less in the best).
    double worst = 0, worstBest = 0;
    for (const QString& q : typed) {
        std::vector<double> clis, totals, locates, pinyins, lists, moves;
        int found = 0;
        for (int run = 0; run < 5; ++run) {
            clis.push_back(bench::sqliteCli(file, everyName));
            Timing t;
            found = search(rows, shown, q, t);
            locates.push_back(t.locate);
            pinyins.push_back(t.pinyin);
            lists.push_back(t.shown);
            moves.push_back(t.moved);
            totals.push_back(t.total());
        }
        const Timing t{median(locates), median(pinyins), median(lists), median(moves)};
        const double cli = median(clis);
        const double bestRatio = best(totals) / best(clis);
        report(q, found, t, cli,
               QStringLiteral("  best of 5: %1 / %2 ms = %3; moved at most %4 ms")
                   .arg(best(totals), 0, 'f', 2)
                   .arg(best(clis), 0, 'f', 1)
                   .arg(bestRatio, 0, 'f', 3)
                   .arg(*std::max_element(moves.begin(), moves.end()), 0, 'f', 2));
        worst = std::max(worst, median(totals) / cli);
        worstBest = std::max(worstBest, bestRatio);
    }
    std::printf("largest ratio of a search on the open list: %.3f (medians of 5), %.3f (best of 5)\n", worst,
                worstBest);

    // Five times each: a name changed in the list, or the list opened again (as a click on the tree
    // or "全部显示" does), then the next search typed; the keys are made anew meanwhile. Medians of the
    // five, against sqlite3's median.
    const auto typedAfter = [&](const char* what, const std::function<void(int)>& change) {
        std::vector<double> clis, totals, readies, longests;
        int found = 0;
        Timing t;
        for (int run = 0; run < 5; ++run) {
            clis.push_back(bench::sqliteCli(file, everyName));
            change(run);
            double longest = 0;
            readies.push_back(typeInto(rows, typed[0], longest));
            longests.push_back(longest);
            found = search(rows, shown, typed[0], t);
            totals.push_back(t.total());
        }
        const double ratio = median(totals) / median(clis);
        std::printf(
            "%-12s %8d %32s %10.2f %11.1f %8.3f  (%s, medians of 5; keys ready %.0f ms after the click, "
            "the loop held %.1f ms at most)\n",
            qPrintable(typed[0]), found, "", median(totals), median(clis), ratio, what, median(readies),
            *std::max_element(longests.begin(), longests.end()));
        return ratio;
    };
    const double afterEdit = typedAfter("after a name was changed", [&](int run) {
        records::quickLocate(rows, QStringLiteral("员工编号"),
                             QStringLiteral("E0500%1").arg(run, 2, 10, QChar('0')));
        rows.edit();
        rows.fieldByName(QStringLiteral("姓名")).setAsString(QStringLiteral("张三丰"));
        rows.post();
    });
    const double reopened = typedAfter("list opened again", [&](int) {
        rows.close();
        rows.open();
    });
    std::printf(
        "first search on a list, typed at %d ms a key: ratio %.3f (keys ready %.0f ms after the click, the "
        "loop held %.1f ms at most); after an edit %.3f; list opened again %.3f\n",
        kKeyMs, firstTyped, readyMs, longestMs, afterEdit, reopened);
    std::printf("first search with no time to type: ratio %.3f\n", noLead);
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("peak memory %ld MB\n", u.ru_maxrss / 1024);
    return 0;
}
