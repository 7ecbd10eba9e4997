// How the stored value behind a cell of an SQL dataset reads: its display text, its text and SQL
// literal by storage class, and whether it is shown by its storage class rather than by its
// field's type. Free functions over the record that holds the value.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace Tallowin {

class TDLSQLiteRecData;
class TField;

/// The value as a user reads it: numeric dates as ISO text by the configured numeric kind,
/// floats by their display format (an integer in a float column exactly), currency in currency
/// format, GUID blobs in braces. Without a record, the field's own value. Never raises.
QString StoredDisplayText(const TDLSQLiteRecData *record, const TField &field);
/// The same for a value already read: what record->GetActualValue(&field) gives, or without a
/// record the field's own value.
QString StoredDisplayText(const TDLSQLiteRecData *record, const TField &field, const QVariant &value);

/// The value as the engine's text: floats in the engine's notation, NULL as empty text. False
/// for a blob.
bool StoredValueText(const TDLSQLiteRecData &record, const TField &field, QString &text);

/// Stores the text with the text storage class, modified (so "12x" stays text in an INTEGER
/// column).
void SetStoredValueText(TDLSQLiteRecData &record, const TField &field, const QString &value);

/// Whether the stored value contradicts the declared type (never without a declared type).
bool IsSuspiciousStoredValue(const TDLSQLiteRecData &record, const TField &field, bool hasDeclaredType);

/// Whether the value is shown by its storage class: it contradicts the declared type, or the
/// column has none and the value is an integer, a float or a blob.
bool ShowsStorageClass(const TDLSQLiteRecData &record, const TField &field, bool hasDeclaredType);

/// The text of the value by its storage class: empty for NULL and blobs.
QString StorageClassText(const TDLSQLiteRecData &record, const TField &field);
/// The SQL literal of the value by its storage class; false for NULL.
bool StorageClassLiteral(const TDLSQLiteRecData &record, const TField &field, QString &literal);
/// The bytes of a blob; false for any other storage class.
bool StorageClassBytes(const TDLSQLiteRecData &record, const TField &field, QByteArray &bytes);

/// A GUID stored as text gives that text (quoted when asked), one stored as a 16-byte blob its
/// x'...' literal; otherwise inherited.
QString StoredGUIDText(const TDLSQLiteRecData &record, const TField &field, bool quote, const QString &inherited);

} // namespace Tallowin
