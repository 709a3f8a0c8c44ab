/*
 * Lets a report read rows from a data source's dataset without moving its cursor. beginRead and
 * endRead bracket a read: they disable and then re-enable the dataset's controls, and m_reading
 * remembers which dataset to re-enable. Until first() is called, the row read is the dataset's
 * current row. After first() or next(), the provider counts rows itself in m_row. Rows are fetched
 * on demand with fetchUntil and read with storedValue.
 */
#include "platform/report/datasetprovider.h"

#include "platform/db/dataset.h"

namespace report {

DatasetProvider::DatasetProvider(db::DataSource* source) : m_source(source) {}

// Null when the source or its dataset is gone, or the dataset is not active. Every reader goes
// through this, so such a set reads as empty and at its end.
db::Dataset* DatasetProvider::dataset() const {
    db::Dataset* ds = m_source ? m_source->dataset() : nullptr;
    return ds && ds->isActive() ? ds : nullptr;
}

// Field names come even from an inactive dataset.
QStringList DatasetProvider::fieldNames() const {
    db::Dataset* ds = m_source ? m_source->dataset() : nullptr;
    return ds ? ds->fieldNames() : QStringList();
}

void DatasetProvider::beginRead() {
    db::Dataset* ds = dataset();
    if (!ds) return;
    ds->disableControls();
    m_reading = ds;
    m_walking = false;
}

void DatasetProvider::endRead() {
    if (!m_reading) return;
    db::Dataset* ds = m_reading;
    m_reading = nullptr;
    m_walking = false;
    ds->enableControls();
}

int DatasetProvider::row() const {
    db::Dataset* ds = dataset();
    if (!ds) return -1;
    return m_walking ? m_row : ds->currentRow();
}

void DatasetProvider::first() {
    m_walking = true;
    m_row = 0;
}

// Without first(), the walk starts after the current record: with row 4 current, next() reads row
// 5.
void DatasetProvider::next() {
    if (!m_walking) m_row = row();
    m_walking = true;
    ++m_row;
}

// At the end whenever fetchUntil cannot reach the row being read, or there is no dataset.
bool DatasetProvider::eof() const {
    db::Dataset* ds = dataset();
    return !ds || !ds->fetchUntil(row());
}

QVariant DatasetProvider::value(const QString& field) const {
    db::Dataset* ds = dataset();
    db::Field* f = ds ? ds->findField(field) : nullptr;
    if (!f) return {};
    int r = row();
    // Past the last row a walk still shows the last one, as a cursor would stay on it.
    if (!ds->fetchUntil(r) && !(m_walking && r > 0 && ds->fetchUntil(--r))) return {};
    return ds->storedValue(r, f->index());
}

QString DatasetProvider::text(const QString& field) const {
    db::Dataset* ds = dataset();
    db::Field* f = ds ? ds->findField(field) : nullptr;
    // Image fields give no text. Byte values are read as UTF-8.
    if (!f || f->kind() == db::FieldKind::Image) return {};
    const QVariant v = value(field);
    if (!v.isValid() || v.isNull()) return {};
    if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// A value that is not bytes gives its string form as UTF-8, and a null gives an empty array.
QByteArray DatasetProvider::imageBytes(const QString& field) const {
    const QVariant v = value(field);
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
    return v.isNull() ? QByteArray() : v.toString().toUtf8();
}

} // namespace report
