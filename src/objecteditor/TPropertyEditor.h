// The property editors: one stateless object per editor class that claims rows and builds their
// controls, and the process-wide registry the object editor chooses them from.
#pragma once

#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <QString>

#include <memory>

namespace Tallowin {

class TObjectEditorHelper;
class TProperty;

/// The editor of one kind of row. Stateless: the registry holds one instance per class and every
/// build uses it; what a built row keeps lives in its TPropertyEditorHelper. Main thread.
class TPropertyEditor : public QObject
{
    Q_OBJECT
public:
    explicit TPropertyEditor(QObject *parent = nullptr) : QObject(parent) {}
    ~TPropertyEditor() override = default;

    /// Whether this editor shows the row of that published property.
    virtual bool HandlesProperty(const QMetaProperty &propInfo, TProperty &prop) const = 0;
    /// Builds the row's controls inside container and the row's helper, owned by helper.
    virtual void AddPropertyEditor(const QMetaObject &sourceClass, const QString &propertyName,
                                   TObjectEditorHelper &helper, QObject *container, TProperty &prop) const = 0;
    /// Whether a separator line goes between this row and its neighbours.
    virtual bool RequiresSeparators() const { return false; }
};

/// Appends an editor to the registry (start-up only, in the registry order of the system).
void RegisterPropertyEditorInstance(std::unique_ptr<TPropertyEditor> editor);
/// The editor classes in registration order.
QList<const QMetaObject *> RegisteredPropertyEditors();
/// The instance of an editor class: the registered one, else one made for it once (the class
/// needs a Q_INVOKABLE constructor then). Null for null.
const TPropertyEditor *PropertyEditorOf(const QMetaObject *editorClass);
/// The last registered editor that claims the row; null when none does.
const TPropertyEditor *FindPropertyEditor(const QMetaProperty &propInfo, TProperty &prop);

} // namespace Tallowin
