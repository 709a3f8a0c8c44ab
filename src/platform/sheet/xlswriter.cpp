#include "platform/sheet/xlswriter.h"

#include "platform/text/fileerror.h"
#include "platform/text/gbk.h"

#include <QDir>
#include <QtEndian>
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
constexpr qsizetype kDimensionsOffset = 10;
constexpr qsizetype kBufferSize = 64 * 1024;

inline void putWord(char* p, quint16 value) {
    qToLittleEndian(value, p);
}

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

TXLSWriter::TXLSWriter(const QString& fileName) : fileName_(fileName), file_(fileName) {
    if (!file_.open(QIODevice::WriteOnly)) fail(QStringLiteral("创建"));
    buffer_.reserve(kBufferSize + 1024);
}

TXLSWriter::~TXLSWriter() = default; // an uncommitted QSaveFile removes its temporary file

void TXLSWriter::fail(const QString& what) {
    throw text::FileError(QStringLiteral("无法%1文件 \"%2\"：%3")
                              .arg(what, QDir::toNativeSeparators(fileName_), file_.errorString()));
}

void TXLSWriter::flush() {
    if (buffer_.isEmpty()) return;
    if (file_.write(buffer_) != buffer_.size()) fail(QStringLiteral("写入"));
    buffer_.resize(0);
}

void TXLSWriter::flushIfFull() {
    if (buffer_.size() >= kBufferSize) flush();
}

void TXLSWriter::WriteWord(quint16 value) {
    char b[2];
    putWord(b, value);
    buffer_.append(b, 2);
}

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
    buffer_.append(r.data(), qsizetype(r.size()));
}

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

void TXLSWriter::cellHeader(quint16 id, quint16 length, quint16 row, quint16 column,
                            CellAttributes attributes) {
    char h[11];
    putWord(h, id);
    putWord(h + 2, length);
    putWord(h + 4, row);
    putWord(h + 6, column);
    const auto a = MakeCellAttributes(attributes);
    std::memcpy(h + 8, a.data(), 3);
    buffer_.append(h, sizeof h);
}

// The text's bytes follow a LABEL header with its lengths still open at `start`.
void TXLSWriter::finishLabel(qsizetype start) {
    const qsizetype textStart = start + 12;
    const qsizetype n =
        text::wholeCharacterPrefix(buffer_.constData() + textStart, buffer_.size() - textStart, LabelBytes);
    buffer_.resize(textStart + n);
    char* p = buffer_.data() + start;
    putWord(p + 2, quint16(8 + n));
    p[11] = char(n);
    flushIfFull();
}

void TXLSWriter::WriteStringCell(quint16 row, quint16 column, CellAttributes attributes, QStringView text) {
    const qsizetype start = buffer_.size();
    cellHeader(kLabel, 8, row, column, attributes);
    buffer_.append('\0');
    // Every character takes at least one byte: what lies past 256 code units is cut anyway.
    text::appendGbk(buffer_, text.left(LabelBytes + 1));
    finishLabel(start);
}

void TXLSWriter::WriteStringCellUtf8(quint16 row, quint16 column, CellAttributes attributes, const char* utf8,
                                     qsizetype size) {
    const qsizetype start = buffer_.size();
    cellHeader(kLabel, 8, row, column, attributes);
    buffer_.append('\0');
    text::appendGbkFromUtf8(buffer_, utf8, qMin(size, qsizetype(4 * (LabelBytes + 1))));
    finishLabel(start);
}

void TXLSWriter::WriteIntegerCell(quint16 row, quint16 column, CellAttributes attributes, qint64 value) {
    if (value < 0 || value > 0xFFFF) {
        WriteNumberCell(row, column, attributes, double(value));
        return;
    }
    cellHeader(kInteger, 9, row, column, attributes);
    WriteWord(quint16(value));
    flushIfFull();
}

void TXLSWriter::WriteNumberCell(quint16 row, quint16 column, CellAttributes attributes, double value) {
    cellHeader(kNumber, 15, row, column, attributes);
    char b[8];
    qToLittleEndian(value, b);
    buffer_.append(b, 8);
    flushIfFull();
}

void TXLSWriter::WriteEOF() {
    WriteWord(kEof);
    WriteWord(0);
}

void TXLSWriter::commit() {
    flush();
    if (!file_.commit()) fail(QStringLiteral("写入"));
}

} // namespace sheet
