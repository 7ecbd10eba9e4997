// The event types whose sources are windows and views: closing, the close query, a file named by
// a view (dropped, picked from a recent list) and copied schema objects.
#pragma once

#include "foundation/TEvent.h"

#include <QList>
#include <QString>

namespace Tallowin {

/// What closing a window does; a close handler may change it.
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

/// A window closes (Sender, var Action).
class TCloseEvent : public TEvent<TCloseEvent, void, TCloseAction &>
{
public:
    using TEvent::TEvent;
};

/// A window asks whether it may close (Sender, var CanClose); the flag passes from handler to
/// handler, each seeing what the one before left.
class TCloseQueryEvent : public TEvent<TCloseQueryEvent, void, bool &>
{
public:
    using TEvent::TEvent;
};

/// A view names a file (Sender, FileName).
class TFileEvent : public TEvent<TFileEvent, void, const QString &>
{
public:
    using TEvent::TEvent;
};

/// Schema objects are copied (Sender, Selection, Source, Target).
class TCopyObjectsEvent : public TEvent<TCopyObjectsEvent, void, const QList<QObject *> &, QObject *, QObject *>
{
public:
    using TEvent::TEvent;
};

} // namespace Tallowin

Q_DECLARE_METATYPE(Tallowin::TCloseAction)
Q_DECLARE_METATYPE(Tallowin::TCloseEvent)
Q_DECLARE_METATYPE(Tallowin::TCloseQueryEvent)
Q_DECLARE_METATYPE(Tallowin::TFileEvent)
Q_DECLARE_METATYPE(Tallowin::TCopyObjectsEvent)
