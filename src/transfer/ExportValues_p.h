// Helpers the exporters and importers of this folder share: the field groups of the text formats, lossless
// number text and line-broken Base64.
#pragma once

#include "values/TFieldType.h"

#include <QByteArray>
#include <QString>

namespace Tallowin::ExportValues {

/// Blob, Graphic.
bool IsBlobType(TFieldType type);
/// The types the CSV writer writes; any other type gives an empty cell.
bool IsCSVSupportedType(TFieldType type);
/// The JSON document's "text" types: String, Memo, FixedChar, WideString, FixedWideChar, WideMemo.
bool IsTextType(TFieldType type);
/// The JSON document's "integer" types: Smallint, Integer, Word, AutoInc, Largeint, LongWord,
/// Shortint, Byte.
bool IsIntegerType(TFieldType type);
/// Fields whose value is a double: Float, Currency, Single.
bool IsDoubleType(TFieldType type);

/// The shortest text that reads back (C locale) to the same double: up to 17 significant
/// digits, "." as decimal separator, an exponent where that is shorter ("1e+300").
void AppendShortestDouble(QString &out, double value);
QString ShortestDoubleText(double value);

/// Standard Base64 with "=" padding and a CR LF between every 76 characters of output (none
/// after the last line); empty for no bytes.
QString Base64WithLineBreaks(const QByteArray &bytes);

} // namespace Tallowin::ExportValues
