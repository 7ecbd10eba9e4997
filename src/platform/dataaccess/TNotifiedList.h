// The list of objects a dataset or a data source tells of its events.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace Tallowin {

/// Pointers (not owned) to the objects that hear a notification. Objects may join or leave the
/// list while they hear one: a walk (ForEach) reaches exactly the objects listed when it began,
/// in their order, as a walk over a copy would; the list is copied only when it changes during a
/// walk. Used on one thread.
template <typename T> class TNotifiedList
{
public:
    TNotifiedList() = default;
    TNotifiedList(const TNotifiedList &) = delete;
    TNotifiedList &operator=(const TNotifiedList &) = delete;
    ~TNotifiedList()
    {
        // A walk still running goes on over what was listed; it no longer touches this list.
        SaveForWalks();
        for (TWalk *walk = FWalks; walk; walk = walk->Next)
            walk->List = nullptr;
    }

    const std::vector<T *> &Items() const { return FItems; }
    bool IsEmpty() const { return FItems.empty(); }

    void Add(T *item)
    {
        SaveForWalks();
        FItems.push_back(item);
    }

    void Remove(T *item)
    {
        if (std::find(FItems.begin(), FItems.end(), item) == FItems.end())
            return;
        SaveForWalks();
        FItems.erase(std::remove(FItems.begin(), FItems.end(), item), FItems.end());
    }

    /// Calls visit for each object listed now.
    template <typename F> void ForEach(F &&visit)
    {
        TWalk walk(*this);
        for (std::size_t i = 0; i < walk.Items().size(); ++i)
            visit(walk.Items()[i]);
    }

private:
    struct TWalk
    {
        explicit TWalk(TNotifiedList &list) : List(&list), Next(list.FWalks) { list.FWalks = this; }
        ~TWalk()
        {
            // Walks nest: the one ending is the innermost.
            if (List)
                List->FWalks = Next;
        }
        TWalk(const TWalk &) = delete;
        TWalk &operator=(const TWalk &) = delete;
        const std::vector<T *> &Items() const { return HasSaved || !List ? Saved : List->FItems; }

        TNotifiedList *List;
        TWalk *Next;
        std::vector<T *> Saved;
        bool HasSaved = false;
    };

    // The walks that have not saved yet keep the list as it stands, before it changes.
    void SaveForWalks()
    {
        for (TWalk *walk = FWalks; walk; walk = walk->Next) {
            if (!walk->HasSaved) {
                walk->Saved = FItems;
                walk->HasSaved = true;
            }
        }
    }

    std::vector<T *> FItems;
    TWalk *FWalks = nullptr; // the innermost walk running, linked to the ones around it
};

} // namespace Tallowin
