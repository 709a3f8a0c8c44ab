#pragma once
#include "platform/ui/childforms.h"
#include <QPointer>

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

// The basic-data window: edits the sixteen lookup lists of the employee record, one item at a time.
// Every add and delete rewrites the chosen list file at once.
class TDefinitionForm : public MdiChildForm {
    Q_OBJECT
  public:
    explicit TDefinitionForm(QWidget* owner = nullptr);

    QGroupBox* RadioGroup1;
    QButtonGroup* RadioButtons; // the sixteen choices of RadioGroup1, ids 0..15
    QListWidget* ListBox1;
    QGroupBox* GroupBox1;
    QLineEdit* Edit1;
    QPushButton* BitBtn1; // 增加
    QPushButton* BitBtn3; // 删除
    QPushButton* BitBtn4; // 退出

    // The list file chosen last (its name as the list table gives it); empty until a list is chosen.
    QString currentListFile() const { return fileName_; }
    int itemIndex() const { return RadioButtons->checkedId(); }
    // Chooses a list as a click on its caption does.
    void setItemIndex(int index);

  public slots:
    void showList(int index);
    void addEntry();
    void deleteEntry();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QStringList items() const;
    void writeItems();
    QString fileName_;
};

extern QPointer<TDefinitionForm> DefinitionForm;
