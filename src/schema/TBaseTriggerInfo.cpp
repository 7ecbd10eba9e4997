/*
 * Returns a trigger to its blank state through setters that announce real changes.
 */
#include "schema/TBaseTriggerInfo.h"

namespace Tallowin {

void TBaseTriggerInfo::Clear()
{
    TMetadataBaseItem::Clear();
    SetSQL(QString());
    SetTriggerName(TIdentString());
    SetIsTemporary(false);
}

} // namespace Tallowin
