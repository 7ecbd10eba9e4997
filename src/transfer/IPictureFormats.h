// How an exporter recognises a picture stored in a binary value. The image tools of the UI answer
// it; the program registers them at start-up, since this layer includes no UI.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <string_view>

namespace Tallowin {

/// Picture recognition by the first bytes of a value. Stateless; used on the exporter's thread.
class IPictureFormats
{
public:
    static constexpr std::string_view InterfaceId = "{E83E3713-AD07-4649-BE29-3FD95A58F063}";

    virtual ~IPictureFormats() = default;
    /// The picture's format as its file-name extension in lower case ("jpg", "png", "gif", "tiff",
    /// "bmp" or "ico") and where the picture starts in the value (0, or 8 behind a header); empty
    /// (offset 0) when the value holds no picture of these formats.
    virtual QString PictureExtension(const QByteArray &bytes, qint64 &offset) = 0;
};

/// The registered service; null when the program registered none (no value is then a picture).
std::shared_ptr<IPictureFormats> RegisteredPictureFormats();

} // namespace Tallowin
