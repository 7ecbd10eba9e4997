/*
 * Writes the current row of a dataset as one parameterised insert, run through the repeated
 * statement. Each field passes through two type adjustments and the stored-value encoding.
 * Parameters are built anew per row, while the statement text is kept between calls.
 */
#include "sqlite/QeltRowInsert.h"

#include "foundation/ECustomException.h"
#include "platform/dataaccess/IQeltDataSet.h"
#include "platform/dataaccess/TParams.h"
#include "sql/SQLQuoting.h"
#include "sqlite/StoredParamValues.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TRepeatedStatement.h"
#include "values/TDLTypeMappings.h"

namespace Tallowin {

namespace {

// The kinds the connection binds as they are; others travel by what their value holds.
TFieldType BindableType(TFieldType type, const QVariant &value)
{
    switch (type) {
    // ParamBindingOf has no case for ftBytes and would answer Unsupported, whereas ftVarBytes
    // binds as Bytes.
    case TFieldType::ftBytes:
        return TFieldType::ftVarBytes;
    case TFieldType::ftUnknown:
    case TFieldType::ftVariant:
    case TFieldType::ftInterface:
    case TFieldType::ftIDispatch:
    case TFieldType::ftDataSet:
        return value.typeId() == QMetaType::QByteArray ? TFieldType::ftBlob : TFieldType::ftWideString;
    default:
        return type;
    }
}

// A wide text the type mappings cannot store goes as an 8-bit string type with the same text.
TFieldType StorableType(TFieldType type, const TDLTypeMappings &mappings)
{
    const bool wide = type == TFieldType::ftWideString || type == TFieldType::ftWideMemo;
    return wide && !mappings.SupportsDataType(type) ? TFieldType::ftString : type;
}

} // namespace

void InsertCurrentRecord(TRepeatedStatement &statement, IQeltDataSet &dataSet, const QString &tableName,
                         bool insertNulls)
{
    TQeltRowInserter(statement).Insert(dataSet, tableName, insertNulls);
}

void TQeltRowInserter::Insert(IQeltDataSet &dataSet, const QString &tableName, bool insertNulls)
{
    const TDLTypeMappings &mappings = FStatement.Database().TypeMappings();
    TParams params;
    QStringList columns;
    const int count = dataSet.GetFieldCount();
    for (int i = 0; i < count; ++i) {
        const std::shared_ptr<IQeltField> field = dataSet.GetFields(i);
        const QVariant value = field->GetAsVariant();
        // An invalid variant counts as null. Without insertNulls its column is left out, so for a
        // = 1, b null, c = 2 the text names only a and c.
        if (!value.isValid() && !insertNulls)
            continue;
        TParam &param =
            params.CreateParam(StorableType(BindableType(field->GetDataType(), value), mappings), QString());
        param.SetValue(value);
        ApplyStoredValueEncoding(param);
        // Kept in step with params, because the placeholders are matched by position.
        columns.append(field->GetFieldName());
    }
    // Also reached when every field is null and insertNulls is off.
    if (columns.isEmpty())
        throw ECustomException(QStringLiteral("Could not insert empty record"));
    // The comparison covers column order too, and a row that leaves out a different column makes
    // the text again.
    if (FSql.isEmpty() || tableName != FTableName || columns != FColumns) {
        QStringList quoted;
        for (const QString &column : columns)
            quoted.append(QuoteIdentifier(column));
        // The three-argument arg() substitutes in one pass, so a "%2" inside a table name stays as
        // it is.
        FSql = QStringLiteral("insert into %1(%2) values(%3)")
                   .arg(QuoteQualifiedName(tableName), quoted.join(QLatin1String(", ")),
                        QStringList(columns.size(), QStringLiteral("?")).join(QLatin1String(", ")));
        FTableName = tableName;
        FColumns = columns;
    }
    FStatement.Execute(FSql, &params);
}

} // namespace Tallowin
