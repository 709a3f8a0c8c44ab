// Excel 2007 workbooks: the zip through minizip (the same library libxlsxwriter writes them with), the
// parts streamed through QXmlStreamReader. Only the shared strings and the styles' date formats are
// held; the sheet goes by row by row.
#include "platform/sheet/numberformat.h"
#include "platform/sheet/rowreaders.h"

#include <QDate>
#include <QDateTime>
#include <QXmlStreamReader>
#include <unzip.h>

#include <cmath>
#include <set>

namespace sheet {
namespace {

constexpr qint64 kSmallPartBytes = 32 * 1024 * 1024; // workbook, relationships, styles

// minizip reads the archive through these, from whatever device holds it (a file, bytes in memory).
voidpf zipOpen(voidpf opaque, const void*, int) {
    return opaque;
}
uLong zipRead(voidpf, voidpf stream, void* buf, uLong size) {
    // A read error counts as zero bytes read, which minizip sees as the end of data.
    const qint64 got = static_cast<QIODevice*>(stream)->read(static_cast<char*>(buf), qint64(size));
    return got < 0 ? 0 : uLong(got);
}
// The archive is only read: nothing is ever written.
uLong zipWrite(voidpf, voidpf, const void*, uLong) {
    return 0;
}
ZPOS64_T zipTell(voidpf, voidpf stream) {
    return ZPOS64_T(static_cast<QIODevice*>(stream)->pos());
}
long zipSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* d = static_cast<QIODevice*>(stream);
    qint64 to = qint64(offset);
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        to += d->pos();
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        to += d->size();
    // Any target before the start or past the size fails with -1 without moving the device.
    return to >= 0 && to <= d->size() && d->seek(to) ? 0 : -1;
}
// The device belongs to the reader and outlives the zip, so closing does nothing here.
int zipClose(voidpf, voidpf) {
    return 0;
}
int zipError(voidpf, voidpf) {
    return 0;
}

// One entry's unpacked bytes up to a limit, so that a small zip cannot unpack without end.
class EntryDevice : public QIODevice {
  public:
    // Opened on the entry made current by unzOpenCurrentFile. Only one entry of the zip can be
    // open at a time, so this device has to be destroyed before another entry is opened.
    EntryDevice(unzFile zip, qint64 limit) : zip_(zip), limit_(limit) { open(QIODevice::ReadOnly); }
    ~EntryDevice() override { unzCloseCurrentFile(zip_); }
    bool isSequential() const override { return true; }
    bool overLimit() const { return over_; }
    bool readFailed() const { return failed_; }

  protected:
    // Reads at most 1 MiB per call. Past the limit or after a decompression error, every read
    // returns -1, and the flag tells xmlFailed which cause to name. The chunk that crosses the
    // limit is dropped.
    qint64 readData(char* data, qint64 maxSize) override {
        if (over_ || failed_) return -1;
        const int got = unzReadCurrentFile(zip_, data, unsigned(std::min<qint64>(maxSize, 1 << 20)));
        if (got < 0) {
            failed_ = true;
            return -1;
        }
        total_ += got;
        if (total_ > limit_) {
            over_ = true;
            return -1;
        }
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    unzFile zip_;
    qint64 limit_;
    qint64 total_ = 0;
    bool over_ = false;
    bool failed_ = false;
};

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

} // namespace

// Turns each "_xHHHH_" into the UTF-16 unit it names, for example "a_x000D_b" into "a", CR, "b".
// An escaped underscore yields the literal text: "_x005F_x0041_" becomes "_x0041_", because the
// search resumes after the seven consumed characters.
QString decodeXstring(const QString& text) {
    qsizetype at = text.indexOf(QLatin1String("_x"));
    if (at < 0) return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    // An "_x" with fewer than seven characters left ends the loop, and the rest is copied
    // unchanged.
    for (; at >= 0 && at + 7 <= text.size(); at = text.indexOf(QLatin1String("_x"), at)) {
        int code = 0;
        bool hex = text.at(at + 6) == u'_';
        for (int i = 2; hex && i < 6; ++i) {
            const int d = hexDigit(text.at(at + i));
            hex = d >= 0;
            code = code * 16 + d;
        }
        // Not an escape: the search resumes one character later, so "__x0041_" still decodes at
        // its second underscore.
        if (!hex) {
            ++at;
            continue;
        }
        out += QStringView(text).mid(from, at - from);
        out += QChar(char16_t(code));
        at += 7;
        from = at;
    }
    out += QStringView(text).mid(from);
    return out;
}

namespace {

class XlsxReader : public RowReader {
  public:
    XlsxReader(std::unique_ptr<QIODevice> device, const QString& name, const ReadLimits& limits)
        : RowReader(SheetFormat::Xlsx, name), device_(std::move(device)), limits_(limits) {
        zlib_filefunc64_def io{zipOpen, zipRead,  zipWrite, zipTell,
                               zipSeek, zipClose, zipError, device_.get()};
        // Only the central directory is read here. The constructor reads the workbook, styles and
        // shared strings whole, and opens the sheet last. That order matters: each openEntry
        // closes the previous entry, and the sheet's entry has to stay open for next().
        zip_.reset(unzOpen2_64("", &io));
        if (!zip_) fail(QStringLiteral("压缩包已损坏或不完整"));
        const QString sheetPath = readWorkbook();
        readStyles();
        readSharedStrings();
        openSheet(sheetPath);
    }

    bool next(int& row, Row& cells) override {
        if (done_) return false;
        while (true) {
            // Elements other than <row> are passed over. A row whose cells are all empty is
            // skipped, but lastRow_ still moves to its number.
            const auto token = xml_.readNext();
            if (token == QXmlStreamReader::Invalid) xmlFailed(*sheetDevice_, QStringLiteral("工作表"));
            if (token == QXmlStreamReader::EndDocument) {
                // Once set, later calls return false without touching the XML reader again.
                done_ = true;
                return false;
            }
            if (token != QXmlStreamReader::StartElement) continue;
            if (xml_.name() == u"row") {
                const int r = readRow(cells);
                if (cells.empty()) continue;
                row = r;
                return true;
            }
        }
    }

  private:
    // The part's bytes, whole (for the small parts).
    bool openEntry(const QString& path, qint64 limit, bool required) {
        // Closes the entry held before, since minizip has one current entry.
        limited_.reset();
        if (unzLocateFile(zip_.get(), path.toUtf8().constData(), 2) != UNZ_OK) {
            if (required) fail(QStringLiteral("缺少 %1，不是完整的 Excel 2007 工作簿").arg(path));
            return false;
        }
        unz_file_info64 info{};
        // The size stated in the directory is checked before unpacking; EntryDevice's limit still
        // holds if that size is wrong.
        if (unzGetCurrentFileInfo64(zip_.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
            qint64(info.uncompressed_size) > limit)
            fail(QStringLiteral("%1 解压后有 %2 字节，超过可读的范围").arg(path).arg(info.uncompressed_size));
        // An entry with flag bit 0 set fails with a message asking for the password to be removed.
        if ((info.flag & 1) != 0) fail(QStringLiteral("文件有密码保护，请先在电子表格程序中取消密码再导入"));
        if (unzOpenCurrentFile(zip_.get()) != UNZ_OK)
            fail(QStringLiteral("无法解压 %1，文件已损坏").arg(path));
        limited_ = std::make_unique<EntryDevice>(zip_.get(), limit);
        return true;
    }

    // Going over the limit or a failed decompression reaches the XML reader only as broken input,
    // so those causes are named before the parser's own message.
    [[noreturn]] void xmlFailed(const EntryDevice& dev, const QString& part) {
        if (dev.overLimit()) fail(QStringLiteral("%1解压后超过可读的范围").arg(part));
        if (dev.readFailed()) fail(QStringLiteral("%1无法解压，文件已损坏或不完整").arg(part));
        fail(QStringLiteral("%1的内容已损坏：%2").arg(part, xml_.errorString()));
    }

    void check(QXmlStreamReader& xml, const QString& part) {
        // Only for the small parts read through limited_; the sheet goes through xmlFailed with
        // sheetDevice_.
        if (xml.hasError()) xmlFailed(*limited_, part);
    }

    // For example, ("xl", "worksheets/sheet1.xml") gives "xl/worksheets/sheet1.xml", and
    // "/xl/a.xml" gives "xl/a.xml". A ".." above the top is dropped.
    static QString resolve(const QString& base, const QString& target) {
        if (target.startsWith(u'/')) return target.mid(1);
        QStringList parts = base.split(u'/', Qt::SkipEmptyParts);
        for (const QString& p : target.split(u'/', Qt::SkipEmptyParts)) {
            if (p == QLatin1String("..")) {
                if (!parts.isEmpty()) parts.removeLast();
            } else if (p != QLatin1String(".")) {
                parts << p;
            }
        }
        return parts.join(u'/');
    }

    QString readWorkbook() {
        QStringList sheetIds;
        int active = 0;
        openEntry(QStringLiteral("xl/workbook.xml"), kSmallPartBytes, true);
        {
            QXmlStreamReader xml(limited_.get());
            while (!xml.atEnd()) {
                if (xml.readNext() != QXmlStreamReader::StartElement) continue;
                const auto a = xml.attributes();
                if (xml.name() == u"sheet") {
                    QString id;
                    // Matched by local name, whatever the attribute's prefix.
                    for (const auto& attr : a)
                        if (attr.name() == u"id") id = attr.value().toString();
                    sheetIds << id;
                } else if (xml.name() == u"workbookView") {
                    active = a.value(QLatin1String("activeTab")).toInt();
                } else if (xml.name() == u"workbookPr") {
                    const auto v = a.value(QLatin1String("date1904"));
                    date1904_ = v == u"1" || v == u"true";
                }
            }
            check(xml, QStringLiteral("工作簿目录"));
        }
        if (sheetIds.isEmpty()) fail(QStringLiteral("工作簿里没有工作表"));
        // Only the active sheet is read. An out-of-range activeTab falls back to the first sheet.
        if (active < 0 || active >= sheetIds.size()) active = 0;

        QString sheetPath;
        openEntry(QStringLiteral("xl/_rels/workbook.xml.rels"), kSmallPartBytes, true);
        {
            QXmlStreamReader xml(limited_.get());
            while (!xml.atEnd()) {
                if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
                    continue;
                const auto a = xml.attributes();
                const QString target =
                    resolve(QStringLiteral("xl"), a.value(QLatin1String("Target")).toString());
                const QString type = a.value(QLatin1String("Type")).toString();
                // Matches the relationship whose Id equals the active sheet's id. The last
                // relationship of each matching type wins.
                if (a.value(QLatin1String("Id")) == sheetIds[active]) sheetPath = target;
                if (type.endsWith(QLatin1String("/sharedStrings"))) stringsPath_ = target;
                if (type.endsWith(QLatin1String("/styles"))) stylesPath_ = target;
            }
            check(xml, QStringLiteral("工作簿关系"));
        }
        if (sheetPath.isEmpty()) fail(QStringLiteral("找不到工作表的内容"));
        return sheetPath;
    }

    void readStyles() {
        if (stylesPath_.isEmpty() || !openEntry(stylesPath_, kSmallPartBytes, false)) return;
        QXmlStreamReader xml(limited_.get());
        std::set<int> customDates;
        bool inCellXfs = false;
        // Each <xf> inside cellXfs adds one entry, so a cell's s attribute indexes dateStyles_
        // directly. For example, a numFmt 164 with a date code and the fourth xf using 164 make
        // dateStyles_[3] true. numFmt entries must come before cellXfs to be counted.
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") inCellXfs = false;
            if (token != QXmlStreamReader::StartElement) continue;
            const auto a = xml.attributes();
            if (xml.name() == u"numFmt") {
                if (formatCodeKind(a.value(QLatin1String("formatCode")).toString()) != DateFormatKind::None)
                    customDates.insert(a.value(QLatin1String("numFmtId")).toInt());
            } else if (xml.name() == u"cellXfs") {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == u"xf") {
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                dateStyles_.push_back(builtInFormatKind(id) != DateFormatKind::None ||
                                      customDates.count(id) > 0);
            }
        }
        check(xml, QStringLiteral("样式表"));
    }

    // The text of an <si> or <is>: its <t> runs, leaving out phonetic guides (<rPh>).
    static QString richText(QXmlStreamReader& xml, QStringView element) {
        QString text;
        int phonetic = 0;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                // The counter allows nested phonetic runs; only <t> outside all of them is kept.
                // The loop stops at the end tag named by `element`.
                if (xml.name() == u"rPh")
                    ++phonetic;
                else if (xml.name() == u"t" && phonetic == 0)
                    text += decodeXstring(xml.readElementText());
            } else if (token == QXmlStreamReader::EndElement) {
                if (xml.name() == u"rPh")
                    --phonetic;
                else if (xml.name() == element)
                    break;
            }
        }
        return text;
    }

    void readSharedStrings() {
        if (stringsPath_.isEmpty() || !openEntry(stringsPath_, limits_.maxStringBytes, false)) return;
        QXmlStreamReader xml(limited_.get());
        while (!xml.atEnd()) {
            // The index in strings_ is the order of the <si> elements, which is what t="s" cells
            // refer to.
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
                strings_.push_back(richText(xml, u"si"));
        }
        check(xml, QStringLiteral("共享文字表"));
    }

    void openSheet(const QString& path) {
        openEntry(path, limits_.maxEntryBytes, true);
        // The entry moves out of limited_ and stays open until the reader is destroyed.
        sheetDevice_ = std::move(limited_);
        xml_.setDevice(sheetDevice_.get());
    }

    int readRow(Row& cells) {
        cells.clear();
        const auto a = xml_.attributes();
        // A row without r takes the number after the last one; lastRow_ starts at -1, so the first
        // such row is 0.
        int r = lastRow_ + 1;
        if (a.hasAttribute(QLatin1String("r"))) {
            bool ok = false;
            r = a.value(QLatin1String("r")).toInt(&ok) - 1;
            if (!ok || r < 0) fail(QStringLiteral("工作表的行号已损坏"));
        }
        if (r >= limits_.maxRows) fail(QStringLiteral("行数超过 %1").arg(limits_.maxRows));
        // Row numbers must strictly rise: r="5" after the row counted 5 (r="6") fails.
        if (r <= lastRow_)
            fail(QStringLiteral("第 %1 行出现在第 %2 行之后，行的顺序错乱").arg(r + 1).arg(lastRow_ + 1));
        lastRow_ = r;
        int column = -1;
        while (true) {
            const auto token = xml_.readNext();
            if (token == QXmlStreamReader::Invalid) xmlFailed(*sheetDevice_, QStringLiteral("工作表"));
            if (token == QXmlStreamReader::EndElement && xml_.name() == u"row") break;
            if (token == QXmlStreamReader::EndDocument) fail(QStringLiteral("工作表不完整"));
            if (token != QXmlStreamReader::StartElement || xml_.name() != u"c") continue;
            column = readCell(r, column, cells);
        }
        // Trailing empty cells are dropped, so a row of empty values comes back empty and next()
        // skips it.
        while (!cells.empty() && cells.back().isEmpty())
            cells.pop_back();
        return r;
    }

    int columnOf(QStringView ref, int row) {
        int c = 0;
        int letters = 0;
        for (const QChar ch : ref) {
            // Only capital letters count, and digits end the scan. For example, "AB12" gives 1 ×
            // 26 + 2 = 28, returned as 27. A lowercase or leading digit gives no letters, and a
            // fourth letter fails.
            if (ch >= u'A' && ch <= u'Z') {
                c = c * 26 + (ch.unicode() - 'A' + 1);
                if (++letters > 3) break;
            } else {
                break;
            }
        }
        if (letters == 0 || letters > 3)
            fail(QStringLiteral("第 %1 行有损坏的单元格地址 %2").arg(row + 1).arg(ref));
        return c - 1;
    }

    int readCell(int row, int previous, Row& cells) {
        const auto a = xml_.attributes();
        const int column =
            a.hasAttribute(QLatin1String("r")) ? columnOf(a.value(QLatin1String("r")), row) : previous + 1;
        if (column >= limits_.maxColumns)
            fail(QStringLiteral("第 %1 行超过 %2 列").arg(row + 1).arg(limits_.maxColumns));
        const QString type = a.value(QLatin1String("t")).toString();
        const int style = a.value(QLatin1String("s")).toInt();
        QString value;
        QString inlineText;
        bool hasValue = false;
        while (true) {
            const auto token = xml_.readNext();
            if (token == QXmlStreamReader::Invalid) xmlFailed(*sheetDevice_, QStringLiteral("工作表"));
            if (token == QXmlStreamReader::EndDocument) fail(QStringLiteral("工作表不完整"));
            if (token == QXmlStreamReader::EndElement && xml_.name() == u"c") break;
            if (token != QXmlStreamReader::StartElement) continue;
            if (xml_.name() == u"v") {
                value = xml_.readElementText();
                hasValue = true;
            } else if (xml_.name() == u"is") {
                inlineText = richText(xml_, u"is");
                hasValue = true;
            }
        }
        // A cell with neither <v> nor <is> adds nothing to the row.
        if (!hasValue) return column;
        Cell cell;
        if (type == u"s") {
            bool ok = false;
            const qint64 i = value.toLongLong(&ok);
            if (!ok || i < 0 || i >= qint64(strings_.size()))
                fail(QStringLiteral("第 %1 行引用了不存在的共享文字 %2").arg(row + 1).arg(value));
            cell.kind = Cell::Kind::Text;
            cell.text = strings_[size_t(i)];
        } else if (type == u"inlineStr") {
            cell.kind = Cell::Kind::Text;
            cell.text = inlineText;
        } else if (type == u"str") {
            cell.kind = Cell::Kind::Text;
            cell.text = decodeXstring(value);
        } else if (type == u"b") {
            cell.kind = Cell::Kind::Boolean;
            // Only "1" or a case-insensitive "true" is true; anything else is false.
            cell.number =
                value.trimmed() == u"1" || value.trimmed().compare(u"true", Qt::CaseInsensitive) == 0;
        } else if (type == u"e") {
            cell.kind = Cell::Kind::Error;
            cell.text = value;
        } else if (type == u"d") {
            // Only the first 19 characters are parsed, so fractions of a second and zone suffixes
            // are dropped.
            const QDateTime dt = QDateTime::fromString(value.left(19), Qt::ISODate);
            if (!dt.isValid()) fail(QStringLiteral("第 %1 行有无法识别的日期 %2").arg(row + 1).arg(value));
            setDate(cell, dt.date(), dt.time());
        } else {
            bool ok = false;
            const double x = value.trimmed().toDouble(&ok);
            if (!ok) fail(QStringLiteral("第 %1 行有无法识别的数值 %2").arg(row + 1).arg(value));
            // Only a numeric cell whose style is a date format and whose value is in this range
            // becomes a date; any other number stays a Number.
            if (style >= 0 && style < int(dateStyles_.size()) && dateStyles_[size_t(style)] && x >= 0 &&
                x < 2958466)
                setSerialDate(cell, x);
            else {
                cell.kind = Cell::Kind::Number;
                cell.number = x;
            }
        }
        // For example, a shared string that is empty stores no cell. When a cell is stored,
        // columns skipped before it are filled with Empty cells by the resize.
        if (cell.isEmpty()) return column;
        if (cells.size() <= size_t(column)) cells.resize(size_t(column) + 1);
        cells[size_t(column)] = std::move(cell);
        return column;
    }

    static void setDate(Cell& cell, const QDate& date, const QTime& time) {
        // A missing time or exactly 00:00:00 gives a Date with no time part.
        const bool midnight = !time.isValid() || time == QTime(0, 0);
        cell.kind = midnight ? Cell::Kind::Date : Cell::Kind::DateTime;
        cell.text = midnight ? date.toString(QStringLiteral("yyyy-MM-dd"))
                             : date.toString(QStringLiteral("yyyy-MM-dd ")) +
                                   time.toString(QStringLiteral("hh:mm:ss"));
    }

    void setSerialDate(Cell& cell, double serial) {
        qint64 days = qint64(std::floor(serial));
        // The fraction is rounded to whole seconds. A fraction that rounds to 86400 carries into
        // the next day, so it never shows as 24:00:00.
        qint64 seconds = qint64(std::llround((serial - double(days)) * 86400.0));
        if (seconds >= 86400) {
            ++days;
            seconds -= 86400;
        }
        const QTime time = QTime(0, 0).addSecs(int(seconds));
        // Serial 0.25 in a 1900-based workbook gives the Time "06:00:00". In a 1904-based workbook
        // the same value is a DateTime on 1904-01-01.
        if (days == 0 && !date1904_) {
            cell.kind = Cell::Kind::Time;
            cell.text = time.toString(QStringLiteral("hh:mm:ss"));
            return;
        }
        QDate date;
        if (date1904_)
            date = QDate(1904, 1, 1).addDays(days);
        else // serial 60 is the 29 February 1900 that never was; later serials count from 30 December 1899
            date = days < 61 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
        setDate(cell, date, time);
    }

    // Declared first so it is destroyed last, after the zip and the entries that read through it.
    std::unique_ptr<QIODevice> device_;
    struct CloseZip {
        void operator()(void* z) const { unzClose(z); }
    };
    std::unique_ptr<void, CloseZip> zip_; // before the entries, which close theirs first
    ReadLimits limits_;
    std::unique_ptr<EntryDevice> limited_;
    std::unique_ptr<EntryDevice> sheetDevice_;
    QXmlStreamReader xml_;
    QString stringsPath_, stylesPath_;
    std::vector<QString> strings_;
    std::vector<bool> dateStyles_;
    bool date1904_ = false;
    // Row number of the last <row> read; rows must rise strictly from it.
    int lastRow_ = -1;
    bool done_ = false;
};

} // namespace

std::unique_ptr<RowReader> xlsxRows(std::unique_ptr<QIODevice> device, const QString& name,
                                    const ReadLimits& limits) {
    // All parts except the sheet are read here, so a damaged or unreadable workbook throws before
    // any row is asked for.
    return std::make_unique<XlsxReader>(std::move(device), name, limits);
}

} // namespace sheet
