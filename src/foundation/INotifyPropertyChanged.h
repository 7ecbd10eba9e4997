// Interface of objects that tell observers the name of each property that changed.
#pragma once

#include "foundation/THandlerCode.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QObject;

namespace Tallowin {

/// One property-change observer. Observer and Code identify it (the same handler is added once);
/// Observer, when it is a QObject that gets destroyed, also ends the handler. Observer may be null
/// for a handler that belongs to no object; Code then tells handlers apart.
struct TPropertyChangedEvent
{
    QObject *Observer = nullptr;
    QByteArray Code;
    std::function<void(QObject *sender, const QString &propertyName)> Handler;

    /// The handler of a member function of observer (a QObject or a class derived from one).
    template <class T>
    static TPropertyChangedEvent FromMethod(T *observer, void (T::*method)(QObject *, const QString &))
    {
        return {observer, HandlerCode(method),
                [observer, method](QObject *sender, const QString &name) { (observer->*method)(sender, name); }};
    }
};

/// The observable contract. Objects that are not TNotifyPropertyChanged descendants implement it
/// by forwarding to an owned TNotifyPropertyChanged. Used on the thread that owns the object.
class INotifyPropertyChanged
{
public:
    virtual ~INotifyPropertyChanged() = default;

    /// Calls every observer with sender and the property name.
    virtual void NotifyPropertyChanged(QObject *sender, const QString &propertyName) = 0;
    /// Adds the handler unless one with the same Observer and Code is present.
    virtual void AddObserver(const TPropertyChangedEvent &handler) = 0;
    /// Removes every handler with the same Observer and Code.
    virtual void RemoveObserver(const TPropertyChangedEvent &handler) = 0;
};

} // namespace Tallowin
