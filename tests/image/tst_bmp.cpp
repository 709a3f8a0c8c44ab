#include "platform/image/bmp.h"

#include "image/fixtures.h"

#include <QtTest>

namespace {

QByteArray bytesOf(const unsigned char* data, unsigned int size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

quint32 le32(const QByteArray& b, int at) {
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b.at(at + i));
    return v;
}

quint16 le16(const QByteArray& b, int at) {
    return static_cast<quint16>(static_cast<unsigned char>(b.at(at)) |
                                (static_cast<unsigned char>(b.at(at + 1)) << 8));
}

} // namespace

class TestBmp : public QObject {
    Q_OBJECT
  private slots:
    void decodesToBmp_data();
    void decodesToBmp();
    void damagedInputIsAnError_data();
    void damagedInputIsAnError();
    void forgedSizeRefusedFromTheHeader();
    void cutProgressiveIsAnError();
    void recognisesBmp();
};

void TestBmp::decodesToBmp_data() {
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<int>>("bgr"); // expected colour of every pixel
    QTest::newRow("rgb, odd width padded")
        << bytesOf(fx_rgb_jpg, fx_rgb_jpg_len) << 5 << 3 << QList<int>{0, 0, 255};
    QTest::newRow("grayscale") << bytesOf(fx_gray_jpg, fx_gray_jpg_len) << 4 << 2
                               << QList<int>{128, 128, 128};
    QTest::newRow("adobe cmyk") << bytesOf(fx_cmyk_jpg, fx_cmyk_jpg_len) << 3 << 2 << QList<int>{255, 0, 0};
}

void TestBmp::decodesToBmp() {
    QFETCH(QByteArray, jpeg);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QList<int>, bgr);
    QString error;
    const QByteArray bmp = image::jpegToBmp(jpeg, &error);
    QVERIFY2(!bmp.isEmpty(), qPrintable(error));
    QVERIFY(image::isBmp(bmp));

    const int stride = (width * 3 + 3) / 4 * 4;
    QCOMPARE(le32(bmp, 2), quint32(bmp.size()));
    QCOMPARE(le32(bmp, 10), 54u);
    QCOMPARE(le32(bmp, 14), 40u);
    QCOMPARE(int(le32(bmp, 18)), width);
    QCOMPARE(int(le32(bmp, 22)), height); // positive height: rows run bottom-up
    QCOMPARE(le16(bmp, 26), quint16(1));
    QCOMPARE(le16(bmp, 28), quint16(24));
    QCOMPARE(le32(bmp, 30), 0u);
    QCOMPARE(bmp.size(), 54 + stride * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                const int value = static_cast<unsigned char>(bmp.at(54 + y * stride + x * 3 + c));
                QVERIFY2(qAbs(value - bgr[c]) <= 8,
                         qPrintable(
                             QStringLiteral("pixel %1,%2 channel %3 = %4").arg(x).arg(y).arg(c).arg(value)));
            }
        for (int pad = width * 3; pad < stride; ++pad)
            QCOMPARE(bmp.at(54 + y * stride + pad), '\0');
    }
}

void TestBmp::damagedInputIsAnError_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = bytesOf(fx_rgb_jpg, fx_rgb_jpg_len);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a picture") << QByteArray("hello, this is text");
    QTest::newRow("only the start marker") << good.left(3);
    QTest::newRow("cut in the header") << good.left(40);
    QTest::newRow("cut in the scan data") << good.left(good.size() - 20);
    QByteArray noFrame = good;
    const qsizetype sof = noFrame.indexOf(QByteArray("\xFF\xC0", 2));
    QVERIFY(sof > 0);
    noFrame[sof + 1] = char(0xCF); // a frame type libjpeg does not decode (lossless arithmetic)
    QTest::newRow("unsupported frame") << noFrame;
    QByteArray huge = good;
    huge[sof + 5] = char(0xFF); // height 65535 and width 65535: refused before allocating
    huge[sof + 6] = char(0xFF);
    huge[sof + 7] = char(0xFF);
    huge[sof + 8] = char(0xFF);
    QTest::newRow("forged size") << huge;
}

void TestBmp::damagedInputIsAnError() {
    QFETCH(QByteArray, bytes);
    QString error;
    const QByteArray bmp = image::jpegToBmp(bytes, &error);
    QVERIFY(bmp.isEmpty());
    QVERIFY(!error.isEmpty());
    QVERIFY(!image::jpegToBmp(bytes, nullptr).size()); // no error text wanted: still no crash
}

static QByteArray progressiveJpeg() {
    QFile f(qEnvironmentVariable("HR_SOURCE_DIR") +
            QStringLiteral("/tests/fuzz/seeds/jpeg/rgb-progressive.jpg"));
    if (!f.open(QIODevice::ReadOnly)) qFatal("progressive JPEG seed missing: %s", qPrintable(f.fileName()));
    return f.readAll();
}

// A progressive image keeps every coefficient of the picture: libjpeg asks for that memory when
// decoding starts, so a forged size has to be refused from the header alone.
void TestBmp::forgedSizeRefusedFromTheHeader() {
    // 6000 x 6000 is 36 million pixels: more than Qt reads back into its 128 MB of 32-bit pixels, so
    // the program could store such a photo but never show it again.
    for (const int side : {61680, 6000})
        for (const bool progressive : {false, true}) {
            QByteArray bytes = progressive ? progressiveJpeg() : bytesOf(fx_rgb_jpg, fx_rgb_jpg_len);
            const qsizetype sof = bytes.indexOf(QByteArray(progressive ? "\xFF\xC2" : "\xFF\xC0", 2));
            QVERIFY(sof > 0);
            for (int at : {5, 7}) {
                bytes[sof + at] = char(side >> 8);
                bytes[sof + at + 1] = char(side & 0xFF);
            }
            // The same file cut right after its scan header: refused as too large rather than as cut
            // short, so the size was judged before any picture data was read.
            const qsizetype sos = bytes.indexOf(QByteArray("\xFF\xDA", 2), sof);
            QVERIFY(sos > sof);
            const int sosLength = (static_cast<unsigned char>(bytes.at(sos + 2)) << 8) |
                                  static_cast<unsigned char>(bytes.at(sos + 3));
            for (const QByteArray& input : {bytes, bytes.left(sos + 2 + sosLength)}) {
                QString error;
                QVERIFY(image::jpegToBmp(input, &error).isEmpty());
                QVERIFY2(error.contains(QStringLiteral("图片太大（%1×%1 像素）").arg(side)),
                         qPrintable(error));
            }
        }
}

// Every cut of a progressive picture short of its end marker is a damaged file, not a grey picture.
void TestBmp::cutProgressiveIsAnError() {
    const QByteArray whole = progressiveJpeg();
    QString error;
    QVERIFY(!image::jpegToBmp(whole, &error).isEmpty());
    for (qsizetype n = 0; n < whole.size() - 2; ++n) {
        error.clear();
        const QByteArray bmp = image::jpegToBmp(whole.left(n), &error);
        QVERIFY2(bmp.isEmpty(),
                 qPrintable(QStringLiteral("cut at %1 of %2 decoded").arg(n).arg(whole.size())));
        QVERIFY(!error.isEmpty());
    }
}

void TestBmp::recognisesBmp() {
    const QByteArray bmp = image::jpegToBmp(bytesOf(fx_gray_jpg, fx_gray_jpg_len), nullptr);
    QVERIFY(image::isBmp(bmp));
    QVERIFY(!image::isBmp(bytesOf(fx_gray_jpg, fx_gray_jpg_len)));
    QVERIFY(!image::isBmp(bmp.left(20)));
    QVERIFY(!image::isBmp(QByteArray("BM") + QByteArray(30, '\0')));
    QVERIFY(image::isJpeg(bytesOf(fx_gray_jpg, fx_gray_jpg_len)));
    QVERIFY(!image::isJpeg(bmp));
}

QTEST_GUILESS_MAIN(TestBmp)
#include "tst_bmp.moc"
