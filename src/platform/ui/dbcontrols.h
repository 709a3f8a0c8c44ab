#pragma once
// Data-aware controls: each shows one field of a data source's current record and writes what the
// user types back into it (putting the dataset into edit state first, as the data source allows).
#include "platform/db/dataset.h"

#include <QAbstractTableModel>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <QToolButton>

class QButtonGroup;

namespace dbui {

// What every data-aware control shares: the source, the field name, and following the cursor.
class FieldLink : public QObject {
    Q_OBJECT
  public:
    explicit FieldLink(QObject* owner, std::function<void()> refresh);
    void setDataSource(db::DataSource* ds);
    db::DataSource* dataSource() const { return ds_; }
    void setDataField(const QString& name);
    const QString& dataField() const { return field_; }
    // The bound field of the current record, or null when the dataset is closed or lacks it.
    db::Field* field() const;
    // Puts the dataset into edit state and writes the value; false when nothing is bound.
    bool write(const QVariant& value);
    // The same from a signal handler: an error is shown in the error box and false returned.
    bool writeGuarded(const QVariant& value);
    bool updating() const { return updating_; }

  private:
    void changed();
    std::function<void()> refresh_;
    QPointer<db::DataSource> ds_;
    QString field_;
    QVector<QMetaObject::Connection> links_;
    bool updating_ = false;
    friend class Guard;
};

class DBEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit DBEdit(QWidget* parent = nullptr);
    void setDataSource(db::DataSource* ds) { link_.setDataSource(ds); }
    void setDataField(const QString& name) { link_.setDataField(name); }
    const QString& dataField() const { return link_.dataField(); }
    db::Field* field() const { return link_.field(); }

  private:
    void refresh();
    FieldLink link_;
    bool loading_ = false;
};

class DBComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit DBComboBox(QWidget* parent = nullptr);
    void setDataSource(db::DataSource* ds) { link_.setDataSource(ds); }
    void setDataField(const QString& name) { link_.setDataField(name); }
    const QString& dataField() const { return link_.dataField(); }
    db::Field* field() const { return link_.field(); }
    // Replaces the drop-down items, keeping the shown value.
    void setItems(const QStringList& items);

  private:
    void refresh();
    void userChanged(const QString& text);
    FieldLink link_;
    bool loading_ = false;
};

class DBMemo : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit DBMemo(QWidget* parent = nullptr);
    void setDataSource(db::DataSource* ds) { link_.setDataSource(ds); }
    void setDataField(const QString& name) { link_.setDataField(name); }
    const QString& dataField() const { return link_.dataField(); }

  private:
    void refresh();
    FieldLink link_;
    bool loading_ = false;
};

class DBText : public QLabel {
    Q_OBJECT
  public:
    explicit DBText(QWidget* parent = nullptr);
    void setDataSource(db::DataSource* ds) { link_.setDataSource(ds); }
    void setDataField(const QString& name) { link_.setDataField(name); }
    const QString& dataField() const { return link_.dataField(); }

  private:
    void refresh();
    FieldLink link_;
};

// Shows a picture field (BMP or any format Qt reads); bytes that are no picture show nothing.
class DBImage : public QLabel {
    Q_OBJECT
  public:
    explicit DBImage(QWidget* parent = nullptr);
    void setDataSource(db::DataSource* ds) { link_.setDataSource(ds); }
    void setDataField(const QString& name) { link_.setDataField(name); }
    // Writes picture bytes into the field (edit state first).
    bool setImageBytes(const QByteArray& bytes) { return link_.write(bytes); }
    const QString& dataField() const { return link_.dataField(); }
    bool hasPicture() const { return !image_.isNull(); }

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    void refresh();
    void showScaled();
    FieldLink link_;
    QImage image_;
};

// An integer field shown as a group of radio buttons: the value is the index of the checked one.
class DBRadioGroup : public QGroupBox {
    Q_OBJECT
  public:
    explicit DBRadioGroup(const QString& title, const QStringList& items, QWidget* parent = nullptr);
    void setDataSource(db::DataSource* ds) { link_.setDataSource(ds); }
    void setDataField(const QString& name) { link_.setDataField(name); }
    const QString& dataField() const { return link_.dataField(); }
    int itemIndex() const;
    void setItemIndex(int index); // as if the user clicked it
    QButtonGroup* buttons() const { return group_; }

  signals:
    void itemClicked(int index);

  private:
    void refresh();
    FieldLink link_;
    QButtonGroup* group_;
    bool loading_ = false;
};

// A date box: text typed freely, and a drop-down calendar that writes the picked day in the format
// (yyyy-MM-dd by default). The calendar opens on the box's date, or today when it holds none.
class DBDateEdit : public QWidget {
    Q_OBJECT
  public:
    explicit DBDateEdit(QWidget* parent = nullptr);
    void setDataSource(db::DataSource* ds) { link_.setDataSource(ds); }
    void setDataField(const QString& name) { link_.setDataField(name); }
    const QString& dataField() const { return link_.dataField(); }
    db::Field* field() const { return link_.field(); }
    void setDateFormat(const QString& format) { format_ = format; }
    QString dateFormat() const { return format_; }
    QString text() const { return edit_->text(); }
    void setText(const QString& text);
    QLineEdit* lineEdit() const { return edit_; }
    QToolButton* dropButton() const { return button_; }
    // The date the calendar would open on.
    QDate initialDate() const;
    void showCalendar();
    QCalendarWidget* calendar() const { return calendar_; }
    // What a click on a day of the calendar does.
    void pickDate(const QDate& date);

  signals:
    void datePicked(const QString& text);
    void textEdited(const QString& text);

  private:
    void refresh();
    FieldLink link_;
    QLineEdit* edit_;
    QToolButton* button_;
    QCalendarWidget* calendar_ = nullptr;
    QString format_ = QStringLiteral("yyyy-MM-dd");
    bool loading_ = false;
};

// Table model over a dataset. It shows the rows read when the dataset opened at once, learns the
// length of the whole result right after (the engine counts it; the rows are inserted, the view is
// not reset), and has the dataset read the rows the view comes to: a jump reads only the rows
// around the place it lands on, and rows far from the view are let go.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    struct Column {
        QString field;
        QString title;
        int width = 0;
    };
    explicit DatasetModel(QObject* parent = nullptr);
    void setDataSource(db::DataSource* ds);
    db::DataSource* dataSource() const { return ds_; }
    // Columns to show; empty = every field, titled by its name.
    void setColumns(const QList<Column>& columns);
    QList<Column> columns() const;
    QString fieldOfColumn(int column) const;
    void setReadOnly(bool ro) { readOnly_ = ro; }
    bool readOnly() const { return readOnly_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void setHeaderTitle(int column, const QString& title);

  private:
    db::Dataset* dataset() const;
    void reset();
    void rowsChanged();
    void learnRowCount();
    void fieldChanged(int fieldIndex);
    int fieldIndex(int column) const;
    QPointer<db::DataSource> ds_;
    QList<Column> columns_;
    QStringList titles_;
    bool readOnly_ = false;
    QVector<QMetaObject::Connection> links_;
    int rows_ = 0;        // what the view has been told
    bool counted_ = true; // false while the result's length is still to be learned
    int generation_ = 0;  // a count planned for an older result is dropped
    mutable bool reading_ = false;
};

// A grid that follows the dataset's cursor and moves it when the user picks a row.
class DBGrid : public QTableView {
    Q_OBJECT
  public:
    explicit DBGrid(QWidget* parent = nullptr);
    void setDataSource(db::DataSource* ds);
    db::DataSource* dataSource() const { return model_->dataSource(); }
    void setColumns(const QList<DatasetModel::Column>& columns);
    void setReadOnly(bool ro) { model_->setReadOnly(ro); }
    DatasetModel* datasetModel() const { return model_; }
    // The field shown in the focused column.
    QString selectedField() const;
    void syncToCursor();

  signals:
    void titleClicked(int column, const QString& fieldName);

  protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

  private:
    DatasetModel* model_;
    bool syncing_ = false;
};

// The picture formats the program stores: a BMP made from any image Qt can read.
QByteArray toBmpBytes(const QImage& image);

} // namespace dbui
