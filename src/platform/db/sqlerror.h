#pragma once
#include <QString>
#include <stdexcept>

namespace db {

// Every failure of the database layer: the engine's own message, in words a clerk can pass on.
class SqlError : public std::runtime_error {
  public:
    explicit SqlError(const QString& message, int engineCode = 0)
        : std::runtime_error(message.toStdString()), text_(message), code_(engineCode) {}
    const QString& text() const { return text_; }
    // The embedded engine's result code where a caller needs to tell the cases apart (the backup
    // says a full disk in its own words); 0 when not known.
    int code() const { return code_; }

  private:
    QString text_;
    int code_;
};

} // namespace db
