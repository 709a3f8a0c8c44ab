/*
 * Opens a file, or bytes already in memory, as a row reader and picks the reader from the first
 * bytes. openRows wraps the source in a QIODevice. openDevice peeks at the head without consuming
 * it and hands the device to the reader that matches. Every refusal, RowReader::fail included, is
 * thrown as a text::FileError whose message names the file through readFailure. The local BIFF2
 * reader turns the cell-by-cell stream into rows by keeping one cell of lookahead between calls.
 */
#include "platform/sheet/sheetreader.h"

#include "platform/sheet/biff2reader.h"
#include "platform/sheet/rowreaders.h"
#include "platform/text/fileerror.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <cmath>

namespace sheet {
namespace {

const QByteArray kCompoundMagic = QByteArray::fromHex("d0cf11e0a1b11ae1");
const QByteArray kZipMagic = QByteArrayLiteral("PK\x03\x04");
// This is the signature a zip with no entries starts with; sending it to the xlsx reader means it
// is not refused here as not a workbook.
const QByteArray kEmptyZipMagic = QByteArrayLiteral("PK\x05\x06");
// peek leaves the read position at the start, so the chosen reader sees the whole content; the
// sniffing tests only ever see this much.
constexpr qint64 kHeadBytes = 64 * 1024;

[[noreturn]] void refuse(const QString& name, const QString& reason) {
    throw text::FileError(readFailure(name, reason));
}

QString notAWorkbook() {
    return QStringLiteral("不是 Excel 工作簿（.xls、.xlsx），也不是本程序导出的数据文件");
}

// Cells in file order gathered into rows; the program's export and Excel 2.1 write them row by row.
class Biff2RowReader : public RowReader {
  public:
    Biff2RowReader(std::unique_ptr<QIODevice> device, const QString& name, const ReadLimits& limits)
        : RowReader(SheetFormat::Biff2, name), device_(std::move(device)), reader_(device_.get(), name),
          limits_(limits) {}

    // Returns one row per call. A cell from a later row ends the current row, is kept in held_ and
    // starts the next call. For example, cells (0,0), (0,1), (2,0) give row 0 with two cells, then
    // row 2. Rows with no cells never appear.
    bool next(int& row, Row& cells) override {
        cells.clear();
        if (haveHeld_) {
            row = held_.row;
            put(cells, held_);
            haveHeld_ = false;
        } else if (!read(held_)) {
            return false;
        } else {
            row = held_.row;
            put(cells, held_);
        }
        Biff2Cell c;
        while (read(c)) {
            if (c.row == row) {
                put(cells, c);
                continue;
            }
            // A cell of an earlier row after a later one means the stream is out of order; that
            // row was already returned, so the read is refused.
            if (c.row < row)
                fail(QStringLiteral("第 %1 行的单元格出现在第 %2 行之后，记录顺序错乱")
                         .arg(c.row + 1)
                         .arg(row + 1));
            held_ = c;
            haveHeld_ = true;
            break;
        }
        return true;
    }

  private:
    bool read(Biff2Cell& c) {
        if (reader_.next(c)) return true;
        // Running out of cells is a clean end only after the end record; otherwise the file is
        // taken as truncated.
        if (!reader_.sawEof()) fail(QStringLiteral("文件不完整（没有结束记录），可能已被截断"));
        return false;
    }
    void put(Row& cells, const Biff2Cell& c) {
        // The column limit is checked per cell, before the row is widened out to that column.
        if (c.column >= limits_.maxColumns) fail(QStringLiteral("列数超过 %1").arg(limits_.maxColumns));
        if (cells.size() <= c.column) cells.resize(size_t(c.column) + 1);
        Cell& cell = cells[c.column];
        switch (c.kind) {
        case Biff2Cell::Kind::Label:
            cell.kind = Cell::Kind::Text;
            cell.text = c.value.toString();
            break;
        case Biff2Cell::Kind::Integer:
        case Biff2Cell::Kind::Number:
            cell.kind = Cell::Kind::Number;
            cell.number = c.value.toDouble();
            break;
        case Biff2Cell::Kind::Boolean:
            cell.kind = Cell::Kind::Boolean;
            cell.number = c.value.toBool() ? 1 : 0;
            break;
        case Biff2Cell::Kind::Error:
            cell.kind = Cell::Kind::Error;
            cell.text = c.value.toString();
            break;
        }
    }

    std::unique_ptr<QIODevice> device_;
    Biff2Reader reader_;
    ReadLimits limits_;
    Biff2Cell held_;
    bool haveHeld_ = false;
};

std::unique_ptr<RowReader> openDevice(std::unique_ptr<QIODevice> device, const QString& name,
                                      const ReadLimits& limits) {
    const QByteArray head = device->peek(kHeadBytes);
    if (head.isEmpty()) refuse(name, QStringLiteral("文件是空的"));
    // The fixed signatures are tested first; the BIFF2 and tab-text checks run only when none of
    // them matched.
    if (head.startsWith(kCompoundMagic)) return biff8Rows(std::move(device), name, limits);
    if (head.startsWith(kZipMagic) || head.startsWith(kEmptyZipMagic))
        return xlsxRows(std::move(device), name, limits);
    if (Biff2Reader::looksLikeBiff2(head)) return biff2Rows(std::move(device), name, limits);
    if (looksLikeTabText(head)) return tabTextRows(std::move(device), name, limits);
    // refuse throws, so control never reaches the end of the function without a reader.
    refuse(name, notAWorkbook());
}

} // namespace

std::unique_ptr<RowReader> biff2Rows(std::unique_ptr<QIODevice> device, const QString& name,
                                     const ReadLimits& limits) {
    return std::make_unique<Biff2RowReader>(std::move(device), name, limits);
}

QString readFailure(const QString& fileName, const QString& reason) {
    return QStringLiteral("无法读取文件 \"%1\"：%2").arg(QDir::toNativeSeparators(fileName), reason);
}

void RowReader::fail(const QString& reason) const {
    refuse(fileName_, reason);
}

QString Cell::displayText() const {
    switch (kind) {
    case Kind::Empty:
        return QString();
    case Kind::Number: {
        // Whole numbers below 1e15 in magnitude print without a decimal point, so 42.0 becomes
        // "42". Others use up to 15 significant digits, so 0.1 stays "0.1" and 1e15 prints as
        // "1e+15".
        if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 15);
    }
    case Kind::Boolean:
        return number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default:
        return text;
    }
}

std::unique_ptr<RowReader> openRows(const QString& path, const ReadLimits& limits) {
    auto file = std::make_unique<QFile>(path);
    // A file that cannot be opened is reported with the system's reason in its own wording, not
    // through readFailure.
    if (!file->open(QIODevice::ReadOnly))
        throw text::FileError(QStringLiteral("无法打开文件 \"%1\"：%2")
                                  .arg(QDir::toNativeSeparators(path), file->errorString()));
    return openDevice(std::move(file), path, limits);
}

// The same detection runs on bytes held in memory; name only labels the error messages.
std::unique_ptr<RowReader> openRows(const QByteArray& bytes, const QString& name, const ReadLimits& limits) {
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return openDevice(std::move(buffer), name, limits);
}

} // namespace sheet
