// The form in which the connection binds a parameter of each data type, for the binder and for
// whatever works out what a bound parameter gives the engine.
#pragma once

#include "values/TFieldType.h"

#include <QtGlobal>

namespace Tallowin {

/// How a parameter's value (not NULL) is bound: as its text, a 64-bit integer, 0 or 1, a double,
/// the ISO text of a date, a time or a date and time, bytes (an empty array as NULL), a GUID in
/// its stored form, or not at all.
enum class TParamBinding : quint8 { Text, Integer, Boolean, Float, Date, Time, DateTime, Bytes, Guid, Unsupported };

constexpr TParamBinding ParamBindingOf(TFieldType type)
{
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftWideMemo:
        return TParamBinding::Text;
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLongWord:
    case TFieldType::ftShortint:
    case TFieldType::ftByte:
    case TFieldType::ftLargeint:
        return TParamBinding::Integer;
    case TFieldType::ftBoolean:
        return TParamBinding::Boolean;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
        return TParamBinding::Float;
    case TFieldType::ftDate:
        return TParamBinding::Date;
    case TFieldType::ftTime:
        return TParamBinding::Time;
    case TFieldType::ftDateTime:
        return TParamBinding::DateTime;
    case TFieldType::ftVarBytes:
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
        return TParamBinding::Bytes;
    case TFieldType::ftGuid:
        return TParamBinding::Guid;
    default:
        return TParamBinding::Unsupported;
    }
}

} // namespace Tallowin
