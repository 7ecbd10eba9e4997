// GUIDs as they are stored in SQLite (a 16-byte blob in memory order, or text with or without
// braces), their text forms, and reading them back from any storage class.
#pragma once

#include "values/TSQLiteStorageSettings.h"

#include <QString>
#include <QUuid>
#include <QVariant>

namespace Tallowin {

/// The upper-case 8-4-4-4-12 text, with braces (38 characters) or without (36).
QString GUIDToString(const QUuid &guid, bool withBraces = true);

/// Parses a braced GUID text of exactly 38 characters, hexadecimal digits in either case.
/// False (guid untouched) for anything else.
bool TryStringToGUID(const QString &text, QUuid &guid);

/// As TryStringToGUID; raises ECustomException "'<text>' is not a valid GUID value" on failure.
QUuid StringToGUID(const QString &text);

/// The value to store by the settings' GUID type: a 16-byte QByteArray in memory order, or the
/// text without or with braces.
QVariant GUIDToStoredValue(const QUuid &guid, const TSQLiteStorageSettings &settings = StorageSettings());

/// A stored value read as a GUID: a BLOB of exactly 16 bytes in memory order; TEXT of 38
/// characters, or of 36 characters once braces are put around it. Everything else (another blob
/// length, text that does not parse, INTEGER, REAL, NULL) gives the zero GUID.
QUuid StoredValueToGUID(const QVariant &stored);

/// A parameter value bound for a GUID field: a byte array is memory-order bytes (the zero GUID
/// unless exactly 16); any other value must be a braced GUID text (ECustomException otherwise).
QUuid GUIDParamValueToGUID(const QVariant &value);

/// A parameter value as a GUID: a GUID, its 16 bytes, or its text with or without braces.
QUuid ParamValueToGUID(const QVariant &value);

} // namespace Tallowin
