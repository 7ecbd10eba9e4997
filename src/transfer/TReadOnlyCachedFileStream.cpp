/*
 * Serves reads from one cached window of a file and refills it with pread when the position leaves
 * it. The base class keeps the descriptor, the position and the window's bounds and refuses to
 * transfer data; the derived class adds a view onto part of the file and does the reading.
 * Position and window bounds count from the start of the view, so moving the view has to reset
 * them.
 */
#include "transfer/TReadOnlyCachedFileStream.h"

#include "platform/dataaccess/TDataAccessTypes.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

#include <sys/stat.h>
#include <unistd.h>

namespace Tallowin {

TBaseCachedFileStream::TBaseCachedFileStream(const QString &fileName, int handle, int cacheSize)
    : FCache(cacheSize <= 0 ? DefaultCacheSize : cacheSize, Qt::Uninitialized), FFileName(fileName)
{
    if (handle >= 0) {
        FHandle = handle;
    } else {
        // Set after the open has succeeded, so the destructor closes only a descriptor opened
        // here; one passed in stays the caller's to close.
        FHandle = CreateHandle();
        FOwnsHandle = true;
    }
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

TBaseCachedFileStream::~TBaseCachedFileStream()
{
    if (FOwnsHandle && FHandle >= 0)
        ::close(FHandle);
}

void TBaseCachedFileStream::RaiseSystemError(const char *messageFormat, int error) const
{
    throw EStreamError(QString::fromLatin1(messageFormat).arg(FFileName).trimmed() + QStringLiteral("  ") +
                       QString::fromLocal8Bit(std::strerror(error)));
}

int TBaseCachedFileStream::CreateHandle()
{
    const int handle = ::open(QFile::encodeName(FFileName).constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        RaiseSystemError("Cannot open %1.", errno);
    return handle;
}

qint64 TBaseCachedFileStream::GetFileSize() const
{
    struct stat status = {};
    if (::fstat(FHandle, &status) != 0)
        RaiseSystemError("GetFileSizeEx failed for %1.", errno);
    return qint64(status.st_size);
}

qint64 TBaseCachedFileStream::Seek(qint64 offset, TSeekOrigin origin)
{
    switch (origin) {
    case TSeekOrigin::Beginning:
        FPosition = offset;
        break;
    case TSeekOrigin::Current:
        FPosition += offset;
        break;
    case TSeekOrigin::End:
        // The virtual call makes the end that of the view in the derived class: with a view of
        // 1000 bytes, an offset of -10 gives position 990.
        FPosition = GetFileSize() + offset;
        break;
    }
    return FPosition;
}

bool TBaseCachedFileStream::seek(qint64 position)
{
    QIODevice::seek(position);
    FPosition = position;
    return true;
}

void TBaseCachedFileStream::SetSize(qint64 size)
{
    if (::ftruncate(FHandle, off_t(size)) != 0)
        RaiseSystemError("SetEndOfFile for %1.", errno);
}

qint64 TBaseCachedFileStream::readData(char *data, qint64 maxSize)
{
    Q_UNUSED(data);
    Q_UNUSED(maxSize);
    throw EAssertionFailed(QStringLiteral("Cannot read from this stream"));
}

qint64 TBaseCachedFileStream::writeData(const char *data, qint64 maxSize)
{
    Q_UNUSED(data);
    Q_UNUSED(maxSize);
    throw EAssertionFailed(QStringLiteral("Cannot write to this stream"));
}

TReadOnlyCachedFileStream::TReadOnlyCachedFileStream(const QString &fileName, int cacheSize, int handle)
    : TBaseCachedFileStream(fileName, handle, cacheSize)
{
    // The qualified call asks the system; the override would return FViewLength, which is still 0
    // here.
    FViewLength = TBaseCachedFileStream::GetFileSize();
}

qint64 TReadOnlyCachedFileStream::GetFileSize() const
{
    return FViewLength;
}

void TReadOnlyCachedFileStream::SetViewWindow(qint64 viewStart, qint64 viewLength)
{
    if (viewStart < 0 || viewStart + viewLength > TBaseCachedFileStream::GetFileSize())
        throw EAssertionFailed(QStringLiteral("Invalid view window"));
    FViewStart = viewStart;
    FViewLength = viewLength;
    // The cached bytes belong to the old view. An empty range (0 to 0) contains no position, so
    // the next read has to refill.
    FPosition = 0;
    FCacheStart = 0;
    FCacheEnd = 0;
}

qint64 TReadOnlyCachedFileStream::readData(char *data, qint64 maxSize)
{
    qint64 served = 0;
    while (served < maxSize) {
        if (FPosition < FCacheStart || FPosition >= FCacheEnd) {
            const qint64 cacheSize = FCache.size();
            // With a cache of 16384 bytes and position 20000, the aligned window starts at 20000 /
            // 16384 * 16384 = 16384, the unaligned one at 20000.
            FCacheStart = FUseAlignedCache ? FPosition / cacheSize * cacheSize : FPosition;
            // Empties the window before the system call, so a failed or empty read leaves no stale
            // bytes marked as valid.
            FCacheEnd = FCacheStart;
            // pread moves no shared file pointer, so there is no positioning step to fail.
            const ssize_t read = ::pread(FHandle, FCache.data(), size_t(cacheSize), off_t(FViewStart + FCacheStart));
            if (read < 0) {
                FLastError = errno;
                break;
            }
            if (read == 0) {
                FLastError = EndOfFileError;
                break;
            }
            FLastError = 0;
            FCacheEnd = FCacheStart + read;
            // An aligned window can end before the position. If the file has 17000 bytes and the
            // position is 20000, the read from 16384 brings 616 bytes and the window ends at
            // 17000, so there is nothing to copy.
            if (FPosition >= FCacheEnd)
                break;
        }
        const qint64 count = std::min(FCacheEnd - FPosition, maxSize - served);
        std::memcpy(data + served, FCache.constData() + (FPosition - FCacheStart), size_t(count));
        FPosition += count;
        served += count;
    }
    return served;
}

} // namespace Tallowin
