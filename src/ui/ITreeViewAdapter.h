// The contract between a tree view and the data it shows: the root, the children of an item,
// each item's text, name and icon, the selection, and the notifications of changes.
#pragma once

#include "foundation/TEvent.h"
#include "foundation/TQeltObjectList.h"

#include <QString>

namespace Tallowin {

/// An item's text changed, or it must be repainted at once (Sender, Item).
class TTextChangeEvent : public TEvent<TTextChangeEvent, void, QObject *>
{
public:
    using TEvent::TEvent;
};

/// What a tree view asks of its data. Implemented by TTreeViewAdapter descendants; main thread.
class ITreeViewAdapter
{
public:
    virtual ~ITreeViewAdapter() = default;

    virtual QObject *GetRoot() const = 0;
    virtual void SetRoot(QObject *value) = 0;
    virtual QString GetText(QObject *item) const = 0;
    virtual QString GetName(QObject *item) const = 0;
    virtual QString GetIconName(QObject *item) const = 0;
    virtual QObject *GetItem(QObject *parent, int index) const = 0;
    virtual int GetItemCount(QObject *parent) const = 0;
    /// The selected items (the list does not own them).
    virtual TQeltObjectListBase &GetSelection() = 0;
    virtual void AddObserver(const TQeltCollectionNotifyEvent &handler) = 0;
    virtual void RemoveObserver(const TQeltCollectionNotifyEvent &handler) = 0;
    virtual TTextChangeEvent GetOnTextChange() const = 0;
    virtual void SetOnTextChange(const TTextChangeEvent &value) = 0;
    virtual TTextChangeEvent GetOnPaintNow() const = 0;
    virtual void SetOnPaintNow(const TTextChangeEvent &value) = 0;
};

} // namespace Tallowin

Q_DECLARE_METATYPE(Tallowin::TTextChangeEvent)
