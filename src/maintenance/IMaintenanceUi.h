// What the maintenance models show the user through windows of the presentation layer: the
// one-line input, the read-only text viewer and the outcome messages. The composition root
// installs the widget side.
#pragma once

#include "ui/IMessageDialog.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace Tallowin {

/// The dialogs of the maintenance models. The application installs the widget implementation;
/// tests install a fake that records and answers. Main thread.
class IMaintenanceUi
{
public:
    virtual ~IMaintenanceUi() = default;

    /// Asks for one text under the caption with the prompt: typed when values is empty, chosen
    /// from values otherwise (value preselected). True on OK with value set; false on cancel,
    /// value unchanged.
    virtual bool InputText(const QString &caption, const QString &prompt, const QStringList &values,
                           QString &value) = 0;
    /// Shows the text read-only in a window with the caption, until the user closes it.
    virtual void ViewText(const QString &caption, const QString &text) = 0;
    /// The application's message box of the type (information, warning or error) with OK.
    virtual void ShowMessage(const QString &text, TMsgDlgType type) = 0;
};

/// The installed implementation; null until one is installed.
IMaintenanceUi *MaintenanceUi();
/// Installs the implementation (null removes it).
void SetMaintenanceUi(std::shared_ptr<IMaintenanceUi> ui);

} // namespace Tallowin
