// The root of every schema item: an observable object that knows the container holding it and
// can be cloned and compared property by property.
#pragma once

#include "foundation/ICopyProperties.h"
#include "foundation/TIdentString.h"
#include "foundation/TNotifyPropertyChanged.h"
#include "foundation/TQeltObjectList.h"

#include <QPointer>

#include <functional>

namespace Tallowin {

/// A column was renamed: (sender, old name, new name).
using TRenameEvent = std::function<void(QObject *sender, const QString &oldName, const QString &newName)>;
/// A column left its table: (sender, column name).
using TDeleteEvent = std::function<void(QObject *sender, const QString &fieldName)>;

/// Base of the schema items. Owner is the container (an item or the schema model) whose list
/// holds the item; the lists set and clear it. Plain items are observed only by their container
/// lists, which detach themselves, so AutoRemoveObservers is false. Main thread only.
class TCloneableItem : public TNotifyPropertyChanged, public ICopyProperties
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCloneableItem(QObject *parent = nullptr);

    bool AutoRemoveObservers() const override { return false; }

    /// Not owned. A change announces "Owner".
    QObject *Owner() const { return FOwner; }
    void SetOwner(QObject *value);

    /// Copies the state the property copy does not reach: here Owner, without announcement.
    /// A source of another class fails with "Invalid class typecast".
    void CopyProperties(const QObject &source) override;

protected:
    /// Stores value and announces name when it differs from field (texts case-sensitively).
    template <class V> bool SetAndAnnounce(V &field, const V &value, const QString &name)
    {
        if (field == value)
            return false;
        field = value;
        NotifyPropertyChanged(name);
        return true;
    }
    /// The source as this item's class; throws "Invalid class typecast" when it is not one.
    template <class T> static const T &SourceAs(const QObject &source)
    {
        const auto *typed = qobject_cast<const T *>(&source);
        if (!typed)
            ThrowInvalidCast();
        return *typed;
    }

private:
    [[noreturn]] static void ThrowInvalidCast();

    QPointer<QObject> FOwner;
};

/// Base of the named constraints.
class TBaseConstraintInfo : public TCloneableItem
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TIdentString ConstraintName READ ConstraintName WRITE SetConstraintName)
public:
    Q_INVOKABLE explicit TBaseConstraintInfo(QObject *parent = nullptr) : TCloneableItem(parent) {}

    TIdentString ConstraintName() const { return FConstraintName; }
    void SetConstraintName(const TIdentString &value)
    {
        SetAndAnnounce(FConstraintName, value, QStringLiteral("ConstraintName"));
    }

private:
    TIdentString FConstraintName;
};

/// A list of schema items of any class.
class TCloneableItemList : public TQeltObjectList<TCloneableItem>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCloneableItemList(QObject *parent = nullptr) : TQeltObjectList<TCloneableItem>(parent) {}
    explicit TCloneableItemList(bool ownsObjects) : TQeltObjectList<TCloneableItem>(ownsObjects) {}
};

/// The list copy behind every list-valued property: target copies value (CopyFrom) unless
/// value is null or target itself.
inline void AssignList(TQeltObjectListBase &target, const TQeltObjectListBase *value)
{
    if (value && value != &target)
        target.CopyFrom(*value);
}

/// Sets or clears the Owner of the item a list reports: the container on qnAdded, none on
/// qnRemoved and qnExtracted. Every container list observer starts with it.
void FollowOwnerOf(QObject *item, TQeltCollectionNotification action, QObject *container);

} // namespace Tallowin
