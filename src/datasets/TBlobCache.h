// The process-wide blob cache: it bounds the blob bytes records hold to the newest records
// whose blobs add up to BlobCacheLimit, dropping the bytes of older ones.
#pragma once

#include <QtGlobal>

#include <atomic>
#include <cstddef>
#include <list>
#include <mutex>
#include <unordered_map>

namespace Tallowin {

class TDLRecData;

/// 128 MiB.
inline constexpr qint64 BlobCacheLimit = 134217728;

/// A non-owning list of the records that hold blob bytes, oldest first. Every access holds the
/// cache's lock (records of all datasets of the process register here), except that Remove
/// returns at once while nothing is listed: a record is listed only after its own Add, so an
/// empty list cannot hold it. Records being edited (pinned) keep their bytes.
/// Each listed record's blob bytes are counted when it is added (again at each Add), and the
/// list keeps their sum, so an Add below the limit walks nothing.
class TBlobCache
{
public:
    /// Appends the record when it is not listed yet (a listed one has its bytes counted again),
    /// then discards old blobs.
    void Add(TDLRecData *record);
    void Remove(TDLRecData *record);
    /// Walking from the newest record, the first one at which the running total of blob bytes
    /// exceeds the limit, and every older one, lose their blobs and leave the list; pinned
    /// records stay. Only when a record was added since the last walk.
    void DiscardOldBlobs();
    bool Contains(const TDLRecData *record) const;
    int Count() const;
    /// The blob bytes of the listed records, as counted by their last Add.
    qint64 ListedBytes() const;
    /// The limit in bytes (BlobCacheLimit unless a test lowers it).
    qint64 Limit() const { return FLimit; }
    void SetLimit(qint64 value) { FLimit = value; }

private:
    void DiscardOldBlobsLocked();
    /// After every change of FPositions, under the lock.
    void UpdateListedCount() { FListedCount.store(FPositions.size(), std::memory_order_release); }

    struct TListed
    {
        std::list<TDLRecData *>::iterator Position;
        qint64 Bytes = 0;
    };

    mutable std::recursive_mutex FLock;
    std::list<TDLRecData *> FList; // not owned
    std::unordered_map<const TDLRecData *, TListed> FPositions;
    qint64 FListedBytes = 0; // the sum of FPositions' Bytes
    bool FModified = false;
    std::atomic<std::size_t> FListedCount{0}; // FPositions.size(), readable without the lock
    qint64 FLimit = BlobCacheLimit;
};

/// The process's blob cache.
TBlobCache &BlobCache();

} // namespace Tallowin
