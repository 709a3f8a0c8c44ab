#pragma once
#include <QByteArray>

namespace text {

// Text compared as GBK compares it: the common characters of GB2312 in pinyin order (蔡 before 丁),
// letters and digits before them, characters outside GBK after all GBK ones, and characters beyond
// the BMP last. Both sides are UTF-8; bytes that are no UTF-8 sort after everything else in the BMP.
int compareGbk(const char* a, qsizetype aSize, const char* b, qsizetype bSize);

// Bytes that sort (byte by byte, a shorter one first) as compareGbk orders the UTF-8 text.
QByteArray gbkSortBytes(const char* utf8, qsizetype size);

// The sort key of one character under that order.
quint32 gbkSortKey(char32_t c);

} // namespace text
