#pragma once
// How a batch import from the employee file speaks to the clerk: a question per employee already
// present (answering No stops them for the rest of the run), errors, and progress on long runs.
#include "registers/fileimport.h"

#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

namespace registers {

class ImportBoxes : public ImportFeedback {
  public:
    // `table` is the table's name as the messages say it ("证件管理表", "addBook表").
    ImportBoxes(QWidget* parent, const QString& table);
    ~ImportBoxes() override;
    bool alreadyPresent(const QString& number, const QString& name) override;
    void failed(const QString& message) override;
    void progress(int done, int total) override;

  private:
    QWidget* parent_;
    QString table_;
    QPointer<QProgressDialog> progress_;
};

} // namespace registers
