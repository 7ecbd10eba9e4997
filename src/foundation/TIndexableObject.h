// Keyed objects and the interface of the containers that find them by key.
#pragma once

#include <QString>

#include <functional>

namespace Tallowin {

/// An object found by a text key. Owned by whoever made it, or by an owning container.
class TIndexableObject
{
public:
    virtual ~TIndexableObject() = default;

    /// The key the object is stored under; must not change while it is in a container.
    virtual const QString &KeyValue() const = 0;
};

/// Called for each item of a walk; setting `continueWalk` to false ends the walk.
using TForEachProc = std::function<void(TIndexableObject *item, bool &continueWalk)>;

/// A container of keyed objects; keys compare exactly (case counts) and may repeat.
/// Not locked: one thread at a time.
class TIndexedContainer
{
public:
    virtual ~TIndexedContainer() = default;

    virtual int GetCount() const = 0;
    /// Removes that very item (freed when the container owns it); false when it is not there.
    virtual bool Remove(TIndexableObject *item) = 0;
    /// Drops every item (freeing owned ones).
    virtual void Clear() = 0;
    /// The first item stored under exactly this key, or null.
    virtual TIndexableObject *GetFirst(const QString &key) const = 0;
    /// The next item after `item` with the same key, or null.
    virtual TIndexableObject *GetNext(const TIndexableObject *item) const = 0;
    /// Visits the items in the container's order. The caller sets `continueWalk` to true
    /// beforehand; a false value after an item ends the walk.
    virtual void ForEach(const TForEachProc &proc, bool &continueWalk) const = 0;

    TIndexableObject *GetItem(const QString &key) const { return GetFirst(key); }
    int Count() const { return GetCount(); }
};

} // namespace Tallowin
