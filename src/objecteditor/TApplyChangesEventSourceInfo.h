// The action-binding adapter of the apply events of the object editor, so that designer views bind
// their own methods to "BeforeApplyChanges", "OnApplyChanges" and "AfterApplyChanges" by name.
#pragma once

#include "objecteditor/TObjectEditorHelper.h"
#include "ui/TActionBinding.h"

namespace Tallowin {

/// Adapter of TApplyChangesEvent (Sender, Source, Target): calls every bound method with the same
/// three arguments, in binding order. Owned by the action binder; main thread.
class TApplyChangesEventSourceInfo : public TActionSourceInfo
{
    Q_OBJECT
public:
    using TActionSourceInfo::TActionSourceInfo;

    Q_INVOKABLE void EventHandler(QObject *sender, QObject *source, QObject *target);

protected:
    QVariant HandlerValue() override;
};

/// Registers the adapter with ActionBinder() for TApplyChangesEvent. Idempotent; start-up.
void RegisterObjectEditorEventHandlers();

} // namespace Tallowin
