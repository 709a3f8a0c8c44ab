#pragma once
// What the seven sub-record editing windows share: fields bound to the kind's data source, laid out
// label beside field, calendar pickers, the Enter order, and "保存" / "取消" at the bottom.
#include "platform/ui/childforms.h"
#include "records/subrecords.h"

#include <QList>
#include <QPointer>

class QGridLayout;
class QLabel;
class QPushButton;

namespace dbui {
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBMemo;
} // namespace dbui

class TSubRecordForm : public MdiChildForm {
    Q_OBJECT
  public:
    // `columns`: how many label-field pairs stand side by side.
    TSubRecordForm(records::SubKind kind, QWidget* owner, int columns = 1);

    records::SubKind kind() const { return kind_; }
    db::Query& query() const { return records::subQuery(kind_); }

    QPushButton* BitBtn1; // 保存
    QPushButton* BitBtn2; // 取消

  public slots:
    void saveAndClose();
    void cancelAndClose();

  protected:
    // Posts the row (and, for transfers and position changes, the employee with it).
    virtual void saveRecord();
    // Runs when the pending row is cancelled, by "取消" or by closing the window.
    virtual void cancelRecord();
    // Lists are loaded when the window is shown.
    virtual void loadLists() {}

    dbui::DBEdit* addEdit(const QString& objectName, const QString& label, const QString& field);
    dbui::DBComboBox* addCombo(const QString& objectName, const QString& label, const QString& field,
                               const QStringList& items = {});
    dbui::DBMemo* addMemo(const QString& objectName, const QString& label, const QString& field, int rows = 2,
                          bool scrollBar = false);
    // A date field: an edit box with a calendar picker that writes "yyyy-MM-dd" text into the field.
    dbui::DBDateEdit* addDate(const QString& objectName, const QString& pickerName, const QString& label,
                              const QString& field);
    // Puts a widget of its own into the next row.
    void addRow(const QString& label, QWidget* field, QWidget* buddy = nullptr);
    // Enter in each of these moves the focus to the next one; the last one has no handler.
    // A window may have several such chains.
    void addEnterOrder(const QList<QWidget*>& order);
    // Lays out the buttons and fixes the window's size; called last by each window's constructor.
    void finishLayout();
    // Loads a list file into a drop-down, keeping the shown text.
    static void loadListInto(dbui::DBComboBox* box, const QString& file);

    // Tchanges_Form keeps the standard title-bar buttons.
    void keepStandardTitleButtons() { standardTitleButtons_ = true; }

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void addLabelled(const QString& label, QWidget* field, QWidget* buddy);

    records::SubKind kind_;
    QGridLayout* grid_;
    int columns_;
    int count_ = 0;
    QList<QList<QPointer<QWidget>>> enterOrders_;
    bool standardTitleButtons_ = false;
};
