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
    if (!FPositions.count(record)) {
        FList.push_back(record);
        FPositions[record] = std::prev(FList.end());
        FModified = true;
        UpdateListedCount();
    }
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
    FList.erase(it->second);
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
    qint64 total = 0;
    auto it = FList.end();
    while (it != FList.begin()) {
        --it;
        total += (*it)->TotalBlobSize();
        if (total > FLimit)
            break;
    }
    if (total <= FLimit)
        return;
    // it is the first record over the limit; it and every older one go, unless being edited.
    for (auto cur = FList.begin();;) {
        const bool last = cur == it;
        TDLRecData *record = *cur;
        if (record->Pinned()) {
            ++cur;
        } else {
            // DiscardBlobs does not re-register, so the list is not touched behind our back.
            record->DiscardBlobs();
            FPositions.erase(record);
            UpdateListedCount();
            cur = FList.erase(cur);
        }
        if (last)
            break;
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

} // namespace Tallowin
