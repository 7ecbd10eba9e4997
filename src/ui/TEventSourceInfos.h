// The event-source adapters of the event types that sources of the engine layer raise.
#pragma once

#include "ui/TActionBinding.h"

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

} // namespace Tallowin
