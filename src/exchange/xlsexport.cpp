#include "exchange/xlsexport.h"

#include "exchange/xlsfile.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace exchange {

bool saveDataSetAsExcel(QWidget* parent, db::Dataset& ds) {
    const QString cwd = QDir::currentPath();
    struct Restore {
        QString dir;
        ~Restore() { QDir::setCurrent(dir); }
    } restore{cwd};
    QString fileName = Dialogs::saveFileName(parent, QStringLiteral("请选择存储文件"), QString(),
                                             QStringLiteral("Excel文件(*.xls);;Excel 2007文件(*.xlsx)"));
    if (fileName.isEmpty()) return false;
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix != QLatin1String("xls") && suffix != QLatin1String("xlsx")) fileName += QStringLiteral(".xls");
    exportDataSet(ds, fileName);
    return true;
}

} // namespace exchange
