/*
 * Builds a property row with a list-only combo above a miniature of the chosen skin, and keeps
 * both in step with the edited property. AddPropertyEditor creates the controls and hands them to
 * a TThemePropertyHelper, which outlives the call. Once a source is attached, one binding carries
 * the property into Text and another carries the combo's text back. SetText passes each value on
 * to the combo and the preview.
 */
#include "shell/views/TVclThemePropertyEditor.h"

#include "foundation/ECustomException.h"
#include "objecteditor/TObjectEditor.h"
#include "objecteditor/TObjectEditorHelper.h"
#include "objecteditor/TPickListProperty.h"
#include "objecteditor/views/TVclHelper.h"
#include "shell/views/TThemePreview.h"
#include "ui/TPropertyBinding.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltComboBox.h"
#include "ui/views/TQeltPanel.h"

#include <QSignalBlocker>

namespace Tallowin {

namespace {

constexpr int ThemeRowHeightUnits = 7;
// The margin a control keeps above itself unless told otherwise.
constexpr int DefaultControlMargin = 3;

// The callback receives a plain QObject and the cast is unchecked, so it may be registered for
// widgets only.
void OneTextBoxHigh(QObject *target)
{
    SetControlHeight(static_cast<QWidget *>(target), UxGuide().GetTextBoxHeight());
}

} // namespace

TThemePropertyHelper::~TThemePropertyHelper()
{
    // By the time the base destructor runs, a virtual call no longer reaches this class's
    // DetachSource, so the source is cleared while the override and the members still exist.
    SetSource(nullptr);
}

void TThemePropertyHelper::SetComboBox(TQeltComboBox *value)
{
    FComboBox = value;
}

void TThemePropertyHelper::SetPreview(TThemePreview *value)
{
    FPreview = value;
}

void TThemePropertyHelper::SetText(const QString &value)
{
    FText = value;
    if (FComboBox) {
        // Showing the value is no choice of the user's: it must not flow back to the property.
        const QSignalBlocker blocker(FComboBox.data());
        QStringList items = FComboBox->Items();
        // With items A and B, the value C makes the list A, B, C and selects index 2. An empty
        // value is never appended.
        if (!value.isEmpty() && !items.contains(value)) {
            items.append(value);
            FComboBox->SetItems(items);
        }
        FComboBox->SetItemIndex(items.indexOf(value));
        FComboBox->SetText(value);
    }
    if (FPreview)
        FPreview->SetThemeName(value);
}

void TThemePropertyHelper::AttachSource()
{
    // Without a combo not even the binding into Text is made, so the combo has to be set before
    // the source is attached.
    if (!Source() || !FComboBox)
        return;
    PropertyBinder().Add(Source(), PropertyName(), this, QStringLiteral("Text"));
    PropertyBinder().Add(FComboBox, QStringLiteral("Text"), Source(), PropertyName(), QStringLiteral("OnChange"));
}

void TThemePropertyHelper::DetachSource()
{
    // The combo may have been destroyed first; its QPointer is then null and only the helper's own
    // bindings are left to remove.
    if (FComboBox)
        PropertyBinder().RemoveBindingsForObject(FComboBox);
    PropertyBinder().RemoveBindingsForObject(this);
}

bool TVclThemePropertyEditor::HandlesProperty(const QMetaProperty &, TProperty &) const
{
    return false;
}

int TVclThemePropertyEditor::GetHeightUnits(TProperty &) const
{
    return ThemeRowHeightUnits;
}

void TVclThemePropertyEditor::AddPropertyEditor(const QMetaObject &, const QString &propertyName,
                                                TObjectEditorHelper &helper, QObject *container, TProperty &prop) const
{
    QWidget *row = RowWidget(container);
    auto *pick = qobject_cast<TPickListProperty *>(&prop);
    // Checked before the panel is created, so a row of the wrong type gets no controls.
    if (!pick)
        throw ECustomException(QStringLiteral("Invalid class typecast"));
    TVclHelper &vcl = VclOf(helper);

    // 1. The panel that holds both.
    auto *panel = new TQeltPanel(row);
    panel->setObjectName(QStringLiteral("pnl") + propertyName);
    RowLayout(row)->AddWidget(panel, TAlign::alClient);

    // 2. The list-only combo at the top.
    auto *combo = new TQeltComboBox(panel);
    combo->setObjectName(QStringLiteral("cbx") + propertyName);
    combo->SetStyle(TQeltComboBox::TComboBoxStyle::csDropDownList);
    combo->SetDropDownCount(20);
    combo->SetAutoComplete(true);
    combo->SetItems(pick->Items());
    combo->setEnabled(!prop.IsOn(QStringLiteral("ReadOnly")));
    RowLayout(panel)->AddWidget(combo, TAlign::alTop);
    vcl.Add(combo, OneTextBoxHigh);

    // 3. The preview fills the rest.
    auto *preview = new TThemePreview(panel);
    preview->setObjectName(QStringLiteral("pvw") + propertyName);
    RowLayout(panel)->AddWidget(preview, TAlign::alClient);
    SetControlMargins(preview, 0, DefaultControlMargin, 0, 0);

    // 4. The bindings follow the buffer.
    auto *themeHelper = new TThemePropertyHelper(&helper);
    // The helper is a child of the object-editor helper, not of the row, so it can outlive the
    // combo and the preview; it therefore holds both through QPointer.
    themeHelper->SetPropertyName(propertyName);
    themeHelper->SetComboBox(combo);
    themeHelper->SetPreview(preview);
}

void RegisterThemePropertyEditor()
{
    if (!RegisteredPropertyEditors().contains(&TVclThemePropertyEditor::staticMetaObject))
        TObjectEditor::RegisterPropertyEditor<TVclThemePropertyEditor>();
}

} // namespace Tallowin
