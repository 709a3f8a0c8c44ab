/*
 * Holds report rows in memory and keeps a process-wide table of named dataset providers.
 * MemoryDataProvider maps field names to columns through an index that setFields rebuilds, and
 * reads values from the row under its cursor. The registry maps each name to a provider and keeps
 * a shared pointer alive only when one was handed in.
 */
#include "platform/report/reportdata.h"

#include <QMap>
#include <QVariant>

namespace report {

MemoryDataProvider::MemoryDataProvider(QStringList fields) {
    setFields(fields);
}

// The name-to-column index is rebuilt here. If a name repeats, the later column wins, because
// insert replaces the earlier entry.
void MemoryDataProvider::setFields(const QStringList& fields) {
    m_fields = fields;
    m_index.clear();
    for (int i = 0; i < fields.size(); ++i)
        m_index.insert(fields.at(i), i);
}

void MemoryDataProvider::addRow(const QVariantList& values) {
    m_rows.append(values);
}

// Drops the rows and rewinds the cursor but keeps the field list.
void MemoryDataProvider::clear() {
    m_rows.clear();
    m_row = 0;
}

QString MemoryDataProvider::text(const QString& field) const {
    if (eof()) return {};
    const int i = m_index.value(field, -1);
    const QVariantList& row = m_rows.at(m_row);
    // Image bytes never come out as text: a QByteArray value gives an empty string here.
    if (i < 0 || i >= row.size() || row.at(i).typeId() == QMetaType::QByteArray) return {};
    return row.at(i).toString();
}

QByteArray MemoryDataProvider::imageBytes(const QString& field) const {
    if (eof()) return {};
    const int i = m_index.value(field, -1);
    const QVariantList& row = m_rows.at(m_row);
    if (i < 0 || i >= row.size()) return {};
    return row.at(i).toByteArray();
}

namespace {
struct Entry {
    ReportDataProvider* raw = nullptr;
    std::shared_ptr<ReportDataProvider> owned;
};
QMap<QString, Entry>& registry() {
    static QMap<QString, Entry> r;
    return r;
}
} // namespace

namespace ReportDatasets {
void registerDataset(const QString& name, ReportDataProvider* provider) {
    // Registering a name again replaces its entry and releases any shared pointer held before.
    registry().insert(name, {provider, nullptr});
}
void registerDataset(const QString& name, std::shared_ptr<ReportDataProvider> provider) {
    ReportDataProvider* raw = provider.get();
    registry().insert(name, {raw, std::move(provider)});
}
void unregisterDataset(const QString& name) {
    registry().remove(name);
}
ReportDataProvider* dataset(const QString& name) {
    // An unknown name yields a default Entry, so the result is nullptr.
    return registry().value(name).raw;
}
QStringList names() {
    return registry().keys();
}
} // namespace ReportDatasets

} // namespace report
