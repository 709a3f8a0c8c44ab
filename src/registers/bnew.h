#pragma once
#include "platform/ui/dbcontrols.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

// The card dialog "新联系人": every field of the current AddBook record, for a new card and for a change.
class TBNEW_Frm : public QDialog {
    Q_OBJECT
  public:
    explicit TBNEW_Frm(QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    // 常用
    dbui::DBComboBox* DBType;
    dbui::DBEdit *No, *Name, *Consonant, *Surname, *Praenomen, *Petname, *Emailadd;
    // 个人
    dbui::DBEdit *Cellularphone, *Pager, *QQNo, *ICQNo, *MSNNo, *Personalmainpage;
    dbui::DBComboBox* Sex;
    dbui::DBDateEdit* Birthday; // its drop button is the date picker
    QToolButton* DateTimePicker1;
    dbui::DBMemo* Love;
    // 家庭
    dbui::DBEdit *State, *Province, *Tel1, *Tel2, *Town, *Fax, *Zipcode, *Streetadd;
    // 单位
    dbui::DBEdit *Corporation, *Position, *State1, *Department, *Province1, *Tel3, *Town1, *Tel4, *Zipcode1,
        *Fax1, *Add, *Mainpage;
    // 其他
    dbui::DBMemo* Memo;
    QPushButton *BitBtn4, *BitBtn5; // 确定, 取消

  public slots:
    void FormShow();
    void NameKeyPress();
    void takeBirthday(const QDate& date);
    void saveCard();
    // Closing by the title bar or Esc drops the pending changes as "取消" does, so nothing half-typed
    // is posted later by an unrelated move of the table; when something was typed the clerk is asked
    // first, and "否" keeps the dialog open.
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // 声母查询 := the pinyin of the name shown.
    void fillSpelling();
    bool nameTyped_ = false;
};

// The one card dialog of the run, made on first use.
TBNEW_Frm* cardDialog();
extern QPointer<TBNEW_Frm> BNEW_Frm;
