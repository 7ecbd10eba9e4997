/*
 * Lets the user build an ordered choice of columns by moving names between two lists. The form's
 * string lists feed the list widgets: Add, AddAll, Remove and RemoveAll change the chosen names
 * and call RefreshLists, while Move reorders the widget and reads the names back from it.
 * UpdateButtons then derives the enabled states from the current rows. ShowSelectFields wraps the
 * form, translating field names to display names before it runs and back after OK.
 */
#include "ui/views/TfrmSelectFields.h"

#include "platform/dataaccess/TDataAccessTypes.h"
#include "ui/IMessageDialog.h"
#include "ui/Localization.h"
#include "ui/views/DialogButtons_p.h"
#include "ui/views/DialogPlacement_p.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TQeltPanel.h"

#include <QFontMetrics>
#include <QListWidget>

#include <algorithm>

namespace Tallowin {

namespace {

// The panel must already carry a TAlignLayout, as the cast is unchecked; the same holds for
// AddList.
TQeltLabel *AddLabel(TQeltPanel *panel, const QString &name, const QString &caption)
{
    auto *label = new TQeltLabel(panel);
    label->setObjectName(name);
    label->SetCaption(caption);
    static_cast<TAlignLayout *>(panel->layout())->AddWidget(label, TAlign::alTop);
    return label;
}

QListWidget *AddList(TQeltPanel *panel, const QString &name)
{
    auto *list = new QListWidget(panel);
    list->setObjectName(name);
    static_cast<TAlignLayout *>(panel->layout())->AddWidget(list, TAlign::alClient);
    return list;
}

QStringList ItemsOf(const QListWidget &list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items.append(list.item(i)->text());
    return items;
}

void SelectRow(QListWidget &list, int row)
{
    // With no rows the upper bound below would be -1, under the lower bound 0, which std::clamp
    // does not allow.
    if (list.count() == 0)
        return;
    // Row 3 in a list of three becomes row 2, so callers can pass the old row after a removal.
    list.setCurrentRow(std::clamp(row, 0, list.count() - 1));
}

} // namespace

TfrmSelectFields::TfrmSelectFields(QWidget *parent) : TViewForm(parent)
{
    setObjectName(QStringLiteral("TfrmSelectFields"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setFont(UxGuide().GetMainFont());
    new TAlignLayout(this);

    FBottomPanel = AddAlignedPanel(this, QStringLiteral("pnlBottom"), TAlign::alBottom);
    const TOkCancelButtons buttons = AddOkCancelButtons(FBottomPanel);
    FOkButton = buttons.Ok;
    FCancelButton = buttons.Cancel;

    FLeftPanel = AddAlignedPanel(this, QStringLiteral("pnlLeft"), TAlign::alLeft);
    FAvailableLabel = AddLabel(FLeftPanel, QStringLiteral("lblAvailable"),
                               Localize(QStringLiteral("Available columns")) + QStringLiteral(":"));
    FAvailableList = AddList(FLeftPanel, QStringLiteral("lbAvailable"));
    FCentrePanel = AddAlignedPanel(this, QStringLiteral("pnlCentre"), TAlign::alLeft);
    const QString captions[6] = {
        Localize(QStringLiteral("Add")) + QStringLiteral(" ->"),
        Localize(QStringLiteral("Add All")) + QStringLiteral(" ->"),
        QStringLiteral("<- ") + Localize(QStringLiteral("Remove")),
        QStringLiteral("<- ") + Localize(QStringLiteral("Remove All")),
        Localize(QStringLiteral("Move Up")),
        Localize(QStringLiteral("Move Down")),
    };
    // Captions, names and actions are parallel arrays, and the header's accessors use the same
    // positions (AddButton is 0, MoveDownButton is 5). A reordering has to change all of them
    // together.
    const char *names[6] = {"btnAdd", "btnAddAll", "btnRemove", "btnRemoveAll", "btnMoveUp", "btnMoveDown"};
    void (TfrmSelectFields::*actions[6])() = {&TfrmSelectFields::Add,    &TfrmSelectFields::AddAll,
                                              &TfrmSelectFields::Remove, &TfrmSelectFields::RemoveAll,
                                              &TfrmSelectFields::MoveUp, &TfrmSelectFields::MoveDown};
    for (int i = 0; i < 6; ++i) {
        auto *button = new TQeltButton(FCentrePanel);
        button->setObjectName(QString::fromLatin1(names[i]));
        button->SetCaption(captions[i]);
        static_cast<TAlignLayout *>(FCentrePanel->layout())->AddWidget(button, TAlign::alTop);
        SetControlTop(button, i * 100);
        const auto action = actions[i];
        // The Move buttons depend on the row count as well as on the current row, so the states
        // are recomputed after the action instead of relying on currentRowChanged alone.
        connect(button, &QPushButton::clicked, this, [this, action] {
            (this->*action)();
            UpdateButtons();
        });
        FButtons[i] = button;
    }
    FRightPanel = AddAlignedPanel(this, QStringLiteral("pnlRight"), TAlign::alClient);
    FSelectedLabel = AddLabel(FRightPanel, QStringLiteral("lblSelected"),
                              Localize(QStringLiteral("Selected columns")) + QStringLiteral(":"));
    FSelectedList = AddList(FRightPanel, QStringLiteral("lbSelected"));

    // A double click has already made the item current, so Add and Remove can work from the
    // current row here too.
    connect(FAvailableList, &QListWidget::itemDoubleClicked, this, [this] {
        Add();
        UpdateButtons();
    });
    connect(FSelectedList, &QListWidget::itemDoubleClicked, this, [this] {
        Remove();
        UpdateButtons();
    });
    connect(FAvailableList, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(FSelectedList, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });

    resize(480, 320);
    IUxGuide &guide = UxGuide();
    const int labelHeight = FAvailableLabel->sizeHint().height();
    // The window manager draws the frame, so its caption and sizing frame add nothing here.
    const int minHeight = guide.GetSpacingDialogBoxMarginVert() + labelHeight + guide.GetSpacingTextLabelVert() +
                          6 * guide.GetCommandButtonHeight() + 5 * guide.GetSpacingBetweenButtonsVert() +
                          guide.GetCommandButtonHeight() + guide.GetSpacingUnrelatedControlsVert() +
                          guide.GetSpacingDialogBoxMarginVert();
    // The height covers the label, six action buttons with five gaps, and the OK row. Multiplying
    // before dividing keeps the 4:3 ratio from being truncated to 1: a height of 300 gives a width
    // of 400.
    setMinimumSize(minHeight * 4 / 3, minHeight);
    // From here on the panels and buttons exist, so resizeEvent may arrange them.
    FBuilt = true;
}

// Rebuilds both widgets from the string lists and puts both current rows back to 0. Callers that
// want another row must select it afterwards.
void TfrmSelectFields::RefreshLists()
{
    FAvailableList->clear();
    for (const QString &name : std::as_const(FAvailableFieldNames)) {
        // Names on offer that differ from a chosen one just in case count as chosen and are left
        // out.
        if (!FSelectedFieldNames.contains(name, Qt::CaseInsensitive))
            FAvailableList->addItem(name);
    }
    FSelectedList->clear();
    FSelectedList->addItems(FSelectedFieldNames);
    SelectRow(*FAvailableList, 0);
    SelectRow(*FSelectedList, 0);
}

void TfrmSelectFields::UpdateButtons()
{
    // SelectRow gives a non-empty list a current row, so a row of -1 normally means that the list
    // is empty; that is why Add All and Remove All can use the same test.
    const bool left = FAvailableList->currentRow() >= 0;
    const int right = FSelectedList->currentRow();
    AddButton()->setEnabled(left);
    AddAllButton()->setEnabled(left);
    RemoveButton()->setEnabled(right >= 0);
    RemoveAllButton()->setEnabled(right >= 0);
    // With three rows, row 0 can move down only, row 1 both ways and row 2 up only; a single row
    // cannot move.
    MoveUpButton()->setEnabled(right > 0);
    MoveDownButton()->setEnabled(right >= 0 && right < FSelectedList->count() - 1);
}

void TfrmSelectFields::Add()
{
    // Row and text are taken before RefreshLists, which deletes the items and resets the current
    // row.
    const int row = FAvailableList->currentRow();
    if (row < 0)
        return;
    FSelectedFieldNames.append(FAvailableList->item(row)->text());
    RefreshLists();
    // The same row number now holds the next name, so repeated Add walks down the list. After the
    // last row the clamp steps back by one.
    SelectRow(*FAvailableList, row);
    SelectRow(*FSelectedList, FSelectedList->count() - 1);
}

void TfrmSelectFields::AddAll()
{
    // Takes the names from the widget, not from FAvailableFieldNames, so those already chosen are
    // not appended twice.
    FSelectedFieldNames.append(ItemsOf(*FAvailableList));
    RefreshLists();
}

void TfrmSelectFields::Remove()
{
    const int row = FSelectedList->currentRow();
    if (row < 0)
        return;
    // Relies on the widget rows and FSelectedFieldNames having the same order, which RefreshLists
    // and Move keep. Removing row 1 of A, B, C leaves A, C with C current.
    const QString name = FSelectedFieldNames.takeAt(row);
    RefreshLists();
    SelectRow(*FSelectedList, row);
    // The removed name is back at its original place on the left and becomes current, so Add can
    // undo the removal. It is not found if the names on offer do not contain it.
    const QList<QListWidgetItem *> found = FAvailableList->findItems(name, Qt::MatchExactly);
    if (!found.isEmpty())
        FAvailableList->setCurrentItem(found.front());
}

void TfrmSelectFields::RemoveAll()
{
    FSelectedFieldNames.clear();
    RefreshLists();
}

void TfrmSelectFields::MoveUp()
{
    Move(-1);
}

void TfrmSelectFields::MoveDown()
{
    Move(1);
}

void TfrmSelectFields::Move(int delta)
{
    const int row = FSelectedList->currentRow();
    const int other = row + delta;
    // Covers no current row as well as a step past either end, so MoveUp and MoveDown need no
    // checks of their own.
    if (row < 0 || other < 0 || other >= FSelectedList->count())
        return;
    // takeItem hands ownership to the caller and insertItem gives it back to the list. Moving A
    // down in A, B, C leaves B, C, and inserting at 1 gives B, A, C.
    QListWidgetItem *item = FSelectedList->takeItem(row);
    FSelectedList->insertItem(other, item);
    FSelectedList->setCurrentRow(other);
    // The string list must follow the new order, since Remove indexes it by row and
    // ShowSelectFields reads the result from it.
    FSelectedFieldNames = ItemsOf(*FSelectedList);
}

void TfrmSelectFields::ArrangeControls()
{
    IUxGuide &guide = UxGuide();
    const QFontMetrics metrics(font());
    int widest = 0;
    for (TQeltButton *button : {AddButton(), RemoveButton(), MoveUpButton(), MoveDownButton()})
        widest = std::max(widest, metrics.horizontalAdvance(button->Caption()));
    const int related = guide.GetSpacingRelatedControlsHorz();
    // The standard button width is the lower limit. A widest caption of 70 with spacings of 12
    // gives 94 against a standard 75; with 7 on each side the centre panel becomes 108.
    const int content = std::max(widest + 2 * guide.GetSpacingUnrelatedControlsHorz(), guide.GetCommandButtonWidth());
    const int centre = content + 2 * related;
    const int marginH = guide.GetSpacingDialogBoxMarginHorz();
    const int marginV = guide.GetSpacingDialogBoxMarginVert();
    SetControlWidth(FCentrePanel, centre);
    // The top margin repeats the label's margin, height and lower spacing, so the first button
    // starts level with the top of the lists.
    SetControlMargins(FCentrePanel, 0, marginV + FAvailableLabel->sizeHint().height() + guide.GetSpacingTextLabelVert(),
                      0, 0);
    for (TQeltButton *button : FButtons) {
        SetControlHeight(button, guide.GetCommandButtonHeight());
        SetControlMargins(button, related, 0, related, guide.GetSpacingBetweenButtonsVert());
    }
    // The left panel gets half of what the centre leaves and the right panel fills the remainder:
    // 480 - 108 = 372 gives 186. The lower limit of 0 avoids a negative width in a very narrow
    // form.
    const int rest = std::max(0, width() - centre);
    SetControlWidth(FLeftPanel, rest / 2);
    SetControlMargins(FAvailableLabel, marginH, marginV, 0, guide.GetSpacingTextLabelVert());
    SetControlMargins(FSelectedLabel, 0, marginV, marginH, guide.GetSpacingTextLabelVert());
    SetControlMargins(FAvailableList, marginH, 0, 0, 0);
    SetControlMargins(FSelectedList, 0, 0, marginH, 0);
    const int unrelatedV = guide.GetSpacingUnrelatedControlsVert();
    SetControlHeight(FBottomPanel, guide.GetCommandButtonHeight() + unrelatedV + marginV);
    for (TQeltButton *button : {FOkButton, FCancelButton})
        SetControlWidth(button, guide.GetCommandButtonWidth());
    SetControlMargins(FOkButton, 0, unrelatedV, guide.GetSpacingBetweenButtonsHorz(), marginV);
    SetControlMargins(FCancelButton, 0, unrelatedV, marginH, marginV);
}

void TfrmSelectFields::showEvent(QShowEvent *event)
{
    // The names are set between construction and showing, so the lists are filled here.
    // UpdateButtons comes second because it reads the rows that RefreshLists selects.
    RefreshLists();
    UpdateButtons();
    ArrangeControls();
    TViewForm::showEvent(event);
}

void TfrmSelectFields::resizeEvent(QResizeEvent *event)
{
    TViewForm::resizeEvent(event);
    // A resize during construction would meet panels that are still null.
    if (FBuilt)
        ArrangeControls();
}

bool ShowSelectFields(const QStringList &fieldNames, const QStringList &displayNames, QStringList &selected,
                      const QString &caption)
{
    // 1.
    QStringList shown;
    // With three fields and two display names, the third is shown under its field name. Thus shown
    // has one entry per field, at the same index, and serves for both translations.
    for (qsizetype i = 0; i < fieldNames.size(); ++i)
        shown.append(i < displayNames.size() ? displayNames.at(i) : fieldNames.at(i));
    // 2.
    TfrmSelectFields form;
    form.SetPersistPlacement(true);
    form.setWindowTitle(caption);
    CentreOnMainForm(&form);
    // 3.
    form.AvailableFieldNames() = shown;
    for (const QString &name : std::as_const(selected)) {
        const qsizetype row = fieldNames.indexOf(name);
        // A chosen field that is no longer among fieldNames is dropped; the rest keep their order.
        if (row >= 0)
            form.SelectedFieldNames().append(shown.at(row));
    }
    // 4.
    if (form.ShowModal() != int(TModalResult::mrOk))
        return false;
    selected.clear();
    for (const QString &display : std::as_const(form.SelectedFieldNames())) {
        // Names in the form come from shown, either from the loop above or through the lists, so a
        // miss breaks that invariant and throws. indexOf takes the first match, so the way back
        // relies on distinct display names.
        const qsizetype row = shown.indexOf(display);
        if (row < 0)
            throw EAssertionFailed(QStringLiteral("Display name not found: ") + display);
        selected.append(fieldNames.at(row));
    }
    return true;
}

} // namespace Tallowin
