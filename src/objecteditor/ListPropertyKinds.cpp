// The type tests and automatic initialization of the pick-list and check-list row kinds.
#include "objecteditor/EnumerationInfo.h"
#include "objecteditor/ObjectEditorAssert.h"
#include "objecteditor/TCheckListProperty.h"
#include "objecteditor/TPickListProperty.h"

namespace Tallowin {

// Claims enumeration properties, while sets go to TCheckListProperty; both tests rest on the
// helpers of EnumerationInfo.h.
bool TPickListProperty::HandlesProperty(const QMetaProperty &propInfo)
{
    return IsEnumerationProperty(propInfo);
}

// Both lists are emptied before the check, so a failed requirement leaves no choices of an earlier
// property behind. The names then serve as written values and as display texts.
void TPickListProperty::Initialize(const QMetaProperty &propInfo)
{
    TBaseListProperty::Initialize(propInfo);
    ClearItems();
    SetDisplayValues({});
    const TEnumerationValues values = EnumerationValues(propInfo.enumerator());
    TALLOWIN_REQUIRE(values.Lowest() == 0);
    SetItems(values.Names, values.Ordinals);
    SetDisplayValues(values.Names);
}

bool TCheckListProperty::HandlesProperty(const QMetaProperty &propInfo)
{
    return IsSetProperty(propInfo);
}

// DisplayValues is not filled here, so GetDisplayValue falls back to the item names wherever no
// display text was set.
void TCheckListProperty::Initialize(const QMetaProperty &propInfo)
{
    TBaseListProperty::Initialize(propInfo);
    ClearItems();
    const TEnumerationValues values = EnumerationValues(propInfo.enumerator());
    TALLOWIN_REQUIRE(values.Lowest() == 0);
    SetItems(values.Names, values.Ordinals);
}

} // namespace Tallowin
