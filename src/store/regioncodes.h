#pragma once
#include <QList>
#include <QString>

namespace store {

struct RegionCode {
    QString code; // six digits
    QString name; // full name from the province down
};

// The shipped GB/T 2260 codes, sorted by code, for filling the table SFZ.
QList<RegionCode> loadRegionCodes();

} // namespace store
