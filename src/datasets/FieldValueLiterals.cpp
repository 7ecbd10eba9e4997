#include "datasets/FieldValueLiterals.h"

#include "datasets/TDLDataSet.h"
#include "platform/dataaccess/TDataSet.h"
#include "sql/SQLQuoting.h"
#include "values/SQLLiterals.h"
#include "values/StoredDateTime.h"

namespace Tallowin {

bool FieldValueToSQLLiteral(TField *field, QString &literal)
{
    literal.clear();
    if (field->IsNull()) {
        literal = QStringLiteral("null");
        return true;
    }
    if (FieldSuspiciousValueAsSQL(field, literal))
        return true;
    using FT = TFieldType;
    switch (field->DataType()) {
    case FT::ftString:
    case FT::ftMemo:
    case FT::ftFixedChar:
        literal = QuotedSQLString(field->AsString());
        return true;
    case FT::ftWideString:
    case FT::ftWideMemo:
    case FT::ftFixedWideChar:
        literal = QuotedSQLString(field->AsWideString());
        return true;
    case FT::ftSmallint:
    case FT::ftInteger:
    case FT::ftWord:
    case FT::ftAutoInc:
    case FT::ftLargeint:
    case FT::ftLongWord:
    case FT::ftShortint:
    case FT::ftByte:
        literal = field->AsString();
        return true;
    case FT::ftBoolean:
        literal = field->AsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
        return true;
    case FT::ftFloat:
    case FT::ftCurrency:
    case FT::ftBCD:
    case FT::ftFMTBcd:
    case FT::ftExtended:
    case FT::ftSingle:
        literal = FloatToSQLLiteral(field->AsFloat());
        return true;
    case FT::ftDate:
        literal = QuotedSQLString(DateToISOText(field->AsDateTime()));
        return true;
    case FT::ftTime:
        literal = QuotedSQLString(TimeToISOText(field->AsDateTime()));
        return true;
    case FT::ftDateTime:
    case FT::ftTimeStamp:
        literal = QuotedSQLString(DateTimeToISOText(field->AsDateTime()));
        return true;
    case FT::ftBytes:
    case FT::ftVarBytes:
    case FT::ftBlob:
    case FT::ftGraphic:
        literal = BytesToBlobLiteral(field->AsBytes());
        return true;
    case FT::ftGuid:
        literal = FieldGUIDAsString(field, true);
        return true;
    default:
        return false;
    }
}

QVariantList GetFieldValues(TDataSet &dataSet, const QString &fieldNames)
{
    QVariantList values;
    for (const QString &name : SplitIdentifierList(fieldNames, QLatin1Char(';')))
        values.push_back(dataSet.FieldByName(name)->AsVariant());
    return values;
}

} // namespace Tallowin
