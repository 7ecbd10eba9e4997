// The composition of the widget object editor: its builder, its property editors and the models
// of the dialogs built on it.
#include "objecteditor/TApplyChangesEventSourceInfo.h"
#include "objecteditor/TInputQuery.h"
#include "objecteditor/TPickAlias.h"
#include "objecteditor/TSelectAttachedDatabase.h"
#include "objecteditor/views/SimplePropertyEditors.h"
#include "objecteditor/views/TVclCommandPropertyEditor.h"
#include "objecteditor/views/TVclFileNamePropertyEditor.h"
#include "objecteditor/views/TVclHighlighterListPropertyEditor.h"
#include "objecteditor/views/TVclMemoPropertyEditor.h"
#include "objecteditor/views/TVclObjectEditor.h"
#include "objecteditor/views/TVclObjectListPropertyEditor.h"

#include <mutex>

namespace Tallowin {

void RegisterVclObjectEditor(const std::function<void()> &registerProductEditors)
{
    static std::once_flag once;
    std::call_once(once, [&registerProductEditors] {
        RegisterPropertyKinds();
        RegisterObjectEditorEventHandlers();
        SetObjectEditorClass(std::make_shared<TVclObjectEditor>());
        // The registry order: Boolean, check list, integer, colour, string, combo, folder name,
        // memo, field list, file name, object list, radio group, command, theme, font, highlighter
        // list. The editors of later issues take their places between these calls.
        TObjectEditor::RegisterPropertyEditor<TVclBooleanPropertyEditor>();
        TObjectEditor::RegisterPropertyEditor<TVclCheckListPropertyEditor>();
        TObjectEditor::RegisterPropertyEditor<TVclIntegerPropertyEditor>();
        TObjectEditor::RegisterPropertyEditor<TVclColorPropertyEditor>();
        TObjectEditor::RegisterPropertyEditor<TVclStringPropertyEditor>();
        TObjectEditor::RegisterPropertyEditor<TVclComboPropertyEditor>();
        TObjectEditor::RegisterPropertyEditor<TVclMemoPropertyEditor>();
        TObjectEditor::RegisterPropertyEditor<TVclFileNamePropertyEditor>();
        TObjectEditor::RegisterPropertyEditor<TVclObjectListPropertyEditor>();
        TObjectEditor::RegisterPropertyEditor<TVclRadioPropertyEditor>();
        TObjectEditor::RegisterPropertyEditor<TVclCommandPropertyEditor>();
        if (registerProductEditors)
            registerProductEditors();
        TObjectEditor::RegisterPropertyEditor<TVclFontPropertyEditor>();
        TObjectEditor::RegisterPropertyEditor<TVclHighlighterListPropertyEditor>();
        // The models of the dialogs built on the object editor, usable once it is installed.
        RegisterInputQueryViewModel();
        RegisterSelectAttachedDatabaseViewModel();
        RegisterPickAliasViewModel();
    });
}

} // namespace Tallowin
