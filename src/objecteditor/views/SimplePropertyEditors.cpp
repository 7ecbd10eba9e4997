/*
 * Turns a row of an object model into widgets and ties their value to the edited property. An
 * editor first says, by property type or row kind, whether it claims a row; AddPropertyEditor then
 * builds the controls in the container together with a row helper. Where one control carries the
 * whole value, the helper is bound to that control. Check lists, radio groups and fonts spread
 * their value over several widgets, so their helper is bound to itself, and a combo helper makes
 * its own bindings when a source is attached. Sizes that depend on the UX guide are mostly
 * registered as callbacks with the editor helper.
 */
#include "objecteditor/views/SimplePropertyEditors.h"

#include "foundation/ECustomException.h"
#include "foundation/TIdentString.h"
#include "objecteditor/EnumerationInfo.h"
#include "objecteditor/ObjectEditorAssert.h"
#include "objecteditor/TCheckListProperty.h"
#include "objecteditor/TObjectEditorHelper.h"
#include "objecteditor/TPickListProperty.h"
#include "objecteditor/TStringProperty.h"
#include "objecteditor/views/TColorBox.h"
#include "objecteditor/views/TVclHelper.h"
#include "ui/TPropertyBinding.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltCheckBox.h"
#include "ui/views/TQeltComboBox.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltPanel.h"
#include "ui/views/TQeltSpinEdit.h"
#include "ui/views/TQeltToggleSwitch.h"

#include <QApplication>
#include <QFontDialog>
#include <QFontMetrics>

namespace Tallowin {

namespace {

const QString ReadOnlyAttribute = QStringLiteral("ReadOnly");

/// Edit controls are at least 50 horizontal base units wide.
void EditMinimumWidth(QObject *target)
{
    // The callbacks receive a plain QObject and cast it unchecked, so they may be registered for
    // widgets only.
    static_cast<QWidget *>(target)->setMinimumWidth(50 * UxGuide().GetHorzBaseUnits());
}

void OneTextBoxHigh(QObject *target)
{
    SetControlHeight(static_cast<QWidget *>(target), UxGuide().GetTextBoxHeight());
}

void RefreshPanelHeight(QObject *target)
{
    IUxGuide &guide = UxGuide();
    // One command button plus the smallest vertical gap, so the Refresh button does not touch the
    // radio buttons above it.
    SetControlHeight(static_cast<QWidget *>(target),
                     guide.GetCommandButtonHeight() + guide.GetSpacingSmallestSpaceBetweenControlsVert());
}

void CommandButtonSize(QObject *target)
{
    auto *button = static_cast<QWidget *>(target);
    SetControlWidth(button, UxGuide().GetCommandButtonWidth());
    SetControlHeight(button, UxGuide().GetCommandButtonHeight());
}

/// Places a one-line control filling the row, centred, and binds it.
void AddCentred(TObjectEditorHelper &helper, QWidget *row, QWidget *control, bool editMinimum)
{
    RowLayout(row)->AddWidget(control, TAlign::alClient);
    // CentreInRow and EditMinimumWidth are separate callbacks on the same control; the colour box
    // takes the first without the second.
    VclOf(helper).Add(control, CentreInRow);
    if (editMinimum)
        VclOf(helper).Add(control, EditMinimumWidth);
}

// Builds the row helper for editors whose control holds the value itself: boundProperty is the
// control's property to pair with the row's, and changeEvent names the event that reports an edit.
// The helper is created on the editor helper, which owns it.
TPropertyHelper *MakeHelper(TObjectEditorHelper &helper, const QString &propertyName, QObject *bound,
                            const QString &boundProperty, const QString &changeEvent)
{
    auto *rowHelper = new TPropertyHelper(&helper);
    rowHelper->SetPropertyName(propertyName);
    rowHelper->SetBinding(bound, boundProperty, changeEvent);
    return rowHelper;
}

bool IsIntegerType(QMetaType type)
{
    // The character types and bool are not in the list, so properties of those types are not
    // claimed as integers.
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

/// The enumeration checks of the combo and radio editors.
void RequireEnumerationFits(const QMetaProperty &propInfo, const TBaseListProperty &row)
{
    // Other property types pass unchecked, since their items are matched by text and not by
    // ordinal.
    if (!IsEnumerationProperty(propInfo))
        return;
    const TEnumerationValues values = EnumerationValues(propInfo.enumerator());
    // The position of an item serves as the enumeration's ordinal, so the values have to start at
    // 0 and each name needs its item. An enumeration of four names, 0 to 3, therefore needs
    // exactly four items.
    TALLOWIN_REQUIRE(values.Lowest() == 0);
    TALLOWIN_REQUIRE(values.Highest() < 32);
    TALLOWIN_REQUIRE(row.Items().size() == values.Names.size());
}

TPickListProperty &PickListRow(TProperty &prop)
{
    // The row can be of another kind, because the combo editor claims enumerations without looking
    // at the row. The exception stops the build before a control is created.
    auto *row = qobject_cast<TPickListProperty *>(&prop);
    if (!row)
        throw ECustomException(QStringLiteral("Invalid class typecast"));
    return *row;
}

} // namespace

// --- Boolean ---

bool TVclBooleanPropertyEditor::HandlesProperty(const QMetaProperty &propInfo, TProperty &) const
{
    return propInfo.metaType() == QMetaType::fromType<bool>();
}

void TVclBooleanPropertyEditor::AddPropertyEditor(const QMetaObject &, const QString &propertyName,
                                                  TObjectEditorHelper &helper, QObject *container,
                                                  TProperty &prop) const
{
    QWidget *row = RowWidget(container);
    auto *toggle = new TQeltToggleSwitch(row);
    toggle->setObjectName(QStringLiteral("tgl") + propertyName);
    // Without a Caption attribute the text is empty and the toggle stands alone.
    toggle->SetCaption(prop.GetValue(QStringLiteral("Caption")));
    toggle->setEnabled(!prop.IsOn(ReadOnlyAttribute));
    RowLayout(row)->AddWidget(toggle, TAlign::alClient);
    // The toggle reports an edit through OnClick, unlike the edit controls below, which use
    // OnChange.
    MakeHelper(helper, propertyName, toggle, QStringLiteral("Checked"), QStringLiteral("OnClick"));
}

// --- integer ---

bool TVclIntegerPropertyEditor::HandlesProperty(const QMetaProperty &propInfo, TProperty &) const
{
    // Enumerations and flags are turned away first and left to the editors that know their names.
    return !propInfo.isEnumType() && IsIntegerType(propInfo.metaType());
}

void TVclIntegerPropertyEditor::AddPropertyEditor(const QMetaObject &, const QString &propertyName,
                                                  TObjectEditorHelper &helper, QObject *container,
                                                  TProperty &prop) const
{
    QWidget *row = RowWidget(container);
    auto *spin = new TQeltSpinEdit(row);
    spin->setObjectName(QStringLiteral("spn") + propertyName);
    bool ok = false;
    // An absent or malformed number leaves ok false, and the spin edit keeps its own limit. Each
    // limit is judged separately, so "Max=10" alone sets just the upper one.
    const qint64 minimum = prop.GetValue(QStringLiteral("Min")).toLongLong(&ok);
    if (ok)
        spin->SetMin(minimum);
    const qint64 maximum = prop.GetValue(QStringLiteral("Max")).toLongLong(&ok);
    if (ok)
        spin->SetMax(maximum);
    spin->setReadOnly(prop.IsOn(ReadOnlyAttribute));
    AddCentred(helper, row, spin, true);
    MakeHelper(helper, propertyName, spin, QStringLiteral("Value"), QStringLiteral("OnChange"));
}

// --- string ---

bool TVclStringPropertyEditor::HandlesProperty(const QMetaProperty &propInfo, TProperty &prop) const
{
    const QMetaType type = propInfo.metaType();
    if (type != QMetaType::fromType<QString>() && type != QMetaType::fromType<TIdentString>())
        return false;
    auto *stringRow = qobject_cast<TStringProperty *>(&prop);
    // A row of another kind has no MultiLine setting and counts as one line. With "MultiLine=True"
    // the row is refused here and left to another editor.
    return !stringRow || !stringRow->MultiLine();
}

void TVclStringPropertyEditor::AddPropertyEditor(const QMetaObject &, const QString &propertyName,
                                                 TObjectEditorHelper &helper, QObject *container, TProperty &prop) const
{
    QWidget *row = RowWidget(container);
    auto *edit = new TQeltEdit(row);
    edit->setObjectName(QStringLiteral("edt") + propertyName);
    edit->setReadOnly(prop.IsOn(ReadOnlyAttribute));
    AddCentred(helper, row, edit, true);
    // Text is written back on each OnChange of the edit.
    MakeHelper(helper, propertyName, edit, QStringLiteral("Text"), QStringLiteral("OnChange"));
}

// --- combo box ---

TComboPropertyHelper::~TComboPropertyHelper()
{
    // Releases the source while this class's part of the object still exists; a virtual call made
    // from a base destructor would no longer reach the overrides here.
    SetSource(nullptr);
}

QString TComboPropertyHelper::Text() const
{
    return FComboBox ? FComboBox->Text() : QString();
}

// Asks the row's handler for the current choices and keeps the text across the change. It runs
// when the list drops down and before a list-only combo takes a new text.
void TComboPropertyHelper::RefreshItems()
{
    if (!FComboBox || !FOnGetItems)
        return;
    // The handler starts from the present items, so one that leaves them alone changes nothing.
    QStringList items = FComboBox->Items();
    FOnGetItems(this, Source(), items);
    // An unchanged list is not assigned again, which leaves the selection undisturbed.
    if (items != FComboBox->Items()) {
        const QString text = FComboBox->Text();
        FComboBox->SetItems(items);
        // Free text survives even when it is not among the new items. A list-only combo has to
        // select by position: if "main" is no longer offered, indexOf gives -1 and nothing is
        // selected.
        if (FComboBox->Style() != TQeltComboBox::TComboBoxStyle::csDropDownList)
            FComboBox->SetText(text);
        else
            FComboBox->SetItemIndex(items.indexOf(text));
    }
}

void TComboPropertyHelper::SetText(const QString &value)
{
    if (!FComboBox)
        return;
    // Reached through the binding that AttachSource makes from the source to this helper's Text.
    switch (FComboBox->Style()) {
    case TQeltComboBox::TComboBoxStyle::csDropDown:
        FComboBox->SetText(value);
        break;
    case TQeltComboBox::TComboBoxStyle::csDropDownList:
        // The items have to be current before the search, or a value that only the handler's new
        // list contains would not be found.
        RefreshItems();
        FComboBox->SetItemIndex(FComboBox->Items().indexOf(value));
        FComboBox->SetText(value);
        break;
    // Other combo styles ignore the text.
    default:
        break;
    }
}

// Makes one binding for each direction, from the source to the editor and back. Without a source
// or a combo box there is nothing to bind.
void TComboPropertyHelper::AttachSource()
{
    if (!Source() || !FComboBox)
        return;
    // For an enumeration the item index is the ordinal, which RequireEnumerationFits has checked,
    // so the combo is bound directly in both directions.
    if (FEnumeration) {
        PropertyBinder().Add(Source(), PropertyName(), FComboBox, QStringLiteral("ItemIndex"));
        PropertyBinder().Add(FComboBox, QStringLiteral("ItemIndex"), Source(), PropertyName(),
                             QStringLiteral("OnChange"));
    } else {
        // Incoming text goes through this helper so that SetText can refresh the items first;
        // edits go straight from the combo to the source.
        PropertyBinder().Add(Source(), PropertyName(), this, QStringLiteral("Text"));
        PropertyBinder().Add(FComboBox, QStringLiteral("Text"), Source(), PropertyName(), QStringLiteral("OnChange"));
    }
}

void TComboPropertyHelper::DetachSource()
{
    // Both objects must be cleared: in the text case one binding starts at the combo box while the
    // other ends at this helper.
    if (FComboBox)
        PropertyBinder().RemoveBindingsForObject(FComboBox);
    PropertyBinder().RemoveBindingsForObject(this);
}

bool TVclComboPropertyEditor::HandlesProperty(const QMetaProperty &propInfo, TProperty &prop) const
{
    // An enumeration is claimed whatever its row's EditorType. Rows that ask for a radio group
    // reach the radio editor first, as it is registered later and the search runs backwards.
    if (IsEnumerationProperty(propInfo))
        return true;
    auto *row = qobject_cast<TPickListProperty *>(&prop);
    return row && row->EditorType() != TPickListProperty::TPickListEditorType::plRadioGroup;
}

void TVclComboPropertyEditor::AddPropertyEditor(const QMetaObject &sourceClass, const QString &propertyName,
                                                TObjectEditorHelper &helper, QObject *container, TProperty &prop) const
{
    const QMetaProperty propInfo =
        sourceClass.property(sourceClass.indexOfProperty(propertyName.toLatin1().constData()));
    TPickListProperty &row = PickListRow(prop);
    // Checked before any widget exists, so a refused row leaves no half-built controls behind.
    RequireEnumerationFits(propInfo, row);
    const bool enumeration = IsEnumerationProperty(propInfo);
    QWidget *rowWidget = RowWidget(container);
    auto *combo = new TQeltComboBox(rowWidget);
    combo->setObjectName(QStringLiteral("cbx") + propertyName);
    combo->SetDropDownCount(20);
    combo->SetAutoComplete(true);
    // An enumeration is list-only even when the row asks for plDropDown, because free text would
    // have no ordinal.
    combo->SetStyle(enumeration || row.EditorType() == TPickListProperty::TPickListEditorType::plDropDownList
                        ? TQeltComboBox::TComboBoxStyle::csDropDownList
                        : TQeltComboBox::TComboBoxStyle::csDropDown);
    combo->SetItems(row.Items());
    combo->setEnabled(!prop.IsOn(ReadOnlyAttribute));
    AddCentred(helper, rowWidget, combo, true);
    // No SetBinding here: AttachSource chooses between index and text by the enumeration flag, so
    // the combo box and the flag must be set before a source arrives.
    auto *comboHelper = new TComboPropertyHelper(&helper);
    comboHelper->SetPropertyName(propertyName);
    comboHelper->SetComboBox(combo);
    comboHelper->SetEnumeration(enumeration);
    comboHelper->SetOnGetItems(row.OnGetItems());
    // Items are fetched anew on each drop-down, so choices that change while the dialog is open
    // are picked up.
    combo->SetOnDropDown(
        TNotifyEvent(comboHelper, "RefreshItems", [comboHelper](QObject *) { comboHelper->RefreshItems(); }));
}

// --- check list ---

int TCheckListPropertyHelper::Value() const
{
    int value = 0;
    for (int i = 0; i < FBoxes.size() && i < 32; ++i) {
        // Box i stands for bit i: with boxes 0 and 2 checked the value is 1 + 4 = 5.
        if (FBoxes.at(i) && FBoxes.at(i)->Checked())
            value |= 1 << i;
    }
    return value;
}

void TCheckListPropertyHelper::SetValue(int value)
{
    // Bits without a box are not kept. With three boxes, SetValue(13) checks boxes 0 and 2, and
    // Value then returns 5.
    for (int i = 0; i < FBoxes.size() && i < 32; ++i) {
        if (FBoxes.at(i))
            FBoxes.at(i)->SetChecked((value & (1 << i)) != 0);
    }
}

bool TVclCheckListPropertyEditor::HandlesProperty(const QMetaProperty &propInfo, TProperty &) const
{
    return IsSetProperty(propInfo);
}

int TVclCheckListPropertyEditor::GetHeightUnits(TProperty &prop) const
{
    auto *row = qobject_cast<TCheckListProperty *>(&prop);
    // One unit of height per box, and at least one so that an empty list still has a row.
    return row ? qMax(1, static_cast<int>(row->Items().size())) : 1;
}

void TVclCheckListPropertyEditor::AddPropertyEditor(const QMetaObject &sourceClass, const QString &propertyName,
                                                    TObjectEditorHelper &helper, QObject *container,
                                                    TProperty &prop) const
{
    const QMetaProperty propInfo =
        sourceClass.property(sourceClass.indexOfProperty(propertyName.toLatin1().constData()));
    auto *row = qobject_cast<TCheckListProperty *>(&prop);
    if (!row)
        throw ECustomException(QStringLiteral("Invalid class typecast"));
    const TEnumerationValues values = EnumerationValues(propInfo.enumerator());
    TALLOWIN_REQUIRE(values.Lowest() == 0);
    // At most 31 names, so the highest bit in use is bit 30 and the mask stays a non-negative int.
    TALLOWIN_REQUIRE(values.Names.size() < 32);
    TALLOWIN_REQUIRE(row->Items().size() == values.Names.size());
    QWidget *rowWidget = RowWidget(container);
    auto *panel = new TQeltPanel(rowWidget);
    RowLayout(rowWidget)->AddWidget(panel, TAlign::alClient);
    auto *checkHelper = new TCheckListPropertyHelper(&helper);
    checkHelper->SetPropertyName(propertyName);
    for (int i = 0; i < row->Items().size(); ++i) {
        auto *box = new TQeltCheckBox(panel);
        box->setObjectName(QStringLiteral("chk%1%2").arg(propertyName).arg(i));
        box->SetCaption(row->Items().at(i));
        RowLayout(panel)->AddWidget(box, TAlign::alTop);
        // The tops rise in item order, 0, 2000 and 4000 for the first three, so that the
        // top-aligned boxes follow the items.
        SetControlTop(box, i * 2000);
        VclOf(helper).Add(box, OneTextBoxHigh);
        // A click on a box is passed on as a change of the whole set. OnChange is looked up at the
        // time of the click, so a handler assigned after the build is reached.
        box->SetOnClick(TNotifyEvent(checkHelper, "BoxClick", [checkHelper](QObject *) {
            if (checkHelper->OnChange())
                checkHelper->OnChange()(checkHelper);
        }));
        checkHelper->AddBox(box);
    }
    // No single box holds the value, so the helper's own Value, the combined mask, is what gets
    // bound.
    checkHelper->SetBinding(checkHelper, QStringLiteral("Value"), QStringLiteral("OnChange"));
}

// --- radio group ---

int TRadioGroupHelper::Index() const
{
    // Stays -1 while no button is checked.
    int index = -1;
    for (int i = 0; i < FButtons.size(); ++i) {
        if (FButtons.at(i) && FButtons.at(i)->Checked())
            index = i;
    }
    return index;
}

void TRadioGroupHelper::SetIndex(int value)
{
    if (FButtons.isEmpty())
        return;
    // Out-of-range positions are pulled to the nearest button: with three buttons, -1 checks the
    // first and 7 the last.
    const int index = qBound(0, value, static_cast<int>(FButtons.size()) - 1);
    if (FButtons.at(index))
        FButtons.at(index)->SetChecked(true);
}

QString TRadioGroupHelper::Value() const
{
    // An index of -1 lies outside the list and yields an empty text.
    return FItems.value(Index());
}

void TRadioGroupHelper::SetValue(const QString &value)
{
    // A text that is not among the items gives -1, which SetIndex turns into the first button.
    SetIndex(FItems.indexOf(value));
}

void TRadioGroupHelper::Setup(TPickListProperty *prop, TVclHelper *editorHelper, QWidget *host, bool readOnly)
{
    FProp = prop;
    FEditorHelper = editorHelper;
    FHost = host;
    FReadOnly = readOnly;
    // Value and SetValue work on this copy; later changes to the row's items take effect at the
    // next Refresh.
    FItems = prop->Items();
}

// Replaces all buttons by one for each item. Setup must have run before, and the host must already
// have its align layout.
void TRadioGroupHelper::BuildButtons()
{
    if (!FHost)
        return;
    // The earlier state is restored at the end, because Refresh calls this with the flag already
    // set and needs it to stay set until the value is back.
    const bool wasUpdating = FUpdating;
    FUpdating = true;
    for (const QPointer<TQeltRadioButton> &button : FButtons) {
        if (button) {
            // The size callback is withdrawn before the button is deleted, so that it cannot be
            // run on a dead widget.
            if (FEditorHelper)
                FEditorHelper->Remove(button, OneTextBoxHigh);
            delete button.data();
        }
    }
    FButtons.clear();
    int widest = 0;
    const QFontMetrics metrics = FHost->fontMetrics();
    for (int i = 0; i < FItems.size(); ++i) {
        auto *button = new TQeltRadioButton(FHost);
        button->setObjectName(QStringLiteral("rb%1").arg(i));
        // The caption may differ from the item; Value still returns the item's text and not the
        // caption.
        const QString caption = FProp ? FProp->GetDisplayValue(i) : FItems.at(i);
        button->SetCaption(caption);
        button->setEnabled(!FReadOnly);
        // Uses the host's layout without a null check, which is why AddPropertyEditor calls
        // RowLayout on the host before building.
        qobject_cast<TAlignLayout *>(FHost->layout())->AddWidget(button, TAlign::alTop);
        SetControlTop(button, i * 2000);
        if (FEditorHelper)
            FEditorHelper->Add(button, OneTextBoxHigh);
        button->SetOnClick(TNotifyEvent(this, "ButtonClick", [this](QObject *) {
            // Clicks that arise while the buttons are rebuilt or the value is restored are not
            // reported as edits.
            if (!FUpdating && FOnChange)
                FOnChange(this);
        }));
        // Qt keeps a child hidden when it is added to a parent that is already visible, as happens
        // on Refresh.
        button->show();
        FButtons.append(button);
        widest = qMax(widest, metrics.horizontalAdvance(caption));
    }
    // Wide enough for the longest caption plus one text box height; without any caption text the
    // host keeps its width.
    if (widest > 0)
        FHost->setMinimumWidth(widest + UxGuide().GetTextBoxHeight());
    FUpdating = wasUpdating;
}

void TRadioGroupHelper::Refresh()
{
    if (!FProp)
        return;
    // The choice is remembered by text, since its position may change. If "b" moves from index 1
    // to index 2, the third button is checked afterwards; if "b" is gone, the first one is.
    const QString value = Value();
    if (FProp->OnRefreshItems())
        FProp->OnRefreshItems()(FProp);
    // Read only after the handler has run, so that a list it has changed is the one shown.
    FItems = FProp->Items();
    FUpdating = true;
    BuildButtons();
    auto *row = qobject_cast<QWidget *>(FHost ? FHost->parentWidget() : nullptr);
    if (row) {
        // The two extra units are for the Refresh panel, as in GetHeightUnits: three items make
        // five units.
        const int units = static_cast<int>(FItems.size()) + 2;
        row->setProperty("HeightUnits", units);
        const TAlign align = ControlAlign(row);
        // With these three alignments the height follows from the surrounding area, so only other
        // rows get a new one. Five units with text boxes of 20 and a spacing of 7 give 107.
        if (align != TAlign::alLeft && align != TAlign::alRight && align != TAlign::alClient) {
            IUxGuide &guide = UxGuide();
            const int height = guide.GetTextBoxHeight() * units + guide.GetSpacingRelatedControlsVert();
            row->setProperty("RowHeight", height);
            SetControlHeight(row, height);
        }
    }
    // Restored while FUpdating is still set, so putting the old choice back raises no OnChange.
    SetValue(value);
    FUpdating = false;
}

bool TVclRadioPropertyEditor::HandlesProperty(const QMetaProperty &, TProperty &prop) const
{
    // The property's type does not matter here: text rows and enumerations are both taken if the
    // row asks for a radio group.
    auto *row = qobject_cast<TPickListProperty *>(&prop);
    return row && row->EditorType() == TPickListProperty::TPickListEditorType::plRadioGroup;
}

int TVclRadioPropertyEditor::GetHeightUnits(TProperty &prop) const
{
    auto *row = qobject_cast<TPickListProperty *>(&prop);
    if (!row)
        return 1;
    // Two more units when there is a Refresh panel; Refresh uses the same sum later.
    return static_cast<int>(row->Items().size()) + (row->OnRefreshItems() ? 2 : 0);
}

void TVclRadioPropertyEditor::AddPropertyEditor(const QMetaObject &sourceClass, const QString &propertyName,
                                                TObjectEditorHelper &helper, QObject *container, TProperty &prop) const
{
    const QMetaProperty propInfo =
        sourceClass.property(sourceClass.indexOfProperty(propertyName.toLatin1().constData()));
    TPickListProperty &row = PickListRow(prop);
    RequireEnumerationFits(propInfo, row);
    const bool readOnly = prop.IsOn(ReadOnlyAttribute);
    QWidget *rowWidget = RowWidget(container);
    // Created ahead of the buttons because the Refresh button's handler captures it.
    auto *radioHelper = new TRadioGroupHelper(&helper);
    radioHelper->SetPropertyName(propertyName);
    if (row.OnRefreshItems()) {
        auto *bottom = new TQeltPanel(rowWidget);
        bottom->setObjectName(QStringLiteral("pnlRefresh"));
        // The panel is placed at the bottom before the host takes the remaining area.
        RowLayout(rowWidget)->AddWidget(bottom, TAlign::alBottom);
        VclOf(helper).Add(bottom, RefreshPanelHeight);
        auto *refresh = new TQeltButton(bottom);
        refresh->setObjectName(QStringLiteral("btnRefresh"));
        const QString caption = prop.GetValue(QStringLiteral("RefreshCaption"));
        refresh->SetCaption(caption.isEmpty() ? QStringLiteral("Refresh") : caption);
        refresh->setEnabled(!readOnly);
        RowLayout(bottom)->AddWidget(refresh, TAlign::alLeft);
        VclOf(helper).Add(refresh, CommandButtonSize);
        refresh->SetOnClick(TNotifyEvent(radioHelper, "Refresh", [radioHelper](QObject *) { radioHelper->Refresh(); }));
    }
    auto *host = new TQeltPanel(rowWidget);
    host->setObjectName(QStringLiteral("pnlRadio"));
    RowLayout(rowWidget)->AddWidget(host, TAlign::alClient);
    RowLayout(host);
    // The order matters: the layout has to exist and Setup has to supply host and items before
    // BuildButtons can create anything.
    radioHelper->Setup(&row, &VclOf(helper), host, readOnly);
    radioHelper->BuildButtons();
    // Enumerations travel as ordinals through Index, other properties as item texts through Value.
    radioHelper->SetBinding(radioHelper,
                            IsEnumerationProperty(propInfo) ? QStringLiteral("Index") : QStringLiteral("Value"),
                            QStringLiteral("OnChange"));
}

// --- colour ---

bool TVclColorPropertyEditor::HandlesProperty(const QMetaProperty &propInfo, TProperty &) const
{
    return propInfo.metaType() == QMetaType::fromType<TColor>();
}

void TVclColorPropertyEditor::AddPropertyEditor(const QMetaObject &, const QString &propertyName,
                                                TObjectEditorHelper &helper, QObject *container, TProperty &prop) const
{
    QWidget *row = RowWidget(container);
    auto *box = new TColorBox(row);
    box->setObjectName(QStringLiteral("clb") + propertyName);
    box->setEnabled(!prop.IsOn(ReadOnlyAttribute));
    // Centred like the edit controls but without their minimum width.
    AddCentred(helper, row, box, false);
    MakeHelper(helper, propertyName, box, QStringLiteral("Selected"), QStringLiteral("OnChange"));
}

// --- font ---

TFontPreviewPanel::TFontPreviewPanel(QWidget *parent) : TQeltPanel(parent)
{
    setAttribute(Qt::WA_TranslucentBackground, false);
    // Qt paints the background role of a child widget only when auto-fill is on.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

// Returns a reference to one shared function, so assigning to it changes the dialog for all font
// rows. The function returns true after storing the chosen font in its argument; the default
// leaves the argument untouched on cancel.
std::function<bool(QFont &, QWidget *)> &TFontPropertyHelper::FontDialog()
{
    static std::function<bool(QFont &, QWidget *)> dialog = [](QFont &font, QWidget *parent) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font, parent);
        if (ok)
            font = chosen;
        return ok;
    };
    return dialog;
}

void TFontPropertyHelper::SetLabels(TQeltLabel *fontLabel, TQeltLabel *sampleLabel)
{
    FFontLabel = fontLabel;
    FSampleLabel = sampleLabel;
}

void TFontPropertyHelper::SetFont(TFont *value)
{
    // Only the pointer is compared, so the same font object with new contents is ignored here;
    // SetFontForced is the way to show it.
    if (FFont == value)
        return;
    SetFontForced(value);
}

void TFontPropertyHelper::SetFontForced(TFont *value)
{
    FFont = value;
    // A null font is stored, but the labels keep their last text and no change is reported.
    if (!value)
        return;
    if (FSampleLabel) {
        FSampleLabel->setFont(ToQFont(*value));
        FSampleLabel->update();
    }
    // Shows name and size, for example "Courier, 10".
    if (FFontLabel)
        FFontLabel->SetCaption(QString::asprintf("%s, %d", qPrintable(value->Name()), value->Size()));
    if (FOnChange)
        FOnChange(this);
}

void TFontPropertyHelper::Modify()
{
    // Without a font the dialog starts from the application's font.
    QFont font = FFont ? ToQFont(*FFont) : QApplication::font();
    // An empty dialog function or a cancelled dialog leaves everything as it was.
    if (!FontDialog() || !FontDialog()(font, FFontLabel ? FFontLabel->window() : nullptr))
        return;
    // The dialog has no colour: the chosen font keeps the one it had.
    const TColor color = FFont ? FFont->Color() : Black;
    // Starts from the current font so that settings the dialog's choice does not carry are kept.
    // The colour was read beforehand and is put back last, after the choice has been laid over
    // FChosen.
    if (FFont)
        FChosen.Assign(*FFont);
    AssignQFont(FChosen, font);
    FChosen.SetColor(color);
    // FFont may already point to FChosen from an earlier call; SetFont would then see the same
    // pointer and skip the labels and OnChange.
    SetFontForced(&FChosen);
}

bool TVclFontPropertyEditor::HandlesProperty(const QMetaProperty &propInfo, TProperty &) const
{
    // The meta-object is null for types such as numbers and texts; for a pointer to a QObject
    // class it is that class's, so descendants of TFont are accepted too.
    const QMetaObject *objectClass = propInfo.metaType().metaObject();
    return objectClass && objectClass->inherits(&TFont::staticMetaObject);
}

void TVclFontPropertyEditor::AddPropertyEditor(const QMetaObject &, const QString &propertyName,
                                               TObjectEditorHelper &helper, QObject *container, TProperty &prop) const
{
    QWidget *row = RowWidget(container);
    auto *outer = new TFontPreviewPanel(row);
    RowLayout(row)->AddWidget(outer, TAlign::alClient);
    auto *top = new TFontPreviewPanel(outer);
    RowLayout(outer)->AddWidget(top, TAlign::alTop);
    // The upper strip is as high as a command button; the sample below takes the rest of the row.
    VclOf(helper).Add(top, [](QObject *target) {
        SetControlHeight(static_cast<QWidget *>(target), UxGuide().GetCommandButtonHeight());
    });
    // Needed before the button, whose handler captures it.
    auto *fontHelper = new TFontPropertyHelper(&helper);
    fontHelper->SetPropertyName(propertyName);
    auto *modify = new TQeltButton(top);
    modify->setObjectName(QStringLiteral("btnModify"));
    modify->SetCaption(QStringLiteral("Modify"));
    // A read-only row hides the button instead of disabling it, leaving just the preview.
    modify->setVisible(!prop.IsOn(ReadOnlyAttribute));
    RowLayout(top)->AddWidget(modify, TAlign::alRight);
    SetControlMargins(modify, 0, 0, 0, 0);
    VclOf(helper).Add(modify, [](QObject *target) {
        SetControlWidth(static_cast<QWidget *>(target), UxGuide().GetCommandButtonWidth());
    });
    modify->SetOnClick(TNotifyEvent(fontHelper, "Modify", [fontHelper](QObject *) { fontHelper->Modify(); }));
    auto *fontLabel = new TQeltLabel(top);
    fontLabel->setObjectName(QStringLiteral("lblFont") + propertyName);
    fontLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Added after the button on the right, so the label fills what remains of the strip.
    RowLayout(top)->AddWidget(fontLabel, TAlign::alClient);
    auto *sample = new TQeltLabel(outer);
    sample->setObjectName(QStringLiteral("lblSample") + propertyName);
    sample->SetCaption(QStringLiteral("AaBbYyZz"));
    sample->setAlignment(Qt::AlignCenter);
    RowLayout(outer)->AddWidget(sample, TAlign::alClient);
    // SetFontForced skips labels it does not have, so they are handed over before the binding can
    // deliver a font.
    fontHelper->SetLabels(fontLabel, sample);
    // The helper is the bound object because the two labels only display the font, while the
    // helper holds it.
    fontHelper->SetBinding(fontHelper, QStringLiteral("Font"), QStringLiteral("OnChange"));
}

} // namespace Tallowin
