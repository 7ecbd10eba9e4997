/*
 * Tracks which container holds a schema item: list observers call FollowOwnerOf, which hands the
 * container or null to SetOwner, and an unchanged owner is not announced again.
 */
#include "schema/TCloneableItem.h"

#include "foundation/ECustomException.h"

namespace Tallowin {

TCloneableItem::TCloneableItem(QObject *parent) : TNotifyPropertyChanged(parent) {}

void TCloneableItem::SetOwner(QObject *value)
{
    if (FOwner == value)
        return;
    FOwner = value;
    NotifyPropertyChanged(QStringLiteral("Owner"));
}

void TCloneableItem::CopyProperties(const QObject &source)
{
    FOwner = SourceAs<TCloneableItem>(source).FOwner;
}

void TCloneableItem::ThrowInvalidCast()
{
    throw ECustomException(QStringLiteral("Invalid class typecast"));
}

void FollowOwnerOf(QObject *item, TQeltCollectionNotification action, QObject *container)
{
    // The cast gives null for a null item as well as for an object of another class, so such
    // reports change nothing.
    auto *cloneable = qobject_cast<TCloneableItem *>(item);
    if (!cloneable)
        return;
    if (action == TQeltCollectionNotification::qnAdded)
        cloneable->SetOwner(container);
    else if (action == TQeltCollectionNotification::qnRemoved || action == TQeltCollectionNotification::qnExtracted)
        cloneable->SetOwner(nullptr);
}

} // namespace Tallowin
