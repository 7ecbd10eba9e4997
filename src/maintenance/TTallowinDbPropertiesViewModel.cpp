#include "maintenance/TTallowinDbPropertiesViewModel.h"

#include "foundation/ECustomException.h"
#include "foundation/ExceptionHandling.h"
#include "foundation/IAsync.h"
#include "foundation/IProgress.h"
#include "maintenance/IMaintenanceUi.h"
#include "platform/dataaccess/TField.h"
#include "schema/TDLSQLiteMetadata.h"
#include "sql/SQLQuoting.h"
#include "sqlite/TDLSQLiteDatabaseExt.h"
#include "sqlite/TSQLiteLibraryCatalog.h"
#include "sqlite/TSQLitePragmaOptions.h"
#include "ui/Localization.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>
#include <vector>

namespace Tallowin {

using DbProperties::TDbItem;

namespace {

const QString JournalModePragma = QStringLiteral("journal_mode");

/// Stops the query-queue workers of an extended connection for the scope and starts them again
/// on every way out. Leaving WAL mode is refused while another connection that has read the file
/// keeps it open, and every worker is such a connection once it has counted rows.
class TQueryQueuePause
{
public:
    // The cast gives null for a connection that is not the extended kind, and the pause then does
    // nothing at either end.
    explicit TQueryQueuePause(TDLSQLiteDatabase &database) : FDatabase(dynamic_cast<TDLSQLiteDatabaseExt *>(&database))
    {
        if (FDatabase)
            FDatabase->FinalizeQueryQueue();
    }
    TQueryQueuePause(const TQueryQueuePause &) = delete;
    TQueryQueuePause &operator=(const TQueryQueuePause &) = delete;
    ~TQueryQueuePause()
    {
        if (!FDatabase)
            return;
        // A destructor is the last stop: a failing restart is shown, never thrown.
        RunReportingFailure([this] { FDatabase->InitializeQueryQueue(); });
    }

private:
    TDLSQLiteDatabaseExt *FDatabase;
};

QString StatusText(const TDLSQLiteDatabase &database, const QString &schema)
{
    switch (database.GetStatus()) {
    case TDatabaseStatus::dsConnected:
        return Localize(QStringLiteral("Connected")) + QStringLiteral(" (") +
               Localize(database.GetDatabaseReadOnly(schema) ? QStringLiteral("read-only")
                                                             : QStringLiteral("read-write")) +
               QLatin1Char(')');
    case TDatabaseStatus::dsDisconnected:
        return Localize(QStringLiteral("Disconnected"));
    case TDatabaseStatus::dsUnavailable:
        return Localize(QStringLiteral("Unavailable"));
    case TDatabaseStatus::dsAccessError:
        return Localize(QStringLiteral("Access Error"));
    }
    return {};
}

// Collations and modules fall into the default branch, but ReloadRoutines sorts those into their
// own lists before it asks for a kind text.
QString RoutineKindText(TSQLiteRoutineKind kind)
{
    switch (kind) {
    case TSQLiteRoutineKind::rkScalar:
        return Localize(QStringLiteral("Scalar"));
    case TSQLiteRoutineKind::rkAggregate:
        return Localize(QStringLiteral("Aggregate"));
    case TSQLiteRoutineKind::rkWindow:
        return Localize(QStringLiteral("Window"));
    default:
        return {};
    }
}

/// Builds the dataset's fields from its column model and opens it.
void OpenWithColumns(TBaseObjectDataSet &dataSet)
{
    dataSet.CreateFieldsFromViewModel(nullptr);
    dataSet.Open();
}

// A name without a field is ignored, so a column that is absent from the model does no harm here.
void ShowField(TBaseObjectDataSet &dataSet, const QString &name, bool visible)
{
    if (TField *field = dataSet.FindField(name))
        field->SetVisible(visible);
}

// Rows count from 1, so 0 stands for "no current row"; ReloadProperties relies on that when it
// decides whether to restore a position.
int CurrentRow(const TDataSet &dataSet)
{
    return dataSet.Active() && !dataSet.IsEmpty() ? dataSet.RecNo() : 0;
}

} // namespace

TTallowinDbPropertiesViewModel::TTallowinDbPropertiesViewModel(QObject *parent)
    : TViewModel(parent), FAsync(CreateAsync(this))
{
    SetTitle(Localize(QStringLiteral("Database")));
    FDbDataSet.SetItems(&FDbItems);
    FFunctionsDataSet.SetItems(&FFunctionItems);
    FCollationsDataSet.SetItems(&FCollationItems);
    FModulesDataSet.SetItems(&FModuleItems);
    FDbPropertiesDataSet.SetItems(&FDbProperties);
    FLibPropertiesDataSet.SetItems(&FLibProperties);
    for (TBaseObjectDataSet *routines :
         std::initializer_list<TBaseObjectDataSet *>{&FFunctionsDataSet, &FCollationsDataSet, &FModulesDataSet})
        routines->SetReadOnly(true);
    FDbDataSet.AfterScroll = [this](TDataSet *) { SchedulePropertiesReload(); };
}

TTallowinDbPropertiesViewModel::~TTallowinDbPropertiesViewModel()
{
    // The queued reloads and the scroll handler both point at this object, so they are cut off
    // before the members go. FAsync is declared last and is destroyed first; a scroll raised while
    // the datasets are torn down would otherwise reach it after its end.
    FAsync->StopAllTasks();
    FDbDataSet.AfterScroll = nullptr;
}

// --- properties ----------------------------------------------------------------------------------

TDLSQLiteMetadata *TTallowinDbPropertiesViewModel::Metadata() const
{
    return FMetadata.data();
}

void TTallowinDbPropertiesViewModel::SetMetadata(TDLSQLiteMetadata *value)
{
    if (FMetadata.data() == value)
        return;
    FMetadata = value;
    NotifyPropertyChanged(QStringLiteral("Metadata"));
    ScheduleDbReload();
    // The routine lists are loaded on demand, so a new model reloads them only if an earlier load
    // has left one of them open.
    if (AnyRoutineDataSetOpen())
        ScheduleRoutineReload();
}

// This setter and the two below notify only on a real change, so writing the same value again from
// a binding raises no further notification.
void TTallowinDbPropertiesViewModel::SetModified(bool value)
{
    if (FModified == value)
        return;
    FModified = value;
    NotifyPropertyChanged(QStringLiteral("Modified"));
}

void TTallowinDbPropertiesViewModel::SetCanIncrementalVacuum(bool value)
{
    if (FCanIncrementalVacuum == value)
        return;
    FCanIncrementalVacuum = value;
    NotifyPropertyChanged(QStringLiteral("CanIncrementalVacuum"));
}

void TTallowinDbPropertiesViewModel::SetCanCheckpoint(bool value)
{
    if (FCanCheckpoint == value)
        return;
    FCanCheckpoint = value;
    NotifyPropertyChanged(QStringLiteral("CanCheckpoint"));
}

// --- methods the view binds ----------------------------------------------------------------------

void TTallowinDbPropertiesViewModel::Refresh(QObject *)
{
    if (FMetadata && Database()) {
        // A model that fails to reload still leaves the connection's schemas worth listing.
        RunReportingFailure([this] { FMetadata->Refresh(); });
    }
    // This also stores the current schema version, so a change notice handled afterwards finds
    // nothing moved and queues no second listing.
    ReloadDatabases();
    if (AnyRoutineDataSetOpen())
        ReloadRoutines();
}

void TTallowinDbPropertiesViewModel::RefreshRoutines(QObject *)
{
    ReloadRoutines();
}

void TTallowinDbPropertiesViewModel::EditDbProperties(QObject *)
{
    EditProperty(FDbPropertiesDataSet);
}

void TTallowinDbPropertiesViewModel::EditLibProperties(QObject *)
{
    EditProperty(FLibPropertiesDataSet);
}

void TTallowinDbPropertiesViewModel::Apply(QObject *)
{
    const QString schema = SelectedSchema();
    if (!ApplyList(FDbProperties, schema) || !ApplyList(FLibProperties, schema))
        return;
    ReloadProperties();
    SetModified(false);
}

void TTallowinDbPropertiesViewModel::Cancel(QObject *)
{
    ReloadProperties();
    SetModified(false);
}

void TTallowinDbPropertiesViewModel::MetadataChange(QObject *sender)
{
    // The separate null test matters: without it a null sender would equal a missing model and
    // pass the comparison.
    if (!FMetadata || sender != FMetadata.data())
        return;
    if (SchemaVersionMoved())
        ScheduleDbReload();
}

void TTallowinDbPropertiesViewModel::AfterExecuteSQL(QObject *, const QString &sql)
{
    // This is a cheap text filter, not a parser. A statement such as select 'attach' passes it
    // too, but then costs only a version comparison. "detach" needs its own test because it does
    // not contain "attach".
    const QString text = sql.toLower();
    const bool schemasMayMove = text.contains(QLatin1String("icu_load_collation")) ||
                                text.contains(QLatin1String("attach")) || text.contains(QLatin1String("detach"));
    if (schemasMayMove && SchemaVersionMoved())
        ScheduleDbReload();
}

// --- helpers -------------------------------------------------------------------------------------

TDLSQLiteDatabase *TTallowinDbPropertiesViewModel::Database() const
{
    return FMetadata ? FMetadata->Database() : nullptr;
}

bool TTallowinDbPropertiesViewModel::IsConnected() const
{
    const TDLSQLiteDatabase *database = Database();
    return database && database->Connected();
}

QString TTallowinDbPropertiesViewModel::SelectedSchema() const
{
    const TDbItem *item = FDbDataSet.CurrentItem();
    return item ? item->Database() : QString();
}

bool TTallowinDbPropertiesViewModel::AnyRoutineDataSetOpen() const
{
    return FFunctionsDataSet.Active() || FCollationsDataSet.Active() || FModulesDataSet.Active();
}

// A closed connection counts as an empty version, which is also what ReloadDatabases stores for
// it. Closing after a listing made while connected therefore shows as a move, while staying closed
// does not. If the version cannot be read, the failure is reported and the answer is false, so no
// reload is queued.
bool TTallowinDbPropertiesViewModel::SchemaVersionMoved() const
{
    TDLSQLiteDatabase *database = Database();
    if (!database)
        return false;
    bool moved = false;
    RunReportingFailure(
        [&] { moved = (database->Connected() ? database->GetSchemaVersion() : QString()) != FSchemaVersion; });
    return moved;
}

void TTallowinDbPropertiesViewModel::ScheduleDbReload()
{
    // The toIfNotQueued option is passed so that a burst of triggers does not pile up reloads; the
    // same holds for the two methods below.
    FAsync->DoLater(TThreadMethod(this, &TTallowinDbPropertiesViewModel::DelayedDbReload), TTaskOption::toIfNotQueued);
}

void TTallowinDbPropertiesViewModel::ScheduleRoutineReload()
{
    FAsync->DoLater(TThreadMethod(this, &TTallowinDbPropertiesViewModel::DelayedRoutineReload),
                    TTaskOption::toIfNotQueued);
}

void TTallowinDbPropertiesViewModel::SchedulePropertiesReload()
{
    FAsync->DoLater(TThreadMethod(this, &TTallowinDbPropertiesViewModel::DelayedPropertiesReload),
                    TTaskOption::toIfNotQueued);
}

// A delayed call is a boundary: nothing may leave it.

void TTallowinDbPropertiesViewModel::DelayedDbReload()
{
    RunReportingFailure([this] { ReloadDatabases(); });
}

void TTallowinDbPropertiesViewModel::DelayedRoutineReload()
{
    RunReportingFailure([this] { ReloadRoutines(); });
}

void TTallowinDbPropertiesViewModel::DelayedPropertiesReload()
{
    RunReportingFailure([this] { ReloadProperties(); });
}

// --- the schema list -----------------------------------------------------------------------------

void TTallowinDbPropertiesViewModel::ReloadDatabases()
{
    Progress().DoProgress(Localize(QStringLiteral("Refresh database properties")), 0, 0);
    {
        const TControlsDisabled suspended(FDbDataSet);
        // The dataset is closed before its list is cleared, so it is never open over items that
        // have just been destroyed.
        FDbDataSet.Close();
        FDbItems.Clear();
        if (TDLSQLiteDatabase *database = Database()) {
            if (database->Connected()) {
                // The version is taken before the list is read. A schema change that slips in
                // between then differs from the stored version and leads to another reload,
                // instead of going unnoticed.
                FSchemaVersion = database->GetSchemaVersion();
                // Each line has the form name=file, and only the first equals sign splits it:
                // "aux=/data/a=b.db" gives the name "aux" and the file "/data/a=b.db".
                for (const QString &line : database->GetDatabases())
                    AddDbItem(*database, line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
            } else {
                // A closed connection has no schema list; its file stands for main.
                FSchemaVersion.clear();
                AddDbItem(*database, QStringLiteral("main"), database->FileName());
            }
        } else {
            FSchemaVersion.clear();
        }
        // The dataset is opened even over an empty list, so the grid keeps its columns without a
        // database.
        OpenWithColumns(FDbDataSet);
    }
    // An empty list scrolls nowhere, and the pragma grids must still follow it.
    SchedulePropertiesReload();
    Progress().DoProgress(Localize(QStringLiteral("Finished refreshing database properties")), 0, 0);
}

void TTallowinDbPropertiesViewModel::AddDbItem(TDLSQLiteDatabase &database, const QString &name,
                                               const QString &fileName)
{
    auto item = std::make_unique<TDbItem>();
    item->SetDatabase(name);
    item->SetStatus(StatusText(database, name));
    item->SetFileName(fileName);
    const QFileInfo file(fileName);
    // In-memory and temporary databases have no file name, and a named file may not exist yet;
    // both show a size of 0.
    item->SetFileSize(!fileName.isEmpty() && file.isFile() ? file.size() : 0);
    if (database.Connected()) {
        // The temp schema keeps its catalogue under a name of its own. Other schema names are
        // quoted because ATTACH accepts names that are not plain identifiers, such as one with a
        // space.
        const QString master = name.compare(QLatin1String("temp"), Qt::CaseInsensitive) == 0
                                   ? QStringLiteral("sqlite_temp_master")
                                   : QuoteIdentifier(name) + QStringLiteral(".sqlite_master");
        // Each count catches its own failure, so one that fails is reported and shows 0 while the
        // others still run. The type is put straight into the SQL text, which is fine only for
        // fixed words like the four passed below.
        const auto count = [&](const char *type) {
            int result = 0;
            RunReportingFailure([&] {
                result = database
                             .GetStringValue(QStringLiteral("select count(*) from %1 where [type] = '%2'")
                                                 .arg(master, QString::fromLatin1(type)))
                             .toInt();
            });
            return result;
        };
        // The counts cover whatever the catalogue lists, including SQLite's internal entries such
        // as sqlite_sequence and the automatic indexes of unique constraints.
        item->SetTables(count("table"));
        item->SetViews(count("view"));
        item->SetIndexes(count("index"));
        item->SetTriggers(count("trigger"));
    }
    FDbItems.Add(std::move(item));
}

// --- the pragma lists ----------------------------------------------------------------------------

void TTallowinDbPropertiesViewModel::ReloadProperties()
{
    // The positions are taken before Close, since CurrentRow answers 0 for a closed dataset.
    const int dbRow = CurrentRow(FDbPropertiesDataSet);
    const int libRow = CurrentRow(FLibPropertiesDataSet);
    const TControlsDisabled dbSuspended(FDbPropertiesDataSet);
    const TControlsDisabled libSuspended(FLibPropertiesDataSet);
    FDbPropertiesDataSet.Close();
    FLibPropertiesDataSet.Close();
    FDbProperties.Clear();
    FLibProperties.Clear();

    QString autoVacuum;
    QString journalMode;
    if (IsConnected()) {
        const QString schema = SelectedSchema();
        const TSQLitePragmaOptions &options = Database()->PragmaOptions();
        // One unreadable schema makes every pragma fail alike: the first failure is enough.
        bool reported = false;
        for (int i = 0; i < options.Count(); ++i) {
            const TSQLitePragmaOption &option = *options.Items(i);
            auto row = std::make_unique<TPragmaProperty>();
            row->SetName(option.Name());
            try {
                row->SetValue(option.GetValue(schema));
            } catch (...) {
                if (!std::exchange(reported, true))
                    HandleCurrentException();
            }
            if (option.Name() == QLatin1String("auto_vacuum"))
                autoVacuum = row->Value();
            else if (option.Name() == JournalModePragma)
                journalMode = row->Value();
            (option.PragmaCategory() == TPragmaCategory::pcDatabase ? FDbProperties : FLibProperties)
                .Add(std::move(row));
        }
    }
    // Both texts stay empty without a connection, so the two flags are also switched off on
    // disconnect.
    SetCanIncrementalVacuum(autoVacuum.compare(QLatin1String("incremental"), Qt::CaseInsensitive) == 0);
    SetCanCheckpoint(journalMode.compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0);

    for (const auto &[dataSet, row] :
         {std::pair{&FDbPropertiesDataSet, dbRow}, std::pair{&FLibPropertiesDataSet, libRow}}) {
        OpenWithColumns(*dataSet);
        // The old row number is restored only if it still exists: row 7 is dropped when the new
        // list has 5 rows, and 0 means there was no row before.
        if (row >= 1 && row <= dataSet->RecordCount())
            dataSet->SetRecNo(row);
    }
}

void TTallowinDbPropertiesViewModel::EditProperty(TDLObjectDataSet<TPragmaProperty> &dataSet)
{
    if (!IsConnected())
        return;
    TPragmaProperty *row = dataSet.CurrentItem();
    IMaintenanceUi *ui = MaintenanceUi();
    if (!row || !ui)
        return;
    // The row carries only the name and value, so the option is looked up again for its flags,
    // type and suggested values.
    const TSQLitePragmaOption *option = Database()->PragmaOptions().GetByName(row->Name());
    if (!option)
        return;
    if (option->Flags().testFlag(TPragmaFlag::pfWrite)) {
        QString value = row->Value();
        if (!ui->InputText(Localize(QStringLiteral("Modify ")) + row->Name(), row->Name() + QLatin1Char(':'),
                           option->Values(), value) ||
            value == row->Value())
            return;
        // The new value goes only into the row here; the database sees it when Apply runs.
        row->SetValue(value);
        row->SetModified(true);
        SetModified(true);
        return;
    }
    QString text = row->Value();
    // List values are split for reading, one entry per line: "A, B, C" becomes three lines. Only
    // the local copy changes.
    if (option->PragmaType() == TPragmaType::ptList)
        text.replace(QLatin1String(", "), QLatin1String("\n"));
    ui->ViewText(row->Name(), text);
}

// The mark is cleared only after a successful write, which makes a repeated Apply resume where it
// stopped. With rows 1, 2 and 3 modified and row 2 failing, row 1 is unmarked, and the next run
// starts at row 2.
bool TTallowinDbPropertiesViewModel::ApplyList(TQeltObjectList<TPragmaProperty> &list, const QString &schema)
{
    for (TPragmaProperty *row : list) {
        if (!row->Modified())
            continue;
        if (!RunReportingFailure([&] { WriteValue(schema, *row); }))
            return false;
        row->SetModified(false);
    }
    return true;
}

void TTallowinDbPropertiesViewModel::WriteValue(const QString &schema, const TPragmaProperty &row)
{
    TDLSQLiteDatabase *database = Database();
    // A lost connection is raised as an error and not skipped, so ApplyList returns false and the
    // row keeps its mark.
    if (!database)
        throw ECustomException(QStringLiteral("Database not connected."));
    const TSQLitePragmaOption *option = database->PragmaOptions().GetByName(row.Name());
    if (!option)
        return;
    if (option->Name() == JournalModePragma) {
        const TQueryQueuePause paused(*database);
        option->SetValue(schema, row.Value());
    } else {
        option->SetValue(schema, row.Value());
    }
}

// --- the routine lists ---------------------------------------------------------------------------

void TTallowinDbPropertiesViewModel::ReloadRoutines()
{
    // The three lists come from a single read of the catalogue, so they are closed, cleared and
    // reopened together even when only one is on view.
    const TControlsDisabled functionsSuspended(FFunctionsDataSet);
    const TControlsDisabled collationsSuspended(FCollationsDataSet);
    const TControlsDisabled modulesSuspended(FModulesDataSet);
    FFunctionsDataSet.Close();
    FCollationsDataSet.Close();
    FModulesDataSet.Close();
    FFunctionItems.Clear();
    FCollationItems.Clear();
    FModuleItems.Clear();

    TSQLiteLibraryCapabilities capabilities;
    if (IsConnected()) {
        TSQLiteLibraryCatalog &catalog = Database()->LibraryCatalog();
        capabilities = catalog.GetCapabilities();
        TSQLiteRoutineList routines;
        catalog.GetRoutines(QString(), routines);
        // These entries point into routines, which owns the objects and must outlive them. The
        // items made below take what they show from each routine, so nothing needs the list after
        // this block.
        std::vector<std::pair<QString, const TSQLiteRoutine *>> ordered;
        ordered.reserve(routines.size());
        // The sort key is the kind number and the lower-case name, so a routine "Sum" of kind 2
        // gets "2/sum". This groups by kind, then by name without regard to case.
        for (const auto &routine : routines)
            ordered.emplace_back(QString::number(static_cast<int>(routine->Kind)) + QLatin1Char('/') +
                                     routine->Name.toLower(),
                                 routine.get());
        // Functions registered under one name with different argument counts share a key; the
        // stable sort keeps them in the order the catalogue gave.
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &[key, routine] : ordered) {
            if (routine->Kind == TSQLiteRoutineKind::rkCollation || routine->Kind == TSQLiteRoutineKind::rkModule) {
                auto item = std::make_unique<TSQLiteNameItem>();
                item->SetName(routine->Name);
                (routine->Kind == TSQLiteRoutineKind::rkCollation ? FCollationItems : FModuleItems)
                    .Add(std::move(item));
                continue;
            }
            auto item = std::make_unique<TSQLiteRoutineItem>();
            item->SetKind(RoutineKindText(routine->Kind));
            item->SetName(routine->Name);
            item->SetArguments(routine->ArgCountText());
            item->SetEncoding(routine->Encoding);
            item->SetBuiltIn(routine->BuiltIn);
            item->SetDeterministic(routine->Deterministic());
            item->SetDirectOnly(routine->DirectOnly());
            FFunctionItems.Add(std::move(item));
        }
    }

    using enum TSQLiteLibraryCapability;
    // OpenWithColumns is not used here because the visibility has to be set between creating the
    // fields and opening the dataset.
    FFunctionsDataSet.CreateFieldsFromViewModel(nullptr);
    // A column is shown only when the loaded library can report its content, so missing
    // information is not mistaken for a real value. Deterministic and DirectOnly depend on the
    // same capability, as both are read from the function flags.
    ShowField(FFunctionsDataSet, QStringLiteral("Arguments"), capabilities.Contains(lcFunctionListArgCount));
    ShowField(FFunctionsDataSet, QStringLiteral("Encoding"), capabilities.Contains(lcFunctionListEncoding));
    ShowField(FFunctionsDataSet, QStringLiteral("BuiltIn"), capabilities.Contains(lcFunctionListBuiltin));
    ShowField(FFunctionsDataSet, QStringLiteral("Deterministic"), capabilities.Contains(lcFunctionListFlags));
    ShowField(FFunctionsDataSet, QStringLiteral("DirectOnly"), capabilities.Contains(lcFunctionListFlags));
    FFunctionsDataSet.Open();
    OpenWithColumns(FCollationsDataSet);
    OpenWithColumns(FModulesDataSet);
}

} // namespace Tallowin
