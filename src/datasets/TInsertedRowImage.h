// The row an insert stored, worked out from the values it bound where the table keeps them as
// they are: a post then needs no second statement to show what the engine made of its record.
#pragma once

#include "platform/dataaccess/TParams.h"
#include "sqlite/RowInsertStatement.h"
#include "values/SQLiteValueInfo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace Tallowin {

class TDLDataSet;
class TDLSQLiteDatabase;
class TField;
class TParam;

/// Kept by an SQL dataset for its inserts (a member; the dataset's thread). A table qualifies
/// when it is an ordinary table with a row id, neither virtual nor STRICT, and no trigger of any
/// schema names it: after the insert nothing changes the new row. A value is then known without
/// reading it back when the column's type affinity leaves it as bound (an integer in an INTEGER,
/// NUMERIC or untyped column, a float in a REAL or untyped one, a text in a TEXT or untyped one,
/// a blob anywhere), NULL where the column has neither default nor NOT NULL, and the row id in
/// the INTEGER PRIMARY KEY and the row-id names. After the insert the row counts must show that
/// the statement changed its own row and nothing else, under the schema version the facts were
/// asked for. Anything else is read back as before. The table's facts are asked of the schema
/// once per table and schema version.
class TInsertedRowImage
{
public:
    /// Whether tableName qualifies, for the connection's current schema version (an empty
    /// version is never kept). rowIDAlias: the table's INTEGER PRIMARY KEY column, if any.
    bool Qualifies(TDLSQLiteDatabase &db, const QString &tableName, const QString &schemaVersion,
                   const QString &rowIDAlias);
    /// Inserts the active record of dataSet as InsertCurrentRecord does. True when the active
    /// record then holds the stored row in the form reading it back would give (every data
    /// field, by its origin); false when it must still be read back. Errors raise as the insert's.
    bool Insert(TDLSQLiteDatabase &db, TDLDataSet &dataSet, const QString &tableName, bool insertNulls);

private:
    struct TColumn
    {
        QString Name;
        TSQLiteAffinity Affinity = TSQLiteAffinity::afBlob;
        bool NotNull = false;
        bool HasDefault = false;
        bool RowID = false; // the INTEGER PRIMARY KEY or a row-id name no column hides
    };
    // What a field will hold: a storage class with its value, or the new row id.
    struct TValue
    {
        int StorageClass = 0; // SQLITE_NULL .. SQLITE_TEXT; 0: the row id
        qint64 Bits = 0;
        QString Text;
        QByteArray Bytes;
    };
    /// Each data field's column, worked out again when the fields, their origins or the table
    /// changed; false when a field reads no column of the table.
    bool TargetsFor(TDLDataSet &dataSet, const QString &tableName);
    static bool ValueOf(const TParam &param, const TColumn &column, TValue &value);

    // The table answer and what it was asked for.
    const void *FDatabase = nullptr;
    QString FTable;
    QString FSchemaVersion;
    bool FQualifies = false;
    std::vector<TColumn> FColumns;

    // The data fields, with their origins and names in pairs, and the column each reads (-1: none).
    QStringList FNames;
    std::vector<TField *> FFields; // not owned
    std::vector<int> FFieldColumns;
    QString FTargetsTable;
    QString FTargetsVersion;
    bool FTargetsKnown = false;

    std::vector<TValue> FValues;
    // The insert's parameters, kept from row to row, and its text with what it was made for.
    TParams FParams;
    QString FText;
    QString FTextTable;
    QStringList FTextColumns;
    std::vector<std::pair<QString, QString>> FTextSources; // each column's field: origin and name
    TRowInsertText FInsertTexts;
    bool FInserting = false;
};

} // namespace Tallowin
