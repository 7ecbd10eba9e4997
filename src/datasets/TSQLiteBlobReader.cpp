#include "datasets/TSQLiteBlobReader.h"

#include "foundation/TQeltTaskPool.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>

#include <sqlite3.h>
#include <sys/mman.h>
#include <unistd.h>

namespace Tallowin {

namespace {

// A new buffer of many megabytes costs the kernel one fault per page, each clearing its page,
// when the reads first write it: about as long as the engine's reads themselves. A pool thread
// faults the pages in ahead of the reads (MADV_POPULATE_WRITE leaves the bytes as they are, so
// it may run over pages a read has filled already), and the two halves of the cost overlap.
// The pages are faulted in steps; the owner's Stop waits for a step under way and ends the task
// before the buffer may go. Without the kernel's support (before Linux 5.14) the task ends at
// its first step and the reads fault the pages in as before.
class TPageFaultAhead
{
public:
    static constexpr qint64 StepBytes = 2 << 20;

    TPageFaultAhead(char *data, qint64 size) : FState(std::make_shared<TState>())
    {
#ifdef MADV_POPULATE_WRITE
        const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        const auto first = (reinterpret_cast<std::uintptr_t>(data) + pageSize - 1) & ~(pageSize - 1);
        const auto last =
            (reinterpret_cast<std::uintptr_t>(data) + static_cast<std::uintptr_t>(size)) & ~(pageSize - 1);
        if (last <= first)
            return;
        TQeltTaskPool::Run([state = FState, first, last] {
            for (std::uintptr_t step = first; step < last; step += StepBytes) {
                const std::lock_guard<std::mutex> lock(state->Lock);
                if (state->Stopped ||
                    madvise(reinterpret_cast<void *>(step), std::min<std::uintptr_t>(StepBytes, last - step),
                            MADV_POPULATE_WRITE) != 0)
                    return;
            }
        });
#else
        Q_UNUSED(data);
        Q_UNUSED(size);
#endif
    }
    ~TPageFaultAhead()
    {
        Stop();
    }
    TPageFaultAhead(const TPageFaultAhead &) = delete;
    TPageFaultAhead &operator=(const TPageFaultAhead &) = delete;

    /// After Stop the task touches the buffer no more.
    void Stop()
    {
        const std::lock_guard<std::mutex> lock(FState->Lock);
        FState->Stopped = true;
    }

private:
    struct TState
    {
        std::mutex Lock;
        bool Stopped = false; // guarded by Lock
    };
    std::shared_ptr<TState> FState; // shared with the task, which may start after the read ended
};

} // namespace

TSQLiteBlobReader::TSQLiteBlobReader(TDLSQLiteDatabase *database) : FDatabase(database) {}

TSQLiteBlobReader::~TSQLiteBlobReader()
{
    Close();
}

bool TSQLiteBlobReader::Available(const TDLSQLiteDatabase &database)
{
    const TSQLite3Driver *driver = database.SQLite3Driver();
    return driver && driver->sqlite3_blob_open && driver->sqlite3_blob_bytes && driver->sqlite3_blob_read &&
           driver->sqlite3_blob_close;
}

bool TSQLiteBlobReader::Open(const QString &schemaName, const QString &tableName, const QString &columnName,
                             qint64 rowID)
{
    Close();
    TSQLite3Driver &driver = *FDatabase->SQLite3Driver();
    const QByteArray schema = (schemaName.isEmpty() ? QStringLiteral("main") : schemaName).toUtf8();
    const QByteArray table = tableName.toUtf8();
    const QByteArray column = columnName.toUtf8();
    sqlite3_blob *blob = nullptr;
    const int rc = driver.sqlite3_blob_open(FDatabase->Handle(), schema.constData(), table.constData(),
                                            column.constData(), rowID, 0, &blob);
    if (rc == SQLITE_OK) {
        FBlob = blob;
        return true;
    }
    if (blob)
        driver.sqlite3_blob_close(blob);
    // The engine refuses values of the other classes with this message; they are small anyway.
    const char *message = driver.sqlite3_errmsg(FDatabase->Handle());
    if (rc == SQLITE_ERROR && message && QByteArray(message).startsWith("cannot open value of type"))
        return false;
    FDatabase->CheckResult(rc, QString());
    return false;
}

qint64 TSQLiteBlobReader::Size() const
{
    return FBlob ? FDatabase->SQLite3Driver()->sqlite3_blob_bytes(FBlob) : 0;
}

std::optional<QByteArray> TSQLiteBlobReader::ReadAll(const TFullDataProgress &progress)
{
    TSQLite3Driver &driver = *FDatabase->SQLite3Driver();
    const int size = FBlob ? driver.sqlite3_blob_bytes(FBlob) : 0;
    QByteArray bytes(size, Qt::Uninitialized);
    // One piece is faulted in faster than a pool thread starts.
    std::optional<TPageFaultAhead> faultAhead;
    if (size > PieceSize)
        faultAhead.emplace(bytes.data(), size);
    for (int offset = 0; offset < size;) {
        const int piece = std::min(PieceSize, size - offset);
        const int rc = driver.sqlite3_blob_read(FBlob, bytes.data() + offset, piece, offset);
        if (rc != SQLITE_OK)
            FDatabase->CheckResult(rc, QString());
        offset += piece;
        bool continueReading = true;
        if (progress)
            progress(offset, size, continueReading);
        if (!continueReading)
            return std::nullopt;
    }
    return bytes;
}

void TSQLiteBlobReader::Close()
{
    if (FBlob)
        FDatabase->SQLite3Driver()->sqlite3_blob_close(FBlob);
    FBlob = nullptr;
}

} // namespace Tallowin
