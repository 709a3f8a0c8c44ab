#include "platform/text/gbk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace text {
namespace {

// One iconv descriptor per call keeps this thread-safe without locks; opening one is cheap.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(
                QStringLiteral("本机的文字转换程序不能把 %1 编码转换为 %2 编码，请安装完整的系统语言支持。")
                    .arg(QString::fromLatin1(from), QString::fromLatin1(to))
                    .toStdString());
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts all of `in`; on a byte sequence it cannot read it appends `replacement` and skips one byte.
    QByteArray run(const QByteArray& in, const QByteArray& replacement) {
        QByteArray out;
        out.reserve(in.size() * 2 + 16);
        char* src = const_cast<char*>(in.constData());
        size_t srcLeft = static_cast<size_t>(in.size());
        char buffer[4096];
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            const size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<qsizetype>(dst - buffer));
            if (rc != static_cast<size_t>(-1)) continue;
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL (a sequence cut short at the end): mark it and go on after the byte.
            out.append(replacement);
            ++src;
            --srcLeft;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, static_cast<qsizetype>(dst - buffer));
        return out;
    }

  private:
    iconv_t cd_;
};

// glibc follows GB18030-2022, which gave the two-byte codes of 24 private-use characters to their new
// standard characters. The standard moves 18 of them to four-byte codes that glibc does not know yet;
// the other 6 have no code left, and get unassigned four-byte codes past the BMP range so that they too
// come back as they went out.
struct PrivateUseCode {
    char16_t character;
    int linear; // index into the four-byte BMP area: 81 30 81 30 is 0
};
constexpr PrivateUseCode kPrivateUse[] = {
    {0xE78D, 39076}, {0xE78E, 39077}, {0xE78F, 39078}, {0xE790, 39079}, {0xE791, 39080}, {0xE792, 39081},
    {0xE793, 39082}, {0xE794, 39083}, {0xE795, 39084}, {0xE796, 39085}, {0xE81E, 19057}, {0xE826, 19058},
    {0xE82B, 19059}, {0xE82C, 19060}, {0xE832, 19061}, {0xE843, 19062}, {0xE854, 19063}, {0xE864, 19064},
    {0xE816, 39420}, {0xE817, 39421}, {0xE818, 39422}, {0xE831, 39423}, {0xE83B, 39424}, {0xE855, 39425},
};

int privateUseLinear(char16_t c) {
    if (c < 0xE78D || c > 0xE864) return -1;
    for (const PrivateUseCode& code : kPrivateUse)
        if (code.character == c) return code.linear;
    return -1;
}

char16_t privateUseCharacter(int linear) {
    for (const PrivateUseCode& code : kPrivateUse)
        if (code.linear == linear) return code.character;
    return 0;
}

QByteArray fourByteCode(int linear) {
    QByteArray out(4, '\0');
    out[3] = static_cast<char>(0x30 + linear % 10);
    linear /= 10;
    out[2] = static_cast<char>(0x81 + linear % 126);
    linear /= 126;
    out[1] = static_cast<char>(0x30 + linear % 10);
    out[0] = static_cast<char>(0x81 + linear / 10);
    return out;
}

bool inRange(unsigned char c, unsigned char low, unsigned char high) {
    return c >= low && c <= high;
}

bool isAscii(const QByteArray& bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The length of the GB18030 sequence at b[i] (the encoder writes only well-formed ones).
int sequenceLength(const unsigned char* b, qsizetype i, qsizetype n) {
    if (b[i] < 0x80) return 1;
    if (i + 1 < n && inRange(b[i + 1], 0x30, 0x39)) return 4;
    return 2;
}

struct BmpTable {
    quint32 code[0x10000]; // the bytes from the low byte up
    quint8 length[0x10000];
};

const BmpTable& bmpTable() {
    static const std::unique_ptr<const BmpTable> table = [] {
        auto t = std::make_unique<BmpTable>();
        QString all(0x10000, Qt::Uninitialized);
        for (int c = 0; c < 0x10000; ++c)
            all[c] = QChar(c >= 0xD800 && c <= 0xDFFF ? u'?' : char16_t(c));
        const QByteArray bytes = toGbk(all);
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
        qsizetype at = 0;
        for (int c = 0; c < 0x10000; ++c) {
            const int len = at < bytes.size() ? sequenceLength(b, at, bytes.size()) : 0;
            if (len == 0 || at + len > bytes.size())
                throw std::runtime_error(
                    QStringLiteral("本机的文字转换程序缺少部分 GB18030 编码，请安装完整的系统语言支持。")
                        .toStdString());
            quint32 code = 0;
            for (int k = len - 1; k >= 0; --k)
                code = (code << 8) | b[at + k];
            t->code[c] = code;
            t->length[c] = quint8(len);
            at += len;
        }
        return std::unique_ptr<const BmpTable>(std::move(t));
    }();
    return *table;
}

inline char* putCode(char* p, quint32 code, int length) {
    for (int k = 0; k < length; ++k, code >>= 8)
        *p++ = char(code & 0xFF);
    return p;
}

inline char* putCharacter(char* p, char32_t c, const BmpTable& t) {
    if (c < 0x10000) return putCode(p, t.code[c], t.length[c]);
    // Rare, and a few of them have two-byte codes: the converter knows which.
    const QByteArray code = toGbk(QString::fromUcs4(&c, 1));
    return std::copy(code.constBegin(), code.constEnd(), p);
}

} // namespace

char* putGbk(char* p, QStringView text) {
    const BmpTable& t = bmpTable();
    const qsizetype n = text.size();
    const char16_t* s = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80) {
            *p++ = char(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
            p = putCharacter(p, QChar::surrogateToUcs4(c, s[i + 1]), t);
            ++i;
        } else {
            p = putCharacter(p, c, t);
        }
    }
    return p;
}

char* putGbkFromUtf8(char* p, const char* utf8, qsizetype size) {
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    qsizetype i = 0;
    // ASCII stays as it is, eight bytes at a time: codes, dates and numbers never need the table.
    for (quint64 w; i + 8 <= size; i += 8, p += 8) {
        std::memcpy(&w, s + i, 8);
        if (w & 0x8080808080808080ULL) break;
        std::memcpy(p, &w, 8);
    }
    if (i == size) return p;
    const BmpTable& t = bmpTable();
    while (i < size) {
        const unsigned char b0 = s[i];
        if (b0 < 0x80) {
            *p++ = char(b0);
            ++i;
            continue;
        }
        int len = 0;
        char32_t c = 0;
        if (b0 >= 0xC2 && b0 <= 0xDF)
            len = 2, c = b0 & 0x1F;
        else if ((b0 & 0xF0) == 0xE0)
            len = 3, c = b0 & 0x0F;
        else if (b0 >= 0xF0 && b0 <= 0xF4)
            len = 4, c = b0 & 0x07;
        bool ok = len > 0 && i + len <= size;
        for (int k = 1; ok && k < len; ++k) {
            ok = (s[i + k] & 0xC0) == 0x80;
            c = (c << 6) | (s[i + k] & 0x3F);
        }
        ok = ok && !(len == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) &&
             !(len == 4 && (c < 0x10000 || c > 0x10FFFF));
        // Broken UTF-8 reads as U+FFFD, one for each byte that starts no valid sequence.
        p = putCharacter(p, ok ? c : U'\uFFFD', t);
        i += ok ? len : 1;
    }
    return p;
}

void appendGbk(QByteArray& out, QStringView text) {
    const qsizetype start = out.size();
    out.resize(start + text.size() * 4);
    char* end = putGbk(out.data() + start, text);
    out.resize(end - out.constData());
}

void appendGbkFromUtf8(QByteArray& out, const char* utf8, qsizetype size) {
    const qsizetype start = out.size();
    out.resize(start + size * 4);
    char* end = putGbkFromUtf8(out.data() + start, utf8, size);
    out.resize(end - out.constData());
}

qsizetype wholeCharacterPrefix(const char* bytes, qsizetype size, qsizetype limit) {
    if (size <= limit) return size;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    qsizetype at = 0;
    while (at < size) {
        const int len = sequenceLength(b, at, size);
        if (at + len > limit) break;
        at += len;
    }
    return at;
}

QByteArray toGbk(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    if (isAscii(utf8)) return utf8;
    Converter c("GB18030", "UTF-8");
    QByteArray out;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int linear = privateUseLinear(text.at(i).unicode());
        if (linear < 0) continue;
        out.append(c.run(QStringView(text).mid(runStart, i - runStart).toUtf8(), QByteArray("?")));
        out.append(fourByteCode(linear));
        runStart = i + 1;
    }
    out.append(c.run(QStringView(text).mid(runStart).toUtf8(), QByteArray("?")));
    return out;
}

QString fromGbk(const QByteArray& bytes) {
    if (isAscii(bytes)) return QString::fromLatin1(bytes);
    Converter c("UTF-8", "GB18030");
    const QByteArray replacement("\xEF\xBF\xBD");
    QString out;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype runStart = 0;
    qsizetype i = 0;
    // Walk whole sequences, so that a four-byte code is never mistaken inside another sequence.
    while (i < n) {
        if (b[i] < 0x80) {
            ++i;
        } else if (i + 3 < n && inRange(b[i], 0x81, 0xFE) && inRange(b[i + 1], 0x30, 0x39) &&
                   inRange(b[i + 2], 0x81, 0xFE) && inRange(b[i + 3], 0x30, 0x39)) {
            const int linear =
                (((b[i] - 0x81) * 10 + (b[i + 1] - 0x30)) * 126 + (b[i + 2] - 0x81)) * 10 + (b[i + 3] - 0x30);
            const char16_t pua = privateUseCharacter(linear);
            if (pua) {
                out.append(QString::fromUtf8(c.run(bytes.mid(runStart, i - runStart), replacement)));
                out.append(QChar(pua));
                runStart = i + 4;
            }
            i += 4;
        } else if (i + 1 < n && inRange(b[i], 0x81, 0xFE) && inRange(b[i + 1], 0x40, 0xFE) &&
                   b[i + 1] != 0x7F) {
            i += 2;
        } else {
            ++i;
        }
    }
    out.append(QString::fromUtf8(c.run(bytes.mid(runStart), replacement)));
    return out;
}

} // namespace text

namespace text {
namespace {

constexpr int kTrails = 0xFF - 0x40; // trail bytes 0x40..0xFE

// Every two-byte code's character as fromGbk reads it, or 0 where that is not one BMP character.
const std::vector<char16_t>& twoByteCodes() {
    static const std::vector<char16_t> table = [] {
        std::vector<char16_t> t(size_t(0x7F * kTrails), 0);
        for (int lead = 0x81; lead <= 0xFE; ++lead)
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                const char pair[2] = {char(lead), char(trail)};
                const QString s = fromGbk(QByteArray(pair, 2));
                if (s.size() == 1 && s.at(0) != QChar(0xFFFD))
                    t[size_t((lead - 0x80) * kTrails + (trail - 0x40))] = s.at(0).unicode();
            }
        return t;
    }();
    return table;
}

} // namespace

QString fromGbkTable(const char* bytes, qsizetype size) {
    const auto& table = twoByteCodes();
    QString out(size, Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    qsizetype n = 0;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    for (qsizetype i = 0; i < size; ++i) {
        if (b[i] < 0x80) {
            o[n++] = b[i];
            continue;
        }
        const char16_t c =
            (b[i] >= 0x81 && b[i] <= 0xFE && i + 1 < size && b[i + 1] >= 0x40 && b[i + 1] <= 0xFE)
                ? table[size_t((b[i] - 0x80) * kTrails + (b[i + 1] - 0x40))]
                : 0;
        if (c == 0) return fromGbk(QByteArray(bytes, size)); // four-byte codes and damaged bytes
        o[n++] = c;
        ++i;
    }
    out.truncate(n);
    return out;
}

} // namespace text
