// The small questions a connection answers about its schema (names, existence and kind of
// objects, DDL, columns, row ids, keys and indexes) and the single-row writes of edited records.
#pragma once

#include "platform/dataaccess/TIndexDefs.h"
#include "platform/dataaccess/TParams.h"
#include "sqlite/RowInsertStatement.h"
#include "values/TFieldType.h"

#include <QFlags>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Tallowin {

class IRecordSet;
class ISQLiteQueryConnection;
class TField;
struct TSchemaDDLFacts;

/// One column of a table as table_info describes it.
struct TFieldRecord
{
    QString FieldName;
    QString OriginalFieldName;
    /// The declared type as written.
    QString FullSQLType;
    /// The declared type's name part.
    QString SQLType;
    TFieldType DataType = TFieldType::ftUnknown;
    qint32 Size = 0;
    qint32 Precision = 0;
    qint32 Scale = 0;
    bool Required = false;
    QString DefaultValue;
    bool Generated = false;
};
using TFieldRecordArray = std::vector<TFieldRecord>;

/// One index of a table; an empty name in a primary entry stands for the table's own row-id key
/// or a key without an index of its own.
struct TIndexRecord
{
    QString IndexName;
    TIndexOptions Options;
};
using TIndexRecordArray = std::vector<TIndexRecord>;

/// One column of a row being written back: the column name in the table, the value as a
/// parameter (made from the field), whether the active record modified it and whether it holds
/// a value at all.
struct TRowWriteField
{
    QString ColumnName;
    TParam Value;
    bool Modified = false;
    bool HasData = true;
};

/// A row being written back: its columns, the key's column names in the table (";"-separated)
/// and one parameter per key column with the key's old value, in key order. The dataset side
/// fills it from the active record.
struct TRowWrite
{
    std::vector<TRowWriteField> Fields;
    QString OriginKeyFieldNames;
    TParams OldKeyValues;
};

/// The schema queries and row writes of one connection. Owned by the connection it reads
/// through (which forwards the operations here and clears the DDL cache when it opens and when
/// the schema version moves); used on that connection's thread.
///
/// Object names may be qualified ("schema.name"); an empty schema means main. Names compared in a
/// WHERE clause are bound as parameters, never written into the text.
class TDLSQLiteSchemaQueries
{
public:
    explicit TDLSQLiteSchemaQueries(ISQLiteQueryConnection &database);
    ~TDLSQLiteSchemaQueries();
    TDLSQLiteSchemaQueries(const TDLSQLiteSchemaQueries &) = delete;
    TDLSQLiteSchemaQueries &operator=(const TDLSQLiteSchemaQueries &) = delete;

    void ClearDDLCache() { FDDLCache.clear(); }

    // --- name lists (appended; the overloads without a database walk every database, qualified) ---
    /// Ordinary tables first, then virtual (and, with shadowTables, shadow) tables; each group
    /// sorted ignoring case. Hidden shadow tables are left out unless shadowTables.
    void GetTableNames(const QString &databaseName, QStringList &tableNames, bool systemTables, bool shadowTables,
                       bool qualifyTableNames);
    void GetTableNames(QStringList &list, bool systemTables);
    void GetViewNames(const QString &databaseName, QStringList &viewNames, bool qualifyViewNames);
    void GetViewNames(QStringList &list);
    void GetIndexNames(const QString &databaseName, QStringList &indexNames, bool systemIndexes,
                       bool qualifyIndexNames);
    void GetIndexNames(QStringList &list, bool systemIndexes);
    /// The indexes of one table.
    void GetIndexNames(const QString &tableName, QStringList &indexNames);
    void GetTriggerNames(const QString &databaseName, QStringList &triggerNames, bool qualifyTriggerNames);
    void GetTriggerNames(QStringList &list);
    /// The triggers of one table (none for a temp table or a schema that is not attached).
    void GetTriggerNames(const QString &tableName, QStringList &triggerNames);
    /// The temp triggers on the table: all temp triggers of that name for a temp table, else those
    /// whose CREATE TRIGGER names the table's schema.
    void GetTemporaryTriggerNames(const QString &tableName, QStringList &triggerNames);

    // --- existence and kind (false, not an error, for a schema that is not attached) ---
    bool TableExists(const QString &tableName);
    bool ViewExists(const QString &viewName);
    /// Any kind of object; an unqualified name is looked for in temp too. Raises when closed.
    bool ObjectExists(const QString &objectName);
    bool IsTempTrigger(const QString &triggerName);
    static bool IsTemporaryTable(const QString &tableName);
    static bool IsTemporaryView(const QString &viewName);
    bool IsVirtualTable(const QString &tableName);
    bool IsVirtualTable(const QString &tableName, QString &moduleName);
    bool IsFtsVirtualTable(const QString &tableName);
    bool IsTableObject(const QString &name);
    bool IsWithoutRowID(const QString &tableName);
    bool IsStrict(const QString &tableName);
    /// The name begins with "sqlite_" (ignoring case).
    static bool IsSystemTable(const QString &tableName);
    bool IsShadowTable(const QString &tableName);
    bool IsFtsShadowTable(const QString &tableName);
    bool IsRtreeShadowTable(const QString &tableName);
    /// False when pragma table_list is not usable; else appends the database's shadow tables.
    bool GetShadowTableNames(const QString &databaseName, QStringList &list);
    /// Neither a system nor a shadow table.
    bool CanModifyTable(const QString &tableName);

    // --- DDL and columns ---
    /// The object's SQL from the master table, cached until the schema version moves (an empty
    /// answer is cached too). A given ownerName replaces the name's schema part.
    QString GetObjectDDL(const QString &ownerName, const QString &objectName);
    /// Not cached.
    QString GetTriggerDDL(const QString &ownerName, const QString &objectName, bool isTemporary);
    /// The result column names of the statement (compiled, never stepped).
    void GetFieldNamesFromSQL(const QString &sql, QStringList &list);
    void GetFieldNamesFromTable(const QString &tableName, QStringList &list);
    /// The "name" of every table_info row.
    void GetDataFieldNamesFromTable(const QString &databaseName, const QString &tableName, QStringList &list);
    void GetDataFieldNamesFromTable(const QString &tableName, QStringList &list);
    void GetFields(const QString &tableName, TFieldRecordArray &fieldRecs);

    // --- row ids and keys ---
    /// "rowid", "_rowid_" and "oid", each unless a column of the table has that name; nothing for
    /// views and WITHOUT ROWID tables.
    void GetRowIDFields(const QString &tableName, QStringList &list);
    QString GetRowIDFieldName(const QString &tableName);
    bool IsRowIDField(const QString &tableName, const QString &fieldName);
    /// The column declared INTEGER PRIMARY KEY, which holds the row id itself; empty when none.
    QString GetRowIDAliasColumn(const QString &tableName);
    /// The row-id name, else the primary-key columns of the CREATE TABLE (";"-separated).
    QString GetKeyFieldNames(const QString &tableName);

    // --- indexes ---
    /// The names of the table's explicit indexes.
    void GetIndexes(const QString &tableName, QStringList &indexes);
    /// The primary entry first (named after its index, or nameless), then the others by name.
    void GetIndexes(const QString &tableName, TIndexRecordArray &indexRecs);
    /// Without indexName the primary-key columns, when there are any; else the index's columns.
    void GetIndexFields(const QString &tableName, const QString &indexName, QStringList &fields);
    /// indexList is the table's index_list pragma; dbPrefix the quoted schema and ".".
    bool IsPrimaryKeyIndex(const QString &dbPrefix, const IRecordSet &indexList, int row, const QStringList &pkColumns);
    bool HasPrimaryKeyIndex(const QString &dbPrefix, const IRecordSet &indexList, const QStringList &pkColumns);
    void UpdateIndexDefs(const QString &tableName, TIndexDefinitions &indexDefs);

    // --- other ---
    /// The first prefix1, prefix2, ... that names no table of the database.
    QString GetUniqueTableName(const QString &databaseName, const QString &prefix);
    /// "select <fields or *> from <table>", with the row-id alias first when the table has one.
    QString GetSelectSQL(const QString &tableName, const QStringList &fields);
    /// The items of a ";"-separated name list quoted and joined by ", ".
    static QString FormatFieldsList(const QString &value);
    void DropTable(const QString &tableName);
    void DropView(const QString &viewName);

    // --- row writes ---
    /// "where <key> = ? and ..." from the row's key, " is ?" for a key whose old value is null;
    /// appends the key parameters to params. Empty when the row has no key.
    QString GetKeyWhereClause(const TRowWrite &row, TParams &params) const;
    QString GetKeyWhereClause(const TRowWrite &row) const;
    /// Inserts the row's columns that hold a value (all of them with insertNulls);
    /// "Could not insert empty record" when there are none.
    void InsertRow(const TRowWrite &row, const QString &tableName, bool insertNulls);
    /// Updates the modified columns by the old key; nothing runs when none was modified.
    /// "Cannot update a read-only dataset" without a key; "The row was not found. It may have been
    /// changed or deleted by someone else." when a table (not a view) changed no row.
    void PerformUpdate(const TRowWrite &row, const QString &tableName);
    /// Deletes the row by its old key, with the messages of PerformUpdate.
    void PerformDelete(const TRowWrite &row, const QString &tableName);

    // --- fields ---
    /// The column a field writes to: its origin's column, or its name when it has no origin.
    static QString GetFieldOrigin(const TField &field);

private:
    /// Runs the first statement with the values bound as texts, in order; every row as text.
    std::shared_ptr<IRecordSet> Query(const QString &sql, const QStringList &values = {});
    QString FirstValue(const QString &sql, const QStringList &values);
    QString MasterTable(const QString &schema) const;
    TSchemaDDLFacts DDLFacts(const QString &name);
    bool IsShadowBySuffix(const QString &tableName, bool fts);
    QStringList ReadPrimaryKeyColumns(const IRecordSet &tableInfo) const;
    void CheckRowFound(const QString &tableName);

    ISQLiteQueryConnection &FDatabase;
    // Object DDL by quoted schema + "|" + quoted name as given.
    QHash<QString, QString> FDDLCache;
    // The last key clause built, by the key's column names and which old values are NULL.
    mutable QString FWhereKeyNames;
    mutable QList<bool> FWhereNulls;
    mutable QString FWhereText;
    // The last row insert's text, by its table and its columns as given.
    TRowInsertText FInsertText;
};

} // namespace Tallowin
