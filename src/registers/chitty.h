#pragma once
#include "platform/ui/childforms.h"
#include "platform/ui/dbcontrols.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

// The certificates window "证件管理": one record of ZJ per employee, with five scanned certificates.
class TChitty_Form : public MdiChildForm {
    Q_OBJECT
  public:
    explicit TChitty_Form(QWidget* owner = nullptr);

    QToolBar* ToolBar1;
    QToolButton *ToolButton5, *ToolButton1, *ToolButton2, *ToolButton3, *ToolButton7, *ToolButton8;
    QGroupBox* GroupBox1; // 快速定位
    QComboBox* ComboBox1;
    QLineEdit* search;
    QToolButton* SpeedButton1;
    QGroupBox* GroupBox2; // 当前记录
    dbui::DBEdit *DBBH, *DBXM, *DBSEX, *DBSFZ;
    QTabWidget* PageControl1;
    QTabWidget* PageControl2; // the five certificate tabs
    dbui::DBImage *SFZDBImage, *ZZZDBImage, *SBZDBImage, *YBZDBImage, *QYZDBImage;
    QAction *I1, *MenuItem1, *MenuItem3, *MenuItem5, *MenuItem7; // 导入照片
    QAction *L1, *L2, *L3, *L4, *L5;                             // 导出照片
    QAction *N2, *MenuItem2, *MenuItem4, *MenuItem6, *MenuItem8; // 删除照片
    dbui::DBGrid* ZJDBGrid1;
    QAction* Excel1;

  public slots:
    void addRecord();
    void saveRecord();
    void refreshList();
    void importFromEmployees();
    void deleteRecord();
    void exitForm();
    void quickFind();
    void exportToExcel();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The checks of "保存": a number typed, and no other record with it.
    bool passesSaveChecks();
    void importImage(int kind);
    void exportImage(int kind);
    void deleteImage(int kind);
};

extern QPointer<TChitty_Form> Chitty_Form;
