#pragma once
#include <QString>
#include <stdexcept>

namespace text {

// A file beside the program could not be opened or written; the message names the file and says why.
class FileError : public std::runtime_error {
  public:
    explicit FileError(const QString& message) : std::runtime_error(message.toStdString()), text_(message) {}
    const QString& text() const { return text_; }

  private:
    QString text_;
};

} // namespace text
