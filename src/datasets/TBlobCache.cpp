#include "datasets/TBlobCache.h"

#include "datasets/TDLRecData.h"

namespace Tallowin {

TBlobCache &BlobCache()
{
    static TBlobCache cache;
    return cache;
}

void TBlobCache::Add(TDLRecData *record)
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    const qint64 bytes = record->TotalBlobSize();
    auto it = FPositions.find(record);
    if (it == FPositions.end()) {
        FList.push_back(record);
        FPositions.emplace(record, TListed{std::prev(FList.end()), bytes});
        FModified = true;
        UpdateListedCount();
    } else {
        FListedBytes -= it->second.Bytes;
        it->second.Bytes = bytes;
    }
    FListedBytes += bytes;
    DiscardOldBlobsLocked();
}

void TBlobCache::Remove(TDLRecData *record)
{
    // Every record leaving memory comes here; most never held a blob.
    if (FListedCount.load(std::memory_order_acquire) == 0)
        return;
    std::lock_guard<std::recursive_mutex> guard(FLock);
    auto it = FPositions.find(record);
    if (it == FPositions.end())
        return;
    FList.erase(it->second.Position);
    FListedBytes -= it->second.Bytes;
    FPositions.erase(it);
    UpdateListedCount();
}

void TBlobCache::DiscardOldBlobs()
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    DiscardOldBlobsLocked();
}

void TBlobCache::DiscardOldBlobsLocked()
{
    if (!FModified)
        return;
    FModified = false;
    // From the oldest record on, a record goes while the bytes of it and every newer record
    // exceed the limit: the same records as a walk from the newest one would find.
    qint64 newer = FListedBytes;
    for (auto cur = FList.begin(); cur != FList.end() && newer > FLimit;) {
        TDLRecData *record = *cur;
        const auto listed = FPositions.find(record);
        newer -= listed->second.Bytes;
        if (record->Pinned()) {
            ++cur;
        } else {
            // DiscardBlobs does not re-register, so the list is not touched behind our back.
            record->DiscardBlobs();
            FListedBytes -= listed->second.Bytes;
            FPositions.erase(listed);
            UpdateListedCount();
            cur = FList.erase(cur);
        }
    }
}

bool TBlobCache::Contains(const TDLRecData *record) const
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    return FPositions.count(record) != 0;
}

int TBlobCache::Count() const
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    return static_cast<int>(FList.size());
}

qint64 TBlobCache::ListedBytes() const
{
    std::lock_guard<std::recursive_mutex> guard(FLock);
    return FListedBytes;
}

} // namespace Tallowin
