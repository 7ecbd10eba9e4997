// The process-wide image service: image formats recognised by their first bytes, loading and
// saving pictures, thumbnails, the disabled and hot looks of glyphs and command icons.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <vector>

class QIODevice;

namespace Tallowin {

class TField;
class TQeltImage;

enum class TImageFormat { ifUnknown, ifJPG, ifPNG, ifGIF, ifTIFF, ifBMP, ifICO };
enum class TImageType { itNormal, itDisabled, itHot };
enum class TImageFitMode { imNormal, imFitWindow, imFitWidth, imStretch };

/// A decoded picture with the bytes it was read from, so that saving writes it in its own format.
struct TPicture
{
    QImage Image;
    TImageFormat Format = TImageFormat::ifUnknown;
    QByteArray Data; ///< the encoded picture (from its signature on)

    bool IsEmpty() const { return Image.isNull(); }
    void Clear() { *this = TPicture(); }
};

/// Images of one size, in order (the command icons of a toolbar or menu). A value.
struct TImageList
{
    int Width = 16;
    int Height = 16;
    std::vector<QImage> Images;

    int Count() const { return static_cast<int>(Images.size()); }
    /// Adds the image and returns its index.
    int Add(const QImage &image)
    {
        Images.push_back(image);
        return Count() - 1;
    }
};

/// The image service. Stateless; main thread.
class IImageTools
{
public:
    virtual ~IImageTools() = default;

    /// The disabled and the hot look of a glyph (8-bit indexed, 24-bit, or 32-bit premultiplied
    /// ARGB); source and dest may be the same image.
    virtual void MakeDisabled(const QImage &source, QImage &dest) = 0;
    virtual void MakeHot(const QImage &source, QImage &dest) = 0;
    /// The format of the data from the device's start, at offset 0 or 8 (offset: where it starts).
    virtual TImageFormat GetImageFormat(QIODevice &stream, qint64 &offset) = 0;
    virtual TImageFormat GetImageFormat(QIODevice &stream) = 0;
    /// The same for a field's value, read through its dataset's blob stream.
    virtual TImageFormat GetImageFormat(TField *field, qint64 &offset) = 0;
    virtual TImageFormat GetImageFormat(TField *field) = 0;
    virtual TImageFormat GetImageFormat(const TQeltImage &image) = 0;
    /// JPEG, PNG, GIF, BMP or ICO (TIFF loads but does not count).
    virtual bool IsSupportedImage(TField *field) = 0;
    virtual bool IsSupportedImage(const QString &fileName) = 0;
    /// "Not a blob field" for another field.
    virtual void LoadImageFromBlobField(TQeltImage &image, TField *field) = 0;
    virtual void SaveImageToBlobField(TQeltImage &image, TField *field) = 0;
    virtual void LoadImageFromFile(TQeltImage &image, const QString &fileName) = 0;
    virtual void SaveImageToFile(TQeltImage &image, const QString &fileName) = 0;
    virtual void LoadImageFromBytes(TQeltImage &image, const QByteArray &bytes) = 0;
    virtual void SaveImageToBytes(TQeltImage &image, QByteArray &bytes) = 0;
    virtual void LoadPictureFromBlobField(TPicture &picture, TField *field) = 0;
    /// A thumbnail of at most 200 pixels as BMP file data; false (dest unchanged) when the data is
    /// no supported image or needs no scaling.
    virtual bool MakeThumbnail(const QByteArray &source, QByteArray &dest) = 0;
    /// The program's icon of that name (Qt resources under ":/icons", names compared ignoring case).
    virtual bool LoadBitmapFromRCData(QImage &bitmap, const QString &resourceName) = 0;
    /// Adds the icon of that name in the list's size (or without size) in that look; -1 for an
    /// empty name, "Image not found: <name>" when there is none.
    virtual int AddImageToImageList(TImageList &images, const QString &imageName, TImageType imageType) = 0;
};

/// The process-wide service.
IImageTools &ImageTools();

} // namespace Tallowin
