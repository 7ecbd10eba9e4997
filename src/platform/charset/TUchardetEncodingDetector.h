// The encoding detector of the program: a byte-order mark when there is one, else uchardet's
// guess from the first bytes of the text.
#pragma once

#include "foundation/TEncodingDetector.h"

namespace Tallowin {

/// Guesses from at most SampleSize bytes. Pure ASCII (and nothing at all) is UTF-8; a name
/// uchardet gives that is no encoding of ours stays an iconv name (TEncoding::FromName). Keeps no
/// state: a detector handle per call, so any thread may ask.
class TUchardetEncodingDetector : public TEncodingDetector
{
public:
    static constexpr qsizetype SampleSize = 64 * 1024;

    TEncoding GetStreamEncoding(QIODevice &stream) const override;
    TEncoding GetFileEncoding(const QString &fileName) const override;
    TEncoding GetBytesEncoding(QByteArrayView bytes) const override;
};

/// Installs TUchardetEncodingDetector as the process's detector. Start-up, once, main thread.
void RegisterUchardetEncodingDetector();

} // namespace Tallowin
