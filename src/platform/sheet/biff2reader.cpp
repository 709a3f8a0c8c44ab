/*
 * Reads cells from a BIFF2-style worksheet stream one record at a time and turns them into a
 * sparse grid. The reader pulls records through a growing buffer over a QIODevice. The constructor
 * checks the opening BOF record, and next() returns one cell per call while noting code page and
 * dimension records as they pass. Because labels are decoded with the code page seen so far, a
 * CODEPAGE record affects only the labels after it. readBiff2 drives next() to the end and copies
 * the reader's final state into a Biff2Sheet. Every failure is thrown as a text::FileError naming
 * the file.
 */
#include "platform/sheet/biff2reader.h"

#include "platform/sheet/numberformat.h"
#include "platform/text/fileerror.h"
#include "platform/text/gbk.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <algorithm>

namespace sheet {
namespace {

constexpr quint16 kDimensions = 0x0000;
constexpr quint16 kInteger = 0x0002;
constexpr quint16 kNumber = 0x0003;
constexpr quint16 kLabel = 0x0004;
constexpr quint16 kBoolErr = 0x0005;
constexpr quint16 kFormula = 0x0006;
constexpr quint16 kString = 0x0007;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kCodePage = 0x0042;
constexpr quint16 kBof2 = 0x0009;
constexpr quint16 kBofLater = 0x0809;

// Each refill asks the device for at least 64 KiB, or for the rest of a longer record.
constexpr qint64 kReadAhead = 64 * 1024;

// These do no bounds checks; callers check the record length first.
quint16 word(const QByteArray& b, int at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint16 word(const char* b, int at) {
    return qFromLittleEndian<quint16>(b + at);
}

} // namespace

Biff2Reader::Biff2Reader(const QString& fileName) : fileName_(fileName) {
    // The reader owns this file, and device_ points into owned_.
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::ReadOnly))
        throw text::FileError(QStringLiteral("无法打开文件 \"%1\"：%2")
                                  .arg(QDir::toNativeSeparators(fileName_), file->errorString()));
    owned_ = std::move(file);
    device_ = owned_.get();
    start();
}

// The caller keeps ownership of device, and owned_ stays empty.
Biff2Reader::Biff2Reader(QIODevice* device, const QString& fileName) : fileName_(fileName), device_(device) {
    start();
}

Biff2Reader::~Biff2Reader() = default;

// Checks only the first 8 bytes, without a device: the record id, its length, and the word at body
// offset 2 (file offset 6), which must say worksheet. A BIFF2 BOF only needs a length of at least
// 4, while the later BOF form must also be no longer than 16.
bool Biff2Reader::looksLikeBiff2(const QByteArray& head) {
    if (head.size() < 8) return false;
    const quint16 id = word(head, 0);
    const quint16 length = word(head, 2);
    if (id == kBof2) return length >= 4 && word(head, 6) == 0x0010;
    return id == kBofLater && length >= 4 && length <= 16 && word(head, 6) == 0x0010;
}

// Consumes the first record, so next() starts reading just after the BOF.
void Biff2Reader::start() {
    quint16 id = 0;
    const char* body = nullptr;
    int length = 0;
    if (!readRecord(id, body, length) || (id != kBof2 && id != kBofLater) || length < 4)
        fail(QStringLiteral("没有 BIFF 文件头"));
    // A BOF starts a worksheet stream only when it says worksheet (0x10).
    if (word(body, 2) != 0x0010) fail(QStringLiteral("不是工作表"));
}

void Biff2Reader::fail(const QString& reason) const {
    throw text::FileError(
        QStringLiteral("无法读取文件 \"%1\"：%2").arg(QDir::toNativeSeparators(fileName_), reason));
}

// body points into buffer_ and stays valid only until the next call, because refilling may move or
// compact the buffer.
bool Biff2Reader::readRecord(quint16& id, const char*& body, int& length) {
    // Whether `need` bytes are buffered from at_ on, reading more when they are not.
    const auto have = [this](qsizetype need) {
        if (buffer_.size() - at_ >= need) return true;
        // Consumed bytes are dropped before growing, so the buffer holds at most one partly read
        // record plus read-ahead.
        buffer_.remove(0, at_);
        at_ = 0;
        while (buffer_.size() < need) {
            const qsizetype had = buffer_.size();
            buffer_.resize(had + std::max<qint64>(kReadAhead, need - had));
            const qint64 got = device_->read(buffer_.data() + had, buffer_.size() - had);
            // A read error (-1) is treated like end of data, and the buffer is trimmed back to the
            // bytes actually received.
            buffer_.resize(had + std::max<qint64>(got, 0));
            if (got <= 0) return false;
        }
        return true;
    };
    if (!have(4)) {
        // A clean end means no bytes are left at all; one to three leftover bytes count as a
        // truncated header.
        if (buffer_.size() == at_) return false;
        fail(QStringLiteral("记录不完整，文件可能已被截断"));
    }
    id = word(buffer_.constData() + at_, 0);
    length = word(buffer_.constData() + at_, 2);
    // A record can carry up to 0xFFFF body bytes, more than one 64 KiB read-ahead, which is why
    // have loops until enough is buffered.
    if (!have(4 + length)) fail(QStringLiteral("记录不完整，文件可能已被截断"));
    body = buffer_.constData() + at_ + 4;
    at_ += 4 + length;
    return true;
}

QString Biff2Reader::decode(const char* bytes, int size) const {
    // 1252 and 367 (ASCII) are the Western pages; anything else is taken for GBK, as the program writes.
    if (codePage_ == 1252 || codePage_ == 367) return QString::fromLatin1(bytes, size);
    return text::fromGbkTable(bytes, size);
}

// Once an EOF record has been seen, every call returns false. A stream that simply runs out also
// returns false, but leaves sawEof_ unset.
bool Biff2Reader::next(Biff2Cell& cell) {
    if (sawEof_) return false;
    quint16 id = 0;
    const char* body = nullptr;
    int length = 0;
    while (readRecord(id, body, length)) {
        switch (id) {
        case kEof:
            sawEof_ = true;
            return false;
        case kCodePage:
            if (length >= 2) codePage_ = word(body, 0);
            break;
        case kDimensions:
            if (length >= 8) {
                rowBound_ = word(body, 2);
                columnBound_ = word(body, 6);
            }
            break;
        case kLabel:
        case kInteger:
        case kNumber:
        case kBoolErr:
        case kFormula: {
            // Each minimum covers the fields read below: row and column at 0 and 2, value data
            // from offset 7. A label needs its length byte (8), an integer or BOOLERR needs two
            // bytes (9), and a number or formula needs an 8-byte double (15).
            const int need = id == kLabel ? 8 : id == kInteger ? 9 : id == kBoolErr ? 9 : 15;
            if (length < need) fail(QStringLiteral("单元格记录太短"));
            cell.row = word(body, 0);
            cell.column = word(body, 2);
            if (id == kLabel) {
                const int n = quint8(body[7]);
                if (length < 8 + n) fail(QStringLiteral("文字单元格超出记录"));
                cell.kind = Biff2Cell::Kind::Label;
                cell.value = decode(body + 8, n);
            } else if (id == kInteger) {
                cell.kind = Biff2Cell::Kind::Integer;
                // The value is an unsigned 16-bit word, so it lies between 0 and 65535.
                cell.value = int(word(body, 7));
            } else if (id == kNumber) {
                cell.kind = Biff2Cell::Kind::Number;
                cell.value = qFromLittleEndian<double>(body + 7);
            } else if (id == kBoolErr) {
                const quint8 v = quint8(body[7]);
                // Byte 8 picks between an error code and a boolean in byte 7.
                if (body[8]) {
                    cell.kind = Biff2Cell::Kind::Error;
                    cell.value = biffErrorText(v);
                } else {
                    cell.kind = Biff2Cell::Kind::Boolean;
                    cell.value = v != 0;
                }
            } else {
                // A formula's last result: a double, or a marker in the top word for the other kinds.
                if (word(body, 13) != 0xFFFF) {
                    cell.kind = Biff2Cell::Kind::Number;
                    cell.value = qFromLittleEndian<double>(body + 7);
                } else {
                    const quint8 type = quint8(body[7]);
                    const quint8 v = quint8(body[9]);
                    if (type == 1) {
                        cell.kind = Biff2Cell::Kind::Boolean;
                        cell.value = v != 0;
                    } else if (type == 2) {
                        cell.kind = Biff2Cell::Kind::Error;
                        cell.value = biffErrorText(v);
                    } else {
                        cell.kind = Biff2Cell::Kind::Label;
                        cell.value = QString();
                        if (type == 0) {
                            // The text follows in a STRING record.
                            quint16 sid = 0;
                            const char* s = nullptr;
                            int size = 0;
                            if (!readRecord(sid, s, size) || sid != kString || size == 0)
                                fail(QStringLiteral("公式的文字结果缺失"));
                            const int n = quint8(s[0]);
                            if (size < 1 + n) fail(QStringLiteral("文字结果超出记录"));
                            // The text is decoded with the code page in force when the STRING
                            // record is read.
                            cell.value = decode(s + 1, n);
                        }
                    }
                }
            }
            // Every branch sets row, column, kind and value, so the caller can reuse one Biff2Cell
            // across calls.
            return true;
        }
        default:
            break;
        }
    }
    return false;
}

Biff2Sheet readBiff2(const QString& fileName) {
    Biff2Reader reader(fileName);
    Biff2Sheet sheet;
    Biff2Cell cell;
    // The grid grows on demand. A first cell at row 3, column 2 makes 4 rows, with row 3 holding 3
    // cells, and gaps stay default-constructed. rows and kinds are resized together so their
    // indices match, and a later cell at the same place overwrites an earlier one.
    while (reader.next(cell)) {
        if (sheet.rows.size() <= cell.row) {
            sheet.rows.resize(cell.row + 1);
            sheet.kinds.resize(cell.row + 1);
        }
        auto& row = sheet.rows[cell.row];
        auto& kinds = sheet.kinds[cell.row];
        if (row.size() <= cell.column) {
            row.resize(cell.column + 1);
            kinds.resize(cell.column + 1);
        }
        row[cell.column] = cell.value;
        kinds[cell.column] = cell.kind;
    }
    // These are the values seen last in the stream. complete is false when the data ended without
    // an EOF record.
    sheet.codePage = reader.codePage();
    sheet.rowBound = reader.rowBound();
    sheet.columnBound = reader.columnBound();
    sheet.complete = reader.sawEof();
    return sheet;
}

} // namespace sheet
