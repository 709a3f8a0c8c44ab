/*
 * Turns a picture file's bytes into the one stored form, a Windows bitmap, fitted so that its
 * longer side is at most kMaxStoredSide. The file's extension, or a forced Jpeg format, picks the
 * path. JPEG goes through jpegToImage, which may already reduce the picture while decoding, and
 * PNG and BMP go through Qt's reader. Both paths fill a Picture with the declared and the stored
 * size. Every refusal is a Picture carrying only an error text, so ok() is false. readPicture only
 * opens the file and hands its bytes to pictureFromBytes.
 */
#include "platform/image/picture.h"
#include "platform/image/bmp.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace image {
namespace {

// As for JPEG: what Qt decodes stays well inside its own allocation limit.
constexpr qint64 kMaxPixels = 30LL * 1000 * 1000;

// Only a longer side above kMaxStoredSide shrinks, and the aspect ratio is kept: 4800×3000 becomes
// 2400×1500, while 2400×1000 comes back unchanged.
QSize fitted(const QSize& size) {
    if (qMax(size.width(), size.height()) <= kMaxStoredSide) return size;
    return size.scaled(kMaxStoredSide, kMaxStoredSide, Qt::KeepAspectRatio);
}

// Returns the picture itself when it already fits, so a caller can compare sizes to learn that
// nothing was changed.
QImage shrunk(const QImage& picture) {
    const QSize target = fitted(picture.size());
    if (target == picture.size()) return picture;
    return picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

Picture refused(const QString& text) {
    Picture p;
    p.error = text;
    return p;
}

// The target comes from the size the file declares, not from the decoded image, which may already
// be reduced in eighths. For 6000×4000, num 3 gives 2250 < 2400 and num 4 gives 3000, so the
// decoder yields 3000×2000 and Qt scales that to 2400×1600.
Picture fromJpeg(const QByteArray& bytes, const QString& shown) {
    QString why;
    QSize full;
    // Decoded already reduced when it is to be made smaller; Qt takes it the rest of the way.
    const QImage decoded = jpegToImage(bytes, &why, kMaxStoredSide, &full);
    if (decoded.isNull())
        return refused(QStringLiteral("图片文件 %1 不是可读的JPEG图片：%2").arg(shown, why));
    const QSize target = fitted(full);
    Picture p;
    p.original = full;
    p.stored = target;
    // IgnoreAspectRatio is harmless here because fitted() already gave the target the file's own
    // proportions.
    p.bmp = imageToBmp(decoded.size() == target
                           ? decoded
                           : decoded.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return p;
}

// PNG and BMP: Qt reads them.
Picture fromQt(const QByteArray& bytes, const QString& shown, const char* format, const QString& kind) {
    const QString unreadable = QStringLiteral("图片文件 %1 不是可读的%2图片").arg(shown, kind);
    const bool bmp = qstrcmp(format, "bmp") == 0;
    // A bitmap must pass isBmp's header check before Qt is given it at all.
    if (bmp && !isBmp(bytes)) return refused(unreadable);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // The reader keeps to the format named by the extension, so content of another kind fails
    // instead of being read as that kind.
    reader.setDecideFormatFromContent(false);
    // size() reads only the header, so the pixel limit is judged before a full image is allocated.
    // The product is taken in 64 bits to avoid int overflow.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return refused(unreadable);
    if (qint64(size.width()) * size.height() > kMaxPixels)
        return refused(
            QStringLiteral("图片文件 %1 太大（%2×%3 像素）").arg(shown).arg(size.width()).arg(size.height()));
    const QImage decoded = reader.read();
    if (decoded.isNull()) return refused(unreadable);
    Picture p;
    p.original = decoded.size();
    const QImage kept = shrunk(decoded);
    p.stored = kept.size();
    // A bitmap that needs no change is kept exactly as the clerk's file has it.
    p.bmp = bmp && kept.size() == decoded.size() ? bytes : imageToBmp(kept);
    // An empty bitmap would make ok() false with no error text, so it is turned into a refusal
    // that carries one.
    if (p.bmp.isEmpty()) return refused(unreadable);
    return p;
}

} // namespace

// A forced Jpeg ignores the name entirely. Otherwise the lowercased extension decides, so .JPG and
// .jpg read alike.
Picture pictureFromBytes(const QByteArray& bytes, const QString& path, PictureFormat format) {
    const QString shown = QDir::toNativeSeparators(path);
    if (format == PictureFormat::Jpeg) return fromJpeg(bytes, shown);
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return fromJpeg(bytes, shown);
    if (ext == QLatin1String("png")) return fromQt(bytes, shown, "png", QStringLiteral("PNG"));
    if (ext == QLatin1String("bmp")) return fromQt(bytes, shown, "bmp", QStringLiteral("BMP"));
    return refused(
        QStringLiteral("不能导入图片文件 %1：只能导入 JPG、JPEG、PNG 或 BMP 格式的图片").arg(shown));
}

Picture readPicture(const QString& path, PictureFormat format) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return refused(
            QStringLiteral("无法打开图片文件 %1：%2").arg(QDir::toNativeSeparators(path), f.errorString()));
    return pictureFromBytes(f.readAll(), path, format);
}

// The text does not check scaled(). It is meant for a picture whose stored size differs from its
// original.
QString scaledNotice(const Picture& picture) {
    return QStringLiteral("图片为 %1×%2 像素，已按比例缩小为 %3×%4 像素后保存。")
        .arg(picture.original.width())
        .arg(picture.original.height())
        .arg(picture.stored.width())
        .arg(picture.stored.height());
}

QString pictureFileFilter() {
    return QStringLiteral("图片文件 (*.jpg *.jpeg *.png *.bmp);;JPEG Image File (*.jpg *.jpeg);;PNG图片 "
                          "(*.png);;Bitmaps (*.bmp)");
}

} // namespace image
