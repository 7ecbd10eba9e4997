/*
 * Keeps the handlers of an observable object and calls them with the name of a changed property.
 * AddObserver also connects to the observer's destroyed signal, and FWatched holds that connection
 * until the observer's last handler goes or the observer dies.
 */
#include "foundation/TNotifyPropertyChanged.h"

namespace Tallowin {

TNotifyPropertyChanged::TNotifyPropertyChanged(QObject *parent) : TValidObject(parent) {}

TNotifyPropertyChanged::~TNotifyPropertyChanged()
{
    // The connected lambdas use FObservers and FWatched, which are destroyed before the QObject
    // base would drop the connections itself.
    for (const QMetaObject::Connection &connection : std::as_const(FWatched))
        QObject::disconnect(connection);
}

void TNotifyPropertyChanged::NotifyPropertyChanged(const QString &propertyName)
{
    if (!FObservers.Empty())
        NotifyPropertyChanged(this, propertyName);
}

void TNotifyPropertyChanged::NotifyPropertyChanged(QObject *sender, const QString &propertyName)
{
    // By index over the live list, re-reading the size each time (see the header).
    FObservers.CallLive(sender, propertyName);
}

void TNotifyPropertyChanged::AddObserver(const TPropertyChangedEvent &handler)
{
    if (!FObservers.Add(handler.Observer, handler.Code, handler.Handler))
        return;

    // One connection serves an observer however many handlers it adds.
    if (handler.Observer && handler.Observer != this && AutoRemoveObservers() && !FWatched.contains(handler.Observer)) {
        const QObject *observer = handler.Observer;
        FWatched.insert(observer, QObject::connect(handler.Observer, &QObject::destroyed, this,
                                                   [this, observer] { DropObserversOf(observer); }));
    }
}

void TNotifyPropertyChanged::RemoveObserver(const TPropertyChangedEvent &handler)
{
    try {
        // With two codes registered, removing the first keeps the watch; removing the second ends
        // it.
        if (FObservers.Remove(handler.Observer, handler.Code) && handler.Observer &&
            !FObservers.HasObserver(handler.Observer))
            Unwatch(handler.Observer);
    } catch (...) {
        // Unsubscribing never fails its caller.
    }
}

void TNotifyPropertyChanged::RemoveObserverFrom(TNotifyPropertyChanged *notifier, const TPropertyChangedEvent &handler)
{
    if (!IsValidObject(notifier, QString(), QStringLiteral("TNotifyPropertyChanged.RemoveObserver")))
        return;
    if (notifier)
        notifier->RemoveObserver(handler);
}

// Runs while object is being destroyed, so the pointer serves as a key and is not dereferenced.
void TNotifyPropertyChanged::DropObserversOf(const QObject *object)
{
    FObservers.RemoveAllOf(object);
    Unwatch(object);
}

void TNotifyPropertyChanged::Unwatch(const QObject *object)
{
    auto it = FWatched.find(object);
    if (it == FWatched.end())
        return;
    QObject::disconnect(it.value());
    // A stale key would make AddObserver skip the watch for a later object at the same address.
    FWatched.erase(it);
}

} // namespace Tallowin
