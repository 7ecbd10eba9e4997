/*
 * Extends the text search dialog with a row for choosing the fields to search. The constructor
 * builds the row and places it under the inherited top panel, while ArrangeControls sizes it after
 * the base has arranged its own controls. The combo box text is the one source of the chosen
 * fields: the button parses it into names, lets the user pick, and writes the result back.
 * FAvailableFields and FDisplayNames have to be filled by the owner before the button is of use.
 */
#include "ui/views/TfrmDataSearchDialog.h"

#include "ui/Localization.h"
#include "ui/TTextSearch.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TDataSearch.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltCheckBox.h"
#include "ui/views/TQeltComboBox.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TQeltPanel.h"
#include "ui/views/TfrmSelectFields.h"

#include <QFontMetrics>

#include <algorithm>

namespace Tallowin {

namespace {

// The separator for splitting a stored history; it must match the one HistoryText joins with.
const QString LineBreak = QStringLiteral("\r\n");

} // namespace

TfrmDataSearchDialog::TfrmDataSearchDialog(QWidget *parent) : TfrmTextSearchDialog(parent)
{
    setObjectName(QStringLiteral("frmDataSearchDialog"));
    FFieldsPanel = new TQeltPanel(this);
    FFieldsPanel->setObjectName(QStringLiteral("pnlFields"));
    // Right under the top panel: top-aligned panels stack in the order of their top.
    SetControlTop(FFieldsPanel, TopPanel()->geometry().bottom() + 1);
    // The cast relies on the base constructor having given the form a TAlignLayout.
    static_cast<TAlignLayout *>(layout())->AddWidget(FFieldsPanel, TAlign::alTop);
    // Becomes the panel's layout, which the casts below depend on.
    new TAlignLayout(FFieldsPanel);

    FSearchInFieldsLabel = new TQeltLabel(FFieldsPanel);
    FSearchInFieldsLabel->setObjectName(QStringLiteral("lblSearchInFields"));
    FSearchInFieldsLabel->SetCaption(Localize(QStringLiteral("Search in fields:")));
    FSearchInFieldsLabel->SetLayout(TQeltLabel::TTextLayout::tlCenter);
    static_cast<TAlignLayout *>(FFieldsPanel->layout())->AddWidget(FSearchInFieldsLabel, TAlign::alLeft);

    FSelectFieldsButton = new TQeltButton(FFieldsPanel);
    FSelectFieldsButton->setObjectName(QStringLiteral("btnSelectFields"));
    FSelectFieldsButton->SetCaption(QStringLiteral("..."));
    static_cast<TAlignLayout *>(FFieldsPanel->layout())->AddWidget(FSelectFieldsButton, TAlign::alRight);
    FSelectFieldsButton->SetOnClick(
        TNotifyEvent(this, QByteArrayLiteral("SelectFieldsClick"), [this](QObject *) { SelectFieldsClick(); }));

    FFieldsComboBox = new TQeltComboBox(FFieldsPanel);
    FFieldsComboBox->setObjectName(QStringLiteral("cbFields"));
    FFieldsComboBox->SetStyle(TQeltComboBox::TComboBoxStyle::csDropDown);
    FFieldsComboBox->SetAutoComplete(false);
    static_cast<TAlignLayout *>(FFieldsPanel->layout())->AddWidget(FFieldsComboBox, TAlign::alClient);

    // The inherited check box is reached by its object name. It is only hidden, so it still exists
    // for the base class.
    if (auto *selectionOnly = findChild<TQeltCheckBox *>(QStringLiteral("cbSearchSelectedOnly")))
        selectionOnly->setVisible(false);
    // The two calls form one chain: search text, fields, then the button.
    setTabOrder(SearchCombo(), FFieldsComboBox);
    setTabOrder(FFieldsComboBox, FSelectFieldsButton);
}

QString TfrmDataSearchDialog::FieldsText() const
{
    return FFieldsComboBox->Text();
}

void TfrmDataSearchDialog::SetFieldsText(const QString &value)
{
    FFieldsComboBox->SetText(value);
}

QString TfrmDataSearchDialog::FieldsTextHistory() const
{
    return HistoryText(FFieldsComboBox->Items());
}

void TfrmDataSearchDialog::SetFieldsTextHistory(const QString &value)
{
    // The typed text is kept aside and put back, so that replacing the list does not change what
    // the user entered.
    const QString text = FFieldsComboBox->Text();
    // Splitting an empty string would give one empty entry, hence the separate case.
    FFieldsComboBox->SetItems(value.isEmpty() ? QStringList() : value.split(LineBreak));
    FFieldsComboBox->SetText(text);
}

void TfrmDataSearchDialog::CloseQueryHistory()
{
    TfrmTextSearchDialog::CloseQueryHistory();
    const QString text = FFieldsComboBox->Text();
    // An empty fields text is not worth a history entry; the base class has already handled its
    // own history by now.
    if (text.isEmpty())
        return;
    QStringList items = FFieldsComboBox->Items();
    AddToHistory(items, text, true);
    FFieldsComboBox->SetItems(items);
    FFieldsComboBox->SetText(text);
}

int TfrmDataSearchDialog::ExtraPanelsHeight() const
{
    IUxGuide &guide = UxGuide();
    // One text box row plus the gap above it, for example 21 + 11 = 32. ArrangeControls gives the
    // row the same gap and height, so the two must change together.
    return guide.GetTextBoxHeight() + guide.GetSpacingUnrelatedControlsVert();
}

void TfrmDataSearchDialog::ArrangeControls()
{
    TfrmTextSearchDialog::ArrangeControls();
    // Guards a call that comes before the panel is created. Only the panel is checked, while the
    // label is used below without a check, so no call may come between the creation of the two.
    if (!FFieldsPanel)
        return;
    IUxGuide &guide = UxGuide();
    const int marginH = guide.GetSpacingDialogBoxMarginHorz();
    const int unrelatedV = guide.GetSpacingUnrelatedControlsVert();
    const int rowHeight = guide.GetTextBoxHeight();
    SetControlHeight(FFieldsPanel, ExtraPanelsHeight());
    // Both labels get the width of the wider one, so the two combo boxes line up.
    const QFontMetrics metrics(font());
    const int labelWidth = std::max(metrics.horizontalAdvance(FSearchLabel->Caption()),
                                    metrics.horizontalAdvance(FSearchInFieldsLabel->Caption()));
    SetControlWidth(FSearchLabel, labelWidth);
    SetControlWidth(FSearchInFieldsLabel, labelWidth);
    SetControlMargins(FSearchInFieldsLabel, marginH, unrelatedV, 0, 0);
    SetControlHeight(FSearchInFieldsLabel, rowHeight);
    SetControlMargins(FFieldsComboBox, guide.GetSpacingTextLabelHorz(), unrelatedV, 0, 0);
    // The row height serves as the width too, which makes the button square.
    SetControlWidth(FSelectFieldsButton, rowHeight);
    SetControlMargins(FSelectFieldsButton, guide.GetSpacingRelatedControlsHorz(), unrelatedV, marginH, 0);
    SetControlHeight(FSelectFieldsButton, rowHeight);
}

void TfrmDataSearchDialog::SelectFieldsClick()
{
    // The names are read from the text each time, so that edits typed by hand show up in the list.
    // On cancel the text stays as it was, but FSelectedFields has already been replaced.
    FSelectedFields = TDataSearch::FieldsTextNames(FieldsText());
    if (!ShowSelectFields(FAvailableFields, FDisplayNames, FSelectedFields, Localize(QStringLiteral("Select fields"))))
        return;
    SetFieldsText(TDataSearch::NamesToFieldsText(FSelectedFields));
}

} // namespace Tallowin
