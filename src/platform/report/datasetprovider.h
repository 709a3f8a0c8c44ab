#pragma once
// Binds a data module's data source to a named report dataset.
#include "platform/report/reportdata.h"

#include <QPointer>
#include <QVariant>

namespace db {
class DataSource;
class Dataset;
} // namespace db

namespace report {

class DatasetProvider : public ReportDataProvider {
  public:
    explicit DatasetProvider(db::DataSource* source);
    QStringList fieldNames() const override;
    // Reading detaches the bound controls and leaves the cursor where the windows left it: rows are
    // read as stored, by their place, and a record being edited stays in its edit (a print never
    // saves it). A new record not yet saved has nothing stored to print.
    void beginRead() override;
    void endRead() override;
    void first() override;
    void next() override;
    bool eof() const override;
    QString text(const QString& field) const override;
    QByteArray imageBytes(const QString& field) const override;

  private:
    db::Dataset* dataset() const;
    int row() const;
    QVariant value(const QString& field) const;
    QPointer<db::DataSource> m_source;
    QPointer<db::Dataset> m_reading;
    bool m_walking = false; // rows from first() on; else the current record
    int m_row = -1;
};

} // namespace report
