// A last-in-first-out stack of objects that owns them or only points at them.
#pragma once

#include <iterator>
#include <memory>
#include <vector>

namespace Tallowin {

/// Releases what a TLIFO hands out: deletes it when the stack owned it, else nothing.
template <typename T> struct TLIFORelease
{
    bool Owns = false;
    void operator()(T *object) const
    {
        if (Owns) {
            delete object;
        }
    }
};

/// A stack of T. An owning stack frees what it still holds on Clear and destruction; Pop
/// hands the top over with its ownership. Not locked: one thread at a time.
template <typename T> class TLIFO
{
public:
    using TItem = std::unique_ptr<T, TLIFORelease<T>>;

    explicit TLIFO(bool ownsObjects = false) : FOwnsObjects(ownsObjects) {}
    ~TLIFO() { Clear(); }
    TLIFO(const TLIFO &) = delete;
    TLIFO &operator=(const TLIFO &) = delete;

    bool OwnsObjects() const { return FOwnsObjects; }
    int Count() const { return static_cast<int>(FItems.size()); }
    bool Empty() const { return FItems.empty(); }
    /// The top object, or null.
    T *Last() const { return FItems.empty() ? nullptr : FItems.back(); }
    T *Peek() const { return Last(); }

    /// Pushes a borrowed object (a stack that does not own its objects).
    void Push(T *object) { FItems.push_back(object); }
    /// Pushes an object the stack then owns (an owning stack).
    void Push(std::unique_ptr<T> object) { FItems.push_back(object.release()); }

    /// Takes the top object off; null when empty.
    TItem Pop()
    {
        if (FItems.empty()) {
            return TItem(nullptr, TLIFORelease<T>{FOwnsObjects});
        }
        T *top = FItems.back();
        FItems.pop_back();
        return TItem(top, TLIFORelease<T>{FOwnsObjects});
    }

    /// Takes that object off wherever it lies, without freeing it; false when it is not there.
    bool Remove(const T *object)
    {
        for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) {
            if (*it == object) {
                FItems.erase(std::next(it).base());
                return true;
            }
        }
        return false;
    }

    /// Pops everything, freeing the objects when the stack owns them.
    void Clear()
    {
        while (!FItems.empty()) {
            Pop();
        }
    }

private:
    bool FOwnsObjects = false;
    std::vector<T *> FItems; ///< bottom first; the objects are owned when FOwnsObjects
};

} // namespace Tallowin
