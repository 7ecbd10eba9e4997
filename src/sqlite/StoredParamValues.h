// Parameter values in the stored form the storage settings choose for dates, times and GUIDs.
#pragma once

namespace Tallowin {

class TParam;

/// Re-types a GUID, date, time or date-time parameter to its stored form (blob or text GUIDs;
/// dates and times as text or one of the numeric forms) with the value converted; other types
/// and NULL are left alone.
void ApplyStoredValueEncoding(TParam &param);

} // namespace Tallowin
