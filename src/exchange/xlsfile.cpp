#include "exchange/xlsfile.h"

#include "platform/db/dataset.h"
#include "platform/sheet/workbookwriter.h"
#include "platform/sheet/xlswriter.h"

#include <QVector>
#include <algorithm>

namespace exchange {
namespace {

enum class CellKind { None, Label, Integer, Number };

CellKind cellKind(db::FieldKind kind) {
    switch (kind) {
    case db::FieldKind::Text:
        return CellKind::Label;
    case db::FieldKind::Integer:
        return CellKind::Integer;
    case db::FieldKind::Float:
        return CellKind::Number;
    default:
        return CellKind::None; // memo, image and the kinds no cell can show
    }
}

QVector<CellKind> cellKinds(db::Dataset& ds) {
    QVector<CellKind> kinds;
    for (int i = 0; i < ds.fieldCount(); ++i)
        kinds << cellKind(ds.field(i).kind());
    return kinds;
}

QString textOf(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QString();
    if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// Bound controls would follow every row of the walk; they hear once, at the end, where it stopped.
class QuietControls {
  public:
    explicit QuietControls(db::Dataset& ds) : ds_(ds) { ds_.disableControls(); }
    ~QuietControls() { ds_.enableControls(); }

  private:
    db::Dataset& ds_;
};

// Posts an edited record and reads every row, as moving to the first and then the last record does;
// returns the number of records.
int prepareWalk(db::Dataset& ds) {
    ds.first();
    return ds.recordCount();
}

QString suggestXlsx() {
    return QStringLiteral("请选择“Excel 2007文件(*.xlsx)”格式保存。");
}

} // namespace

void DataSetToXLS(db::Dataset& ds, const QString& fileName) {
    QuietControls quiet(ds);
    const int records = prepareWalk(ds);
    const int fields = ds.fieldCount();
    if (records > XlsMaxDataRows)
        throw ExportRefused(QStringLiteral("要导出的数据有 %1 行，Excel文件(*.xls)最多只能存放 %2 行数据。")
                                .arg(records)
                                .arg(XlsMaxDataRows) +
                            suggestXlsx());
    if (fields > XlsMaxColumns)
        throw ExportRefused(QStringLiteral("要导出的数据有 %1 个字段，Excel文件(*.xls)最多只能存放 %2 列。")
                                .arg(fields)
                                .arg(XlsMaxColumns) +
                            suggestXlsx());

    sheet::TXLSWriter w(fileName);
    if (fields > w.MaxCols) w.MaxCols = quint16(fields + 1);
    w.WriteBOF();
    w.WriteDimension();
    w.WriteCodePage();
    for (int c = 0; c < fields; ++c)
        w.WriteStringCell(0, quint16(c), {}, ds.field(c).name());

    const QVector<CellKind> kinds = cellKinds(ds);
    for (int r = 0; r < records; ++r) {
        const QVector<QVariant> values = ds.rowValues(r);
        const quint16 row = quint16(r + 1);
        for (int c = 0; c < fields; ++c) {
            const QVariant& v = values[c];
            switch (kinds[c]) {
            case CellKind::Label:
                w.WriteStringCell(row, quint16(c), {}, textOf(v));
                break;
            case CellKind::Integer:
                w.WriteIntegerCell(row, quint16(c), {}, v.toLongLong());
                break;
            case CellKind::Number:
                w.WriteNumberCell(row, quint16(c), {}, v.toDouble());
                break;
            case CellKind::None:
                break;
            }
        }
    }
    // The bound has 16 bits: a full sheet (65,536 rows) says 65,535, and readers still take its last row.
    const int rowCount = records + 1;
    if (rowCount > w.MaxRows) {
        w.MaxRows = quint16(std::min(rowCount, 0xFFFF));
        w.RewriteDimension();
    }
    w.WriteEOF();
    w.commit();
    ds.last();
}

void DataSetToXLSX(db::Dataset& ds, const QString& fileName) {
    QuietControls quiet(ds);
    const int records = prepareWalk(ds);
    const int fields = ds.fieldCount();
    if (records > XlsxMaxDataRows || fields > sheet::WorkbookWriter::MaxColumns)
        throw ExportRefused(
            QStringLiteral(
                "要导出的数据有 %1 行、%2 个字段，Excel 2007文件(*.xlsx)最多只能存放 %3 行、%4 列数据。")
                .arg(records)
                .arg(fields)
                .arg(XlsxMaxDataRows)
                .arg(sheet::WorkbookWriter::MaxColumns));

    const QVector<CellKind> kinds = cellKinds(ds);
    sheet::WorkbookWriter w(fileName);
    w.addSheet(QStringLiteral("Sheet1"));
    for (int c = 0; c < fields; ++c) {
        const QString name = ds.field(c).name();
        // Wide (CJK) characters take two columns of width.
        int width = 2;
        for (QChar ch : name)
            width += ch.unicode() >= 0x1100 ? 2 : 1;
        w.setColumn(c, std::clamp(width, 8, 50), kinds[c] == CellKind::Label);
        w.writeTitle(0, c, name);
    }
    for (int r = 0; r < records; ++r) {
        const QVector<QVariant> values = ds.rowValues(r);
        for (int c = 0; c < fields; ++c) {
            const QVariant& v = values[c];
            switch (kinds[c]) {
            case CellKind::Label:
                w.writeText(r + 1, c, textOf(v));
                break;
            case CellKind::Integer:
                w.writeNumber(r + 1, c, double(v.toLongLong()));
                break;
            case CellKind::Number:
                w.writeNumber(r + 1, c, v.toDouble());
                break;
            case CellKind::None:
                break;
            }
        }
    }
    w.commit();
    ds.last();
}

void exportDataSet(db::Dataset& ds, const QString& fileName) {
    if (fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        DataSetToXLSX(ds, fileName);
    else
        DataSetToXLS(ds, fileName);
}

} // namespace exchange
