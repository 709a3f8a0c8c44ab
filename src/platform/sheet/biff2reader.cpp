#include "platform/sheet/biff2reader.h"

#include "platform/text/fileerror.h"
#include "platform/text/gbk.h"

#include <QDir>
#include <QtEndian>

namespace sheet {
namespace {

constexpr quint16 kDimensions = 0x0000;
constexpr quint16 kInteger = 0x0002;
constexpr quint16 kNumber = 0x0003;
constexpr quint16 kLabel = 0x0004;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kCodePage = 0x0042;
constexpr quint16 kBof2 = 0x0009;
constexpr quint16 kBofLater = 0x0809;

quint16 word(const QByteArray& b, int at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}

} // namespace

Biff2Reader::Biff2Reader(const QString& fileName) : fileName_(fileName), file_(fileName) {
    if (!file_.open(QIODevice::ReadOnly))
        throw text::FileError(QStringLiteral("无法打开文件 \"%1\"：%2")
                                  .arg(QDir::toNativeSeparators(fileName_), file_.errorString()));
    quint16 id = 0;
    QByteArray body;
    if (!readRecord(id, body) || (id != kBof2 && id != kBofLater) || body.size() < 4)
        fail(QStringLiteral("没有 BIFF 文件头"));
    // A BOF of the later layout starts a workbook stream only when it says worksheet (0x10).
    if (id == kBofLater && word(body, 2) != 0x0010) fail(QStringLiteral("不是工作表"));
}

void Biff2Reader::fail(const QString& reason) const {
    throw text::FileError(
        QStringLiteral("无法读取文件 \"%1\"：%2").arg(QDir::toNativeSeparators(fileName_), reason));
}

bool Biff2Reader::readRecord(quint16& id, QByteArray& body) {
    char head[4];
    const qint64 got = file_.read(head, 4);
    if (got == 0) return false;
    if (got != 4) fail(QStringLiteral("记录不完整"));
    id = qFromLittleEndian<quint16>(head);
    const quint16 length = qFromLittleEndian<quint16>(head + 2);
    body.resize(length);
    if (length && file_.read(body.data(), length) != length) fail(QStringLiteral("记录不完整"));
    return true;
}

QString Biff2Reader::decode(const QByteArray& bytes) const {
    // 1252 and 367 (ASCII) are the Western pages; anything else is taken for GBK, as the program writes.
    if (codePage_ == 1252 || codePage_ == 367) return QString::fromLatin1(bytes);
    return text::fromGbk(bytes);
}

bool Biff2Reader::next(Biff2Cell& cell) {
    if (sawEof_) return false;
    quint16 id = 0;
    QByteArray body;
    while (readRecord(id, body)) {
        switch (id) {
        case kEof:
            sawEof_ = true;
            return false;
        case kCodePage:
            if (body.size() >= 2) codePage_ = word(body, 0);
            break;
        case kDimensions:
            if (body.size() >= 8) {
                rowBound_ = word(body, 2);
                columnBound_ = word(body, 6);
            }
            break;
        case kLabel:
        case kInteger:
        case kNumber: {
            const int need = id == kLabel ? 8 : id == kInteger ? 9 : 15;
            if (body.size() < need) fail(QStringLiteral("单元格记录太短"));
            cell.row = word(body, 0);
            cell.column = word(body, 2);
            if (id == kLabel) {
                const int n = quint8(body.at(7));
                if (body.size() < 8 + n) fail(QStringLiteral("文字单元格超出记录"));
                cell.kind = Biff2Cell::Kind::Label;
                cell.value = decode(body.mid(8, n));
            } else if (id == kInteger) {
                cell.kind = Biff2Cell::Kind::Integer;
                cell.value = int(word(body, 7));
            } else {
                cell.kind = Biff2Cell::Kind::Number;
                cell.value = qFromLittleEndian<double>(body.constData() + 7);
            }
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
    sheet.codePage = reader.codePage();
    sheet.rowBound = reader.rowBound();
    sheet.columnBound = reader.columnBound();
    sheet.complete = reader.sawEof();
    return sheet;
}

} // namespace sheet
