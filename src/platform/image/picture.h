#pragma once
// Reading a picture file for a photo or certificate field: JPEG, PNG or BMP in, one stored form out
// (a Windows bitmap), a picture too large for the record made smaller first.
#include <QByteArray>
#include <QSize>
#include <QString>

namespace image {

// The longer side of a stored picture at most: a scanned certificate stays readable, and the record
// does not carry tens of megabytes of bitmap.
constexpr int kMaxStoredSide = 2400;

struct Picture {
    QByteArray bmp; // what the field gets; empty when the file was refused
    QString error;  // why it was refused, naming the file, for the clerk
    QSize original; // the size of the picture in the file
    QSize stored;   // the size of the bitmap stored: smaller than `original` when scaled down
    bool ok() const { return !bmp.isEmpty(); }
    bool scaled() const { return ok() && stored != original; }
};

enum class PictureFormat {
    ByName, // by the file's extension, in any letter case: .jpg .jpeg .png .bmp; others refused
    Jpeg,   // decoded as a JPEG whatever the name says
};

// Reads and converts the file. A BMP small enough is stored byte for byte as it is in the file; a
// JPEG or PNG becomes a 24-bit bitmap.
Picture readPicture(const QString& path, PictureFormat format = PictureFormat::ByName);
// The same over the file's bytes, already read; `path` gives the extension and names the file.
Picture pictureFromBytes(const QByteArray& bytes, const QString& path,
                         PictureFormat format = PictureFormat::ByName);

// What the clerk is told after a picture was made smaller.
QString scaledNotice(const Picture& picture);

// The filter of the dialogs that choose a picture to import.
QString pictureFileFilter();

} // namespace image
