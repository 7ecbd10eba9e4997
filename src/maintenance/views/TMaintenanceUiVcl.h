// The widget side of the maintenance models' dialogs: the generic text input, the read-only text
// viewer and the message box.
#pragma once

#include "maintenance/IMaintenanceUi.h"

namespace Tallowin {

/// The dialogs as modal windows without an owner. Installed by the composition root; main thread.
class TMaintenanceUiVcl : public IMaintenanceUi
{
public:
    bool InputText(const QString &caption, const QString &prompt, const QStringList &values, QString &value) override;
    void ViewText(const QString &caption, const QString &text) override;
    /// Through the installed message box; logged when there is none.
    void ShowMessage(const QString &text, TMsgDlgType type) override;
};

/// Installs TMaintenanceUiVcl as the maintenance models' dialogs. Start-up.
void RegisterMaintenanceUi();

} // namespace Tallowin
