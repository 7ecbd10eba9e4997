// The command row: a read-only text with a button that runs the row's command.
#pragma once

#include "objecteditor/TEditorHelper.h"
#include "objecteditor/views/TVclPropertyEditor.h"

#include <QPointer>

namespace Tallowin {

class TCommandProperty;
class TQeltEdit;

/// Follows the buffer for one command row: the property flows one way into the edit; a click runs
/// the row's OnExecute and shows the property's value again. Owned by the object-editor helper;
/// main thread.
class TCommandHelper : public TPropertyEditorHelper
{
    Q_OBJECT
public:
    explicit TCommandHelper(QObject *parent = nullptr) : TPropertyEditorHelper(parent) {}
    ~TCommandHelper() override;

    TQeltEdit *Edit() const;
    void SetEdit(TQeltEdit *value);
    TCommandProperty *Prop() const;
    void SetProp(TCommandProperty *value);

    /// The button's click: OnExecute (Sender: the buffer), then the edit shows the property's
    /// current text read from the buffer.
    Q_INVOKABLE void ButtonClick(QObject *sender);

protected:
    void AttachSource() override;
    void DetachSource() override;

private:
    QPointer<TQeltEdit> FEdit;
    QPointer<TCommandProperty> FProp;
};

/// Rows of kind TCommandProperty: a right-aligned button captioned "ButtonCaption" (or "...")
/// and a read-only edit filling the rest of the row. One height unit, no separators.
class TVclCommandPropertyEditor : public TVclPropertyEditor
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TVclCommandPropertyEditor(QObject *parent = nullptr) : TVclPropertyEditor(parent) {}

    bool HandlesProperty(const QMetaProperty &propInfo, TProperty &prop) const override;
    /// Raises "Invalid class typecast" for a row that is not a TCommandProperty.
    void AddPropertyEditor(const QMetaObject &sourceClass, const QString &propertyName, TObjectEditorHelper &helper,
                           QObject *container, TProperty &prop) const override;
};

} // namespace Tallowin
