// Interface through which generic code (the settings' JSON writer) reads and fills object lists.
#pragma once

class QObject;

namespace Tallowin {

/// Index-based access to a list of objects. Never owns the list it is reached through.
class IObjectList
{
public:
    virtual ~IObjectList() = default;

    /// Replaces the item at index; an owned old item is freed.
    virtual void SetItem(int index, QObject *item) = 0;
    virtual QObject *GetItem(int index) const = 0;
    virtual int GetCount() const = 0;
    /// Appends the item (taken over when the list owns its items); returns its index.
    virtual int Add(QObject *item) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
};

} // namespace Tallowin
