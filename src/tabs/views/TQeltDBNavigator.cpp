/*
 * Shows a row of tool buttons that drive the dataset behind a data source. A click goes to
 * OnButtonClick first, which can suppress the built-in action, and then to DefaultAction, which
 * calls the dataset. In the other direction the data link reports dataset changes, and
 * UpdateButtons recomputes which buttons are enabled. The button index ties it together: the
 * looks, the created buttons, the actions and the enabled flags all rely on the same order.
 */
#include "tabs/views/TQeltDBNavigator.h"

#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TDataSource.h"
#include "ui/IMessageDialog.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace Tallowin {

namespace {

struct TButtonLook
{
    const char *Glyph;
    const char *Hint;
};

// Entry i gives the glyph and hint of button i, so a new or moved entry needs the same change in
// the button constants and in the enabled list of UpdateButtons.
const std::array<TButtonLook, TQeltDBNavigator::ButtonTotal> &ButtonLooks()
{
    static const std::array<TButtonLook, TQeltDBNavigator::ButtonTotal> looks{{
        {"\u21E4", "First record"},
        {"\u21DE", "Prior page"},
        {"\u25C0", "Prior record"},
        {"\u25B6", "Next record"},
        {"\u21DF", "Next page"},
        {"\u21E5", "Last record"},
        {"+", "Insert record"},
        {"\u2295", "Append record"},
        {"\u2212", "Delete record"},
        {"\u270E", "Edit record"},
        {"\u2713", "Post edit"},
        {"\u2715", "Cancel edit"},
        {"\u21BB", "Refresh data"},
        {"\u2691", "Save bookmark"},
        {"\u2690", "Go to bookmark"},
        {"\u25BD", "Filter"},
    }};
    return looks;
}

} // namespace

// Follows the dataset: every state change and scroll re-enables the buttons.
class TQeltDBNavigator::TLink : public TDataLink
{
public:
    explicit TLink(TQeltDBNavigator &navigator) : FNavigator(navigator) {}

protected:
    void ActiveChanged() override { FNavigator.UpdateButtons(); }
    void DataSetChanged() override { FNavigator.UpdateButtons(); }
    void EditingChanged() override { FNavigator.UpdateButtons(); }
    void DisabledStateChanged(bool disabled) override
    {
        // Nothing is done when the notifications are switched off; one update when they come back
        // on covers what changed in between.
        if (!disabled)
            FNavigator.UpdateButtons();
    }

private:
    TQeltDBNavigator &FNavigator;
};

TQeltDBNavigator::TQeltDBNavigator(QWidget *parent) : QWidget(parent), FLink(std::make_unique<TLink>(*this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < ButtonTotal; ++i) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("NavigatorButton%1").arg(i));
        button->setText(QString::fromUtf8(ButtonLooks()[static_cast<size_t>(i)].Glyph));
        button->setToolTip(QString::fromLatin1(ButtonLooks()[static_cast<size_t>(i)].Hint));
        button->setAutoRaise(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The index is captured by value, because the loop variable is gone by the time a click
        // arrives.
        connect(button, &QToolButton::clicked, this, [this, i] { BtnClick(i); });
        layout->addWidget(button);
        FButtons[static_cast<size_t>(i)] = button;
    }
    // The product's bars show Append; the bookmark buttons are not part of them.
    SetButtonVisible(nbSaveBookmark, false);
    SetButtonVisible(nbGotoBookmark, false);
    // Must follow the loop: UpdateButtons uses every entry of FButtons without a null check.
    UpdateButtons();
}

TQeltDBNavigator::~TQeltDBNavigator()
{
    // Detaches while the link and the buttons still exist, so no dataset notification can reach a
    // navigator that is partly destroyed.
    FLink->SetDataSource(nullptr);
}

TDataSource *TQeltDBNavigator::DataSource() const
{
    return FLink->DataSource();
}

void TQeltDBNavigator::SetDataSource(TDataSource *value)
{
    FLink->SetDataSource(value);
    UpdateButtons();
}

QToolButton *TQeltDBNavigator::Button(int index) const
{
    // An index out of range gives null, which lets SetButtonVisible ignore it.
    return index >= 0 && index < ButtonTotal ? FButtons[static_cast<size_t>(index)] : nullptr;
}

void TQeltDBNavigator::SetButtonVisible(int index, bool visible)
{
    if (QToolButton *button = Button(index))
        button->setVisible(visible);
}

void TQeltDBNavigator::BtnClick(int index)
{
    // The handler runs before the built-in action and can clear this flag to replace that action.
    // Without a handler the action always follows.
    bool doContinue = true;
    if (OnButtonClick)
        OnButtonClick(this, index, doContinue);
    if (doContinue)
        DefaultAction(index);
}

void TQeltDBNavigator::DefaultAction(int index)
{
    TDataSet *dataSet = FLink->DataSet();
    // An absent or closed dataset makes every action a no-op, so the cases below need no checks of
    // their own.
    if (!dataSet || !dataSet->Active())
        return;
    switch (index) {
    case nbFirst:
        dataSet->First();
        break;
    case nbPriorPage:
        // Paging moves by FPageSize records, backwards here and forwards for the next page.
        dataSet->MoveBy(-FPageSize);
        break;
    case nbPrior:
        dataSet->Prior();
        break;
    case nbNext:
        dataSet->Next();
        break;
    case nbNextPage:
        dataSet->MoveBy(FPageSize);
        break;
    case nbLast:
        dataSet->Last();
        break;
    case nbInsert:
        dataSet->Insert();
        break;
    case nbAppend:
        dataSet->Append();
        break;
    case nbDelete: {
        // Deletes only on an explicit Yes; without an installed message dialog nothing is deleted.
        IMessageDialog *dialog = MessageDialog();
        if (dialog && dialog->AskYesNo(QString(), QStringLiteral("Delete record?"), TMsgDlgType::mtConfirmation) ==
                          TModalResult::mrYes)
            dataSet->Delete();
        break;
    }
    case nbEdit:
        dataSet->Edit();
        break;
    case nbPost:
        dataSet->Post();
        break;
    case nbCancel:
        dataSet->Cancel();
        break;
    case nbRefresh:
        dataSet->Refresh();
        break;
    case nbSaveBookmark:
        FBookmark = dataSet->GetBookmark();
        // An empty bookmark counts as none, which keeps the Go to bookmark button disabled.
        FHasBookmark = !FBookmark.isEmpty();
        break;
    case nbGotoBookmark:
        // The row may have disappeared since the bookmark was saved, so its validity is checked
        // again before the jump.
        if (FHasBookmark && dataSet->BookmarkValid(FBookmark))
            dataSet->GotoBookmark(FBookmark);
        break;
    default:
        break;
    }
    // Needed besides the link's notifications, because saving a bookmark changes FHasBookmark
    // without changing the dataset.
    UpdateButtons();
}

void TQeltDBNavigator::UpdateButtons()
{
    TDataSet *dataSet = FLink->DataSet();
    const bool active = dataSet && FLink->Active();
    const bool browsing = active && dataSet->State() == TDataSetState::dsBrowse;
    const bool editing =
        active && (dataSet->State() == TDataSetState::dsEdit || dataSet->State() == TDataSetState::dsInsert);
    const bool canModify = active && dataSet->CanModify();
    // With no active dataset both ends and emptiness count as true. The short circuit also keeps a
    // null dataset from being called.
    const bool atStart = !active || dataSet->Bof();
    const bool atEnd = !active || dataSet->Eof();
    const bool empty = !active || dataSet->IsEmpty();
    // The flags stand in button index order. For an empty, modifiable dataset in browse state,
    // Insert, Append and Refresh are enabled while Delete and Edit are not; once a record is being
    // edited, Post and Cancel become enabled and the navigation buttons are disabled.
    const std::array<bool, ButtonTotal> enabled{
        browsing && !atStart,
        browsing && !atStart,
        browsing && !atStart,
        browsing && !atEnd,
        browsing && !atEnd,
        browsing && !atEnd,
        canModify && !editing,
        canModify && !editing,
        canModify && browsing && !empty,
        canModify && browsing && !empty,
        canModify && editing,
        canModify && editing,
        browsing,
        browsing && !empty,
        browsing && FHasBookmark,
        active,
    };
    for (int i = 0; i < ButtonTotal; ++i)
        FButtons[static_cast<size_t>(i)]->setEnabled(enabled[static_cast<size_t>(i)]);
}

} // namespace Tallowin
