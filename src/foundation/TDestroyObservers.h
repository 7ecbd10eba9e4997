// Process-wide destroy notifications: watched objects announce their destruction to every
// registered destroy handler, synchronously, while they are being destroyed.
#pragma once

#include "foundation/THandlerCode.h"

#include <QByteArray>
#include <QObject>

#include <functional>

namespace Tallowin {

/// A destroy handler: called with the object being destroyed. Object and Code identify it.
struct TDestroyEvent
{
    const void *Object = nullptr;
    QByteArray Code;
    std::function<void(QObject *sender)> Handler;

    /// The handler of a member function of observer.
    template <class T> static TDestroyEvent FromMethod(T *observer, void (T::*method)(QObject *))
    {
        return {observer, HandlerCode(method), [observer, method](QObject *sender) { (observer->*method)(sender); }};
    }
};

/// Marks an object so that its destruction is announced (through QObject::destroyed, or earlier
/// through an explicit AnnounceDestruction). Null, an object already watched, and any call after
/// ShutDownDestroyObservers do nothing. Any thread.
void WatchObject(QObject *object);

/// Adds handler to key's list unless a handler with the same Object and Code is there. Any thread.
void AddDestroyObserver(const TDestroyEvent &handler, const void *key);
/// Removes the handler with the same Object and Code from key's list; an emptied list goes. Any thread.
void RemoveDestroyObserver(const TDestroyEvent &handler, const void *key);

/// Convenience forms keyed by the observer itself.
template <class T> void AddDestroyObserver(T *observer, void (T::*method)(QObject *))
{
    AddDestroyObserver(TDestroyEvent::FromMethod(observer, method), observer);
}
template <class T> void RemoveDestroyObserver(T *observer, void (T::*method)(QObject *))
{
    RemoveDestroyObserver(TDestroyEvent::FromMethod(observer, method), observer);
}

/// Announces that object is being destroyed: when it is watched, it stops being watched, the
/// handlers keyed by it are dropped unheard, and every other handler registered at that moment
/// is called with it (outside the lock, each one only while it is still registered). Classes
/// that want their observers gone before their own destructor body runs call this first thing
/// in the destructor; otherwise QObject::destroyed announces it. Handler exceptions reach the
/// caller of an explicit call; during QObject::destroyed they are logged (a destructor must not throw).
void AnnounceDestruction(QObject *object);

/// Ends destroy notification for the process: every later call does nothing.
void ShutDownDestroyObservers();

} // namespace Tallowin
