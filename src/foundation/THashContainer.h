// A keyed container for many distinct keys: a four-level, 256-way tree of key hashes with
// lists at the leaves.
#pragma once

#include "foundation/TIndexableObject.h"

#include <array>
#include <memory>

namespace Tallowin {

/// The buckets of one key at the four levels of the tree. Level L rotates a 16-bit hash
/// left by 2 * (L + 1) bits and XORs in each UTF-16 code unit; the bucket is its low byte.
struct THashKeyBuckets
{
    std::array<quint8, 4> Levels{};

    static THashKeyBuckets Of(const QString &key);
};

class THashNode;

/// Keeps keyed objects in a tree of four hash levels (256 children each, made on first use)
/// over leaf lists in insertion order. Keys repeat and compare exactly. An owning container
/// frees its items on Remove, Clear and destruction. Not locked: one thread at a time.
class THashContainer : public TIndexedContainer
{
public:
    explicit THashContainer(bool ownsObjects);
    ~THashContainer() override;
    THashContainer(const THashContainer &) = delete;
    THashContainer &operator=(const THashContainer &) = delete;

    bool OwnsObjects() const { return FOwnsObjects; }

    /// Stores a borrowed item (a container that does not own its items).
    void Add(TIndexableObject *item);
    /// Stores an item the container then owns (an owning container).
    void Add(std::unique_ptr<TIndexableObject> item);

    int GetCount() const override { return FCount; }
    bool Remove(TIndexableObject *item) override;
    void Clear() override;
    TIndexableObject *GetFirst(const QString &key) const override;
    TIndexableObject *GetNext(const TIndexableObject *item) const override;
    /// Buckets 0 to 255 depth first, each leaf in insertion order; a false `continueWalk`
    /// is seen after each item and after each bucket.
    void ForEach(const TForEachProc &proc, bool &continueWalk) const override;

private:
    void Store(TIndexableObject *item, std::unique_ptr<TIndexableObject> owned);

    bool FOwnsObjects = false;
    std::unique_ptr<THashNode> FHashList; ///< the root, level 0; owned
    int FCount = 0;
};

} // namespace Tallowin
