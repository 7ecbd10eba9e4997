/*
 * Moves a helper from one source to the next, keeping the order detach, store, attach, so
 * DetachSource runs while Source() is still the old one.
 */
#include "objecteditor/TEditorHelper.h"

#include "objecteditor/ObjectEditorAssert.h"

namespace Tallowin {

TEditorHelper::~TEditorHelper() = default;

void TEditorHelper::SetSource(QObject *value)
{
    if (FSource == value)
        return;
    DetachSource();
    FSource = value;
    AttachSource();
}

void TPropertyEditorHelper::SetSource(QObject *value)
{
    TALLOWIN_REQUIRE(value == nullptr || !FPropertyName.isEmpty());
    TEditorHelper::SetSource(value);
}

} // namespace Tallowin
