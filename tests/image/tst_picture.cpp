// One picture import for the photo and the certificate images: what is accepted, what is refused, and
// how a large picture is made smaller before it is stored.
#include "platform/image/bmp.h"
#include "platform/image/picture.h"

#include "image/fixtures.h"

#include <QtTest>

namespace {

// Returns the JPEG fixture bytes unchanged; the accepted JPEG rows below expect it to be stored at
// 5 x 3 pixels.
QByteArray smallJpeg() {
    return QByteArray(reinterpret_cast<const char*>(fx_rgb_jpg), fx_rgb_jpg_len);
}

// Encodes an image in memory with Qt's writer, where a quality of -1 leaves Qt's default. qFatal
// stops the run, so a test never goes on with empty fixture bytes.
QByteArray encoded(const QImage& img, const char* format, int quality = -1) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!img.save(&buffer, format, quality)) qFatal("cannot write %s", format);
    return out;
}

// Left half red, right half blue: a scaled copy must keep both where they were.
QImage halves(int width, int height) {
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::red);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = width / 2; x < width; ++x)
            line[x] = qRgb(0, 0, 255);
    }
    return img;
}

// Computes the bitwise CRC-32 (register starts all ones, is shifted right with the reflected
// polynomial, and is inverted at the end). This is the checksum each PNG chunk ends with, so the
// hand-built header passes the chunk checks.
quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header promises 10000 x 10000 pixels, with an empty first data chunk.
QByteArray hugePngHeader() {
    // The IHDR data fields are width, height, bit depth 8, colour type 2 and zeros for
    // compression, filter and interlace. QDataStream writes big-endian, which is the byte order
    // PNG uses.
    QByteArray ihdr("IHDR");
    QDataStream s(&ihdr, QIODevice::Append);
    s << quint32(10000) << quint32(10000) << quint8(8) << quint8(2) << quint8(0) << quint8(0) << quint8(0);
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QDataStream o(&out, QIODevice::Append);
    // This is the 13-byte length of the IHDR data; the CRC covers the chunk type and the data, not
    // the length.
    o << quint32(13);
    out += ihdr;
    QDataStream t(&out, QIODevice::Append);
    // After the IHDR checksum comes a length of 0 for the IDAT chunk, so the file declares its
    // size but carries no pixels.
    t << crc32(ihdr) << quint32(0);
    out += "IDAT";
    QDataStream u(&out, QIODevice::Append);
    u << crc32("IDAT");
    return out;
}

// A 1 x 1 GIF, which Qt could read but which is not stored.
QByteArray tinyGif() {
    return QByteArray(
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01"
        "\x00\x00\x02\x02D\x01\x00;",
        35);
}

// The bytes are decoded as BMP only. When they don't decode, the image is null and its size fails
// the size comparison in import().
QImage storedImage(const QByteArray& bmp) {
    QImage img;
    img.loadFromData(bmp, "BMP");
    return img;
}

} // namespace

class TestPicture : public QObject {
    Q_OBJECT
  private slots:
    void import_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("asJpeg");     // PictureFormat::Jpeg instead of by name
        // Rows with an invalid QSize take the refusal branch of import().
        QTest::addColumn<QSize>("stored");    // invalid: refused
        QTest::addColumn<QString>("refusal"); // a part of the message when refused

        const QImage blue(4, 3, QImage::Format_RGB32);
        QImage bluePicture = blue;
        bluePicture.fill(Qt::blue);
        const QByteArray bmp = image::imageToBmp(bluePicture);
        const QSize none;

        QTest::newRow(".jpg") << "a.jpg" << smallJpeg() << false << QSize(5, 3) << "";
        QTest::newRow(".JPG") << "b.JPG" << smallJpeg() << false << QSize(5, 3) << "";
        QTest::newRow(".jpeg") << "c.jpeg" << smallJpeg() << false << QSize(5, 3) << "";
        QTest::newRow(".JPEG") << "d.JPEG" << smallJpeg() << false << QSize(5, 3) << "";
        QTest::newRow(".png") << "e.png" << encoded(bluePicture, "PNG") << false << QSize(4, 3) << "";
        QTest::newRow(".Png") << "f.Png" << encoded(bluePicture, "PNG") << false << QSize(4, 3) << "";
        QTest::newRow(".bmp") << "g.bmp" << bmp << false << QSize(4, 3) << "";
        // With PictureFormat::Jpeg the ".dat" name is ignored and the bytes are read as JPEG.
        QTest::newRow("JPEG under any name, when asked")
            << "h.dat" << smallJpeg() << true << QSize(5, 3) << "";
        QTest::newRow(".gif refused")
            << "i.gif" << tinyGif() << false << none << "只能导入 JPG、JPEG、PNG 或 BMP 格式的图片";
        // Under ByName, a name without an extension is refused before the bytes are looked at,
        // even though they are a good JPEG.
        QTest::newRow("no extension refused") << "j" << smallJpeg() << false << none << "只能导入";
        QTest::newRow("corrupt .jpg")
            << "k.jpg" << QByteArray("not a picture at all") << false << none << "不是可读的JPEG图片";
        QTest::newRow("cut-short .jpg")
            << "l.jpg" << smallJpeg().left(120) << false << none << "不是可读的JPEG图片";
        QTest::newRow("corrupt .png")
            << "m.png" << encoded(bluePicture, "PNG").left(30) << false << none << "不是可读的PNG图片";
        // The format comes from the extension and the bytes must match it, so valid PNG data named
        // .bmp is refused.
        QTest::newRow("PNG bytes under .bmp")
            << "n.bmp" << encoded(bluePicture, "PNG") << false << none << "不是可读的BMP图片";
        QTest::newRow("cut-short .bmp") << "o.bmp" << bmp.left(40) << false << none << "不是可读的BMP图片";
        // The refusal gives the size from the header alone, because there is no pixel data to
        // decode.
        QTest::newRow("PNG header of 10000 x 10000")
            << "p.png" << hugePngHeader() << false << none << "太大（10000×10000 像素）";
        // The expected sizes keep the aspect ratio and bring the longer side to 2400: 6000 x 4000
        // times 0.4 gives 2400 x 1600.
        QTest::newRow("6000 x 4000 JPEG scaled")
            << "q.jpg" << encoded(halves(6000, 4000), "JPG", 90) << false << QSize(2400, 1600) << "";
        // 3000 x 1000 times 0.8 gives 2400 x 800.
        QTest::newRow("3000 x 1000 PNG scaled")
            << "r.png" << encoded(halves(3000, 1000), "PNG") << false << QSize(2400, 800) << "";
        // The longer side can be the height: 500 x 4800 halves to 250 x 2400.
        QTest::newRow("tall BMP scaled")
            << "s.bmp" << image::imageToBmp(halves(500, 4800)) << false << QSize(250, 2400) << "";
        // A picture whose longer side is already 2400 is stored at its own size, so scaled() is
        // false.
        QTest::newRow("2400 x 1200 JPEG kept")
            << "t.jpg" << encoded(halves(2400, 1200), "JPG", 90) << false << QSize(2400, 1200) << "";
    }
    void import() {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, asJpeg);
        QFETCH(QSize, stored);
        QFETCH(QString, refusal);
        // The path is used only as the name, because the bytes come from memory; refusals must
        // still quote it.
        const QString path = QStringLiteral("/tmp/pictures/") + file;
        const image::Picture p = image::pictureFromBytes(
            bytes, path, asJpeg ? image::PictureFormat::Jpeg : image::PictureFormat::ByName);
        if (!stored.isValid()) {
            QVERIFY(!p.ok());
            QVERIFY(p.bmp.isEmpty());
            QVERIFY2(p.error.contains(refusal), qPrintable(p.error));
            QVERIFY2(p.error.contains(path), qPrintable(p.error)); // the clerk learns which file
            return;
        }
        QVERIFY2(p.ok(), qPrintable(p.error));
        QVERIFY(p.error.isEmpty());
        QVERIFY(image::isBmp(p.bmp));
        QCOMPARE(p.stored, stored);
        const QImage back = storedImage(p.bmp);
        QCOMPARE(back.size(), stored);
        // Stored pixels are either 24-bit or 32-bit RGB with no alpha.
        QCOMPARE(back.depth() == 24 || back.format() == QImage::Format_RGB32, true);
        // scaled() must be true exactly when the original size differs from the stored one.
        QCOMPARE(p.scaled(), p.original != stored);
        QVERIFY(qMax(stored.width(), stored.height()) <= image::kMaxStoredSide);
        if (p.scaled()) {
            // The picture is the same picture, smaller: red stays left, blue right.
            const QRgb left = back.pixel(back.width() / 8, back.height() / 2);
            const QRgb right = back.pixel(back.width() * 7 / 8, back.height() / 2);
            QVERIFY2(qRed(left) > 200 && qBlue(left) < 60, qPrintable(QString::number(left, 16)));
            QVERIFY2(qBlue(right) > 200 && qRed(right) < 60, qPrintable(QString::number(right, 16)));
        }
    }

    // The stored forms of before stay: a JPEG as the decoder's bitmap, a small BMP byte for byte.
    void storedFormsUnchanged() {
        QString why;
        // A small JPEG must give the same bitmap as jpegToBmp on the same bytes; why receives that
        // call's error text.
        QCOMPARE(image::pictureFromBytes(smallJpeg(), "x.JPG").bmp, image::jpegToBmp(smallJpeg(), &why));
        QImage green(7, 4, QImage::Format_RGB32);
        green.fill(Qt::green);
        // Qt's own 7 x 4 BMP is under the size limit, so it must come back exactly as it was read.
        const QByteArray file = encoded(green, "BMP");
        QCOMPARE(image::pictureFromBytes(file, "x.bmp").bmp, file);
    }

    void largePictureIsToldAbout() {
        const image::Picture p = image::pictureFromBytes(encoded(halves(6000, 4000), "JPG", 80), "big.jpg");
        QVERIFY(p.scaled());
        QCOMPARE(p.original, QSize(6000, 4000));
        // 2400 x 1600 x 3 bytes and the header, where the whole picture would be 72 MB.
        QCOMPARE(p.bmp.size(), 54 + 2400 * 3 * 1600);
        QCOMPARE(image::scaledNotice(p),
                 QString("图片为 6000×4000 像素，已按比例缩小为 2400×1600 像素后保存。"));
    }

    // Transparent parts of a PNG come out white, not black.
    void transparencyOnWhite() {
        QImage img(2, 1, QImage::Format_ARGB32);
        // A fully transparent black pixel must come out as white, showing that alpha is laid over
        // white before storing.
        img.setPixel(0, 0, qRgba(0, 0, 0, 0));
        img.setPixel(1, 0, qRgba(255, 0, 0, 255));
        const QImage back = storedImage(image::pictureFromBytes(encoded(img, "PNG"), "t.png").bmp);
        QCOMPARE(back.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(back.pixel(1, 0), qRgb(255, 0, 0));
    }

    void unreadableFileSaysWhy() {
        // A path that cannot be opened gives a failed Picture whose error starts with the open
        // message and the path.
        const image::Picture p = image::readPicture("/nonexistent/folder/photo.jpg");
        QVERIFY(!p.ok());
        QVERIFY2(p.error.startsWith("无法打开图片文件 /nonexistent/folder/photo.jpg"), qPrintable(p.error));
    }
};

QTEST_MAIN(TestPicture)
#include "tst_picture.moc"
