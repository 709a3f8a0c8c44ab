#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace image {

// Photos and certificate images are stored as bitmaps: a JPEG the user picks is decoded here and
// written as an uncompressed 24-bit BMP (bottom-up rows, each padded to four bytes). Grayscale and
// CMYK (Adobe's inverted form included) come out as RGB. Returns an empty array and sets *error when
// the bytes are not a readable JPEG; never ends the program.
QByteArray jpegToBmp(const QByteArray& jpegBytes, QString* error);

// The same decoding into an image (24-bit). With `reduceTowards` > 0 a large picture is decoded
// reduced by the decoder itself (in eighths), as far as its longer side stays at least that long;
// *fullSize gets the size the file declares.
QImage jpegToImage(const QByteArray& jpegBytes, QString* error, int reduceTowards = 0,
                   QSize* fullSize = nullptr);

// Any image as the 24-bit bitmap file jpegToBmp writes; transparency is laid over white.
QByteArray imageToBmp(const QImage& picture);

// Whether the bytes start like a Windows bitmap file ("BM" and a plausible header).
bool isBmp(const QByteArray& bytes);
// Whether the bytes start with a JPEG start-of-image marker.
bool isJpeg(const QByteArray& bytes);

} // namespace image
