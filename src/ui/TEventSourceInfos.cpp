#include "ui/TEventSourceInfos.h"

namespace Tallowin {

void TNotifyEventSourceInfo::EventHandler(QObject *sender)
{
    void *argv[] = {nullptr, &sender};
    Dispatch(argv);
}

QVariant TNotifyEventSourceInfo::HandlerValue()
{
    return QVariant::fromValue(TNotifyEvent::FromMethod(this, &TNotifyEventSourceInfo::EventHandler));
}

void TSQLEventSourceInfo::EventHandler(QObject *sender, const QString &sql)
{
    void *argv[] = {nullptr, &sender, const_cast<QString *>(&sql)};
    Dispatch(argv);
}

QVariant TSQLEventSourceInfo::HandlerValue()
{
    return QVariant::fromValue(TSQLEvent::FromMethod(this, &TSQLEventSourceInfo::EventHandler));
}

} // namespace Tallowin
