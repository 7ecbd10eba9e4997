// Observable lists of objects: every change is reported to the list's observers, batch changes
// are bracketed by BeginUpdate/EndUpdate, and owned observable items report their property changes.
#pragma once

#include "foundation/ICopyProperties.h"
#include "foundation/IObjectList.h"
#include "foundation/THandlerCode.h"
#include "foundation/TObserverList.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <concepts>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace Tallowin {

namespace Detail {
/// Throws ECustomException "The list does not own its items".
[[noreturn]] void ThrowListDoesNotOwnItems();
} // namespace Detail

/// What happened to a list, in this order.
enum class TQeltCollectionNotification {
    qnAdded,
    qnRemoved,
    qnExtracted,
    qnModified,
    qnListModified,
    qnBeginUpdate,
    qnEndUpdate
};

/// One list observer (sender list, item or null, action). Observer and Code identify it; a handler
/// whose Observer QObject has been destroyed is never called. Observer may be null.
struct TQeltCollectionNotifyEvent
{
    QObject *Observer = nullptr;
    QByteArray Code;
    std::function<void(QObject *sender, QObject *item, TQeltCollectionNotification action)> Handler;

    /// The handler of a member function of observer.
    template <class T>
    static TQeltCollectionNotifyEvent FromMethod(T *observer,
                                                 void (T::*method)(QObject *, QObject *, TQeltCollectionNotification))
    {
        return {observer, HandlerCode(method),
                [observer, method](QObject *sender, QObject *item, TQeltCollectionNotification action) {
                    (observer->*method)(sender, item, action);
                }};
    }
};

/// An observable list of objects, owning them when OwnsObjects (true by default): an owning list
/// frees deleted, removed and cleared items and, when freed itself, all items (without
/// notifications). An owning list observes every added TNotifyPropertyChanged item and reports its
/// property changes as qnModified; it stops before a removal or extraction is reported.
///
/// Invariants:
///  1. FUpdateLock >= 0 is the nesting depth of BeginUpdate; qnBeginUpdate and qnEndUpdate are
///     delivered only by the outermost pair.
///  2. While FUpdateLock > 0 only qnAdded, qnRemoved and qnExtracted reach observers; every
///     notification (delivered or not) counts in FUpdateCount, and the outermost EndUpdate delivers
///     one qnListModified when FUpdateCount > 0, then qnEndUpdate.
///  3. Observers are called in registration order, as registered when the notification starts.
///
/// Lists of a concrete item type are TQeltObjectList<T> descendants declared with Q_OBJECT and a
/// Q_INVOKABLE constructor, so that cloning creates the same class. Owned by the object that
/// created it (or its QObject parent); used on one thread, normally the main thread.
class TQeltObjectListBase : public QObject, public IObjectList, public ICopyProperties
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TQeltObjectListBase(QObject *parent = nullptr);
    explicit TQeltObjectListBase(bool ownsObjects, QObject *parent = nullptr);
    ~TQeltObjectListBase() override;

    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool value) { FOwnsObjects = value; }

    /// The class of the items that editors create for this list (QObject at creation).
    const QMetaObject *ItemClass() const { return GetItemClass(); }
    virtual const QMetaObject *GetItemClass() const { return FItemClass; }
    virtual void SetItemClass(const QMetaObject *value);

    int Count() const { return static_cast<int>(FItems.size()); }
    /// The item at index; throws ECustomException "List index out of bounds (%1)" outside 0..Count-1.
    QObject *Items(int index) const;
    /// Index of the first occurrence of item, -1 when absent.
    int IndexOf(const QObject *item) const;
    const std::vector<QObject *> &Objects() const { return FItems; }

    /// Appends, then reports qnAdded; returns the index. An owning list takes the item over.
    int Add(QObject *item) override;
    /// Inserts at index (0..Count), then reports qnAdded.
    void Insert(int index, QObject *item);
    /// Reports qnRemoved for the item while it is still in the list, deletes it (freed when owned),
    /// then reports qnListModified with no item.
    void Delete(int index) override;
    /// Reports qnRemoved first (also for an item not in the list), then removes the first
    /// occurrence (freed when owned); returns its former index or -1.
    int Remove(QObject *item);
    /// Reports qnExtracted first, then takes the first occurrence out without freeing it; returns
    /// item (the caller owns it from then on when the list owned it).
    QObject *Extract(QObject *item);
    /// Swaps two items, then reports qnListModified with no item.
    void Exchange(int index1, int index2);
    /// Inside one update, deletes every item from the last to the first.
    void Clear() override;
    /// Orders the items by less (stable); reports nothing.
    void Sort(const std::function<bool(const QObject *, const QObject *)> &less);

    /// Inside one update: Clear, take over source's OwnsObjects, then append every item of source
    /// in order, a clone (CloneObject) when owning, the same object otherwise. Copying a list
    /// from itself changes nothing.
    void CopyFrom(const TQeltObjectListBase &source);
    /// CopyFrom (source as a list); a source that is no observable list is ignored.
    void CopyProperties(const QObject &source) override;

    /// Opens an update (nested updates count; see the invariants).
    void BeginUpdate();
    /// Closes an update; an unmatched EndUpdate is ignored.
    void EndUpdate();
    int UpdateLock() const { return FUpdateLock; }

    /// Appends the handler unless one with the same Observer and Code is present.
    void AddObserver(const TQeltCollectionNotifyEvent &handler);
    /// Removes every handler with the same Observer and Code.
    void RemoveObserver(const TQeltCollectionNotifyEvent &handler);
    template <class T>
    void AddObserver(T *observer, void (T::*method)(QObject *, QObject *, TQeltCollectionNotification))
    {
        AddObserver(TQeltCollectionNotifyEvent::FromMethod(observer, method));
    }
    template <class T>
    void RemoveObserver(T *observer, void (T::*method)(QObject *, QObject *, TQeltCollectionNotification))
    {
        RemoveObserver(TQeltCollectionNotifyEvent::FromMethod(observer, method));
    }

    /// Subscribes to or unsubscribes from an owned observable item as the action requires, then
    /// calls the observers (when no update is open, or for qnAdded, qnRemoved, qnExtracted), then
    /// counts the notification while an update is open. An observer that throws ends the
    /// notification and the operation that caused it.
    virtual void NotifyObservers(QObject *item, TQeltCollectionNotification action);

    /// Replaces the item at index in place: an owned old item is freed, nobody is told, and the
    /// new item is not subscribed to.
    void SetItem(int index, QObject *item) override;
    QObject *GetItem(int index) const override { return Items(index); }
    int GetCount() const override { return Count(); }

protected:
    /// The handler the list registers with its owned observable items: reports qnModified for sender.
    virtual void ItemPropertyChanged(QObject *sender, const QString &propertyName);

private:
    void CheckIndex(int index) const;
    void Subscribe(QObject *item);
    void Unsubscribe(QObject *item);

    // The items, in order; owned (freed by this list) while FOwnsObjects.
    std::vector<QObject *> FItems;
    bool FOwnsObjects = true;
    const QMetaObject *FItemClass = &QObject::staticMetaObject;
    TObserverList<QObject *, QObject *, TQeltCollectionNotification> FObservers;
    qint32 FUpdateLock = 0;
    qint32 FUpdateCount = 0;
};

/// Typed form of the observable list: items are T or descendants, ItemClass is T and accepts only
/// T or a descendant. Same ownership and thread rules as the base.
template <class T>
requires std::derived_from<T, QObject>
class TQeltObjectList : public TQeltObjectListBase
{
public:
    explicit TQeltObjectList(QObject *parent = nullptr) : TQeltObjectListBase(parent)
    {
        TQeltObjectListBase::SetItemClass(&T::staticMetaObject);
    }
    explicit TQeltObjectList(bool ownsObjects, QObject *parent = nullptr) : TQeltObjectListBase(ownsObjects, parent)
    {
        TQeltObjectListBase::SetItemClass(&T::staticMetaObject);
    }

    /// Ignores a class outside T.
    void SetItemClass(const QMetaObject *value) override
    {
        if (value && value->inherits(&T::staticMetaObject))
            TQeltObjectListBase::SetItemClass(value);
    }

    T *Items(int index) const { return static_cast<T *>(TQeltObjectListBase::Items(index)); }

    using TQeltObjectListBase::Add;
    using TQeltObjectListBase::Insert;
    int Add(T *item) { return TQeltObjectListBase::Add(item); }
    /// Hands a new item to an owning list; returns its index.
    int Add(std::unique_ptr<T> item)
    {
        RequireOwnership();
        return TQeltObjectListBase::Add(item.release());
    }
    void Insert(int index, T *item) { TQeltObjectListBase::Insert(index, item); }
    void Insert(int index, std::unique_ptr<T> item)
    {
        RequireOwnership();
        TQeltObjectListBase::Insert(index, item.release());
    }
    T *Extract(T *item) { return static_cast<T *>(TQeltObjectListBase::Extract(item)); }
    int Remove(T *item) { return TQeltObjectListBase::Remove(item); }

    /// Typed iteration over the items.
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T *;
        using difference_type = std::ptrdiff_t;
        using pointer = T *const *;
        using reference = T *;
        const_iterator() = default;
        explicit const_iterator(std::vector<QObject *>::const_iterator it) : FIt(it) {}
        T *operator*() const { return static_cast<T *>(*FIt); }
        const_iterator &operator++()
        {
            ++FIt;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++FIt;
            return old;
        }
        bool operator==(const const_iterator &other) const = default;

    private:
        std::vector<QObject *>::const_iterator FIt;
    };
    const_iterator begin() const { return const_iterator(Objects().begin()); }
    const_iterator end() const { return const_iterator(Objects().end()); }

private:
    void RequireOwnership() const
    {
        if (!OwnsObjects())
            Detail::ThrowListDoesNotOwnItems();
    }
};

} // namespace Tallowin
