// SQLite's typing vocabulary for one column: the affinity a declared type gives and the STRICT
// type it names, without touching a database.
#pragma once

#include <QString>

namespace Tallowin {

/// The five column affinities, in SQLite's order of the rules.
enum class TSQLiteAffinity { afBlob, afText, afNumeric, afInteger, afReal };

/// The types a STRICT table accepts; stNone for a declared type that is none of them.
enum class TSQLiteStrictType { stNone, stAny, stInt, stReal, stText, stBlob };

/// SQLite's affinity rules on the upper-cased text: INT anywhere gives integer; else CHAR, CLOB or
/// TEXT gives text; else BLOB or an empty text gives blob; else REAL, FLOA or DOUB gives real; else
/// numeric.
TSQLiteAffinity AffinityFromDeclaredType(const QString &declaredType);

/// The trimmed text, case ignored: INT or INTEGER gives stInt, REAL stReal, TEXT stText, BLOB
/// stBlob, ANY stAny, anything else stNone.
TSQLiteStrictType StrictTypeFromDeclaredType(const QString &declaredType);

} // namespace Tallowin
