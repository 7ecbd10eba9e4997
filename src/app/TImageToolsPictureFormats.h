// The exporters' picture recognition answered by the image tools: the composition root joins the
// two layers, which do not know each other.
#pragma once

#include "foundation/TServices.h"
#include "transfer/IPictureFormats.h"
#include "ui/views/TImageTools.h"

namespace Tallowin {

/// IPictureFormats through TImageTools::GetImageFormat (a picture at offset 0 or 8). Stateless.
class TImageToolsPictureFormats final : public IPictureFormats
{
public:
    QString PictureExtension(const QByteArray &bytes, qint64 &offset) override
    {
        switch (TImageTools::GetImageFormat(bytes, offset)) {
        case TImageFormat::ifJPG:
            return QStringLiteral("jpg");
        case TImageFormat::ifPNG:
            return QStringLiteral("png");
        case TImageFormat::ifGIF:
            return QStringLiteral("gif");
        case TImageFormat::ifTIFF:
            return QStringLiteral("tiff");
        case TImageFormat::ifBMP:
            return QStringLiteral("bmp");
        case TImageFormat::ifICO:
            return QStringLiteral("ico");
        case TImageFormat::ifUnknown:
            break;
        }
        offset = 0;
        return QString();
    }
};

/// Offers the image tools to the exporters (one shared instance).
inline void RegisterPictureFormats()
{
    const auto instance = std::make_shared<TImageToolsPictureFormats>();
    RegisterServiceFactory<TImageToolsPictureFormats, IPictureFormats>([instance] { return instance; });
}

} // namespace Tallowin
