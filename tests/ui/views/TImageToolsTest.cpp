// The image tools: format recognition on byte arrays, loading (TIFF through Qt's plugins) and
// thumbnails, the disabled and hot formulas on 8-, 24- and 32-bit images, composites and their
// errors, and command icons from resources with their fall-back order.
#include "ui/views/TImageTools.h"

#include "datasets/TDLMemDataSet.h"
#include "foundation/ECustomException.h"
#include "ui/views/TQeltImage.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;

namespace {

QByteArray Encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage Filled(int w, int h, QColor colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(w, h, format);
    image.fill(colour);
    return image;
}

// Gives the message of a raised ECustomException, or an empty string when the call succeeds. Other
// exception types pass through and fail the test.
QString ErrorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const ECustomException &error) {
        return error.Message();
    }
    return QString();
}

} // namespace

Q_DECLARE_METATYPE(Tallowin::TImageFormat)

class TImageToolsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Registers the icon resources explicitly, which is needed when they are linked in from a
    // static library, and does so before an icon is looked up.
    void initTestCase() { Q_INIT_RESOURCE(grid_icons); }

    void RecognisesFormatsByTheirFirstBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TImageFormat>("format");
        QTest::addColumn<qint64>("offset");
        const QByteArray png = QByteArray::fromHex("89504E470D0A1A0A") + QByteArray(8, 'x');
        // Twenty bytes suffice for the check: the two letters at the start and the header size at
        // byte 14. The row with 108 differs in this one byte and is not recognised.
        QByteArray bmp20(20, '\0');
        bmp20[0] = 'B';
        bmp20[1] = 'M';
        bmp20[14] = 40;
        QByteArray bmp108 = bmp20;
        bmp108[14] = char(108);
        QTest::newRow("JPEG") << QByteArray::fromHex("FFD8FFE0") << TImageFormat::ifJPG << qint64(0);
        QTest::newRow("only FF D8 FF") << QByteArray::fromHex("FFD8FF") << TImageFormat::ifUnknown << qint64(0);
        QTest::newRow("PNG") << png << TImageFormat::ifPNG << qint64(0);
        // The offset tells where the signature starts, here behind 8 foreign bytes. Where nothing
        // is recognised it is 0.
        QTest::newRow("PNG behind 8 bytes") << QByteArray("12345678") + png << TImageFormat::ifPNG << qint64(8);
        QTest::newRow("gif89a lower case") << QByteArray("gif89a....") << TImageFormat::ifGIF << qint64(0);
        // The length is passed because the literal contains a zero byte, at which the constructor
        // would otherwise stop.
        QTest::newRow("TIFF little-endian") << QByteArray("II*\0abcdef", 10) << TImageFormat::ifTIFF << qint64(0);
        QTest::newRow("TIFF big-endian") << QByteArray("MM\0*abcdef", 10) << TImageFormat::ifTIFF << qint64(0);
        QTest::newRow("BMP header 40") << bmp20 << TImageFormat::ifBMP << qint64(0);
        QTest::newRow("BMP header 108") << bmp108 << TImageFormat::ifUnknown << qint64(0);
        QTest::newRow("ICO") << QByteArray::fromHex("00000100010010") << TImageFormat::ifICO << qint64(0);
        QTest::newRow("ICO without images")
            << QByteArray::fromHex("0000010000001010") << TImageFormat::ifUnknown << qint64(0);
        QTest::newRow("signature beyond 128 bytes")
            << QByteArray(130, 'z') + png << TImageFormat::ifUnknown << qint64(0);
        QTest::newRow("empty") << QByteArray() << TImageFormat::ifUnknown << qint64(0);
    }
    void RecognisesFormatsByTheirFirstBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(TImageFormat, format);
        QFETCH(qint64, offset);
        // Starts at -1, so that the 0 expected for unknown data must have been written by the
        // call.
        qint64 found = -1;
        QCOMPARE(TImageTools::GetImageFormat(bytes, found), format);
        QCOMPARE(found, offset);
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        QCOMPARE(ImageTools().GetImageFormat(stream), format);
    }

    void LoadsPicturesAndEmptiesThemOnBadData()
    {
        const QByteArray png = Encoded(Filled(5, 3, Qt::red), "PNG");
        TPicture picture;
        // The 8 bytes in front are dropped: Data holds the PNG alone, from its signature on.
        TImageTools::LoadPictureFromBytes(picture, QByteArray("headerXX") + png);
        QCOMPARE(picture.Format, TImageFormat::ifPNG);
        QCOMPARE(picture.Image.size(), QSize(5, 3));
        QCOMPARE(picture.Data, png);
        // Twelve bytes keep the signature but not a whole image, so there is nothing complete to
        // decode. The picture from the previous load must not remain.
        TImageTools::LoadPictureFromBytes(picture, png.left(12));
        QVERIFY(picture.IsEmpty());
        TQeltImage image;
        ImageTools().LoadImageFromBytes(image, png);
        QVERIFY(image.HasGraphic());
        ImageTools().LoadImageFromBytes(image, QByteArray("not an image at all"));
        QVERIFY(!image.HasGraphic());
        QByteArray saved("left over");
        ImageTools().SaveImageToBytes(image, saved);
        QVERIFY(saved.isEmpty());
    }

    void ShowsTIFFButDoesNotCountItSupported()
    {
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("picture.tif"));
        // Needs Qt's TIFF plugin; without it the file cannot be written and the test fails here.
        QVERIFY(Filled(7, 4, Qt::blue).save(fileName, "TIFF"));
        TImageTools tools;
        QCOMPARE(tools.GetImageFormat(fileName), TImageFormat::ifTIFF);
        // Being recognised and loadable is not enough to count as supported, and thumbnails of
        // TIFF data are refused as well.
        QVERIFY(!tools.IsSupportedImage(fileName));
        TPicture picture;
        tools.LoadPictureFromFile(picture, fileName);
        QCOMPARE(picture.Image.size(), QSize(7, 4));
        QVERIFY(tools.LoadBitmap(folder.filePath(QStringLiteral("missing.png"))).isNull());
        QVERIFY(!ErrorOf([&] { tools.GetImageFormat(folder.filePath(QStringLiteral("missing.png"))); }).isEmpty());
    }

    void MakesThumbnailsOnlyOfLargeSupportedImages_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<bool>("made");
        QTest::addColumn<QSize>("size");
        // The longer side becomes 200 and the other follows: 480 * 200 / 640 = 150. The 640 x 100
        // image is refused although it is wide, so one short side is enough to rule an image out.
        QTest::newRow("640 x 480 JPEG") << Encoded(Filled(640, 480, Qt::green), "JPEG") << true << QSize(200, 150);
        QTest::newRow("480 x 640 PNG") << Encoded(Filled(480, 640, Qt::green), "PNG") << true << QSize(150, 200);
        QTest::newRow("square") << Encoded(Filled(300, 300, Qt::green), "PNG") << true << QSize(200, 200);
        QTest::newRow("640 x 100") << Encoded(Filled(640, 100, Qt::green), "PNG") << false << QSize();
        QTest::newRow("TIFF") << Encoded(Filled(640, 480, Qt::green), "TIFF") << false << QSize();
        QTest::newRow("no image") << QByteArray(1000, 'q') << false << QSize();
    }
    void MakesThumbnailsOnlyOfLargeSupportedImages()
    {
        QFETCH(QByteArray, source);
        QFETCH(bool, made);
        QFETCH(QSize, size);
        // The filler shows that a refused source leaves the destination untouched.
        QByteArray dest("unchanged");
        QCOMPARE(ImageTools().MakeThumbnail(source, dest), made);
        if (!made) {
            QCOMPARE(dest, QByteArray("unchanged"));
            return;
        }
        QCOMPARE(TImageTools::GetImageFormat(dest), TImageFormat::ifBMP);
        QCOMPARE(QImage::fromData(dest, "BMP").size(), size);
    }

    void CreatesThumbnailsFittedAndCentred()
    {
        QImage dest;
        // A small image is centred without being enlarged: (20 - 10) / 2 = 5 and (20 - 6) / 2 = 7.
        TImageTools::CreateThumbnail(Filled(10, 6, Qt::red), dest, 20, 20, Qt::white);
        QCOMPARE(dest.size(), QSize(20, 20));
        QCOMPARE(dest.pixelColor(5, 7), QColor(Qt::red));   // drawn at (5, 7)
        QCOMPARE(dest.pixelColor(4, 7), QColor(Qt::white)); // left of it
        // 100 x 50 shrinks to 20 x 10 and starts at (20 - 10) / 2 = 5, so row 4 is still
        // background.
        TImageTools::CreateThumbnail(Filled(100, 50, Qt::red), dest, 20, 20, Qt::white);
        QCOMPARE(dest.pixelColor(10, 4), QColor(Qt::white)); // 20 x 10 centred vertically
        QCOMPARE(dest.pixelColor(10, 6), QColor(Qt::red));
        // The target size is checked before the source matters: the image is null in both calls,
        // yet the message is about the width or the height.
        QCOMPARE(ErrorOf([&] { TImageTools::CreateThumbnail(QImage(), dest, 0, 5, Qt::white); }),
                 QStringLiteral("Cannot create thumbnail: invalid width"));
        QCOMPARE(ErrorOf([&] { TImageTools::CreateThumbnail(QImage(), dest, 5, 0, Qt::white); }),
                 QStringLiteral("Cannot create thumbnail: invalid height"));
    }

    void DisabledAndHotLooksFollowTheFormulas()
    {
        // 24-bit: the magenta bottom-left pixel makes magenta transparent.
        QImage glyph(2, 2, QImage::Format_RGB888);
        glyph.setPixel(0, 1, qRgb(255, 0, 255));
        glyph.setPixel(0, 0, qRgb(10, 20, 30));
        glyph.setPixel(1, 0, qRgb(200, 129, 255));
        glyph.setPixel(1, 1, qRgb(255, 0, 255));
        QImage disabled;
        ImageTools().MakeDisabled(glyph, disabled);
        QCOMPARE(disabled.pixel(0, 1), qRgb(255, 0, 255));
        QCOMPARE(disabled.pixel(1, 1), qRgb(255, 0, 255));
        QCOMPARE(disabled.pixel(0, 0), qRgb(79, 79, 79)); // (60 + 255) / 4 = 78.75
        QImage hot;
        ImageTools().MakeHot(glyph, hot);
        QCOMPARE(hot.pixel(0, 0), qRgb(0, 0, 0));
        // The expected values fit a channel's distance from 255 growing by a third, with 0 as the
        // limit: 200 gives 255 - 55 * 4 / 3 = 181.7, so 182, and 129 gives 87. The dark pixel
        // above falls below 0 and ends there.
        QCOMPARE(hot.pixel(1, 0), qRgb(182, 87, 255));
        QCOMPARE(hot.pixel(0, 1), qRgb(255, 0, 255));

        // 32-bit premultiplied ARGB.
        QImage argb(1, 2, QImage::Format_ARGB32_Premultiplied);
        // The pixels are written and read as raw words, so that the comparison sees the stored
        // premultiplied values.
        auto *line0 = reinterpret_cast<QRgb *>(argb.scanLine(0));
        auto *line1 = reinterpret_cast<QRgb *>(argb.scanLine(1));
        line0[0] = qRgba(100, 50, 0, 255);
        line1[0] = qRgba(128, 200, 60, 200);
        ImageTools().MakeDisabled(argb, disabled);
        QCOMPARE(reinterpret_cast<const QRgb *>(disabled.constScanLine(0))[0], qRgba(152, 152, 152, 255)); // 152.5
        // The mean of the channels is averaged with 255 and then scaled by alpha: 388 / 3 = 129.3,
        // (129.3 + 255) / 2 = 192.2, times 200 / 255 is 150.7, so 151. For the opaque pixel above,
        // the half in 152.5 goes to the even 152.
        QCOMPARE(reinterpret_cast<const QRgb *>(disabled.constScanLine(1))[0], qRgba(151, 151, 151, 200));
        ImageTools().MakeHot(argb, argb); // in place
        QCOMPARE(reinterpret_cast<const QRgb *>(argb.constScanLine(0))[0], qRgba(75, 38, 0, 255));
        // In 32 bits, values up to 128 fit a factor of 3/4: 100 gives 75 and 60 gives 45. The
        // higher 200 fits 5/4 of the value minus 64, which is 186. Alpha stays as it is.
        QCOMPARE(reinterpret_cast<const QRgb *>(argb.constScanLine(1))[0], qRgba(96, 186, 45, 200));

        // 8-bit: the colour table changes, the transparent entry stays.
        QImage indexed(2, 1, QImage::Format_Indexed8);
        // The lower left pixel uses entry 0, which makes magenta the transparent colour in this
        // image too.
        indexed.setColorTable({qRgb(255, 0, 255), qRgb(40, 40, 40)});
        indexed.setPixel(0, 0, 0);
        indexed.setPixel(1, 0, 1);
        ImageTools().MakeDisabled(indexed, disabled);
        QCOMPARE(disabled.pixel(0, 0), qRgb(255, 0, 255));
        QCOMPARE(disabled.pixel(1, 0), qRgb(94, 94, 94)); // (120 + 255) / 4 = 93.75
    }

    void CompositesCheckTheirSizes()
    {
        const QImage a = Filled(4, 4, Qt::red, QImage::Format_ARGB32_Premultiplied);
        const QImage b = Filled(3, 5, Qt::blue, QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(ErrorOf([&] { TImageTools::CombineImages(a, b); }), QStringLiteral("Image heights differ"));
        // A null image has no height to compare, so the result simply has the size of the other
        // one.
        QCOMPARE(TImageTools::CombineImages(a, QImage()).size(), QSize(4, 4));
        QVERIFY(TImageTools::CombineImages(QImage(), QImage()).isNull());
        TImageTools tools;
        QCOMPARE(tools.SimpleToCompositeImage(a).size(), QSize(12, 4));
        QImage dest;
        QCOMPARE(ErrorOf([&] { TImageTools::OverlayImages(a, b, dest); }), QStringLiteral("Image sizes differ"));
        // The overlay has no alpha channel. Its magenta pixels let the base show through, so (0,
        // 0) stays red and only the green pixel covers.
        QImage overlay = Filled(4, 4, QColor(255, 0, 255));
        overlay.setPixel(1, 1, qRgb(0, 255, 0));
        TImageTools::OverlayImages(a, overlay, dest);
        QCOMPARE(dest.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(dest.pixelColor(1, 1), QColor(Qt::green));
    }

    void FindsEqualAndNearlyEqualImages()
    {
        TImageList list;
        list.Add(Filled(16, 16, Qt::red));
        QImage nearly = Filled(16, 16, Qt::blue);
        list.Add(nearly);
        // QImage shares its data until it is written to, so this change does not reach the blue
        // image already added to the list.
        nearly.setPixel(3, 3, qRgb(1, 2, 3)); // 255 of 256 pixels equal: 99 %
        QCOMPARE(TImageTools::FindImageIndex(&list, Filled(16, 16, Qt::red)), 0);
        QCOMPARE(TImageTools::FindImageIndex(&list, nearly), 1);
        QCOMPARE(TImageTools::FindImageIndex(&list, Filled(16, 16, Qt::yellow)), -1);
        QCOMPARE(TImageTools::FindImageIndex(&list, Filled(8, 8, Qt::red)), -1);
        QCOMPARE(TImageTools::FindImageIndex(nullptr, nearly), -1);
    }

    void IconsFallBackInTheirOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("own sized hot, suffix in upper case")
            << "PNGsave" << int(TImageType::itHot) << QColor(0, 200, 0);
        // Without a ready hot icon the normal one goes through the hot formula; 186 is what that
        // gives for a channel of 200 in a 32-bit image.
        QTest::newRow("sized, made hot") << "pngOPEN" << int(TImageType::itHot) << QColor(0, 0, 186);
        QTest::newRow("unsized hot") << "PNGclose" << int(TImageType::itHot) << QColor(10, 20, 30);
        QTest::newRow("unsized, made disabled") << "PNGplain" << int(TImageType::itDisabled) << QColor(202, 202, 202);
        QTest::newRow("sized normal") << "PNGsave" << int(TImageType::itNormal) << QColor(200, 0, 0);
    }
    void IconsFallBackInTheirOrder()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(QColor, colour);
        TImageList list;
        list.Width = list.Height = 24;
        const int index = ImageTools().AddImageToImageList(list, name, static_cast<TImageType>(type));
        QCOMPARE(index, 0);
        QCOMPARE(list.Images[0].pixelColor(1, 1), colour);
    }

    void MissingIconsAndWrongFieldsRaise()
    {
        TImageList list;
        // An empty name counts as no icon and gives -1, whereas a name that is not found raises.
        QCOMPARE(ImageTools().AddImageToImageList(list, QString(), TImageType::itNormal), -1);
        QCOMPARE(ErrorOf([&] { ImageTools().AddImageToImageList(list, QStringLiteral("PNGnone"), TImageType::itHot); }),
                 QStringLiteral("Image not found: PNGnone"));
        TDLMemDataSet ds;
        ds.AddField(QStringLiteral("NAME"), TFieldType::ftWideString, 20);
        ds.Open();
        ds.AppendRecord({QStringLiteral("x")});
        TQeltImage image;
        QCOMPARE(ErrorOf([&] { ImageTools().LoadImageFromBlobField(image, ds.Field(0)); }),
                 QStringLiteral("Not a blob field"));
    }

    void ResizesTheImageControlByFitMode()
    {
        QWidget parent;
        parent.resize(300, 300);
        TQeltImage image(&parent);
        TImageTools::ResizeImage(image, QRect(0, 0, 100, 100), TImageFitMode::imFitWindow);
        QCOMPARE(image.geometry(), QRect(0, 0, 0, 0)); // no picture
        ImageTools().LoadImageFromBytes(image, Encoded(Filled(200, 100, Qt::red), "PNG"));
        TImageTools::ResizeImage(image, QRect(0, 0, 100, 100), TImageFitMode::imFitWindow);
        // Scaled by 100 / 200 to 100 x 50 and centred: (100 - 50) / 2 = 25. In the next case the
        // height of 40 is the limit, which gives 80 x 40, 10 from the left.
        QCOMPARE(image.geometry(), QRect(0, 25, 100, 50));
        TImageTools::ResizeImage(image, QRect(0, 0, 100, 40), TImageFitMode::imFitWindow);
        QCOMPARE(image.geometry(), QRect(10, 0, 80, 40));
        TImageTools::ResizeImage(image, QRect(0, 0, 100, 40), TImageFitMode::imFitWidth);
        // Only the width counts now, so the picture, 50 high, stands out of the 40 high area at
        // the top and bottom: (40 - 50) / 2 = -5.
        QCOMPARE(image.geometry(), QRect(0, -5, 100, 50));
        TImageTools::ResizeImage(image, QRect(), TImageFitMode::imNormal);
        // The rectangle is empty in these last two cases and plays no part. One mode takes the
        // size of the picture, the other the whole area of the parent, 300 x 300.
        QCOMPARE(image.geometry(), QRect(0, 0, 200, 100));
        TImageTools::ResizeImage(image, QRect(), TImageFitMode::imStretch);
        QCOMPARE(image.geometry(), parent.rect());
    }

    void ScreenGrabsNeedX11()
    {
        // The image has a size beforehand, so the null check shows that a refused grab empties it.
        QImage shot(3, 3, QImage::Format_RGB32);
        QCOMPARE(TImageTools::ScreenShot(false, shot), false); // the offscreen platform refuses
        QVERIFY(shot.isNull());
    }
};

QTEST_MAIN(TImageToolsTest)
#include "TImageToolsTest.moc"
