// BIFF5/8 workbooks (what office programs write as .xls) through FreeXL: the first worksheet.
#include "platform/sheet/rowreaders.h"

#include <QFile>
#include <freexl.h>

namespace sheet {
namespace {

// Turns a FreeXL return code into the reason shown to the user; codes without a case of their own
// fall to a generic message that keeps the numeric code.
QString freexlReason(int rc) {
    switch (rc) {
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
        return QStringLiteral("文件头已损坏");
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
        return QStringLiteral("文件不完整，可能已被截断");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("文件里没有工作簿");
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return QStringLiteral("文字的编码无法识别");
    default:
        return QStringLiteral("文件已损坏（FreeXL 错误 %1）").arg(rc);
    }
}

// Office's encrypted files (any format, .xlsx included) are compound files holding these streams.
bool holdsEncryptedPackage(const QString& path) {
    // Scans the whole file in 1 MiB reads. A file that cannot be opened counts as not encrypted,
    // so the caller falls back to FreeXL's own reason.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // The stream name as 16 UTF-16 code units, 32 bytes with no terminator; fromRawData wraps the
    // literal without copying it.
    const QByteArray name = QByteArray::fromRawData(reinterpret_cast<const char*>(u"EncryptedPackage"), 32);
    QByteArray tail;
    while (!f.atEnd()) {
        const QByteArray chunk = tail + f.read(1024 * 1024);
        if (chunk.contains(name)) return true;
        // The last 32 bytes are carried into the next search so that a name split across two reads
        // is still found. If the name starts 10 bytes before the end of one read, the carried tail
        // plus the next read holds all 32 bytes.
        tail = chunk.right(name.size());
    }
    return false;
}

// Owns one FreeXL handle and closes it when it goes out of scope, so a fail() that throws out of
// the constructor still releases the information handle and the cell handle.
class Handle {
  public:
    ~Handle() {
        if (h_) freexl_close(h_);
    }
    const void* h_ = nullptr;
};

class FreeXlReader : public RowReader {
  public:
    FreeXlReader(const QString& path, const QString& name, const ReadLimits& limits)
        : RowReader(SheetFormat::Biff8, name) {
        const QByteArray local = QFile::encodeName(path);
        // The information pass reads no cells: the sizes are checked before any cell is held in memory.
        {
            Handle info;
            // The information open parses the workbook's structure without loading cells.
            const int rc = freexl_open_info(local.constData(), &info.h_);
            if (rc != FREEXL_OK) failOpen(path, rc);
            unsigned int password = 0;
            if (freexl_get_info(info.h_, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
                password == FREEXL_BIFF_OBFUSCATED)
                fail(QStringLiteral("文件有密码保护，请先在电子表格程序中取消密码再导入"));
            unsigned int sheets = 0;
            if (freexl_get_info(info.h_, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
                fail(QStringLiteral("工作簿里没有工作表"));
            qint64 cells = 0;
            for (unsigned int s = 0; s < sheets; ++s) {
                unsigned int rows = 0;
                unsigned short columns = 0;
                // A sheet whose size cannot be read is left out of the total instead of being
                // refused.
                if (freexl_select_active_worksheet(info.h_, static_cast<unsigned short>(s)) != FREEXL_OK ||
                    freexl_worksheet_dimensions(info.h_, &rows, &columns) != FREEXL_OK)
                    continue;
                // Row and column limits apply to the first sheet alone, the one next() reads. The
                // cell count sums every sheet: sheets of 1000×10 and 500×4 give 12,000 cells,
                // which is compared with maxCells after the loop.
                if (s == 0 && (qint64(rows) > limits.maxRows || columns > limits.maxColumns))
                    fail(QStringLiteral("工作表有 %1 行、%2 列，超过可读的范围").arg(rows).arg(columns));
                cells += qint64(rows) * columns;
            }
            if (cells > limits.maxCells)
                fail(QStringLiteral("工作簿太大（%1 个单元格），超过可读的范围").arg(cells));
        }
        // This second open is the one that loads cells. It stays open in handle_ for next(), with
        // the first sheet selected and its size in rows_ and columns_.
        const int rc = freexl_open(local.constData(), &handle_.h_);
        if (rc != FREEXL_OK) failOpen(path, rc);
        if (freexl_select_active_worksheet(handle_.h_, 0) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle_.h_, &rows_, &columns_) != FREEXL_OK)
            fail(QStringLiteral("工作簿里没有工作表"));
    }

    // Yields the next row with at least one non-empty cell and puts its zero-based number in row.
    // Rows with nothing in them are skipped, and false means the sheet is done.
    bool next(int& row, Row& cells) override {
        while (next_ < rows_) {
            const unsigned int r = next_++;
            cells.clear();
            for (unsigned short c = 0; c < columns_; ++c) {
                FreeXL_CellValue v;
                const int rc = freexl_get_cell_value(handle_.h_, r, c, &v);
                // Any FreeXL error on a cell aborts the whole read with a FileError instead of
                // leaving that cell blank.
                if (rc != FREEXL_OK) fail(freexlReason(rc));
                Cell cell;
                switch (v.type) {
                case FREEXL_CELL_INT:
                    cell.kind = Cell::Kind::Number;
                    cell.number = v.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell.kind = Cell::Kind::Number;
                    cell.number = v.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    cell.kind = Cell::Kind::Text;
                    cell.text = QString::fromUtf8(v.value.text_value);
                    break;
                // FreeXL hands dates and times over as text, so these kinds keep text and set no
                // number.
                case FREEXL_CELL_DATE:
                    cell.kind = Cell::Kind::Date;
                    cell.text = QString::fromUtf8(v.value.text_value);
                    break;
                case FREEXL_CELL_DATETIME:
                    cell.kind = Cell::Kind::DateTime;
                    cell.text = QString::fromUtf8(v.value.text_value);
                    break;
                case FREEXL_CELL_TIME:
                    cell.kind = Cell::Kind::Time;
                    cell.text = QString::fromUtf8(v.value.text_value);
                    break;
                // Other types are dropped; continue here moves on to the next column, not just out
                // of the switch.
                default:
                    continue;
                }
                if (cell.isEmpty()) continue;
                // The row grows only as far as its last non-empty cell, and gaps stay default
                // cells: a row with only column 3 filled becomes four cells, the first three
                // default.
                if (cells.size() <= c) cells.resize(size_t(c) + 1);
                cells[c] = std::move(cell);
            }
            if (!cells.empty()) {
                row = int(r);
                return true;
            }
        }
        return false;
    }

  private:
    // Called when FreeXL cannot open the file. An encrypted Office file, .xlsx included, holds an
    // EncryptedPackage stream, so finding that name gives the password message instead of FreeXL's
    // reason.
    [[noreturn]] void failOpen(const QString& path, int rc) const {
        if (holdsEncryptedPackage(path))
            fail(QStringLiteral("文件有密码保护，请先在电子表格程序中取消密码再导入"));
        fail(freexlReason(rc));
    }

    Handle handle_;
    unsigned int rows_ = 0;
    unsigned short columns_ = 0;
    unsigned int next_ = 0;
};

} // namespace

// The constructor makes every check and throws FileError on failure, so a caller gets either a
// reader at the first row or an exception.
std::unique_ptr<RowReader> freexlRows(const QString& path, const QString& name, const ReadLimits& limits) {
    return std::make_unique<FreeXlReader>(path, name, limits);
}

} // namespace sheet
