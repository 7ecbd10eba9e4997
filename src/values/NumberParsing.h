// Reading integers and floating-point numbers from text in a given notation, also with
// thousands separators and accountants' parentheses, and the general text of a double. Pure
// functions, usable from any thread.
#pragma once

#include "values/TFormatSettings.h"

#include <QString>

namespace Tallowin {

/// Reads an optional sign and decimal digits, nothing else, into a 64-bit integer.
/// False (value untouched) for other text or a value outside the Int64 range.
bool TryStrToInt64(const QString &text, qint64 &value);

/// Reads an optional sign and decimal digits as TryStrToInt64 does, or 1 to 16 hexadecimal digits
/// after a "$", "x" or "0x" prefix (either case of x), taken as the 64-bit pattern: "0x1A" is 26,
/// "0xFFFFFFFFFFFFFFFF" is -1. False (value untouched) for anything else.
bool TryStrToInt64OrHex(const QString &text, qint64 &value);

/// Reads a floating-point number written with the decimal separator of formatSettings: an
/// optional sign, digits with at most one separator, an optional exponent (e or E, optional
/// sign, digits); blanks around it are allowed. No thousands separators, no "INF" or "NAN".
/// False (value untouched) when the text is not such a number or the value is out of range.
bool TryStrToFloat(const QString &text, double &value, const TFormatSettings &formatSettings);

/// Reads a 64-bit integer that may carry the thousands separator of formatSettings in groups of
/// three (1,234 and 12,345,678 with ","; not 1,23 or 12,34,567).
bool TryStrToInt64Grouped(const QString &text, qint64 &value, const TFormatSettings &formatSettings);

/// Reads a floating-point number that may carry thousands separators before its decimal
/// separator, or that stands in parentheses as an accountant's negative number ((1,234.5) is
/// -1234.5).
bool TryStrToFloatGrouped(const QString &text, double &value, const TFormatSettings &formatSettings);

/// A double in the general format with 15 significant digits and "." whatever the locale: 4.28,
/// 1E19, 5E-6 (an exponent only where the general format needs one, without "+" or leading zeros).
QString GeneralFloatText(double value);
/// The same text through Qt's rounding to 15 digits, which GeneralFloatText takes only for the
/// values its shortcut does not serve; much slower.
QString GeneralFloatTextThroughQt(double value);

} // namespace Tallowin
