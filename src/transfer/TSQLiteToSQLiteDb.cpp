/*
 * Runs the inherited passes straight against an open destination connection. Execute sorts the
 * objects, then lets a destination frame run the passes, during which ExecuteSQL and InsertRecord
 * act on that connection. Both savepoint hooks read ContinueOnError afresh, so it must not change
 * during a run.
 */
#include "transfer/TSQLiteToSQLiteDb.h"

#include "datasets/DataSetRowWrites.h"
#include "datasets/TDLDataSet.h"
#include "foundation/TUpdateScope.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TRepeatedStatement.h"
#include "transfer/TSQLiteDestinationFrame.h"

namespace Tallowin {

TSQLiteToSQLiteDb::TSQLiteToSQLiteDb(QObject *parent) : TSQLiteToSQLite(parent) {}

TSQLiteToSQLiteDb::~TSQLiteToSQLiteDb() = default;

const QMetaObject *TSQLiteToSQLiteDb::DestClass() const
{
    return &TDLSQLiteDatabase::staticMetaObject;
}

TDLSQLiteDatabase *TSQLiteToSQLiteDb::DestDatabase() const
{
    return qobject_cast<TDLSQLiteDatabase *>(Dest());
}

void TSQLiteToSQLiteDb::SetDestDatabase(TDLSQLiteDatabase *value)
{
    SetDest(value);
}

void TSQLiteToSQLiteDb::Execute()
{
    const bool settled = SortObjectOptions();
    TSQLiteToSQLiteOptions *options = Options();
    TDestinationFrameOptions frameOptions;
    frameOptions.UseTransaction = options->UseTransaction();
    frameOptions.HideExceptions = options->HideExceptions();
    // The destination is dereferenced here, so SetDestDatabase must have been called.
    TSQLiteDestinationFrame frame(*this, *DestDatabase(), frameOptions);
    frame.Run([this, settled] {
        FInsert = std::make_unique<TRepeatedStatement>(*DestDatabase());
        // Releases the compiled insert when the work ends, by exception too, before the frame gets
        // control back.
        TClosingScope dropInsert([this] { FInsert.reset(); });
        TransferObjects(settled);
    });
}

void TSQLiteToSQLiteDb::ExecuteSQL(const QString &sql)
{
    DestDatabase()->Execute(sql);
}

void TSQLiteToSQLiteDb::InsertRecord(TDLDataSet &dataSet, const QString &tableName)
{
    // FInsert exists only during Execute; a call at another time inserts through the schema
    // queries.
    if (FInsert)
        InsertCurrentRecord(*FInsert, dataSet, tableName, true);
    else
        InsertCurrentRecord(DestDatabase()->SchemaQueries(), dataSet, tableName, true);
}

void TSQLiteToSQLiteDb::BeginObject()
{
    BeginObjectSavepoint(*DestDatabase(), Options()->ContinueOnError());
}

void TSQLiteToSQLiteDb::EndObject(bool failed)
{
    EndObjectSavepoint(*DestDatabase(), Options()->ContinueOnError(), failed);
}

} // namespace Tallowin
