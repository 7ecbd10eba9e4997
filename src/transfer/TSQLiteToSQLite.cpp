/*
 * Carries the objects and rows of one SQLite schema model to a destination by walking the object
 * option list in four passes: columns-only tables, full structures, table rows, triggers.
 * InitDetailOptions fills the list, SortObjectOptions puts it in dependency order, and
 * TransferObjects reads the structure to make from each option's Dest and the name to read rows
 * from out of its Source. Work on an object goes through RunObjectWork, which turns an exception
 * into a skipped object or the end of the run. The steps build SQL and hand it to the virtual
 * ExecuteSQL, and CopyTableData hands rows to InsertRecord, so a descendant decides where both end
 * up.
 */
#include "transfer/TSQLiteToSQLite.h"

#include "datasets/TDLQuery.h"
#include "foundation/TUpdateScope.h"
#include "foundation/TallowinAssert.h"
#include "platform/dataaccess/TField.h"
#include "schema/MetadataSorting.h"
#include "schema/SQLGeneration.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataBaseItem.h"
#include "schema/TSQLiteIndexInfo.h"
#include "schema/TSQLiteTableInfo.h"
#include "schema/TSQLiteTriggerInfo.h"
#include "schema/TSQLiteViewInfo.h"
#include "schema/TSQLiteVirtualTableInfo.h"
#include "sql/SQLQuoting.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "transfer/TObjectOption.h"
#include "transfer/TSQLiteDestinationFrame.h"

namespace Tallowin {

namespace {

// Rows between two table-progress reports and abort checks.
constexpr qint64 ProgressRowInterval = 100;

// The argument must be a TObjectOption, since the first cast is unchecked. The source inside it is
// checked, and gives null when it is not a metadata item.
const TMetadataBaseItem *ItemOf(const QObject *option)
{
    const auto *objectOption = static_cast<const TObjectOption *>(option);
    return qobject_cast<const TMetadataBaseItem *>(objectOption->Source());
}

} // namespace

// --- options ---

TSQLiteToSQLiteOptions::TSQLiteToSQLiteOptions(QObject *parent)
    : TDataMigrationOptions(parent), FObjectOptions(new TObjectOptionList(this))
{}

TSQLiteToSQLiteOptions::~TSQLiteToSQLiteOptions() = default;

// --- service ---

TSQLiteToSQLite::TSQLiteToSQLite(QObject *parent) : TDataMigrationService(parent)
{
    // During construction a virtual call reaches this class's version and not a descendant's. A
    // descendant with its own GetOptionsClass therefore calls CreateOptions again in its own
    // constructor.
    CreateOptions();
}

TSQLiteToSQLite::~TSQLiteToSQLite() = default;

const QMetaObject *TSQLiteToSQLite::GetOptionsClass() const
{
    return &TSQLiteToSQLiteOptions::staticMetaObject;
}

const QMetaObject *TSQLiteToSQLite::SourceClass() const
{
    return &TDLSQLiteDatabase::staticMetaObject;
}

TSQLiteToSQLiteOptions *TSQLiteToSQLite::Options() const
{
    // The qualified call is needed: an unqualified Options() would call this method again without
    // end.
    auto *options = qobject_cast<TSQLiteToSQLiteOptions *>(TDataMigrationService::Options());
    TALLOWIN_ASSERT(options != nullptr, return nullptr);
    return options;
}

// Keeps the model and Source in step, so that the object list and the rows come from the same
// database. Null clears both.
void TSQLiteToSQLite::SetSourceMetadata(TDLSQLiteMetadata *value)
{
    FSourceMetadata = value;
    SetSource(value != nullptr ? value->Database() : nullptr);
}

// Null when Source is unset or of another class. The copy and property steps use the result
// directly, so a source must be set before a run.
TDLSQLiteDatabase *TSQLiteToSQLite::SourceDatabase() const
{
    return qobject_cast<TDLSQLiteDatabase *>(Source());
}

// PreserveRowID is not touched here and keeps its present value, which is true in a new options
// object. The object list ends up empty, so a run has nothing to transfer until it is filled
// again.
void TSQLiteToSQLite::InitGlobalOptions()
{
    TSQLiteToSQLiteOptions *options = Options();
    options->SetEmptyDestination(false);
    options->SetDropDestination(false);
    options->SetHideExceptions(false);
    options->SetIncludeDBProperties(true);
    options->SetUseTransaction(true);
    options->ObjectOptions()->Clear();
}

void TSQLiteToSQLite::InitDetailOptions()
{
    TALLOWIN_ASSERT(FSourceMetadata != nullptr, return );
    TObjectOptionList *list = Options()->ObjectOptions();
    // Without this a second call would list each object twice.
    list->Clear();
    auto add = [list](QObject *item) {
        auto option = std::make_unique<TObjectOption>();
        option->SetSource(item);
        list->Add(std::move(option));
    };
    // Two tables, one virtual table and one view get the indexes 0 and 1, 2, and 3.
    // SortObjectOptions may move them later.
    for (QObject *table : FSourceMetadata->UserTables()->Objects())
        add(table);
    for (QObject *table : FSourceMetadata->VirtualTables()->Objects())
        add(table);
    for (QObject *view : FSourceMetadata->Views()->Objects())
        add(view);
}

bool TSQLiteToSQLite::SortObjectOptions()
{
    // Both callbacks unwrap the options to their source items, so the order follows the source
    // schema whatever the destination clones are called. The result goes to TransferObjects as
    // settled.
    return SortByDependencies(
        *Options()->ObjectOptions(),
        [](const QObject *a, const QObject *b) { return CompareMetadataItems(ItemOf(a), ItemOf(b)); },
        [](const QObject *a, const QObject *b) { return ItemReferences(ItemOf(a), ItemOf(b)); });
}

bool TSQLiteToSQLite::RunObjectWork(int index, const std::function<void()> &work)
{
    try {
        // BeginObject and EndObject(false) are inside the try as well, so a failure in either is
        // handled like one in the work itself and leads to EndObject(true).
        BeginObject();
        work();
        EndObject(false);
        return true;
    } catch (const std::exception &error) {
        // One object's failure: with ContinueOnError it is skipped and the run goes on.
        EndObject(true);
        const TObjectOption *option = Options()->ObjectOptions()->Items(index);
        // When the error is not to be passed over, the bare throw sends on the original exception
        // with its type, which ends the pass and the run.
        if (!HandleObjectError(index, MigrationObjectName(option->Source()), MigrationErrorMessage(error)))
            throw;
        return false;
    }
}

// Skip marks and createdInPassA are keyed by position in the list, so the list must not be sorted
// or changed while the passes run. An object skipped in one pass is left out of the later ones.
void TSQLiteToSQLite::TransferObjects(bool settled)
{
    TSQLiteToSQLiteOptions *options = Options();
    TObjectOptionList *list = options->ObjectOptions();
    const int count = list->Count();
    ResetSkipped(count);
    // Comes before any table is made, because SQLite fixes the encoding once the database has
    // content. It runs outside RunObjectWork, so an error here ends the run and skips no object.
    WriteDatabaseProperties();
    DoProgress(0, count);

    // Each pass leaves at the first abort; every later pass then leaves at once.
    auto passOver = [this](int index) { return IsSkipped(index); };

    // Tables created with their columns only, so that tables referencing each other exist before
    // any of them is created in full.
    std::set<int> createdInPassA;
    // A settled order needs no placeholder tables. The set then stays empty, and the next pass
    // drops tables only if DropDestination asks for it.
    if (!settled) {
        for (int index = 0; index < count && !CheckAborted(); ++index) {
            if (passOver(index))
                continue;
            const TObjectOption *option = list->Items(index);
            const auto *table = qobject_cast<const TSQLiteTableInfo *>(option->Dest());
            if (table == nullptr)
                continue;
            const bool created = RunObjectWork(index, [&] {
                if (options->DropDestination())
                    DropTable(*table);
                if (option->IncludeStructure())
                    CreateTable(*table, true);
            });
            // Only a table that was really made here is recorded. One that failed, or that has
            // IncludeStructure off, must not be dropped by the next pass on the strength of this
            // set.
            if (created && option->IncludeStructure())
                createdInPassA.insert(index);
        }
    }

    // Makes the full structures. If tables a and b reference each other, the first pass made both
    // with columns only; here a is dropped and made in full while b exists, then b likewise.
    // Aborted() is asked first, so CheckAborted() is not called again once the flag is set.
    for (int index = 0; index < count && !Aborted() && !CheckAborted(); ++index) {
        if (passOver(index))
            continue;
        const TObjectOption *option = list->Items(index);
        QObject *dest = option->Dest();
        RunObjectWork(index, [&] {
            if (const auto *table = qobject_cast<const TSQLiteTableInfo *>(dest)) {
                // A table made in pass A is empty and foreign keys are off: it is made again in full.
                if (options->DropDestination() || createdInPassA.count(index) != 0)
                    DropTable(*table);
                if (option->IncludeStructure())
                    CreateTable(*table, false);
            } else if (const auto *virtualTable = qobject_cast<const TSQLiteVirtualTableInfo *>(dest)) {
                if (options->DropDestination())
                    DropVirtualTable(*virtualTable);
                if (option->IncludeStructure())
                    CreateVirtualTable(*virtualTable);
                if (options->EmptyDestination())
                    EmptyVirtualTable(*virtualTable);
                // Virtual tables get their rows in this pass, right after their structure. Rows
                // are read under the source's name and written under the clone's, and the two may
                // differ.
                if (option->IncludeData())
                    CopyTableData(MigrationObjectName(option->Source()), virtualTable->Name());
            } else if (const auto *view = qobject_cast<const TSQLiteViewInfo *>(dest)) {
                if (options->DropDestination())
                    DropView(*view);
                if (option->IncludeStructure())
                    CreateView(*view);
            }
        });
    }

    // Ordinary tables are filled only after the structure pass has been through the whole list,
    // and before the triggers of the last pass exist.
    for (int index = 0; index < count && !Aborted() && !CheckAborted(); ++index) {
        if (passOver(index))
            continue;
        const TObjectOption *option = list->Items(index);
        if (const auto *table = qobject_cast<const TSQLiteTableInfo *>(option->Dest())) {
            RunObjectWork(index, [&] {
                if (options->EmptyDestination())
                    EmptyTable(*table);
                if (option->IncludeData())
                    CopyTableData(MigrationObjectName(option->Source()), table->Name());
            });
        }
        // Overall progress is counted in this pass for views and virtual tables too, although they
        // have no work here. The third of five objects reports 3 of 5; a skipped one reports
        // nothing.
        if (!IsSkipped(index))
            DoProgress(index + 1, count);
    }

    // Triggers come last, since one created earlier would fire for the rows inserted above.
    for (int index = 0; index < count && !Aborted() && !CheckAborted(); ++index) {
        if (passOver(index))
            continue;
        QObject *dest = list->Items(index)->Dest();
        if (const auto *table = qobject_cast<const TSQLiteTableInfo *>(dest))
            RunObjectWork(index, [&] { CreateTableTriggers(*table); });
        else if (const auto *view = qobject_cast<const TSQLiteViewInfo *>(dest))
            RunObjectWork(index, [&] { CreateViewTriggers(*view); });
    }

    // An abort also gets here, because the loops simply end; an exception does not.
    DoProgress(100, 100);
}

// --- the steps ---

void TSQLiteToSQLite::WriteDatabaseProperties()
{
    if (!Options()->IncludeDBProperties())
        return;
    TSQLiteDatabaseParams &params = SourceDatabase()->DatabaseParams();
    // The page size comes first: once auto_vacuum is set on an empty file, the engine keeps the
    // page size it has.
    ExecuteSQL(GetPragmaIntSQL(QString(), QStringLiteral("page_size"), params.PageSize()));
    ExecuteSQL(GetPragmaIntSQL(QString(), QStringLiteral("auto_vacuum"), params.AutoVacuum()));
    ExecuteSQL(GetPragmaSQL(QString(), QStringLiteral("encoding"), params.Encoding()));
}

void TSQLiteToSQLite::EmptyTable(const TSQLiteTableInfo &table)
{
    // TransferObjects tests the same option before calling, so this test matters to a direct
    // caller.
    if (!Options()->EmptyDestination())
        return;
    DoLog(QStringLiteral("Empty table: ") + table.Name());
    ExecuteSQL(GetDeleteFromTableInfoSQL(table));
}

void TSQLiteToSQLite::DropTable(const TSQLiteTableInfo &table)
{
    DoLog(QStringLiteral("Drop table: ") + table.Name());
    ExecuteSQL(GetDropTableInfoSQL(table));
}

void TSQLiteToSQLite::CreateTable(const TSQLiteTableInfo &table, bool columnsOnly)
{
    DoLog(QStringLiteral("Create table: ") + table.Name());
    ExecuteSQL(GetCreateTableSQL(table, columnsOnly));
    // Indexes are made in both modes. Those of a columns-only table disappear with it when the
    // next pass drops it, and are then made again.
    const TBaseIndexInfoList *indexes = table.Indexes();
    if (indexes == nullptr || indexes->Count() == 0)
        return;
    DoLog(QStringLiteral("Create indexes: ") + table.Name());
    for (QObject *item : indexes->Objects()) {
        // A unique constraint on table t gives, for example, sqlite_autoindex_t_1. SQLite reserves
        // the sqlite_ prefix and would refuse a create statement with such a name.
        const auto *index = qobject_cast<const TSQLiteIndexInfo *>(item);
        // The engine makes the automatic indexes of the table's constraints itself.
        if (index != nullptr &&
            !QString(index->IndexName()).startsWith(QLatin1String("sqlite_autoindex_"), Qt::CaseInsensitive))
            ExecuteSQL(GetCreateIndexSQL(table, *index));
    }
}

void TSQLiteToSQLite::CreateTableTriggers(const TSQLiteTableInfo &table)
{
    const TBaseTriggerInfoList *triggers = table.Triggers();
    if (triggers == nullptr || triggers->Count() == 0)
        return;
    DoLog(QStringLiteral("Create triggers: ") + table.Name());
    // The cast result is dereferenced unchecked, so the list may hold nothing but TBaseTriggerInfo
    // objects.
    for (QObject *item : triggers->Objects())
        ExecuteSQL(GetCreateTableTriggerSQL(table, *qobject_cast<const TBaseTriggerInfo *>(item)));
}

void TSQLiteToSQLite::DropView(const TSQLiteViewInfo &view)
{
    DoLog(QStringLiteral("Drop view: ") + view.Name());
    ExecuteSQL(GetDropViewSQL(view));
}

void TSQLiteToSQLite::CreateView(const TSQLiteViewInfo &view)
{
    DoLog(QStringLiteral("Create view: ") + view.Name());
    ExecuteSQL(GetCreateViewSQL(view));
}

void TSQLiteToSQLite::CreateViewTriggers(const TSQLiteViewInfo &view)
{
    const TSQLiteTriggerInfoList *triggers = view.Triggers();
    if (triggers == nullptr || triggers->Count() == 0)
        return;
    DoLog(QStringLiteral("Create triggers: ") + view.Name());
    for (QObject *item : triggers->Objects())
        ExecuteSQL(GetCreateViewTriggerSQL(view, *qobject_cast<const TBaseTriggerInfo *>(item)));
}

void TSQLiteToSQLite::EmptyVirtualTable(const TSQLiteVirtualTableInfo &table)
{
    if (!Options()->EmptyDestination())
        return;
    DoLog(QStringLiteral("Empty virtual table: ") + table.Name());
    ExecuteSQL(GetDeleteFromVirtualTableSQL(table));
}

void TSQLiteToSQLite::DropVirtualTable(const TSQLiteVirtualTableInfo &table)
{
    DoLog(QStringLiteral("Drop virtual table: ") + table.Name());
    ExecuteSQL(GetDropVirtualTableSQL(table));
}

void TSQLiteToSQLite::CreateVirtualTable(const TSQLiteVirtualTableInfo &table)
{
    DoLog(QStringLiteral("Create virtual table: ") + table.Name());
    ExecuteSQL(GetCreateVirtualTableSQL(table));
}

// Steps through the source rows once and passes each to InsertRecord. Only the SQL text uses the
// quoted name; the schema queries, InsertRecord and the progress reports get plain names.
void TSQLiteToSQLite::CopyTableData(const QString &sourceTableName, const QString &destTableName)
{
    DoLog(QStringLiteral("Copy data"));
    TDLSQLiteDatabase *source = SourceDatabase();
    const QString quotedSource = QuoteQualifiedName(sourceTableName);
    bool isNumber = false;
    // The count serves progress only. If it cannot be read as a number, total becomes 0 and the
    // copy goes on.
    qint64 total =
        source->GetStringValue(QStringLiteral("select count(*) as c from %1").arg(quotedSource)).toLongLong(&isNumber);
    if (!isNumber)
        total = 0;

    // An empty alias, as with PreserveRowID off, leaves the row id out of the select.
    const QString alias =
        Options()->PreserveRowID() ? source->SchemaQueries().GetRowIDFieldName(sourceTableName) : QString();
    QStringList columns;
    source->SchemaQueries().GetDataFieldNamesFromTable(sourceTableName, columns);
    for (QString &column : columns)
        column = QuoteIdentifier(column);
    const QString columnList = columns.isEmpty() ? QStringLiteral("*") : columns.join(QLatin1String(", "));
    // For table t with columns a and b and the alias rowid this gives, quoting aside, "select
    // rowid as rowid, a, b from t". The "as" fixes the name of the result column, which an insert
    // with a column list relies on.
    const QString sql = alias.isEmpty()
                            ? QStringLiteral("select %1 from %2").arg(columnList, quotedSource)
                            : QStringLiteral("select %1 as %2, %3 from %4").arg(alias, alias, columnList, quotedSource);

    // Forward only: a stepping statement, no keyset, no counting of its own.
    TDLQuery query;
    query.SetDatabase(source);
    query.SetKeysetPaging(false);
    query.SetAllowPreprocess(false);
    query.SetParamCheck(false);
    query.SetRecordCounting(false);
    query.SetBackgroundRecordCounting(false);
    query.SetSQL(QStringList{sql});
    qint64 copied = 0;
    // Reports on every way out of the method, including an abort or exception. 250 rows are
    // reported at 100, 200 and finally 250.
    TClosingScope finalProgress([&] { DoTableProgress(destTableName, copied, total); });
    query.Open();
    while (!query.Eof()) {
        InsertRecord(query, destTableName);
        query.Next();
        ++copied;
        // Tested after the count goes up, so an abort takes effect at a multiple of 100 rows, and
        // the rows inserted until then are not undone here.
        if (copied % ProgressRowInterval == 0) {
            DoTableProgress(destTableName, copied, total);
            if (CheckAborted())
                break;
        }
    }
}

} // namespace Tallowin
