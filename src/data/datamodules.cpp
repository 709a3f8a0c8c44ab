/*
 * Keeps the one shared db::Database that every data module works through, and opens it from either
 * the data folder or a server connection string. It also prepares a new installation and builds
 * the data modules. Each module's constructor binds its tables and queries to data::database(),
 * names them and links their data sources, then runs its DataModuleCreate through create(); that
 * step connects on first use and opens tables. After one module fails, the later ones skip their
 * opening steps. TDM gathers employee saves into one employeesChanged signal, sent only after the
 * saving transaction ends.
 */
#include "data/datamodules.h"
#include "data/server.h"
#include "data/startcheck.h"
#include "platform/report/datasetprovider.h"
#include "platform/text/appdirs.h"
#include "platform/text/defaultlists.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "store/regioncodes.h"
#include "store/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

// Each pointer is set by its module's constructor and stays null until createDataModules has run.
TDM* DM = nullptr;
TDM1* DM1 = nullptr;
TDMSFZ* DMSFZ = nullptr;
TZJDM* ZJDM = nullptr;
TLSTDM* LSTDM = nullptr;
TDMGZ* DMGZ = nullptr;
TDMdatatree* DMdatatree = nullptr;
QString CurrentUserName;

namespace data {

namespace {
// The server connection string lives in this function-local static; empty means the local database
// file is used instead.
QString& serverSetting() {
    static QString conninfo;
    return conninfo;
}

void fillRegionCodes(db::Database& db) {
    // Fills SFZ only when the table exists and is empty, so a second run adds nothing and a user's
    // edited codes stay as they are.
    if (!db.tableExists(QStringLiteral("SFZ")) ||
        db.scalar(QStringLiteral("select count(*) from SFZ")).toLongLong() > 0)
        return;
    db::Transaction tx(db);
    // Prepared once and reset before each row; positions 1 and 2 are the :bm and :dq parameters,
    // in that order.
    auto st = db.prepare(QStringLiteral("insert into SFZ (BM, DQ) values (:bm, :dq)"),
                         {{QStringLiteral("bm"), QString()}, {QStringLiteral("dq"), QString()}});
    for (const store::RegionCode& rc : store::loadRegionCodes()) {
        st->reset();
        st->bind(1, rc.code);
        st->bind(2, rc.name);
        st->step();
    }
    st.reset();
    tx.commit();
}
} // namespace

void setServer(const QString& conninfo) {
    serverSetting() = conninfo;
}
QString server() {
    return serverSetting();
}

db::Database& database() {
    // Made on the first call and kept for the whole run; every module's datasets point at this one
    // object.
    static db::Database* db = new db::Database();
    return *db;
}

void connectDataDirectory() {
    db::Database& db = database();
    // Every module calls this from its DataModuleCreate, so only the first call actually connects.
    if (db.isOpen()) return;
    if (!server().isEmpty()) {
        db.openServer(server());
        // A server database without FileData has not been set up; closing the connection again
        // lets a later call retry instead of working on it.
        if (!db.tableExists(QStringLiteral("FileData"))) {
            db.close();
            throw db::SqlError(QStringLiteral("服务器上的数据库 %1 还没有人事数据").arg(db.path()));
        }
        store::installRules(db);
        return;
    }
    const QString dir = text::dataDir();
    // Local mode needs the folder and the file to exist already; only prepareInstallation creates
    // them.
    if (!QFileInfo(dir).isDir())
        throw db::SqlError(QStringLiteral("数据目录 %1 不存在").arg(QDir::toNativeSeparators(dir)));
    const QString file = QDir(dir).filePath(store::databaseFileName());
    if (!QFileInfo::exists(file))
        throw db::SqlError(QStringLiteral("数据库文件 %1 不存在").arg(QDir::toNativeSeparators(file)));
    db.open(file, false);
    store::installRules(db);
}

void closeDatabase() {
    database().close();
}

void fillRegionCodes(const QString& file) {
    // Works on its own db::Database, apart from the shared one, so it can run before anything else
    // has connected.
    db::Database db;
    db.open(file, false);
    fillRegionCodes(db);
}

bool prepareInstallation() {
    // Becomes true only when this call created the schema, on the server or in a new file.
    bool created = false;
    text::prepareDataFolder();
    const QString dir = text::dataDir();
    if (!server().isEmpty()) {
        // The shared database: the tables made once, by whoever comes first.
        db::Database db;
        db.openServer(server());
        if (!db.tableExists(QStringLiteral("FileData"))) {
            store::createSchema(db);
            created = true;
        }
        fillRegionCodes(db);
        text::installDefaultLists(text::txtDir());
        return created;
    }
    QFileInfo info(dir);
    // The folder is created when missing; the isDir check below still stops a path that exists but
    // is not a folder.
    if (!info.exists()) QDir().mkpath(dir);
    const QString file = QDir(dir).filePath(store::databaseFileName());
    if (QFileInfo(dir).isDir() && !QFileInfo::exists(file)) {
        // Built under a temporary name and moved into place, so a failure leaves no half-made database.
        const QString tmp = file + QStringLiteral(".new");
        // A leftover ".new" file from an earlier failed attempt is removed, so the schema is built
        // in a fresh file.
        QFile::remove(tmp);
        {
            db::Database db;
            db.open(tmp, true);
            store::createSchema(db);
            db.connection().execScript(QStringLiteral("PRAGMA journal_mode = DELETE;"));
            db.close();
        }
        // On a failed rename the temporary file is removed and the error thrown; the database name
        // never holds a half-built file.
        if (!QFile::rename(tmp, file)) {
            QFile::remove(tmp);
            throw db::SqlError(QStringLiteral("无法创建数据库文件 %1").arg(QDir::toNativeSeparators(file)));
        }
        created = true;
    }
    // Also runs for a database that already existed, so an empty SFZ table is filled on a later
    // start.
    if (QFileInfo::exists(file)) fillRegionCodes(file);
    text::installDefaultLists(text::txtDir());
    return created;
}

void createDataModules() {
    QObject* app = QCoreApplication::instance();
    // All modules are parented to the application object. They are made in this order, so a
    // failure in TDM makes every later one skip its opening steps.
    new TDM(app);
    new TDM1(app);
    new TDMSFZ(app);
    new TZJDM(app);
    new TLSTDM(app);
    new TDMGZ(app);
    new TDMdatatree(app);
}

} // namespace data

namespace {
// A data module whose creation fails reports it and leaves its remaining steps undone; after a
// failure the modules still to come are made without their steps, so the one problem is told once.
void create(const std::function<void()>& steps) {
    if (data::dataModuleFailed()) return;
    // A false result from ui::guarded is recorded, and dataModuleFailed then stops every later
    // module's steps.
    if (!ui::guarded(steps)) data::noteDataModuleFailed();
}

void name(QObject* o, const char* n) {
    o->setObjectName(QString::fromLatin1(n));
}
} // namespace

// Gives member x an object name spelled as in the source, e.g. NAME(Users_Table) sets
// "Users_Table".
#define NAME(x) name(&x, #x)

// Every table and query here works on the shared data::database(); a table is also given the name
// of its database table.
TDM::TDM(QObject* parent)
    : QObject(parent), Users_Table(&data::database(), QStringLiteral("login")),
      Users_Query(&data::database()), File_Table1(&data::database(), QStringLiteral("FileData")),
      File_Query1(&data::database()), File_Query2(&data::database()),
      info_Table1(&data::database(), QStringLiteral("Info")),
      AddBook_Table1(&data::database(), QStringLiteral("AddBook")), AddBookQuery1(&data::database()),
      work_Table1(&data::database(), QStringLiteral("Work")),
      Society_Table1(&data::database(), QStringLiteral("Society")),
      Training_Table1(&data::database(), QStringLiteral("Training")),
      Prize_Table1(&data::database(), QStringLiteral("Prize")),
      Test_Table1(&data::database(), QStringLiteral("Test")),
      Transfer_Table1(&data::database(), QStringLiteral("Transfer")),
      changes_Table1(&data::database(), QStringLiteral("changes")), work_Query1(&data::database()),
      Society_Query1(&data::database()), Training_Query1(&data::database()), Prize_Query1(&data::database()),
      Test_Query1(&data::database()), Transfer_Query1(&data::database()), changes_Query1(&data::database()) {
    setObjectName(QStringLiteral("DM"));
    DM = this;
    NAME(Users_Table);
    NAME(Users_Query);
    NAME(File_Table1);
    NAME(File_Query1);
    NAME(File_Query2);
    NAME(info_Table1);
    NAME(AddBook_Table1);
    NAME(AddBookQuery1);
    NAME(work_Table1);
    NAME(work_Query1);
    NAME(Society_Table1);
    NAME(Society_Query1);
    NAME(Training_Table1);
    NAME(Training_Query1);
    NAME(Prize_Table1);
    NAME(Prize_Query1);
    NAME(Test_Table1);
    NAME(Test_Query1);
    NAME(Transfer_Table1);
    NAME(Transfer_Query1);
    NAME(changes_Table1);
    NAME(changes_Query1);
    Users_Table.setIndexFieldNames(QStringLiteral("用户名"));
    UsersDataSource1.setDataset(&Users_Query);
    Users_DataSource2.setDataset(&Users_Table);
    File_DataSource1.setDataset(&File_Query1);
    File_DataSource2.setDataset(&File_Table1);
    File_Query2.setMasterSource(&File_DataSource2);
    // Saves made through either the table or the query lead to the same gathered signal.
    File_Table1.afterPost = [this](db::Dataset&) { noteEmployeesChanged(); };
    File_Query1.afterPost = [this](db::Dataset&) { noteEmployeesChanged(); };
    info_DataSource1.setDataset(&info_Table1);
    AddBook_DataSource1.setDataset(&AddBook_Table1);
    for (db::Query* q : {&File_Query1, &AddBookQuery1, &work_Query1, &Society_Query1, &Training_Query1,
                         &Prize_Query1, &Test_Query1, &Transfer_Query1, &changes_Query1})
        q->setRequestLive(true);
    work_DataSource1.setDataset(&work_Query1);
    work_DataSource2.setDataset(&work_Table1);
    Society_DataSource1.setDataset(&Society_Query1);
    Society_DataSource2.setDataset(&Society_Table1);
    Training_DataSource1.setDataset(&Training_Query1);
    Training_DataSource2.setDataset(&Training_Table1);
    Prize_DataSource1.setDataset(&Prize_Query1);
    Prize_DataSource2.setDataset(&Prize_Table1);
    Test_DataSource1.setDataset(&Test_Query1);
    Test_DataSource2.setDataset(&Test_Table1);
    Transfer_DataSource1.setDataset(&Transfer_Query1);
    Transfer_DataSource2.setDataset(&Transfer_Table1);
    changes_DataSource1.setDataset(&changes_Query1);
    changes_DataSource2.setDataset(&changes_Table1);
    // Reports look up data sources by these names; "frDBDataSet1" reads File_Table1 through
    // File_DataSource2.
    report::ReportDatasets::registerDataset(QStringLiteral("frDBDataSet1"),
                                            std::make_shared<report::DatasetProvider>(&File_DataSource2));
    report::ReportDatasets::registerDataset(QStringLiteral("frAddBook"),
                                            std::make_shared<report::DatasetProvider>(&AddBook_DataSource1));
    report::ReportDatasets::registerDataset(QStringLiteral("frinfo"),
                                            std::make_shared<report::DatasetProvider>(&info_DataSource1));
    // Runs last, so the opening steps see a module whose names, links and report sources are all
    // in place.
    create([this] { DataModuleCreate(); });
}

void TDM::noteEmployeesChanged() {
    // The flag stays set while a signal is pending, so several saves before the event loop runs
    // give one signal.
    if (employeesNoted_) return;
    employeesNoted_ = true;
    // The zero-delay timer fires once control is back in the event loop, after the code that saved
    // has finished.
    QTimer::singleShot(0, this, &TDM::emitEmployeesChanged);
}

void TDM::emitEmployeesChanged() {
    // Checks again every 50 ms while a transaction is open; the flag stays set meanwhile, so new
    // saves schedule no more timers.
    if (data::database().isOpen() && data::database().transactionDepth() > 0) {
        // A save still in its transaction (a question asked half-way, say): wait for its end.
        QTimer::singleShot(50, this, &TDM::emitEmployeesChanged);
        return;
    }
    employeesNoted_ = false;
    emit employeesChanged();
}

void TDM::DataModuleCreate() {
    for (db::Table* t :
         {&Users_Table, &File_Table1, &info_Table1, &AddBook_Table1, &work_Table1, &Society_Table1,
          &Training_Table1, &Prize_Table1, &Test_Table1, &Transfer_Table1, &changes_Table1}) {
        // Returns at once once connected. A failed connection throws, leaving this table and the
        // rest unopened.
        data::connectDataDirectory();
        t->open();
    }
}

TDM1::TDM1(QObject* parent)
    : QObject(parent), Count_Table1(&data::database(), QStringLiteral("Count")),
      Tmp_ggTable1(&data::database(), QStringLiteral("tmp_gg")),
      Tmp_mmTable1(&data::database(), QStringLiteral("tmp_mm")),
      Tmp_allTable1(&data::database(), QStringLiteral("Tmp_all")), Count_Query1(&data::database()),
      Tmp_ggQuery1(&data::database()), Tmp_mmQuery1(&data::database()), Tmp_allQuery1(&data::database()) {
    setObjectName(QStringLiteral("DM1"));
    DM1 = this;
    NAME(Count_Table1);
    NAME(Tmp_ggTable1);
    NAME(Tmp_mmTable1);
    NAME(Tmp_allTable1);
    NAME(Count_Query1);
    NAME(Tmp_ggQuery1);
    NAME(Tmp_mmQuery1);
    NAME(Tmp_allQuery1);
    Count_DataSource1.setDataset(&Count_Query1);
    Count_DataSource2.setDataset(&Count_Table1);
    Tmp_ggDataSource1.setDataset(&Tmp_ggQuery1);
    Tmp_ggDataSource2.setDataset(&Tmp_ggTable1);
    Tmp_mmDataSource1.setDataset(&Tmp_mmQuery1);
    Tmp_mmDataSource2.setDataset(&Tmp_mmTable1);
    Tmp_allDataSource2.setDataset(&Tmp_allTable1);
    report::ReportDatasets::registerDataset(QStringLiteral("frCount"),
                                            std::make_shared<report::DatasetProvider>(&Count_DataSource2));
    create([this] { DataModuleCreate(); });
}

void TDM1::DataModuleCreate() {
    // Connected first, because the statement below runs on the shared connection.
    data::connectDataDirectory();
    // Count and the work tables are each connection's own (the statistics make them as temporary
    // tables): an empty Count to begin with, so that nothing shows the database's shared table of
    // that name, which an older copy of the program may still be filling.
    data::database().exec(QStringLiteral(
        "select cast(null as text) as 隶属部门, cast(null as text) as 项目, cast(null as integer) as 男, "
        "cast(null as integer) as 女, cast(null as integer) as 合计 into temp Count where 1 = 0"));
    // Opened only after the statement above has made the temporary Count.
    Count_Table1.open();
}

TDMSFZ::TDMSFZ(QObject* parent) : QObject(parent), SFZ_Query1(&data::database()) {
    setObjectName(QStringLiteral("DMSFZ"));
    DMSFZ = this;
    NAME(SFZ_Query1);
    create([this] { DataModuleCreate(); });
}

// The region codes are an ordinary table here; no table password is needed.
void TDMSFZ::DataModuleCreate() {
    // Only the connection is made here; SFZ_Query1 is left unopened.
    data::connectDataDirectory();
}

TZJDM::TZJDM(QObject* parent)
    : QObject(parent), ZJ_Table1(&data::database(), QStringLiteral("ZJ")), ZJ_Query1(&data::database()) {
    setObjectName(QStringLiteral("ZJDM"));
    ZJDM = this;
    NAME(ZJ_Table1);
    NAME(ZJ_Query1);
    ZJ_DataSource1.setDataset(&ZJ_Table1);
    create([this] { DataModuleCreate(); });
}

void TZJDM::DataModuleCreate() {
    data::connectDataDirectory();
    // Needs the connection before the table is opened.
    ZJ_Table1.open();
}

TLSTDM::TLSTDM(QObject* parent)
    : QObject(parent), LSTTable1(&data::database(), QStringLiteral("LSBM")), LSTQuery1(&data::database()) {
    setObjectName(QStringLiteral("LSTDM"));
    LSTDM = this;
    NAME(LSTTable1);
    NAME(LSTQuery1);
    LSTDataSource1.setDataset(&LSTTable1);
    create([this] { DataModuleCreate(); });
}

void TLSTDM::DataModuleCreate() {
    data::connectDataDirectory();
    LSTTable1.open();
}

TDMGZ::TDMGZ(QObject* parent) : QObject(parent), GzQry1(&data::database()) {
    setObjectName(QStringLiteral("DMGZ"));
    DMGZ = this;
    NAME(GzQry1);
    GzDS1.setDataset(&GzQry1);
    create([this] { DataModuleCreate(); });
}

void TDMGZ::DataModuleCreate() {
    // Only connects; GzQry1 is left unopened.
    data::connectDataDirectory();
}

TDMdatatree::TDMdatatree(QObject* parent)
    : QObject(parent), TBTable(&data::database(), QStringLiteral("tb1")), QryTmp(&data::database()),
      qryTree(&data::database()), qryChilds(&data::database()), qryDel(&data::database()) {
    setObjectName(QStringLiteral("DMdatatree"));
    DMdatatree = this;
    NAME(TBTable);
    NAME(QryTmp);
    NAME(qryTree);
    NAME(qryChilds);
    NAME(qryDel);
    // QryTmp reads all of tb1 and is not opened here; only TBTable is opened in DataModuleCreate.
    QryTmp.setSql(QStringLiteral("select * from tb1"));
    DataSource1.setDataset(&QryTmp);
    create([this] { DataModuleCreate(); });
}

void TDMdatatree::DataModuleCreate() {
    data::connectDataDirectory();
    TBTable.open();
}
