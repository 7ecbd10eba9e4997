/*
 * Connects apply events to methods bound by name: the event calls EventHandler, which passes its
 * arguments to Dispatch.
 */
#include "objecteditor/TApplyChangesEventSourceInfo.h"

namespace Tallowin {

void TApplyChangesEventSourceInfo::EventHandler(QObject *sender, QObject *source, QObject *target)
{
    // Slot 0 is for a return value, null here; the others point to the arguments.
    void *argv[] = {nullptr, &sender, &source, &target};
    Dispatch(argv);
}

QVariant TApplyChangesEventSourceInfo::HandlerValue()
{
    return QVariant::fromValue(TApplyChangesEvent::FromMethod(this, &TApplyChangesEventSourceInfo::EventHandler));
}

void RegisterObjectEditorEventHandlers()
{
    static const bool registered = [] {
        ActionBinder().RegisterEventHandler<TApplyChangesEvent, TApplyChangesEventSourceInfo>();
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace Tallowin
