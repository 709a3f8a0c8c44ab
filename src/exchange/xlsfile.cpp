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
    case db::FieldKind::Memo:
        return CellKind::Label;
    case db::FieldKind::Integer:
        return CellKind::Integer;
    case db::FieldKind::Float:
        return CellKind::Number;
    default:
        return CellKind::None; // image and the kinds no cell can show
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

// The number of stored records when that is known without a count of its own (a grid showing the
// dataset has counted them), -1 otherwise: the walk then finds a result too long at the first row too
// many, before the file is renamed over an earlier one. A record being edited is read as stored and
// stays in its edit, so that the export saves nothing the clerk may still discard.
int prepareWalk(db::Dataset& ds) {
    if (!ds.isEditing()) ds.first();
    const int known = ds.knownRowCount();
    return known >= 0 && ds.state() == db::DatasetState::Insert ? known - 1 : known;
}

// A browsed dataset ends on its last record, as a walk to the end leaves it; an edit keeps its place.
void endWalk(db::Dataset& ds) {
    if (!ds.isEditing()) ds.last();
}

QString suggestXlsx() {
    return QStringLiteral("请选择“Excel 2007文件(*.xlsx)”格式保存。");
}

QString xlsRowsRefused(int records) {
    return QStringLiteral("要导出的数据有 %1 行，Excel文件(*.xls)最多只能存放 %2 行数据。")
               .arg(records)
               .arg(XlsMaxDataRows) +
           suggestXlsx();
}

// A value the cell kind does not expect (text in an integer column, say) takes the field's own
// conversion; the usual ones never build a QVariant.
QString labelText(const db::CellView& v) {
    return textOf(v.toVariant());
}

// An empty number gets no cell: a 0 there would read as a real value (职位类别 0 is a category).
bool emptyNumber(const db::CellView& v) {
    if (v.type == db::ValueType::Null) return true;
    if (v.type != db::ValueType::Text) return false;
    for (char c : v.bytes)
        if (uchar(c) > 0x20) return false;
    return true;
}

qint64 integerOf(const db::CellView& v) {
    return v.type == db::ValueType::Integer ? v.integer : v.toVariant().toLongLong();
}

double numberOf(const db::CellView& v) {
    switch (v.type) {
    case db::ValueType::Float:
        return v.real;
    case db::ValueType::Integer:
        return double(v.integer);
    default:
        return v.toVariant().toDouble();
    }
}

} // namespace

int DataSetToXLS(db::Dataset& ds, const QString& fileName) {
    QuietControls quiet(ds);
    const int records = prepareWalk(ds);
    const int fields = ds.fieldCount();
    if (records > XlsMaxDataRows) throw ExportRefused(xlsRowsRefused(records));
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
    int cut = 0;
    const int written = ds.readRows([&](int r, const db::CellView* values) {
        if (r >= XlsMaxDataRows) throw ExportRefused(xlsRowsRefused(ds.recordCount()));
        const quint16 row = quint16(r + 1);
        for (int c = 0; c < fields; ++c) {
            const db::CellView& v = values[c];
            switch (kinds[c]) {
            case CellKind::Label:
                if (v.type == db::ValueType::Text || v.type == db::ValueType::Blob)
                    cut += w.WriteStringCellUtf8(row, quint16(c), {}, v.bytes.data(), v.bytes.size());
                else if (v.type == db::ValueType::Null)
                    w.WriteStringCellUtf8(row, quint16(c), {}, nullptr, 0);
                else
                    cut += w.WriteStringCell(row, quint16(c), {}, labelText(v));
                break;
            case CellKind::Integer:
                if (!emptyNumber(v)) w.WriteIntegerCell(row, quint16(c), {}, integerOf(v));
                break;
            case CellKind::Number:
                if (!emptyNumber(v)) w.WriteNumberCell(row, quint16(c), {}, numberOf(v));
                break;
            case CellKind::None:
                break;
            }
        }
    });
    // The bound has 16 bits: a full sheet (65,536 rows) says 65,535, and readers still take its last row.
    const int rowCount = written + 1;
    if (rowCount > w.MaxRows) {
        w.MaxRows = quint16(std::min(rowCount, 0xFFFF));
        w.RewriteDimension();
    }
    w.WriteEOF();
    w.commit();
    endWalk(ds);
    return cut;
}

void DataSetToXLSX(db::Dataset& ds, const QString& fileName) {
    QuietControls quiet(ds);
    const int records = prepareWalk(ds);
    const int fields = ds.fieldCount();
    const auto refused = [&](int rows) {
        return ExportRefused(
            QStringLiteral(
                "要导出的数据有 %1 行、%2 个字段，Excel 2007文件(*.xlsx)最多只能存放 %3 行、%4 列数据。")
                .arg(rows)
                .arg(fields)
                .arg(XlsxMaxDataRows)
                .arg(sheet::WorkbookWriter::MaxColumns));
    };
    if (records > XlsxMaxDataRows || fields > sheet::WorkbookWriter::MaxColumns) throw refused(records);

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
    ds.readRows([&](int r, const db::CellView* values) {
        if (r >= XlsxMaxDataRows) throw refused(ds.recordCount());
        for (int c = 0; c < fields; ++c) {
            const db::CellView& v = values[c];
            switch (kinds[c]) {
            case CellKind::Label:
                if (v.type == db::ValueType::Text) // bytes of a blob may not be UTF-8
                    w.writeTextUtf8(r + 1, c, v.bytes.data(), v.bytes.size());
                else if (v.type == db::ValueType::Null)
                    w.writeTextUtf8(r + 1, c, "", 0);
                else
                    w.writeText(r + 1, c, labelText(v));
                break;
            case CellKind::Integer:
                if (!emptyNumber(v)) w.writeNumber(r + 1, c, double(integerOf(v)));
                break;
            case CellKind::Number:
                if (!emptyNumber(v)) w.writeNumber(r + 1, c, numberOf(v));
                break;
            case CellKind::None:
                break;
            }
        }
    });
    w.commit();
    endWalk(ds);
}

int exportDataSet(db::Dataset& ds, const QString& fileName) {
    if (fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) {
        DataSetToXLSX(ds, fileName);
        return 0;
    }
    return DataSetToXLS(ds, fileName);
}

} // namespace exchange
