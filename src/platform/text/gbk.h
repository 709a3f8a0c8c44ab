#pragma once
#include <QByteArray>
#include <QString>

namespace text {

// GBK at the file boundary, spoken as GB18030: byte-identical to GBK for every GBK character,
// and able to carry every other Unicode character as well, so nothing typed is lost on the way out.
QByteArray toGbk(const QString& text);

// Bytes that are not valid GB18030 come back as U+FFFD, one per undecodable byte; never fails.
QString fromGbk(const QByteArray& bytes);

} // namespace text
