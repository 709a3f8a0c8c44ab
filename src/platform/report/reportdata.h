#pragma once
// Rows a report reads. The engine knows nothing of where they come from: a data module binds
// its dataset through a provider and registers it under the name the templates use.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

namespace report {

class ReportDataProvider {
  public:
    virtual ~ReportDataProvider() = default;
    virtual QStringList fieldNames() const = 0;
    // Called before the first row is read and after the last one (or when a preparation is
    // abandoned): the place to detach bound controls and to put a shared cursor back.
    virtual void beginRead() {}
    virtual void endRead() {}
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // Values of the current row. An unknown field gives an empty text.
    virtual QString text(const QString& field) const = 0;
    virtual QByteArray imageBytes(const QString& field) const = 0;
    // For a progress figure only; -1 when unknown.
    virtual int rowCount() const { return -1; }

    bool hasField(const QString& field) const { return fieldNames().contains(field); }
};

// Rows held in memory: sample data, tests, and the grid printer's snapshot.
class MemoryDataProvider : public ReportDataProvider {
  public:
    explicit MemoryDataProvider(QStringList fields = {});
    void setFields(const QStringList& fields);
    // Values in field order; a QByteArray value is an image, anything else is shown as text.
    void addRow(const QVariantList& values);
    void clear();
    // Moves the cursor without iterating (the "current record" of a single-record report).
    void setCurrentRow(int row) { m_row = row; }
    int currentRow() const { return m_row; }

    QStringList fieldNames() const override { return m_fields; }
    void first() override { m_row = 0; }
    void next() override { ++m_row; }
    bool eof() const override { return m_row < 0 || m_row >= m_rows.size(); }
    QString text(const QString& field) const override;
    QByteArray imageBytes(const QString& field) const override;
    int rowCount() const override { return m_rows.size(); }

  private:
    QStringList m_fields;
    QHash<QString, int> m_index;
    QVector<QVariantList> m_rows;
    int m_row = 0;
};

// The named report datasets (frDBDataSet1, frAddBook, frinfo, frCount, ...). The registry does not
// own the providers unless handed a shared pointer.
namespace ReportDatasets {
void registerDataset(const QString& name, ReportDataProvider* provider);
void registerDataset(const QString& name, std::shared_ptr<ReportDataProvider> provider);
void unregisterDataset(const QString& name);
ReportDataProvider* dataset(const QString& name);
QStringList names();
} // namespace ReportDatasets

} // namespace report
