// The observable base of settings, view models, option objects and schema items: it tells its
// observers the name of each property that changed.
#pragma once

#include "foundation/INotifyPropertyChanged.h"
#include "foundation/TObserverList.h"
#include "foundation/TValidObject.h"

#include <QHash>
#include <QMetaObject>

namespace Tallowin {

/// Base of every object whose published properties (Q_PROPERTY) are observed by name. A setter
/// compares, stores, then calls NotifyPropertyChanged (name), and only on a change.
///
/// Observers are handlers (sender, property name) identified by observer object and code. While
/// AutoRemoveObservers is true, the handlers of an observer QObject are dropped when it is
/// destroyed (QObject::destroyed); a handler of a destroyed observer is never called in any case.
///
/// Descendants that override one NotifyPropertyChanged overload add
/// `using TNotifyPropertyChanged::NotifyPropertyChanged;` to keep the other visible.
/// Owned by its creator or QObject parent; used on the thread that owns it, without locks.
class TNotifyPropertyChanged : public TValidObject, public INotifyPropertyChanged
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TNotifyPropertyChanged(QObject *parent = nullptr);
    ~TNotifyPropertyChanged() override;

    /// Whether the handlers of destroyed observers are removed automatically (true here).
    /// Descendants whose only observers detach themselves return false.
    virtual bool AutoRemoveObservers() const { return true; }

    /// When at least one handler is registered, calls NotifyPropertyChanged (this, propertyName);
    /// otherwise does nothing (the two-argument overload is not called).
    virtual void NotifyPropertyChanged(const QString &propertyName);

    /// Calls the handlers in the order they were added, by index over the live list: the count is
    /// read again before each call, so a handler added meanwhile is called in the same pass, and
    /// when a handler removes itself or an earlier one, the entry moving into its place is skipped
    /// this pass. A handler that throws ends the pass; the exception reaches the caller.
    void NotifyPropertyChanged(QObject *sender, const QString &propertyName) override;

    /// Appends the handler unless one with the same Observer and Code is present; when
    /// AutoRemoveObservers, watches the observer's destruction.
    void AddObserver(const TPropertyChangedEvent &handler) override;

    /// Removes every handler with the same Observer and Code. Errors are swallowed.
    void RemoveObserver(const TPropertyChangedEvent &handler) override;

    /// Member-function forms of AddObserver and RemoveObserver.
    template <class T> void AddObserver(T *observer, void (T::*method)(QObject *, const QString &))
    {
        AddObserver(TPropertyChangedEvent::FromMethod(observer, method));
    }
    template <class T> void RemoveObserver(T *observer, void (T::*method)(QObject *, const QString &))
    {
        RemoveObserver(TPropertyChangedEvent::FromMethod(observer, method));
    }

    /// Removes the handler safely even when notifier may already be destroyed: a notifier that is
    /// no longer a live object is left alone. Views unsubscribe from view models through this.
    static void RemoveObserverFrom(TNotifyPropertyChanged *notifier, const TPropertyChangedEvent &handler);

    /// Removes every handler whose observer is object (from the last entry to the first).
    void DropObserversOf(const QObject *object);

    /// Number of registered handlers.
    int ObserverCount() const { return static_cast<int>(FObservers.Size()); }

private:
    void Unwatch(const QObject *object);

    // Handlers in registration order.
    TObserverList<QObject *, const QString &> FObservers;
    // Observers whose destruction is watched, with the connection to their destroyed() signal.
    QHash<const QObject *, QMetaObject::Connection> FWatched;
};

} // namespace Tallowin
