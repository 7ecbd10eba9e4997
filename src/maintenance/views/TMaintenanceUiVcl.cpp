#include "maintenance/views/TMaintenanceUiVcl.h"

#include "maintenance/views/TfrmTextViewer.h"
#include "ui/views/TfrmGenericTextInput.h"

#include <memory>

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

void RegisterMaintenanceUi()
{
    SetMaintenanceUi(std::make_shared<TMaintenanceUiVcl>());
}

} // namespace Tallowin
