/*
 * Translates column types in two steps, first from a driver's ODBC SQL type to an ADO code, then
 * from an ADO code to the program's own field type. The three predicates at the end sort the SQL
 * types by what a driver's column size and decimal digits mean for them. Everything here is a pure
 * function of its arguments. A SQL type without a case becomes adEmpty, which the second step
 * turns into ftUnknown.
 */
#include "transfer/ADOTypes.h"

#include <sql.h>
#include <sqlext.h>

namespace Tallowin {

// Precision and scale matter for the decimal kinds alone; the other cases ignore them.
TFieldType ADOTypeToFieldType(int adoType, int precision, int scale)
{
    using FT = TFieldType;
    switch (adoType) {
    case adSmallInt:
    case adTinyInt:
        return FT::ftSmallint;
    case adInteger:
    case adError:
    case adUnsignedInt:
        return FT::ftInteger;
    case adSingle:
    case adDouble:
        return FT::ftFloat;
    case adCurrency:
        return FT::ftBCD;
    case adDate:
    case adFileTime:
    case adDBTimeStamp:
    case adDBFileTime:
        return FT::ftDateTime;
    case adBSTR:
    case adVarWChar:
        return FT::ftWideString;
    case adIDispatch:
        return FT::ftIDispatch;
    case adBoolean:
        return FT::ftBoolean;
    case adVariant:
    case adPropVariant:
        return FT::ftVariant;
    case adIUnknown:
        return FT::ftInterface;
    case adDecimal:
    case adNumeric:
    case adVarNumeric:
        // Either limit is enough: precision 19 with scale 4 stays ftBCD, while 20 with 4 or 10
        // with 5 gives ftFMTBcd.
        return scale > 4 || precision > 19 ? FT::ftFMTBcd : FT::ftBCD;
    case adUnsignedTinyInt:
    case adUnsignedSmallInt:
        return FT::ftWord;
    case adBigInt:
    case adUnsignedBigInt:
        return FT::ftLargeint;
    case adGUID:
        return FT::ftGuid;
    case adBinary:
        return FT::ftBytes;
    case adChar:
        return FT::ftFixedChar;
    case adWChar:
        return FT::ftFixedWideChar;
    case adDBDate:
        return FT::ftDate;
    case adDBTime:
        return FT::ftTime;
    case adChapter:
        return FT::ftDataSet;
    case adVarChar:
        return FT::ftString;
    case adLongVarChar:
        return FT::ftMemo;
    case adLongVarWChar:
        return FT::ftWideMemo;
    case adVarBinary:
        return FT::ftVarBytes;
    case adLongVarBinary:
        return FT::ftBlob;
    default:
        return FT::ftUnknown;
    }
}

// The sign flag is consulted for the four integer types alone, so an unsigned SQL_BIGINT gives
// adUnsignedBigInt and a DECIMAL ignores it.
int OdbcTypeToADOType(int sqlType, bool isUnsigned)
{
    switch (sqlType) {
    case SQL_SMALLINT:
        return isUnsigned ? adUnsignedSmallInt : adSmallInt;
    case SQL_INTEGER:
        return isUnsigned ? adUnsignedInt : adInteger;
    case SQL_TINYINT:
        return isUnsigned ? adUnsignedTinyInt : adTinyInt;
    case SQL_BIGINT:
        return isUnsigned ? adUnsignedBigInt : adBigInt;
    case SQL_REAL:
        return adSingle;
    // ODBC's FLOAT is a double-precision type like DOUBLE; REAL is the single-precision one.
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return adDouble;
    case SQL_DECIMAL:
        return adDecimal;
    case SQL_NUMERIC:
        return adNumeric;
    case SQL_BIT:
        return adBoolean;
    case SQL_CHAR:
        return adChar;
    case SQL_WCHAR:
        return adWChar;
    case SQL_VARCHAR:
        return adVarChar;
    case SQL_WVARCHAR:
        return adVarWChar;
    case SQL_LONGVARCHAR:
        return adLongVarChar;
    case SQL_WLONGVARCHAR:
        return adLongVarWChar;
    case SQL_BINARY:
        return adBinary;
    case SQL_VARBINARY:
        return adVarBinary;
    case SQL_LONGVARBINARY:
        return adLongVarBinary;
    case SQL_GUID:
        return adGUID;
    // ODBC 2 and ODBC 3 use different codes for date, time and timestamp; accepting both gives the
    // same result whichever a driver reports.
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return adDBDate;
    case SQL_TYPE_TIME:
    case SQL_TIME:
        return adDBTime;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return adDBTimeStamp;
    default:
        return adEmpty;
    }
}

// SQL_BIT and the date and time types are in neither this group nor the character and binary one.
bool IsOdbcNumericType(int sqlType)
{
    switch (sqlType) {
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_TINYINT:
    case SQL_BIGINT:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return true;
    default:
        return false;
    }
}

bool IsOdbcCharacterOrBinaryType(int sqlType)
{
    switch (sqlType) {
    case SQL_CHAR:
    case SQL_WCHAR:
    case SQL_VARCHAR:
    case SQL_WVARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return true;
    default:
        return false;
    }
}

// A subset of IsOdbcNumericType: integers and floating-point types are numeric there but false
// here.
bool IsOdbcExactNumericType(int sqlType)
{
    return sqlType == SQL_DECIMAL || sqlType == SQL_NUMERIC;
}

} // namespace Tallowin
