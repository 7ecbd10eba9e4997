/*
 * Recognises image formats by their leading bytes, loads and saves pictures, and derives glyph
 * variants, thumbnails and image strips. Loading from a file, a field or a byte array runs through
 * LoadPictureFromBytes, which finds the format and the start of the image data, decodes it and
 * keeps the encoded bytes next to the decoded image. Saving an image writes those kept bytes and
 * does not encode again. Glyphs come from the compiled-in resources, and a missing disabled or hot
 * look is computed from the normal one.
 */
#include "ui/views/TImageTools.h"

#include "foundation/ECustomException.h"
#include "foundation/TallowinAssert.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "platform/dataaccess/TMemoryStream.h"
#include "ui/views/TQeltImage.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace Tallowin {

namespace {

// Fully opaque, so a pixel needs its alpha forced to 0xFF before it is compared with this value.
constexpr QRgb Magenta = 0xFFFF00FF;
// The length in pixels that MakeThumbnail gives the longer side.
constexpr int ThumbnailSize = 200;

// Rounds to the nearest integer, halves to even.
int Nearest(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

quint16 Le16(const QByteArray &data, qint64 at)
{
    // The casts to quint8 matter: char may be signed, and a byte of 0x80 or more would otherwise
    // spread its sign over the upper bits. The caller must make sure that at + 1 lies within the
    // data.
    return static_cast<quint16>(static_cast<quint8>(data[at]) | (static_cast<quint8>(data[at + 1]) << 8));
}

quint16 Be16(const QByteArray &data, qint64 at)
{
    return static_cast<quint16>((static_cast<quint8>(data[at]) << 8) | static_cast<quint8>(data[at + 1]));
}

quint32 Le32(const QByteArray &data, qint64 at)
{
    // The lower half comes first: the bytes 28 00 00 00 give 40.
    return quint32(Le16(data, at)) | (quint32(Le16(data, at + 2)) << 16);
}

// The first matching format at offset p; each test needs the data longer than p plus what it reads.
TImageFormat FormatAt(const QByteArray &data, qint64 p)
{
    const qint64 size = data.size();
    // Strictly longer, so data that ends right after a signature is not recognised: a blob of just
    // the three JPEG bytes stays unknown.
    const auto longer = [&](qint64 count) { return size > p + count; };
    if (longer(3) && data.mid(p, 3) == QByteArray::fromHex("FFD8FF"))
        return TImageFormat::ifJPG;
    if (longer(8) && data.mid(p, 8) == QByteArray::fromHex("89504E470D0A1A0A"))
        return TImageFormat::ifPNG;
    if (longer(6)) {
        // Upper-casing a copy makes the test accept the signature in either case.
        const QByteArray gif = data.mid(p, 6).toUpper();
        if (gif == "GIF87A" || gif == "GIF89A")
            return TImageFormat::ifGIF;
    }
    // The two letters tell the byte order, and the 42 behind them has to be read in that same
    // order.
    if (longer(8) &&
        ((data.mid(p, 2) == "II" && Le16(data, p + 2) == 42) || (data.mid(p, 2) == "MM" && Be16(data, p + 2) == 42)))
        return TImageFormat::ifTIFF;
    if (longer(18) && data.mid(p, 2) == "BM") {
        // The letters BM alone would be weak evidence, so the header size at byte 14 must also be
        // 40 or 12. A bitmap with another header size counts as unknown.
        const quint32 header = Le32(data, p + 14);
        if (header == 40 || header == 12)
            return TImageFormat::ifBMP;
    }
    // An icon has no signature, only small numbers, so this loosest test comes last. The bytes 00
    // 00 01 00 02 00, with more behind them, pass as an icon file with two entries.
    if (longer(6) && Le16(data, p) == 0 && Le16(data, p + 2) <= 1 && Le16(data, p + 4) >= 1 && Le16(data, p + 4) <= 255)
        return TImageFormat::ifICO;
    return TImageFormat::ifUnknown;
}

const char *ReaderFormat(TImageFormat format)
{
    // TIFF has a reader name although IsSupportedFormat rejects it, so LoadPictureFromBytes tries
    // to decode a TIFF while MakeThumbnail refuses it. Null means that there is nothing to decode
    // with.
    switch (format) {
    case TImageFormat::ifJPG:
        return "JPEG";
    case TImageFormat::ifPNG:
        return "PNG";
    case TImageFormat::ifGIF:
        return "GIF";
    case TImageFormat::ifTIFF:
        return "TIFF";
    case TImageFormat::ifBMP:
        return "BMP";
    case TImageFormat::ifICO:
        return "ICO";
    default:
        return nullptr;
    }
}

bool IsBlobField(const TField *field)
{
    return field && field->IsBlob();
}

QByteArray ReadBlob(TField *field)
{
    TALLOWIN_ASSERT(field != nullptr, return QByteArray());
    std::unique_ptr<TMemoryStream> stream = field->DataSet()->CreateBlobStream(field, TBlobStreamMode::bmRead);
    // A dataset that gives no stream for the field is served through the field's own bytes.
    return stream ? stream->Bytes() : field->AsBytes();
}

QByteArray ReadFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ECustomException(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    return file.readAll();
}

// The icons compiled in, by their file name without extension in lower case.
const QHash<QString, QString> &ResourceIndex()
{
    // Built on the first call and kept, since compiled-in resources do not change while the
    // program runs.
    static const QHash<QString, QString> index = [] {
        QHash<QString, QString> result;
        QDirIterator it(QStringLiteral(":/icons"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            // Subfolders are not part of the key, so of two files with the same base name the one
            // met later replaces the other.
            result.insert(it.fileInfo().completeBaseName().toLower(), it.filePath());
        }
        return result;
    }();
    return index;
}

bool IsSupportedGlyphFormat(const QImage &image)
{
    // MakeDisabled and MakeHot handle these layouts and assert on others, so callers convert
    // first.
    return image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_RGB888 ||
           image.format() == QImage::Format_BGR888 || image.format() == QImage::Format_ARGB32_Premultiplied;
}

// Applies a colour change to every pixel of an 8- or 24-bit image other than the transparent colour.
template <class F> void MapOpaqueColours(const QImage &source, QImage &dest, F change)
{
    const QRgb transparent = TImageTools::TransparentColor(source);
    // Working on a copy and assigning dest last allows source and dest to be the same image.
    QImage result = source.copy();
    if (result.format() == QImage::Format_Indexed8) {
        // For a palette image it is enough to change the colour table; the pixels keep their
        // indexes. Entries may lack full alpha, hence the mask in the comparison.
        QList<QRgb> table = result.colorTable();
        for (QRgb &entry : table) {
            if ((entry | 0xFF000000) != transparent)
                entry = change(entry);
        }
        result.setColorTable(table);
    } else {
        for (int y = 0; y < result.height(); ++y) {
            for (int x = 0; x < result.width(); ++x) {
                const QRgb pixel = result.pixel(x, y);
                if (pixel != transparent)
                    result.setPixel(x, y, change(pixel));
            }
        }
    }
    dest = result;
}

} // namespace

QRgb TImageTools::TransparentColor(const QImage &image)
{
    // An empty image has no corner to read, so it gets the default colour.
    if (IsEmpty(image))
        return Magenta;
    const QRgb topLeft = image.pixel(0, 0) | 0xFF000000;
    const QRgb bottomLeft = image.pixel(0, image.height() - 1) | 0xFF000000;
    // Magenta in either left corner wins; otherwise the bottom-left colour is taken. White at the
    // top and grey at the bottom give grey.
    return topLeft == Magenta || bottomLeft == Magenta ? Magenta : bottomLeft;
}

void TImageTools::MakeDisabled(const QImage &source, QImage &dest)
{
    TALLOWIN_ASSERT(IsSupportedGlyphFormat(source), return );
    if (source.format() == QImage::Format_ARGB32_Premultiplied) {
        QImage result = source.copy();
        for (int y = 0; y < result.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
            for (int x = 0; x < result.width(); ++x) {
                const QRgb p = line[x];
                const int a = qAlpha(p);
                // Averages the pixel's grey with white and scales by alpha; opaque red gives 255 *
                // 1020 / 1530 = 170. The sum is at most 765, so the result never exceeds a, as a
                // premultiplied pixel requires.
                const int g = Nearest(a * double(qRed(p) + qGreen(p) + qBlue(p) + 765) / 1530.0);
                line[x] = qRgba(g, g, g, a);
            }
        }
        dest = result;
        return;
    }
    MapOpaqueColours(source, dest, [](QRgb p) {
        // Averages the three channels with a fourth value of 255, which lightens the grey: black
        // becomes 64 and white stays 255.
        const int g = Nearest((qRed(p) + qGreen(p) + qBlue(p) + 255) / 4.0);
        return qRgb(g, g, g);
    });
}

void TImageTools::MakeHot(const QImage &source, QImage &dest)
{
    TALLOWIN_ASSERT(IsSupportedGlyphFormat(source), return );
    if (source.format() == QImage::Format_ARGB32_Premultiplied) {
        // Darkens the low and middle values and leaves the top nearly alone: 128 becomes 96, 254
        // and 255 stay. No value grows, so the channels remain within the alpha of a premultiplied
        // pixel.
        const auto channel = [](int c) { return c > 128 ? Nearest(c * 159.0 / 127.0 - 64) : Nearest(c * 3.0 / 4.0); };
        QImage result = source.copy();
        for (int y = 0; y < result.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
            for (int x = 0; x < result.width(); ++x) {
                const QRgb p = line[x];
                line[x] = qRgba(channel(qRed(p)), channel(qGreen(p)), channel(qBlue(p)), qAlpha(p));
            }
        }
        dest = result;
        return;
    }
    MapOpaqueColours(source, dest, [](QRgb p) {
        // Takes away a third of the distance to 255, in whole numbers: 200 loses 55 / 3 = 18 and
        // becomes 182. The clamp is needed for dark values, as 30 would give -45.
        const auto channel = [](int c) { return std::max(0, c - (255 - c) / 3); };
        return qRgb(channel(qRed(p)), channel(qGreen(p)), channel(qBlue(p)));
    });
}

TImageFormat TImageTools::GetImageFormat(const QByteArray &blob, qint64 &offset)
{
    // The furthest test needs more than 8 + 18 bytes, so 128 are plenty.
    const QByteArray head = blob.left(128);
    // The image may start at once or behind eight other bytes. Offset 0 is tried first and wins if
    // both would match.
    for (const qint64 p : {qint64(0), qint64(8)}) {
        const TImageFormat format = FormatAt(head, p);
        if (format != TImageFormat::ifUnknown) {
            offset = p;
            return format;
        }
    }
    offset = 0;
    return TImageFormat::ifUnknown;
}

TImageFormat TImageTools::GetImageFormat(const QByteArray &blob)
{
    qint64 offset = 0;
    return GetImageFormat(blob, offset);
}

TImageFormat TImageTools::GetImageFormat(QIODevice &stream, qint64 &offset)
{
    // The check always looks at the start of the stream. The stream's former position is not
    // restored.
    stream.seek(0);
    return GetImageFormat(stream.read(128), offset);
}

TImageFormat TImageTools::GetImageFormat(QIODevice &stream)
{
    qint64 offset = 0;
    return GetImageFormat(stream, offset);
}

TImageFormat TImageTools::GetImageFormat(TField *field, qint64 &offset)
{
    return GetImageFormat(ReadBlob(field), offset);
}

TImageFormat TImageTools::GetImageFormat(TField *field)
{
    qint64 offset = 0;
    return GetImageFormat(field, offset);
}

TImageFormat TImageTools::GetImageFormat(const TQeltImage &image)
{
    return GetImageFormat(image.Picture().Data);
}

TImageFormat TImageTools::GetImageFormat(const QString &fileName)
{
    return GetImageFormat(ReadFile(fileName));
}

bool TImageTools::IsSupportedFormat(TImageFormat format)
{
    return format == TImageFormat::ifJPG || format == TImageFormat::ifPNG || format == TImageFormat::ifGIF ||
           format == TImageFormat::ifBMP || format == TImageFormat::ifICO;
}

bool TImageTools::IsSupportedImage(TField *field)
{
    return IsSupportedFormat(GetImageFormat(field));
}

bool TImageTools::IsSupportedImage(const QString &fileName)
{
    return IsSupportedFormat(GetImageFormat(fileName));
}

void TImageTools::LoadPictureFromBytes(TPicture &picture, const QByteArray &bytes)
{
    // Cleared first, so unknown or undecodable bytes leave an empty picture and not the previous
    // one; no exception is thrown for them.
    picture.Clear();
    qint64 offset = 0;
    const TImageFormat format = GetImageFormat(bytes, offset);
    const char *reader = ReaderFormat(format);
    if (!reader)
        return;
    // Anything before the image data is cut off here, and Data keeps the cut form, so a later save
    // writes the image without that prefix.
    const QByteArray data = bytes.mid(offset);
    QImage image;
    if (!image.loadFromData(data, reader) || image.isNull())
        return;
    picture.Image = image;
    picture.Format = format;
    picture.Data = data;
}

void TImageTools::LoadPictureFromFile(TPicture &picture, const QString &fileName)
{
    LoadPictureFromBytes(picture, ReadFile(fileName));
}

void TImageTools::LoadPictureFromBlobField(TPicture &picture, TField *field)
{
    // A null field fails this test too and raises the same exception.
    if (!IsBlobField(field))
        throw ECustomException(QStringLiteral("Not a blob field"));
    LoadPictureFromBytes(picture, ReadBlob(field));
}

void TImageTools::LoadImageFromBlobField(TQeltImage &image, TField *field)
{
    TPicture picture;
    // Loaded into a local picture first, so an exception leaves the image as it was. Bytes that
    // cannot be decoded still replace it with an empty picture.
    LoadPictureFromBlobField(picture, field);
    image.SetPicture(picture);
}

void TImageTools::SaveImageToBlobField(TQeltImage &image, TField *field)
{
    if (!IsBlobField(field))
        throw ECustomException(QStringLiteral("Not a blob field"));
    // Without a graphic the field keeps its present content; it is not emptied.
    if (!image.HasGraphic())
        return;
    std::unique_ptr<TMemoryStream> stream = field->DataSet()->CreateBlobStream(field, TBlobStreamMode::bmWrite);
    if (!stream) {
        field->SetAsBytes(image.Picture().Data);
        return;
    }
    // Emptied before writing, so that a shorter image leaves no tail of the old bytes behind it.
    stream->SetSize(0);
    const QByteArray &data = image.Picture().Data;
    stream->Write(data.constData(), data.size());
}

void TImageTools::LoadImageFromFile(TQeltImage &image, const QString &fileName)
{
    LoadImageFromBytes(image, ReadFile(fileName));
}

void TImageTools::SaveImageToFile(TQeltImage &image, const QString &fileName)
{
    // Tested before the file is opened, because opening truncates an existing file.
    if (!image.HasGraphic())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ECustomException(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    file.write(image.Picture().Data);
}

void TImageTools::LoadImageFromBytes(TQeltImage &image, const QByteArray &bytes)
{
    TPicture picture;
    LoadPictureFromBytes(picture, bytes);
    image.SetPicture(picture);
}

void TImageTools::SaveImageToBytes(TQeltImage &image, QByteArray &bytes)
{
    bytes = image.HasGraphic() ? image.Picture().Data : QByteArray();
}

bool TImageTools::ScaleTo(const QImage &source, QImage &dest, int maxSize)
{
    const int w = source.width();
    const int h = source.height();
    // Scaling takes place only when both sides exceed maxSize; otherwise dest is left untouched.
    if (w <= maxSize || h <= maxSize)
        return false;
    const int longer = std::max(w, h);
    // The longer side becomes maxSize and the other follows in whole numbers: 800 by 600 with a
    // limit of 200 gives 200 by 200 * 600 / 800 = 150.
    const QSize size = w >= h ? QSize(maxSize, maxSize * h / longer) : QSize(maxSize * w / longer, maxSize);
    dest = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return true;
}

bool TImageTools::MakeThumbnail(const QByteArray &source, QByteArray &dest)
{
    if (!IsSupportedFormat(GetImageFormat(source)))
        return false;
    TPicture picture;
    LoadPictureFromBytes(picture, source);
    QImage scaled;
    // False also covers an image that needs no scaling. In each failing case dest keeps its value,
    // as it is assigned only after the BMP has been written.
    if (picture.IsEmpty() || !ScaleTo(picture.Image, scaled, ThumbnailSize))
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!scaled.save(&buffer, "BMP"))
        return false;
    dest = bytes;
    return true;
}

void TImageTools::CreateThumbnail(const QImage &source, QImage &dest, int width, int height, const QColor &fillColor)
{
    if (width < 1)
        throw ECustomException(QStringLiteral("Cannot create thumbnail: invalid width"));
    if (height < 1)
        throw ECustomException(QStringLiteral("Cannot create thumbnail: invalid height"));
    QImage result(width, height, QImage::Format_RGB32);
    result.fill(fillColor);
    const int w = source.width();
    const int h = source.height();
    if (w > 0 && h > 0) {
        QPainter painter(&result);
        // An image that fits on both sides is centred at its own size and never enlarged.
        if (w <= width && h <= height) {
            painter.drawImage(QPoint((width - w) / 2, (height - h) / 2), source);
        } else {
            const double ratio = double(w) / double(h);
            QRect target;
            // A wide image takes the full width and any other the full height. For 400 by 200 in a
            // box of 100 by 100 the ratio is 2, so 50 rows are drawn from y = 25.
            if (ratio > 1) {
                const int drawn = Nearest(width / ratio);
                target = QRect(0, (height - drawn) / 2, width, drawn);
            } else {
                const int drawn = Nearest(ratio * height);
                target = QRect((width - drawn) / 2, 0, drawn, height);
            }
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, source);
        }
    }
    dest = result;
}

bool TImageTools::LoadBitmapFromRCData(QImage &bitmap, const QString &resourceName)
{
    const QString path = ResourceIndex().value(resourceName.toLower());
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The resource's name, not its file extension, selects the decoder: a name beginning with
    // "png" in any case is read as PNG, any other as BMP.
    const bool png = resourceName.startsWith(QStringLiteral("png"), Qt::CaseInsensitive);
    QImage image;
    if (!image.loadFromData(file.readAll(), png ? "PNG" : "BMP"))
        return false;
    bitmap = image;
    return true;
}

bool TImageTools::LoadBitmapFromRCData(QImage &bitmap, const QString &imageName, TImageType imageType)
{
    const QString suffix = imageType == TImageType::itDisabled ? QStringLiteral("_d")
                           : imageType == TImageType::itHot    ? QStringLiteral("_h")
                                                               : QString();
    // The drawn variant is preferred: for the hot look of "save", "save_h" is tried before "save"
    // is loaded and altered.
    if (LoadBitmapFromRCData(bitmap, imageName + suffix))
        return true;
    if (imageType == TImageType::itNormal || !LoadBitmapFromRCData(bitmap, imageName))
        return false;
    // A glyph without its own variant: derived from the normal look.
    if (!IsSupportedGlyphFormat(bitmap))
        bitmap = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (imageType == TImageType::itDisabled)
        MakeDisabled(bitmap, bitmap);
    else
        MakeHot(bitmap, bitmap);
    return true;
}

int TImageTools::AddImageToImageList(TImageList &images, const QString &imageName, TImageType imageType)
{
    if (imageName.isEmpty())
        return -1;
    QImage bitmap;
    // The size-specific name goes first: "open" in a list 16 wide tries "open_16", then "open".
    // For a disabled look, a variant derived from "open_16" is therefore taken before a drawn
    // "open_d" is looked for.
    for (const QString &name : {imageName + QLatin1Char('_') + QString::number(images.Width), imageName}) {
        if (LoadBitmapFromRCData(bitmap, name, imageType))
            return images.Add(bitmap);
    }
    // Only an empty name yields -1; a name without a glyph is an error.
    throw ECustomException(QStringLiteral("Image not found: ") + imageName);
}

QImage TImageTools::LoadBitmap(const QString &fileName)
{
    // A missing file gives a null image, whereas a file that exists but cannot be opened raises
    // the exception from ReadFile.
    if (!QFile::exists(fileName))
        return QImage();
    TPicture picture;
    LoadPictureFromFile(picture, fileName);
    return picture.Image;
}

bool TImageTools::IsEmpty(const QImage &bitmap)
{
    return bitmap.isNull() || bitmap.width() == 0 || bitmap.height() == 0;
}

QImage TImageTools::CombineImages(const QImage &first, const QImage &second)
{
    // An empty part takes no room in the strip, so the result may hold fewer cells than there are
    // arguments.
    if (IsEmpty(first))
        return IsEmpty(second) ? QImage() : second.copy();
    if (IsEmpty(second))
        return first.copy();
    if (first.height() != second.height())
        throw ECustomException(QStringLiteral("Image heights differ"));
    QImage result(first.width() + second.width(), first.height(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    // Source mode copies the pixels with their alpha and does not blend them with the background.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, first);
    painter.drawImage(first.width(), 0, second);
    return result;
}

QImage TImageTools::CombineImages(const QImage &first, const QImage &second, const QImage &third)
{
    return CombineImages(CombineImages(first, second), third);
}

QImage TImageTools::MakeCompositeImage(const QImage &normal, QImage &disabled, QImage &hot)
{
    if (IsEmpty(normal))
        return QImage();
    // Only the derivation needs a supported layout; the strip below is built from the untouched
    // normal image.
    const QImage glyph =
        IsSupportedGlyphFormat(normal) ? normal : normal.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Both parameters work in two directions: an image passed in is kept, and an empty one is
    // filled for the caller. Three looks of 16 by 16 combine into a strip of 48 by 16.
    if (IsEmpty(disabled))
        MakeDisabled(glyph, disabled);
    if (IsEmpty(hot))
        MakeHot(glyph, hot);
    return CombineImages(normal, disabled, hot);
}

QImage TImageTools::MakeCompositeImage(const QString &normalFile, const QString &disabledFile, const QString &hotFile)
{
    // A file that is missing or does not load counts as empty.
    const auto load = [this](const QString &fileName) {
        try {
            return LoadBitmap(fileName);
        } catch (const ECustomException &) {
            return QImage();
        }
    };
    QImage disabled = load(disabledFile);
    QImage hot = load(hotFile);
    return MakeCompositeImage(load(normalFile), disabled, hot);
}

QImage TImageTools::SimpleToCompositeImage(const QImage &normal)
{
    // Both start empty, so both looks are derived from the normal image.
    QImage disabled;
    QImage hot;
    return MakeCompositeImage(normal, disabled, hot);
}

void TImageTools::OverlayImages(const QImage &source, const QImage &overlay, QImage &dest)
{
    if (IsEmpty(overlay)) {
        dest = source.copy();
        return;
    }
    if (IsEmpty(source)) {
        dest = overlay.copy();
        return;
    }
    if (source.size() != overlay.size())
        throw ECustomException(QStringLiteral("Image sizes differ"));
    // The conversion gives an image with an alpha channel, so overlay pixels can keep theirs. It
    // is separate from source, so source may also be dest.
    QImage result = source.convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = TransparentColor(overlay);
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            const QRgb pixel = overlay.pixel(x, y);
            // A pixel is skipped when it has the overlay's transparent colour or no alpha at all.
            // Any other replaces the one below it without blending, even if it is partly
            // transparent.
            if ((pixel | 0xFF000000) != transparent && qAlpha(pixel) != 0)
                result.setPixel(x, y, pixel);
        }
    }
    dest = result;
}

int TImageTools::FindImageIndex(const TImageList *images, const QImage &bitmap)
{
    if (!images || IsEmpty(bitmap))
        return -1;
    // As an image list of the default size would hold it: its first 16 × 16 cell, magenta masked.
    const auto normalise = [](const QImage &image) {
        QImage cell = image.copy(0, 0, std::min(16, image.width()), std::min(16, image.height()))
                          .convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < cell.height(); ++y) {
            for (int x = 0; x < cell.width(); ++x) {
                // Magenta turns into fully transparent zero, so a glyph on magenta equals one
                // whose background is already masked that way.
                if ((cell.pixel(x, y) | 0xFF000000) == Magenta)
                    cell.setPixel(x, y, 0);
            }
        }
        return cell;
    };
    const QImage wanted = normalise(bitmap);
    int best = -1;
    int bestSimilarity = -1;
    for (int i = 0; i < images->Count(); ++i) {
        const QImage candidate = normalise(images->Images[static_cast<size_t>(i)]);
        int similarity = 0;
        // Cells of different size are not compared and keep a similarity of 0.
        if (candidate.size() == wanted.size()) {
            qint64 equal = 0;
            for (int y = 0; y < wanted.height(); ++y) {
                for (int x = 0; x < wanted.width(); ++x)
                    equal += candidate.pixel(x, y) == wanted.pixel(x, y);
            }
            // The percentage is cut to a whole number. For 256 pixels, 254 equal ones give 99,
            // which is accepted at the end, and 253 give 98, which is not.
            similarity = static_cast<int>(equal * 100 / (qint64(wanted.width()) * wanted.height()));
        }
        if (similarity == 100)
            return i;
        // Strictly greater, so the first of several equally similar images is kept.
        if (similarity > bestSimilarity) {
            bestSimilarity = similarity;
            best = i;
        }
    }
    return bestSimilarity >= 99 ? best : -1;
}

bool TImageTools::ScreenShot(bool activeWindow, QImage &dest)
{
    // Cleared first, so a failed call does not hand back an earlier picture.
    dest = QImage();
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        return false;
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    if (activeWindow) {
        // focusWindow knows only this application's windows, so the call fails while another
        // program has the focus.
        QWindow *window = QGuiApplication::focusWindow();
        if (!window)
            return false;
        const QRect frame = window->frameGeometry();
        dest = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
    } else {
        dest = screen->grabWindow(0).toImage();
    }
    return !dest.isNull();
}

void TImageTools::ResizeImage(TQeltImage &image, const QRect &r, TImageFitMode fitMode)
{
    const QSize own = image.HasGraphic() ? image.Picture().Image.size() : QSize(0, 0);
    // Both settings are reset before the mode is applied, so nothing remains of an earlier mode;
    // only imStretch turns the client alignment on again.
    image.SetAlignClient(false);
    image.SetCenter(false);
    switch (fitMode) {
    case TImageFitMode::imNormal:
        image.SetStretch(false);
        image.setGeometry(0, 0, own.width(), own.height());
        return;
    case TImageFitMode::imStretch:
        image.SetStretch(true);
        image.SetAlignClient(true);
        return;
    case TImageFitMode::imFitWindow:
    case TImageFitMode::imFitWidth:
        break;
    }
    image.SetStretch(true);
    // The early return also protects the divisions by the image's width and height below.
    if (own.isEmpty()) {
        image.setGeometry(0, 0, 0, 0);
        return;
    }
    const int rw = r.width();
    const int rh = r.height();
    int w = rw;
    // The width is filled first and the height follows from it, with the product in 64 bits
    // against overflow. An image of 400 by 300 in an R of 200 by 100 gets 200 by 150. For
    // imFitWindow, 300 * 200 exceeds 100 * 400, so it becomes 133 by 100 and is placed 33 from the
    // left.
    int h = static_cast<int>(qint64(own.height()) * rw / own.width());
    // Fitting the window: the height rules when the image is relatively taller than R.
    if (fitMode == TImageFitMode::imFitWindow && qint64(own.height()) * rw > qint64(rh) * own.width()) {
        h = rh;
        w = static_cast<int>(qint64(own.width()) * rh / own.height());
    }
    image.setGeometry(r.left() + (rw - w) / 2, r.top() + (rh - h) / 2, w, h);
}

IImageTools &ImageTools()
{
    // One instance, built on the first call, serves all callers.
    static TImageTools tools;
    return tools;
}

} // namespace Tallowin
