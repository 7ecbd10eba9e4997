// The image service on QImage and Qt's image readers (TIFF through the image-format plugins).
#pragma once

#include "ui/views/IImageTools.h"

#include <QColor>
#include <QRect>

#include <memory>

namespace Tallowin {

/// The implementation of IImageTools with the operations beyond the interface. Keeps no state.
class TImageTools : public IImageTools
{
public:
    void MakeDisabled(const QImage &source, QImage &dest) override;
    void MakeHot(const QImage &source, QImage &dest) override;
    TImageFormat GetImageFormat(QIODevice &stream, qint64 &offset) override;
    TImageFormat GetImageFormat(QIODevice &stream) override;
    TImageFormat GetImageFormat(TField *field, qint64 &offset) override;
    TImageFormat GetImageFormat(TField *field) override;
    TImageFormat GetImageFormat(const TQeltImage &image) override;
    bool IsSupportedImage(TField *field) override;
    bool IsSupportedImage(const QString &fileName) override;
    void LoadImageFromBlobField(TQeltImage &image, TField *field) override;
    void SaveImageToBlobField(TQeltImage &image, TField *field) override;
    void LoadImageFromFile(TQeltImage &image, const QString &fileName) override;
    void SaveImageToFile(TQeltImage &image, const QString &fileName) override;
    void LoadImageFromBytes(TQeltImage &image, const QByteArray &bytes) override;
    void SaveImageToBytes(TQeltImage &image, QByteArray &bytes) override;
    void LoadPictureFromBlobField(TPicture &picture, TField *field) override;
    bool MakeThumbnail(const QByteArray &source, QByteArray &dest) override;
    bool LoadBitmapFromRCData(QImage &bitmap, const QString &resourceName) override;
    int AddImageToImageList(TImageList &images, const QString &imageName, TImageType imageType) override;

    /// The format of bytes at offset 0 or 8; a byte array contributes its first 128 bytes.
    static TImageFormat GetImageFormat(const QByteArray &blob, qint64 &offset);
    static TImageFormat GetImageFormat(const QByteArray &blob);
    /// The file's format; the file-open error for a missing file.
    TImageFormat GetImageFormat(const QString &fileName);
    static bool IsSupportedFormat(TImageFormat format);
    /// Decodes the data behind its signature; the picture is emptied for unknown or broken data.
    static void LoadPictureFromBytes(TPicture &picture, const QByteArray &bytes);
    void LoadPictureFromFile(TPicture &picture, const QString &fileName);
    /// The image of a file, or a null image when the file does not exist.
    QImage LoadBitmap(const QString &fileName);
    bool LoadBitmapFromRCData(QImage &bitmap, const QString &imageName, TImageType imageType);
    static bool IsEmpty(const QImage &bitmap);
    /// Side by side; the heights must be equal ("Image heights differ").
    static QImage CombineImages(const QImage &first, const QImage &second);
    static QImage CombineImages(const QImage &first, const QImage &second, const QImage &third);
    /// The strip normal | disabled | hot; an empty disabled or hot image is derived first.
    QImage MakeCompositeImage(const QImage &normal, QImage &disabled, QImage &hot);
    QImage MakeCompositeImage(const QString &normalFile, const QString &disabledFile, const QString &hotFile);
    QImage SimpleToCompositeImage(const QImage &normal);
    /// The overlay drawn over a copy of the source, its transparent colour letting the source
    /// show ("Image sizes differ" for different sizes).
    static void OverlayImages(const QImage &source, const QImage &overlay, QImage &dest);
    /// The index of the image equal (or at least 99 % equal) to the bitmap, -1 for none.
    static int FindImageIndex(const TImageList *images, const QImage &bitmap);
    /// A width × height image filled with fillColor and the source drawn in it, fitted and centred.
    static void CreateThumbnail(const QImage &source, QImage &dest, int width, int height, const QColor &fillColor);
    /// Scales only when both sides exceed maxSize: the longer side becomes maxSize.
    static bool ScaleTo(const QImage &source, QImage &dest, int maxSize);
    /// The active window with its frame, or the whole screen. X11 only: Wayland (and the
    /// offscreen platform) refuse screen grabs, and the result is false with dest emptied.
    static bool ScreenShot(bool activeWindow, QImage &dest);
    static void ResizeImage(TQeltImage &image, const QRect &r, TImageFitMode fitMode);
    /// The colour of 8.1: magenta when the top-left or bottom-left pixel is magenta, else the
    /// bottom-left pixel's (magenta for an empty image).
    static QRgb TransparentColor(const QImage &image);
};

} // namespace Tallowin
