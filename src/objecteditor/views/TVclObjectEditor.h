// The widget implementation of the object editor's builder operations.
#pragma once

#include "objecteditor/TObjectEditor.h"

#include <functional>

namespace Tallowin {

/// Builds object editors from Qt widgets laid out by TAlignLayout; every size comes from the
/// layout metrics (IUxGuide) through relayout routines of the editor's helper. Stateless.
class TVclObjectEditor : public TObjectEditor
{
public:
    void CreatePageList(QObject *container, TObjectEditorHelper &helper) override;
    void ClearContainer(QObject *container) override;
    QObject *CreatePropertyPanel(QObject *groupContainer, TProperty &prop, TObjectEditorHelper &helper,
                                 const TPropertyEditor &editorClass) override;
    void CreatePages(QObject *container, TObjectEditorHelper &helper, IObjectEditorContext *context,
                     bool showTabs) override;
    QObject *CreatePropertyLabel(TProperty &prop, QObject *rowContainer, TObjectEditorHelper &helper) override;
    void ApplyPropertyHint(TProperty &prop, QObject *rowContainer) override;
    /// Every label gets the widest caption's width + 4 pixels.
    void AlignLabelList(const QList<QObject *> &labels) override;
    void SetContainerTitle(QObject *container, const TObjectViewModel &model) override;
    void FitContainer(QObject *container, const TObjectViewModel &model) override;
    void CreateButtons(QObject *container, TObjectEditorHelper &helper, bool showOk, bool showCancel, bool showApply,
                       bool showReset) override;
    QObject *CreateGroup(QObject *pageContainer, const QString &groupName, TObjectEditorHelper &helper,
                         bool alignToClient) override;
    TObjectEditorHelper *CreateHelper(QObject *container) override;
    void EndGroup(QObject *groupContainer, const QList<QObject *> &rows) override;
    void CreateSeparator(QObject *groupContainer, TObjectEditorHelper &helper) override;
    /// A TViewForm with placement persistence, named name.
    std::unique_ptr<QObject> CreateFormContainer(const QString &name) override;
    bool ShowFormContainer(QObject *container) override;
};

/// Installs TVclObjectEditor as ObjectEditorClass(), registers the property editors in the
/// registry order (later editors insert theirs at their places) and the models of the input
/// query and the pick dialogs. registerProductEditors, when given, registers the product's own
/// editors at their place, after the command editor and before the font editor. Once per
/// process; start-up.
void RegisterVclObjectEditor(const std::function<void()> &registerProductEditors = {});

} // namespace Tallowin
