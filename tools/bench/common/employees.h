#pragma once
// Generated employees for the benchmarks, and the plain sqlite3 command to compare with.
#include "platform/db/database.h"
#include "store/schema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>

namespace bench {

// Processor time (user and system) in ms, of this process or of its finished children.
inline double cpuMs(int who) {
    rusage u{};
    getrusage(who, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

struct Timing {
    double wall = 0; // ms
    double cpu = 0;  // ms
};

inline long peakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// Fills FileData the way clerks fill it. deptOf(row) picks the department index (0..7).
inline void fill(db::Database& db, int rows, const std::function<int(int)>& deptOf = {}) {
    const QStringList surnames = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周"};
    const QStringList given = {"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "军", "洋", "勇"};
    const QStringList depts = {"行政部", "财务部", "生产部", "销售部",
                               "技术部", "采购部", "质检部", "仓储部"};
    const QStringList edu = {"大专", "本科", "硕士", "高中", "中专"};
    const QStringList cols = store::catalogueColumns("FileData");
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral(":c%1").arg(i);
    db::Transaction tx(db);
    auto st = db.prepare(QStringLiteral("insert into FileData values (%1)").arg(marks.join(',')), [&] {
        db::Params p;
        for (int i = 0; i < cols.size(); ++i)
            p.insert(QStringLiteral("c%1").arg(i), QVariant());
        return p;
    }());
    auto* rnd = QRandomGenerator::global();
    for (int r = 0; r < rows; ++r) {
        st->reset();
        const int d = deptOf ? deptOf(r) : rnd->bounded(depts.size());
        const QString birth = QStringLiteral("%1-%2-%3")
                                  .arg(1960 + rnd->bounded(40))
                                  .arg(1 + rnd->bounded(12), 2, 10, QChar('0'))
                                  .arg(1 + rnd->bounded(28), 2, 10, QChar('0'));
        for (int i = 0; i < cols.size(); ++i) {
            const QString& c = cols[i];
            QVariant v;
            if (c == "员工编号")
                v = QStringLiteral("E%1").arg(r, 6, 10, QChar('0'));
            else if (c == "姓名")
                v = surnames[rnd->bounded(surnames.size())] + given[rnd->bounded(given.size())];
            else if (c == "隶属部门")
                v = depts[d];
            else if (c == "nodeid")
                v = QStringLiteral("000_%1").arg(d + 1, 3, 10, QChar('0'));
            else if (c == "parentid")
                v = QStringLiteral("000");
            else if (c == "性别")
                v = rnd->bounded(2) ? "男" : "女";
            else if (c == "民族")
                v = "汉族";
            else if (c == "籍贯")
                v = "广东省";
            else if (c == "出生年月")
                v = birth;
            else if (c == "身份证号")
                v = QStringLiteral("440106%1%2")
                        .arg(QString(birth).remove('-'))
                        .arg(r % 10000, 4, 10, QChar('0'));
            else if (c == "电话")
                v = QStringLiteral("138%1").arg(r, 8, 10, QChar('0'));
            else if (c == "地址")
                v = "广州市天河区体育西路" + QString::number(r % 300) + "号";
            else if (c == "学历")
                v = edu[rnd->bounded(edu.size())];
            else if (c == "职务")
                v = "职员";
            else if (c == "何时工作")
                v = QStringLiteral("%1-07-01").arg(1980 + rnd->bounded(40));
            else if (c == "工龄")
                v = QString::number(rnd->bounded(40));
            else if (c == "职位类别")
                v = rnd->bounded(3);
            else if (c == "合同签定日期")
                v = "2020-01-01";
            else if (c == "合同终止日期")
                v = "2025-12-31";
            else if (c == "入本单位日期")
                v = "2020-01-01";
            else if (c == "本单位工龄")
                v = "6";
            else if (c == "银行名称")
                v = "工商银行";
            else if (c == "银行卡号")
                v = QStringLiteral("6222%1").arg(r, 12, 10, QChar('0'));
            else if (c == "备注说明")
                v = (r % 5 == 0) ? QVariant("曾获优秀员工称号，工作认真负责。") : QVariant();
            st->bind(i + 1, v);
        }
        st->step();
    }
    st.reset();
    tx.commit();
}

// The plain tool's time for a script. The script goes in on standard input, where sqlite3 takes dot
// commands as well as SQL (as one argument it takes SQL only and refuses ".mode"); a reference that
// failed would make every ratio meaningless, so a failure ends the benchmark.
inline double sqliteCli(const QString& file, const QString& script) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), file});
    p.write(script.toUtf8());
    p.write("\n");
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const double ms = t.nsecsElapsed() / 1e6;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed on the reference script: %s\n",
                     p.readAllStandardError().constData());
        std::exit(1);
    }
    return ms;
}

// Removes a database file with its write-ahead log and shared memory, so a run starts from nothing.
inline void removeDatabase(const QString& file) {
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(file + suffix);
}

// A new database file with the program's tables and `rows` generated employees, its log folded into
// the file; `then` changes the rows further before that.
inline void makeDatabase(const QString& file, int rows, const std::function<int(int)>& deptOf = {},
                         const std::function<void(db::Database&)>& then = {}) {
    removeDatabase(file);
    db::Database db;
    db.open(file, true);
    store::createSchema(db);
    fill(db, rows, deptOf);
    if (then) then(db);
    db.connection().execScript("PRAGMA wal_checkpoint(TRUNCATE)");
}

// The command line most benchmarks take: [rows] [folder], 100,000 employees in a folder of the
// benchmark's own under the temporary folder by default; the database is bench.db in the folder.
struct Run {
    int rows;
    QString dir;
    QString file;
};
inline Run arguments(int argc, char** argv, const QString& defaultFolder) {
    Run run;
    run.rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    run.dir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath() + "/" + defaultFolder;
    QDir().mkpath(run.dir);
    run.file = run.dir + "/bench.db";
    return run;
}

} // namespace bench
