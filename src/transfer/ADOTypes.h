// ADO's data type codes, the field type each one maps to, and the ADO code of each ODBC SQL
// type (ODBC stands in for ADO here, and the rest of the system speaks ADO's codes).
#pragma once

#include "values/TFieldType.h"

namespace Tallowin {

/// ADO's DataTypeEnum values.
enum TADODataType : int {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBSTR = 8,
    adIDispatch = 9,
    adError = 10,
    adBoolean = 11,
    adVariant = 12,
    adIUnknown = 13,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adUnsignedSmallInt = 18,
    adUnsignedInt = 19,
    adBigInt = 20,
    adUnsignedBigInt = 21,
    adFileTime = 64,
    adGUID = 72,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adUserDefined = 132,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adChapter = 136,
    adDBFileTime = 137,
    adPropVariant = 138,
    adVarNumeric = 139,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205,
};

/// The field type of an ADO data type; the decimal kinds are ftFMTBcd when scale > 4 or
/// precision > 19, else ftBCD; unknown codes give ftUnknown.
TFieldType ADOTypeToFieldType(int adoType, int precision, int scale);

/// The ADO code of an ODBC concise SQL type (unsigned integers have codes of their own); 0 for
/// intervals, driver types and anything else ADO has no twin for.
int OdbcTypeToADOType(int sqlType, bool isUnsigned);

/// Whether the ODBC SQL type is a number (its column size is a precision), a character type or a
/// binary type (its column size is a length).
bool IsOdbcNumericType(int sqlType);
bool IsOdbcCharacterOrBinaryType(int sqlType);
/// DECIMAL or NUMERIC, the types whose decimal digits are a scale.
bool IsOdbcExactNumericType(int sqlType);

} // namespace Tallowin
