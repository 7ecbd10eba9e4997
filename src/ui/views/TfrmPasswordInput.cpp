/*
 * Prompts for a secret in a modal form, with an optional repeat for confirmation and an optional
 * choice of alias. Both constructors hand over to Build, which stacks the rows made by AddRow
 * above a bottom panel; a non-null alias list decides that the alias row exists. Edits to the
 * texts lead to UpdateOkButton, and the switch leads to UpdateMasking. The free functions create
 * the form, run it and copy the texts out after OK, before the form is destroyed.
 */
#include "ui/views/TfrmPasswordInput.h"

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
#include "ui/views/TQeltToggleSwitch.h"

#include <QFontMetrics>
#include <QProxyStyle>

#include <algorithm>
#include <memory>

namespace Tallowin {

namespace {

// Masked edits show "*" for every character, whatever the desktop's style uses.
class TAsteriskMaskStyle : public QProxyStyle
{
public:
    // Replaces a single hint and passes the others to the proxied style, so the edits otherwise
    // keep that style's behaviour.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

TfrmPasswordInput::TfrmPasswordInput(const QString &caption, const QString &prompt, const QString &confirmPrompt,
                                     bool confirm, QWidget *parent)
    : TViewForm(parent), FConfirm(confirm)
{
    setObjectName(QStringLiteral("frmPasswordInput"));
    Build(caption, QString(), nullptr, prompt, confirmPrompt);
}

TfrmPasswordInput::TfrmPasswordInput(const QString &caption, const QString &aliasPrompt, const QStringList &aliases,
                                     const QString &prompt, const QString &confirmPrompt, bool confirm, QWidget *parent)
    : TViewForm(parent), FConfirm(confirm)
{
    setObjectName(QStringLiteral("frmAliasPasswordInput"));
    // The address of even an empty list is non-null, so the alias row still appears then, with
    // nothing selected.
    Build(caption, aliasPrompt, &aliases, prompt, confirmPrompt);
}

// Adds one labelled row below the earlier ones. The form's layout must already be a TAlignLayout,
// because the cast below is unchecked; Build creates it before the first call.
TQeltPanel *TfrmPasswordInput::AddRow(const QString &panelName, const QString &labelName, const QString &text,
                                      int labelWidth, QWidget *&control)
{
    IUxGuide &guide = UxGuide();
    auto *panel = new TQeltPanel(this);
    panel->setObjectName(panelName);
    static_cast<TAlignLayout *>(layout())->AddWidget(panel, TAlign::alTop);
    // Label and control both take the dialog margin at the top and none at the bottom, which
    // leaves exactly the text box height for them. A text box of 21 and a margin of 11 make a row
    // of 32.
    SetControlHeight(panel, guide.GetTextBoxHeight() + guide.GetSpacingDialogBoxMarginVert());
    auto *rowLayout = new TAlignLayout(panel);
    auto *label = new TQeltLabel(panel);
    label->setObjectName(labelName);
    label->setTextFormat(Qt::PlainText);
    label->SetLayout(TQeltLabel::TTextLayout::tlCenter);
    label->SetCaption(text);
    rowLayout->AddWidget(label, TAlign::alLeft);
    // Build passes the same width for each row, so the controls line up in one column.
    SetControlWidth(label, labelWidth);
    SetControlMargins(label, guide.GetSpacingDialogBoxMarginHorz(), guide.GetSpacingDialogBoxMarginVert(), 0, 0);
    // The control was created as a child of the form; it has to move to the row's panel, whose
    // layout places it.
    control->setParent(panel);
    rowLayout->AddWidget(control, TAlign::alClient);
    SetControlMargins(control, guide.GetSpacingTextLabelHorz(), guide.GetSpacingDialogBoxMarginVert(),
                      guide.GetSpacingDialogBoxMarginHorz(), 0);
    return panel;
}

void TfrmPasswordInput::Build(const QString &caption, const QString &aliasPrompt, const QStringList *aliases,
                              const QString &prompt, const QString &confirmPrompt)
{
    IUxGuide &guide = UxGuide();
    setFont(guide.GetMainFont());
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setBackgroundRole(QPalette::Button);
    new TAlignLayout(this);
    FMaskStyle = new TAsteriskMaskStyle();
    // QWidget::setStyle does not take ownership, so the form becomes the parent that deletes the
    // style.
    FMaskStyle->setParent(this);

    // The label column is as wide as the widest prompt with one blank added.
    const QFontMetrics metrics(font());
    // Measured with the form's font, which is why setFont comes first. The confirm prompt counts
    // even when its row is hidden: widths of 40, 70 and 110 give 110 in either case.
    int labelWidth = 0;
    for (const QString &text : {aliasPrompt, prompt, confirmPrompt})
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(text + QLatin1Char(' ')));

    const bool withAlias = aliases != nullptr;
    if (withAlias) {
        FAliasBox = new TQeltComboBox(this);
        FAliasBox->setObjectName(QStringLiteral("cbAlias"));
        FAliasBox->SetStyle(TQeltComboBox::TComboBoxStyle::csDropDownList);
        FAliasBox->SetItems(*aliases);
        FAliasBox->SetItemIndex(aliases->isEmpty() ? -1 : 0);
        QWidget *control = FAliasBox;
        AddRow(QStringLiteral("pnlAlias"), QStringLiteral("lblAlias"), aliasPrompt, labelWidth, control);
        // Connected after the items and the index are set: a change signal during that setup would
        // reach UpdateOkButton while FOkButton is still null.
        connect(FAliasBox, &QComboBox::currentIndexChanged, this, [this]() { UpdateOkButton(); });
    }
    FValueEdit = new TQeltEdit(this);
    FValueEdit->setObjectName(withAlias ? QStringLiteral("edPassword") : QStringLiteral("edValue"));
    QWidget *valueControl = FValueEdit;
    TQeltPanel *valuePanel = AddRow(withAlias ? QStringLiteral("pnlPassword") : QStringLiteral("pnlValue"),
                                    QStringLiteral("lblPrompt"), prompt, labelWidth, valueControl);
    // Built even without confirmation, so UpdateMasking can use both edits without a null test;
    // the row's panel is merely hidden.
    FConfirmEdit = new TQeltEdit(this);
    FConfirmEdit->setObjectName(QStringLiteral("edConfirmValue"));
    QWidget *confirmControl = FConfirmEdit;
    FConfirmPanel = AddRow(QStringLiteral("pnlConfirmValue"), QStringLiteral("lblConfirmPrompt"), confirmPrompt,
                           labelWidth, confirmControl);
    FConfirmPanel->setVisible(FConfirm);
    for (TQeltEdit *edit : {FValueEdit, FConfirmEdit}) {
        edit->setStyle(FMaskStyle);
        connect(edit, &TQeltEdit::TextChanged, this, [this]() { UpdateOkButton(); });
    }

    auto *bottom = new TQeltPanel(this);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    static_cast<TAlignLayout *>(layout())->AddWidget(bottom, TAlign::alTop);
    // The two spacings match the top and bottom margins given to the switch and the buttons below,
    // leaving one command button height for them.
    SetControlHeight(bottom, guide.GetCommandButtonHeight() + guide.GetSpacingUnrelatedControlsVert() +
                                 guide.GetSpacingDialogBoxMarginVert());
    auto *bottomLayout = new TAlignLayout(bottom);
    FShowChars = new TQeltToggleSwitch(bottom);
    FShowChars->setObjectName(QStringLiteral("cbShowChars"));
    FShowChars->SetCaption(Localize(QStringLiteral("Show characters")));
    FShowChars->SetChecked(false);
    bottomLayout->AddWidget(FShowChars, TAlign::alLeft);
    SetControlMargins(FShowChars, guide.GetSpacingDialogBoxMarginHorz(), guide.GetSpacingUnrelatedControlsVert(), 0,
                      guide.GetSpacingDialogBoxMarginVert());
    SetControlWidth(FShowChars, FShowChars->sizeHint().width());
    connect(FShowChars, &TQeltToggleSwitch::CheckedChanged, this, [this]() { UpdateMasking(); });

    const TOkCancelButtons buttons = AddOkCancelButtons(bottom);
    FOkButton = buttons.Ok;
    FCancelButton = buttons.Cancel;
    SetControlMargins(FOkButton, 0, guide.GetSpacingUnrelatedControlsVert(), 0, guide.GetSpacingDialogBoxMarginVert());
    SetControlMargins(FCancelButton, guide.GetSpacingBetweenButtonsHorz(), guide.GetSpacingUnrelatedControlsVert(),
                      guide.GetSpacingDialogBoxMarginHorz(), guide.GetSpacingDialogBoxMarginVert());
    for (TQeltButton *button : {FOkButton, FCancelButton})
        SetControlWidth(button, guide.GetCommandButtonWidth());

    // 60 base units wide; as high as the visible rows.
    int height = valuePanel->height() + bottom->height();
    // Rows from AddRow share one height, so the password row's height serves for the alias row
    // too.
    if (withAlias)
        height += valuePanel->height();
    // The hidden confirm panel keeps its height and must be left out here. With rows of 32 and a
    // bottom panel of 50, the plain form is 82 high, and 146 with both alias and confirmation.
    if (FConfirm)
        height += FConfirmPanel->height();
    setFixedSize(60 * guide.GetHorzBaseUnits(), height);
    // The switch was set before its signal was connected and no text has changed yet, so the
    // starting mask and OK state are applied by hand.
    UpdateMasking();
    UpdateOkButton();
    if (FAliasBox)
        FAliasBox->setFocus();
    else
        FValueEdit->setFocus();
    CentreOnMainForm(this);
}

void TfrmPasswordInput::UpdateOkButton()
{
    // The comparison is exact, including case and blanks. Two empty edits match, so OK starts
    // enabled with confirmation on as well.
    FOkButton->setEnabled(!FConfirm || FValueEdit->Text() == FConfirmEdit->Text());
}

void TfrmPasswordInput::UpdateMasking()
{
    // Both edits follow the one switch, so they are masked or readable together.
    const QLineEdit::EchoMode mode = FShowChars->Checked() ? QLineEdit::Normal : QLineEdit::Password;
    FValueEdit->setEchoMode(mode);
    FConfirmEdit->setEchoMode(mode);
}

QString TfrmPasswordInput::Value() const
{
    return FValueEdit->Text();
}

QString TfrmPasswordInput::Alias() const
{
    // Without an alias row there is no box to ask, and the result is a null string.
    return FAliasBox ? FAliasBox->Text() : QString();
}

bool InputPassword(const QString &caption, const QString &prompt, const QString &confirmPrompt, bool confirm,
                   QString &value)
{
    const auto form = std::make_unique<TfrmPasswordInput>(caption, prompt, confirmPrompt, confirm);
    if (form->ShowModal() != int(TModalResult::mrOk))
        return false;
    // Read while the form still exists; the unique_ptr destroys it, edits included, on return.
    value = form->Value();
    return true;
}

bool InputAliasPassword(const QString &caption, const QString &aliasPrompt, const QString &passwordPrompt, bool confirm,
                        QString &password, QString &alias, const QStringList &aliases, const QString &confirmPrompt)
{
    const auto form =
        std::make_unique<TfrmAliasPasswordInput>(caption, aliasPrompt, aliases, passwordPrompt, confirmPrompt, confirm);
    if (form->ShowModal() != int(TModalResult::mrOk))
        return false;
    // Both outputs are written after the result check, so any other way of closing leaves the
    // caller's password and alias as they were.
    password = form->Value();
    alias = form->Alias();
    return true;
}

} // namespace Tallowin
