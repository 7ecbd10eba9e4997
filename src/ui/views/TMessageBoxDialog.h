// The system's own message box (TMessageForm) behind IMessageDialog.
#pragma once

#include "ui/IMessageDialog.h"

namespace Tallowin {

/// Asks through MessageDlg. Main thread, with a widget application.
class TMessageBoxDialog : public IMessageDialog
{
public:
    /// The box of the type with Yes (default) and No, captioned with caption.
    TModalResult AskYesNo(const QString &caption, const QString &text, TMsgDlgType type) override;
    int MessageDlg(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx,
                   std::optional<TMsgDlgBtn> defaultButton) override;
};

} // namespace Tallowin
