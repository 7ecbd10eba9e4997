// The modal message box through which code without widgets asks the user a question, with the
// dialog types, buttons and modal results every message box of the system shares.
#pragma once

#include <QFlags>
#include <QString>

#include <memory>
#include <optional>

namespace Tallowin {

/// The icon and caption of a message box; a custom box has no icon and the application's title.
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

/// The buttons of a message box, in the order they are laid out.
enum class TMsgDlgBtn : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbHelp = 1u << 10,
    mbClose = 1u << 11
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

/// The button the user pressed, with the platform's modal-result numbers.
enum class TModalResult {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
    mrAll = 12,
    mrNoToAll = 13,
    mrYesToAll = 14
};

/// Shows message boxes. The application installs the system's own box; tests install a fake
/// that answers. Main thread.
class IMessageDialog
{
public:
    virtual ~IMessageDialog() = default;

    /// A modal box with the caption, text and icon, and the buttons Yes and No; mrYes or mrNo
    /// (closing the box counts as No).
    virtual TModalResult AskYesNo(const QString &caption, const QString &text, TMsgDlgType type) = 0;
    /// The modal box of the type with the buttons; the default button is chosen by the box's
    /// rules when none is given. Returns the modal result of the button pressed (or of closing).
    virtual int MessageDlg(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx,
                           std::optional<TMsgDlgBtn> defaultButton) = 0;
};

/// The installed message box; null until one is installed.
IMessageDialog *MessageDialog();
/// Installs the message box (null removes it).
void SetMessageDialog(std::shared_ptr<IMessageDialog> dialog);

} // namespace Tallowin
