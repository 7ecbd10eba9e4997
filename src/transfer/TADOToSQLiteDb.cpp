/*
 * Copies the chosen source tables into SQLite one at a time. Execute opens the destination frame
 * and the shared insert statement, and TransferTables then takes each option through drop, create,
 * empty and copy, in that order. BeginObject and EndObject bracket each table, so a failure is
 * closed off before the run decides whether to go on. Source model, destination and the option
 * list must be set before Execute. The table names sent to SQLite come from GetDestTableName,
 * while reads and log lines keep the source name.
 */
#include "transfer/TADOToSQLiteDb.h"

#include "foundation/ECustomException.h"
#include "foundation/TUpdateScope.h"
#include "foundation/TallowinAssert.h"
#include "platform/dataaccess/IQeltDataSet.h"
#include "schema/SQLGeneration.h"
#include "sql/SQLQuoting.h"
#include "sqlite/QeltRowInsert.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TRepeatedStatement.h"
#include "transfer/TADODatabase.h"
#include "transfer/TADOMetadata.h"
#include "transfer/TADOTableInfo.h"
#include "transfer/TObjectOption.h"
#include "transfer/TSQLiteDestinationFrame.h"

#include <limits>

namespace Tallowin {

namespace {

const QString MainSchema = QStringLiteral("main");

} // namespace

TADOToSQLiteDbOptions::TADOToSQLiteDbOptions(QObject *parent)
    : TDataMigrationOptions(parent), FObjectOptions(new TObjectOptionList(this))
{}

TADOToSQLiteDbOptions::~TADOToSQLiteDbOptions() = default;

TADOToSQLiteDb::TADOToSQLiteDb(QObject *parent) : TDataMigrationService(parent)
{
    // A virtual call made inside the base constructor would not reach this class's overrides; from
    // here on they are in effect.
    CreateOptions();
}

TADOToSQLiteDb::~TADOToSQLiteDb() = default;

const QMetaObject *TADOToSQLiteDb::GetOptionsClass() const
{
    return &TADOToSQLiteDbOptions::staticMetaObject;
}

const QMetaObject *TADOToSQLiteDb::SourceClass() const
{
    return &TADODatabase::staticMetaObject;
}

const QMetaObject *TADOToSQLiteDb::DestClass() const
{
    return &TDLSQLiteDatabase::staticMetaObject;
}

TADOToSQLiteDbOptions *TADOToSQLiteDb::Options() const
{
    // The cast gives null for an options object of another class, which the assertion reports.
    auto *options = qobject_cast<TADOToSQLiteDbOptions *>(TDataMigrationService::Options());
    TALLOWIN_ASSERT(options != nullptr, return nullptr);
    return options;
}

void TADOToSQLiteDb::SetSourceMetadata(TADOMetadata *value)
{
    FSourceMetadata = value;
    // Keeps model and source in step: a null model also clears the source.
    SetSource(value != nullptr ? value->Database() : nullptr);
}

TADODatabase *TADOToSQLiteDb::SourceDatabase() const
{
    return qobject_cast<TADODatabase *>(Source());
}

TDLSQLiteDatabase *TADOToSQLiteDb::DestDatabase() const
{
    // Null when no destination is set or it is of another class. BeginObject, EndObject, Execute
    // and ExecuteSQL dereference the result, so a destination has to be set first.
    return qobject_cast<TDLSQLiteDatabase *>(Dest());
}

void TADOToSQLiteDb::SetDestDatabase(TDLSQLiteDatabase *value)
{
    SetDest(value);
}

void TADOToSQLiteDb::BeginObject()
{
    BeginObjectSavepoint(*DestDatabase(), Options()->ContinueOnError());
}

void TADOToSQLiteDb::EndObject(bool failed)
{
    EndObjectSavepoint(*DestDatabase(), Options()->ContinueOnError(), failed);
}

void TADOToSQLiteDb::InitGlobalOptions()
{
    // Sets only part of the options: RemoveDBOPrefix, PrefixIndexName and IncludeConstraints keep
    // their values. The table list ends up empty, so InitDetailOptions has to come after this
    // call, not before it.
    TADOToSQLiteDbOptions *options = Options();
    options->SetEmptyDestination(false);
    options->SetDropDestination(false);
    options->SetHideExceptions(false);
    options->SetUseTransaction(true);
    options->ObjectOptions()->Clear();
}

void TADOToSQLiteDb::InitDetailOptions()
{
    TALLOWIN_ASSERT(FSourceMetadata != nullptr, return );
    TObjectOptionList *list = Options()->ObjectOptions();
    // Without this, a second call would list every table twice.
    list->Clear();
    for (QObject *table : FSourceMetadata->Tables()->Objects()) {
        auto option = std::make_unique<TObjectOption>();
        option->SetSource(table);
        list->Add(std::move(option));
    }
}

void TADOToSQLiteDb::Execute()
{
    TADOToSQLiteDbOptions *options = Options();
    TDestinationFrameOptions frameOptions;
    frameOptions.UseTransaction = options->UseTransaction();
    frameOptions.HideExceptions = options->HideExceptions();
    TSQLiteDestinationFrame frame(*this, *DestDatabase(), frameOptions);
    frame.Run([this] {
        FInsert = std::make_unique<TRepeatedStatement>(*DestDatabase());
        // Releases the insert when the callback ends, normally or by an exception, so it never
        // outlives the frame's run and a later run starts with a new one.
        TClosingScope dropInsert([this] { FInsert.reset(); });
        TransferTables();
    });
}

void TADOToSQLiteDb::ExecuteSQL(const QString &sql)
{
    DestDatabase()->Execute(sql);
}

QString TADOToSQLiteDb::GetDestTableName(const QString &name) const
{
    QString result = name;
    // The test ignores case and needs the dot: "dbo.Orders" becomes "Orders", while "DBOX" stays
    // whole. Stripping comes before quoting, since a leading quote character would hide the
    // prefix.
    if (Options()->RemoveDBOPrefix() && result.toUpper().startsWith(QLatin1String("DBO.")))
        result = result.mid(4);
    return QuoteIdentifier(result);
}

QString TADOToSQLiteDb::JoinIndexName(const QString &tableName, const QString &indexName)
{
    // Callers may pass quoted names, as CreateTable does. Quotes are removed first so that they
    // don't end up inside the joined name: Orders and IX_Date give Orders_IX_Date.
    return DequoteIdentifier(tableName) + QLatin1Char('_') + DequoteIdentifier(indexName);
}

void TADOToSQLiteDb::TransferTables()
{
    TADOToSQLiteDbOptions *options = Options();
    TObjectOptionList *list = options->ObjectOptions();
    const int count = list->Count();
    ResetSkipped(count);
    for (int i = 0; i < count; ++i) {
        DoProgress(i, count);
        // Tested before a table's savepoint begins, so stopping here leaves none open.
        if (Aborted() || CheckAborted())
            break;
        const TObjectOption *option = list->Items(i);
        auto *table = qobject_cast<TADOTableInfo *>(option->Dest());
        // An entry whose Dest is no TADOTableInfo is passed over without an error.
        if (table == nullptr)
            continue;
        const QString name = table->TableName();
        const QString destName = GetDestTableName(name);
        try {
            BeginObject();
            // Dropping comes first so that the CREATE TABLE below doesn't meet the old table.
            // Emptying comes after creation and before the copy, so it can't remove rows this run
            // has just inserted.
            if (options->DropDestination()) {
                DoLog(QStringLiteral("Drop table") + QStringLiteral(": ") + name);
                ExecuteSQL(GetDropTableSQL(MainSchema, destName));
            }
            if (option->IncludeStructure())
                CreateTable(*table, !options->IncludeConstraints());
            if (options->EmptyDestination()) {
                DoLog(QStringLiteral("Empty table") + QStringLiteral(": ") + name);
                ExecuteSQL(GetDeleteFromSQL(MainSchema, destName));
            }
            if (option->IncludeData())
                CopyTableData(table->TableSchema(), name, destName);
            EndObject(false);
        } catch (const std::exception &error) {
            // One table's failure: with ContinueOnError it is skipped and the run goes on.
            EndObject(true);
            // The savepoint is already closed as failed when the error is handled. A false result
            // rethrows the original exception, which ends the loop and leaves through the callback
            // given to the frame.
            if (!HandleObjectError(i, name, MigrationErrorMessage(error)))
                throw;
        }
    }
    DoProgress(count, count);
}

void TADOToSQLiteDb::CreateTable(TADOTableInfo &table, bool noConstraints)
{
    const QString destName = GetDestTableName(table.TableName());
    DoLog(QStringLiteral("Create table") + QStringLiteral(": ") + table.TableName());
    ExecuteSQL(GetBaseCreateTableSQL(table, noConstraints, destName));
    // With constraints, the primary key is already part of CREATE TABLE, so its index is left out
    // below. Without them key is null, no index matches it, and the key's index is created like
    // the others.
    const TBaseIndexInfo *key = noConstraints ? nullptr : FindPrimaryKeyIndex(table);
    std::vector<TBaseIndexInfo *> indexes;
    for (TBaseIndexInfo *index : *table.Indexes())
        if (index != key)
            indexes.push_back(index);
    if (indexes.empty())
        return;
    DoLog(QStringLiteral("Create indexes") + QStringLiteral(": ") + table.TableName());
    for (TBaseIndexInfo *index : indexes) {
        const TIdentString oldName = index->IndexName();
        // The rename touches the source model's own index object, only for generating the SQL. The
        // scope puts the old name back even when the statement throws; otherwise a second run
        // would add the prefix again.
        TClosingScope restoreName([&] { index->SetIndexName(oldName); });
        if (Options()->PrefixIndexName())
            index->SetIndexName(JoinIndexName(destName, oldName));
        ExecuteSQL(GetBaseCreateIndexSQL(table, *index, destName));
    }
}

void TADOToSQLiteDb::CopyTableData(const QString &sourceSchema, const QString &sourceTableName,
                                   const QString &destTableName)
{
    DoLog(QStringLiteral("Copy data"));
    TADODatabase *source = SourceDatabase();
    const qint64 total = source->GetRecordCount(sourceSchema, sourceTableName);
    // A count of 2147483647 passes and 2147483648 raises. The check precedes opening the table, so
    // no row has been copied by then.
    if (total > std::numeric_limits<int>::max())
        throw ECustomException(QStringLiteral("Range check error"));
    const std::shared_ptr<IQeltDataSet> dataSet = source->OpenTableIntf(sourceSchema, sourceTableName);
    std::unique_ptr<TRepeatedStatement> ownInsert;
    // FInsert exists only while Execute runs. A call from outside a run gets its own statement,
    // which lasts for this one table.
    TRepeatedStatement *insert = FInsert.get();
    if (insert == nullptr) {
        ownInsert = std::make_unique<TRepeatedStatement>(*DestDatabase());
        insert = ownInsert.get();
    }
    TQeltRowInserter inserter(*insert);
    qint64 copied = 0;
    // Runs on every exit, including an abort or exception, and reports the rows really copied as
    // the total. With 250 rows, progress comes at 100 and 200 against the counted total, then 250
    // of 250.
    TClosingScope finalProgress([&] { DoTableProgress(destTableName, copied, copied); });
    while (!dataSet->Eof()) {
        inserter.Insert(*dataSet, destTableName, true);
        dataSet->Next();
        ++copied;
        if (copied % 100 == 0) {
            DoTableProgress(destTableName, copied, total);
            // Leaves only this table's loop; TransferTables tests for an abort again before the
            // next table.
            if (CheckAborted())
                break;
        }
    }
}

} // namespace Tallowin
