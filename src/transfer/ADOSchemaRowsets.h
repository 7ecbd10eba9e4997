// The schema rowsets ADO's OpenSchema gives (TABLES, COLUMNS, INDEXES), read from an ODBC
// connection's catalog calls and presented under ADO's column names.
#pragma once

#include <QString>

#include <memory>

namespace Tallowin {

class TAdoRowset;
class TOdbcConnection;

/// SQLTables without restrictions: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE,
/// DESCRIPTION.
std::unique_ptr<TAdoRowset> ReadTablesRowset(TOdbcConnection &connection);

/// SQLColumns of the one table (the names taken literally, an empty schema as none):
/// TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, COLUMN_DEFAULT,
/// IS_NULLABLE (from NULLABLE: drivers leave IS_NULLABLE empty), DATA_TYPE (the ADO code),
/// CHARACTER_MAXIMUM_LENGTH (the column size of character and binary types, else NULL),
/// NUMERIC_PRECISION (the column size of numeric types, else NULL) and NUMERIC_SCALE (the decimal
/// digits of numeric types, else NULL).
std::unique_ptr<TAdoRowset> ReadColumnsRowset(TOdbcConnection &connection, const QString &schema, const QString &table);

/// SQLStatistics (all indexes, quick) of the table with its primary key from SQLPrimaryKeys:
/// TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, INDEX_NAME, PRIMARY_KEY, UNIQUE (NON_UNIQUE = 0),
/// AUTO_UPDATE (always true), ORDINAL_POSITION, COLUMN_NAME, COLLATION (2 for descending, else 1),
/// in the driver's row order; statistics rows come with a NULL INDEX_NAME. PRIMARY_KEY marks the
/// index the key's PK_NAME names or, when the driver gives no name, the index whose columns are
/// the key's columns in key order.
std::unique_ptr<TAdoRowset> ReadIndexesRowset(TOdbcConnection &connection, const QString &schema, const QString &table);

} // namespace Tallowin
