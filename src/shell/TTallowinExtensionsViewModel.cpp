/*
 * Fills three read-only datasets with SQLite extensions and with the functions and collations of
 * the current one, and passes matching names to the SQL highlighter. Events of the driver and of
 * the bound connection lead to ScheduleRefresh, which queues RefreshExtensions; a new model, a
 * disconnect of the current database and RefreshProfiles run it at once. RefreshExtensions
 * rebuilds the rows, and UpdateCurrentExtension then follows the grid's row until the next
 * rebuild. FBoundDatabase holds the hooked connection and FDisconnected hides the model while that
 * connection is closed, so both must stay in step with the hooks.
 */
#include "shell/TTallowinExtensionsViewModel.h"

#include "foundation/ExceptionHandling.h"
#include "foundation/IAsync.h"
#include "foundation/TServices.h"
#include "objecteditor/TObjectEditor.h"
#include "schema/TDLSQLiteMetadata.h"
#include "shell/ITallowinDbCacheSettings.h"
#include "shell/TExtensionProfiles.h"
#include "sqlite/TDLSQLiteDatabaseExt.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TSQLite3DriverList.h"
#include "ui/Localization.h"
#include "ui/TQeltSynSQLiteSyn.h"

namespace Tallowin {

namespace {

// Ordinal, case-sensitive: "B" before "a" before "b".
bool NameLess(const QObject *a, const QObject *b)
{
    // Reads the sort key through the property system, so one comparer serves the function and the
    // collation lists; an object without a Name property compares as an empty string and comes
    // first.
    return a->property("Name").toString().compare(b->property("Name").toString(), Qt::CaseSensitive) < 0;
}

// The columns of the item class's column model; without an object editor (a model used without
// widgets) the dataset keeps a column per property.
void CreateColumns(TBaseObjectDataSet &dataSet)
{
    if (HasObjectEditorClass())
        dataSet.CreateFieldsFromViewModel(nullptr);
}

// Closes the dataset, gives it the list sorted by name, rebuilds its fields and reopens it.
template <class T> void ShowList(TDLObjectDataSet<T> &dataSet, TQeltObjectList<T> *list)
{
    list->Sort(&NameLess);
    dataSet.Close();
    dataSet.SetItems(list);
    CreateColumns(dataSet);
    dataSet.Open();
}

TSQLite3Driver *ProcessSQLiteDriver()
{
    return TSQLite3DriverList::Instance().SQLite3Driver();
}

} // namespace

TTallowinExtensionsViewModel::TTallowinExtensionsViewModel(QObject *parent)
    : TViewModel(parent), FAsync(CreateAsync(this))
{
    SetTitle(Localize(QStringLiteral("Extensions")));
    FExtensionsDataSet.SetItems(&FExtensions);
    FFunctionsDataSet.SetItems(FDummyExtension.Functions());
    FCollationsDataSet.SetItems(FDummyExtension.Collations());
    for (TBaseObjectDataSet *dataSet :
         std::initializer_list<TBaseObjectDataSet *>{&FExtensionsDataSet, &FFunctionsDataSet, &FCollationsDataSet})
        dataSet->SetReadOnly(true);
    if (TSQLite3Driver *driver = ProcessSQLiteDriver())
        FDriverConnection = connect(driver, &TSQLite3Driver::AutoExtensionsChanged, this,
                                    [this](TSQLite3Driver *sender) { AutoExtensionsChanged(sender); });
}

TTallowinExtensionsViewModel::~TTallowinExtensionsViewModel()
{
    // Set before anything is torn down: an event that still arrives ends in ScheduleRefresh or
    // RefreshExtensions, and both return at once on this flag.
    FDestroying = true;
    FAsync->StopAllTasks();
    disconnect(FDriverConnection);
    UnbindDatabase(FBoundDatabase.data());
    FExtensionsDataSet.AfterScroll = nullptr;
}

// --- properties ----------------------------------------------------------------------------------

TDLSQLiteMetadata *TTallowinExtensionsViewModel::Metadata() const
{
    return FDisconnected ? nullptr : FMetadata.data();
}

void TTallowinExtensionsViewModel::SetMetadata(TDLSQLiteMetadata *value)
{
    // Compared with Metadata(), not FMetadata: while the connection is closed Metadata() is null,
    // so setting null then changes nothing and keeps the hooks, while setting the same model again
    // binds and refreshes.
    if (Metadata() == value)
        return;
    UnbindDatabase(FBoundDatabase.data());
    FMetadata = value;
    // Cleared before CurrentConnection() is asked, since that goes through Metadata() and would
    // find no database while the flag is set.
    FDisconnected = false;
    BindDatabase(CurrentConnection());
    RefreshExtensions();
    NotifyPropertyChanged(QStringLiteral("Metadata"));
}

TDLSQLiteDatabaseExt *TTallowinExtensionsViewModel::CurrentConnection() const
{
    return Metadata() ? qobject_cast<TDLSQLiteDatabaseExt *>(Metadata()->Database()) : nullptr;
}

void TTallowinExtensionsViewModel::BindDatabase(TDLSQLiteDatabaseExt *database)
{
    FBoundDatabase = database;
    if (!database)
        return;
    // The hooks live in the database, which this model does not own, so they hold a QPointer and
    // do nothing once the model is gone.
    const QPointer<TTallowinExtensionsViewModel> self(this);
    database->SetAfterConnectEvent(TNotifyEvent(this, "DatabaseAfterConnect", [self](QObject *sender) {
        if (self)
            self->DatabaseAfterConnect(sender);
    }));
    database->AfterDisconnect = [self](TCustomConnection *sender) {
        if (self)
            self->DatabaseAfterDisconnect(sender);
    };
    database->OnLoadExtension = [self](TDLSQLiteDatabase *sender) {
        if (self)
            self->AutoExtensionsChanged(sender);
    };
}

void TTallowinExtensionsViewModel::UnbindDatabase(TDLSQLiteDatabaseExt *database)
{
    if (!database)
        return;
    database->SetAfterConnectEvent(TNotifyEvent());
    database->AfterDisconnect = nullptr;
    database->OnLoadExtension = nullptr;
    FBoundDatabase = nullptr;
}

// --- event targets -------------------------------------------------------------------------------

void TTallowinExtensionsViewModel::AutoExtensionsChanged(QObject *)
{
    ScheduleRefresh();
}

void TTallowinExtensionsViewModel::DatabaseAfterConnect(QObject *sender)
{
    // The sender is matched with FBoundDatabase because CurrentConnection() is null as long as
    // FDisconnected is set.
    if (FDisconnected && sender && sender == FBoundDatabase.data() && FMetadata) {
        FDisconnected = false;
        NotifyPropertyChanged(QStringLiteral("Metadata"));
    }
    ScheduleRefresh();
}

void TTallowinExtensionsViewModel::DatabaseAfterDisconnect(QObject *sender)
{
    if (!FDisconnected && sender && sender == CurrentConnection()) {
        // Set first, so that the refresh already sees no database and the list is rebuilt without
        // it before listeners hear of Metadata.
        FDisconnected = true;
        RefreshExtensions();
        NotifyPropertyChanged(QStringLiteral("Metadata"));
    } else {
        ScheduleRefresh();
    }
}

void TTallowinExtensionsViewModel::RefreshProfiles()
{
    RefreshExtensions();
}

void TTallowinExtensionsViewModel::ScheduleRefresh()
{
    if (FDestroying)
        return;
    FAsync->DoLater(TThreadMethod(this, &TTallowinExtensionsViewModel::DelayedRefresh), TTaskOption::toIfNotQueued);
}

void TTallowinExtensionsViewModel::DelayedRefresh()
{
    // A deferred refresh is its own boundary: a failure is shown, never thrown into the loop.
    RunReportingFailure([this] { RefreshExtensions(); });
}

// --- refresh -------------------------------------------------------------------------------------

void TTallowinExtensionsViewModel::RefreshExtensions()
{
    // 1.
    if (FDestroying)
        return;
    // 2.
    FExtensionsDataSet.AfterScroll = nullptr;
    // With the scroll hook off, closing here and opening below cannot run UpdateCurrentExtension
    // while the list is being rebuilt.
    FExtensionsDataSet.Close();
    // Emptying the list frees every info: the routine datasets leave their lists first, and the
    // current extension is remembered only as "there was one".
    const bool hadCurrent = FCurrentExtension != nullptr;
    FFunctionsDataSet.Close();
    FFunctionsDataSet.SetItems(FDummyExtension.Functions());
    FCollationsDataSet.Close();
    FCollationsDataSet.SetItems(FDummyExtension.Collations());
    FCurrentExtension = nullptr;
    // 3.
    FExtensions.Clear();
    TDLSQLiteDatabaseExt *database = CurrentConnection();
    FExtensions.Update(database);
    // 4.
    const auto settings = GetService<ITallowinDbCacheSettings>();
    const TExtensionProfileList *profiles = settings ? settings->ExtensionProfiles() : nullptr;
    for (int i = 0; i < FExtensions.Count(); ++i) {
        TSQLiteExtensionInfo *info = FExtensions.Items(i);
        // An auto-extension never gets the flag, even when a profile names its file and entry
        // point; the flag also needs a current database and a settings service.
        info->SetLoadWithDatabase(database && profiles && !info->Auto() &&
                                  profiles->Contains(database->FileName(), info->FileName(), info->EntryPoint()));
    }
    // 5.
    CreateColumns(FExtensionsDataSet);
    FExtensionsDataSet.Open();
    FExtensionsDataSet.AfterScroll = [this](TDataSet *) { UpdateCurrentExtension(); };
    // 6. The one that was current is gone, so any new one, or none after one, is a change.
    TSQLiteExtensionInfo *current = FExtensionsDataSet.IsEmpty() ? nullptr : FExtensionsDataSet.CurrentItem();
    // The routine datasets are switched before FCurrentExtension and the notification, so a
    // listener that reads them finds the routines of the new row.
    ShowRoutines(current);
    FCurrentExtension = current;
    if (current || hadCurrent)
        NotifyPropertyChanged(QStringLiteral("CurrentExtension"));
    // 7.
    UpdateHighlighterNames();
}

void TTallowinExtensionsViewModel::UpdateCurrentExtension()
{
    TSQLiteExtensionInfo *current = FExtensionsDataSet.IsEmpty() ? nullptr : FExtensionsDataSet.CurrentItem();
    // A scroll event that leaves the same row current stops here, which spares reopening both
    // routine datasets.
    if (current == FCurrentExtension.data())
        return;
    FCurrentExtension = current;
    ShowRoutines(current);
    NotifyPropertyChanged(QStringLiteral("CurrentExtension"));
}

void TTallowinExtensionsViewModel::ShowRoutines(TSQLiteExtensionInfo *info)
{
    TSQLiteExtensionInfo &shown = info ? *info : FDummyExtension;
    // The casts rely on Functions() and Collations() returning lists of exactly these element
    // types; ShowList sorts them in place, so the info's own order changes.
    ShowList(FFunctionsDataSet, static_cast<TQeltObjectList<TSQLiteFunction> *>(shown.Functions()));
    ShowList(FCollationsDataSet, static_cast<TQeltObjectList<TSQLiteCollation> *>(shown.Collations()));
}

QStringList TTallowinExtensionsViewModel::BuiltInHighlighterNames()
{
    // The engine's built-in functions, then "binary", "nocase" and "rtrim".
    return DefaultSQLiteFunctionNames();
}

void TTallowinExtensionsViewModel::UpdateHighlighterNames()
{
    TFunctionList *list = SQLiteFunctionList();
    if (!list)
        return;
    TDLSQLiteDatabaseExt *database = CurrentConnection();
    // Without an open connection the built-in names are used, and the catalogue is not asked.
    if (!database || !database->Connected()) {
        list->SetStrings(BuiltInHighlighterNames());
        return;
    }
    QStringList names;
    database->LibraryCatalog().GetFunctionNames(QString(), names);
    database->LibraryCatalog().GetCollationNames(QString(), names);
    list->SetStrings(names);
}

} // namespace Tallowin
