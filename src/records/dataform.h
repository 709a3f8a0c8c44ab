#pragma once
// The employee record form "员工记录": one employee's master record (the row of FileData on which
// DM->File_Table1 stands) on two tabs, and seven tabs for the sub-record grids.
#include "platform/ui/childforms.h"
#include "records/recordshooks.h"
#include <QPointer>

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;

namespace image {
enum class PictureFormat;
}

namespace db {
class ConflictError;
}

namespace dbui {
class DBEdit;
class DBComboBox;
class DBMemo;
class DBImage;
class DBDateEdit;
} // namespace dbui

class TData_Frm;

namespace records {

// The sub-record tabs are built by their own unit through these hooks.
// buildSubRecordTabs runs once when the form is created (fill TabSheet3 ... TabSheet9);
// openSubRecords loads the seven grids for the employee number shown in DBBH, when the form is shown
// and again whenever File_Table1 moves to another employee while the form is open.
inline std::function<void(TData_Frm& form)> buildSubRecordTabs;
inline std::function<void(TData_Frm& form)> openSubRecords;

// Fills openRecordForm and setCategoryView of recordshooks.h with this form (called at start-up).
void registerRecordForm();

// The calendar year the service years are counted against; tests fix it.
inline std::function<QDate()> today = [] { return QDate::currentDate(); };

} // namespace records

class TData_Frm : public MdiChildForm {
    Q_OBJECT
  public:
    explicit TData_Frm(QWidget* owner = nullptr);

    // 0 in service, 1 departed, 2 probation: what ComboBox2 shows, DBLb's field and list, and which
    // date fields the two dates of "补充信息" edit.
    void SetCategoryView(int n);
    // The view currently shown (-1: the design arrangement, nothing picked).
    int categoryView() const { return view_; }
    QSize sizeHint() const override { return QSize(832, 486); }

    // Left column
    QComboBox* ComboBox1;
    QLineEdit* search;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton3;
    QTreeWidget* ListView1;

    // "当前记录"
    dbui::DBEdit* DBBH;
    dbui::DBEdit* DBXM;
    dbui::DBEdit* DBLSBM1;

    QTabWidget* PageControl1;
    // "基本档案", "补充信息", then the seven sub-record tabs (empty containers without a layout):
    // TabSheet3 工作简历, TabSheet4 社会关系, TabSheet5 培训记录, TabSheet6 奖惩管理, TabSheet7 考评记录,
    // TabSheet8 部门调动, TabSheet9 职务变更.
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    QWidget* TabSheet4;
    QWidget* TabSheet5;
    QWidget* TabSheet6;
    QWidget* TabSheet7;
    QWidget* TabSheet8;
    QWidget* TabSheet9;

    // "基本档案"
    dbui::DBComboBox *DBCXB, *DBMZ, *DBGJ, *DBHYZK, *DBZZMM, *DBHKXZ, *DBXL, *DBZY, *DBZH, *DBZC, *DBXZJB,
        *DBDLSB, *DBHHHZ, *DBHHSB, *DBLb;
    dbui::DBDateEdit *DBCSNL, *DBHSGZ;
    dbui::DBEdit *Edt_ID, *DBDH, *DBYB, *DBDZYJ, *DBEGL;
    QToolButton* SpeedButton2;
    dbui::DBMemo *DBMHK, *DBMDZ, *DBMBYYX, *DBMTC, *DBMBZ;
    QCheckBox* CheckBox1;
    QComboBox* ComboBox2;
    dbui::DBImage* DBImage1;
    QMenu* PopupMenu1;
    QAction *I1, *Test, *N2;

    // "补充信息"
    QLabel *Label10, *Label11;
    dbui::DBDateEdit *DBLBDHEQ, *DBLZRQ, *DBHTQDRQ, *DBHTZZRQ;
    dbui::DBEdit *DBEDHGL, *DBSBH, *DBJYZH, *DBYBZH, *DBZZZH, *DBYHKH, *DBXX, *DBSG, *DBTZ, *DBSL, *DBZZ,
        *DBHZ;
    QCheckBox* CheckBox2;
    dbui::DBComboBox *DBYHMC, *DBGZDJ;
    dbui::DBMemo* DBMGNJL;

    QPushButton* SavBtn;
    QPushButton* CalBtn;

  public slots:
    void FormShow();
    void DateTimeCSNLCloseUp();
    void DateTimeHSGZCloseUp();
    void DateTimeLBDHEQCloseUp();
    void DateTimeLZRQCloseUp();
    void DateTimeHTQDRQCloseUp();
    void DateTimeHTZZRQCloseUp();
    void chooseCategory(int n);
    void choosePhoto();
    void chooseJpegPhoto();
    void clearPhoto();
    void listColleagues();
    void locateEmployee();
    void checkIdNumber();
    void saveAndClose();
    // Before a sub-record is added: a new employee not yet written is saved (after asking) through
    // the checks of "保存", without closing the form. False when nothing may be added.
    bool saveBeforeSubRecord();
    void cancelAndClose();
    // The record's values as the form got them; "退出" asks before dropping anything changed since.
    void rememberOpenedValues();

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void buildLeftColumn(QWidget* host);
    QWidget* buildBasicTab();
    QWidget* buildExtraTab();
    void bindAll();
    void applyCategoryRow(int n);
    void designArrangement();
    void LoadLookupLists();
    void loadCategoryList(int n);
    void storePhoto(const QByteArray& bmp);
    void importPhoto(const QString& file, image::PictureFormat format);
    QString recordKey() const;
    void recordMoved();
    void reloadForRecord();
    void closeForm();
    bool passesSaveChecks();
    bool postOrResolve();
    void keepAsNewRecord(const db::ConflictError& e);

    bool changedSinceOpened();

    QVector<QVariant> opened_;
    int view_ = -1;
    QString loadedKey_;
    int loadedInsertRow_ = -1;
};

extern QPointer<TData_Frm> Data_Frm;
