// The replaceable guess of a text's encoding: the base detector answers UTF-8; the start-up may
// install one detector of its own (a character-set detection library) once.
#pragma once

#include "foundation/TEncoding.h"

#include <QByteArrayView>
#include <QString>

#include <memory>

class QIODevice;

namespace Tallowin {

/// Guesses encodings. The base class answers UTF-8 without reading anything. Installed once
/// per process (SetEncodingDetector); its operations may be called from any thread, so a
/// descendant keeps no state that changes.
class TEncodingDetector
{
public:
    virtual ~TEncodingDetector() = default;

    /// From the stream's current position; the position may move.
    virtual TEncoding GetStreamEncoding(QIODevice &stream) const;
    virtual TEncoding GetFileEncoding(const QString &fileName) const;
    virtual TEncoding GetBytesEncoding(QByteArrayView bytes) const;
};

/// Installs the process's detector (main thread, at start-up, before any text file is read).
/// Throws ECustomException "Encoding detector already assigned" when a detector other than the
/// base one is installed already; the base detector can thus be replaced once.
void SetEncodingDetector(std::unique_ptr<TEncodingDetector> detector);
/// The same; the name the start-up's registration calls use.
inline void RegisterEncodingDetector(std::unique_ptr<TEncodingDetector> detector)
{
    SetEncodingDetector(std::move(detector));
}

/// The installed detector's GetFileEncoding.
TEncoding DetectFileEncoding(const QString &fileName);
/// The installed detector's GetBytesEncoding.
TEncoding DetectBytesEncoding(QByteArrayView bytes);

} // namespace Tallowin
