#pragma once
// Before an import from a sheet with titles: the clerk sees which row holds the titles (and the rows
// above it, which are not imported), each column, its title, the field it goes to and its first values
// as they will be stored, and may pick another titles row, send a column elsewhere or leave it out.
#include "exchange/workbookimport.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace exchange {

class ImportColumnsDialog : public QDialog {
    Q_OBJECT
  public:
    // `reread` reads the sheet again with another row as its titles (readColumns); without it the
    // titles row cannot be changed.
    ImportColumnsDialog(const SheetColumns& sheet, const QList<ImportField>& fields,
                        QWidget* parent = nullptr,
                        const std::function<SheetColumns(int titleRow)>& reread = {});

    // The sheet's columns with the fields as the clerk left them.
    SheetColumns columns() const;
    QTableWidget* table() const { return table_; }
    // The drop-down of a column: "（不导入）" and then the fields.
    QComboBox* fieldBox(int column) const;
    // The rows the titles may be in.
    QComboBox* titleRowBox() const { return titleRow_; }
    // The rows above the titles, which are not imported.
    QLabel* skippedLabel() const { return skipped_; }
    QPushButton* okButton() const { return ok_; }

    void accept() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fill();
    void showValues(int column);
    void titleRowPicked(int index);

    SheetColumns sheet_;
    QList<ImportField> fields_;
    std::function<SheetColumns(int)> reread_;
    QComboBox* titleRow_ = nullptr;
    QLabel* skipped_ = nullptr;
    QTableWidget* table_ = nullptr;
    QPushButton* ok_ = nullptr;
};

} // namespace exchange
