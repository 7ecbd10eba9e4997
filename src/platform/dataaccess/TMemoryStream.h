// A seekable stream of bytes held in memory; the base of the blob streams fields read and write
// their values through.
#pragma once

#include <QByteArray>

namespace Tallowin {

/// Where Seek counts from.
enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

/// Bytes in memory with a position. Capacity grows through the virtual Realloc, so descendants
/// can choose the growth policy. Owned by whoever created it; used on one thread.
class TMemoryStream
{
public:
    TMemoryStream() = default;
    virtual ~TMemoryStream() = default;
    TMemoryStream(const TMemoryStream &) = delete;
    TMemoryStream &operator=(const TMemoryStream &) = delete;

    qint64 Size() const { return FSize; }
    qint64 Position() const { return FPosition; }
    void SetPosition(qint64 position) { Seek(position, TSeekOrigin::soBeginning); }
    /// The bytes from 0 to Size.
    QByteArray Bytes() const { return FData.left(FSize); }
    /// Capacity reserved so far.
    qint64 Capacity() const { return FData.size(); }

    /// Copies up to count bytes from the position on; returns how many were copied.
    virtual qint64 Read(void *buffer, qint64 count);
    /// Writes count bytes at the position, growing the stream when needed; returns count.
    virtual qint64 Write(const void *buffer, qint64 count);
    /// Moves the position (beyond the end is allowed; a negative result is clamped to 0).
    virtual qint64 Seek(qint64 offset, TSeekOrigin origin);
    /// Sets the size (growing or shrinking), keeping the position within it.
    void SetSize(qint64 size);
    /// Replaces the content and rewinds.
    void LoadFromBytes(const QByteArray &bytes);
    /// Everything from the position to the end.
    QByteArray ReadAll();

protected:
    /// Makes room for at least newCapacity bytes and returns the capacity reserved. The default
    /// grows by at least a quarter (or to 8 KiB) so that repeated writes stay linear.
    virtual qint64 Realloc(qint64 newCapacity);
    /// Replaces the reserved bytes; for Realloc overrides.
    void SetCapacity(qint64 capacity);

private:
    QByteArray FData;
    qint64 FSize = 0;
    qint64 FPosition = 0;
};

} // namespace Tallowin
