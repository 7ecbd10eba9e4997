// Booleans as they are stored in SQLite and read back from any storage class, the value lists
// that decide which texts are true and false, and the safe-integer check.
#pragma once

#include "values/TSQLiteStorageSettings.h"

#include <QString>
#include <QVariant>

namespace Tallowin {

/// The largest integer a double keeps exact, 2^53.
inline constexpr qint64 MaxSafeInteger = 9007199254740992;

/// True when value equals one item of the ";"-separated list, ignoring case. An empty value
/// matches an empty item (two adjacent separators, or one at either end).
bool IsInValueList(const QString &list, const QString &value);

/// Reads a trimmed text by the settings' true and false lists. Returns false (value untouched)
/// for empty or unrecognised text; true with the value otherwise.
bool TextToBoolean(const QString &text, bool &value, const TSQLiteStorageSettings &settings = StorageSettings());

/// True when -2^53 <= value <= 2^53, so the value survives a round trip through a double.
bool IsSafeInteger(qint64 value);

/// Booleans are written as the INTEGER 1 or 0.
QVariant BooleanToStoredValue(bool value);

/// A stored value read as a boolean: INTEGER not 0; a BLOB of up to 8 bytes read as a
/// little-endian integer not 0 (a longer BLOB is false); a REAL that rounds to a value other than
/// 0; TEXT through TextToBoolean, false when not recognised; NULL false.
bool StoredValueToBoolean(const QVariant &stored, const TSQLiteStorageSettings &settings = StorageSettings());

} // namespace Tallowin
