#include "THashContainer.h"

#include "foundation/TallowinAssert.h"

#include <vector>

namespace Tallowin {

namespace {

constexpr int TreeLevels = 4;

struct TLeafEntry
{
    TIndexableObject *Item = nullptr;
    std::unique_ptr<TIndexableObject> Owned; ///< set when the container owns Item
};

} // namespace

// A node of the tree: a hash node at levels 0 to 3, a list node below level 3.
class TBaseNode
{
public:
    virtual ~TBaseNode() = default;
};

// The leaves: every item whose key has these four buckets, in insertion order.
class TListNode : public TBaseNode
{
public:
    std::vector<TLeafEntry> FList;
};

// One level of the tree: 256 buckets, each child made on first use (hash nodes below levels
// 0 to 2, list nodes below level 3). Deep nodes mostly have one or two children, so a node
// keeps its first few in a small list sorted by bucket and moves to a full table of 256 only
// when it outgrows it; that keeps a walk down the tree within a few cache lines.
class THashNode : public TBaseNode
{
public:
    explicit THashNode(int level) : FLevel(level) {}

    TBaseNode *Child(int bucket) const
    {
        if (FTable) {
            return (*FTable)[static_cast<std::size_t>(bucket)].get();
        }
        for (const auto &[childBucket, child] : FFew) {
            if (childBucket == bucket) {
                return child.get();
            }
        }
        return nullptr;
    }
    THashNode *HashChild(int bucket) const { return static_cast<THashNode *>(Child(bucket)); }
    TListNode *ListChild(int bucket) const { return static_cast<TListNode *>(Child(bucket)); }

    /// The slot of a bucket, made empty when it is not there yet.
    std::unique_ptr<TBaseNode> &Slot(int bucket)
    {
        if (!FTable) {
            auto it = FFew.begin();
            while (it != FFew.end() && it->first < bucket) {
                ++it;
            }
            if (it != FFew.end() && it->first == bucket) {
                return it->second;
            }
            if (FFew.size() < FewChildren) {
                return FFew.insert(it, {bucket, nullptr})->second;
            }
            FTable = std::make_unique<std::array<std::unique_ptr<TBaseNode>, 256>>();
            for (auto &[childBucket, child] : FFew) {
                (*FTable)[static_cast<std::size_t>(childBucket)] = std::move(child);
            }
            FFew.clear();
        }
        return (*FTable)[static_cast<std::size_t>(bucket)];
    }

    /// Calls `visit(child)` for the children in bucket order until it returns false.
    template <typename TVisit> bool VisitChildren(TVisit visit) const
    {
        if (FTable) {
            for (const std::unique_ptr<TBaseNode> &child : *FTable) {
                if (child && !visit(*child)) {
                    return false;
                }
            }
            return true;
        }
        for (const auto &entry : FFew) {
            if (entry.second && !visit(*entry.second)) {
                return false;
            }
        }
        return true;
    }

    int FLevel = 0;

private:
    static constexpr std::size_t FewChildren = 8;

    std::vector<std::pair<int, std::unique_ptr<TBaseNode>>> FFew;        ///< sorted by bucket
    std::unique_ptr<std::array<std::unique_ptr<TBaseNode>, 256>> FTable; ///< once there are more
};

THashKeyBuckets THashKeyBuckets::Of(const QString &key)
{
    // All four levels in one pass over the key.
    quint16 h0 = 0;
    quint16 h1 = 0;
    quint16 h2 = 0;
    quint16 h3 = 0;
    const auto rotate = [](quint16 h, int shift) {
        return static_cast<quint16>(static_cast<quint16>(h << shift) | static_cast<quint16>(h >> (16 - shift)));
    };
    for (const QChar c : key) {
        const quint16 code = c.unicode();
        h0 = rotate(h0, 2) ^ code;
        h1 = rotate(h1, 4) ^ code;
        h2 = rotate(h2, 6) ^ code;
        h3 = rotate(h3, 8) ^ code;
    }
    THashKeyBuckets buckets;
    buckets.Levels = {static_cast<quint8>(h0 & 0xFF), static_cast<quint8>(h1 & 0xFF), static_cast<quint8>(h2 & 0xFF),
                      static_cast<quint8>(h3 & 0xFF)};
    return buckets;
}

namespace {

TListNode *FindLeaf(const THashNode *root, const QString &key)
{
    const THashKeyBuckets buckets = THashKeyBuckets::Of(key);
    const THashNode *node = root;
    for (int level = 0; level < TreeLevels - 1; ++level) {
        node = node->HashChild(buckets.Levels[level]);
        if (node == nullptr) {
            return nullptr;
        }
    }
    return node->ListChild(buckets.Levels[TreeLevels - 1]);
}

// Walks one node's buckets in order; false when the walk was ended.
bool WalkNode(const THashNode &node, const TForEachProc &proc, bool &continueWalk)
{
    return node.VisitChildren([&](const TBaseNode &child) {
        if (node.FLevel < TreeLevels - 1) {
            return WalkNode(static_cast<const THashNode &>(child), proc, continueWalk);
        }
        for (const TLeafEntry &entry : static_cast<const TListNode &>(child).FList) {
            proc(entry.Item, continueWalk);
            if (!continueWalk) {
                return false;
            }
        }
        return true;
    });
}

} // namespace

THashContainer::THashContainer(bool ownsObjects) : FOwnsObjects(ownsObjects), FHashList(std::make_unique<THashNode>(0))
{}

THashContainer::~THashContainer() = default;

void THashContainer::Add(TIndexableObject *item)
{
    TALLOWIN_ASSERT(!FOwnsObjects, return );
    Store(item, nullptr);
}

void THashContainer::Add(std::unique_ptr<TIndexableObject> item)
{
    TALLOWIN_ASSERT(FOwnsObjects, return );
    TIndexableObject *raw = item.get();
    Store(raw, std::move(item));
}

void THashContainer::Store(TIndexableObject *item, std::unique_ptr<TIndexableObject> owned)
{
    if (item == nullptr) {
        return;
    }
    const THashKeyBuckets buckets = THashKeyBuckets::Of(item->KeyValue());
    THashNode *node = FHashList.get();
    for (int level = 0; level < TreeLevels - 1; ++level) {
        std::unique_ptr<TBaseNode> &child = node->Slot(buckets.Levels[level]);
        if (!child) {
            child = std::make_unique<THashNode>(level + 1);
        }
        node = static_cast<THashNode *>(child.get());
    }
    std::unique_ptr<TBaseNode> &leaf = node->Slot(buckets.Levels[TreeLevels - 1]);
    if (!leaf) {
        leaf = std::make_unique<TListNode>();
    }
    static_cast<TListNode *>(leaf.get())->FList.push_back(TLeafEntry{item, std::move(owned)});
    ++FCount;
}

bool THashContainer::Remove(TIndexableObject *item)
{
    if (item == nullptr) {
        return false;
    }
    TListNode *leaf = FindLeaf(FHashList.get(), item->KeyValue());
    if (leaf == nullptr) {
        return false;
    }
    for (auto it = leaf->FList.begin(); it != leaf->FList.end(); ++it) {
        if (it->Item == item) {
            leaf->FList.erase(it);
            --FCount;
            return true;
        }
    }
    return false;
}

void THashContainer::Clear()
{
    FHashList = std::make_unique<THashNode>(0);
    FCount = 0;
}

TIndexableObject *THashContainer::GetFirst(const QString &key) const
{
    const TListNode *leaf = FindLeaf(FHashList.get(), key);
    if (leaf == nullptr) {
        return nullptr;
    }
    for (const TLeafEntry &entry : leaf->FList) {
        if (entry.Item->KeyValue() == key) {
            return entry.Item;
        }
    }
    return nullptr;
}

TIndexableObject *THashContainer::GetNext(const TIndexableObject *item) const
{
    if (item == nullptr) {
        return nullptr;
    }
    const QString &key = item->KeyValue();
    const TListNode *leaf = FindLeaf(FHashList.get(), key);
    if (leaf == nullptr) {
        return nullptr;
    }
    bool passed = false;
    for (const TLeafEntry &entry : leaf->FList) {
        if (passed && entry.Item->KeyValue() == key) {
            return entry.Item;
        }
        passed = passed || entry.Item == item;
    }
    return nullptr;
}

void THashContainer::ForEach(const TForEachProc &proc, bool &continueWalk) const
{
    if (proc) {
        WalkNode(*FHashList, proc, continueWalk);
    }
}

} // namespace Tallowin
