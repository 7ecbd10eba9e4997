// The file-name property editor: the string editor's edit with a "..." button that runs the
// file dialog configured from the row.
#pragma once

#include "objecteditor/views/SimplePropertyEditors.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace Tallowin {

class IOpenDialog;
class TQeltEdit;

/// Serves the "..." button of one file-name row: the edit's text goes to the dialog, a confirmed
/// name comes back into the edit (and through its binding into the property). Owned by the row.
class TFileNameHelper : public QObject
{
    Q_OBJECT
public:
    TFileNameHelper(TQeltEdit *edit, std::shared_ptr<IOpenDialog> dialog, QObject *parent);

    IOpenDialog *OpenDialog() const { return FOpenDialog.get(); }
    Q_INVOKABLE void ButtonClick(QObject *sender);

private:
    QPointer<TQeltEdit> FEdit;
    std::shared_ptr<IOpenDialog> FOpenDialog;
};

/// Rows of kind TFileNameProperty, and properties of type TFileName: an edit (read-only with
/// "ReadOnly=True"; the button stays usable) and a square "..." button. The file dialog service
/// is required ("Service factory not found for ..." otherwise); a row of another kind raises
/// "Invalid class typecast".
class TVclFileNamePropertyEditor : public TVclStringPropertyEditor
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TVclFileNamePropertyEditor(QObject *parent = nullptr) : TVclStringPropertyEditor(parent) {}
    bool HandlesProperty(const QMetaProperty &propInfo, TProperty &prop) const override;
    void AddPropertyEditor(const QMetaObject &sourceClass, const QString &propertyName, TObjectEditorHelper &helper,
                           QObject *container, TProperty &prop) const override;
};

} // namespace Tallowin
