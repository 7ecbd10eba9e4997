/*
 * Builds the text search dialog, the replace dialog derived from it and the window that asks about
 * a single replacement. Controls are created once, in the constructors, while ArrangeControls()
 * sizes them from the UxGuide() metrics, again at every show. The search settings have no fields
 * of their own: getters and setters go straight to the controls. On OK, done() or closeEvent()
 * calls the virtual CloseQueryHistory(), through which each dialog level records its own combo's
 * text. The confirmation window needs PrepareShow() before it is shown, because its size and
 * position come from the message and match stored there.
 */
#include "ui/views/TfrmTextSearchDialog.h"

#include "ui/IMessageDialog.h"
#include "ui/Localization.h"
#include "ui/TTextSearch.h"
#include "ui/views/DialogButtons_p.h"
#include "ui/views/DialogPlacement_p.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltCheckBox.h"
#include "ui/views/TQeltComboBox.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TQeltPanel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QStyle>

namespace Tallowin {

namespace {

// Separates the entries in the history strings on the way in, so an entry that held a CR LF itself
// would be split into two.
const QString LineBreak = QStringLiteral("\r\n");

// The panel must already carry a TAlignLayout: the cast is unchecked. The label takes its width
// later, in ArrangeControls().
TQeltLabel *AddLabel(TQeltPanel *panel, const QString &name, const QString &caption)
{
    auto *label = new TQeltLabel(panel);
    label->setObjectName(name);
    label->SetCaption(caption);
    label->SetLayout(TQeltLabel::TTextLayout::tlCenter);
    static_cast<TAlignLayout *>(panel->layout())->AddWidget(label, TAlign::alLeft);
    return label;
}

// Takes whatever width the label leaves, so a label has to be given its width for the combo's left
// edge to be right. Auto-completion is off, so typed text is not completed from the history.
TQeltComboBox *AddHistoryCombo(TQeltPanel *panel, const QString &name)
{
    auto *combo = new TQeltComboBox(panel);
    combo->setObjectName(name);
    combo->SetStyle(TQeltComboBox::TComboBoxStyle::csDropDown);
    combo->SetAutoComplete(false);
    static_cast<TAlignLayout *>(panel->layout())->AddWidget(combo, TAlign::alClient);
    return combo;
}

QString HistoryOf(const TQeltComboBox &combo)
{
    return HistoryText(combo.Items());
}

// Replaces the whole list but keeps the entered text, which is read first and put back last.
// Callers may therefore set the text and the history in either order.
void SetHistoryOf(TQeltComboBox &combo, const QString &value)
{
    const QString text = combo.Text();
    // Splitting an empty string would give a list with one empty entry, so an empty history is
    // turned into an empty list explicitly.
    combo.SetItems(value.isEmpty() ? QStringList() : value.split(LineBreak));
    combo.SetText(text);
}

/// The entered text moves to the top of the combo's list.
void RememberText(TQeltComboBox &combo, bool caseSensitive)
{
    const QString text = combo.Text();
    // An empty entry would be of no use in the list and would come back from a joined history as a
    // blank line.
    if (text.isEmpty())
        return;
    QStringList items = combo.Items();
    AddToHistory(items, text, caseSensitive);
    combo.SetItems(items);
    // The text is put back after the list is replaced, so a getter called after OK still returns
    // what was entered.
    combo.SetText(text);
}

// The options appear from top to bottom in the order of the calls. The group needs its
// TAlignLayout before the first call, since the layout is fetched from it here.
TQeltCheckBox *AddOption(TQeltGroupBox *group, const QString &name, const QString &caption)
{
    auto *box = new TQeltCheckBox(group);
    box->setObjectName(name);
    box->SetCaption(caption);
    static_cast<TAlignLayout *>(group->layout())->AddWidget(box, TAlign::alTop);
    return box;
}

} // namespace

// --- search dialog ---

TfrmTextSearchDialog::TfrmTextSearchDialog(QWidget *parent) : TViewForm(parent)
{
    BuildControls();
}

// Runs from the base constructor, before any part of a descendant exists. Parents are made before
// their children, and every Qt object gets a parent that deletes it.
void TfrmTextSearchDialog::BuildControls()
{
    setObjectName(QStringLiteral("frmTextSearchDialog"));
    setWindowTitle(Localize(QStringLiteral("Search Text")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setBackgroundRole(QPalette::Button);
    setFont(UxGuide().GetMainFont());
    new TAlignLayout(this);

    FTopPanel = AddAlignedPanel(this, QStringLiteral("pnlTop"), TAlign::alTop);
    FSearchLabel = AddLabel(FTopPanel, QStringLiteral("lblSearch"), Localize(QStringLiteral("Search for:")));
    FSearchCombo = AddHistoryCombo(FTopPanel, QStringLiteral("cbSearchText"));

    FMiddlePanel = AddAlignedPanel(this, QStringLiteral("pnlMiddle"), TAlign::alTop);
    FOptionsGroup = new TQeltGroupBox(FMiddlePanel);
    FOptionsGroup->setObjectName(QStringLiteral("gbSearchOptions"));
    FOptionsGroup->SetCaption(Localize(QStringLiteral("Options")));
    static_cast<TAlignLayout *>(FMiddlePanel->layout())->AddWidget(FOptionsGroup, TAlign::alLeft);
    // Has to come before the AddOption() calls, which look this layout up through the group.
    new TAlignLayout(FOptionsGroup);
    FCaseSensitive =
        AddOption(FOptionsGroup, QStringLiteral("cbSearchCaseSensitive"), Localize(QStringLiteral("Case sensitive")));
    FWholeWords =
        AddOption(FOptionsGroup, QStringLiteral("cbSearchWholeWords"), Localize(QStringLiteral("Whole words only")));
    FFromCursor =
        AddOption(FOptionsGroup, QStringLiteral("cbSearchFromCursor"), Localize(QStringLiteral("Search from cursor")));
    FSelectedOnly = AddOption(FOptionsGroup, QStringLiteral("cbSearchSelectedOnly"),
                              Localize(QStringLiteral("Selected text only")));
    FRegularExpression =
        AddOption(FOptionsGroup, QStringLiteral("cbRegularExpression"), Localize(QStringLiteral("Regular expression")));

    // Sits inside the middle panel and fills what the options group leaves free to its right; it
    // holds the direction at the top and the buttons at the bottom.
    FRightPanel = AddAlignedPanel(FMiddlePanel, QStringLiteral("pnlRight"), TAlign::alClient);
    FDirectionGroup = new TQeltGroupBox(FRightPanel);
    FDirectionGroup->setObjectName(QStringLiteral("rgSearchDirection"));
    FDirectionGroup->SetCaption(Localize(QStringLiteral("Direction")));
    static_cast<TAlignLayout *>(FRightPanel->layout())->AddWidget(FDirectionGroup, TAlign::alTop);
    new TAlignLayout(FDirectionGroup);
    FForward = new TQeltRadioButton(FDirectionGroup);
    FForward->setObjectName(QStringLiteral("rbForward"));
    FForward->SetCaption(Localize(QStringLiteral("Forward")));
    // A direction is chosen from the start, so SearchBackwards() is false until the user or a
    // caller picks the other button.
    FForward->SetChecked(true);
    FBackward = new TQeltRadioButton(FDirectionGroup);
    FBackward->setObjectName(QStringLiteral("rbBackward"));
    FBackward->SetCaption(Localize(QStringLiteral("Backward")));
    for (TQeltRadioButton *button : {FForward, FBackward})
        static_cast<TAlignLayout *>(FDirectionGroup->layout())->AddWidget(button, TAlign::alTop);

    FButtonRow = AddAlignedPanel(FRightPanel, QStringLiteral("pnlButtons"), TAlign::alBottom);
    const TOkCancelButtons buttons = AddOkCancelButtons(FButtonRow);
    FOkButton = buttons.Ok;
    FCancelButton = buttons.Cancel;
    // A virtual call inside a constructor reaches this class's version even when a replace dialog
    // is being built. That is why the descendant's constructor arranges once more.
    ArrangeControls();
    FSearchCombo->setFocus();
}

// Works from the outside in and back: panel heights and margins first, then the contents, and
// finally the window size summed from the same metrics. The sums at the end repeat the heights and
// margins set above them, so a change to one must be made in the other.
void TfrmTextSearchDialog::ArrangeControls()
{
    IUxGuide &guide = UxGuide();
    const int marginH = guide.GetSpacingDialogBoxMarginHorz();
    const int marginV = guide.GetSpacingDialogBoxMarginVert();
    const int unrelatedH = guide.GetSpacingUnrelatedControlsHorz();
    const int unrelatedV = guide.GetSpacingUnrelatedControlsVert();
    const int checkHeight = guide.GetCheckBoxHeight();

    // The top margin is part of the panel's height, and label and combo carry it as their own top
    // margin; what remains is exactly one text box height.
    SetControlHeight(FTopPanel, marginV + guide.GetTextBoxHeight());
    SetControlMargins(FSearchLabel, marginH, marginV, 0, 0);
    SetControlWidth(FSearchLabel, QFontMetrics(font()).horizontalAdvance(FSearchLabel->Caption()));
    SetControlMargins(FSearchCombo, guide.GetSpacingTextLabelHorz(), marginV, marginH, 0);

    // One column is as wide as OK and Cancel with the gap between them. With 75 pixel buttons and
    // a gap of 8 that is 2 * 75 + 8 = 158.
    const int groupWidth = 2 * guide.GetCommandButtonWidth() + guide.GetSpacingBetweenButtonsHorz();
    SetControlWidth(FOptionsGroup, groupWidth);
    SetControlMargins(FOptionsGroup, marginH, unrelatedV, 0, marginV);
    // This list has five boxes, and the 5 in lastBottom below counts them. A further option needs
    // both changed, or the group is too short for it.
    for (TQeltCheckBox *box : {FCaseSensitive, FWholeWords, FFromCursor, FSelectedOnly, FRegularExpression}) {
        SetControlHeight(box, checkHeight);
        SetControlMargins(box, guide.GetSpacingFromLeftEdgeOfGroupBoxHorz(),
                          guide.GetSpacingBetweenControlsInGroupBoxVert(), 0, 0);
    }
    SetControlMargins(FRightPanel, unrelatedH, unrelatedV, marginH, marginV);
    // Two of the four row heights go to the radio buttons; the other two leave room for the
    // group's caption and the space beneath.
    const int directionHeight = 4 * checkHeight;
    SetControlHeight(FDirectionGroup, directionHeight);
    for (TQeltRadioButton *button : {FForward, FBackward}) {
        SetControlHeight(button, checkHeight);
        SetControlMargins(button, guide.GetSpacingFromLeftEdgeOfGroupBoxHorz(), 0, 0, 0);
    }
    SetControlHeight(FButtonRow, guide.GetCommandButtonHeight());
    for (TQeltButton *button : {FOkButton, FCancelButton})
        SetControlWidth(button, guide.GetCommandButtonWidth());
    // Only OK carries the gap, which together with the two button widths fills the column of
    // groupWidth.
    SetControlMargins(FOkButton, 0, 0, guide.GetSpacingBetweenButtonsHorz(), 0);

    // The last check box's bottom inside the group: the caption's room, then five rows.
    const int lastBottom =
        FOptionsGroup->contentsMargins().top() + 5 * (guide.GetSpacingBetweenControlsInGroupBoxVert() + checkHeight);
    // The taller of the two columns decides. With marginV and unrelatedV 11, check boxes 17 high
    // and 4 apart, a caption room of 16, a last-control spacing of 7 and buttons 23 high,
    // lastBottom is 16 + 5 * 21 = 121. The left column then needs 14 + 121 = 135, the right one 11
    // + 68 + 23 = 102, and the panel becomes 11 + 135 = 146.
    const int middleHeight = marginV + std::max(2 * guide.GetSpacingLastControlInGroupBoxVert() + lastBottom,
                                                unrelatedV + directionHeight + guide.GetCommandButtonHeight());
    SetControlHeight(FMiddlePanel, middleHeight);
    // Two equal columns, the outer margins and the gap between them: with marginH and unrelatedH
    // 11 and columns of 158 the width is 22 + 316 + 11 = 349. In the height, ExtraPanelsHeight()
    // brings in what a descendant puts between the top and middle panels.
    setFixedSize(2 * marginH + 2 * groupWidth + unrelatedH,
                 marginV + guide.GetTextBoxHeight() + ExtraPanelsHeight() + middleHeight);
}

void TfrmTextSearchDialog::showEvent(QShowEvent *event)
{
    // The virtual call now reaches the descendant's version. Sizes are set before the base class
    // handles the event, and a metric changed since the last show is picked up.
    ArrangeControls();
    TViewForm::showEvent(event);
}

void TfrmTextSearchDialog::closeEvent(QCloseEvent *event)
{
    // Covers a close while the modal result is already mrOk; any other result leaves the lists as
    // they were.
    if (ModalResult() == int(TModalResult::mrOk))
        CloseQueryHistory();
    TViewForm::closeEvent(event);
}

void TfrmTextSearchDialog::done(int result)
{
    // The history is updated before the base class ends the dialog, so code that continues after
    // the dialog finds the new list. Cancelling skips this and keeps the old one.
    if (result == int(TModalResult::mrOk))
        CloseQueryHistory();
    TViewForm::done(result);
}

// Overrides call this version as well, otherwise the search text would not be recorded.
void TfrmTextSearchDialog::CloseQueryHistory()
{
    // The search history tells entries apart by case.
    RememberText(*FSearchCombo, true);
}

bool TfrmTextSearchDialog::SearchBackwards() const
{
    return FBackward->Checked();
}

// Both values check a button and neither unchecks one; clearing the opposite button is left to the
// radio buttons.
void TfrmTextSearchDialog::SetSearchBackwards(bool value)
{
    (value ? FBackward : FForward)->SetChecked(true);
}

bool TfrmTextSearchDialog::SearchCaseSensitive() const
{
    return FCaseSensitive->Checked();
}

void TfrmTextSearchDialog::SetSearchCaseSensitive(bool value)
{
    FCaseSensitive->SetChecked(value);
}

bool TfrmTextSearchDialog::SearchFromCursor() const
{
    return FFromCursor->Checked();
}

void TfrmTextSearchDialog::SetSearchFromCursor(bool value)
{
    FFromCursor->SetChecked(value);
}

bool TfrmTextSearchDialog::SearchInSelectionOnly() const
{
    return FSelectedOnly->Checked();
}

// Independent of SetSearchFromCursor(): the dialog enforces no rule between the two, so a caller
// can get both as true.
void TfrmTextSearchDialog::SetSearchInSelectionOnly(bool value)
{
    FSelectedOnly->SetChecked(value);
}

bool TfrmTextSearchDialog::SearchWholeWords() const
{
    return FWholeWords->Checked();
}

void TfrmTextSearchDialog::SetSearchWholeWords(bool value)
{
    FWholeWords->SetChecked(value);
}

bool TfrmTextSearchDialog::SearchRegularExpression() const
{
    return FRegularExpression->Checked();
}

void TfrmTextSearchDialog::SetSearchRegularExpression(bool value)
{
    FRegularExpression->SetChecked(value);
}

QString TfrmTextSearchDialog::SearchText() const
{
    return FSearchCombo->Text();
}

// Changes the entered text only; it joins the history list when the dialog ends with OK.
void TfrmTextSearchDialog::SetSearchText(const QString &value)
{
    FSearchCombo->SetText(value);
}

QString TfrmTextSearchDialog::SearchTextHistory() const
{
    return HistoryOf(*FSearchCombo);
}

void TfrmTextSearchDialog::SetSearchTextHistory(const QString &value)
{
    SetHistoryOf(*FSearchCombo, value);
}

// --- replace dialog ---

TfrmTextReplaceDialog::TfrmTextReplaceDialog(QWidget *parent) : TfrmTextSearchDialog(parent)
{
    // By now the base constructor has built and arranged the whole search dialog, so this replaces
    // the object name given there. The window title is left alone.
    setObjectName(QStringLiteral("frmTextReplaceDialog"));
    FReplacePanel = AddAlignedPanel(this, QStringLiteral("pnlReplace"), TAlign::alTop);
    // Between the search text and the options.
    SetControlTop(FReplacePanel, 1);
    // The middle panel was added to the layout before the replace panel, so the tops 1 and 2 are
    // needed to put it after. They express order, not final pixel positions.
    SetControlTop(MiddlePanel(), 2);
    FReplaceLabel = AddLabel(FReplacePanel, QStringLiteral("lblReplace"), Localize(QStringLiteral("Replace with:")));
    FReplaceCombo = AddHistoryCombo(FReplacePanel, QStringLiteral("cbReplaceText"));
    // The arrangement made in the base constructor knew nothing of the replace panel; this one
    // sizes it and makes the window taller.
    ArrangeControls();
}

void TfrmTextReplaceDialog::ArrangeControls()
{
    // Without the replace panel there is nothing to add, and the controls used below would be
    // null.
    if (!FReplacePanel) {
        TfrmTextSearchDialog::ArrangeControls();
        return;
    }
    IUxGuide &guide = UxGuide();
    const int unrelatedV = guide.GetSpacingUnrelatedControlsVert();
    // The spacing above the row is included in the height and returns as the top margin of label
    // and combo. ExtraPanelsHeight() must give the same sum.
    SetControlHeight(FReplacePanel, guide.GetTextBoxHeight() + unrelatedV);
    SetControlMargins(FReplaceLabel, guide.GetSpacingDialogBoxMarginHorz(), unrelatedV, 0, 0);
    SetControlMargins(FReplaceCombo, guide.GetSpacingTextLabelHorz(), unrelatedV, guide.GetSpacingDialogBoxMarginHorz(),
                      0);
    // Runs before the label widths are set below, because it sets the search label to its own
    // caption's width and would undo the common one.
    TfrmTextSearchDialog::ArrangeControls();
    // Both labels as wide as the wider one, so that the two combos line up.
    const QFontMetrics metrics(font());
    // If the captions measure 60 and 72 pixels, both labels become 72 wide. The left margin and
    // the gap before the combo are the same in both rows, so the combos start at the same x.
    const int width = std::max(metrics.horizontalAdvance(FSearchLabel->Caption()),
                               metrics.horizontalAdvance(FReplaceLabel->Caption()));
    SetControlWidth(FSearchLabel, width);
    SetControlWidth(FReplaceLabel, width);
}

int TfrmTextReplaceDialog::ExtraPanelsHeight() const
{
    // Must equal the height ArrangeControls() gives the replace panel; a smaller value would leave
    // the fixed window too short for the middle panel.
    return FReplacePanel ? UxGuide().GetTextBoxHeight() + UxGuide().GetSpacingUnrelatedControlsVert() : 0;
}

void TfrmTextReplaceDialog::CloseQueryHistory()
{
    // Records the search text first; the two histories stay separate lists with different case
    // rules.
    TfrmTextSearchDialog::CloseQueryHistory();
    // The replacement history looks entries up ignoring case.
    RememberText(*FReplaceCombo, false);
}

QString TfrmTextReplaceDialog::ReplaceText() const
{
    return FReplaceCombo->Text();
}

void TfrmTextReplaceDialog::SetReplaceText(const QString &value)
{
    FReplaceCombo->SetText(value);
}

QString TfrmTextReplaceDialog::ReplaceTextHistory() const
{
    return HistoryOf(*FReplaceCombo);
}

void TfrmTextReplaceDialog::SetReplaceTextHistory(const QString &value)
{
    SetHistoryOf(*FReplaceCombo, value);
}

// --- confirmation ---

TConfirmReplaceDialog::TConfirmReplaceDialog(QWidget *parent) : TViewForm(parent)
{
    setObjectName(QStringLiteral("ConfirmReplaceDialog"));
    setWindowTitle(Localize(QStringLiteral("Confirm replace")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setBackgroundRole(QPalette::Button);
    setFont(UxGuide().GetMainFont());
    auto *layout = new TAlignLayout(this);
    FButtonRow = new TQeltPanel(this);
    FButtonRow->setObjectName(QStringLiteral("pnlButtons"));
    layout->AddWidget(FButtonRow, TAlign::alBottom);
    auto *row = new TAlignLayout(FButtonRow);
    // The order matters beyond the display: index 0 becomes the default button, index 2 the cancel
    // button, and ArrangeControls() gives the outer margins to the first and last. Captions are
    // translated when the buttons are made.
    const struct
    {
        const char *Name;
        const char *Caption;
        TModalResult Result;
    } buttons[] = {{"btnReplace", "&Yes", TModalResult::mrYes},
                   {"btnSkip", "&No", TModalResult::mrNo},
                   {"btnCancel", "&Cancel", TModalResult::mrCancel},
                   {"btnReplaceAll", "Yes to &all", TModalResult::mrYesToAll}};
    for (int i = 0; i < 4; ++i) {
        auto *button = new TQeltButton(FButtonRow);
        button->setObjectName(QString::fromLatin1(buttons[i].Name));
        button->SetCaption(Localize(QString::fromLatin1(buttons[i].Caption)));
        button->SetModalResult(int(buttons[i].Result));
        row->AddWidget(button, TAlign::alLeft);
        // The index serves as a left position that keeps the left-aligned buttons in table order.
        SetControlLeft(button, i);
        FButtons[i] = button;
    }
    // Enter answers Yes for this occurrence, Escape cancels.
    FButtons[0]->SetDefault(true);
    FButtons[2]->SetCancel(true);
    FIcon = new QLabel(this);
    FIcon->setObjectName(QStringLiteral("imgQuestion"));
    FIcon->setAlignment(Qt::AlignCenter);
    const QIcon question = style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this);
    const int extent = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    FIcon->setPixmap(question.pixmap(extent, extent));
    SetControlWidth(FIcon, extent);
    layout->AddWidget(FIcon, TAlign::alLeft);
    FMessage = new TQeltLabel(this);
    FMessage->setObjectName(QStringLiteral("lblMessage"));
    // The message contains text from the document. With automatic format detection, a match such
    // as <b>x</b> could be shown as formatted text instead of as its characters.
    FMessage->setTextFormat(Qt::PlainText);
    FMessage->SetLayout(TQeltLabel::TTextLayout::tlCenter);
    // Takes the space left by the button row and the icon.
    layout->AddWidget(FMessage, TAlign::alClient);
}

// Only stores the message and the match; sizing and moving wait for the show event. Call it before
// each showing, or the window appears with the previous question beside the previous match.
void TConfirmReplaceDialog::PrepareShow(const QRect &editorRect, int x, int y1, int y2, const QString &found)
{
    const QScreen *screen = QApplication::primaryScreen();
    // Without a primary screen a width of 1024 is assumed, so the message still gets a limit.
    const int screenWidth = screen ? screen->geometry().width() : 1024;
    const QFontMetrics metrics(UxGuide().GetMainFont());
    FMessage->SetCaption(ConfirmReplaceMessage(
        found, screenWidth, [&metrics](const QString &text) { return metrics.horizontalAdvance(text); }));
    FEditorRect = editorRect;
    FX = x;
    FY1 = y1;
    FY2 = y2;
}

QString TConfirmReplaceDialog::Message() const
{
    return FMessage->Caption();
}

// Measures the button row and the message separately, makes the window as wide as the wider one
// and then places it.
void TConfirmReplaceDialog::ArrangeControls()
{
    IUxGuide &guide = UxGuide();
    const int marginH = guide.GetSpacingDialogBoxMarginHorz();
    for (int i = 0; i < 3; ++i)
        SetControlWidth(FButtons[i], guide.GetCommandButtonWidth());
    // Sums widths with margins. With four 75 pixel buttons, outer margins of 11 and gaps of 8 it
    // is 86 + 83 + 83 + 94 = 346.
    int rowWidth = 0;
    for (int i = 0; i < 4; ++i) {
        SetControlWidth(FButtons[i], FButtons[i]->GetOptimalWidth());
        const int left = i == 0 ? marginH : guide.GetSpacingBetweenButtonsHorz();
        SetControlMargins(FButtons[i], left, 0, i == 3 ? marginH : 0, 0);
        rowWidth += OuterWidth(FButtons[i]);
    }
    SetControlHeight(FButtonRow, guide.GetCommandButtonHeight());
    SetControlMargins(FButtonRow, 0, 0, 0, guide.GetSpacingDialogBoxMarginVert());
    SetControlMargins(FIcon, marginH, 0, guide.GetSpacingUnrelatedControlsHorz(), 0);
    SetControlMargins(FMessage, 0, guide.GetSpacingFirstControlInGroupBoxVert(), marginH,
                      guide.GetSpacingLastControlInGroupBoxVert());
    const int textWidth = QFontMetrics(guide.GetMainFont()).horizontalAdvance(FMessage->Caption());
    // The icon's outer width already holds the left margin and the gap before the text; the
    // marginH added here is the one to the right of the text.
    const int messageWidth = OuterWidth(FIcon) + marginH + textWidth;
    // For a row of 346 and a message of 446, the first button's left margin grows from 11 to 11 +
    // 50 = 61, which shifts the whole row. When the row is the wider one, its margins stay as they
    // are.
    if (messageWidth > rowWidth) {
        // The button row is centred under the wider message.
        SetControlMargins(FButtons[0], marginH + (messageWidth - rowWidth) / 2, 0, 0, 0);
    }
    // The message area is at least 64 pixels high, however small the font.
    const int upper = std::max(64, guide.GetTextLabelHeight() + guide.GetSpacingFirstControlInGroupBoxVert() +
                                       guide.GetSpacingLastControlInGroupBoxVert());
    const QSize size(std::max(rowWidth, messageWidth),
                     upper + guide.GetCommandButtonHeight() + guide.GetSpacingDialogBoxMarginVert());
    setFixedSize(size);
    // The frame lies outside the client area: the placement is of the whole window.
    const QSize outer = frameGeometry().size() - geometry().size() + size;
    // move() on a window positions its frame, so the size passed on includes it: a client area of
    // 446 x 98 with a frame adding 16 x 39 is placed as 462 x 137.
    move(ConfirmReplacePosition(FEditorRect, FX, FY1, FY2, outer));
}

void TConfirmReplaceDialog::showEvent(QShowEvent *event)
{
    // Placing comes after sizing, since the position depends on the window's outer size.
    ArrangeControls();
    TViewForm::showEvent(event);
}

} // namespace Tallowin
