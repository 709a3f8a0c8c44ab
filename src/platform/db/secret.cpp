#include "platform/db/secret.h"

#include <sodium.h>

namespace db {

namespace {
void wipe(std::vector<char>& v) {
    if (!v.empty()) sodium_memzero(v.data(), v.size());
    v.clear();
}
} // namespace

Secret& Secret::operator=(Secret&& other) noexcept {
    if (this != &other) {
        clear();
        bytes_ = std::move(other.bytes_);
        other.bytes_.clear();
    }
    return *this;
}

Secret Secret::takeFrom(QString& text) {
    Secret s;
    // Written straight from the characters, so that no temporary UTF-8 copy is left behind.
    s.bytes_.reserve(size_t(text.size()) * 3 + 1);
    const QChar* c = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t cp = c[i].unicode();
        if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && c[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(c[i].unicode(), c[i + 1].unicode());
            ++i;
        }
        if (cp < 0x80) {
            s.bytes_.push_back(char(cp));
        } else if (cp < 0x800) {
            s.bytes_.push_back(char(0xC0 | (cp >> 6)));
            s.bytes_.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            s.bytes_.push_back(char(0xE0 | (cp >> 12)));
            s.bytes_.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            s.bytes_.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            s.bytes_.push_back(char(0xF0 | (cp >> 18)));
            s.bytes_.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            s.bytes_.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            s.bytes_.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    s.bytes_.push_back('\0');
    // Overwritten in place when this is the only holder of the characters; a shared copy elsewhere
    // is that holder's to clear.
    if (!text.isEmpty() && text.isDetached())
        sodium_memzero(text.data(), size_t(text.size()) * sizeof(QChar));
    text.clear();
    return s;
}

Secret Secret::duplicate() const {
    Secret s;
    s.bytes_ = bytes_;
    return s;
}

void Secret::clear() {
    wipe(bytes_);
}

} // namespace db
