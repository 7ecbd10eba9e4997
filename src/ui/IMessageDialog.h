// The modal message box through which non-view code asks the user a question.
#pragma once

#include <QString>

#include <memory>

namespace Tallowin {

/// The icon and sound of a message box.
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

/// The button the user pressed, with the platform's modal-result numbers.
enum class TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

/// Shows message boxes. The application installs one on widgets; tests install a fake that
/// answers. Main thread.
class IMessageDialog
{
public:
    virtual ~IMessageDialog() = default;

    /// A modal box with the caption, text and icon, and the buttons Yes and No; mrYes or mrNo.
    virtual TModalResult AskYesNo(const QString &caption, const QString &text, TMsgDlgType type) = 0;
};

/// The installed message box; null until one is installed.
IMessageDialog *MessageDialog();
/// Installs the message box (null removes it).
void SetMessageDialog(std::shared_ptr<IMessageDialog> dialog);

} // namespace Tallowin
