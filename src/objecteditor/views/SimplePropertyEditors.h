// The editors of single values: Boolean, integer, string, combo box, check list and radio group.
#pragma once

#include "foundation/TEvent.h"
#include "objecteditor/TPickListProperty.h"
#include "objecteditor/views/TPropertyHelper.h"
#include "objecteditor/views/TVclHelper.h"
#include "objecteditor/views/TVclPropertyEditor.h"
#include "ui/TFont.h"
#include "ui/views/TQeltCheckBox.h"
#include "ui/views/TQeltComboBox.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TQeltPanel.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace Tallowin {

class TVclHelper;

/// bool: a toggle switch captioned with "Caption"; "Checked" by "OnClick".
class TVclBooleanPropertyEditor : public TVclPropertyEditor
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TVclBooleanPropertyEditor(QObject *parent = nullptr) : TVclPropertyEditor(parent) {}
    bool HandlesProperty(const QMetaProperty &propInfo, TProperty &prop) const override;
    void AddPropertyEditor(const QMetaObject &sourceClass, const QString &propertyName, TObjectEditorHelper &helper,
                           QObject *container, TProperty &prop) const override;
};

/// Integers up to 64 bits: a spin edit bounded by "Min" and "Max"; "Value" by "OnChange".
class TVclIntegerPropertyEditor : public TVclPropertyEditor
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TVclIntegerPropertyEditor(QObject *parent = nullptr) : TVclPropertyEditor(parent) {}
    bool HandlesProperty(const QMetaProperty &propInfo, TProperty &prop) const override;
    void AddPropertyEditor(const QMetaObject &sourceClass, const QString &propertyName, TObjectEditorHelper &helper,
                           QObject *container, TProperty &prop) const override;
};

/// QString and TIdentString (not a multi-line row): an edit; "Text" by "OnChange".
class TVclStringPropertyEditor : public TVclPropertyEditor
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TVclStringPropertyEditor(QObject *parent = nullptr) : TVclPropertyEditor(parent) {}
    bool HandlesProperty(const QMetaProperty &propInfo, TProperty &prop) const override;
    void AddPropertyEditor(const QMetaObject &sourceClass, const QString &propertyName, TObjectEditorHelper &helper,
                           QObject *container, TProperty &prop) const override;
};

/// The row helper of a combo box: Text writes follow the combo's style.
class TComboPropertyHelper : public TPropertyEditorHelper
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    explicit TComboPropertyHelper(QObject *parent = nullptr) : TPropertyEditorHelper(parent) {}
    ~TComboPropertyHelper() override;

    TQeltComboBox *ComboBox() const { return FComboBox; }
    void SetComboBox(TQeltComboBox *value) { FComboBox = value; }
    const TGetItemsEvent &OnGetItems() const { return FOnGetItems; }
    void SetOnGetItems(const TGetItemsEvent &value) { FOnGetItems = value; }
    void SetEnumeration(bool value) { FEnumeration = value; }

    QString Text() const;
    /// Free text: sets it. List only: asks OnGetItems, selects the equal entry (or none) and sets the text.
    void SetText(const QString &value);
    /// Asks OnGetItems (with the buffer) for the items before the list drops down.
    void RefreshItems();

protected:
    void AttachSource() override;
    void DetachSource() override;

private:
    QPointer<TQeltComboBox> FComboBox;
    TGetItemsEvent FOnGetItems;
    bool FEnumeration = false;
};

/// Enumerations and drop-down pick lists: a combo box of the row's Items.
class TVclComboPropertyEditor : public TVclPropertyEditor
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TVclComboPropertyEditor(QObject *parent = nullptr) : TVclPropertyEditor(parent) {}
    bool HandlesProperty(const QMetaProperty &propInfo, TProperty &prop) const override;
    void AddPropertyEditor(const QMetaObject &sourceClass, const QString &propertyName, TObjectEditorHelper &helper,
                           QObject *container, TProperty &prop) const override;
};

/// The row helper of a set: one check box per member; Value holds bits 0 to 31.
class TCheckListPropertyHelper : public TPropertyHelper
{
    Q_OBJECT
    Q_PROPERTY(int Value READ Value WRITE SetValue)
    Q_PROPERTY(Tallowin::TNotifyEvent OnChange READ OnChange WRITE SetOnChange)
public:
    explicit TCheckListPropertyHelper(QObject *parent = nullptr) : TPropertyHelper(parent) {}

    int Value() const;
    void SetValue(int value);
    const TNotifyEvent &OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent &value) { FOnChange = value; }
    void AddBox(TQeltCheckBox *box) { FBoxes.append(box); }
    const QList<QPointer<TQeltCheckBox>> &Boxes() const { return FBoxes; }

private:
    QList<QPointer<TQeltCheckBox>> FBoxes;
    TNotifyEvent FOnChange;
};

/// Sets: one check box per member, one text-box height each, separated from neighbours.
class TVclCheckListPropertyEditor : public TVclPropertyEditor
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TVclCheckListPropertyEditor(QObject *parent = nullptr) : TVclPropertyEditor(parent) {}
    bool HandlesProperty(const QMetaProperty &propInfo, TProperty &prop) const override;
    void AddPropertyEditor(const QMetaObject &sourceClass, const QString &propertyName, TObjectEditorHelper &helper,
                           QObject *container, TProperty &prop) const override;
    bool RequiresSeparators() const override { return true; }
    int GetHeightUnits(TProperty &prop) const override;
};

/// The row helper of a radio group: Index and Value over the choices.
class TRadioGroupHelper : public TPropertyHelper
{
    Q_OBJECT
    Q_PROPERTY(QString Value READ Value WRITE SetValue)
    Q_PROPERTY(int Index READ Index WRITE SetIndex)
    Q_PROPERTY(Tallowin::TNotifyEvent OnChange READ OnChange WRITE SetOnChange)
public:
    explicit TRadioGroupHelper(QObject *parent = nullptr) : TPropertyHelper(parent) {}

    const QStringList &Items() const { return FItems; }
    /// The position of the last checked button; -1 when none.
    int Index() const;
    /// Clamped to the buttons; that button is checked.
    void SetIndex(int value);
    /// The choice at Index; empty when none.
    QString Value() const;
    /// A value not among the choices checks the first button.
    void SetValue(const QString &value);
    const TNotifyEvent &OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent &value) { FOnChange = value; }

    void Setup(TPickListProperty *prop, TVclHelper *editorHelper, QWidget *host, bool readOnly);
    /// Rebuilds the buttons from the row's Items, without OnChange.
    void BuildButtons();
    /// Asks the row for new choices, rebuilds, resizes the row and keeps the value.
    Q_INVOKABLE void Refresh();

private:
    QList<QPointer<TQeltRadioButton>> FButtons;
    TNotifyEvent FOnChange;
    QStringList FItems;
    QPointer<TPickListProperty> FProp;
    QPointer<TVclHelper> FEditorHelper;
    QPointer<QWidget> FHost;
    bool FReadOnly = false;
    bool FUpdating = false;
};

/// A pick list shown as radio buttons, with a refresh button when the row can refresh its choices.
class TVclRadioPropertyEditor : public TVclPropertyEditor
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TVclRadioPropertyEditor(QObject *parent = nullptr) : TVclPropertyEditor(parent) {}
    bool HandlesProperty(const QMetaProperty &propInfo, TProperty &prop) const override;
    void AddPropertyEditor(const QMetaObject &sourceClass, const QString &propertyName, TObjectEditorHelper &helper,
                           QObject *container, TProperty &prop) const override;
    bool RequiresSeparators() const override { return true; }
    int GetHeightUnits(TProperty &prop) const override;
};

/// TColor: the colour box; "Selected" by "OnChange".
class TVclColorPropertyEditor : public TVclPropertyEditor
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TVclColorPropertyEditor(QObject *parent = nullptr) : TVclPropertyEditor(parent) {}
    bool HandlesProperty(const QMetaProperty &propInfo, TProperty &prop) const override;
    void AddPropertyEditor(const QMetaObject &sourceClass, const QString &propertyName, TObjectEditorHelper &helper,
                           QObject *container, TProperty &prop) const override;
};

/// A borderless panel painted in the default control colour, behind the font preview.
class TFontPreviewPanel : public TQeltPanel
{
    Q_OBJECT
public:
    explicit TFontPreviewPanel(QWidget *parent = nullptr);
};

/// The row helper of a font: the font's name and size, a sample, and the font dialog.
class TFontPropertyHelper : public TPropertyHelper
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(Tallowin::TNotifyEvent OnChange READ OnChange WRITE SetOnChange)
public:
    explicit TFontPropertyHelper(QObject *parent = nullptr) : TPropertyHelper(parent) {}

    TFont *Font() const { return FFont; }
    /// A different font is stored and shown ("%s, %d": name and size) and OnChange raised.
    void SetFont(TFont *value);
    const TNotifyEvent &OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent &value) { FOnChange = value; }
    void SetLabels(TQeltLabel *fontLabel, TQeltLabel *sampleLabel);

    /// Runs the font dialog from the current font; on OK the chosen font becomes Font, its colour
    /// kept (the dialog has none).
    Q_INVOKABLE void Modify();
    /// Asks for a font; replaceable so that tests answer it. Returns false on cancel.
    static std::function<bool(QFont &font, QWidget *parent)> &FontDialog();

private:
    void SetFontForced(TFont *value);

    QPointer<TFont> FFont;
    // The font the dialog chose; owned.
    TFont FChosen;
    QPointer<TQeltLabel> FFontLabel;
    QPointer<TQeltLabel> FSampleLabel;
    TNotifyEvent FOnChange;
};

/// TFont: the preview with a Modify button; three text-box heights.
class TVclFontPropertyEditor : public TVclPropertyEditor
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TVclFontPropertyEditor(QObject *parent = nullptr) : TVclPropertyEditor(parent) {}
    bool HandlesProperty(const QMetaProperty &propInfo, TProperty &prop) const override;
    void AddPropertyEditor(const QMetaObject &sourceClass, const QString &propertyName, TObjectEditorHelper &helper,
                           QObject *container, TProperty &prop) const override;
    int GetHeightUnits(TProperty &) const override { return 3; }
};

} // namespace Tallowin
