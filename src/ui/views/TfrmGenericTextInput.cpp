/*
 * Builds a modal form that asks for one text and hands the answer back by reference. The
 * constructor stacks two panels, the upper with the prompt and one input, the lower with the
 * buttons, and takes the form's height from theirs. Whether the list of values is empty decides
 * which input exists; the other pointer stays null, and reading the result depends on that. The
 * wrapper function shows the form and copies the text out only after OK.
 */
#include "ui/views/TfrmGenericTextInput.h"

#include "ui/IMessageDialog.h"
#include "ui/Localization.h"
#include "ui/views/DialogButtons_p.h"
#include "ui/views/DialogPlacement_p.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltComboBox.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TQeltPanel.h"

#include <QFontMetrics>

#include <memory>

namespace Tallowin {

TfrmGenericTextInput::TfrmGenericTextInput(const QString &caption, const QString &prompt, const QStringList &values,
                                           const QString &value, QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("frmGenericTextInput"));
    IUxGuide &guide = UxGuide();
    // The font comes first because the prompt's width is measured with it further down.
    setFont(guide.GetMainFont());
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setBackgroundRole(QPalette::Button);
    auto *formLayout = new TAlignLayout(this);

    FTopPanel = new TQeltPanel(this);
    FTopPanel->setObjectName(QStringLiteral("pnlTop"));
    formLayout->AddWidget(FTopPanel, TAlign::alTop);
    // The height is one text box plus the top margin that the input gets below: with a box of 21
    // and a margin of 7 the panel is 28, which leaves 21 for the input.
    SetControlHeight(FTopPanel, guide.GetTextBoxHeight() + guide.GetSpacingDialogBoxMarginVert());
    auto *topLayout = new TAlignLayout(FTopPanel);

    FPromptLabel = new TQeltLabel(FTopPanel);
    FPromptLabel->setObjectName(QStringLiteral("lblPrompt"));
    // Plain text keeps a prompt that contains markup characters from being rendered as rich text.
    FPromptLabel->setTextFormat(Qt::PlainText);
    FPromptLabel->SetLayout(TQeltLabel::TTextLayout::tlCenter);
    FPromptLabel->SetCaption(prompt);
    topLayout->AddWidget(FPromptLabel, TAlign::alLeft);
    SetControlWidth(FPromptLabel, QFontMetrics(font()).horizontalAdvance(prompt));
    SetControlMargins(FPromptLabel, guide.GetSpacingDialogBoxMarginHorz(), guide.GetSpacingDialogBoxMarginVert(), 0, 0);

    QWidget *input = nullptr;
    if (!values.isEmpty()) {
        FComboBox = new TQeltComboBox(FTopPanel);
        FComboBox->setObjectName(QStringLiteral("cbxValue"));
        FComboBox->SetStyle(TQeltComboBox::TComboBoxStyle::csDropDownList);
        FComboBox->SetItems(values);
        // The first entry equal to the value, ignoring case; none when there is none.
        FComboBox->SetItemIndex(-1);
        // The item index doubles as the stop flag: the loop ends once it is no longer negative.
        // With Red, RED and a value of red, entry 0 is chosen and entry 1 is not looked at.
        for (qsizetype i = 0; i < values.size() && FComboBox->ItemIndex() < 0; ++i)
            if (values[i].compare(value, Qt::CaseInsensitive) == 0)
                FComboBox->SetItemIndex(int(i));
        input = FComboBox;
    } else {
        FEdit = new TQeltEdit(FTopPanel);
        FEdit->setObjectName(QStringLiteral("edtValue"));
        FEdit->SetText(value);
        input = FEdit;
    }
    topLayout->AddWidget(input, TAlign::alClient);
    SetControlMargins(input, guide.GetSpacingTextLabelHorz(), guide.GetSpacingDialogBoxMarginVert(),
                      guide.GetSpacingDialogBoxMarginHorz(), 0);
    input->setFocus();

    FBottomPanel = new TQeltPanel(this);
    FBottomPanel->setObjectName(QStringLiteral("pnlBottom"));
    formLayout->AddWidget(FBottomPanel, TAlign::alTop);
    // Starting at the top panel's height puts this panel below it, though both are aligned to the
    // top.
    SetControlTop(FBottomPanel, FTopPanel->height());
    SetControlHeight(FBottomPanel, guide.GetCommandButtonHeight() + guide.GetSpacingUnrelatedControlsVert() +
                                       guide.GetSpacingDialogBoxMarginVert());
    new TAlignLayout(FBottomPanel);

    const TOkCancelButtons buttons = AddOkCancelButtons(FBottomPanel);
    FOkButton = buttons.Ok;
    FCancelButton = buttons.Cancel;
    SetControlMargins(FOkButton, 0, guide.GetSpacingUnrelatedControlsVert(), 0, guide.GetSpacingDialogBoxMarginVert());
    SetControlMargins(FCancelButton, guide.GetSpacingBetweenButtonsHorz(), guide.GetSpacingUnrelatedControlsVert(),
                      guide.GetSpacingDialogBoxMarginHorz(), guide.GetSpacingDialogBoxMarginVert());
    for (TQeltButton *button : {FOkButton, FCancelButton})
        SetControlWidth(button, button->GetOptimalWidth());

    // The width is fixed in base units; the height is what the two panels take.
    setFixedSize(50 * guide.GetHorzBaseUnits(), FTopPanel->height() + FBottomPanel->height());
    // Centring comes last, once the fixed size is known.
    CentreOnMainForm(this);
}

// Exactly one of the two inputs was created, so a null combo box means that the edit box exists.
QString TfrmGenericTextInput::Text() const
{
    return FComboBox ? FComboBox->Text() : FEdit->Text();
}

// The caller's value seeds the form and is overwritten only after OK. The text is read while the
// form still exists, since it is destroyed on return.
bool ShowGenericTextInput(const QString &caption, const QString &prompt, const QStringList &values, QString &value)
{
    const auto form = std::make_unique<TfrmGenericTextInput>(caption, prompt, values, value);
    if (form->ShowModal() != int(TModalResult::mrOk))
        return false;
    value = form->Text();
    return true;
}

} // namespace Tallowin
