#pragma once
// The readers behind openRows, one per form; each takes a device positioned at the start of the content.
#include "platform/sheet/sheetreader.h"

#include <QIODevice>

namespace sheet {

std::unique_ptr<RowReader> biff2Rows(std::unique_ptr<QIODevice> device, const QString& name,
                                     const ReadLimits& limits);
// BIFF5/BIFF8 in a compound file, the .xls office programs write.
std::unique_ptr<RowReader> biff8Rows(std::unique_ptr<QIODevice> device, const QString& name,
                                     const ReadLimits& limits);
std::unique_ptr<RowReader> xlsxRows(std::unique_ptr<QIODevice> device, const QString& name,
                                    const ReadLimits& limits);
std::unique_ptr<RowReader> tabTextRows(std::unique_ptr<QIODevice> device, const QString& name,
                                       const ReadLimits& limits);

// Whether the first bytes are the program's tab-separated text: a first line ending in TAB CR LF.
bool looksLikeTabText(const QByteArray& head);

} // namespace sheet
