/*
 * A list of QObject pointers that reports its changes to observers and, when it owns its items,
 * deletes them and listens to their property changes. Additions, removals and extractions pass
 * through NotifyObservers, which also subscribes to and unsubscribes from owned items. Between
 * BeginUpdate and EndUpdate, which may be nested, these three are still reported one by one, while
 * other notifications are only counted and replaced by one qnListModified at the end. Observers
 * may change the list while they are being called, so the removing methods look the item up again
 * afterwards.
 */
#include "foundation/TQeltObjectList.h"

#include "foundation/ECustomException.h"
#include "foundation/TNotifyPropertyChanged.h"
#include "foundation/TRtti.h"
#include "foundation/TUpdateScope.h"

#include <algorithm>
#include <exception>

namespace Tallowin {

namespace Detail {

void ThrowListDoesNotOwnItems()
{
    throw ECustomException(QStringLiteral("The list does not own its items"));
}

} // namespace Detail

TQeltObjectListBase::TQeltObjectListBase(QObject *parent) : QObject(parent) {}

TQeltObjectListBase::TQeltObjectListBase(bool ownsObjects, QObject *parent) : QObject(parent), FOwnsObjects(ownsObjects)
{}

TQeltObjectListBase::~TQeltObjectListBase()
{
    // Observers go first, so nobody is called with a half-destroyed list. The items are moved out
    // before deletion, so an item's destructor that reaches back finds the list empty.
    FObservers.Clear();
    std::vector<QObject *> items;
    items.swap(FItems);
    if (FOwnsObjects)
        for (QObject *item : items)
            delete item;
}

void TQeltObjectListBase::SetItemClass(const QMetaObject *value)
{
    FItemClass = value;
}

QObject *TQeltObjectListBase::Items(int index) const
{
    CheckIndex(index);
    return FItems[static_cast<std::size_t>(index)];
}

int TQeltObjectListBase::IndexOf(const QObject *item) const
{
    auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

int TQeltObjectListBase::Add(QObject *item)
{
    FItems.push_back(item);
    NotifyObservers(item, TQeltCollectionNotification::qnAdded);
    return Count() - 1;
}

void TQeltObjectListBase::Insert(int index, QObject *item)
{
    // The index just past the end is allowed and appends: with 3 items, 0 to 3 are valid and 4
    // throws.
    if (index != Count())
        CheckIndex(index);
    FItems.insert(FItems.begin() + index, item);
    NotifyObservers(item, TQeltCollectionNotification::qnAdded);
}

void TQeltObjectListBase::Delete(int index)
{
    QObject *item = Items(index);
    // Sent before the removal, while the item is still alive and in the list, so observers can use
    // it and ask for its index.
    NotifyObservers(item, TQeltCollectionNotification::qnRemoved);
    // An observer may have changed the list meanwhile: delete the item where it now is.
    const int at = index < Count() && FItems[static_cast<std::size_t>(index)] == item ? index : IndexOf(item);
    // A negative position means that an observer has already taken the item out; it is then not
    // deleted here.
    if (at >= 0) {
        FItems.erase(FItems.begin() + at);
        if (FOwnsObjects)
            delete item;
    }
    NotifyObservers(nullptr, TQeltCollectionNotification::qnListModified);
}

int TQeltObjectListBase::Remove(QObject *item)
{
    // Observers are told even when the item is not in the list. In that case nothing is deleted
    // and the result is -1.
    NotifyObservers(item, TQeltCollectionNotification::qnRemoved);
    const int index = IndexOf(item);
    if (index >= 0) {
        FItems.erase(FItems.begin() + index);
        if (FOwnsObjects)
            delete item;
    }
    return index;
}

QObject *TQeltObjectListBase::Extract(QObject *item)
{
    // Ownership passes to the caller, as the item is never deleted here. The item is returned
    // whether or not it was in the list.
    NotifyObservers(item, TQeltCollectionNotification::qnExtracted);
    const int index = IndexOf(item);
    if (index >= 0)
        FItems.erase(FItems.begin() + index);
    return item;
}

void TQeltObjectListBase::Exchange(int index1, int index2)
{
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(FItems[static_cast<std::size_t>(index1)], FItems[static_cast<std::size_t>(index2)]);
    NotifyObservers(nullptr, TQeltCollectionNotification::qnListModified);
}

void TQeltObjectListBase::Clear()
{
    TUpdateScope<TQeltObjectListBase> update(*this);
    // Going backwards, a deletion does not shift the items still to come. The second check covers
    // observers that shorten the list during the loop.
    for (int i = Count() - 1; i >= 0; --i)
        if (i < Count())
            Delete(i);
}

void TQeltObjectListBase::Sort(const std::function<bool(const QObject *, const QObject *)> &less)
{
    // Items that compare equal keep their order. Observers are not notified of the new order.
    std::stable_sort(FItems.begin(), FItems.end(), less);
}

void TQeltObjectListBase::CopyFrom(const TQeltObjectListBase &source)
{
    if (&source == this)
        return;
    TUpdateScope<TQeltObjectListBase> update(*this);
    // Must come before the ownership flag is taken over: the old items have to be deleted or left
    // alone by the old rule.
    Clear();
    FOwnsObjects = source.FOwnsObjects;
    // Runs over a copy of the pointers, so an observer that changes the source during Add cannot
    // invalidate the loop.
    for (QObject *item : std::vector<QObject *>(source.FItems)) {
        if (FOwnsObjects && item)
            Add(CloneObject(*item).release());
        else
            Add(item);
    }
}

void TQeltObjectListBase::CopyProperties(const QObject &source)
{
    if (const auto *list = qobject_cast<const TQeltObjectListBase *>(&source))
        CopyFrom(*list);
}

void TQeltObjectListBase::BeginUpdate()
{
    if (FUpdateLock == 0) {
        FUpdateCount = 0;
        // Sent before the lock is raised; otherwise NotifyObservers would hold it back and count
        // it as a change.
        NotifyObservers(nullptr, TQeltCollectionNotification::qnBeginUpdate);
    }
    ++FUpdateLock;
}

void TQeltObjectListBase::EndUpdate()
{
    if (FUpdateLock < 1)
        return;
    --FUpdateLock;
    // The lock is already 0 here, so the notification gets through. Two Delete calls inside one
    // update count 4 (a qnRemoved and a qnListModified each); observers see both qnRemoved, then
    // one qnListModified and qnEndUpdate.
    if (FUpdateLock == 0 && FUpdateCount > 0) {
        NotifyObservers(nullptr, TQeltCollectionNotification::qnListModified);
        FUpdateCount = 0;
    }
    if (FUpdateLock == 0)
        NotifyObservers(nullptr, TQeltCollectionNotification::qnEndUpdate);
}

void TQeltObjectListBase::AddObserver(const TQeltCollectionNotifyEvent &handler)
{
    FObservers.Add(handler.Observer, handler.Code, handler.Handler);
}

void TQeltObjectListBase::RemoveObserver(const TQeltCollectionNotifyEvent &handler)
{
    FObservers.Remove(handler.Observer, handler.Code);
}

void TQeltObjectListBase::NotifyObservers(QObject *item, TQeltCollectionNotification action)
{
    using enum TQeltCollectionNotification;
    if (FOwnsObjects) {
        if (action == qnAdded)
            Subscribe(item);
        else if (action == qnRemoved || action == qnExtracted)
            Unsubscribe(item);
    }
    // Additions and removals are never held back, so observers that keep item pointers can follow
    // each one even during an update.
    if (FUpdateLock == 0 || action == qnAdded || action == qnRemoved || action == qnExtracted) {
        // The observers registered when the notification starts, in registration order.
        FObservers.CallRegistered(this, item, action);
    }
    if (FUpdateLock > 0)
        ++FUpdateCount;
}

void TQeltObjectListBase::SetItem(int index, QObject *item)
{
    CheckIndex(index);
    QObject *old = FItems[static_cast<std::size_t>(index)];
    FItems[static_cast<std::size_t>(index)] = item;
    // Assigning the item already at this index must not delete it, as the list still holds it.
    if (FOwnsObjects && old != item)
        delete old;
}

void TQeltObjectListBase::ItemPropertyChanged(QObject *sender, const QString &propertyName)
{
    Q_UNUSED(propertyName);
    NotifyObservers(sender, TQeltCollectionNotification::qnModified);
}

void TQeltObjectListBase::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw ECustomException(QStringLiteral("List index out of bounds (%1)").arg(index));
}

void TQeltObjectListBase::Subscribe(QObject *item)
{
    // The cast gives null for a null item or one that is not a TNotifyPropertyChanged; such items
    // are kept but not listened to.
    if (auto *observable = qobject_cast<TNotifyPropertyChanged *>(item))
        observable->AddObserver(this, &TQeltObjectListBase::ItemPropertyChanged);
}

void TQeltObjectListBase::Unsubscribe(QObject *item)
{
    if (auto *observable = qobject_cast<TNotifyPropertyChanged *>(item))
        observable->RemoveObserver(this, &TQeltObjectListBase::ItemPropertyChanged);
}

} // namespace Tallowin
