#pragma once
#include "platform/ui/childforms.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

// The address book "通讯录": the card list, the cards grouped by category, find, delete, print, import.
class TAddBook_Form : public MdiChildForm {
    Q_OBJECT
  public:
    explicit TAddBook_Form(QWidget* owner = nullptr);

    QToolBar* ToolBar1;
    QToolButton *ToolButton5, *ToolButton6, *ToolButton1, *ToolButton7, *ToolButton13, *ToolButton2,
        *ToolButton8;
    QGroupBox* GroupBox1; // 快速定位
    QComboBox* ComboBox1;
    QLineEdit* search;
    QToolButton* SpeedButton1;
    QListWidget* Matches; // the cards a pinyin finds, shown when there are several
    QTreeWidget* TreeView1;
    QTreeWidget* ListView1;          // columns 员工编号, 姓名, E-Mail; each row keeps its card's row id
    QAction *I1, *N1, *L1, *D1, *P1; // the list's pop-up menu

    // Empties the card list and fills it again from AddBook.
    void ReloadCardList();
    // The row id of the card a list row shows.
    static qint64 cardOf(const QTreeWidgetItem* row);

  public slots:
    void FormShow();
    void quickFind();
    void importFromEmployees();
    void editTypes();
    void addCard();
    void editCard();
    void deleteCard();
    void printList();
    void exitForm();
    void ListView1MouseMove(QTreeWidgetItem* row);

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fillTree();
    bool moveTableToCard(qint64 rowid);
    // Lists the cards whose name `typed` picks as pinyin and shows the first; false when none.
    bool findByPinyin(const QString& typed);
    // Selects the card's row in the card list, reading the list again if the card is not in it yet.
    void showCard(qint64 card);
    QTreeWidgetItem* rowOfCard(qint64 rowid) const;
};

extern QPointer<TAddBook_Form> AddBook_Form;
