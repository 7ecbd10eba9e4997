// Values as SQL literal text and back: hexadecimal blob literals, quoted texts and floats.
// Pure functions, usable from any thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

namespace Tallowin {

/// 0-15 for "0"-"9", "A"-"F" and "a"-"f"; ECustomException "Conversion error hex to string" else.
int HexDigitValue(QChar ch);

/// Each pair of hexadecimal digits becomes one byte, the first giving the high four bits.
/// ECustomException "Conversion error hex to string" for an odd length or a non-digit.
QByteArray HexToBytes(const QString &text);

/// Two upper-case hexadecimal digits per byte, high four bits first; empty for no bytes.
QString BytesToHex(const QByteArray &bytes);

/// True for at least 3 characters starting with x' or X' and ending with '.
bool IsBlobLiteral(const QString &text);

/// A blob literal's bytes; for a text quoted with ' the UTF-8 bytes between the quotes (a doubled
/// quote inside stays doubled); else the UTF-8 bytes of the whole text.
QByteArray SQLLiteralToBytes(const QString &text);

/// "x'<hex>'"; for no bytes the empty quoted string ''.
QString BytesToSQLLiteral(const QByteArray &bytes);

/// Always "x'<hex>'", so no bytes give x''.
QString BytesToBlobLiteral(const QByteArray &bytes);

/// BytesToSQLLiteral of the GUID's 16 bytes in memory order.
QString GUIDToSQLLiteral(const QUuid &guid);

/// A double as SQL: "null" for NaN, 9.0e+999 and -9.0e+999 for the infinities, otherwise the
/// general format with 17 significant digits and "." (0.1 gives 0.10000000000000001), with ".0"
/// appended when there is neither point nor exponent, so that SQLite reads a REAL (3 gives 3.0).
QString FloatToSQLLiteral(double value);

} // namespace Tallowin
