#pragma once
// How a clerk's own spreadsheet is read into the employee table: which field a column title names, and
// how values are written as clerks type them (dates, ID numbers a spreadsheet turned into numbers,
// 性别) become what the program stores.
#include "platform/db/dataset.h"
#include "platform/sheet/sheetreader.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace exchange {

// Titles clerks give their columns, and the employee field each stands for.
const QList<QPair<QString, QString>>& commonTitles();

// A title as it is compared: full-width forms as their plain ones, without spaces or a trailing colon,
// Latin letters in lower case.
QString titleKey(const QString& title);

// The field of `fields` a title names: a field's own name first, then the common titles; empty when
// none (or when the field the common title stands for is not among `fields`).
QString fieldForTitle(const QString& title, const QStringList& fields);

// Fields that hold a day, stored as yyyy-MM-dd.
bool isDateField(const QString& field);

// A day as clerks type it — 2024-3-5, 2024/3/5, 2024.3.5, 2024年3月5日, 20240305 — as yyyy-MM-dd.
// `recognised` is set when the text has one of these forms; the result is empty when it has one but
// names no real day (2024/2/30).
QString dateFromText(const QString& text, bool* recognised);
// A spreadsheet's day number (1 is 1900-01-01, counted as spreadsheets count it) as yyyy-MM-dd; empty
// outside 1900-01-01 … 9999-12-31.
QString dateFromSerial(double serial);

// What a cell becomes in a field: the value to store (null for an empty cell) or, when it cannot go
// in, why (a sentence without the row, which the caller names).
struct StoredValue {
    QVariant value;
    QString refusal;
};
StoredValue storedValue(const sheet::Cell& cell, const QString& field, db::FieldKind kind);

// Mappings of columns the clerk confirmed, remembered by the set of titles of the sheet.
class ColumnMemory {
  public:
    explicit ColumnMemory(const QString& fileName);
    // The fields (one per title, empty: not imported) last confirmed for these titles, or an empty
    // list. Titles are compared by titleKey, in any order; a title twice keeps its columns' order.
    QStringList recall(const QStringList& titles) const;
    // Remembers and writes the file at once; throws text::FileError when it cannot be written.
    void remember(const QStringList& titles, const QStringList& fields);

  private:
    static QString keyOf(const QStringList& titles);
    QString fileName_;
    QHash<QString, QList<QPair<QString, QString>>> maps_; // title key -> (title key, field) per column
};

} // namespace exchange
