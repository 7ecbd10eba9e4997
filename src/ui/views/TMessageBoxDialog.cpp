/*
 * Both questions end in a modal TMessageForm: the yes/no one builds and owns its form here, the
 * general one passes its arguments on to MessageDlgPosHelp.
 */
#include "ui/views/TMessageBoxDialog.h"

#include "ui/views/TMessageForm.h"

namespace Tallowin {

TModalResult TMessageBoxDialog::AskYesNo(const QString &caption, const QString &text, TMsgDlgType type)
{
    const std::unique_ptr<TMessageForm> form(
        CreateMessageDialog(text, type, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, TMsgDlgBtn::mbYes));
    // Replaces the caption that CreateMessageDialog derived from the type.
    form->setWindowTitle(caption);
    // Closing the box counts as No.
    return form->ShowModal() == int(TModalResult::mrYes) ? TModalResult::mrYes : TModalResult::mrNo;
}

int TMessageBoxDialog::MessageDlg(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx,
                                  std::optional<TMsgDlgBtn> defaultButton)
{
    return MessageDlgPosHelp(msg, type, buttons, helpCtx, -1, -1, QString(), defaultButton);
}

} // namespace Tallowin
