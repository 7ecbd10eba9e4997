// Character readers over a stream that decode it a megabyte at a time, for importers that scan
// large text files character by character without holding them whole.
#pragma once

#include "foundation/TEncoding.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>

class QIODevice;

namespace Tallowin {

/// Reads the stream from its current position in blocks of BlockSize bytes and hands out their
/// characters (UTF-16 code units) one at a time. A character cut at the end of a block is
/// decoded whole from the next one: the stream is moved back to its first byte (a sequential
/// stream keeps those bytes instead). A block read from position 0 that starts with a UTF-8 or
/// UTF-16 byte-order mark is decoded in the mark's encoding, whatever encoding was given, and
/// the mark is skipped. The stream is not owned and must outlive the reader; one thread.
class TBuffer
{
public:
    static constexpr qsizetype BlockSize = 1048576;

    TBuffer(QIODevice &stream, const TEncoding &encoding);
    virtual ~TBuffer() = default;
    TBuffer(const TBuffer &) = delete;
    TBuffer &operator=(const TBuffer &) = delete;

    /// The encoding the blocks are decoded in (a mark at position 0 may have replaced the given one).
    const TEncoding &Encoding() const { return FEncoding; }

    /// The next character; false at the end of the stream.
    bool GetChar(QChar &c)
    {
        if (FCurrent >= FChars.size() && !ReadBlock())
            return false;
        c = FData[FCurrent++];
        return true;
    }

    /// The characters decoded and not handed out yet, without handing them out: at least one
    /// unless the stream has none left (then empty). For scanners that take runs of ordinary
    /// characters at once; Skip hands out the first count of them.
    QStringView Pending()
    {
        if (FCurrent >= FChars.size() && !ReadBlock())
            return {};
        return QStringView(FData + FCurrent, FChars.size() - FCurrent);
    }
    /// Hands out count characters of Pending (at most its size).
    void Skip(qsizetype count) { FCurrent += count; }

private:
    /// Decodes the next block; false when the stream has no character left.
    bool ReadBlock();

    QIODevice &FStream;
    TEncoding FEncoding;
    // The decoded block and a pointer into it for the fast path.
    QString FChars;
    const QChar *FData = nullptr;
    qsizetype FCurrent = 0;
    QByteArray FBytes;
    // The bytes of a cut character when the stream cannot move back.
    QByteArray FCarry;
    bool FFirstBlock = true;
};

/// A reader that also fills a whole string at a time.
class TStringBuffer : public TBuffer
{
public:
    using TBuffer::TBuffer;

    /// Fills buffer's existing characters until it is full or the stream ends; returns how many
    /// were filled (0 at the end). The length of buffer is left as it was.
    qsizetype ReadBuffer(QString &buffer);
};

} // namespace Tallowin
