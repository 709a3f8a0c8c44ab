#pragma once
// "树形部门管理": the department picker of the transfer dialog. Made hidden at start-up and kept
// for the whole run; each click on a node writes the node into the transfer and employee records.
#include <QDialog>
#include <QPointer>

class TDeptTreeView;
class QPushButton;

class TTreeFrm : public QDialog {
    Q_OBJECT
  public:
    explicit TTreeFrm(QWidget* parent = nullptr);

    TDeptTreeView* dbtree;
    QPushButton* BitBtn1;
    QPushButton* BtExit;

  public slots:
    void dbtreeClick();

  private:
    void FormCreate();
};

extern QPointer<TTreeFrm> TreeFrm;
