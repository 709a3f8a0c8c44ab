#pragma once
#include <QString>
#include <stdexcept>

namespace db {

// Every failure of the database layer: the engine's own message, in words a clerk can pass on.
class SqlError : public std::runtime_error {
  public:
    explicit SqlError(const QString& message) : std::runtime_error(message.toStdString()), text_(message) {}
    const QString& text() const { return text_; }

  private:
    QString text_;
};

} // namespace db
