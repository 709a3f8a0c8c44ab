// BIFF5/BIFF8 workbooks, the .xls office programs write: the compound file around the workbook
// stream, the workbook's global records (shared strings, formats, sheets) and the chosen sheet's cells,
// row by row. Every sector number, length and offset comes from the file and is checked before use;
// every chain of sectors is walked at most once around.
#include "platform/sheet/numberformat.h"
#include "platform/sheet/rowreaders.h"
#include "platform/text/fileerror.h"
#include "platform/text/gbk.h"

#include <QBuffer>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

namespace sheet {
namespace {

QString passwordReason() {
    return QStringLiteral("文件有密码保护，请先在电子表格程序中取消密码再导入");
}
QString truncatedReason() {
    return QStringLiteral("文件不完整，可能已被截断");
}

quint16 u16At(const char* p) {
    return qFromLittleEndian<quint16>(p);
}
quint32 u32At(const char* p) {
    return qFromLittleEndian<quint32>(p);
}

// ---------------------------------------------------------------------------------------------
// The compound file: a header, a sector allocation table (FAT) whose own sectors the DIFAT lists, a
// directory of named streams, and a mini stream with its own table for the streams under 4,096 bytes.

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kMaxRegularSector = 0xFFFFFFFA;
constexpr quint32 kNoEntry = 0xFFFFFFFF;
constexpr int kMiniShift = 6; // 64-byte mini sectors
constexpr quint64 kMiniCutoff = 4096;

class CompoundFile;

// One stream's bytes: its sectors in order, read from the file or, for a small stream, from the mini
// stream. The size never exceeds what the sectors hold.
class Stream {
  public:
    qint64 size() const { return size_; }
    void read(qint64 pos, char* to, qint64 n) const;

  private:
    friend class CompoundFile;
    const CompoundFile* file_ = nullptr;
    const Stream* base_ = nullptr; // the mini stream, for a small stream
    std::vector<quint32> sectors_;
    int shift_ = 9;
    qint64 size_ = 0;
};

class CompoundFile {
  public:
    struct Entry {
        QString name;
        quint8 type = 0; // 1 storage, 2 stream, 5 root
        quint32 left = kNoEntry, right = kNoEntry, child = kNoEntry;
        quint32 start = kEndOfChain;
        quint64 size = 0;
    };

    CompoundFile(QIODevice* device, const QString& name) : device_(device), name_(name) {
        fileSize_ = device_->size();
        readHeader();
        readFat();
        readDirectory();
    }

    // The streams and storages right under the root, found through the root's tree of children.
    std::vector<const Entry*> topLevel() const {
        std::vector<const Entry*> out;
        std::vector<bool> seen(entries_.size(), false);
        std::vector<quint32> pending{entries_[0].child};
        while (!pending.empty()) {
            const quint32 id = pending.back();
            pending.pop_back();
            if (id >= entries_.size() || seen[id]) continue; // no entry, or a loop in the tree
            seen[id] = true;
            const Entry& e = entries_[id];
            out.push_back(&e);
            pending.push_back(e.left);
            pending.push_back(e.right);
        }
        return out;
    }

    std::unique_ptr<Stream> open(const Entry& e) {
        // Sizes beyond 32 bits mean nothing in a file of 512-byte sectors (its writers left junk there).
        const quint64 size = shift_ == 9 ? (e.size & 0xFFFFFFFFu) : e.size;
        auto s = std::make_unique<Stream>();
        s->file_ = this;
        if (size < kMiniCutoff) {
            openMini();
            s->base_ = miniStream_.get();
            s->shift_ = kMiniShift;
            s->size_ = qint64(size);
            s->sectors_ = chain(e.start, (size + 63) >> kMiniShift, miniFat_, true);
        } else {
            if (size > quint64(fat_.size()) << shift_) damaged(QStringLiteral("数据流比文件还大"));
            s->shift_ = shift_;
            s->size_ = qint64(size);
            s->sectors_ = chain(e.start, (size + sectorSize() - 1) >> shift_, fat_, false);
        }
        return s;
    }

    void readFile(qint64 offset, char* to, qint64 n) const {
        if (offset < 0 || offset + n > fileSize_ || !device_->seek(offset)) fail(truncatedReason());
        while (n > 0) {
            const qint64 got = device_->read(to, n);
            if (got <= 0) fail(truncatedReason());
            to += got;
            n -= got;
        }
    }

    [[noreturn]] void fail(const QString& reason) const { throw text::FileError(readFailure(name_, reason)); }
    [[noreturn]] void damaged(const QString& what) const { fail(QStringLiteral("文件已损坏：%1").arg(what)); }

  private:
    qint64 sectorSize() const { return qint64(1) << shift_; }
    qint64 sectorOffset(quint32 sector) const { return (qint64(sector) + 1) << shift_; }
    // Sectors wholly inside the file, and those that at least start in it (a stream's last sector
    // may be cut where the stream ends).
    quint64 sectorsInFile() const { return fileSize_ > sectorSize() ? quint64(fileSize_ >> shift_) - 1 : 0; }
    quint64 sectorsStarted() const {
        return fileSize_ > sectorSize() ? quint64((fileSize_ - 1) >> shift_) : 0;
    }

    QByteArray sector(quint32 s) const {
        if (s > kMaxRegularSector) damaged(QStringLiteral("扇区表已损坏"));
        if (s >= sectorsInFile()) fail(truncatedReason());
        QByteArray bytes(int(sectorSize()), Qt::Uninitialized);
        readFile(sectorOffset(s), bytes.data(), sectorSize());
        return bytes;
    }

    void readHeader() {
        char h[512];
        if (fileSize_ < 512) fail(truncatedReason());
        readFile(0, h, 512);
        if (u16At(h + 28) != 0xFFFE) fail(QStringLiteral("文件头已损坏"));
        shift_ = u16At(h + 30);
        if (shift_ != 9 && shift_ != 12) fail(QStringLiteral("文件头已损坏（扇区大小 %1）").arg(shift_));
        if (u16At(h + 32) != kMiniShift || u32At(h + 56) != kMiniCutoff) fail(QStringLiteral("文件头已损坏"));
        fatSectors_ = u32At(h + 44);
        firstDirectory_ = u32At(h + 48);
        firstMiniFat_ = u32At(h + 60);
        miniFatSectors_ = u32At(h + 64);
        firstDifat_ = u32At(h + 68);
        difatSectors_ = u32At(h + 72);
        for (int i = 0; i < 109; ++i)
            headerDifat_[i] = u32At(h + 76 + 4 * i);
    }

    void readFat() {
        const quint64 perSector = quint64(sectorSize()) / 4;
        // The table covers at most every 32-bit sector number; beyond what the file holds it was cut.
        if (fatSectors_ == 0 || fatSectors_ > (quint64(kMaxRegularSector) + perSector) / perSector)
            damaged(QStringLiteral("扇区表的大小不对"));
        if (fatSectors_ > sectorsInFile()) fail(truncatedReason());
        std::vector<quint32> fatSectors;
        fatSectors.reserve(fatSectors_);
        for (int i = 0; i < 109 && fatSectors.size() < fatSectors_; ++i)
            fatSectors.push_back(headerDifat_[i]);
        // The rest are listed in DIFAT sectors, each ending in the number of the next.
        std::vector<bool> seen;
        quint32 next = firstDifat_;
        while (fatSectors.size() < fatSectors_) {
            if (next == kEndOfChain || next == kFreeSector) damaged(QStringLiteral("扇区表的目录不完整"));
            if (next > kMaxRegularSector) damaged(QStringLiteral("扇区表的目录已损坏"));
            if (next >= sectorsInFile()) fail(truncatedReason());
            if (seen.empty()) seen.resize(sectorsInFile(), false);
            if (seen[next]) damaged(QStringLiteral("扇区表的目录成环"));
            seen[next] = true;
            const QByteArray d = sector(next);
            for (quint64 i = 0; i + 1 < perSector && fatSectors.size() < fatSectors_; ++i)
                fatSectors.push_back(u32At(d.constData() + 4 * i));
            next = u32At(d.constData() + 4 * (perSector - 1));
        }
        fat_.resize(fatSectors.size() * perSector);
        for (size_t i = 0; i < fatSectors.size(); ++i) {
            const QByteArray s = sector(fatSectors[i]);
            for (quint64 j = 0; j < perSector; ++j)
                fat_[i * perSector + j] = u32At(s.constData() + 4 * j);
        }
    }

    // A chain of sectors from `start` through `table`: `needed` of them, or (needed < 0) up to its end.
    std::vector<quint32> chain(quint32 start, qint64 needed, const std::vector<quint32>& table,
                               bool mini) const {
        std::vector<quint32> out;
        std::vector<bool> seen(table.size(), false);
        const quint64 present = mini ? quint64((miniStream_->size() + 63) >> kMiniShift) : sectorsStarted();
        quint32 s = start;
        while (needed < 0 || qint64(out.size()) < needed) {
            if (s == kEndOfChain) {
                if (needed < 0) break;
                damaged(QStringLiteral("数据流比目录里记下的短"));
            }
            if (s > kMaxRegularSector) damaged(QStringLiteral("扇区链断了"));
            if (s >= table.size()) damaged(QStringLiteral("扇区号 %1 超出了扇区表").arg(s));
            if (s >= present) {
                if (mini) damaged(QStringLiteral("小扇区号 %1 超出了小数据流").arg(s));
                fail(truncatedReason());
            }
            if (seen[s]) damaged(QStringLiteral("扇区链成环"));
            seen[s] = true;
            out.push_back(s);
            s = table[s];
        }
        return out;
    }

    void readDirectory() {
        const std::vector<quint32> sectors = chain(firstDirectory_, -1, fat_, false);
        // Every sector of the directory is read whole.
        const int perSector = int(sectorSize() / 128);
        entries_.reserve(sectors.size() * size_t(perSector));
        for (const quint32 s : sectors) {
            const QByteArray bytes = sector(s);
            for (int i = 0; i < perSector; ++i) {
                const char* p = bytes.constData() + 128 * i;
                Entry e;
                const int nameLength = std::clamp(int(u16At(p + 64)), 2, 64) / 2 - 1;
                for (int c = 0; c < nameLength; ++c) {
                    const QChar ch(u16At(p + 2 * c));
                    if (ch.isNull()) break;
                    e.name.append(ch);
                }
                e.type = quint8(p[66]);
                e.left = u32At(p + 68);
                e.right = u32At(p + 72);
                e.child = u32At(p + 76);
                e.start = u32At(p + 116);
                e.size = qFromLittleEndian<quint64>(p + 120);
                entries_.push_back(std::move(e));
            }
        }
        if (entries_.empty() || entries_[0].type != 5) damaged(QStringLiteral("目录已损坏"));
    }

    void openMini() {
        if (miniStream_) return;
        const Entry& root = entries_[0];
        const quint64 size = shift_ == 9 ? (root.size & 0xFFFFFFFFu) : root.size;
        if (size > quint64(fat_.size()) << shift_) damaged(QStringLiteral("小数据流比文件还大"));
        miniStream_ = std::make_unique<Stream>();
        miniStream_->file_ = this;
        miniStream_->shift_ = shift_;
        miniStream_->size_ = qint64(size);
        miniStream_->sectors_ = chain(root.start, qint64((size + sectorSize() - 1) >> shift_), fat_, false);
        if (miniFatSectors_ > fat_.size()) damaged(QStringLiteral("小扇区表的大小不对"));
        // Some writers leave the count at 0 and end the chain instead.
        const std::vector<quint32> sectors =
            firstMiniFat_ == kEndOfChain
                ? std::vector<quint32>()
                : chain(firstMiniFat_, miniFatSectors_ ? qint64(miniFatSectors_) : -1, fat_, false);
        const quint64 perSector = quint64(sectorSize()) / 4;
        miniFat_.resize(sectors.size() * perSector);
        for (size_t i = 0; i < sectors.size(); ++i) {
            const QByteArray s = sector(sectors[i]);
            for (quint64 j = 0; j < perSector; ++j)
                miniFat_[i * perSector + j] = u32At(s.constData() + 4 * j);
        }
    }

    QIODevice* device_;
    QString name_;
    qint64 fileSize_ = 0;
    int shift_ = 9;
    quint32 fatSectors_ = 0, firstDirectory_ = 0, firstMiniFat_ = 0, miniFatSectors_ = 0;
    quint32 firstDifat_ = 0, difatSectors_ = 0;
    quint32 headerDifat_[109] = {};
    std::vector<quint32> fat_, miniFat_;
    std::vector<Entry> entries_;
    std::unique_ptr<Stream> miniStream_;
};

void Stream::read(qint64 pos, char* to, qint64 n) const {
    const qint64 unit = qint64(1) << shift_;
    while (n > 0) {
        const size_t index = size_t(pos >> shift_);
        const qint64 offset = pos & (unit - 1);
        // Sectors that follow one another in the file are read at once.
        size_t last = index;
        qint64 run = unit - offset;
        while (run < n && last + 1 < sectors_.size() && sectors_[last + 1] == sectors_[last] + 1) {
            ++last;
            run += unit;
        }
        const qint64 take = std::min(run, n);
        const qint64 at = (qint64(sectors_[index]) << shift_) + offset;
        if (base_) {
            if (at + take > base_->size()) file_->fail(truncatedReason());
            base_->read(at, to, take);
        } else {
            file_->readFile(at + unit, to, take);
        }
        pos += take;
        to += take;
        n -= take;
    }
}

// ---------------------------------------------------------------------------------------------
// BIFF records: a 16-bit number and a 16-bit length, then the body. Long data goes on in CONTINUE
// records right after.

constexpr quint16 kFormula = 0x0006;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kDateMode = 0x0022;
constexpr quint16 kFilePass = 0x002F;
constexpr quint16 kContinue = 0x003C;
constexpr quint16 kWindow1 = 0x003D;
constexpr quint16 kCodePage = 0x0042;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kMulRk = 0x00BD;
constexpr quint16 kRString = 0x00D6;
constexpr quint16 kXf = 0x00E0;
constexpr quint16 kSst = 0x00FC;
constexpr quint16 kLabelSst = 0x00FD;
constexpr quint16 kNumber = 0x0203;
constexpr quint16 kLabel = 0x0204;
constexpr quint16 kBoolErr = 0x0205;
constexpr quint16 kString = 0x0207;
constexpr quint16 kRk = 0x027E;
constexpr quint16 kFormat = 0x041E;
constexpr quint16 kBof = 0x0809;
constexpr quint16 kArray = 0x0221;
constexpr quint16 kShrFmla = 0x04BC;
constexpr quint16 kTable = 0x0236;

class Records {
  public:
    Records(const Stream& stream, const CompoundFile& file) : stream_(stream), file_(file) {}

    qint64 pos() const { return pos_; }
    void seek(qint64 pos) { pos_ = pos; }

    // The next record; false at the end of the stream. `data` holds until the next call.
    bool next() {
        if (pos_ + 4 > stream_.size()) return false;
        start_ = pos_;
        fill(pos_, 4);
        const char* head = buffer_.data() + (pos_ - bufferPos_);
        id = u16At(head);
        size = u16At(head + 2);
        if (pos_ + 4 + size > stream_.size())
            file_.damaged(QStringLiteral("记录超出了工作簿数据流的末尾，文件可能已被截断"));
        fill(pos_ + 4, size);
        data = buffer_.data() + (pos_ + 4 - bufferPos_);
        pos_ += 4 + size;
        return true;
    }
    qint64 recordStart() const { return start_; }

    // The body of the record just read with its CONTINUE records, which are taken.
    std::vector<QByteArray> withContinues() {
        std::vector<QByteArray> parts{QByteArray(data, size)};
        while (true) {
            const qint64 at = pos_;
            if (!next()) break;
            if (id != kContinue) {
                pos_ = at;
                break;
            }
            parts.emplace_back(data, size);
        }
        return parts;
    }

    quint16 id = 0;
    int size = 0;
    const char* data = nullptr;

  private:
    void fill(qint64 at, qint64 n) {
        if (at >= bufferPos_ && at + n <= bufferPos_ + qint64(buffer_.size())) return;
        const qint64 length = std::min<qint64>(std::max<qint64>(kBufferBytes, n), stream_.size() - at);
        buffer_.resize(size_t(length));
        bufferPos_ = at;
        stream_.read(at, buffer_.data(), length);
    }

    static constexpr qint64 kBufferBytes = 256 * 1024;
    const Stream& stream_;
    const CompoundFile& file_;
    std::vector<char> buffer_;
    qint64 bufferPos_ = 0;
    qint64 pos_ = 0;
    qint64 start_ = 0;
};

// Reading through a record and its CONTINUE records as one run of bytes, except that the characters
// of a BIFF8 string split between two records go on after a new flag byte saying their width.
class Pieces {
  public:
    Pieces(std::vector<QByteArray> parts, const CompoundFile& file) : parts_(std::move(parts)), file_(file) {}

    bool atEnd() {
        settle();
        return part_ >= parts_.size();
    }
    quint8 u8() {
        settle();
        if (part_ >= parts_.size()) short_();
        return quint8(parts_[part_].at(at_++));
    }
    quint16 u16() {
        const quint16 lo = u8();
        return quint16(lo | (quint16(u8()) << 8));
    }
    quint32 u32() {
        const quint32 lo = u16();
        return lo | (quint32(u16()) << 16);
    }
    void skip(qint64 n) {
        while (n > 0) {
            settle();
            if (part_ >= parts_.size()) short_();
            const qint64 take = std::min<qint64>(n, parts_[part_].size() - at_);
            at_ += int(take);
            n -= take;
        }
    }
    QByteArray bytes(qint64 n) {
        QByteArray out;
        while (n > 0) {
            settle();
            if (part_ >= parts_.size()) short_();
            const qint64 take = std::min<qint64>(n, parts_[part_].size() - at_);
            out.append(parts_[part_].constData() + at_, take);
            at_ += int(take);
            n -= take;
        }
        return out;
    }
    // A BIFF8 string: a character count, flags, the optional lengths of formatting runs and of
    // East Asian phonetic data, the characters, then those runs and that data (skipped).
    QString unicodeString(bool countIsByte = false) {
        const quint32 count = countIsByte ? u8() : u16();
        const quint8 flags = u8();
        const quint32 runs = (flags & 0x08) ? u16() : 0;
        const quint32 phonetic = (flags & 0x04) ? u32() : 0;
        QString s = characters(count, (flags & 0x01) != 0);
        skip(qint64(runs) * 4);
        skip(qint64(phonetic));
        return s;
    }

  private:
    void settle() {
        while (part_ < parts_.size() && at_ >= parts_[part_].size()) {
            ++part_;
            at_ = 0;
        }
    }
    [[noreturn]] void short_() const { file_.damaged(QStringLiteral("文字超出了记录")); }

    QString characters(quint32 count, bool wide) {
        QString s;
        s.reserve(int(std::min<quint32>(count, 8224)));
        while (count > 0) {
            if (part_ < parts_.size() && at_ >= parts_[part_].size()) {
                // Split here: the next record starts with the width of the characters that follow.
                ++part_;
                at_ = 0;
                if (part_ >= parts_.size() || parts_[part_].isEmpty()) short_();
                wide = (quint8(parts_[part_].at(0)) & 0x01) != 0;
                at_ = 1;
            }
            if (part_ >= parts_.size()) short_();
            const QByteArray& p = parts_[part_];
            const qint64 room = p.size() - at_;
            if (wide) {
                const quint32 take = quint32(std::min<qint64>(count, room / 2));
                if (take == 0) short_(); // half a character before the split
                for (quint32 i = 0; i < take; ++i)
                    s.append(QChar(u16At(p.constData() + at_ + 2 * qint64(i))));
                at_ += int(2 * take);
                count -= take;
            } else {
                const quint32 take = quint32(std::min<qint64>(count, room));
                s.append(QString::fromLatin1(p.constData() + at_, qsizetype(take)));
                at_ += int(take);
                count -= take;
            }
        }
        return s;
    }

    std::vector<QByteArray> parts_;
    const CompoundFile& file_;
    size_t part_ = 0;
    int at_ = 0;
};

// An RK number: 30 bits of an integer or of a double's top, perhaps divided by 100.
double rkValue(quint32 rk) {
    double v;
    if (rk & 0x02) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 0x01) ? v / 100 : v;
}

// The text decoder of an 8-bit BIFF5 code page; GBK through the program's own table.
class CodePage {
  public:
    bool set(quint16 page) {
        gbk_ = page == 936 || page == 0;
        if (gbk_) return true;
        const char* name = nullptr;
        switch (page) {
        case 367:
        case 20127:
            name = "US-ASCII";
            break;
        case 1200:
        case 1252:
        case 32769:
            name = "windows-1252";
            break;
        case 437:
            name = "IBM437";
            break;
        case 850:
            name = "IBM850";
            break;
        case 852:
            name = "IBM852";
            break;
        case 866:
            name = "IBM866";
            break;
        case 874:
            name = "windows-874";
            break;
        case 932:
            name = "Shift_JIS";
            break;
        case 949:
            name = "windows-949";
            break;
        case 950:
            name = "Big5";
            break;
        case 10000:
        case 32768:
            name = "macintosh";
            break;
        default:
            if (page >= 1250 && page <= 1258) {
                const QByteArray windows = "windows-" + QByteArray::number(page);
                decoder_ = QStringDecoder(windows.constData(), QStringConverter::Flag::Stateless);
                return decoder_.isValid();
            }
            return false;
        }
        decoder_ = QStringDecoder(name, QStringConverter::Flag::Stateless);
        return decoder_.isValid();
    }
    QString decode(const char* bytes, qsizetype n) {
        if (gbk_) return text::fromGbkTable(bytes, n);
        return decoder_.decode(QByteArrayView(bytes, n));
    }

  private:
    bool gbk_ = true;
    QStringDecoder decoder_;
};

// One value cell of a record: where it is and what it holds.
struct Placed {
    int row = 0;
    int column = 0;
    Cell cell;
};

class BiffReader : public RowReader {
  public:
    BiffReader(std::unique_ptr<QIODevice> device, const QString& name, const ReadLimits& limits)
        : RowReader(SheetFormat::Biff8, name), device_(std::move(device)), limits_(limits) {
        if (device_->isSequential()) {
            // The compound file is read here and there: a pipe's bytes are held.
            auto held = std::make_unique<QBuffer>();
            held->setData(device_->readAll());
            held->open(QIODevice::ReadOnly);
            device_ = std::move(held);
        }
        try {
            file_ = std::make_unique<CompoundFile>(device_.get(), name);
        } catch (const text::FileError&) {
            // Office's encrypted files, of every format, hold an EncryptedPackage stream; a file
            // damaged beyond reading its directory may still show the name.
            if (holdsEncryptedPackage()) fail(passwordReason());
            throw;
        }
        const CompoundFile::Entry* book = nullptr;
        const CompoundFile::Entry* book5 = nullptr;
        for (const CompoundFile::Entry* e : file_->topLevel()) {
            if (e->type != 2) continue;
            if (e->name.compare(QLatin1String("EncryptedPackage"), Qt::CaseInsensitive) == 0)
                fail(passwordReason());
            if (e->name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) == 0) book = e;
            if (e->name.compare(QLatin1String("Book"), Qt::CaseInsensitive) == 0) book5 = e;
        }
        namedWorkbook_ = book != nullptr;
        if (!book) book = book5;
        if (!book) fail(QStringLiteral("文件里没有工作簿"));
        stream_ = file_->open(*book);
        records_ = std::make_unique<Records>(*stream_, *file_);
        readGlobals();
        openSheet();
    }

    bool next(int& row, Row& cells) override {
        cells.clear();
        if (held_) {
            if (heldRows_.empty()) return false;
            auto first = heldRows_.begin();
            row = first->first;
            cells = std::move(first->second);
            heldRows_.erase(first);
            return true;
        }
        row = -1;
        while (true) {
            if (queued_ >= queue_.size()) {
                queue_.clear();
                queued_ = 0;
                if (finished_ || !readCells()) {
                    finished_ = true;
                    return row >= 0;
                }
                continue;
            }
            Placed& p = queue_[queued_];
            if (p.cell.isEmpty()) {
                ++queued_;
                continue;
            }
            if (row >= 0 && p.row != row) return true; // the next row starts; it waits in the queue
            ++queued_;
            row = p.row;
            put(cells, p.column, std::move(p.cell));
        }
    }

  private:
    bool holdsEncryptedPackage() {
        const QByteArray name =
            QByteArray::fromRawData(reinterpret_cast<const char*>(u"EncryptedPackage"), 32);
        if (!device_->seek(0)) return false;
        QByteArray tail;
        while (!device_->atEnd()) {
            const QByteArray chunk = tail + device_->read(1024 * 1024);
            if (chunk.size() == tail.size()) break;
            if (chunk.contains(name)) return true;
            tail = chunk.right(name.size());
        }
        return false;
    }

    [[noreturn]] void damaged(const QString& what) const { file_->damaged(what); }

    // Workbook globals: the first BOF up to its EOF.
    void readGlobals() {
        if (!records_->next()) fail(QStringLiteral("工作簿是空的"));
        if (records_->id != kBof || records_->size < 4) {
            if (records_->id == 0x0009 || records_->id == 0x0209 || records_->id == 0x0409)
                fail(QStringLiteral("不支持这种旧版本的 Excel 工作簿（Excel 5.0 以前）"));
            damaged(QStringLiteral("工作簿没有 BIFF 文件头"));
        }
        // BIFF8 says 0x0600, BIFF5 0x0500; otherwise the stream's name tells ("Workbook" is BIFF8).
        const quint16 version = u16At(records_->data);
        biff8_ = version == 0x0600 || (version != 0x0500 && namedWorkbook_);
        if (u16At(records_->data + 2) != 0x0005) damaged(QStringLiteral("工作簿的开头不是全局记录"));

        std::vector<std::pair<quint16, QByteArray>> rawFormats; // BIFF5: decoded once the code page is known
        std::vector<std::pair<quint32, quint8>> sheets;         // stream position, kind
        int activeTab = 0;
        while (true) {
            if (!records_->next()) fail(truncatedReason());
            const quint16 id = records_->id;
            const char* d = records_->data;
            const int n = records_->size;
            switch (id) {
            case kEof:
                break;
            case kFilePass:
                fail(passwordReason());
            case kCodePage:
                if (n >= 2) codePage_ = u16At(d);
                break;
            case kDateMode:
                if (n >= 2) date1904_ = u16At(d) == 1;
                break;
            case kWindow1:
                if (n >= 12) activeTab = u16At(d + 10);
                break;
            case kXf:
                // The format number of every cell style, in order: cells name their style by index.
                if (n < 4) damaged(QStringLiteral("样式记录太短"));
                xfFormats_.push_back(u16At(d + 2));
                break;
            case kFormat: {
                if (n < 3) damaged(QStringLiteral("格式记录太短"));
                const quint16 format = u16At(d);
                if (biff8_) {
                    Pieces p(records_->withContinues(), *file_);
                    p.skip(2);
                    formats_[format] = formatCodeKind(p.unicodeString());
                } else {
                    const int length = quint8(d[2]);
                    if (3 + length > n) damaged(QStringLiteral("格式记录太短"));
                    rawFormats.emplace_back(format, QByteArray(d + 3, length));
                }
                break;
            }
            case kBoundSheet:
                if (n < 6) damaged(QStringLiteral("工作表目录记录太短"));
                sheets.emplace_back(u32At(d), quint8(d[5]));
                break;
            case kSst:
                if (biff8_) readSharedStrings();
                break;
            default:
                break;
            }
            if (id == kEof) break;
        }
        if (!biff8_) {
            // BIFF5 text is in the workbook's code page (BIFF8 text is Unicode).
            if (!textDecoder_.set(codePage_))
                fail(QStringLiteral("文字的编码无法识别（代码页 %1）").arg(codePage_));
            for (const auto& [format, raw] : rawFormats)
                formats_[format] = formatCodeKind(textDecoder_.decode(raw.constData(), raw.size()));
        }
        // The sheet the workbook was saved showing, when that is a worksheet; else the first worksheet.
        if (activeTab >= 0 && activeTab < int(sheets.size()) && sheets[size_t(activeTab)].second == 0) {
            sheetStart_ = sheets[size_t(activeTab)].first;
            return;
        }
        for (const auto& [pos, kind] : sheets)
            if (kind == 0) {
                sheetStart_ = pos;
                return;
            }
        fail(QStringLiteral("工作簿里没有工作表"));
    }

    void readSharedStrings() {
        Pieces p(records_->withContinues(), *file_);
        p.skip(4);
        const quint32 unique = p.u32();
        // The count is the file's word: room is made for no more strings than the bytes could hold.
        strings_.reserve(std::min<quint32>(unique, 1u << 16));
        while (strings_.size() < unique && !p.atEnd())
            strings_.push_back(p.unicodeString());
    }

    // A BIFF5 string: a length and bytes in the workbook's code page.
    QString byteString(const char* d, int n, int at, bool byteLength = false) {
        const int head = byteLength ? 1 : 2;
        if (at + head > n) damaged(QStringLiteral("文字单元格太短"));
        const int length = byteLength ? quint8(d[at]) : u16At(d + at);
        if (at + head + length > n) damaged(QStringLiteral("文字超出了记录"));
        return textDecoder_.decode(d + at + head, length);
    }

    void openSheet() {
        if (qint64(sheetStart_) + 4 > stream_->size())
            damaged(QStringLiteral("工作表的位置在工作簿数据流之外"));
        records_->seek(sheetStart_);
        if (!records_->next() || records_->id != kBof || records_->size < 4)
            damaged(QStringLiteral("找不到工作表的开头"));
        if (u16At(records_->data + 2) != 0x0010) damaged(QStringLiteral("第一张工作表不是普通的工作表"));
        const qint64 body = records_->pos();
        // A first look at the cells before any is held: their rows and columns within the limits,
        // their rows in order (then they go by one row at a time) or not (then they are gathered).
        qint64 cells = 0;
        int lastRow = -1;
        bool ordered = true;
        int depth = 0;
        while (true) {
            if (!records_->next()) fail(truncatedReason());
            const quint16 id = records_->id;
            if (id == kBof) {
                ++depth; // a chart's records inside the sheet
                continue;
            }
            if (id == kEof) {
                if (depth == 0) break;
                --depth;
                continue;
            }
            if (depth > 0) continue;
            int row = 0, first = 0, last = 0;
            if (!cellSpan(row, first, last)) continue;
            if (row >= limits_.maxRows) fail(QStringLiteral("行数超过 %1").arg(limits_.maxRows));
            if (last >= limits_.maxColumns)
                fail(QStringLiteral("第 %1 行超过 %2 列").arg(row + 1).arg(limits_.maxColumns));
            if (row < lastRow) ordered = false;
            lastRow = std::max(lastRow, row);
            cells += last - first + 1;
        }
        records_->seek(body);
        depth_ = 0;
        if (ordered) return;
        held_ = true;
        if (cells > limits_.maxCells)
            fail(QStringLiteral("工作表太大（%1 个单元格），超过可读的范围").arg(cells));
        while (readCells()) {
            for (Placed& p : queue_)
                if (!p.cell.isEmpty()) put(heldRows_[p.row], p.column, std::move(p.cell));
            queue_.clear();
        }
    }

    // The row and columns a value record fills; false for other records (BLANK and MULBLANK, whose
    // cells are empty, among them).
    bool cellSpan(int& row, int& first, int& last) const {
        const char* d = records_->data;
        const int n = records_->size;
        switch (records_->id) {
        case kNumber:
        case kRk:
        case kLabelSst:
        case kLabel:
        case kRString:
        case kBoolErr:
        case kFormula:
            if (n < 6) damaged(QStringLiteral("单元格记录太短"));
            row = u16At(d);
            first = last = u16At(d + 2);
            return true;
        case kMulRk:
            if (n < 12 || (n - 6) % 6 != 0) damaged(QStringLiteral("多值单元格记录的长度不对"));
            row = u16At(d);
            first = u16At(d + 2);
            last = first + (n - 6) / 6 - 1;
            return true;
        default:
            return false;
        }
    }

    static void put(Row& cells, int column, Cell&& cell) {
        if (cells.size() <= size_t(column)) cells.resize(size_t(column) + 1);
        cells[size_t(column)] = std::move(cell);
    }

    // A number as the cell's style shows it: a date, a time, or the number.
    Cell numberCell(double value, quint16 xf) const {
        Cell cell;
        if (xf < xfFormats_.size()) {
            const quint16 format = xfFormats_[xf];
            const auto it = formats_.find(format);
            const DateFormatKind kind = it != formats_.end() ? it->second : builtInFormatKind(format);
            if (serialToDateCell(value, date1904_, kind, cell)) return cell;
        }
        cell.kind = Cell::Kind::Number;
        cell.number = value;
        return cell;
    }

    static Cell textCell(QString text) {
        Cell cell;
        cell.kind = Cell::Kind::Text;
        cell.text = std::move(text);
        return cell;
    }

    // The cells of the next value record of the sheet into queue_; false after the sheet's end.
    bool readCells() {
        while (true) {
            if (!records_->next()) fail(truncatedReason());
            const quint16 id = records_->id;
            if (id == kBof) {
                ++depth_;
                continue;
            }
            if (id == kEof) {
                if (depth_ == 0) return false;
                --depth_;
                continue;
            }
            if (depth_ > 0) continue;
            int row = 0, first = 0, last = 0;
            if (!cellSpan(row, first, last)) continue;
            const char* d = records_->data;
            const int n = records_->size;
            const quint16 xf = n >= 6 ? u16At(d + 4) : 0;
            Cell cell;
            switch (id) {
            case kNumber:
                if (n < 14) damaged(QStringLiteral("数值单元格太短"));
                cell = numberCell(qFromLittleEndian<double>(d + 6), xf);
                break;
            case kRk:
                if (n < 10) damaged(QStringLiteral("数值单元格太短"));
                cell = numberCell(rkValue(u32At(d + 6)), xf);
                break;
            case kMulRk:
                for (int c = first; c <= last; ++c) {
                    const char* at = d + 4 + 6 * (c - first);
                    queue_.push_back({row, c, numberCell(rkValue(u32At(at + 2)), u16At(at))});
                }
                return true;
            case kLabelSst: {
                if (n < 10) damaged(QStringLiteral("文字单元格太短"));
                const quint32 index = u32At(d + 6);
                if (index >= strings_.size())
                    damaged(QStringLiteral("第 %1 行引用了不存在的共享文字 %2").arg(row + 1).arg(index));
                cell = textCell(strings_[index]);
                break;
            }
            case kLabel:
            case kRString:
                if (biff8_) {
                    Pieces p(records_->withContinues(), *file_);
                    p.skip(6);
                    cell = textCell(p.unicodeString());
                } else {
                    cell = textCell(byteString(d, n, 6));
                }
                break;
            case kBoolErr:
                if (n < 8) damaged(QStringLiteral("逻辑值单元格太短"));
                if (d[7]) {
                    cell.kind = Cell::Kind::Error;
                    cell.text = biffErrorText(quint8(d[6]));
                } else {
                    // A boolean comes as the number it holds, 1 or 0.
                    cell.kind = Cell::Kind::Number;
                    cell.number = d[6] ? 1 : 0;
                }
                break;
            case kFormula:
                cell = formulaResult(row);
                break;
            default:
                continue;
            }
            queue_.push_back({row, first, std::move(cell)});
            return true;
        }
    }

    // The result a formula had when the file was saved: a number (in the cell's style), text in the
    // STRING record after it, a boolean as its number, an error, or nothing.
    Cell formulaResult(int row) {
        const char* d = records_->data;
        const int n = records_->size;
        if (n < 14) damaged(QStringLiteral("公式单元格太短"));
        const quint16 xf = u16At(d + 4);
        if (u16At(d + 12) != 0xFFFF) return numberCell(qFromLittleEndian<double>(d + 6), xf);
        const quint8 type = quint8(d[6]);
        const quint8 value = quint8(d[8]);
        Cell cell;
        if (type == 1) {
            cell.kind = Cell::Kind::Number;
            cell.number = value ? 1 : 0;
        } else if (type == 2) {
            cell.kind = Cell::Kind::Error;
            cell.text = biffErrorText(value);
        } else if (type == 0) {
            // The text follows, after any shared formula, array or table records of this formula.
            while (true) {
                const qint64 at = records_->pos();
                if (!records_->next()) fail(truncatedReason());
                const quint16 id = records_->id;
                if (id == kShrFmla || id == kArray || id == kTable) continue;
                if (id != kString) {
                    records_->seek(at);
                    damaged(QStringLiteral("第 %1 行公式的文字结果缺失").arg(row + 1));
                }
                if (biff8_) {
                    Pieces p(records_->withContinues(), *file_);
                    cell = textCell(p.unicodeString());
                } else {
                    cell = textCell(byteString(records_->data, records_->size, 0));
                }
                break;
            }
        }
        return cell;
    }

    std::unique_ptr<QIODevice> device_;
    ReadLimits limits_;
    std::unique_ptr<CompoundFile> file_;
    std::unique_ptr<Stream> stream_;
    std::unique_ptr<Records> records_;
    bool namedWorkbook_ = true;
    bool biff8_ = true;
    bool date1904_ = false;
    quint16 codePage_ = 0;
    CodePage textDecoder_;
    std::vector<quint16> xfFormats_;
    std::unordered_map<quint16, DateFormatKind> formats_;
    std::vector<QString> strings_;
    quint32 sheetStart_ = 0;
    int depth_ = 0;
    std::vector<Placed> queue_;
    size_t queued_ = 0;
    bool finished_ = false;
    bool held_ = false; // rows out of order: the sheet is gathered first
    std::map<int, Row> heldRows_;
};

} // namespace

std::unique_ptr<RowReader> biff8Rows(std::unique_ptr<QIODevice> device, const QString& name,
                                     const ReadLimits& limits) {
    return std::make_unique<BiffReader>(std::move(device), name, limits);
}

} // namespace sheet
