#pragma once
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QTreeWidget>

// The category dialog "新建类别": edits "LB.txt", the categories the card dialog offers.
// Every add and delete rewrites the file at once.
class TADDType_Frm : public QDialog {
    Q_OBJECT
  public:
    explicit TADDType_Frm(QWidget* parent = nullptr);

    QTreeWidget* ListView1;
    QLineEdit* Edit1;
    QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3; // 新增, 删除, 退出

    QStringList captions() const;

  public slots:
    void FormShow();
    void addType();
    void deleteType();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void writeList();
};

// The one category dialog of the run, made on first use.
TADDType_Frm* addTypeDialog();
extern QPointer<TADDType_Frm> ADDType_Frm;
