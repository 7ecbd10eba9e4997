/*
 * Gives the fixed set of field types that the store of object records supports, leaving every
 * other type out.
 */
#include "objecteditor/TDLObjectDataSetData.h"

namespace Tallowin {

TFieldTypes TDLObjectDataSetData::SupportedTypes() const
{
    using FT = TFieldType;
    return {FT::ftString,   FT::ftInteger, FT::ftBoolean,    FT::ftFloat,    FT::ftCurrency, FT::ftDate,    FT::ftTime,
            FT::ftDateTime, FT::ftMemo,    FT::ftWideString, FT::ftLargeint, FT::ftGuid,     FT::ftWideMemo};
}

} // namespace Tallowin
