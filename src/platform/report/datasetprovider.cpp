#include "platform/report/datasetprovider.h"

#include "platform/db/dataset.h"

namespace report {

DatasetProvider::DatasetProvider(db::DataSource* source) : m_source(source) {}

db::Dataset* DatasetProvider::dataset() const {
    db::Dataset* ds = m_source ? m_source->dataset() : nullptr;
    return ds && ds->isActive() ? ds : nullptr;
}

QStringList DatasetProvider::fieldNames() const {
    db::Dataset* ds = m_source ? m_source->dataset() : nullptr;
    return ds ? ds->fieldNames() : QStringList();
}

void DatasetProvider::beginRead() {
    db::Dataset* ds = dataset();
    if (!ds) return;
    ds->disableControls();
    const db::Dataset::Bookmark b = ds->bookmark();
    m_savedRow = b.row;
    m_savedRowId = b.rowid;
    m_reading = ds;
}

void DatasetProvider::endRead() {
    if (!m_reading) return;
    db::Dataset* ds = m_reading;
    m_reading = nullptr;
    if (ds->isActive() && m_savedRow >= 0) ds->gotoBookmark({m_savedRow, m_savedRowId});
    ds->enableControls();
}

void DatasetProvider::first() {
    if (db::Dataset* ds = dataset()) ds->first();
}

void DatasetProvider::next() {
    if (db::Dataset* ds = dataset()) ds->next();
}

bool DatasetProvider::eof() const {
    db::Dataset* ds = dataset();
    return !ds || ds->eof() || ds->isEmpty();
}

QString DatasetProvider::text(const QString& field) const {
    db::Dataset* ds = dataset();
    db::Field* f = ds && !ds->isEmpty() ? ds->findField(field) : nullptr;
    if (!f || f->kind() == db::FieldKind::Image) return {};
    return f->asString();
}

QByteArray DatasetProvider::imageBytes(const QString& field) const {
    db::Dataset* ds = dataset();
    db::Field* f = ds && !ds->isEmpty() ? ds->findField(field) : nullptr;
    return f ? f->asBytes() : QByteArray();
}

} // namespace report
