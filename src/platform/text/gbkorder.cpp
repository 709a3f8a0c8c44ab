#include "platform/text/gbkorder.h"

#include <iconv.h>
#include <vector>

namespace text {
namespace {

constexpr quint32 kOutsideGbk = 0x10000;   // + linear index of a GB18030 four-byte code
constexpr quint32 kUnmapped = 0x20000000;  // + code point, for what iconv cannot write
constexpr quint32 kBeyondBmp = 0x40000000; // + code point

// One key per BMP character, from the character's GB18030 bytes: one byte for ASCII, the GBK
// two-byte code as it stands, and four-byte codes after every two-byte one. Built once (a few ms).
std::vector<quint32> buildKeys() {
    std::vector<quint32> keys(0x10000);
    iconv_t cd = iconv_open("GB18030", "UTF-16LE");
    for (char32_t c = 0; c < 0x10000; ++c) {
        keys[c] = kUnmapped + c;
        if (cd == reinterpret_cast<iconv_t>(-1) || (c >= 0xD800 && c <= 0xDFFF)) continue;
        char in[2] = {char(c & 0xFF), char(c >> 8)};
        unsigned char out[8];
        char* src = in;
        char* dst = reinterpret_cast<char*>(out);
        size_t srcLeft = 2, dstLeft = sizeof out;
        const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (rc == size_t(-1)) continue;
        const size_t n = sizeof out - dstLeft;
        if (n == 1)
            keys[c] = out[0];
        else if (n == 2)
            keys[c] = quint32(out[0]) << 8 | out[1];
        else if (n == 4)
            keys[c] = kOutsideGbk +
                      quint32((((out[0] - 0x81) * 10 + (out[1] - 0x30)) * 126 + (out[2] - 0x81)) * 10 +
                              (out[3] - 0x30));
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    return keys;
}

const std::vector<quint32>& keys() {
    static const std::vector<quint32> table = buildKeys();
    return table;
}

// Next character of UTF-8 text; a byte that starts no valid sequence stands for itself as a lone
// surrogate, which valid text never holds, so the order stays total.
char32_t decode(const unsigned char* s, qsizetype n, qsizetype& i) {
    const unsigned char c = s[i];
    if (c < 0x80) {
        ++i;
        return c;
    }
    int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (c >= 0xF8 || len == 0 || i + len > n) {
        ++i;
        return 0xDC00 + c;
    }
    char32_t cp = c & (0x3F >> (len - 1));
    for (int k = 1; k < len; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) {
            ++i;
            return 0xDC00 + c;
        }
        cp = cp << 6 | (s[i + k] & 0x3F);
    }
    i += len;
    return cp;
}

} // namespace

quint32 gbkSortKey(char32_t c) {
    return c < 0x10000 ? keys()[c] : kBeyondBmp + c;
}

QByteArray gbkSortBytes(const char* utf8, qsizetype size) {
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    QByteArray out;
    out.reserve(size * 4);
    for (qsizetype i = 0; i < size;) {
        const quint32 k = gbkSortKey(decode(s, size, i));
        out.append(char(k >> 24)).append(char(k >> 16)).append(char(k >> 8)).append(char(k));
    }
    return out;
}

int compareGbk(const char* a, qsizetype aSize, const char* b, qsizetype bSize) {
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    const quint32* table = keys().data();
    qsizetype i = 0, j = 0;
    while (i < aSize && j < bSize) {
        if (x[i] == y[j] && x[i] < 0x80) {
            ++i;
            ++j;
            continue;
        }
        const char32_t p = decode(x, aSize, i);
        const char32_t q = decode(y, bSize, j);
        if (p == q) continue;
        const quint32 kp = p < 0x10000 ? table[p] : kBeyondBmp + p;
        const quint32 kq = q < 0x10000 ? table[q] : kBeyondBmp + q;
        if (kp != kq) return kp < kq ? -1 : 1;
        return p < q ? -1 : 1;
    }
    return i < aSize ? 1 : j < bSize ? -1 : 0;
}

} // namespace text
