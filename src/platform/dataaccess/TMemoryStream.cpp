/*
 * Reads and writes bytes in one QByteArray whose length is the capacity, while FSize marks how
 * much of it is content. Write and SetSize grow it by asking Realloc for a capacity and handing
 * the answer to SetCapacity; Read and ReadAll stop at FSize. All of them share FPosition, which
 * may stand beyond FSize after a Seek.
 */
#include "platform/dataaccess/TMemoryStream.h"

#include <algorithm>
#include <cstring>

namespace Tallowin {

qint64 TMemoryStream::Read(void *buffer, qint64 count)
{
    if (count <= 0 || FPosition >= FSize)
        return 0;
    const qint64 n = std::min(count, FSize - FPosition);
    std::memcpy(buffer, FData.constData() + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

qint64 TMemoryStream::Write(const void *buffer, qint64 count)
{
    if (count <= 0)
        return 0;
    const qint64 end = FPosition + count;
    if (end > FData.size())
        SetCapacity(Realloc(end));
    std::memcpy(FData.data() + FPosition, buffer, static_cast<size_t>(count));
    FPosition = end;
    FSize = std::max(FSize, end);
    return count;
}

qint64 TMemoryStream::Seek(qint64 offset, TSeekOrigin origin)
{
    qint64 base = 0;
    if (origin == TSeekOrigin::soCurrent)
        base = FPosition;
    else if (origin == TSeekOrigin::soEnd)
        base = FSize;
    FPosition = std::max<qint64>(0, base + offset);
    return FPosition;
}

void TMemoryStream::SetSize(qint64 size)
{
    size = std::max<qint64>(0, size);
    if (size > FData.size())
        SetCapacity(Realloc(size));
    // Reserved bytes may still hold content from before a shrink, so the part that becomes visible
    // is cleared.
    if (size > FSize)
        std::memset(FData.data() + FSize, 0, static_cast<size_t>(size - FSize));
    FSize = size;
    FPosition = std::min(FPosition, FSize);
}

void TMemoryStream::LoadFromBytes(const QByteArray &bytes)
{
    FData = bytes;
    FSize = bytes.size();
    FPosition = 0;
}

QByteArray TMemoryStream::ReadAll()
{
    if (FPosition >= FSize)
        return {};
    QByteArray result = FData.mid(FPosition, FSize - FPosition);
    FPosition = FSize;
    return result;
}

qint64 TMemoryStream::Realloc(qint64 newCapacity)
{
    if (newCapacity <= FData.size())
        return FData.size();
    // A full 8192-byte reserve asked for 8193 becomes 10240, a quarter more.
    return std::max({newCapacity, FData.size() + FData.size() / 4, qint64(8192)});
}

void TMemoryStream::SetCapacity(qint64 capacity)
{
    if (capacity != FData.size())
        FData.resize(capacity);
}

} // namespace Tallowin
