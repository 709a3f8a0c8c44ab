#pragma once
// What a cell's number format says about its number: a date, a date with a time, a time of day, or
// none of these. Shared by the readers of .xls and .xlsx.
#include "platform/sheet/sheetreader.h"

#include <QString>

namespace sheet {

enum class DateFormatKind { None, Date, DateTime, Time };

// A format code such as "yyyy-mm-dd" or "h:mm:ss": the first section decides; quoted text, escaped
// characters, colours, conditions and locales do not count, nor does the E of a scientific format.
DateFormatKind formatCodeKind(const QString& code);

// The built-in formats a workbook names by number alone (the Chinese edition's 27–36 and 50–58 too).
DateFormatKind builtInFormatKind(int id);

// The serial number of a day (and fraction) as a Date, DateTime or Time cell of that kind; false when
// it is no date a spreadsheet shows (negative, not finite, after 9999-12-31).
bool serialToDateCell(double serial, bool date1904, DateFormatKind kind, Cell& cell);

// How a spreadsheet shows an error value stored in a BIFF cell ("#DIV/0!", "#N/A", ...).
QString biffErrorText(quint8 code);

} // namespace sheet
