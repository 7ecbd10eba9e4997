/*
 * Keeps the editor instances for the life of the process and finds them by class or by the row
 * they claim. Searches by row see the registered editors alone; instances made on demand for a
 * forced class are kept apart so that they never compete for other rows.
 */
#include "objecteditor/TPropertyEditor.h"

#include "foundation/TRtti.h"
#include "objecteditor/ObjectEditorAssert.h"

#include <vector>

namespace Tallowin {

namespace {

struct TEditorRegistry
{
    // The registered editors, in registration order.
    std::vector<std::unique_ptr<TPropertyEditor>> Registered;
    // Instances made for classes used only as a row's forced editor.
    std::vector<std::unique_ptr<TPropertyEditor>> Unregistered;
};

TEditorRegistry &Registry()
{
    static TEditorRegistry registry;
    return registry;
}

} // namespace

void RegisterPropertyEditorInstance(std::unique_ptr<TPropertyEditor> editor)
{
    TALLOWIN_REQUIRE(editor != nullptr);
    Registry().Registered.push_back(std::move(editor));
}

QList<const QMetaObject *> RegisteredPropertyEditors()
{
    QList<const QMetaObject *> classes;
    for (const auto &editor : Registry().Registered)
        classes.append(editor->metaObject());
    return classes;
}

const TPropertyEditor *PropertyEditorOf(const QMetaObject *editorClass)
{
    if (!editorClass)
        return nullptr;
    TEditorRegistry &registry = Registry();
    // Registered instances are preferred, and the class must match exactly; a descendant's
    // instance does not count.
    for (const auto *list : {&registry.Registered, &registry.Unregistered}) {
        for (const auto &editor : *list) {
            if (editor->metaObject() == editorClass)
                return editor.get();
        }
    }
    // The static_cast below relies on this check.
    TALLOWIN_REQUIRE(editorClass->inherits(&TPropertyEditor::staticMetaObject));
    std::unique_ptr<QObject> made = CreateInstanceByRtti(*editorClass);
    // The list takes ownership through a unique_ptr, so the returned address stays valid when the
    // vector grows.
    registry.Unregistered.emplace_back(static_cast<TPropertyEditor *>(made.release()));
    return registry.Unregistered.back().get();
}

const TPropertyEditor *FindPropertyEditor(const QMetaProperty &propInfo, TProperty &prop)
{
    const auto &editors = Registry().Registered;
    // Searching backwards lets a later registration override an earlier one that claims the same
    // row.
    for (auto it = editors.rbegin(); it != editors.rend(); ++it) {
        if ((*it)->HandlesProperty(propInfo, prop))
            return it->get();
    }
    return nullptr;
}

} // namespace Tallowin
