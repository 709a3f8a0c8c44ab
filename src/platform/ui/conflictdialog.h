#pragma once
// After a save refused because another clerk changed the record first: each field the clerk changed,
// with the other clerk's value and the clerk's own. Nothing is written until the clerk answers, and
// the dialog closes only by one of its two answers.
#include <QDialog>

class QPushButton;
class QTableWidget;

namespace db {
class ConflictError;
class Dataset;
} // namespace db

namespace dbui {

class ConflictDialog : public QDialog {
    Q_OBJECT
  public:
    enum class Answer { KeepMine, TakeTheirs };

    // `ds` names the fields of the conflict's changes.
    ConflictDialog(db::Dataset& ds, const db::ConflictError& conflict, QWidget* parent = nullptr);

    Answer answer() const { return answer_; }
    // Rows: field, 其他用户的值, 您的值.
    QTableWidget* table() const { return table_; }
    QPushButton* keepMineButton() const { return keepMine_; }
    QPushButton* takeTheirsButton() const { return takeTheirs_; }

    // Shows the dialog modally and returns the clerk's answer.
    static Answer ask(db::Dataset& ds, const db::ConflictError& conflict, QWidget* parent);

  protected:
    void reject() override; // Esc answers nothing

  private:
    QTableWidget* table_ = nullptr;
    QPushButton* keepMine_ = nullptr;
    QPushButton* takeTheirs_ = nullptr;
    Answer answer_ = Answer::TakeTheirs;
};

} // namespace dbui
