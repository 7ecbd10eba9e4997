// The system's own message box: an icon by dialog type, the word-wrapped message and a centred
// row of buttons, measured in units of the average character size of the main font.
#pragma once

#include "ui/IMessageDialog.h"
#include "ui/views/TViewForm.h"

#include <optional>
#include <span>

namespace Tallowin {

class TQeltLabel;

/// The form of one message box, built by CreateMessageDialog. Ctrl+C beeps and copies the
/// caption, the message and the button captions (ClipboardText) as Unicode text. Owned by
/// whoever created it; main thread.
class TMessageForm : public TViewForm
{
    Q_OBJECT
public:
    explicit TMessageForm(QWidget *parent = nullptr);

    /// The label that shows the message (a child of the form's panel).
    TQeltLabel *Message() const { return FMessage; }
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int value) { FHelpContext = value; }
    QString HelpFile() const { return FHelpFile; }
    void SetHelpFile(const QString &value) { FHelpFile = value; }

    /// With D = 27 hyphens and CR LF: D, the caption, CR LF, D, the message, CR LF, D, every
    /// button caption without "&" followed by three blanks, CR LF, D.
    QString ClipboardText() const;
    /// Beeps and replaces the clipboard's contents with ClipboardText.
    void CopyToClipboard() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend TMessageForm *CreateMessageDialog(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons,
                                             std::optional<TMsgDlgBtn> defaultButton);

    // The label in the form's panel (owned through the panel).
    TQeltLabel *FMessage = nullptr;
    int FHelpContext = 0;
    QString FHelpFile;
};

/// The control name, caption (before localization) and modal result of a button.
struct TMsgDlgButtonInfo
{
    TMsgDlgBtn Button;
    const char *Name;
    const char *Caption;
    TModalResult Result;
};
/// The twelve buttons in layout order.
std::span<const TMsgDlgButtonInfo> MessageDialogButtons();

/// The button marked default when none is given: OK, else Yes, else Retry.
TMsgDlgBtn DefaultMessageButton(TMsgDlgButtons buttons);
/// The button Esc presses: Cancel, else No, else OK.
TMsgDlgBtn CancelMessageButton(TMsgDlgButtons buttons);

/// Builds the box (not shown): caption, icon, label and buttons laid out for the main font of
/// the layout metrics and centred on the primary screen. The caller owns the form.
TMessageForm *CreateMessageDialog(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons,
                                  std::optional<TMsgDlgBtn> defaultButton = std::nullopt);

/// Shows the box modally at x and y (each only when not negative; centred on the screen when
/// both are) and returns the modal result (mrCancel when the box was closed without a button);
/// the form is freed afterwards in every case.
int MessageDlgPosHelp(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx, int x, int y,
                      const QString &helpFileName, std::optional<TMsgDlgBtn> defaultButton = std::nullopt);

/// The modal message box, centred on the screen; the modal result of the button pressed.
int MessageDlg(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx);
int MessageDlg(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx, TMsgDlgBtn defaultButton);

} // namespace Tallowin
