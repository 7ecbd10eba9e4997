// The composition of the widget object editor: its builder and the simple property editors.
#include "objecteditor/TApplyChangesEventSourceInfo.h"
#include "objecteditor/views/SimplePropertyEditors.h"
#include "objecteditor/views/TVclObjectEditor.h"

#include <mutex>

namespace Tallowin {

void RegisterVclObjectEditor()
{
    static std::once_flag once;
    std::call_once(once, [] {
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
        TObjectEditor::RegisterPropertyEditor<TVclRadioPropertyEditor>();
        TObjectEditor::RegisterPropertyEditor<TVclFontPropertyEditor>();
    });
}

} // namespace Tallowin
