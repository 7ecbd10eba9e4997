#include "sqlite/QeltRowInsert.h"

#include "platform/dataaccess/IQeltDataSet.h"
#include "sqlite/RowInsertStatement.h"
#include "sqlite/StoredParamValues.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TDLSQLiteSchemaQueries.h"
#include "sqlite/TRepeatedStatement.h"

namespace Tallowin {

namespace {

// The kinds the connection binds as they are; others travel by what their value holds.
TFieldType BindableType(TFieldType type, const QVariant &value)
{
    switch (type) {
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

} // namespace

void InsertCurrentRecord(TRepeatedStatement &statement, IQeltDataSet &dataSet, const QString &tableName,
                         bool insertNulls)
{
    TRowWrite row;
    const int count = dataSet.GetFieldCount();
    for (int i = 0; i < count; ++i) {
        const std::shared_ptr<IQeltField> field = dataSet.GetFields(i);
        TRowWriteField column;
        column.ColumnName = field->GetFieldName();
        const QVariant value = field->GetAsVariant();
        column.Value.SetDataType(BindableType(field->GetDataType(), value));
        column.Value.SetValue(value);
        column.HasData = value.isValid();
        ApplyStoredValueEncoding(column.Value);
        row.Fields.push_back(column);
    }
    TParams params;
    const QString sql = RowInsertStatement(row, tableName, insertNulls, statement.Database().TypeMappings(), params);
    statement.Execute(sql, &params);
}

} // namespace Tallowin
