#pragma once
// The data modules: they own every table, query and data source for the whole run.
// All of them share one connection to the database file in the data directory.
#include "platform/db/dataset.h"
#include "platform/report/report.h"

#include <QObject>

namespace data {
// The program's one database (opened by the first data module that needs it).
db::Database& database();
// Opens the database file in the data directory if it is not open yet; throws naming the file.
void connectDataDirectory();
// Ends the run's use of the database: every statement finalised and the connection closed, which
// folds the write-ahead log back into the file (the file alone is then a complete copy).
void closeDatabase();
// Makes a new installation: the data directory with every permanent table, the root department
// and the region codes, and the list folder with its default lists. Existing data is left alone.
// Returns true when the database was created.
bool prepareInstallation();
// Loads the shipped region codes into an empty SFZ table of the database file.
void fillRegionCodes(const QString& file);
// Makes the seven data modules (DM, DM1, DMSFZ, ZJDM, LSTDM, DMGZ, DMdatatree), owned by the
// application, in the order the program starts them.
void createDataModules();
} // namespace data

class TDM : public QObject {
    Q_OBJECT
  public:
    explicit TDM(QObject* parent = nullptr);

    db::Table Users_Table;
    db::Query Users_Query;
    db::DataSource UsersDataSource1, Users_DataSource2;

    db::Table File_Table1;
    db::Query File_Query1, File_Query2;
    db::DataSource File_DataSource1, File_DataSource2;

    db::Table info_Table1;
    db::DataSource info_DataSource1;

    db::Table AddBook_Table1;
    db::Query AddBookQuery1;
    db::DataSource AddBook_DataSource1;

    db::Table work_Table1, Society_Table1, Training_Table1, Prize_Table1, Test_Table1, Transfer_Table1,
        changes_Table1;
    db::Query work_Query1, Society_Query1, Training_Query1, Prize_Query1, Test_Query1, Transfer_Query1,
        changes_Query1;
    db::DataSource work_DataSource1, work_DataSource2, Society_DataSource1, Society_DataSource2,
        Training_DataSource1, Training_DataSource2, Prize_DataSource1, Prize_DataSource2, Test_DataSource1,
        Test_DataSource2, Transfer_DataSource1, Transfer_DataSource2, changes_DataSource1,
        changes_DataSource2;

    // Reports; their datasets frDBDataSet1 (File_DataSource2), frAddBook (AddBook_DataSource1) and
    // frinfo (info_DataSource1) are registered by name with the report engine.
    report::Report frReport1, frReport2;

    // Called after employees were saved, imported or deleted. The signal follows once control is back
    // in the event loop and no transaction is open, so that a count on another connection sees the
    // change; several notes in a row give one signal. Posts of File_Table1 and File_Query1 note it
    // themselves.
    void noteEmployeesChanged();

  signals:
    void employeesChanged();

  private:
    void DataModuleCreate();
    void emitEmployeesChanged();
    bool employeesNoted_ = false;
};

class TDM1 : public QObject {
    Q_OBJECT
  public:
    explicit TDM1(QObject* parent = nullptr);
    db::Table Count_Table1, Tmp_ggTable1, Tmp_mmTable1, Tmp_allTable1;
    db::Query Count_Query1, Tmp_ggQuery1, Tmp_mmQuery1, Tmp_allQuery1;
    db::DataSource Count_DataSource1, Count_DataSource2, Tmp_ggDataSource1, Tmp_ggDataSource2,
        Tmp_mmDataSource1, Tmp_mmDataSource2, Tmp_allDataSource2;
    report::Report frReport3; // dataset frCount: Count_DataSource2

  private:
    void DataModuleCreate();
};

class TDMSFZ : public QObject {
    Q_OBJECT
  public:
    explicit TDMSFZ(QObject* parent = nullptr);
    db::Query SFZ_Query1;

  private:
    void DataModuleCreate();
};

class TZJDM : public QObject {
    Q_OBJECT
  public:
    explicit TZJDM(QObject* parent = nullptr);
    db::Table ZJ_Table1;
    db::Query ZJ_Query1;
    db::DataSource ZJ_DataSource1;

  private:
    void DataModuleCreate();
};

class TLSTDM : public QObject {
    Q_OBJECT
  public:
    explicit TLSTDM(QObject* parent = nullptr);
    db::Table LSTTable1;
    db::Query LSTQuery1;
    db::DataSource LSTDataSource1;

  private:
    void DataModuleCreate();
};

class TDMGZ : public QObject {
    Q_OBJECT
  public:
    explicit TDMGZ(QObject* parent = nullptr);
    db::Query GzQry1;
    db::DataSource GzDS1;

  private:
    void DataModuleCreate();
};

class TDMdatatree : public QObject {
    Q_OBJECT
  public:
    explicit TDMdatatree(QObject* parent = nullptr);
    db::Table TBTable;
    db::Query QryTmp, qryTree, qryChilds, qryDel;
    db::DataSource DataSource1;

  private:
    void DataModuleCreate();
};

extern TDM* DM;
extern TDM1* DM1;
extern TDMSFZ* DMSFZ;
extern TZJDM* ZJDM;
extern TLSTDM* LSTDM;
extern TDMGZ* DMGZ;
extern TDMdatatree* DMdatatree;

// The logged-in user's name, set by the login.
extern QString CurrentUserName;
