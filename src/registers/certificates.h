#pragma once
// The rules of the certificates register (table ZJ): the save check and the five image kinds.
#include "platform/db/dataset.h"

#include <QString>
#include <QStringList>

namespace registers {

// The image fields of ZJ, in the order of the window's tabs.
QStringList certificateImageFields();

// Whether another record of `table` than the one with `rowid` (-1 for a record not yet stored)
// carries `number`, compared as typed.
bool numberTakenByOther(db::Database& db, const QString& table, const QString& number, qint64 rowid);

// Why a quick find by `field` cannot run on `ds` (no field chosen, or none of that name); empty when it can.
QString quickFindProblem(db::Dataset& ds, const QString& field);

// The columns a batch import copies from FileData into ZJ.
QStringList certificateImportColumns();

} // namespace registers
