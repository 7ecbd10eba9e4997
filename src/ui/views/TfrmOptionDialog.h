// The option dialog's form: a centred prompt over a row of one button per option, exactly as
// wide as that row.
#pragma once

#include "ui/views/TViewForm.h"

#include <QStringList>

#include <vector>

namespace Tallowin {

class TQeltButton;
class TQeltLabel;
class TQeltPanel;

/// One question with its options. The button of the cancel index answers Esc with the modal
/// result Cancel, every other button closes with OK; the button of the default index answers
/// Enter. Owned by whoever created it (GetOption: for one call); main thread.
class TfrmOptionDialog : public TViewForm
{
    Q_OBJECT
public:
    TfrmOptionDialog(const QString &caption, const QString &prompt, const QStringList &options, int defaultAction,
                     int cancelAction, QWidget *parent = nullptr);

    QString Prompt() const { return FPrompt; }
    int DefaultIndex() const { return FDefaultIndex; }
    int CancelIndex() const { return FCancelIndex; }
    /// The index of the button clicked last; -1 before any click.
    int ResultIndex() const { return FResultIndex; }
    /// The buttons in option order (owned by the button panel).
    const std::vector<TQeltButton *> &Buttons() const { return FButtons; }
    TQeltLabel *PromptLabel() const { return FPromptLabel; }

    /// Shows the form modally: the index of the button pressed when it closed with OK, else the
    /// cancel index.
    int Run();

protected:
    void showEvent(QShowEvent *event) override;

private:
    /// Fits each button to its caption and fixes the width to the button row.
    void FitToButtons();

    QString FPrompt;
    int FDefaultIndex = -1;
    int FCancelIndex = -1;
    int FResultIndex = -1;
    std::vector<TQeltButton *> FButtons;
    // The panels and label are children of the form.
    TQeltPanel *FPromptPanel = nullptr;
    TQeltLabel *FPromptLabel = nullptr;
    TQeltPanel *FButtonPanel = nullptr;
};

} // namespace Tallowin
