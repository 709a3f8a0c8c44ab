#pragma once
// Before an import from a sheet with titles: the clerk sees each column, its title, the field it goes
// to and its first values as they will be stored, and may send a column elsewhere or leave it out.
#include "exchange/workbookimport.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QTableWidget;

namespace exchange {

class ImportColumnsDialog : public QDialog {
    Q_OBJECT
  public:
    ImportColumnsDialog(const SheetColumns& sheet, const QList<ImportField>& fields,
                        QWidget* parent = nullptr);

    // The sheet's columns with the fields as the clerk left them.
    SheetColumns columns() const;
    QTableWidget* table() const { return table_; }
    // The drop-down of a column: "（不导入）" and then the fields.
    QComboBox* fieldBox(int column) const;
    QPushButton* okButton() const { return ok_; }

    void accept() override;

  private:
    void showValues(int column);

    SheetColumns sheet_;
    QList<ImportField> fields_;
    QTableWidget* table_ = nullptr;
    QPushButton* ok_ = nullptr;
};

} // namespace exchange
