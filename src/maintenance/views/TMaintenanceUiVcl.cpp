#include "maintenance/views/TMaintenanceUiVcl.h"

#include "foundation/TLogging.h"
#include "maintenance/views/TfrmTextViewer.h"
#include "ui/views/TfrmGenericTextInput.h"

#include <memory>
#include <optional>

namespace Tallowin {

bool TMaintenanceUiVcl::InputText(const QString &caption, const QString &prompt, const QStringList &values,
                                  QString &value)
{
    return ShowGenericTextInput(caption, prompt, values, value);
}

void TMaintenanceUiVcl::ViewText(const QString &caption, const QString &text)
{
    TfrmTextViewer viewer(caption, text);
    viewer.exec();
}

void TMaintenanceUiVcl::ShowMessage(const QString &text, TMsgDlgType type)
{
    if (IMessageDialog *dialog = MessageDialog())
        dialog->MessageDlg(text, type, TMsgDlgButtons(TMsgDlgBtn::mbOK), 0, std::nullopt);
    else
        TLogging::Log(text);
}

void RegisterMaintenanceUi()
{
    SetMaintenanceUi(std::make_shared<TMaintenanceUiVcl>());
}

} // namespace Tallowin
