/*
 * Turns the active record of a dataset into parameters and row descriptions, and passes those to
 * the schema queries or a repeated statement for writing. Field values go through
 * FieldValueToParam, which prefers the stored value the installed hook supplies over the field's
 * own. ActiveRow builds rows that carry the old key, for updates, deletes and key conditions,
 * while NewRecordRow builds rows without one for inserts.
 */
#include "datasets/DataSetRowWrites.h"

#include "datasets/TDLDataSet.h"
#include "datasets/TDLRecData.h"
#include "platform/dataaccess/TField.h"
#include "platform/dataaccess/TParams.h"
#include "sql/SQLQuoting.h"
#include "sqlite/RowInsertStatement.h"
#include "sqlite/StoredParamValues.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TDLSQLiteSchemaQueries.h"
#include "sqlite/TRepeatedStatement.h"
#include "values/VariantKinds.h"

#include <utility>

namespace Tallowin {

namespace {

TStoredFieldValueHook &StoredFieldValueHookSlot()
{
    // Created on first use, so the hook can be installed during static initialisation too.
    // Replacing it takes no lock, which is why it has to be set before other threads write.
    static TStoredFieldValueHook hook;
    return hook;
}

// SQL dataset stored values are typed by what they hold.
TFieldType VariantToParamType(const QVariant &value)
{
    if (IsIntegerVariant(value))
        return TFieldType::ftLargeint;
    switch (value.typeId()) {
    case QMetaType::QByteArray:
    case QMetaType::QVariantList:
        return TFieldType::ftBlob;
    case QMetaType::Float:
    case QMetaType::Double:
        return TFieldType::ftFloat;
    default:
        return TFieldType::ftWideString;
    }
}

} // namespace

void SetStoredFieldValueHook(TStoredFieldValueHook hook)
{
    StoredFieldValueHookSlot() = std::move(hook);
}

namespace {

void FieldValueToParam(const TField *field, TParam &param, bool oldValue)
{
    QVariant stored;
    const TStoredFieldValueHook &hook = StoredFieldValueHookSlot();
    // With an answer from the hook the parameter type follows the value, not the field: an integer
    // held in a text field goes out as ftLargeint. The early return also bypasses
    // ApplyStoredValueEncoding, so the stored value is passed on unchanged.
    if (hook && hook(field, oldValue, stored)) {
        param.SetDataType(VariantToParamType(stored));
        param.SetValue(stored);
        param.SetSize(field->DataSize());
        return;
    }
    param.SetDataType(field->DataType());
    param.SetValue(oldValue ? field->OldValue() : field->AsVariant());
    param.SetSize(field->DataSize());
    // A null has nothing to encode but keeps the field's data type and size.
    if (!param.IsNull())
        ApplyStoredValueEncoding(param);
}

} // namespace

void FieldToParam(const TField *field, TParam &param)
{
    FieldValueToParam(field, param, false);
}

void FieldToOldValueParam(const TField *field, TParam &param)
{
    FieldValueToParam(field, param, true);
}

namespace {

void AddParamsOf(const TDataSet *dataSet, const QString &fieldNames, TParams &params, bool oldValues)
{
    for (const QString &name : SplitIdentifierList(fieldNames, u';')) {
        const TField *field = dataSet->FieldByName(name);
        // The parameter has no name, so only its position ties it to the field list;
        // FieldValueToParam replaces the ftUnknown type.
        TParam &param = params.CreateParam(TFieldType::ftUnknown, QString());
        FieldValueToParam(field, param, oldValues);
    }
}

} // namespace

void AddFieldParams(const TDataSet *dataSet, const QString &fieldNames, TParams &params)
{
    AddParamsOf(dataSet, fieldNames, params, false);
}

void AddOldValueParams(const TDataSet *dataSet, const QString &fieldNames, TParams &params)
{
    AddParamsOf(dataSet, fieldNames, params, true);
}

// --- row writes of the active record ------------------------------------------------------

namespace {

void AddActiveColumns(TDLDataSet &dataSet, bool skipReadOnly, TRowWrite &row)
{
    // May be null; both flags of each column are then false, while the values are still read from
    // the fields.
    const TDLRecData *record = dataSet.GetActiveRecData();
    row.Fields.reserve(row.Fields.size() + dataSet.Fields().size());
    for (const auto &field : dataSet.Fields()) {
        if (field->FieldKind() != TFieldKind::fkData || (skipReadOnly && field->ReadOnly()))
            continue;
        TRowWriteField column;
        // The column is named by its origin in the table, which can differ from the field's name
        // in the dataset.
        column.ColumnName = TDLSQLiteSchemaQueries::GetFieldOrigin(*field);
        FieldToParam(field.get(), column.Value);
        column.Modified = record != nullptr && record->GetModified(field.get());
        column.HasData = record != nullptr && record->GetHasData(field.get());
        row.Fields.push_back(std::move(column));
    }
}

} // namespace

TRowWrite ActiveRow(TDLDataSet &dataSet, bool columns, bool skipReadOnly)
{
    TRowWrite row;
    // The key is taken from the old values so that the row can still be found after its key was
    // edited: a key changed from 5 to 7 is passed as 5.
    AddOldValueParams(&dataSet, dataSet.KeyFieldNames(), row.OldKeyValues);
    row.OriginKeyFieldNames = dataSet.OriginKeyFieldNames();
    if (columns)
        AddActiveColumns(dataSet, skipReadOnly, row);
    return row;
}

void InsertCurrentRecord(TDLSQLiteSchemaQueries &queries, TDataSet &dataSet, const QString &tableName, bool insertNulls,
                         const QString &skipField)
{
    // This row carries column names and values only: no key and no Modified or HasData flags are
    // set.
    TRowWrite row;
    row.Fields.reserve(dataSet.Fields().size());
    for (const auto &field : dataSet.Fields()) {
        // The name comparison ignores case, and an empty skipField leaves out nothing.
        if (field->FieldKind() != TFieldKind::fkData ||
            (!skipField.isEmpty() && field->FieldName().compare(skipField, Qt::CaseInsensitive) == 0))
            continue;
        TRowWriteField column;
        column.ColumnName = field->FieldName();
        FieldToParam(field.get(), column.Value);
        row.Fields.push_back(std::move(column));
    }
    queries.InsertRow(row, tableName, insertNulls);
}

TRowWrite NewRecordRow(TDLDataSet &dataSet)
{
    const TDataSetState state = dataSet.State();
    // Full values have to be requested before AddActiveColumns reads the fields, or a partly
    // loaded value could be written as the whole. In dsEdit and dsInsert the request is skipped.
    if (state != TDataSetState::dsEdit && state != TDataSetState::dsInsert) {
        for (const auto &field : dataSet.Fields())
            dataSet.RequestFullData(field.get());
    }
    // A new row has no old key: the stored record under the cursor is not read for one (which
    // could mean loading a window only to throw its values away).
    TRowWrite row;
    row.OriginKeyFieldNames = dataSet.OriginKeyFieldNames();
    AddActiveColumns(dataSet, true, row);
    return row;
}

void InsertCurrentRecord(TDLSQLiteSchemaQueries &queries, TDLDataSet &dataSet, const QString &tableName,
                         bool insertNulls)
{
    queries.InsertRow(NewRecordRow(dataSet), tableName, insertNulls);
}

void InsertCurrentRecord(TRepeatedStatement &statement, TDLDataSet &dataSet, const QString &tableName, bool insertNulls)
{
    const TRowWrite row = NewRecordRow(dataSet);
    TParams params;
    // One call yields both the column list and the parameters, so the names in the statement text
    // and the bound values belong to the same selection. It has to run first, because the text is
    // looked up by table and columns.
    const QStringList columns = RowInsertColumns(row, insertNulls, statement.Database().TypeMappings(), params);
    statement.Execute(statement.InsertText().For(tableName, columns), &params);
}

void InsertDataSet(TDLSQLiteSchemaQueries &queries, TDLDataSet &dataSet, const QString &tableName, bool insertNulls,
                   const QString &skipField)
{
    // Walks with the dataset's own cursor and does not restore its position, so the dataset is
    // left at its end. An empty dataset writes nothing.
    dataSet.First();
    while (!dataSet.Eof()) {
        // This overload names columns by FieldName and includes read-only fields, unlike the
        // TDLDataSet one.
        InsertCurrentRecord(queries, static_cast<TDataSet &>(dataSet), tableName, insertNulls, skipField);
        dataSet.Next();
    }
}

void PerformInsert(TDLSQLiteSchemaQueries &queries, TDLDataSet &dataSet, const QString &tableName)
{
    // With insertNulls false, columns without a value stay out of the statement, so SQLite fills
    // them with their column defaults.
    InsertCurrentRecord(queries, dataSet, tableName, false);
}

void PerformUpdate(TDLSQLiteSchemaQueries &queries, TDLDataSet &dataSet, const QString &tableName)
{
    // Read-only fields stay in the row here; the Modified flags tell which columns changed.
    queries.PerformUpdate(ActiveRow(dataSet, true, false), tableName);
}

void PerformDelete(TDLSQLiteSchemaQueries &queries, TDLDataSet &dataSet, const QString &tableName)
{
    // A delete needs no columns, only the key names and old key values.
    queries.PerformDelete(ActiveRow(dataSet, false, false), tableName);
}

QString GetKeyWhereClause(const TDLSQLiteSchemaQueries &queries, TDLDataSet &dataSet, TParams &params)
{
    return queries.GetKeyWhereClause(ActiveRow(dataSet, false, false), params);
}

} // namespace Tallowin
