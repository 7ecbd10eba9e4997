// A read-only file stream with its own cache of whole file windows, so that a reader asking for
// many small pieces costs one system read per window.
#pragma once

#include "foundation/ECustomException.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace Tallowin {

/// A failed system call on a file: the operation's message, two blanks, the system's text.
class EStreamError : public ECustomException
{
public:
    using ECustomException::ECustomException;
};

/// Base of the cached streams: the file descriptor (closed here when opened here), the cache,
/// the logical position and the last read error. Refuses reads and writes of its own
/// ("Cannot read from this stream", "Cannot write to this stream", as assertion errors). Opened
/// unbuffered (the cache is the buffer). One thread.
class TBaseCachedFileStream : public QIODevice
{
    Q_OBJECT

public:
    static constexpr int DefaultCacheSize = 16384;
    /// The last error after a read of 0 bytes (the end of the file).
    static constexpr int EndOfFileError = 38;
    enum class TSeekOrigin { Beginning, Current, End };

    /// Opens the file (handle -1) or uses the descriptor given (not owned); a cache size of 0 or
    /// less means 16,384 bytes.
    TBaseCachedFileStream(const QString &fileName, int handle, int cacheSize);
    ~TBaseCachedFileStream() override;

    const QString &FileName() const { return FFileName; }
    int CacheSize() const { return int(FCache.size()); }
    /// The system error code of the last failed read; 0 after a successful one.
    int LastError() const { return FLastError; }
    /// The file's size as the system reports it ("GetFileSizeEx failed for %s." on failure).
    virtual qint64 GetFileSize() const;
    /// From the beginning, the current position or the end; no range check. The new position.
    qint64 Seek(qint64 offset, TSeekOrigin origin);
    qint64 Position() const { return FPosition; }
    /// Refused: "Cannot write to this stream" (QIODevice::write of the read-only device returns -1).
    qint64 Write(const char *data, qint64 count) { return writeData(data, count); }
    /// The stream cannot change the file's size: "SetEndOfFile for %s.".
    void SetSize(qint64 size);

    bool isSequential() const override { return false; }
    qint64 size() const override { return GetFileSize(); }
    qint64 pos() const override { return FPosition; }
    bool seek(qint64 position) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;
    /// Opens the file for reading; "Cannot open %s." on failure.
    virtual int CreateHandle();
    [[noreturn]] void RaiseSystemError(const char *messageFormat, int error) const;

    int FHandle = -1;
    bool FOwnsHandle = false;
    QByteArray FCache;
    qint64 FPosition = 0;
    qint64 FCacheStart = 0;
    qint64 FCacheEnd = 0;
    QString FFileName;
    int FLastError = 0;
};

/// The read-only stream: reads served from whole cache windows (aligned to the cache size with
/// UseAlignedCache) inside a view window of the file, the whole file at creation.
class TReadOnlyCachedFileStream : public TBaseCachedFileStream
{
    Q_OBJECT

public:
    explicit TReadOnlyCachedFileStream(const QString &fileName, int cacheSize = 0, int handle = -1);

    bool UseAlignedCache() const { return FUseAlignedCache; }
    void SetUseAlignedCache(bool value) { FUseAlignedCache = value; }
    qint64 ViewStart() const { return FViewStart; }
    qint64 ViewLength() const { return FViewLength; }
    /// "Invalid view window" unless 0 <= start and start + length <= the file's size; resets
    /// the position and the cache.
    void SetViewWindow(qint64 viewStart, qint64 viewLength);
    /// The view length.
    qint64 GetFileSize() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    bool FUseAlignedCache = false;
    qint64 FViewStart = 0;
    qint64 FViewLength = 0;
};

} // namespace Tallowin
