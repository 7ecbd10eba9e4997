// The event-source adapters of the event types that sources of the engine layer raise.
#pragma once

#include "ui/TActionBinding.h"
#include "ui/TWindowEvents.h"

namespace Tallowin {

/// Adapter of TNotifyEvent (Sender only).
class TNotifyEventSourceInfo : public TActionSourceInfo
{
    Q_OBJECT
public:
    using TActionSourceInfo::TActionSourceInfo;

    Q_INVOKABLE void EventHandler(QObject *sender);

protected:
    QVariant HandlerValue() override;
};

/// Adapter of TSQLEvent (Sender and the SQL text).
class TSQLEventSourceInfo : public TActionSourceInfo
{
    Q_OBJECT
public:
    using TActionSourceInfo::TActionSourceInfo;

    Q_INVOKABLE void EventHandler(QObject *sender, const QString &sql);

protected:
    QVariant HandlerValue() override;
};

/// Adapter of TCloseEvent (Sender, var Action).
class TCloseEventSourceInfo : public TActionSourceInfo
{
    Q_OBJECT
public:
    using TActionSourceInfo::TActionSourceInfo;

    Q_INVOKABLE void EventHandler(QObject *sender, Tallowin::TCloseAction &action);

protected:
    QVariant HandlerValue() override;
};

/// Adapter of TCloseQueryEvent (Sender, var CanClose): every target sees the flag the one before left.
class TCloseQueryEventSourceInfo : public TActionSourceInfo
{
    Q_OBJECT
public:
    using TActionSourceInfo::TActionSourceInfo;

    Q_INVOKABLE void EventHandler(QObject *sender, bool &canClose);

protected:
    QVariant HandlerValue() override;
};

/// Adapter of TFileEvent (Sender, FileName).
class TFileEventSourceInfo : public TActionSourceInfo
{
    Q_OBJECT
public:
    using TActionSourceInfo::TActionSourceInfo;

    Q_INVOKABLE void EventHandler(QObject *sender, const QString &fileName);

protected:
    QVariant HandlerValue() override;
};

/// Adapter of TCopyObjectsEvent (Sender, Selection, Source, Target).
class TCopyObjectsEventSourceInfo : public TActionSourceInfo
{
    Q_OBJECT
public:
    using TActionSourceInfo::TActionSourceInfo;

    Q_INVOKABLE void EventHandler(QObject *sender, const QList<QObject *> &selection, QObject *source, QObject *target);

protected:
    QVariant HandlerValue() override;
};

/// Adapter of the dataset notify event (the dataset as Sender): bound by name to the events a
/// dataset publishes, such as "BeforeClose".
class TDataSetNotifyEventSourceInfo : public TActionSourceInfo
{
    Q_OBJECT
public:
    using TActionSourceInfo::TActionSourceInfo;

    Q_INVOKABLE void EventHandler(QObject *sender);

protected:
    QVariant HandlerValue() override;
};

/// Registers the adapters of the window, view and dataset events with ActionBinder(). Called once from
/// main at start-up (later calls change nothing).
void RegisterWindowEventHandlers();

} // namespace Tallowin
