// The object editor: turns an object model into a working editor inside a container through
// builder operations that one replaceable, process-wide implementation provides.
#pragma once

#include "objecteditor/IObjectEditorContext.h"
#include "objecteditor/TObjectViewModel.h"
#include "objecteditor/TPropertyEditor.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <memory>

namespace Tallowin {

class TObjectEditorHelper;
class TProperty;

/// The builder of object editors. Holds no data; one implementation is active process-wide
/// (ObjectEditorClass), replaceable at start-up. Containers, rows and labels are the
/// implementation's objects, handed around as QObject. Main thread.
class TObjectEditor
{
public:
    virtual ~TObjectEditor() = default;

    /// Appends an editor to the property-editor registry.
    static void RegisterPropertyEditor(std::unique_ptr<TPropertyEditor> editor);
    template <class T> static void RegisterPropertyEditor() { RegisterPropertyEditor(std::make_unique<T>()); }
    /// Appends a row kind to the kind registry.
    static void RegisterAttribute(const QMetaObject &propertyClass, TPropertyKindTest handles);
    template <class T> static void RegisterAttribute() { RegisterAttribute(T::staticMetaObject, &T::HandlesProperty); }

    /// The context's model, else the registered model of the class, else a plain model; every row
    /// read-only when the context is. The caller owns the model.
    std::unique_ptr<TObjectViewModel> CreateViewModel(const QMetaObject &sourceClass,
                                                      const std::shared_ptr<IObjectEditorContext> &context);
    /// Builds the editor of sourceClass inside container (emptied first) and returns its helper,
    /// owned by the container. Raises an assertion failure for a model that shows neither list nor tabs.
    TObjectEditorHelper *MakeObjectView(const QMetaObject &sourceClass, QObject *container,
                                        const std::shared_ptr<IObjectEditorContext> &context);
    /// Edits source in a modal form named after its class + "_Editor"; true when confirmed.
    bool EditObject(QObject &source, const std::shared_ptr<IObjectEditorContext> &context);

    // The builder operations.
    virtual void CreatePageList(QObject *container, TObjectEditorHelper &helper) = 0;
    virtual void ClearContainer(QObject *container) = 0;
    virtual QObject *CreatePropertyPanel(QObject *groupContainer, TProperty &prop, TObjectEditorHelper &helper,
                                         const TPropertyEditor &editorClass) = 0;
    virtual void CreatePages(QObject *container, TObjectEditorHelper &helper, IObjectEditorContext *context,
                             bool showTabs) = 0;
    virtual QObject *CreatePropertyLabel(TProperty &prop, QObject *rowContainer, TObjectEditorHelper &helper) = 0;
    virtual void ApplyPropertyHint(TProperty &prop, QObject *rowContainer);
    virtual void AlignLabelList(const QList<QObject *> &labels) = 0;
    virtual void SetContainerTitle(QObject *container, const TObjectViewModel &model) = 0;
    virtual void FitContainer(QObject *container, const TObjectViewModel &model) = 0;
    virtual void CreateButtons(QObject *container, TObjectEditorHelper &helper, bool showOk, bool showCancel,
                               bool showApply, bool showReset) = 0;
    virtual QObject *CreateGroup(QObject *pageContainer, const QString &groupName, TObjectEditorHelper &helper,
                                 bool alignToClient) = 0;
    virtual TObjectEditorHelper *CreateHelper(QObject *container) = 0;
    virtual void EndGroup(QObject *groupContainer, const QList<QObject *> &rows);
    virtual void CreateSeparator(QObject *groupContainer, TObjectEditorHelper &helper) = 0;
    /// A new modal form with that object name; the caller owns it.
    virtual std::unique_ptr<QObject> CreateFormContainer(const QString &name) = 0;
    virtual bool ShowFormContainer(QObject *container) = 0;

private:
    void BuildPage(TObjectEditorHelper &helper, const QString &pageName, QList<QObject *> &labels);
    void BuildGroup(TObjectEditorHelper &helper, const QString &pageName, QList<QObject *> &labels,
                    const QString &groupName);
};

/// The active object editor; raises an assertion failure while none is installed.
TObjectEditor &ObjectEditorClass();
/// Whether an object editor is installed (a model tested without widgets has none).
bool HasObjectEditorClass();
/// Installs the active object editor (start-up; tests may replace it).
void SetObjectEditorClass(std::shared_ptr<TObjectEditor> editor);

/// Registers the nine row kinds in their order and the metatype conversions of the path types.
/// Idempotent; start-up.
void RegisterPropertyKinds();

} // namespace Tallowin
