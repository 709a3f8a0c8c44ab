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

// A text of an .xlsx as it stands in the file, decoded: "_xHHHH_" is the character HHHH (how characters
// XML cannot hold, a CR among them, are written), "_x005F_" an underscore that keeps what follows as is.
QString decodeXstring(const QString& text);

// Whether the first bytes are the program's tab-separated text: a first line ending in TAB CR LF.
bool looksLikeTabText(const QByteArray& head);

} // namespace sheet
