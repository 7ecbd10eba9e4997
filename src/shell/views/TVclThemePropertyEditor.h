// The theme rows of the Options dialog: a list-only combo of skin names with a live preview of
// the chosen skin below it.
#pragma once

#include "objecteditor/TEditorHelper.h"
#include "objecteditor/views/TVclPropertyEditor.h"

#include <QPointer>

namespace Tallowin {

class TQeltComboBox;
class TThemePreview;

/// Follows the buffer for one theme row: the property flows one way into Text, the combo's text
/// back to the property. Owned by the object-editor helper; main thread.
class TThemePropertyHelper : public TPropertyEditorHelper
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    explicit TThemePropertyHelper(QObject *parent = nullptr) : TPropertyEditorHelper(parent) {}
    ~TThemePropertyHelper() override;

    const QString &Text() const { return FText; }
    /// Stores the text; a name the combo does not list is appended to its items; the equal item
    /// is selected (none when absent), the text shown and the preview set to it.
    void SetText(const QString &value);

    void SetComboBox(TQeltComboBox *value);
    void SetPreview(TThemePreview *value);

protected:
    void AttachSource() override;
    void DetachSource() override;

private:
    QPointer<TQeltComboBox> FComboBox;
    QPointer<TThemePreview> FPreview;
    QString FText;
};

/// Claims no row by itself: a model names it as the EditorClass of a TPickListProperty row.
/// Seven height units, no separators.
class TVclThemePropertyEditor : public TVclPropertyEditor
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TVclThemePropertyEditor(QObject *parent = nullptr) : TVclPropertyEditor(parent) {}

    bool HandlesProperty(const QMetaProperty &propInfo, TProperty &prop) const override;
    int GetHeightUnits(TProperty &prop) const override;
    /// Raises "Invalid class typecast" for a row that is not a TPickListProperty.
    void AddPropertyEditor(const QMetaObject &sourceClass, const QString &propertyName, TObjectEditorHelper &helper,
                           QObject *container, TProperty &prop) const override;
};

/// Appends the theme editor to the property-editor registry unless it is there; start-up calls it
/// through RegisterVclObjectEditor, at its place in the registry order.
void RegisterThemePropertyEditor();

} // namespace Tallowin
