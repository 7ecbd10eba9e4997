// A double-ended queue of objects that reports every addition, removal and extraction.
#pragma once

#include "foundation/TQeltObjectList.h"

#include <deque>
#include <functional>

namespace Tallowin {

/// A double-ended queue of T pointers. An owning deque frees an object when it is removed
/// (RemoveFront, RemoveBack, Clear, destruction), never when it is extracted. Every change is
/// reported through ValueNotify (qnAdded, qnRemoved, qnExtracted). Not thread-safe: guard it.
template <class T> class TDeque
{
public:
    using TNotifyEvent = std::function<void(T *item, TQeltCollectionNotification action)>;

    explicit TDeque(bool ownsValues = false) : FOwnsValues(ownsValues) {}
    virtual ~TDeque() { Clear(); }
    TDeque(const TDeque &) = delete;
    TDeque &operator=(const TDeque &) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    bool OwnsValues() const { return FOwnsValues; }

    const TNotifyEvent &OnValueNotify() const { return FOnValueNotify; }
    void SetOnValueNotify(TNotifyEvent handler) { FOnValueNotify = std::move(handler); }

    void PushBack(T *item)
    {
        FItems.push_back(item);
        ValueNotify(item, TQeltCollectionNotification::qnAdded);
    }

    void PushFront(T *item)
    {
        FItems.push_front(item);
        ValueNotify(item, TQeltCollectionNotification::qnAdded);
    }

    /// The front object, taken out and not freed; null when empty.
    T *ExtractFront() { return Take(true, TQeltCollectionNotification::qnExtracted); }
    T *ExtractBack() { return Take(false, TQeltCollectionNotification::qnExtracted); }

    /// Takes out the object at that end (freed when owning); nothing when empty.
    void RemoveFront() { Take(true, TQeltCollectionNotification::qnRemoved); }
    void RemoveBack() { Take(false, TQeltCollectionNotification::qnRemoved); }

    void Clear()
    {
        while (!FItems.empty())
            RemoveFront();
    }

protected:
    /// Calls OnValueNotify, then frees a removed object when owning.
    virtual void ValueNotify(T *item, TQeltCollectionNotification action)
    {
        if (FOnValueNotify)
            FOnValueNotify(item, action);
        if (action == TQeltCollectionNotification::qnRemoved && FOwnsValues)
            delete item;
    }

private:
    T *Take(bool front, TQeltCollectionNotification action)
    {
        if (FItems.empty())
            return nullptr;
        T *item = front ? FItems.front() : FItems.back();
        if (front)
            FItems.pop_front();
        else
            FItems.pop_back();
        ValueNotify(item, action);
        return action == TQeltCollectionNotification::qnExtracted ? item : nullptr;
    }

    // The objects, front first; owned when FOwnsValues.
    std::deque<T *> FItems;
    TNotifyEvent FOnValueNotify;
    bool FOwnsValues = false;
};

} // namespace Tallowin
