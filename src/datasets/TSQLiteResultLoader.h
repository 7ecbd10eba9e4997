// Result loading: describing a statement's result columns as field definitions, copying the rows
// of a requested window into a dataset's record store, and fetching large values by key later.
#pragma once

#include "datasets/TDLDataSet.h"
#include "platform/dataaccess/TFieldDefs.h"
#include "sql/SQLiteInfoRecs.h"
#include "sqlite/TDLSQLiteSchemaQueries.h"

#include <QString>

#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace Tallowin {

class IResultSink;
class TDLDataSet;
class TDLRecData;
class TDLSQLiteRecData;
class TDLSQLiteDatabase;
class TField;
class TParams;
class TSQLHandle;
class TSQLiteSQLHandle;

/// A field definition with what SQLite declares of the column.
struct TSQLiteFieldDef : TFieldDef
{
    QString FullSQLType;
    QString SQLType;
    QString DefaultValue;
    QString OriginalFieldName;
    int Scale = -1;
    /// A generated column: not a stored column of its table.
    bool ReadOnly = false;
};
using TSQLiteFieldDefs = std::vector<TSQLiteFieldDef>;

/// The largest value loaded at once while browsing (bytes; default 100000). Process-wide,
/// written by the application on the main thread.
int MaxBlobSize();
void SetMaxBlobSize(int value);

/// Loads results of one connection into datasets. Owned by whoever loads through the
/// connection (the connection or its SQL datasets); used on the connection's thread, inside the
/// dataset's statement hold.
class TSQLiteResultLoader
{
public:
    explicit TSQLiteResultLoader(TDLSQLiteDatabase *database);
    ~TSQLiteResultLoader();
    TSQLiteResultLoader(const TSQLiteResultLoader &) = delete;
    TSQLiteResultLoader &operator=(const TSQLiteResultLoader &) = delete;

    /// One record per result column of stmt: unique field names ("id", "id_1"), declared types
    /// resolved through the connection's type mappings, persistent fields of dataSet (their type,
    /// size, precision and scale) and the
    /// table's required and generated columns (sink may be null).
    void GetFieldRecs(IResultSink *sink, sqlite3_stmt *stmt, TFieldRecordArray &fields);
    /// The same for the first statement of sql.
    void GetFieldsFromSQL(const QString &sql, TFieldRecordArray &fields);
    /// Replaces the dataset's field definitions; returns them with their SQLite attributes.
    TSQLiteFieldDefs InitializeFieldDefs(TSQLiteSQLHandle *handle, IResultSink *sink);

    /// Steps the handle's statement and loads rows offset .. offset + limit - 1 into the store;
    /// the statement stays positioned after the window.
    void LoadRecords(IResultSink *sink, TSQLiteSQLHandle *handle, qint64 offset, qint64 limit);
    /// Appends the current row of stmt to the store.
    void LoadRecord(IResultSink *sink, sqlite3_stmt *stmt, bool loadBlobs);
    /// Loads the full value of one deferred field of the active record. A TEXT or BLOB value of
    /// at least one piece in a row with a row id is read in pieces, reporting to progress; a stop
    /// leaves the field without its full value. Other values take a keyed select.
    void LoadField(IResultSink *sink, TField *field, const TFullDataProgress &progress = {});
    /// Reads the active record's row of tableName again into the active record, found by the
    /// dataset's key fields' current values; an inserted row whose key is the row id (keyIsRowID)
    /// by the connection's last inserted row id. False when the row is not there; true also when
    /// there is nothing to read (no data fields).
    bool RefreshCurrentRecord(TDLDataSet &dataSet, const QString &tableName, bool keyIsRowID);

    /// Traces the result columns of a SELECT back to their tables: unique final names, declared
    /// types, generated columns, the row-id column of each table and, for a simple single-table
    /// SELECT, the key columns. Raises on a statement it cannot analyse (the caller then treats
    /// the result as read-only). sink may be null; schema answers the questions about tables.
    void GetFieldInfoFromSQL(const QString &sql, TFieldInfoRecs &fieldInfoRecs, TTableInfoRecs &tableInfoRecs,
                             IResultSink *sink, TDLSQLiteSchemaQueries &schema);

    /// Column i of stmt into the record's field, with its storage class; a large text keeps
    /// a 512-byte preview and a large blob nothing when deferring is allowed.
    void LoadColumn(TDLRecData *record, TField *field, sqlite3_stmt *stmt, int column, bool loadBlobs,
                    bool canDefer) const;

private:
    struct TEngineRoutines;
    /// The engine's routines for reading a row's values under one hold of the connection's
    /// mutex, looked up once per library load; ColumnValue is null when the library lacks one.
    const TEngineRoutines &EngineRoutines() const;
    void ReportProgress(bool &continueRunning);
    /// True when the value was read in pieces or the read was stopped; false leaves it to the select.
    bool LoadFieldInPieces(IResultSink *sink, TField *field, TDLRecData &record, const TFieldInfoRec &info,
                           const TTableInfoRec &table, const TFullDataProgress &progress);
    /// Prepares sql, binds params and steps once: the handle standing on the row, or null when the
    /// statement compiled to nothing or gave no row. An engine error raises.
    std::unique_ptr<TSQLHandle> SelectOneRow(const QString &sql, const TParams &params);

    // Where the columns of a row go: per column its field, slot and type; the slots of fields
    // without a column, which every record starts with as not yet read; and the slots no field
    // stands for, which a refilled record empties. Kept for a run of rows while the dataset, its
    // store, the field names and lists (FieldNamesEpoch), the column count and the definitions'
    // names stay the same (a name is kept as a copy, so the same characters' address means the
    // same name).
    struct TRowLayout
    {
        struct TTarget
        {
            int Column;
            int Slot;
            TField *Field; // not owned
        };
        const TDLDataSet *DataSet = nullptr;
        const TDLDataSetData *Store = nullptr;
        quint64 FieldNamesEpoch = 0;
        int Columns = -1;
        int DefCount = -1;
        std::vector<QString> DefNames;
        std::vector<int> UnreadSlots;
        std::vector<int> OtherSlots;
        std::vector<TTarget> Targets;
    };
    const TRowLayout &RowLayout(TDLDataSet *dataSet, const TDLRecData &record, int columns);

    TDLSQLiteDatabase *FDatabase; // not owned
    int FStepCounter = 0;
    TRowLayout FRowLayout;
    mutable std::unique_ptr<TEngineRoutines> FEngineRoutines; // owned; looked up on first use
    // Whether the records FRefillDataSet (not owned) makes are plain SQLite records, which its
    // buffered store keeps for a refill; asked again after a change of the row layout.
    const TDLDataSet *FRefillDataSet = nullptr;
    bool FRefills = false;
    // The read-back statement of RefreshCurrentRecord, kept compiled while its text stays the
    // same (a run of posts reads each row back through it); reset after every use.
    std::unique_ptr<TSQLHandle> FReadBack;
    QString FReadBackSQL;
    // The read-back text last built and what it was built from: column origins and names in
    // pairs, the table, the key clause.
    QString FReadBackText;
    QStringList FReadBackNames;
    QString FReadBackTable;
    QString FReadBackWhere;
};

} // namespace Tallowin
