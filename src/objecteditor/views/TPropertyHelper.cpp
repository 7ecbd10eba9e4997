/*
 * Keeps a two-way property binding between the current source and one bound object, made when a
 * source attaches and removed when it detaches.
 */
#include "objecteditor/views/TPropertyHelper.h"

#include "ui/TPropertyBinding.h"

namespace Tallowin {

TPropertyHelper::~TPropertyHelper()
{
    // Runs while this class's DetachSource can still be reached; from a base destructor the
    // virtual call would miss it.
    SetSource(nullptr);
}

void TPropertyHelper::SetBinding(QObject *bound, const QString &boundProperty, const QString &changeEvent)
{
    FBound = bound;
    FBoundProperty = boundProperty;
    FChangeEvent = changeEvent;
}

void TPropertyHelper::AttachSource()
{
    if (!Source() || !FBound)
        return;
    PropertyBinder().Add(Source(), PropertyName(), FBound, FBoundProperty);
    PropertyBinder().Add(FBound, FBoundProperty, Source(), PropertyName(), FChangeEvent);
}

void TPropertyHelper::DetachSource()
{
    if (FBound)
        PropertyBinder().RemoveBindingsForObject(FBound);
}

} // namespace Tallowin
