/*
 * Turns the import run's calls into modal boxes over the parent window. The progress dialog is
 * made on the first progress call, takes that call's total as its range, and is kept until this
 * object goes.
 */
#include "registers/importboxes.h"
#include "platform/ui/dialogs.h"

#include <QProgressDialog>

namespace registers {

ImportBoxes::ImportBoxes(QWidget* parent, const QString& table) : parent_(parent), table_(table) {}

ImportBoxes::~ImportBoxes() {
    delete progress_;
}

// Choosing No returns false, which stops these questions for the rest of the run.
bool ImportBoxes::alreadyPresent(const QString& number, const QString& name) {
    return Dialogs::question(parent_, QStringLiteral("提示"),
                             alreadyPresentText(table_, number, name) +
                                 QStringLiteral("\n\n其余已存在的记录还要逐条提示吗？"
                                                "（选“否”则本次导入不再提示）"));
}

void ImportBoxes::failed(const QString& message) {
    Dialogs::message(parent_, QStringLiteral("错误"), message, Dialogs::Icon::Error);
}

void ImportBoxes::progress(int done, int total) {
    if (!progress_) {
        // An empty cancel text leaves the dialog without a Cancel button.
        progress_ =
            new QProgressDialog(QStringLiteral("正在从档案表导入记录……"), QString(), 0, total, parent_);
        progress_->setObjectName(QStringLiteral("ImportProgress"));
        progress_->setWindowTitle(QStringLiteral("成批导入"));
        progress_->setWindowModality(Qt::WindowModal);
        progress_->setMinimumDuration(500);
        progress_->setAutoClose(true);
    }
    progress_->setValue(done);
}

} // namespace registers
