/*
 * Edits a list-valued property inside an object editor, as a grid of the items with command
 * buttons, a popup menu and keys. AddPropertyEditor builds the widgets and a TListPropertyHelper,
 * which owns the dataset and data source the grid reads. Attaching a source object puts its list
 * into the dataset, opens it and gives the grid the item class's view model, from which the
 * columns take their cell editors. Buttons, menu items and keys end in the same click methods, and
 * field changes come back through a data link to be posted at once.
 */
#include "objecteditor/views/TVclObjectListPropertyEditor.h"

#include "foundation/TQeltObjectList.h"
#include "foundation/TRtti.h"
#include "foundation/TServices.h"
#include "objecteditor/IObjectEditorContext.h"
#include "objecteditor/ObjectEditorAssert.h"
#include "objecteditor/TDLObjectDataSet.h"
#include "objecteditor/TObjectEditor.h"
#include "objecteditor/TObjectEditorHelper.h"
#include "objecteditor/TPickListProperty.h"
#include "objecteditor/views/TVclHelper.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TDataSource.h"
#include "platform/dataaccess/TField.h"
#include "ui/IUISettings.h"
#include "ui/Localization.h"
#include "ui/TDataSetTableModel.h"
#include "ui/TPropertyBinding.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltBarManager.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltComboBox.h"
#include "ui/views/TQeltGridCellDelegate.h"
#include "ui/views/TQeltHintParts.h"
#include "ui/views/TQeltPanel.h"
#include "ui/views/ViewTools.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaProperty>
#include <QMimeData>
#include <QScopeGuard>

#include <algorithm>

namespace Tallowin {

namespace {

// Milliseconds between two refreshes of the buttons. Nothing here is connected to a change of the
// clipboard or of the grid's selection, so this poll is what brings Paste and the move buttons up
// to date.
constexpr int ButtonsRefreshInterval = 100;
constexpr int PickListDropDownRows = 20;

// The settings interface is cross-cast to QObject, as property binding needs one. The result is
// null when there is no service or it is not a QObject, and callers then skip the binding. The
// pointer carries no ownership.
QObject *SettingsObject(const std::shared_ptr<IUISettings> &settings)
{
    return dynamic_cast<QObject *>(settings.get());
}

/// The combo box of a pick-list column; it asks for its items just before the list drops down.
class TListPickComboBox : public TQeltComboBox
{
public:
    using TQeltComboBox::TQeltComboBox;
    // Left empty when the pick list has no item callback; the items set at creation then stay as
    // they are.
    std::function<void(QStringList &items)> OnGetItems;

    void showPopup() override
    {
        if (OnGetItems) {
            // The text is saved before the items are replaced and put back afterwards, so a
            // refreshed list does not lose what the cell shows.
            const QString text = currentText();
            QStringList items = Items();
            OnGetItems(items);
            SetItems(items);
            SetText(text);
        }
        TQeltComboBox::showPopup();
    }
};

/// The editor of one column of a list grid: none for a read-only column, a combo box for a
/// pick-list row, a check box that commits at each click for a Boolean, else the grid's own.
class TListColumnDelegate : public TQeltGridCellDelegate
{
public:
    explicit TListColumnDelegate(TQeltListGrid &grid) : TQeltGridCellDelegate(grid), FListGrid(grid) {}

    bool ReadOnly = false;
    // A guarded pointer, because the row belongs to a view model that SetViewModel can replace
    // while this delegate lives on in the view.
    QPointer<TPickListProperty> PickList;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (ReadOnly)
            return nullptr;
        if (PickList) {
            auto *combo = new TListPickComboBox(parent);
            // Free text only for plDropDown; a radio group has no room in a cell, its fixed list stands in.
            combo->SetStyle(PickList->EditorType() == TPickListProperty::TPickListEditorType::plDropDown
                                ? TQeltComboBox::TComboBoxStyle::csDropDown
                                : TQeltComboBox::TComboBoxStyle::csDropDownList);
            combo->SetDropDownCount(PickListDropDownRows);
            combo->SetItems(PickList->Items());
            if (PickList->OnGetItems()) {
                // The lambda may run long after the editor was created, so it holds the row
                // guarded and asks the grid for its dataset at each drop-down. If either is gone,
                // the items stay unchanged.
                QPointer<TPickListProperty> row = PickList;
                TQeltListGrid *grid = &FListGrid;
                combo->OnGetItems = [row, grid](QStringList &items) {
                    TBaseObjectDataSet *ds = grid->ObjectDataSet();
                    if (!row || !ds)
                        return;
                    // In browse state the current item is complete and can be passed to the
                    // callback directly.
                    if (ds->State() == TDataSetState::dsBrowse) {
                        row->OnGetItems()(row, ds->Current(), items);
                    } else {
                        // The record being typed is not in the list yet: a copy of it answers.
                        const std::unique_ptr<QObject> temporary = ds->ActiveRecordToObject();
                        row->OnGetItems()(row, temporary.get(), items);
                    }
                };
            }
            return combo;
        }
        QWidget *editor = TQeltGridCellDelegate::createEditor(parent, option, index);
        if (auto *check = qobject_cast<QCheckBox *>(editor)) {
            // A click is a change of the record at once, not when the cell is left.
            auto *self = const_cast<TListColumnDelegate *>(this);
            // createEditor is const but commitData is a non-const signal, hence the cast above.
            // The delegate is also the context of the connection, which therefore ends with the
            // check box or the delegate, whichever goes first.
            QObject::connect(check, &QCheckBox::stateChanged, self, [self, check] { Q_EMIT self->commitData(check); });
        }
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // A dynamic_cast, since TListPickComboBox declares no Q_OBJECT and qobject_cast could not
        // tell it from its base.
        if (auto *combo = dynamic_cast<TListPickComboBox *>(editor)) {
            combo->SetText(index.data(Qt::EditRole).toString());
            return;
        }
        TQeltGridCellDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *combo = dynamic_cast<TListPickComboBox *>(editor)) {
            // Unchanged text is not written back, so merely opening and leaving a cell does not
            // touch the record.
            if (combo->Text() != index.data(Qt::EditRole).toString())
                model->setData(index, combo->Text());
            return;
        }
        TQeltGridCellDelegate::setModelData(editor, model, index);
    }

private:
    TQeltListGrid &FListGrid;
};

/// The button panel is as wide as its widest caption needs, at least a command button, plus the
/// gap to the grid.
void ButtonPanelWidth(QObject *target)
{
    auto *panel = static_cast<QWidget *>(target);
    IUxGuide &guide = UxGuide();
    const int gap = guide.GetSpacingUnrelatedControlsHorz();
    int widest = 0;
    for (const TQeltButton *button : panel->findChildren<TQeltButton *>(QString(), Qt::FindDirectChildrenOnly))
        widest = std::max(widest, button->fontMetrics().horizontalAdvance(GetCaptionText(button)));
    // With a gap of 10, a command button width of 75 and a widest caption of 60, the panel gets
    // max(75, 60 + 20) + 10 = 90. With a widest caption of 40 the command button width wins and
    // the result is 75 + 10 = 85.
    SetControlWidth(panel, std::max(guide.GetCommandButtonWidth(), widest + 2 * gap) + gap);
}

void ListButtonMargins(QObject *target)
{
    auto *button = static_cast<QWidget *>(target);
    IUxGuide &guide = UxGuide();
    SetControlHeight(button, guide.GetCommandButtonHeight());
    // The horizontal gap must be the same metric that ButtonPanelWidth adds to the panel;
    // otherwise the buttons come out wider or narrower than the captions were measured for.
    SetControlMargins(button, guide.GetSpacingUnrelatedControlsHorz(), 0, 0, guide.GetSpacingBetweenButtonsVert());
}

/// The context of a read-only list's nested editor: the list's own, with every row read-only.
class TReadOnlyItemContext : public IObjectEditorContext
{
public:
    // The inner context may be null. The forwarding methods then do nothing or answer with a
    // neutral value: false, null or 0 rows, and valid for IsValid.
    explicit TReadOnlyItemContext(std::shared_ptr<IObjectEditorContext> inner) : FInner(std::move(inner)) {}

    bool GetAcceptSameValue() const override { return FInner && FInner->GetAcceptSameValue(); }
    void SetAcceptSameValue(bool value) override
    {
        if (FInner)
            FInner->SetAcceptSameValue(value);
    }
    bool GetReadOnly() const override { return true; }
    // Ignored on purpose of the class: a nested editor that tries to switch editing on still reads
    // true from GetReadOnly.
    void SetReadOnly(bool) override {}
    std::unique_ptr<TObjectViewModel> CreateViewModel(const QMetaObject &sourceClass) override
    {
        return FInner ? FInner->CreateViewModel(sourceClass) : nullptr;
    }
    void Validate(QObject *source, QStringList &errors) override
    {
        if (FInner)
            FInner->Validate(source, errors);
    }
    void SetDefault(QObject *source) override
    {
        if (FInner)
            FInner->SetDefault(source);
    }
    int GetValidatorRows() override { return FInner ? FInner->GetValidatorRows() : 0; }
    bool IsValid(QObject *source) override { return !FInner || FInner->IsValid(source); }

private:
    std::shared_ptr<IObjectEditorContext> FInner;
};

// True while the record has a pending edit or insert, the states in which this code may post or
// cancel.
bool IsEditingState(TDataSetState state)
{
    return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

} // namespace

// --- grid ---

TQeltListGrid::TQeltListGrid(QWidget *parent) : TQeltDBGrid(parent) {}

TQeltListGrid::~TQeltListGrid() = default;

void TQeltListGrid::SetViewModel(std::unique_ptr<TObjectViewModel> model)
{
    // Assigning destroys the previous model, and pick rows deleted with it read as null in the
    // delegates. InitColumns then gives every column its row of the new model. Without a table
    // model there are no columns yet, and InitColumn reads FViewModel when they are made.
    FViewModel = std::move(model);
    if (Model())
        InitColumns();
}

// Runs again for the same column whenever the columns are set up, so it must give the same result
// from any earlier state. The delegate is installed once per column and only its settings change.
void TQeltListGrid::InitColumn(int column)
{
    TQeltDBGrid::InitColumn(column);
    TField *field = Model()->ColumnField(column);
    if (!field || !View())
        return;
    auto *delegate = dynamic_cast<TListColumnDelegate *>(View()->itemDelegateForColumn(column));
    if (!delegate) {
        delegate = new TListColumnDelegate(*this);
        View()->setItemDelegateForColumn(column, delegate);
    }
    // Reset before the row lookup: a reused delegate would otherwise keep the read-only flag or
    // pick list of an earlier model when the new one has no row for this field.
    delegate->ReadOnly = false;
    delegate->PickList = nullptr;
    TProperty *row = FViewModel ? FViewModel->GetPropertyByName(field->FieldName()) : nullptr;
    if (!row)
        return;
    // A Boolean field keeps its check box even when its row is a pick list.
    if (auto *pick = qobject_cast<TPickListProperty *>(row); pick && field->DataType() != TFieldType::ftBoolean)
        delegate->PickList = pick;
    delegate->ReadOnly = row->IsOn(QStringLiteral("ReadOnly"));
}

// Returns zero-based row indexes in the order of the selection, which need not be ascending;
// callers that depend on order sort them.
QList<int> TQeltListGrid::SelectedRowIndexes() const
{
    QList<int> indexes;
    for (const int record : Selection().Records())
        indexes.append(record);
    TDataSet *ds = DataSet();
    // With nothing selected, the current record stands in. RecNo counts from 1 and the indexes
    // from 0, so record 3 gives index 2.
    if (indexes.isEmpty() && ds && ds->Active() && !ds->IsEmpty() && ds->RecNo() > 0)
        indexes.append(ds->RecNo() - 1);
    return indexes;
}

// Replaces the whole selection; an empty list clears it.
void TQeltListGrid::SelectRows(const QList<int> &indexes)
{
    TGridSelection selection;
    for (const int index : indexes)
        selection.Add(index);
    SetSelection(selection);
}

// --- menu item ---

TListClipboardAction::TListClipboardAction(TListPropertyHelper &helper, TQeltButton *button, QObject *parent)
    : QAction(parent), FHelper(helper), FButton(button)
{
    // The shortcut belongs to the grid: elsewhere the window's own commands keep the keys.
    setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(this, &QAction::triggered, this, &TListClipboardAction::Run);
    CopyFromButton();
}

void TListClipboardAction::CopyFromButton()
{
    if (!FButton)
        return;
    setText(FButton->Caption());
    setEnabled(FButton->isEnabled());
    // isHidden tells whether the button itself was hidden. isVisible would also be false while the
    // form is not shown yet, and the menu is built at that time.
    setVisible(!FButton->isHidden());
}

void TListClipboardAction::Run()
{
    // A shortcut may come between two refreshes: the state is taken again first.
    FHelper.RefreshButtons();
    // Clicking the button, rather than calling the command, keeps one path for button, menu and
    // shortcut.
    if (FButton && FButton->isEnabled() && !FButton->isHidden())
        FButton->click();
}

// --- helper ---

/// Tells the helper of each field change of the dataset.
class TListPropertyHelper::TFieldChangeLink : public TDataLink
{
public:
    explicit TFieldChangeLink(TListPropertyHelper &helper) : FHelper(helper) {}

protected:
    // A null field names no single field, so such a notification is no edit of a cell and is
    // passed over.
    void RecordChanged(TField *field) override
    {
        if (field)
            FHelper.FieldChanged(field);
    }

private:
    TListPropertyHelper &FHelper;
};

// The data source is tied to the dataset before the link is attached, so the link sees the
// dataset's field changes from the start. The timer is started last, when everything
// RefreshButtons reads exists; until SetButtons has run, each tick returns at once.
TListPropertyHelper::TListPropertyHelper(QObject *parent)
    : TPropertyEditorHelper(parent), FDataSource(std::make_unique<TDataSource>()),
      FObjectDataSet(std::make_unique<TDLObjectDataSet<QObject>>()), FAsync(CreateAsync(this))
{
    FDataSource->SetDataSet(FObjectDataSet.get());
    FFieldLink = std::make_unique<TFieldChangeLink>(*this);
    FFieldLink->SetDataSource(FDataSource.get());
    FRefreshProc = StoreProc([this] { RefreshButtons(); });
    FObjectDataSet->AfterScroll = [this](TDataSet *) { QueueRefreshButtons(); };
    FButtonsTimer.setInterval(ButtonsRefreshInterval);
    connect(&FButtonsTimer, &QTimer::timeout, this, &TListPropertyHelper::RefreshButtons);
    FButtonsTimer.start();
}

TListPropertyHelper::~TListPropertyHelper()
{
    // The source is released first, while the dataset, the link and the grid still exist for the
    // detaching.
    SetSource(nullptr);
    FButtonsTimer.stop();
    FAsync->StopAllTasks();
    qDeleteAll(FPopupItems);
    FPopupItems.clear();
    delete FPopupMenu.data();
    // The grid reads the dataset through the data source until it goes.
    delete FGrid.data();
    FFieldLink.reset();
    // The handler captures this helper, so it is removed, and the data source let go of the
    // dataset, before the dataset is destroyed.
    FObjectDataSet->AfterScroll = nullptr;
    FDataSource->SetDataSet(nullptr);
    FObjectDataSet.reset();
}

// This order is a contract: SetButtons, its command table, the image list in CreatePopupMenu and
// the text table in AddPropertyEditor all match their entries by position. A new button has to be
// added at the same place in each.
QList<TQeltButton *> TListPropertyHelper::Buttons() const
{
    return {FAddButton,    FInsertButton,   FDeleteButton, FModifyButton,
            FMoveUpButton, FMoveDownButton, FCopyButton,   FPasteButton};
}

void TListPropertyHelper::SetButtons(const QList<TQeltButton *> &buttons)
{
    TALLOWIN_REQUIRE(buttons.size() == 8);
    FAddButton = buttons[0];
    FInsertButton = buttons[1];
    FDeleteButton = buttons[2];
    FModifyButton = buttons[3];
    FMoveUpButton = buttons[4];
    FMoveDownButton = buttons[5];
    FCopyButton = buttons[6];
    FPasteButton = buttons[7];
    const QList<void (TListPropertyHelper::*)(QObject *)> commands = {
        &TListPropertyHelper::AddClick,    &TListPropertyHelper::InsertClick, &TListPropertyHelper::DeleteClick,
        &TListPropertyHelper::ModifyClick, &TListPropertyHelper::MoveUpClick, &TListPropertyHelper::MoveDownClick,
        &TListPropertyHelper::CopyClick,   &TListPropertyHelper::PasteClick};
    for (qsizetype i = 0; i < buttons.size(); ++i)
        buttons[i]->SetOnClick(TNotifyEvent::FromMethod(this, commands[i]));
}

// Gives the grid the helper's dataset and data source, makes a double click the same as Modify and
// filters the key presses of the view. The helper is not a child of the grid, so it also watches
// for the grid's end.
void TListPropertyHelper::SetGrid(TQeltListGrid *grid)
{
    FGrid = grid;
    if (!grid)
        return;
    grid->SetObjectDataSet(FObjectDataSet.get());
    grid->SetDataSource(FDataSource.get());
    grid->SetOnDblClick(TNotifyEvent::FromMethod(this, &TListPropertyHelper::ModifyClick));
    grid->View()->installEventFilter(this);
    connect(grid, &QObject::destroyed, this, &TListPropertyHelper::GridDestroyed);
}

// The row's widgets can go before the helper does. Methods that need the grid test FGrid, and the
// refresh timer has no more use.
void TListPropertyHelper::GridDestroyed()
{
    FGrid = nullptr;
    FButtonsTimer.stop();
}

// Builds one item per button, so it needs SetGrid and SetButtons first and the final visibility of
// the buttons. The menu is a child of the grid.
void TListPropertyHelper::CreatePopupMenu()
{
    if (!FGrid)
        return;
    auto *menu = new QMenu(FGrid);
    menu->setObjectName(QStringLiteral("pmList"));
    FPopupMenu = menu;
    if (QObject *settings = SettingsObject(GetService<IUISettings>())) {
        // The converter has to be registered before the binding is made, since the binding carries
        // the settings' font to the menu.
        RegisterFontPropertyConverter();
        PropertyBinder().Add(settings, QStringLiteral("MenuFont"), menu, QStringLiteral("font"));
    }
    const QList<TQeltButton *> buttons = Buttons();
    const QStringList images = {QString(), QString(), QStringLiteral("pngDeleteItem"), QString(),
                                QString(), QString(), QStringLiteral("pngCopy"),       QStringLiteral("pngPaste")};
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        // Separators split the items into three groups: editing the list, moving rows, and the
        // clipboard.
        if (buttons[i] == FMoveUpButton || buttons[i] == FCopyButton)
            menu->addSeparator();
        auto *item = new TListClipboardAction(*this, buttons[i], menu);
        // The first three letters of the button's name are replaced: btnMoveUp becomes miMoveUp.
        item->setObjectName(QStringLiteral("mi") + buttons[i]->objectName().mid(3));
        item->setProperty("ImageName", images[i]);
        if (!images[i].isEmpty())
            item->setIcon(QIcon(QStringLiteral(":/icons/") + images[i] + QStringLiteral(".png")));
        // The shortcuts are given only when the button is not hidden, so a list without copy and
        // paste does not claim these keys.
        if (buttons[i] == FCopyButton && !FCopyButton->isHidden())
            item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
        if (buttons[i] == FPasteButton && !FPasteButton->isHidden())
            item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
        menu->addAction(item);
        // Shortcuts of the items act while the grid has the focus.
        FGrid->addAction(item);
        FPopupItems.append(item);
    }
    connect(menu, &QMenu::aboutToShow, this, [this] {
        // Buttons first, then items: each item copies its caption, enabled state and visibility
        // from its button and would otherwise show what held up to one timer interval ago.
        RefreshButtons();
        for (TListClipboardAction *item : std::as_const(FPopupItems))
            item->CopyFromButton();
    });
    QWidget *viewport = FGrid->View()->viewport();
    viewport->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(viewport, &QWidget::customContextMenuRequested, this, [this, viewport](const QPoint &pos) {
        if (QMenu *popup = PopupMenu())
            popup->popup(viewport->mapToGlobal(pos));
    });
}

QMenu *TListPropertyHelper::PopupMenu() const
{
    return static_cast<QMenu *>(FPopupMenu.data());
}

bool TListPropertyHelper::HasRecords() const
{
    return FObjectDataSet->Active() && !FObjectDataSet->IsEmpty();
}

bool TListPropertyHelper::IsBrowsing() const
{
    return FObjectDataSet->State() == TDataSetState::dsBrowse;
}

// An empty format means that copy and paste is off for this list, and nothing on the clipboard can
// then match.
bool TListPropertyHelper::ClipboardHoldsFormat() const
{
    if (FClipboardFormat.isEmpty())
        return false;
    const QMimeData *data = QApplication::clipboard()->mimeData();
    return data && data->hasFormat(FClipboardFormat);
}

void TListPropertyHelper::RefreshButtons()
{
    // The timer and the scroll handler may call before the buttons are set or after they are
    // destroyed.
    if (!FAddButton)
        return;
    const bool hasRecords = HasRecords();
    QList<int> selected = FGrid ? FGrid->SelectedRowIndexes() : QList<int>();
    // Sorted so that first and last are the topmost and lowest selected rows. With rows 0 and 2
    // selected out of 4, Move Up is off because row 0 is at the top, and Move Down is on because 2
    // < 3.
    std::sort(selected.begin(), selected.end());
    const int count = FObjectDataSet->Active() ? FObjectDataSet->RecordCount() : 0;
    FAddButton->setEnabled(true);
    FInsertButton->setEnabled(true);
    FDeleteButton->setEnabled(hasRecords);
    FModifyButton->setEnabled(hasRecords);
    FCopyButton->setEnabled(hasRecords);
    FMoveUpButton->setEnabled(hasRecords && !selected.isEmpty() && selected.first() > 0);
    FMoveDownButton->setEnabled(hasRecords && !selected.isEmpty() && selected.last() < count - 1);
    FPasteButton->setEnabled(ClipboardHoldsFormat());
}

void TListPropertyHelper::QueueRefreshButtons()
{
    // Scrolling can fire many times in a row. The same stored procedure is passed each time with
    // toIfNotQueued, so a waiting refresh serves them all.
    FAsync->DoLater(FRefreshProc, TTaskOption::toIfNotQueued);
}

// Reads the list out of the source by property name. The order matters: the list gives the dataset
// its item class, the fields come from that class's view model, and only then is the dataset
// opened.
void TListPropertyHelper::AttachSource()
{
    QObject *source = Source();
    if (!source)
        return;
    auto *list =
        qobject_cast<TQeltObjectListBase *>(source->property(PropertyName().toLatin1().constData()).value<QObject *>());
    // Also done for a null list, so the dataset does not go on showing the items of an earlier
    // source.
    FObjectDataSet->SetItems(list);
    if (!list || !FObjectDataSet->ItemClass()) {
        // No list to show (the property holds none): an empty grid, nothing to open.
        RefreshButtons();
        return;
    }
    FObjectDataSet->CreateFieldsFromViewModel(FContext);
    FObjectDataSet->Open();
    // The columns take their editors from the item's model once the fields exist.
    if (const QMetaObject *itemClass = FObjectDataSet->ItemClass(); itemClass && FGrid)
        FGrid->SetViewModel(ObjectEditorClass().CreateViewModel(*itemClass, FContext));
    RefreshButtons();
}

void TListPropertyHelper::DetachSource()
{
    // Closed before the list is taken away, so an open dataset is never left without its items.
    FObjectDataSet->Close();
    FObjectDataSet->SetItems(nullptr);
}

// Posts each cell change as soon as it is made, so the item in the list follows the grid without
// the row being left.
void TListPropertyHelper::FieldChanged(TField *field)
{
    TDataSet *ds = FObjectDataSet.get();
    const bool boolean = field->DataType() == TFieldType::ftBoolean;
    // This comes before the paste test, so a null Boolean arriving in a paste also turns into
    // true. The assignment calls this method again through the link, now with a value that is not
    // null.
    if (boolean && field->IsNull() && IsEditingState(ds->State())) {
        // A cleared check box means on: the item's property has no third state.
        field->SetAsBoolean(true);
        return; // the change of that assignment posts
    }
    // During a paste the rows are filled field by field, and posting after each field would store
    // half-filled records. Outside an edit there is nothing to post.
    if (FPasting || !IsEditingState(ds->State()))
        return;
    if (!boolean) {
        ds->Post();
        return;
    }
    try {
        ds->Post();
    } catch (const std::exception &) {
        // The record stays in edit; the user sees the value and may correct the others.
    }
}

// Adds a row at the end or above the current one, then opens the nested editor on it. If the
// editor is not accepted, the new row is deleted again.
void TListPropertyHelper::AddItem(bool append)
{
    TDataSet *ds = FObjectDataSet.get();
    if (FReadOnly || !ds->Active())
        return;
    if (append)
        ds->Append();
    else
        ds->Insert();
    // Posting turns the typed record into an item of the list. Without it there would be no object
    // for the nested editor to work on.
    if (IsEditingState(ds->State()))
        ds->Post();
    QObject *item = FObjectDataSet->Current();
    if (!item)
        return;
    // The nested editor writes to the object itself, behind the dataset's back, so the dataset has
    // to reload to show the new values.
    if (ObjectEditorClass().EditObject(*item, FContext))
        FObjectDataSet->ReloadItems();
    else
        ds->Delete();
    QueueRefreshButtons();
}

void TListPropertyHelper::AddClick(QObject *)
{
    AddItem(true);
}

void TListPropertyHelper::InsertClick(QObject *)
{
    AddItem(false);
}

void TListPropertyHelper::DeleteClick(QObject *)
{
    if (FReadOnly || !FGrid)
        return;
    FGrid->PromptDeleteSelectedRows();
    QueueRefreshButtons();
}

void TListPropertyHelper::ModifyClick(QObject *)
{
    TDataSet *ds = FObjectDataSet.get();
    if (!HasRecords())
        return;
    // A pending edit is stored first, so the nested editor opens with the values just typed in the
    // grid.
    if (IsEditingState(ds->State()))
        ds->Post();
    QObject *item = FObjectDataSet->Current();
    if (!item)
        return;
    // A read-only list shows its items, but no nested editor may change them.
    const std::shared_ptr<IObjectEditorContext> context =
        FReadOnly ? std::make_shared<TReadOnlyItemContext>(FContext) : FContext;
    // A cancelled editor needs no reload.
    if (ObjectEditorClass().EditObject(*item, context))
        FObjectDataSet->ReloadItems();
}

void TListPropertyHelper::MoveUpClick(QObject *)
{
    if (!FGrid || !HasRecords())
        return;
    // In list order: a selection picked from the bottom up moves as one block all the same.
    QList<int> indexes = FGrid->SelectedRowIndexes();
    std::sort(indexes.begin(), indexes.end());
    if (indexes.isEmpty() || indexes.first() <= 0)
        return;
    {
        // Holds back the bound controls during the exchanges. The block ends before the record and
        // the selection are set, so the grid follows the dataset again by then.
        const TControlsDisabled disabled(*FObjectDataSet);
        for (int &index : indexes) {
            // Exchange takes record numbers from 1, the indexes count from 0. For rows a b c d
            // with c and d selected, indexes 2 and 3: Exchange(3, 2) gives a c b d, Exchange(4, 3)
            // gives a c d b, and the indexes become 1 and 2. Going from the bottom up instead
            // would end in a d b c and break the block.
            FObjectDataSet->Exchange(index + 1, index);
            --index;
        }
    }
    // The lowest moved row becomes the current record; the indexes already hold the new places, so
    // + 1 gives its record number.
    FObjectDataSet->SetRecNo(indexes.last() + 1);
    FGrid->SelectRows(indexes);
    RefreshButtons();
}

void TListPropertyHelper::MoveDownClick(QObject *)
{
    if (!FGrid || !HasRecords())
        return;
    QList<int> indexes = FGrid->SelectedRowIndexes();
    std::sort(indexes.begin(), indexes.end());
    if (indexes.isEmpty() || indexes.last() >= FObjectDataSet->RecordCount() - 1)
        return;
    {
        const TControlsDisabled disabled(*FObjectDataSet);
        // From the lowest row upwards, the mirror of MoveUpClick. For a b c d with a and b
        // selected, indexes 1 and 0: Exchange(2, 3) gives a c b d, Exchange(1, 2) gives c a b d,
        // and the selection becomes rows 1 and 2.
        for (auto index = indexes.rbegin(); index != indexes.rend(); ++index) {
            FObjectDataSet->Exchange(*index + 1, *index + 2);
            ++*index;
        }
    }
    FObjectDataSet->SetRecNo(indexes.last() + 1);
    FGrid->SelectRows(indexes);
    RefreshButtons();
}

void TListPropertyHelper::CopyClick(QObject *)
{
    if (FClipboardFormat.isEmpty() || !FGrid)
        return;
    // Properties holding objects travel with the rows even when no column shows them.
    QStringList extraFields;
    if (const QMetaObject *itemClass = FObjectDataSet->ItemClass()) {
        for (const auto &field : FObjectDataSet->Fields()) {
            // A field without a property of the same name on the item class is skipped, as there
            // is no type to look at.
            const int index = itemClass->indexOfProperty(field->FieldName().toLatin1().constData());
            if (index < 0)
                continue;
            const QMetaProperty property = itemClass->property(index);
            // Read-only object properties are left out because a paste could not set them.
            if (property.isWritable() && property.metaType().flags().testFlag(QMetaType::PointerToQObject))
                extraFields.append(field->FieldName());
        }
    }
    FGrid->CopySelection(FClipboardFormat, extraFields);
    RefreshButtons();
}

void TListPropertyHelper::PasteClick(QObject *)
{
    if (FReadOnly || FClipboardFormat.isEmpty() || !FGrid || !ClipboardHoldsFormat())
        return;
    FPasting = true;
    // The guard clears the flag even when the paste throws. Were it left set, later cell edits
    // would no longer be posted.
    const auto done = qScopeGuard([this] { FPasting = false; });
    FGrid->PasteData(FClipboardFormat, false);
    QueueRefreshButtons();
}

// Returns true when the key is used up and false when the view should handle it. Keys with a
// modifier that the command does not expect are left to the view, except for Escape, which ignores
// modifiers.
bool TListPropertyHelper::HandleKey(QKeyEvent *event)
{
    TDataSet *ds = FObjectDataSet.get();
    // Only these four modifiers count. Qt marks keys of the numeric pad with a modifier of their
    // own, and without the mask its Enter would not match NoModifier.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers != Qt::NoModifier)
            return false;
        ModifyClick(this);
        return true;
    case Qt::Key_Escape:
        // With no edit to cancel, the key goes on, so that it can still act outside the list.
        if (!IsEditingState(ds->State()))
            return false;
        ds->Cancel();
        return true;
    case Qt::Key_Down:
        if (modifiers != Qt::NoModifier || !ds->Active() || ds->State() == TDataSetState::dsInsert)
            return false;
        // Down adds a row only from the last record or in an empty list. With 5 records, record 4
        // just moves on to 5, and from record 5 a new one is appended.
        if (!ds->IsEmpty() && ds->RecNo() < ds->RecordCount())
            return false;
        if (IsEditingState(ds->State()))
            ds->Post();
        AddClick(this);
        return true;
    case Qt::Key_Insert:
        if (modifiers != Qt::NoModifier)
            return false;
        InsertClick(this);
        return true;
    case Qt::Key_Delete:
        // While a record is being edited, Delete belongs to the text and not to the row.
        if (modifiers != Qt::NoModifier || !IsBrowsing())
            return false;
        DeleteClick(this);
        return true;
    case Qt::Key_C:
    case Qt::Key_V: {
        if (modifiers != Qt::ControlModifier)
            return false;
        TQeltButton *button = event->key() == Qt::Key_C ? FCopyButton.data() : FPasteButton.data();
        if (!FReadOnly && button && !button->isHidden() && IsBrowsing()) {
            // The clipboard or the selection may have changed since the last tick, so the enabled
            // state is taken anew before it is trusted.
            RefreshButtons();
            if (button->isEnabled()) {
                if (event->key() == Qt::Key_C)
                    CopyClick(this);
                else
                    PasteClick(this);
            }
        }
        // The item view's own copy of the cell text is no copy of this list.
        return true;
    }
    default:
        return false;
    }
}

bool TListPropertyHelper::eventFilter(QObject *watched, QEvent *event)
{
    if (FGrid && watched == FGrid->View() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Keys typed in the filter row are left alone. For the others, returning true keeps the
        // view from also acting on a key the list has used.
        if (!FGrid->View()->IsFilterRowFocused() && HandleKey(key)) {
            key->accept();
            return true;
        }
    }
    return TPropertyEditorHelper::eventFilter(watched, event);
}

// --- editor ---

QString ListClipboardFormat(const QMetaObject &sourceClass, const QString &propertyName)
{
    const int index = sourceClass.indexOfProperty(propertyName.toLatin1().constData());
    // The meta-object is null for an unknown property and for types that have none, such as plain
    // values; the format then falls back to class and property name.
    const QMetaObject *propertyClass = index >= 0 ? sourceClass.property(index).metaType().metaObject() : nullptr;
    if (propertyClass)
        return QStringLiteral("QELT_LIST_") + ClassNameOf(*propertyClass);
    // This form ties the format to a single property, whereas the form above is shared by all
    // properties with the same list class, so rows can travel between them.
    return QStringLiteral("QELT_LIST_") + ClassNameOf(sourceClass) + QLatin1Char('.') + propertyName;
}

bool TVclObjectListPropertyEditor::HandlesProperty(const QMetaProperty &propInfo, TProperty &) const
{
    // Plain value types have no meta-object and are refused here before inherits is asked.
    const QMetaObject *objectClass = propInfo.metaType().metaObject();
    return objectClass && objectClass->inherits(&TQeltObjectListBase::staticMetaObject);
}

// Builds the row's widgets in steps that depend on each other: the buttons must exist before their
// visibility is set, and that must be final before the menu is made. The list helper is a child of
// the editor's helper, while the grid and the panel belong to the row.
void TVclObjectListPropertyEditor::AddPropertyEditor(const QMetaObject &sourceClass, const QString &propertyName,
                                                     TObjectEditorHelper &helper, QObject *container,
                                                     TProperty &prop) const
{
    TALLOWIN_REQUIRE(!propertyName.isEmpty());
    QWidget *row = RowWidget(container);
    TVclHelper &vcl = VclOf(helper);

    // 1.
    auto *listHelper = new TListPropertyHelper(&helper);
    listHelper->setObjectName(QStringLiteral("lph") + propertyName);
    listHelper->SetPropertyName(propertyName);
    listHelper->SetContext(helper.Context());

    // 2.
    auto *grid = new TQeltListGrid(row);
    grid->setObjectName(QStringLiteral("grd") + propertyName);
    grid->SetShowFilter(false);
    grid->SetShowNullValues(false);
    if (QObject *settings = SettingsObject(GetService<IUISettings>()))
        PropertyBinder().Add(settings, QStringLiteral("ImmediateEditor"), grid, QStringLiteral("ImmediateEditor"));

    // 3.
    auto *panel = new TQeltPanel(row);
    panel->setObjectName(QStringLiteral("pnlButtons") + propertyName);
    RowLayout(row)->AddWidget(panel, TAlign::alRight);
    RowLayout(row)->AddWidget(grid, TAlign::alClient);
    SetControlMargins(grid, 0, 0, 0, 0);
    TAlignLayout *panelLayout = RowLayout(panel);
    struct TButtonText
    {
        const char *Name;
        const char *Caption;
        const char *Hint;
    };
    static const TButtonText texts[] = {
        {"btnAdd", "Add", "Add a row at the end."},
        {"btnInsert", "Insert", "Add a row above the current one."},
        {"btnDelete", "Delete", nullptr},
        {"btnModify", "Modify", nullptr},
        {"btnMoveUp", "Move Up", nullptr},
        {"btnMoveDown", "Move Down", nullptr},
        {"btnCopy", "Copy", nullptr},
        {"btnPaste", "Paste", nullptr},
    };
    QList<TQeltButton *> buttons;
    int top = 0;
    for (const TButtonText &text : texts) {
        auto *button = new TQeltButton(panel);
        button->setObjectName(QString::fromLatin1(text.Name));
        button->SetCaption(Localize(QString::fromLatin1(text.Caption)));
        if (text.Hint)
            SetHintParts(button, QString(), Localize(QString::fromLatin1(text.Hint)));
        // Reachable by Tab only: a mouse click on a button leaves the focus in the grid.
        button->setFocusPolicy(Qt::TabFocus);
        panelLayout->AddWidget(button, TAlign::alTop);
        // The starting tops rise by 1000, from 0 for Add to 7000 for Paste, so the buttons stand
        // in table order whatever their real heights turn out to be.
        SetControlTop(button, top);
        top += 1000;
        vcl.Add(button, ListButtonMargins);
        buttons.append(button);
    }
    // Added after the buttons, because the routine measures the captions of the panel's direct
    // children.
    vcl.Add(panel, ButtonPanelWidth);
    listHelper->SetButtons(buttons);

    // 4.
    const bool sortable = prop.IsOn(QStringLiteral("Sortable"));
    listHelper->MoveUpButton()->setVisible(sortable);
    listHelper->MoveDownButton()->setVisible(sortable);
    const bool copyPaste = prop.IsOn(QStringLiteral("AllowCopyPaste"));
    // The empty format is the switch that turns off CopyClick, PasteClick and the clipboard test;
    // hiding the buttons alone would not stop a direct call.
    listHelper->SetClipboardFormat(copyPaste ? ListClipboardFormat(sourceClass, propertyName) : QString());
    listHelper->CopyButton()->setVisible(copyPaste);
    listHelper->PasteButton()->setVisible(copyPaste);
    grid->SetHandlesClipboardKeys(copyPaste);

    // 5.
    listHelper->SetGrid(grid);
    listHelper->RefreshButtons();

    // 6.
    if (prop.IsOn(QStringLiteral("ReadOnly"))) {
        // Hiding the panel also rules out the popup menu in the last step. Enter and a double
        // click still open an item, in an editor that is read-only because of SetReadOnly below.
        panel->setVisible(false);
        listHelper->SetReadOnly(true);
        grid->SetReadOnly(true);
    }

    // 7.
    if (!panel->isHidden() && FindViewBarManager(row))
        listHelper->CreatePopupMenu();
}

} // namespace Tallowin
