/*
 * Turns typed events into generic dispatches. HandlerValue wraps the adapter's own EventHandler as
 * a value of the event type it serves; when that handler is called, EventHandler packs the
 * addresses of its arguments into an array and passes it to Dispatch. RegisterWindowEventHandlers
 * pairs event types with adapters in the action binder.
 */
#include "ui/TEventSourceInfos.h"

#include "platform/dataaccess/TDataSetEvents.h"

namespace Tallowin {

void TNotifyEventSourceInfo::EventHandler(QObject *sender)
{
    // Laid out like a Qt metacall: slot 0 is for the return value, null as the handler returns
    // nothing, then one address per argument in declared order. The addresses of parameters are
    // valid only until this call returns.
    void *argv[] = {nullptr, &sender};
    Dispatch(argv);
}

QVariant TNotifyEventSourceInfo::HandlerValue()
{
    return QVariant::fromValue(TNotifyEvent::FromMethod(this, &TNotifyEventSourceInfo::EventHandler));
}

void TSQLEventSourceInfo::EventHandler(QObject *sender, const QString &sql)
{
    // The cast only fits the text into an array of void pointers; targets must not write through
    // it.
    void *argv[] = {nullptr, &sender, const_cast<QString *>(&sql)};
    Dispatch(argv);
}

QVariant TSQLEventSourceInfo::HandlerValue()
{
    return QVariant::fromValue(TSQLEvent::FromMethod(this, &TSQLEventSourceInfo::EventHandler));
}

void TCloseEventSourceInfo::EventHandler(QObject *sender, TCloseAction &action)
{
    // This is the address of the raiser's own variable, so an action written by a target is what
    // the raiser reads afterwards.
    void *argv[] = {nullptr, &sender, &action};
    Dispatch(argv);
}

QVariant TCloseEventSourceInfo::HandlerValue()
{
    return QVariant::fromValue(TCloseEvent::FromMethod(this, &TCloseEventSourceInfo::EventHandler));
}

void TCloseQueryEventSourceInfo::EventHandler(QObject *sender, bool &canClose)
{
    void *argv[] = {nullptr, &sender, &canClose};
    Dispatch(argv);
}

QVariant TCloseQueryEventSourceInfo::HandlerValue()
{
    return QVariant::fromValue(TCloseQueryEvent::FromMethod(this, &TCloseQueryEventSourceInfo::EventHandler));
}

void TFileEventSourceInfo::EventHandler(QObject *sender, const QString &fileName)
{
    void *argv[] = {nullptr, &sender, const_cast<QString *>(&fileName)};
    Dispatch(argv);
}

QVariant TFileEventSourceInfo::HandlerValue()
{
    return QVariant::fromValue(TFileEvent::FromMethod(this, &TFileEventSourceInfo::EventHandler));
}

void TCopyObjectsEventSourceInfo::EventHandler(QObject *sender, const QList<QObject *> &selection, QObject *source,
                                               QObject *target)
{
    void *argv[] = {nullptr, &sender, const_cast<QList<QObject *> *>(&selection), &source, &target};
    Dispatch(argv);
}

QVariant TCopyObjectsEventSourceInfo::HandlerValue()
{
    return QVariant::fromValue(TCopyObjectsEvent::FromMethod(this, &TCopyObjectsEventSourceInfo::EventHandler));
}

void TDataSetNotifyEventSourceInfo::EventHandler(QObject *sender)
{
    void *argv[] = {nullptr, &sender};
    Dispatch(argv);
}

QVariant TDataSetNotifyEventSourceInfo::HandlerValue()
{
    return QVariant::fromValue(TDataSetPublishedEvent::FromMethod(this, &TDataSetNotifyEventSourceInfo::EventHandler));
}

void RegisterWindowEventHandlers()
{
    static const bool registered = [] {
        TActionBinding &binder = ActionBinder();
        // Each pair has to match: the event type named here is the one the adapter's HandlerValue
        // wraps.
        binder.RegisterEventHandler<TCloseEvent, TCloseEventSourceInfo>();
        binder.RegisterEventHandler<TCloseQueryEvent, TCloseQueryEventSourceInfo>();
        binder.RegisterEventHandler<TFileEvent, TFileEventSourceInfo>();
        binder.RegisterEventHandler<TCopyObjectsEvent, TCopyObjectsEventSourceInfo>();
        binder.RegisterEventHandler<TDataSetPublishedEvent, TDataSetNotifyEventSourceInfo>();
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace Tallowin
