// The single-row writes of a dataset's active record: the field values as parameters in their
// stored form, and the insert, update and delete of the record through a connection's row forms.
#pragma once

#include <QString>

#include <functional>

class QVariant;

namespace Tallowin {

class TDataSet;
class TDLDataSet;
class TDLSQLiteSchemaQueries;
class TRepeatedStatement;
class TField;
class TParam;
class TParams;
struct TRowWrite;

/// The stored value of a field of an SQL dataset (old value when oldValue); false when the
/// field does not belong to one. Installed by the SQL dataset kit.
using TStoredFieldValueHook = std::function<bool(const TField *field, bool oldValue, QVariant &value)>;

/// Replaces the process-wide hook (null removes it). Set once at start-up, before any write.
void SetStoredFieldValueHook(TStoredFieldValueHook hook);

/// The field's current value as a parameter: its stored value when the hook answers, else the
/// field's value with dates, times and GUIDs in the stored form the storage settings choose.
void FieldToParam(const TField *field, TParam &param);
/// The same for the field's old value.
void FieldToOldValueParam(const TField *field, TParam &param);
/// One parameter per name of a ";"-separated list, appended in list order.
void AddFieldParams(const TDataSet *dataSet, const QString &fieldNames, TParams &params);
void AddOldValueParams(const TDataSet *dataSet, const QString &fieldNames, TParams &params);

/// The key, and with columns the data fields of the active record with their flags.
TRowWrite ActiveRow(TDLDataSet &dataSet, bool columns, bool skipReadOnly);

/// The data fields (not calculated, not lookup) except skipField, by field name.
void InsertCurrentRecord(TDLSQLiteSchemaQueries &queries, TDataSet &dataSet, const QString &tableName, bool insertNulls,
                         const QString &skipField = QString());
/// The row a new record writes: the writable data fields of the active record with their flags,
/// by their column in the table; full values are fetched first when the dataset is neither
/// editing nor inserting.
TRowWrite NewRecordRow(TDLDataSet &dataSet);
/// The writable data fields that hold a value in the active record (all of them with
/// insertNulls), by their column in the table; full values are fetched first when the dataset
/// is neither editing nor inserting.
void InsertCurrentRecord(TDLSQLiteSchemaQueries &queries, TDLDataSet &dataSet, const QString &tableName,
                         bool insertNulls);
/// The same row through a statement kept compiled while the text stays the same: one text per
/// table, so a copy of many rows compiles once and binds each row.
void InsertCurrentRecord(TRepeatedStatement &statement, TDLDataSet &dataSet, const QString &tableName,
                         bool insertNulls);
/// Every record from the first on, through the TDataSet overload.
void InsertDataSet(TDLSQLiteSchemaQueries &queries, TDLDataSet &dataSet, const QString &tableName, bool insertNulls,
                   const QString &skipField = QString());
/// The active record as a new row, without the columns that hold no value.
void PerformInsert(TDLSQLiteSchemaQueries &queries, TDLDataSet &dataSet, const QString &tableName);
/// The fields modified in the active record, by the dataset's key and the fields' old values.
void PerformUpdate(TDLSQLiteSchemaQueries &queries, TDLDataSet &dataSet, const QString &tableName);
void PerformDelete(TDLSQLiteSchemaQueries &queries, TDLDataSet &dataSet, const QString &tableName);
/// The key condition of the dataset (its origin key columns); appends the key fields' old values.
QString GetKeyWhereClause(const TDLSQLiteSchemaQueries &queries, TDLDataSet &dataSet, TParams &params);

} // namespace Tallowin
