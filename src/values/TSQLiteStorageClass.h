// The engine's five storage classes, as one small enumeration shared by the stored-value
// encodings and the value-typing rules.
#pragma once

#include <QtGlobal>

namespace Tallowin {

/// The storage class of one stored value. The ordinals are the bit numbers of a
/// TSQLiteStorageClasses set; StorageClassFromSQLiteType maps the engine's type codes.
enum class TSQLiteStorageClass : quint8 { scNull, scInteger, scReal, scText, scBlob };

} // namespace Tallowin
