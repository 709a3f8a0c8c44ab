// Times the certificates' batch import of generated employees into an empty ZJ against the sqlite3
// command running the equivalent insert … select on a copy of the same database.
// Usage: bench_registers [rows] [folder]
#include "registers/certificates.h"
#include "registers/fileimport.h"
#include "store/schema.h"

#include "../common/employees.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace {

class Silent : public registers::ImportFeedback {
  public:
    bool alreadyPresent(const QString&, const QString&) override { return false; }
    void failed(const QString& message) override { std::fprintf(stderr, "%s\n", qPrintable(message)); }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto [rows, dir, file] = bench::arguments(argc, argv, "hr-bench-registers");
    const QString copy = dir + "/cli.db";
    bench::removeDatabase(copy);
    bench::makeDatabase(file, rows);
    QFile::copy(file, copy);

    // What the import does, as one statement: every number not yet in ZJ, with its name, sex and ID.
    const QString sql =
        QStringLiteral("PRAGMA journal_mode=WAL; begin; insert into ZJ (员工编号,姓名,性别,身份证号) "
                       "select 员工编号,姓名,性别,身份证号 from FileData f where not exists "
                       "(select 1 from ZJ z where z.员工编号 = f.员工编号); commit;");
    bench::sqliteCli(dir + "/none.db", "select 1"); // process start warm
    const double cli = bench::sqliteCli(copy, sql);

    db::Database db;
    db.open(file, false);
    Silent silent;
    QElapsedTimer t;
    t.start();
    const registers::ImportCount first = registers::importFromFileData(
        db, QStringLiteral("ZJ"), registers::certificateImportColumns(), silent);
    const double ms = t.nsecsElapsed() / 1e6;
    t.restart();
    const registers::ImportCount again = registers::importFromFileData(
        db, QStringLiteral("ZJ"), registers::certificateImportColumns(), silent);
    const double secondMs = t.nsecsElapsed() / 1e6;
    db::Database check;
    check.open(copy, false);
    std::printf("%d employees into an empty ZJ\n", rows);
    std::printf("sqlite3 insert … select: %.1f ms (%d rows)\n", cli,
                check.scalar("select count(*) from ZJ").toInt());
    std::printf("batch import: %.1f ms (%d inserted), ratio %.2f x sqlite3\n", ms, first.inserted, ms / cli);
    std::printf("second run, all present: %.1f ms (%d present, messages stopped at the first)\n", secondMs,
                again.present);
    std::printf("peak memory %ld MB\n", bench::peakRssMb());
    return 0;
}
