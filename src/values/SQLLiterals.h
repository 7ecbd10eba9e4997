// Values as SQL literal text and back: hexadecimal blob literals, quoted texts and floats.
// The blob and hex conversions live in the SQL layer, which ATTACH shares; this header offers
// them with the others. Pure functions, usable from any thread.
#pragma once

#include "values/SQLBlobLiterals.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

namespace Tallowin {

/// BytesToSQLLiteral of the GUID's 16 bytes in memory order.
QString GUIDToSQLLiteral(const QUuid &guid);

/// A double as SQL: "null" for NaN, 9.0e+999 and -9.0e+999 for the infinities, otherwise the
/// general format with 17 significant digits and "." (0.1 gives 0.10000000000000001), with ".0"
/// appended when there is neither point nor exponent, so that SQLite reads a REAL (3 gives 3.0).
QString FloatToSQLLiteral(double value);

} // namespace Tallowin
