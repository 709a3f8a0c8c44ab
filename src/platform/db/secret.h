#pragma once
// A password held in memory for as short a time as the program can manage: its bytes are
// overwritten when it is cleared, replaced or destroyed, and it is never copied implicitly.
#include <QString>
#include <vector>

namespace db {

class Secret {
  public:
    Secret() = default;
    ~Secret() { clear(); }
    Secret(Secret&& other) noexcept : bytes_(std::move(other.bytes_)) { other.bytes_.clear(); }
    Secret& operator=(Secret&& other) noexcept;
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;

    // Takes the UTF-8 bytes of `text` and overwrites `text` itself.
    static Secret takeFrom(QString& text);
    // A copy made on purpose (to keep a password for the next connection of the same run).
    Secret duplicate() const;

    bool empty() const { return bytes_.size() <= 1; }
    // NUL-terminated, for libpq; valid until the next change.
    const char* c_str() const { return bytes_.empty() ? "" : bytes_.data(); }
    void clear();

  private:
    std::vector<char> bytes_; // UTF-8 and a terminating NUL (nothing at all when empty)
};

} // namespace db
