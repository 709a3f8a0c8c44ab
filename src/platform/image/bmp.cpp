#include "platform/image/bmp.h"

#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jerror.h>
#include <jpeglib.h>

namespace image {
namespace {

// Large enough for any photo or scanned certificate, small enough that a forged header cannot make
// us ask for gigabytes, and no larger than the program can show again: Qt reads a picture into at
// most 128 MB of 32-bit pixels (33.5 million), and a stored photo it refuses would be lost to view.
constexpr unsigned long kMaxPixels = 30UL * 1000 * 1000;
// A progressive CMYK image of that size keeps 2 bytes per sample (4 per pixel) for the whole image.
constexpr long kMaxLibraryBytes = long(kMaxPixels) * 4 * 2 + 64L * 1024 * 1024;

struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
    bool tooLarge;
};

// libjpeg's default error handler calls exit(); jump back to the caller instead.
void onError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void onMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    // A file cut short "decodes" with grey filled in; a photo that is half grey is a damaged file. The
    // data may also run into a marker (an end-of-image mark right after the cut): the same damage.
    if (level < 0 && (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER)) {
        err->truncated = true;
        (*cinfo->err->format_message)(cinfo, err->message);
    }
}

struct Pixels {
    int width = 0;
    int height = 0;
    // Top-down rows of width * 3 bytes, left uninitialised: every row is written before it is read,
    // and the pages of a picture refused halfway are never touched.
    std::unique_ptr<unsigned char[]> bgr;
};

// Scale of libjpeg's own reduction (scale_num / 8) that keeps the longer side at least `atLeast`.
unsigned int reductionFor(unsigned long width, unsigned long height, int atLeast) {
    const unsigned long longer = width > height ? width : height;
    if (atLeast <= 0) return 8;
    for (unsigned int num = 1; num < 8; ++num)
        if ((longer * num + 7) / 8 >= static_cast<unsigned long>(atLeast)) return num;
    return 8;
}

bool decode(const QByteArray& in, Pixels* out, QString* error, int reduceTowards, bool* tooLarge,
            QSize* fullSize) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    err.message[0] = '\0';
    err.truncated = false;
    err.tooLarge = false;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.emit_message = onMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        if (error) *error = QString::fromLocal8Bit(err.message);
        if (tooLarge) *tooLarge = err.tooLarge;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(in.constData()),
                 static_cast<unsigned long>(in.size()));
    jpeg_read_header(&cinfo, TRUE);
    if (fullSize) *fullSize = QSize(int(cinfo.image_width), int(cinfo.image_height));
    // The header's size is judged before decoding starts: a progressive image gets its whole
    // coefficient buffer in jpeg_start_decompress, several bytes per pixel. libjpeg itself may use
    // no more than the largest allowed image needs.
    if (cinfo.image_width == 0 || cinfo.image_height == 0 ||
        static_cast<unsigned long long>(cinfo.image_width) * cinfo.image_height > kMaxPixels) {
        std::snprintf(err.message, sizeof err.message, "image of %u x %u pixels is too large",
                      static_cast<unsigned>(cinfo.image_width), static_cast<unsigned>(cinfo.image_height));
        err.tooLarge = cinfo.image_width != 0 && cinfo.image_height != 0;
        std::longjmp(err.jump, 1);
    }
    cinfo.mem->max_memory_to_use = kMaxLibraryBytes;
    // A picture that is to be made smaller anyway is decoded smaller: a fraction of the memory and time.
    cinfo.scale_num = reductionFor(cinfo.image_width, cinfo.image_height, reduceTowards);
    cinfo.scale_denom = 8;

    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (cmyk)
        cinfo.out_color_space = JCS_CMYK;
    else if (cinfo.jpeg_color_space == JCS_GRAYSCALE)
        cinfo.out_color_space = JCS_GRAYSCALE;
    else
        cinfo.out_color_space = JCS_RGB;
    // Adobe applications write CMYK inverted (0 is full ink).
    const bool inverted = cmyk && cinfo.saw_Adobe_marker;

    jpeg_start_decompress(&cinfo);
    // A progressive file is read whole by now: one cut short is refused before its pixels are made.
    if (err.truncated) std::longjmp(err.jump, 1);
    const unsigned long width = cinfo.output_width;
    const unsigned long height = cinfo.output_height;
    if (width == 0 || height == 0 || width * height > kMaxPixels) {
        std::snprintf(err.message, sizeof err.message, "image of %lu x %lu pixels is too large", width,
                      height);
        err.tooLarge = width != 0 && height != 0;
        std::longjmp(err.jump, 1);
    }
    out->width = static_cast<int>(width);
    out->height = static_cast<int>(height);
    out->bgr.reset(new unsigned char[width * height * 3]);

    const int components = cinfo.output_components;
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                static_cast<JDIMENSION>(width * components), 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        unsigned char* dst = out->bgr.get() + static_cast<size_t>(cinfo.output_scanline) * width * 3;
        jpeg_read_scanlines(&cinfo, row, 1);
        // The data ran out: the rest would be grey filling, and a few hundred bytes claiming a huge
        // picture would keep us filling for seconds.
        if (err.truncated) break;
        const unsigned char* src = row[0];
        for (unsigned long x = 0; x < width; ++x, dst += 3) {
            if (components == 1) {
                dst[0] = dst[1] = dst[2] = src[x];
            } else if (components == 3) {
                dst[0] = src[x * 3 + 2];
                dst[1] = src[x * 3 + 1];
                dst[2] = src[x * 3];
            } else {
                int c = src[x * 4], m = src[x * 4 + 1], y = src[x * 4 + 2], k = src[x * 4 + 3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    y = 255 - y;
                    k = 255 - k;
                }
                // Here each value is 255 minus the ink: the light that is left.
                dst[0] = static_cast<unsigned char>(y * k / 255);
                dst[1] = static_cast<unsigned char>(m * k / 255);
                dst[2] = static_cast<unsigned char>(c * k / 255);
            }
        }
    }
    if (err.truncated) {
        jpeg_destroy_decompress(&cinfo);
        if (error) *error = QString::fromLocal8Bit(err.message);
        return false;
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

void put16(QByteArray& b, int at, quint16 v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

void put32(QByteArray& b, int at, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

quint32 get32(const QByteArray& b, int at) {
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b.at(at + i));
    return v;
}

QByteArray writeBmp(const Pixels& p) {
    const qsizetype rowBytes = static_cast<qsizetype>(p.width) * 3;
    const qsizetype stride = (rowBytes + 3) & ~qsizetype(3);
    const qsizetype imageSize = stride * p.height;
    const int headerSize = 14 + 40;
    QByteArray out(headerSize + imageSize, '\0');
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, static_cast<quint32>(out.size()));
    put32(out, 10, headerSize);
    put32(out, 14, 40);
    put32(out, 18, static_cast<quint32>(p.width));
    put32(out, 22, static_cast<quint32>(p.height)); // positive: bottom-up
    put16(out, 26, 1);
    put16(out, 28, 24);
    put32(out, 30, 0); // BI_RGB
    put32(out, 34, static_cast<quint32>(imageSize));
    put32(out, 38, 2835); // 72 dpi
    put32(out, 42, 2835);
    char* dst = out.data() + headerSize;
    for (int y = p.height - 1; y >= 0; --y, dst += stride)
        std::copy_n(p.bgr.get() + static_cast<size_t>(y) * rowBytes, rowBytes, dst);
    return out;
}

} // namespace

namespace {
bool decodeJpeg(const QByteArray& jpegBytes, Pixels* pixels, QString* error, int reduceTowards,
                QSize* fullSize) {
    if (!isJpeg(jpegBytes)) {
        if (error) *error = QStringLiteral("不是JPEG图片");
        return false;
    }
    QString reason;
    bool tooLarge = false;
    QSize size;
    if (!decode(jpegBytes, pixels, &reason, reduceTowards, &tooLarge, &size)) {
        if (error)
            *error = tooLarge ? QStringLiteral("图片太大（%1×%2 像素）").arg(size.width()).arg(size.height())
                              : QStringLiteral("JPEG图片已损坏：%1").arg(reason);
        return false;
    }
    if (fullSize) *fullSize = size;
    return true;
}
} // namespace

QByteArray jpegToBmp(const QByteArray& jpegBytes, QString* error) {
    Pixels pixels;
    if (!decodeJpeg(jpegBytes, &pixels, error, 0, nullptr)) return QByteArray();
    return writeBmp(pixels);
}

QImage jpegToImage(const QByteArray& jpegBytes, QString* error, int reduceTowards, QSize* fullSize) {
    Pixels pixels;
    if (!decodeJpeg(jpegBytes, &pixels, error, reduceTowards, fullSize)) return QImage();
    QImage out(pixels.width, pixels.height, QImage::Format_BGR888);
    if (out.isNull()) {
        if (error) *error = QStringLiteral("内存不足，无法解码图片");
        return QImage();
    }
    const size_t rowBytes = size_t(pixels.width) * 3;
    for (int y = 0; y < pixels.height; ++y)
        std::copy_n(pixels.bgr.get() + size_t(y) * rowBytes, rowBytes, out.scanLine(y));
    return out;
}

QByteArray imageToBmp(const QImage& picture) {
    if (picture.isNull()) return QByteArray();
    QImage bgr;
    if (picture.hasAlphaChannel()) {
        // Transparent parts become white paper, not whatever colour the pixels happened to keep.
        QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
        bgr = QImage(argb.size(), QImage::Format_BGR888);
        for (int y = 0; y < argb.height(); ++y) {
            const auto* src = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            uchar* dst = bgr.scanLine(y);
            for (int x = 0; x < argb.width(); ++x, dst += 3) {
                const int a = qAlpha(src[x]);
                dst[0] = uchar((qBlue(src[x]) * a + 255 * (255 - a)) / 255);
                dst[1] = uchar((qGreen(src[x]) * a + 255 * (255 - a)) / 255);
                dst[2] = uchar((qRed(src[x]) * a + 255 * (255 - a)) / 255);
            }
        }
    } else {
        bgr = picture.convertToFormat(QImage::Format_BGR888);
    }
    Pixels pixels;
    pixels.width = bgr.width();
    pixels.height = bgr.height();
    const size_t rowBytes = size_t(pixels.width) * 3;
    pixels.bgr.reset(new unsigned char[rowBytes * size_t(pixels.height)]);
    for (int y = 0; y < pixels.height; ++y)
        std::copy_n(bgr.constScanLine(y), rowBytes, pixels.bgr.get() + size_t(y) * rowBytes);
    return writeBmp(pixels);
}

bool isBmp(const QByteArray& bytes) {
    if (bytes.size() < 26 || bytes.at(0) != 'B' || bytes.at(1) != 'M') return false;
    const quint32 dataOffset = get32(bytes, 10);
    const quint32 infoSize = get32(bytes, 14);
    return (infoSize == 12 || infoSize >= 40) && dataOffset >= 14 + infoSize;
}

bool isJpeg(const QByteArray& bytes) {
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes.at(0)) == 0xFF &&
           static_cast<unsigned char>(bytes.at(1)) == 0xD8 && static_cast<unsigned char>(bytes.at(2)) == 0xFF;
}

} // namespace image
