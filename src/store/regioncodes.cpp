#include "store/regioncodes.h"

#include <QFile>
#include <stdexcept>

// The core library is static: the linker keeps the compiled-in file only when its initialiser is named.
static void initRegionResources() {
    Q_INIT_RESOURCE(regions);
}

namespace store {

QList<RegionCode> loadRegionCodes() {
    initRegionResources();
    QFile file(QStringLiteral(":/regions/sfz.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("程序中缺少地区代码表，无法核对身份证号。请重新安装本程序。").toStdString());
    QList<RegionCode> codes;
    const QList<QByteArray> lines = file.readAll().split('\n');
    codes.reserve(lines.size());
    for (const QByteArray& line : lines) {
        const qsizetype tab = line.indexOf('\t');
        if (tab != 6) continue;
        codes.append({QString::fromLatin1(line.left(6)), QString::fromUtf8(line.mid(7)).trimmed()});
    }
    return codes;
}

} // namespace store
