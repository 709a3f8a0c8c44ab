/*
 * Writes the records of a BIFF2 worksheet into a one-megabyte buffer that goes out to a QSaveFile
 * whenever the next record would not fit, so memory does not grow with the sheet. Every cell
 * record starts with the eleven-byte header built by cellHeader, and its value follows in place.
 * LABEL text is converted straight into the buffer and cut afterwards by finishLabel.
 * RewriteDimension expects the DIMENSIONS record at offset 10, so WriteDimension has to come
 * directly after WriteBOF.
 */
#include "platform/sheet/xlswriter.h"

#include "platform/text/fileerror.h"
#include "platform/text/gbk.h"

#include <QDir>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace sheet {
namespace {

constexpr quint16 kBof = 0x0809;
constexpr quint16 kDimensions = 0x0000;
constexpr quint16 kCodePage = 0x0042;
constexpr quint16 kLabel = 0x0004;
constexpr quint16 kInteger = 0x0002;
constexpr quint16 kNumber = 0x0003;
constexpr quint16 kEof = 0x000A;
// WriteBOF writes a 4-byte record header plus 6 bytes of data, so a DIMENSIONS record written
// right after it starts at byte 10.
constexpr qsizetype kDimensionsOffset = 10;
// Each request to room is at most kLargestRecord bytes, well below this, so one flush always makes
// enough space.
constexpr qsizetype kBufferSize = 1024 * 1024;
// A LABEL's text is converted from at most this many UTF-16 units or UTF-8 bytes, each giving at most
// four bytes: enough for 255 bytes of whole characters, whatever the text.
constexpr qsizetype kLabelUnits = TXLSWriter::LabelBytes + 1;
// For LabelBytes 255 these give 256 units, 1024 UTF-8 bytes, and a record reserve of 12 + 4 × 1024
// = 4108 bytes. That reserve is claimed before conversion, so the converter never writes past the
// buffer.
constexpr qsizetype kLabelUtf8 = 4 * kLabelUnits;
constexpr qsizetype kLargestRecord = 12 + 4 * kLabelUtf8;

inline void putWord(char* p, quint16 value) {
    qToLittleEndian(value, p);
}

// Twelve bytes: the id, a data length of 8, then a zero before the row count and a zero before the
// column count.
std::array<char, 12> dimensionRecord(quint16 rows, quint16 columns) {
    std::array<char, 12> r{};
    putWord(&r[0], kDimensions);
    putWord(&r[2], 8);
    putWord(&r[4], 0);
    putWord(&r[6], rows);
    putWord(&r[8], 0);
    putWord(&r[10], columns);
    return r;
}

} // namespace

TXLSWriter::TXLSWriter(const QString& fileName)
    : fileName_(fileName), file_(fileName), buffer_(new char[kBufferSize]) {
    // The buffer starts empty: end_ is where the next record goes.
    end_ = buffer_.get();
    if (!file_.open(QIODevice::WriteOnly)) fail(QStringLiteral("创建"));
}

TXLSWriter::~TXLSWriter() = default; // an uncommitted QSaveFile removes its temporary file

void TXLSWriter::fail(const QString& what) {
    throw text::FileError(QStringLiteral("无法%1文件 \"%2\"：%3")
                              .arg(what, QDir::toNativeSeparators(fileName_), file_.errorString()));
}

// Hands everything buffered to the save file and starts over at the buffer's beginning; a short
// write fails with the file's own error.
void TXLSWriter::flush() {
    const qint64 size = end_ - buffer_.get();
    if (size == 0) return;
    if (file_.write(buffer_.get(), size) != size) fail(QStringLiteral("写入"));
    end_ = buffer_.get();
}

// The caller writes its record at the returned place and moves end_ past it itself. `bytes` must
// not exceed kBufferSize.
Q_ALWAYS_INLINE char* TXLSWriter::room(qsizetype bytes) {
    if (end_ + bytes > buffer_.get() + kBufferSize) flush();
    return end_;
}

void TXLSWriter::WriteWord(quint16 value) {
    putWord(room(2), value);
    end_ += 2;
}

// The middle byte is always zero. When more than one alignment is set, left wins over centred, and
// centred over right. Fill is ORed on top, so Fill with LeftAligned gives 5.
std::array<char, 3> TXLSWriter::MakeCellAttributes(CellAttributes a) {
    std::array<char, 3> bytes{};
    unsigned char b0 = 0, b2 = 0;
    if (a & CellAttribute::Hidden) b0 |= 0x80;
    if (a & CellAttribute::Locked) b0 |= 0x40;
    if (a & CellAttribute::Shaded) b2 |= 0x80;
    if (a & CellAttribute::BottomBorder) b2 |= 0x40;
    if (a & CellAttribute::TopBorder) b2 |= 0x20;
    if (a & CellAttribute::RightBorder) b2 |= 0x10;
    if (a & CellAttribute::LeftBorder) b2 |= 0x08;
    if (a & CellAttribute::LeftAligned)
        b2 |= 1;
    else if (a & CellAttribute::Centred)
        b2 |= 2;
    else if (a & CellAttribute::RightAligned)
        b2 |= 3;
    if (a & CellAttribute::Fill) b2 |= 4;
    bytes[0] = char(b0);
    bytes[2] = char(b2);
    return bytes;
}

void TXLSWriter::WriteBOF() {
    WriteWord(kBof);
    WriteWord(6);
    WriteWord(0);
    WriteWord(0x0010);
    WriteWord(0);
}

void TXLSWriter::WriteDimension() {
    const auto r = dimensionRecord(MaxRows, MaxCols);
    end_ = std::copy(r.begin(), r.end(), room(qsizetype(r.size())));
}

// Used when MaxRows or MaxCols changed after the first DIMENSIONS went out. The buffer is flushed
// first so the file position is the true end to come back to.
void TXLSWriter::RewriteDimension() {
    flush();
    const qint64 end = file_.pos();
    const auto r = dimensionRecord(MaxRows, MaxCols);
    if (!file_.seek(kDimensionsOffset) || file_.write(r.data(), qint64(r.size())) != qint64(r.size()) ||
        !file_.seek(end))
        fail(QStringLiteral("写入"));
}

void TXLSWriter::WriteCodePage(quint16 codePage) {
    WriteWord(kCodePage);
    WriteWord(2);
    WriteWord(codePage);
}

// Fills id, length, row, column and three attribute bytes, and returns the place after them where
// the value goes. No attributes means three zero bytes.
Q_ALWAYS_INLINE char* TXLSWriter::cellHeader(char* p, quint16 id, quint16 length, quint16 row, quint16 column,
                                             CellAttributes attributes) {
    putWord(p, id);
    putWord(p + 2, length);
    putWord(p + 4, row);
    putWord(p + 6, column);
    if (attributes) {
        const auto a = MakeCellAttributes(attributes);
        std::memcpy(p + 8, a.data(), 3);
    } else {
        p[8] = p[9] = p[10] = 0;
    }
    return p + 11;
}

// The text's bytes stand after the LABEL header at `record`, up to `textEnd`; the cut and the lengths
// follow them. A text converted only in part is longer than 255 bytes, so it is cut here as well.
Q_ALWAYS_INLINE bool TXLSWriter::finishLabel(char* record, char* textEnd) {
    char* text = record + 12;
    // For example, a text that converts to 300 bytes keeps at most 255 of them. The record length
    // becomes 8 plus the kept count, and true comes back because something was dropped.
    const qsizetype n = text::wholeCharacterPrefix(text, textEnd - text, LabelBytes);
    putWord(record + 2, quint16(8 + n));
    record[11] = char(n);
    end_ = text + n;
    return n < textEnd - text;
}

bool TXLSWriter::WriteStringCell(quint16 row, quint16 column, CellAttributes attributes, QStringView text) {
    char* record = room(kLargestRecord);
    // The length 8 is a placeholder; finishLabel writes the real one once the converted size is
    // known.
    cellHeader(record, kLabel, 8, row, column, attributes);
    // Every character takes at least one byte: what lies past 256 code units is cut anyway.
    return finishLabel(record, text::putGbk(record + 12, text.left(kLabelUnits)));
}

bool TXLSWriter::WriteStringCellUtf8(quint16 row, quint16 column, CellAttributes attributes, const char* utf8,
                                     qsizetype size) {
    char* record = room(kLargestRecord);
    cellHeader(record, kLabel, 8, row, column, attributes);
    // The UTF-8 input is limited before conversion, so a long text costs no more than 1024 bytes
    // of work.
    return finishLabel(record, text::putGbkFromUtf8(record + 12, utf8, qMin(size, kLabelUtf8)));
}

void TXLSWriter::WriteIntegerCell(quint16 row, quint16 column, CellAttributes attributes, qint64 value) {
    // For example, 70000 or -1 go out as an 8-byte NUMBER.
    if (value < 0 || value > 0xFFFF) {
        WriteNumberCell(row, column, attributes, double(value));
        return;
    }
    // 13 = 4-byte record header + 9 bytes of data: row, column, attributes, value.
    char* p = cellHeader(room(13), kInteger, 9, row, column, attributes);
    putWord(p, quint16(value));
    end_ = p + 2;
}

void TXLSWriter::WriteNumberCell(quint16 row, quint16 column, CellAttributes attributes, double value) {
    // 19 = 4-byte header + 15 bytes of data, the last 8 of them the little-endian double.
    char* p = cellHeader(room(19), kNumber, 15, row, column, attributes);
    qToLittleEndian(value, p);
    end_ = p + 8;
}

void TXLSWriter::WriteEOF() {
    WriteWord(kEof);
    WriteWord(0);
}

void TXLSWriter::commit() {
    flush();
    // The buffer has to be flushed first, or its last records would be missing from the renamed
    // file.
    if (!file_.commit()) fail(QStringLiteral("写入"));
}

} // namespace sheet
