#include "entries.h"

#include "platform/image/bmp.h"
#include "platform/image/picture.h"
#include "platform/report/preparedreport.h"
#include "platform/report/reporttemplate.h"
#include "platform/sheet/biff2reader.h"
#include "platform/sheet/rowreaders.h"
#include "platform/sheet/sheetreader.h"
#include "platform/text/fileerror.h"
#include "platform/text/gbk.h"
#include "platform/text/listfile.h"

#include <QBuffer>
#include <QImage>
#include <cstdio>
#include <cstdlib>

namespace fuzz {
namespace {

[[noreturn]] void broken(const char* what, const QByteArray& detail = {}) {
    std::fprintf(stderr, "fuzz: broken promise: %s %s\n", what, detail.toHex(' ').left(400).constData());
    std::abort();
}

// Workbooks are read with limits small enough that a forged size is refused quickly, the way a
// larger one is refused in the program; the readers' checks are the same at any limit.
sheet::ReadLimits fuzzLimits() {
    sheet::ReadLimits limits;
    limits.maxRows = 5000;
    limits.maxColumns = 300;
    limits.maxEntryBytes = 8 * 1024 * 1024;
    limits.maxStringBytes = 8 * 1024 * 1024;
    limits.maxCells = 200000;
    return limits;
}

void drain(sheet::RowReader& reader) {
    int row = -1;
    int last = -1;
    sheet::Row cells;
    while (reader.next(row, cells)) {
        if (row <= last) broken("rows out of order");
        if (cells.empty()) broken("a row without cells");
        if (int(cells.size()) > fuzzLimits().maxColumns) broken("more columns than the limit");
        for (const sheet::Cell& c : cells)
            c.displayText();
        last = row;
    }
}

std::unique_ptr<QIODevice> buffer(const QByteArray& bytes) {
    auto device = std::make_unique<QBuffer>();
    device->setData(bytes);
    device->open(QIODevice::ReadOnly);
    return device;
}

// What the record form and the certificates store from a chosen file: a bitmap the program reads
// back, no larger than it keeps, or a reason.
void storedPicture(const QByteArray& bytes, const QString& name) {
    const image::Picture p = image::pictureFromBytes(bytes, name);
    if (!p.ok()) {
        if (p.error.isEmpty()) broken("picture refused without a reason");
        return;
    }
    QImage check;
    if (!check.loadFromData(p.bmp, "BMP")) broken("stored picture unreadable");
    if (qMax(check.width(), check.height()) > image::kMaxStoredSide) broken("stored picture not scaled");
}

} // namespace

void jpegPhoto(const QByteArray& bytes) {
    QString why;
    const QByteArray bmp = image::jpegToBmp(bytes, &why);
    if (bmp.isEmpty()) {
        if (why.isEmpty()) broken("refused without a reason");
        return;
    }
    // What comes out is stored as the employee's photo: it must be a bitmap the program reads back.
    if (!image::isBmp(bmp)) broken("output is not a bitmap");
    QImage check;
    if (!check.loadFromData(bmp, "BMP")) broken("output bitmap unreadable");
    // The import of the windows decodes a large picture reduced, by another path of libjpeg.
    storedPicture(bytes, "photo.jpg");
}

void bmpPhoto(const QByteArray& bytes) {
    storedPicture(bytes, "photo.bmp");
}

void reportTemplate(const QByteArray& bytes) {
    try {
        const report::ReportTemplate t = report::ReportTemplate::fromXml(bytes, QStringLiteral("fuzz.frf"));
        for (const report::Band& band : t.bands)
            for (const report::ReportObject& o : band.objects)
                (void)o.segments.size();
    } catch (const report::ReportError&) {
    }
}

void preparedReport(const QByteArray& bytes) {
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    try {
        const auto rep = report::PreparedReport::load(device, QStringLiteral("fuzz.frp"));
        for (int p = 0; p < rep->pageCount(); ++p)
            for (const report::PageItem& it : rep->page(p).items) {
                (void)rep->style(it.style);
                if (it.image >= 0) (void)rep->imageData(it.image);
            }
    } catch (const report::ReportError&) {
    }
}

void listFile(const QByteArray& bytes) {
    const QStringList items = text::parseListBytes(bytes);
    text::parseListView(items);
    // Whatever was read is written back and read again as the same items: the lookup-list window
    // saves what it showed.
    const QStringList again = text::parseListBytes(text::formatListBytes(items));
    if (again != items) broken("list items changed on the way out and back", bytes);
    // Items as typed (any text at all) come back one for one.
    const QStringList typed = text::fromGbk(bytes).split(QLatin1Char('|'));
    if (text::parseListBytes(text::formatListBytes(typed)).size() != typed.size())
        broken("typed list items lost on the way out and back", bytes);
}

void gbkText(const QByteArray& bytes) {
    const QString slow = text::fromGbk(bytes);
    if (text::fromGbkTable(bytes.constData(), bytes.size()) != slow) broken("table decoder differs", bytes);
    const QByteArray encoded = text::toGbk(slow);
    QByteArray appended;
    text::appendGbk(appended, slow);
    if (appended != encoded) broken("table encoder differs", bytes);
    const QByteArray utf8 = slow.toUtf8();
    QByteArray fromUtf8;
    text::appendGbkFromUtf8(fromUtf8, utf8.constData(), utf8.size());
    if (fromUtf8 != encoded) broken("UTF-8 encoder differs", bytes);
    if (text::fromGbk(encoded) != slow) broken("text changed on the way out and back", bytes);
    // A cut at wholeCharacterPrefix never splits a character of valid text.
    const qsizetype limit = bytes.isEmpty() ? 0 : qsizetype(quint8(bytes.at(0))) * encoded.size() / 255;
    const qsizetype cut = text::wholeCharacterPrefix(encoded.constData(), encoded.size(), limit);
    if (cut < 0 || cut > limit) broken("cut outside the limit", bytes);
    if (text::fromGbk(encoded.left(cut)) + text::fromGbk(encoded.mid(cut)) != slow)
        broken("cut splits a character", bytes);
}

void biff2Sheet(const QByteArray& bytes) {
    try {
        auto reader = sheet::biff2Rows(buffer(bytes), QStringLiteral("fuzz.xls"), fuzzLimits());
        drain(*reader);
    } catch (const text::FileError&) {
    }
    // The cell reader alone, as the older whole-sheet reading uses it.
    try {
        QBuffer device;
        device.setData(bytes);
        device.open(QIODevice::ReadOnly);
        sheet::Biff2Reader cells(&device, QStringLiteral("fuzz.xls"));
        sheet::Biff2Cell cell;
        while (cells.next(cell))
            if (cell.kind == sheet::Biff2Cell::Kind::Label && !cell.value.canConvert<QString>())
                broken("label");
    } catch (const text::FileError&) {
    }
}

void xlsSheet(const QByteArray& bytes) {
    try {
        auto reader = sheet::biff8Rows(buffer(bytes), QStringLiteral("fuzz.xls"), fuzzLimits());
        drain(*reader);
    } catch (const text::FileError&) {
    }
}

void xlsxSheet(const QByteArray& bytes) {
    try {
        auto reader = sheet::xlsxRows(buffer(bytes), QStringLiteral("fuzz.xlsx"), fuzzLimits());
        drain(*reader);
    } catch (const text::FileError&) {
    }
}

void tabTextSheet(const QByteArray& bytes) {
    try {
        auto reader = sheet::tabTextRows(buffer(bytes), QStringLiteral("fuzz.txt"), fuzzLimits());
        drain(*reader);
    } catch (const text::FileError&) {
    }
}

const std::vector<Target>& targets() {
    static const std::vector<Target> all = {
        {"jpeg", jpegPhoto},    {"bmp", bmpPhoto},         {"frf", reportTemplate}, {"frp", preparedReport},
        {"listfile", listFile}, {"gbk", gbkText},          {"biff2", biff2Sheet},   {"xls", xlsSheet},
        {"xlsx", xlsxSheet},    {"tabtext", tabTextSheet},
    };
    return all;
}

} // namespace fuzz
