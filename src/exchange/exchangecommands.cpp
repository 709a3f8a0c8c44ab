#include "exchange/commands.h"

#include "data/datamodules.h"
#include "exchange/columnrules.h"
#include "exchange/importcolumns.h"
#include "exchange/textexport.h"
#include "exchange/workbookimport.h"
#include "platform/db/sqlerror.h"
#include "platform/text/appdirs.h"
#include "platform/text/fileerror.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <algorithm>

namespace exchange {
namespace {

// Every routine that shows a file dialog leaves the working directory as it found it.
struct KeepWorkingDirectory {
    QString dir = QDir::currentPath();
    ~KeepWorkingDirectory() { QDir::setCurrent(dir); }
};

struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Bound grids show the new rows: the current employee table and the shared employee list.
void refreshEmployeeViews() {
    if (!DM) return;
    for (db::Dataset* ds :
         {static_cast<db::Dataset*>(&DM->File_Table1), static_cast<db::Dataset*>(&DM->File_Query1)})
        if (ds->isActive()) ds->refresh();
    DM->noteEmployeesChanged();
}

// Where the columns the clerk confirmed are kept, beside the database.
QString columnMemoryFile() {
    return QDir(text::dataDir()).filePath(QStringLiteral("importcolumns.json"));
}

// A sheet with titles goes through the clerk's check of its columns; false when the clerk cancels.
bool confirmColumns(QWidget* owner, const QString& fileName, SheetColumns& columns) {
    if (!columns.titled) return true;
    const QList<ImportField> fields = importFields(data::database());
    ColumnMemory memory(columnMemoryFile());
    const QStringList recalled = memory.recall(columns.titles);
    const bool fits =
        recalled.size() == columns.fields.size() &&
        std::all_of(recalled.begin(), recalled.end(), [&](const QString& f) {
            return f.isEmpty() || std::any_of(fields.begin(), fields.end(),
                                              [&](const ImportField& i) { return i.name == f; });
        });
    if (fits) columns.fields = recalled;
    ImportColumnsDialog dialog(columns, fields, owner,
                               [fileName](int row) { return readColumns(data::database(), fileName, row); });
    if (dialog.exec() != QDialog::Accepted) return false;
    columns = dialog.columns();
    try {
        memory.remember(columns.titles, columns.fields);
    } catch (const text::FileError&) {
        // Not remembered: the clerk confirms the columns again next time; the import goes on.
    }
    return true;
}

} // namespace

void importWorkbook(QWidget* owner) {
    KeepWorkingDirectory keep;
    const QString fileName =
        Dialogs::openFileName(owner, QStringLiteral("请选择打开文件"), QString(),
                              QStringLiteral("表格文件(*.xls *.xlsx *.txt);;Excel文件(*.xls);;"
                                             "Excel 2007文件(*.xlsx);;本程序导出的数据文件(*.xls *.txt)"));
    if (fileName.isEmpty()) return;

    // A pending edit of the current employee goes in first, as it would when the table moves on.
    if (DM && DM->File_Table1.isActive()) DM->File_Table1.checkBrowseMode();

    SheetColumns columns;
    try {
        columns = readColumns(data::database(), fileName);
    } catch (const text::FileError& e) {
        Dialogs::message(owner, QStringLiteral("错误"), e.text() + QStringLiteral("\n没有导入任何记录。"),
                         Dialogs::Icon::Error);
        return;
    }
    if (!confirmColumns(owner, fileName, columns)) return;

    ImportSummary summary;
    {
        QProgressDialog progress(QStringLiteral("正在导入员工档案……"), QStringLiteral("取消"), 0, 0, owner);
        progress.setObjectName(QStringLiteral("ImportProgress"));
        progress.setWindowTitle(QStringLiteral("数据导入"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(500);
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        WaitCursor wait;
        try {
            const DepartmentQuestion ask =
                departmentQuestion ? departmentQuestion(owner) : DepartmentQuestion();
            summary = importEmployees(
                data::database(), fileName, columns,
                [&progress](int rows) {
                    progress.setLabelText(QStringLiteral("正在导入员工档案……（已读取 %1 条）").arg(rows));
                    progress.setValue(0);
                    QCoreApplication::processEvents();
                    return !progress.wasCanceled();
                },
                [&](const QList<DepartmentCount>& missing) {
                    // The question stands alone on the screen: the rows are all read by now.
                    progress.hide();
                    QApplication::restoreOverrideCursor();
                    const DepartmentMaker make = ask ? ask(missing) : DepartmentMaker();
                    QApplication::setOverrideCursor(Qt::WaitCursor);
                    return make;
                });
        } catch (const ImportError& e) {
            progress.close();
            Dialogs::message(owner, QStringLiteral("错误"), e.text(), Dialogs::Icon::Error);
            return;
        } catch (const text::FileError& e) {
            progress.close();
            Dialogs::message(owner, QStringLiteral("错误"), e.text() + QStringLiteral("\n没有导入任何记录。"),
                             Dialogs::Icon::Error);
            return;
        }
    }
    refreshEmployeeViews();
    Dialogs::message(owner, QStringLiteral("提示"), importSummaryText(summary));
}

void exportText(QWidget* owner) {
    if (!Dialogs::question(owner, QStringLiteral("提示"), QStringLiteral("确认导出Excel文件!"))) return;
    try {
        // The file gets what is stored; what a clerk is typing into an employee is theirs to save.
        KeepWorkingDirectory keep;
        QString fileName = Dialogs::saveFileName(owner, QStringLiteral("请选择存储文件"), QString(),
                                                 QStringLiteral("Excel文件(*.xls)"));
        if (fileName.isEmpty()) return;
        if (QFileInfo(fileName).suffix().isEmpty()) fileName += QStringLiteral(".xls");
        {
            WaitCursor wait;
            exportFileDataText(data::database(), fileName);
        }
        Dialogs::message(owner, QStringLiteral("提示"), QStringLiteral("成功导出！"));
    } catch (const text::FileError& e) {
        Dialogs::message(owner, QStringLiteral("错误"), QStringLiteral("导出数据异常") + e.text(),
                         Dialogs::Icon::Error);
    } catch (const db::SqlError& e) {
        Dialogs::message(owner, QStringLiteral("错误"), QStringLiteral("导出数据异常") + e.text(),
                         Dialogs::Icon::Error);
    } catch (const std::exception& e) {
        Dialogs::message(owner, QStringLiteral("错误"),
                         QStringLiteral("导出数据异常") + QString::fromUtf8(e.what()), Dialogs::Icon::Error);
    }
}

} // namespace exchange
