// The editors of single values: Boolean, integer, string, combo box, check list and radio group.
#pragma once

#include "foundation/TEvent.h"
#include "objecteditor/TPickListProperty.h"
#include "objecteditor/views/TPropertyHelper.h"
#include "objecteditor/views/TVclHelper.h"
#include "objecteditor/views/TVclPropertyEditor.h"
#include "ui/views/TQeltCheckBox.h"
#include "ui/views/TQeltComboBox.h"

#include <QList>
#include <QPointer>
#include <QStringList>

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

} // namespace Tallowin
