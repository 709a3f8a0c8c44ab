// The program's own write paths, run over and over in a process of their own so that a test can kill
// it at any moment (crash consistency) or run two of them at once on one database (two instances).
//
//   crash_child setup EMPLOYEES      a fresh database in data/ beside this program, with employees
//   crash_child work SEED            every write path in a random order, forever; "op NAME" on stdout
//                                    as each starts
//   crash_child edit NUMBER COUNT    edits the employee COUNT times, each edit with a work-history row
//   crash_child share NUMBER NAME COUNT
//                                    adds "NAME-i" to the employee's 备注说明 COUNT times, as another
//                                    clerk edits the same employee; a refused save is read again and retried
//   crash_child watch NUMBER         the records centre's list of every employee, standing on NUMBER;
//                                    says "ready", then answers each line from stdin: "rows N" or
//                                    "phone TEXT" waits (at most 20 s, the event loop running as in
//                                    the program) until the list shows N rows, or TEXT as the current
//                                    employee's 电话, and says what it shows and after how long
//   crash_child start                takes the database file as the program's start does; says "ready held"
//                                    or "ready told: <notice>", and ends on a line from stdin
//
// With HR_TEST_SERVER set (libpq connection settings) every operation works on that database server
// instead of the file in data/. "edit" and "share" say "ready" once connected and start on a line
// from stdin, so that two of them start together.
//
// The operations are those of the windows: the same functions, data modules and statements.
#include "app/startup.h"
#include "data/datamodules.h"
#include "data/server.h"
#include "exchange/workbookimport.h"
#include "platform/text/appdirs.h"
#include "platform/text/gbk.h"
#include "platform/ui/dialogs.h"
#include "queries/statistics.h"
#include "records/nodedialog.h"
#include "records/subrecords.h"
#include "records/treenodes.h"
#include "registers/addbookrules.h"
#include "registers/certificates.h"
#include "registers/fileimport.h"
#include "store/schema.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLockFile>
#include <QRandomGenerator>
#include <cstdio>

namespace {

void say(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The records centre leaves the employee on File_Table1 before the record form edits it.
void standOn(const QString& number) {
    db::Table& t = DM->File_Table1;
    if (t.isActive() && t.isEditing()) t.cancel();
    t.close();
    t.open();
    if (!t.locate(QStringLiteral("员工编号"), number))
        throw db::SqlError(QStringLiteral("employee %1 missing").arg(number));
}

class QuietImport : public registers::ImportFeedback {
  public:
    bool alreadyPresent(const QString&, const QString&) override { return false; }
    void failed(const QString& message) override { throw db::SqlError(message); }
};

// The workbook the import reads: the program's own text export of kImported employees numbered
// I00000 on, every FileData field but the photo in the table's order (the export has no title row).
constexpr int kImported = 1000;

QString importFile() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/import.txt");
}

void writeImportFile(db::Database& db) {
    QStringList fields = db.columnNames(QStringLiteral("FileData"));
    fields.removeAll(QStringLiteral("照片"));
    QByteArray out;
    auto line = [&](const QStringList& values) {
        for (const QString& v : values)
            out += text::toGbk(v) + '\t';
        out += "\r\n";
    };
    for (int i = 0; i < kImported; ++i) {
        QStringList values;
        for (const QString& f : fields) {
            if (f == QStringLiteral("员工编号"))
                values << QStringLiteral("I%1").arg(i, 5, 10, QLatin1Char('0'));
            else if (f == QStringLiteral("姓名"))
                values << QStringLiteral("导入%1").arg(i);
            else if (f == QStringLiteral("性别"))
                values << (i % 2 ? QStringLiteral("女") : QStringLiteral("男"));
            else if (f == QStringLiteral("隶属部门"))
                values << QStringLiteral("部门%1").arg(i % 7);
            else if (f == QStringLiteral("学历"))
                values << QStringLiteral("本科");
            else
                values << QString();
        }
        line(values);
    }
    QFile f(importFile());
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size())
        throw db::SqlError(QStringLiteral("cannot write %1").arg(importFile()));
}

int setup(int employees) {
    data::prepareInstallation();
    data::createDataModules();
    db::Database& db = data::database();
    db::Transaction tx(db);
    const QStringList degrees = {QStringLiteral("本科"), QStringLiteral("大专"), QStringLiteral("硕士")};
    for (int i = 0; i < employees; ++i)
        db.exec(QStringLiteral("insert into FileData (员工编号, 姓名, 性别, 隶属部门, 学历, 职务) "
                               "values (:n, :m, :s, :d, :x, '职员')"),
                {{QStringLiteral("n"), QStringLiteral("E%1").arg(i, 5, 10, QLatin1Char('0'))},
                 {QStringLiteral("m"), QStringLiteral("员工%1").arg(i)},
                 {QStringLiteral("s"), i % 3 == 0 ? QStringLiteral("女") : QStringLiteral("男")},
                 {QStringLiteral("d"), QStringLiteral("部门%1").arg(i % 7)},
                 {QStringLiteral("x"), degrees[i % 3]}});
    tx.commit();
    queries::runStatistics(db, QStringLiteral("学历"));
    writeImportFile(db);
    return 0;
}

// ---- the operations the crash test checks

// "新职务" saved in the position-change window: the change row and the employee's 职务 together.
void changePosition(const QString& token) {
    standOn(QStringLiteral("E00001"));
    records::OpenChangesRecords(QStringLiteral("E00001"));
    records::appendSubRecord(records::SubKind::Changes);
    db::Query& q = DM->changes_Query1;
    q.fieldByName(QStringLiteral("原职务"))
        .setValue(DM->File_Table1.fieldByName(QStringLiteral("职务")).value());
    q.fieldByName(QStringLiteral("新职务")).setValue(QStringLiteral("职务") + token);
    records::postWithMaster(q, QStringLiteral("新职务"), QStringLiteral("职务"));
}

// A department transfer: the transfer row and the employee's 隶属部门 together.
void transfer(const QString& token) {
    standOn(QStringLiteral("E00002"));
    records::OpenTransferRecords(QStringLiteral("E00002"));
    records::appendSubRecord(records::SubKind::Transfer);
    db::Query& q = DM->Transfer_Query1;
    q.fieldByName(QStringLiteral("原部门"))
        .setValue(DM->File_Table1.fieldByName(QStringLiteral("隶属部门")).value());
    q.fieldByName(QStringLiteral("新部门")).setValue(QStringLiteral("调入") + token);
    records::postWithMaster(q, QStringLiteral("新部门"), QStringLiteral("隶属部门"));
}

// The record form's "保存" after several boxes were changed: one row, all of them or none.
void saveEmployee(const QString& token) {
    standOn(QStringLiteral("E00003"));
    db::Table& t = DM->File_Table1;
    t.edit();
    for (const char* field : {"电话", "地址", "备注说明"})
        t.fieldByName(QString::fromUtf8(field)).setValue(token);
    t.post();
}

// "添加部门", "修改节点", "删除节点" of the department tree.
void departments(const QString& token) {
    db::Database& db = data::database();
    TNodeData root;
    {
        auto st = db.prepare(QStringLiteral("select nodeid, nodename, parentid, layer, icoindex from tb1 "
                                            "where parentid = '-1'"));
        if (!st->step()) throw db::SqlError(QStringLiteral("no root"));
        root = {st->textValue(0), st->textValue(1), st->textValue(2), st->textValue(3),
                qint32(st->intValue(4))};
    }
    TForm2 add;
    add.setup(root, TForm2::NewDepartment);
    add.edtNodeName->setText(QStringLiteral("新部门") + token);
    add.acceptNode();
    if (!add.saved()) throw db::SqlError(QStringLiteral("node not added"));
    TForm2 rename;
    rename.setup(add.resultRecord(), TForm2::Rename);
    rename.edtNodeName->setText(QStringLiteral("改名") + token);
    rename.acceptNode();
    if (!rename.saved()) throw db::SqlError(QStringLiteral("node not renamed"));
    // The tree's delete: refused while the node has children, then one statement.
    db::Query& q = DMdatatree->qryDel;
    q.close();
    q.clearParams();
    q.setSql(QStringLiteral("delete from tb1 where nodeid = :nodeid "));
    q.setParam(QStringLiteral("nodeid"), rename.resultRecord().nodeid);
    q.execSQL();
}

void statistics(const QString& item) {
    queries::runStatistics(data::database(), item);
}

// The registers' "导入": emptied first (as a clerk who starts over would), then filled from FileData.
void importRegister(const QString& table, const QStringList& columns) {
    db::Database& db = data::database();
    db.exec(QStringLiteral("delete from %1").arg(db::Database::quoteIdentifier(table)));
    QuietImport feedback;
    registers::importFromFileData(db, table, columns, feedback);
}

// "导入员工档案" of the main window: the previous import taken out again (one statement), then the
// workbook appended, all rows or none.
void importEmployees() {
    db::Database& db = data::database();
    db.exec(QStringLiteral("delete from FileData where 员工编号 like 'I%'"));
    const exchange::ImportSummary done = exchange::importEmployees(db, importFile());
    if (done.imported != kImported)
        throw db::SqlError(QStringLiteral("imported %1 of %2").arg(done.imported).arg(kImported));
}

int work(quint32 seed) {
    data::createDataModules();
    QRandomGenerator random(seed);
    const QStringList items = {QStringLiteral("学历"), QStringLiteral("职务"), QStringLiteral("性别")};
    // A place for further write paths: add a name here and a case below.
    const QStringList ops = {QStringLiteral("changes"),      QStringLiteral("transfer"),
                             QStringLiteral("employee"),     QStringLiteral("departments"),
                             QStringLiteral("statistics"),   QStringLiteral("addbook"),
                             QStringLiteral("certificates"), QStringLiteral("import")};
    for (quint64 n = 0;; ++n) {
        const QString op = ops[random.bounded(int(ops.size()))];
        const QString token = QStringLiteral("%1-%2").arg(seed).arg(n);
        say(QStringLiteral("op ") + op);
        if (op == QLatin1String("changes"))
            changePosition(token);
        else if (op == QLatin1String("transfer"))
            transfer(token);
        else if (op == QLatin1String("employee"))
            saveEmployee(token);
        else if (op == QLatin1String("departments"))
            departments(token);
        else if (op == QLatin1String("statistics"))
            statistics(items[random.bounded(int(items.size()))]);
        else if (op == QLatin1String("addbook"))
            importRegister(QStringLiteral("AddBook"), registers::addBookImportColumns());
        else if (op == QLatin1String("certificates"))
            importRegister(QStringLiteral("ZJ"), registers::certificateImportColumns());
        else if (op == QLatin1String("import"))
            importEmployees();
        say(QStringLiteral("done ") + op);
    }
}

// ---- two instances

// Each edit changes the employee's 备注说明 and adds a work-history row saying the same, as the record
// form and the work-history window would. A write that meets the other process's lock waits (the
// connection's busy timeout); one that still fails is reported and counted, never skipped silently.
void waitForGo() {
    say(QStringLiteral("ready"));
    char line[16];
    if (!std::fgets(line, sizeof line, stdin)) throw db::SqlError(QStringLiteral("no go"));
}

int edit(const QString& number, int count) {
    data::createDataModules();
    waitForGo();
    int failed = 0;
    for (int i = 1; i <= count; ++i) {
        try {
            standOn(number);
            db::Table& t = DM->File_Table1;
            t.edit();
            t.fieldByName(QStringLiteral("备注说明")).setValue(QStringLiteral("编辑%1").arg(i));
            t.post();
            records::OpenWorkRecords(number);
            records::appendSubRecord(records::SubKind::Work);
            DM->work_Query1.fieldByName(QStringLiteral("工作单位")).setValue(QStringLiteral("编辑%1").arg(i));
            DM->work_Query1.post();
        } catch (const std::exception& e) {
            ++failed;
            std::fprintf(stderr, "edit %d failed: %s\n", i, e.what());
            if (DM->File_Table1.isEditing()) DM->File_Table1.cancel();
            if (DM->work_Query1.isEditing()) DM->work_Query1.cancel();
        }
    }
    say(QStringLiteral("edits %1 failed %2").arg(count).arg(failed));
    return failed == 0 ? 0 : 1;
}

// Both clerks on one employee: each save adds its own mark to what was read. The kit refuses a save
// of a record another clerk changed since it was read (and reads it again); then the clerk sees the
// other's mark and adds the own once more. A mark lost at the end would be a change overwritten unseen.
int share(const QString& number, const QString& name, int count) {
    data::createDataModules();
    // Read before the start line, so that both clerks hold the same version of the record when they
    // begin: the second one's first save meets the first one's change, however the two are scheduled.
    standOn(number);
    waitForGo();
    int told = 0, failed = 0;
    db::Table& t = DM->File_Table1;
    for (int i = 1; i <= count; ++i) {
        const QString mark = QStringLiteral("%1-%2;").arg(name).arg(i);
        for (int attempt = 0;; ++attempt) {
            try {
                // Each refusal means the other clerk saved in between, which it does `count` times at
                // most; more refusals in a row would mean the record is never read again.
                if (attempt > count + 10)
                    throw db::SqlError(QStringLiteral("refused %1 times in a row").arg(attempt));
                t.edit();
                t.fieldByName(QStringLiteral("备注说明"))
                    .setValue(t.fieldByName(QStringLiteral("备注说明")).asString() + mark);
                t.post();
                break;
            } catch (const std::exception& e) {
                if (t.isEditing()) t.cancel();
                if (QString::fromUtf8(e.what()).contains(QStringLiteral("已被其他用户修改"))) {
                    ++told;
                    continue;
                }
                ++failed;
                std::fprintf(stderr, "edit %d failed: %s\n", i, e.what());
                break;
            }
        }
    }
    say(QStringLiteral("edits %1 told %2 failed %3").arg(count).arg(told).arg(failed));
    return failed == 0 ? 0 : 1;
}

// A clerk who only looks: nothing is refreshed by hand, the list follows what the other one stores.
int watch(const QString& number) {
    data::createDataModules();
    db::Query& list = DM->File_Query1;
    list.close();
    list.setSql(QStringLiteral("select * from FileData order by 员工编号"));
    list.open();
    if (!list.locate(QStringLiteral("员工编号"), number))
        throw db::SqlError(QStringLiteral("employee %1 missing").arg(number));
    say(QStringLiteral("ready"));
    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
        const QStringList ask = QString::fromUtf8(line).trimmed().split(QLatin1Char(' '));
        auto shown = [&] {
            return QStringLiteral("rows %1 current %2 phone %3")
                .arg(list.recordCount())
                .arg(list.fieldByName(QStringLiteral("员工编号")).asString(),
                     list.fieldByName(QStringLiteral("电话")).asString());
        };
        auto met = [&] {
            if (ask.value(0) == QLatin1String("rows")) return list.recordCount() == ask.value(1).toInt();
            return list.fieldByName(QStringLiteral("电话")).asString() == ask.value(1);
        };
        QElapsedTimer waited;
        waited.start();
        while (!met() && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        say(shown() + QStringLiteral(" after %1 ms").arg(waited.elapsed()));
    }
    return 0;
}

int start() {
    Dialogs::ScopedRecorder rec;
    const auto held = app::claimDatabaseFile(QDir(text::dataDir()).filePath(store::databaseFileName()));
    if (held)
        say(QStringLiteral("ready held"));
    else
        say(QStringLiteral("ready told: ") + rec->lastText().replace(QLatin1Char('\n'), QLatin1Char(' ')));
    char line[16];
    if (!std::fgets(line, sizeof line, stdin)) return 1;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Nothing may wait for a click: every message is recorded instead, and errors end the run.
    Dialogs::setHandler(std::make_unique<Dialogs::Recorder>());
    const QStringList args = app.arguments().mid(1);
    if (qEnvironmentVariableIsSet("HR_TEST_SERVER")) data::setServer(qEnvironmentVariable("HR_TEST_SERVER"));
    try {
        if (args.value(0) == QLatin1String("setup")) return setup(args.value(1).toInt());
        if (args.value(0) == QLatin1String("work")) return work(args.value(1).toUInt());
        if (args.value(0) == QLatin1String("edit")) return edit(args.value(1), args.value(2).toInt());
        if (args.value(0) == QLatin1String("start")) return start();
        if (args.value(0) == QLatin1String("watch")) return watch(args.value(1));
        if (args.value(0) == QLatin1String("share"))
            return share(args.value(1), args.value(2), args.value(3).toInt());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 3;
    }
    std::fprintf(stderr, "usage: crash_child setup N | work SEED | edit NUMBER COUNT | share NUMBER NAME "
                         "COUNT | watch NUMBER | start\n");
    return 2;
}
