// The widget side of the maintenance models' dialogs: the generic text input and the read-only
// text viewer.
#pragma once

#include "maintenance/IMaintenanceUi.h"

namespace Tallowin {

/// The dialogs as modal windows without an owner. Installed by the composition root; main thread.
class TMaintenanceUiVcl : public IMaintenanceUi
{
public:
    bool InputText(const QString &caption, const QString &prompt, const QStringList &values, QString &value) override;
    void ViewText(const QString &caption, const QString &text) override;
};

/// Installs TMaintenanceUiVcl as the maintenance models' dialogs. Start-up.
void RegisterMaintenanceUi();

} // namespace Tallowin
