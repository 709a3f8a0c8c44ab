/*
 * Runs the export command: asks where to save, makes sure the name ends in .xls or .xlsx, hands
 * the dataset to exportDataSet, and warns when .xls cells were cut. The working directory is put
 * back however the function leaves.
 */
#include "exchange/xlsexport.h"

#include "exchange/xlsfile.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace exchange {

bool saveDataSetAsExcel(QWidget* parent, db::Dataset& ds) {
    const QString cwd = QDir::currentPath();
    // Its destructor restores the directory taken before the dialog on every exit: a cancel, a
    // return, or an exception thrown by the export.
    struct Restore {
        QString dir;
        ~Restore() { QDir::setCurrent(dir); }
    } restore{cwd};
    QString fileName = Dialogs::saveFileName(parent, QStringLiteral("请选择存储文件"), QString(),
                                             QStringLiteral("Excel文件(*.xls);;Excel 2007文件(*.xlsx)"));
    if (fileName.isEmpty()) return false;
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // Any other suffix is kept and .xls appended, so "a.txt" becomes "a.txt.xls".
    if (suffix != QLatin1String("xls") && suffix != QLatin1String("xlsx")) fileName += QStringLiteral(".xls");
    const int cut = exportDataSet(ds, fileName);
    if (cut > 0) {
        const QString text =
            QStringLiteral("已导出。有 %1 个单元格的文字长于 Excel文件(*.xls) 单元格能存放的 255 "
                           "字节，只保存了前面的部分。\n“Excel 2007文件(*.xlsx)”格式能完整保存这些文字。");
        Dialogs::message(parent, QStringLiteral("提示"), text.arg(cut), Dialogs::Icon::Warning);
    }
    return true;
}

} // namespace exchange
