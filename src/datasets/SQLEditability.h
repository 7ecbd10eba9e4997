// Whether the result of an SQL dataset can be written back, and to which table by which key:
// worked out from the statement analysis and what the schema says of the result's table.
#pragma once

#include "sql/SQLiteInfoRecs.h"

#include <QString>

namespace Tallowin {

class TDLSQLiteDatabase;
class TDLSQLiteSchemaQueries;

/// Why a result cannot be edited (empty reason: it can).
QString CannotModifyMultipleTables();
QString CannotModifyNoKey();
QString CannotModifySystemTable();

/// The hidden row-id alias column of table number index: "tallowin.<schema>_<table>_rowid_<k>",
/// the names keeping only ASCII letters, digits and "_" (characters from 128 up stay).
QString RowIDAliasName(const QString &schemaName, const QString &tableName, int index);

/// What the schema says of the one table a result reads. A plain value; all false when the
/// result reads no single table.
struct TEditabilityFacts
{
    bool IsTable = false;
    bool IsView = false;
    /// Not a table SQLite maintains itself.
    bool CanModifyTable = false;
    /// For a view: the engine traces every result column to a table column of the same name.
    bool ViewColumnsArePlain = false;
};

/// Whether and where a result is written back. A plain value: an empty reason means the result
/// can be edited, and then the table and the key field names are set.
struct TEditability
{
    /// The one table the result reads ("schema.table", quoted where needed); empty without one.
    QString InternalTableName;
    /// The key fields by result column name and by table column name, ";"-separated.
    QString KeyFieldNames;
    QString OriginKeyFieldNames;
    QString CannotModifyReason;

    bool CanModify() const { return CannotModifyReason.isEmpty(); }
};

/// The one table of the result, as InternalTableName names it; empty when the result reads more
/// or fewer than one table or has no columns.
QString ResultTableName(const TFieldInfoRecs &fields, const TTableInfoRecs &tables);

/// The decision for a result of those columns and tables: a table is keyed by its row-id column
/// when the result has one, else by its key; a view only by all its columns, and only when they
/// are its plain columns. A table SQLite maintains is named as such before its key is looked at.
TEditability DecideEditability(const TFieldInfoRecs &fields, const TTableInfoRecs &tables,
                               const TEditabilityFacts &facts);

/// Asks the connection's schema about the result's table; sql is the statement read (its columns
/// are traced only for a view).
TEditabilityFacts ReadEditabilityFacts(TDLSQLiteDatabase &db, const TFieldInfoRecs &fields,
                                       const TTableInfoRecs &tables, const QString &sql);

/// Whether every result column of sql is a table column of the same name (a computed column has
/// no origin, a renamed one an origin of another name). True when the engine cannot say; false
/// when sql does not compile.
bool ViewColumnsArePlain(TDLSQLiteDatabase &db, const QString &sql);

/// Whether the key is the table's row id, under a row-id name or as its INTEGER PRIMARY KEY.
bool KeyIsRowID(TDLSQLiteSchemaQueries &schema, const QString &tableName, const QString &originKeyFieldNames);

/// For a select of one table (not a view): a hidden row-id column per table that has a row id
/// the result does not select, appended to fields (Hidden, named by RowIDAliasName) and recorded
/// in its table's RowIDIndex. Returns the statement that selects them, or sql (trimmed) when
/// nothing was added or the rewritten statement does not compile.
QString AddRowIDAliases(TDLSQLiteDatabase &db, const QString &sql, TFieldInfoRecs &fields, TTableInfoRecs &tables);

} // namespace Tallowin
