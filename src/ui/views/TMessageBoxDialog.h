// The message box of the desktop (QMessageBox) behind IMessageDialog.
#pragma once

#include "ui/IMessageDialog.h"

namespace Tallowin {

/// Asks through a modal QMessageBox. Main thread, with a widget application.
class TMessageBoxDialog : public IMessageDialog
{
public:
    TModalResult AskYesNo(const QString &caption, const QString &text, TMsgDlgType type) override;
};

} // namespace Tallowin
