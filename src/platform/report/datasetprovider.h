#pragma once
// Binds a data module's data source to a named report dataset.
#include "platform/report/reportdata.h"

#include <QPointer>

namespace db {
class DataSource;
class Dataset;
} // namespace db

namespace report {

class DatasetProvider : public ReportDataProvider {
  public:
    explicit DatasetProvider(db::DataSource* source);
    QStringList fieldNames() const override;
    // Reading detaches the bound controls and puts the cursor back where the windows left it.
    void beginRead() override;
    void endRead() override;
    void first() override;
    void next() override;
    bool eof() const override;
    QString text(const QString& field) const override;
    QByteArray imageBytes(const QString& field) const override;

  private:
    db::Dataset* dataset() const;
    QPointer<db::DataSource> m_source;
    QPointer<db::Dataset> m_reading;
    int m_savedRow = -1;
    qint64 m_savedRowId = -1;
};

} // namespace report
