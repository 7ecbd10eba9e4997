/*
 * Asks one question through a row of buttons and reports the answer as an option index. The
 * constructor stacks the prompt over the button row and gives each button a modal result and a
 * click handler that stores its index. Run shows the form, then picks the stored index or the
 * cancel index from the modal result. The form's width comes from the buttons, measured on
 * construction and again whenever the form is shown.
 */
#include "ui/views/TfrmOptionDialog.h"

#include "ui/IMessageDialog.h"
#include "ui/views/DialogPlacement_p.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TQeltPanel.h"

namespace Tallowin {

TfrmOptionDialog::TfrmOptionDialog(const QString &caption, const QString &prompt, const QStringList &options,
                                   int defaultAction, int cancelAction, QWidget *parent)
    : TViewForm(parent), FPrompt(prompt), FDefaultIndex(defaultAction), FCancelIndex(cancelAction)
{
    setObjectName(QStringLiteral("frmOptionDialog"));
    IUxGuide &guide = UxGuide();
    setFont(guide.GetMainFont());
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *formLayout = new TAlignLayout(this);
    FPromptPanel = new TQeltPanel(this);
    FPromptPanel->setObjectName(QStringLiteral("pnlPrompt"));
    formLayout->AddWidget(FPromptPanel, TAlign::alTop);
    auto *promptLayout = new TAlignLayout(FPromptPanel);

    FPromptLabel = new TQeltLabel(FPromptPanel);
    FPromptLabel->setObjectName(QStringLiteral("lblPrompt"));
    FPromptLabel->setTextFormat(Qt::PlainText);
    // A prompt wider than the button row wraps inside the label's five lines instead of being cut.
    FPromptLabel->setWordWrap(true);
    FPromptLabel->SetAlignment(TQeltLabel::TAlignment::taCenter);
    FPromptLabel->SetLayout(TQeltLabel::TTextLayout::tlCenter);
    FPromptLabel->SetCaption(prompt);
    promptLayout->AddWidget(FPromptLabel, TAlign::alTop);
    SetControlHeight(FPromptLabel, 5 * guide.GetTextLabelHeight());

    FButtonPanel = new TQeltPanel(FPromptPanel);
    FButtonPanel->setObjectName(QStringLiteral("pnlButtons"));
    promptLayout->AddWidget(FButtonPanel, TAlign::alTop);
    SetControlTop(FButtonPanel, FPromptLabel->height());
    SetControlHeight(FButtonPanel, guide.GetCommandButtonHeight());
    SetControlMargins(FButtonPanel, 0, guide.GetSpacingSmallestSpaceBetweenControlsVert(), 0,
                      guide.GetSpacingDialogBoxMarginVert());
    // Needs the label height, the row height and the row's vertical margins set above;
    // FitToButtons takes the form's fixed height from this panel.
    SetControlHeight(FPromptPanel, FPromptLabel->height() + OuterHeight(FButtonPanel));

    auto *buttonLayout = new TAlignLayout(FButtonPanel);
    const int count = int(options.size());
    for (int index = 0; index < count; ++index) {
        auto *button = new TQeltButton(FButtonPanel);
        button->setObjectName(QStringLiteral("btnOption%1").arg(index));
        button->SetCaption(options[index]);
        buttonLayout->AddWidget(button, TAlign::alLeft);
        SetControlLeft(button, index);
        // The gaps are right margins, so no gap is counted twice. A single button is both first
        // and last and gets the dialog margin on both sides.
        SetControlMargins(
            button, index == 0 ? guide.GetSpacingDialogBoxMarginHorz() : 0, 0,
            index == count - 1 ? guide.GetSpacingDialogBoxMarginHorz() : guide.GetSpacingBetweenButtonsHorz(), 0);
        // The cancel and default roles are tested separately, so one button can hold both. An
        // index outside the options matches no button.
        if (index == cancelAction) {
            button->SetCancel(true);
            button->SetModalResult(int(TModalResult::mrCancel));
        } else {
            button->SetModalResult(int(TModalResult::mrOk));
        }
        if (index == defaultAction) {
            button->SetDefault(true);
            button->setFocus();
        }
        // Runs after the button's own handler, which has closed the form already; the modal
        // loop ends only once this is stored.
        connect(button, &QPushButton::clicked, this, [this, index] { FResultIndex = index; });
        FButtons.push_back(button);
    }
    FitToButtons();
    CentreOnMainForm(this);
}

void TfrmOptionDialog::FitToButtons()
{
    // OuterWidth brings in the margins. Two buttons 80 wide with dialog margins of 10 and a gap of
    // 6 give (10 + 80 + 6) + (0 + 80 + 10) = 186.
    int rowWidth = 0;
    for (TQeltButton *button : FButtons) {
        SetControlWidth(button, button->GetOptimalWidth());
        rowWidth += OuterWidth(button);
    }
    // The frame is the window manager's and lies outside the client area, so the sizing frame
    // adds nothing here.
    setFixedSize(rowWidth, FPromptPanel->height());
    FButtonPanel->layout()->invalidate();
}

int TfrmOptionDialog::Run()
{
    // Clears the answer of an earlier run, so a second Run on the same form starts without a stale
    // index.
    FResultIndex = -1;
    return ShowModal() == int(TModalResult::mrOk) ? FResultIndex : FCancelIndex;
}

void TfrmOptionDialog::showEvent(QShowEvent *event)
{
    // Buttons() hands out the buttons, so captions may have changed since the constructor measured
    // them.
    FitToButtons();
    TViewForm::showEvent(event);
}

} // namespace Tallowin
