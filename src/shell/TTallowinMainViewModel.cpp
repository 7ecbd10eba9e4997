/*
 * Holds the state that the main window, its commands and its tabs share, and builds and frees the
 * lists behind them. Setters store a changed value, announce it and in many cases call
 * ScheduleEnableActions; the deferred EnableActions then takes one snapshot with CommandStateTerms
 * and applies it to the commands. The current database and object come from FMetadataList through
 * MetadataListChanged. Switching the library or repairing a file saves the caches and closes the
 * databases first, then reloads the auto-extensions and reopens. Deferred work hangs on FAsync,
 * which the destructor drops before anything else.
 */
#include "shell/TTallowinMainViewModel.h"

#include "datasets/TDLRecData.h"
#include "datasets/TDLSQLDataSet.h"
#include "datasets/TSQLiteResultLoader.h"
#include "foundation/TLogging.h"
#include "foundation/TRtti.h"
#include "foundation/TValidObject.h"
#include "foundation/TallowinAssert.h"
#include "maintenance/TTallowinLogViewModel.h"
#include "platform/dataaccess/TField.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataList.h"
#include "schema/TSQLiteTableInfo.h"
#include "schema/TSQLiteViewInfo.h"
#include "schema/TSQLiteVirtualTableInfo.h"
#include "shell/MainCommandTable.h"
#include "shell/MainDataSearch_p.h"
#include "shell/SplashScreen.h"
#include "shell/TFileAssociation.h"
#include "shell/TMetadataListSettings.h"
#include "shell/TTabPlaceholders.h"
#include "shell/TTallowinExtensionsViewModel.h"
#include "shell/TTallowinSettings.h"
#include "shell/TVersion.h"
#include "sql/SQLQuoting.h"
#include "sql/TSQLBuilder.h"
#include "sql/TSQLiteParser.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TSQLite3DriverList.h"
#include "sqlite/TSQLiteExtensionInfo.h"
#include "ui/Localization.h"
#include "ui/TPropertyBinding.h"
#include "ui/TQeltAction.h"
#include "ui/TQeltActionList.h"
#include "ui/TQeltMenu.h"
#include "ui/TTreeViewAdapter.h"
#include "ui/TViewModelList.h"
#include "values/TDLTypeMappingsExt.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QScopeGuard>

namespace Tallowin {

namespace {

// One slot for the whole process, filled by SetLibraryLister. The constructor reads it through
// ChooseSQLiteLibrary, so a lister has to be set before the model is created to have a say in that
// choice.
TTallowinMainViewModel::TLibraryLister &LibraryLister()
{
    static TTallowinMainViewModel::TLibraryLister lister;
    return lister;
}

QStringList ListUsableLibraries()
{
    // An unset lister tests as false, and the driver list is then asked for the libraries itself.
    if (const TTallowinMainViewModel::TLibraryLister &lister = LibraryLister())
        return lister();
    QStringList names;
    TSQLite3DriverList::Instance().ListSQLiteLibraries(QString(), names);
    return names;
}

// One slot for the whole process, read once in step 9 of the constructor: a factory set later does
// not give an existing model an adapter.
TTallowinMainViewModel::TTreeViewAdapterFactory &TreeViewAdapterFactory()
{
    static TTallowinMainViewModel::TTreeViewAdapterFactory factory;
    return factory;
}

TSQLite3Driver &ProcessDriver()
{
    return *TSQLite3DriverList::Instance().SQLite3Driver();
}

} // namespace

// The steps build on each other: FAsync comes first because the setters queue work on it,
// FMetadataList precedes the tabs because the log tab is given it, and FActions exists before the
// first queued EnableActions can run. A step that is moved must keep these orders.
TTallowinMainViewModel::TTallowinMainViewModel(QObject *parent) : TViewModel(parent)
{
    // 1. The auto-save closure and the deferred-call handle.
    FAutoSave = StoreBoolFunc([this]() {
        try {
            SaveOpenFiles(true);
        } catch (...) {
            // An auto-save that fails is tried again at the next round.
        }
        // Returned after a failed save as well, so the timer sees no difference between a round
        // that saved and one that threw.
        return true;
    });
    FUpdateRecordNumberStatus = StoreProc([this]() { UpdateRecordNumberStatus(); });
    FRefreshDescriptions = StoreProc([this]() { RefreshDescriptions(); });
    FAsync = CreateAsync(this);

    // 2. The splash shows once this instance goes on (single-instance mode comes later).
    DisplaySplashScreen();

    // 3. The open databases.
    FMetadataList =
        std::make_unique<TMetadataList>(&ProcessDriver(), ApplicationSettings() ? &MetadataListSettings() : nullptr);

    // 4. The SQLite library.
    ChooseSQLiteLibrary();

    // 5. The working copies of the settings' lists.
    FTypeMappings = std::make_unique<TDLTypeMappingsExt>();
    FFileAssociations = std::make_unique<TFileAssociationList>();

    // 6. The caption.
    SetTitle(TitleForVersion(GetFileVersion(ProgramFileName()).FileVersion()));

    // 7. Commands and menus.
    FActions = std::make_unique<TQeltActionList>();
    BuildActions();
    for (auto &menu : FMenus)
        menu = std::make_unique<TQeltMenu>();
    // BuildMenus dereferences the slots of FMenus, so the loop above has to fill them first.
    BuildMenus();

    // 8. The current database and object follow the open-database list.
    FMetadataList->Notifier().AddObserver(this, &TTallowinMainViewModel::MetadataListChanged);
    // The observer reports later changes only; the values the list holds already are fetched once
    // by hand.
    SetCurrentMetadata(FMetadataList->CurrentMetadata());
    SetCurrentObject(FMetadataList->CurrentObject());

    // 9. The schema tree's adapter, its display options bound to the settings.
    if (const TTreeViewAdapterFactory &createAdapter = TreeViewAdapterFactory())
        FTreeViewAdapter = createAdapter(*FMetadataList);
    // The adapter is optional: without a factory, or when the factory returns null, these options
    // are simply not bound.
    if (TTallowinSettings *settings = ApplicationSettings(); settings && FTreeViewAdapter) {
        for (const char *option : {"ShowObjectDetails", "GroupObjectsByType", "GroupObjectsByAttached",
                                   "ShowRecordCounts", "ShowSystemTables", "ShowShadowTables"}) {
            // Settings and adapter use the same property name, so one string serves both ends; a
            // renamed property has to change on both sides and in this list.
            const QString name = QString::fromLatin1(option);
            PropertyBinder().Add(settings, name, FTreeViewAdapter.get(), name);
        }
    }

    // 10. The fixed tabs.
    FViewModels = std::make_unique<TViewModelList>();
    // Needs FViewModels, to which AppendNewTab adds, and FMetadataList, which the log tab
    // receives.
    CreateFixedTabs();
    WireCompletionCallbacks();

    // 11. The data search of the grids.
    CreateMainDataSearch(*this);

    // 12. The Options dialog's form, rebuilt when the layout metrics change.
    CreateSettingsForm();

    // 13. The settings' lists.
    if (TTallowinSettings *settings = ApplicationSettings()) {
        PropertyBinder().Add(settings, QStringLiteral("TypeMappings"), this, QStringLiteral("TypeMappings"));
        PropertyBinder().Add(settings, QStringLiteral("FileAssociations"), this, QStringLiteral("FileAssociations"));
    }

    // 16. The Options editor is built once the message loop runs.
    FAsync->DoLater(FBuildSettingsEditor, TTaskOption::toIfNotQueued);

    // 18. Every five minutes the open files are saved.
    FAsync->DoEvery(FAutoSave, 300000);
}

TTallowinMainViewModel::~TTallowinMainViewModel()
{
    // 1. No deferred or repeating callback of this model runs from here on.
    FAsync->SetActive(false);
    // Several setters and ScheduleEnableActions test FAsync for null, so with the handle gone a
    // late call to one of them queues nothing on the model being destroyed.
    FAsync.reset();
    // 2.
    ClearCompletionCallbacks();
    // Nothing freed below may reach a setter of this half-destroyed model through a binding.
    PropertyBinder().RemoveBindingsForObject(this);
    // 4. The Options editor no longer follows the layout metrics.
    FreeSettingsForm();

    // 5. The caches of the open databases.
    if (TTallowinSettings *settings = ApplicationSettings(); settings && settings->RememberOpenDatabases())
        SaveDatabaseCache();
    // Runs whether or not open databases are remembered; only the database cache depends on that
    // setting.
    SaveAutoExtensions();

    // 6. The current dataset, field and grid.
    DetachCurrentDataSet();
    // Assigned directly and not through SetCurrentGrid, so that no notification leaves the
    // half-destroyed model.
    FCurrentGrid = nullptr;

    // 7. In this order.
    FMetadataList->Notifier().RemoveObserver(this, &TTallowinMainViewModel::MetadataListChanged);
    // The adapter was created over *FMetadataList, so it goes while that list still exists.
    FTreeViewAdapter.reset();
    FMetadataList.reset();
    FActions.reset();
    for (auto &menu : FMenus)
        menu.reset();
    FViewModels.reset();
    FTypeMappings.reset();
    FFileAssociations.reset();
}

// A library named in the settings wins. Without one the first usable candidate is taken and
// written back to the settings: with candidates "a" and "b" and an empty setting, "a" is loaded
// and stored. With no candidate nothing is loaded, and the encryption flags and the driver
// description then reflect whatever state the driver is in.
void TTallowinMainViewModel::ChooseSQLiteLibrary()
{
    TTallowinSettings *settings = ApplicationSettings();
    QString library = settings ? settings->SQLiteLibrary() : QString();
    if (library.isEmpty()) {
        const QStringList candidates = ListUsableLibraries();
        if (!candidates.isEmpty()) {
            library = candidates.first();
            if (settings)
                settings->SetSQLiteLibrary(library);
        }
    }
    TSQLite3Driver &driver = ProcessDriver();
    if (!library.isEmpty())
        driver.sqlite3drv_load_library(library);
    // Asks the driver what the library can do, so it has to follow the load.
    UpdateEncryptionSupport();
    // The field is set directly, since SetSQLiteLibrary would save, close and reopen the
    // databases, which is work for a later switch and not for the start.
    FSQLiteLibrary = library;
    UpdateDriverDescription();
}

void TTallowinMainViewModel::CreateFixedTabs()
{
    for (const QMetaObject *classRef :
         {&TTallowinDbPropertiesViewModel::staticMetaObject, &TTallowinExtensionsViewModel::staticMetaObject,
          &TTallowinSchemaViewModel::staticMetaObject, &TTallowinDataTabStandIn::staticMetaObject,
          &TTallowinDDLTabStandIn::staticMetaObject, &TTallowinDesignViewModel::staticMetaObject,
          &TTallowinQueryBuilderViewModel::staticMetaObject, &TTallowinERDiagramViewModel::staticMetaObject,
          &TTallowinSQLTabStandIn::staticMetaObject, &TTallowinScriptingViewModel::staticMetaObject})
        AppendNewTab(FixedTabClass(*classRef));
    // The SQL log follows the open databases from the start.
    if (auto *log = qobject_cast<TTallowinLogViewModel *>(AppendNewTab(TTallowinLogViewModel::staticMetaObject)))
        log->SetMetadataList(FMetadataList.get());
}

QString TTallowinMainViewModel::TitleForVersion(const QString &fileVersion)
{
    QString version = QStringLiteral("6.0");
    if (!fileVersion.isEmpty()) {
        const QStringList parts = fileVersion.split(QLatin1Char('.'));
        version = parts.size() >= 2 ? parts[0] + QLatin1Char('.') + parts[1] : fileVersion;
    }
    return QStringLiteral("Tallowin Professional ") + version + QStringLiteral(" (x86)");
}

TTallowinMainViewModel::TCellsWriter &TTallowinMainViewModel::CellsWriter()
{
    // The slot is shared by all instances and starts empty, which leaves acSetCellsToNullExecute
    // without effect until SetCellsWriter has been called.
    static TCellsWriter writer;
    return writer;
}

void TTallowinMainViewModel::SetCellsWriter(TCellsWriter writer)
{
    CellsWriter() = std::move(writer);
}

void TTallowinMainViewModel::SetLibraryLister(TLibraryLister lister)
{
    LibraryLister() = std::move(lister);
}

QObject *TTallowinMainViewModel::TreeViewAdapter() const
{
    return FTreeViewAdapter.get();
}

void TTallowinMainViewModel::SetTreeViewAdapterFactory(TTreeViewAdapterFactory factory)
{
    TreeViewAdapterFactory() = std::move(factory);
}

void TTallowinMainViewModel::MetadataListChanged(QObject *, const QString &propertyName)
{
    // The event carries only the property's name; the value is read from the list, so even a late
    // event delivers the present one. Other names are ignored.
    if (propertyName == QLatin1String("CurrentMetadata"))
        SetCurrentMetadata(FMetadataList->CurrentMetadata());
    else if (propertyName == QLatin1String("CurrentObject"))
        SetCurrentObject(FMetadataList->CurrentObject());
}

// --- status texts -------------------------------------------------------------------------------

void TTallowinMainViewModel::SetStatusText(QString &field, const QString &value, const char *propertyName)
{
    if (field == value)
        return;
    // Stored before the notification, so that a listener which reads the property back gets the
    // new text. The status setters all come through here and pass their own field by reference.
    field = value;
    NotifyPropertyChanged(QString::fromLatin1(propertyName));
}

void TTallowinMainViewModel::SetQueryStatus(const QString &value)
{
    SetStatusText(FQueryStatus, value, "QueryStatus");
}

void TTallowinMainViewModel::SetDatabaseDescription(const QString &value)
{
    SetStatusText(FDatabaseDescription, value, "DatabaseDescription");
}

void TTallowinMainViewModel::SetItemDescription(const QString &value)
{
    SetStatusText(FItemDescription, value, "ItemDescription");
}

void TTallowinMainViewModel::SetFileDescription(const QString &value)
{
    SetStatusText(FFileDescription, value, "FileDescription");
}

void TTallowinMainViewModel::SetDriverDescription(const QString &value)
{
    SetStatusText(FDriverDescription, value, "DriverDescription");
}

void TTallowinMainViewModel::SetRecordNumberStatus(const QString &value)
{
    SetStatusText(FRecordNumberStatus, value, "RecordNumberStatus");
}

void TTallowinMainViewModel::SetRowsAffectedStatus(const QString &value)
{
    SetStatusText(FRowsAffectedStatus, value, "RowsAffectedStatus");
}

// --- current context ----------------------------------------------------------------------------

bool TTallowinMainViewModel::SetContextField(QPointer<QObject> &field, QObject *value, const char *propertyName)
{
    // The result tells the caller whether to schedule further work. A QPointer whose object was
    // destroyed reads as null, so setting null after that counts as no change: it returns false
    // and nothing is announced.
    if (field.data() == value)
        return false;
    field = value;
    NotifyPropertyChanged(QString::fromLatin1(propertyName));
    return true;
}

void TTallowinMainViewModel::SetCurrentMetadata(TDLSQLiteMetadata *value)
{
    if (FCurrentMetadata == value)
        return;
    FCurrentMetadata = value;
    if (value) {
        // Closing a database frees its model before the list names the next current one: the
        // model's end clears it here, so that nothing reads it in between.
        connect(value, &QObject::destroyed, this, [this, value] {
            // The connection stays when another model becomes current, so the end of an earlier
            // model lands here too and must not clear its successor. A model that was current
            // twice has two connections; the second call finds null and also stops here.
            if (FCurrentMetadata != value)
                return;
            FCurrentMetadata = nullptr;
            NotifyPropertyChanged(QStringLiteral("CurrentMetadata"));
            ScheduleEnableActions();
        });
    }
    NotifyPropertyChanged(QStringLiteral("CurrentMetadata"));
    // Runs after the notification and only queues the update, so several changes in a row, such as
    // a new database followed by a new object, cost one pass over the commands.
    ScheduleEnableActions();
    // The delay lets changes of database and object that come close together share one refresh of
    // the status texts. FAsync is null once the destructor has dropped it.
    if (FAsync)
        FAsync->DoAfter(FRefreshDescriptions, 100, TTaskOption::toIfNotQueued);
}

void TTallowinMainViewModel::SetCurrentObject(QObject *value)
{
    if (!SetContextField(FCurrentObject, value, "CurrentObject"))
        return;
    ScheduleEnableActions();
    if (FAsync)
        FAsync->DoAfter(FRefreshDescriptions, 100, TTaskOption::toIfNotQueued);
}

void TTallowinMainViewModel::SetCurrentGrid(QObject *value)
{
    // The QPointer is the free notification: a freed grid reads as none, without an announcement.
    SetContextField(FCurrentGrid, value, "CurrentGrid");
}

QObject *TTallowinMainViewModel::CurrentDataSetObject() const
{
    return FCurrentDataSet;
}

void TTallowinMainViewModel::SetCurrentDataSetObject(QObject *value)
{
    // An object that is not a TDataSet casts to null and so clears the current dataset.
    SetCurrentDataSet(qobject_cast<TDataSet *>(value));
}

void TTallowinMainViewModel::DetachCurrentDataSet()
{
    if (!FCurrentDataSet)
        return;
    // The destroyed handler clears FCurrentDataSet without looking at what it holds. If it stayed
    // connected, the end of the old dataset would make the model forget the new one.
    QObject::disconnect(FCurrentDataSetDestroyed);
    FCurrentDataSet->AfterOpen = nullptr;
    FCurrentDataSet->AfterClose = nullptr;
    FCurrentDataSet->AfterPost = nullptr;
    // The scroll and count events are hooked for TDLSQLDataSet only, so they are cleared for that
    // class only. Other datasets keep their own AfterScroll; TTallowinExtensionsViewModel, for
    // one, sets it on its extensions dataset.
    if (auto *sqlDataSet = dynamic_cast<TDLSQLDataSet *>(FCurrentDataSet)) {
        sqlDataSet->AfterScroll = nullptr;
        sqlDataSet->OnRecordCountChanged = nullptr;
    }
    FCurrentDataSet = nullptr;
}

void TTallowinMainViewModel::SetCurrentDataSet(TDataSet *value)
{
    if (FCurrentDataSet == value)
        return;
    // Works on FCurrentDataSet, so it has to run before the field takes the new value; otherwise
    // the old dataset would keep closures that call this model.
    DetachCurrentDataSet();
    FCurrentDataSet = value;
    if (value) {
        // A freed dataset is forgotten without an announcement or handler detaching.
        FCurrentDataSetDestroyed = connect(value, &QObject::destroyed, this, [this]() { FCurrentDataSet = nullptr; });
        // One closure serves five events, because DataSetChanged looks neither at the event nor at
        // the dataset: each of them asks for the command states and the record number anew.
        const TDataSetNotifyEvent changed = [this](TDataSet *dataSet) { DataSetChanged(dataSet); };
        value->AfterOpen = changed;
        value->AfterClose = changed;
        value->AfterPost = changed;
        if (auto *sqlDataSet = dynamic_cast<TDLSQLDataSet *>(value)) {
            sqlDataSet->AfterScroll = changed;
            sqlDataSet->OnRecordCountChanged = changed;
        }
    }
    NotifyPropertyChanged(QStringLiteral("CurrentDataSet"));
    ScheduleEnableActions();
    // FAsync is used without a test, so this setter must not run after the destructor has reset
    // it. The destructor calls DetachCurrentDataSet itself for that reason's sake and skips the
    // notification as well.
    FAsync->DoLater(FUpdateRecordNumberStatus, TTaskOption::toIfNotQueued);
}

void TTallowinMainViewModel::DataSetChanged(TDataSet *)
{
    try {
        ScheduleEnableActions();
        FAsync->DoLater(FUpdateRecordNumberStatus, TTaskOption::toIfNotQueued);
    } catch (...) {
        // A dataset event must not fail because the status could not be queued.
    }
}

void TTallowinMainViewModel::SetCurrentExtension(QObject *value)
{
    if (SetContextField(FCurrentExtension, value, "CurrentExtension"))
        ScheduleEnableActions();
}

void TTallowinMainViewModel::SetSelectedViewModel(TViewModel *value)
{
    if (FSelectedViewModel.data() == value)
        return;
    FSelectedViewModel = value;
    NotifyPropertyChanged(QStringLiteral("SelectedViewModel"));
    // The texts are fetched once from the tab that has just been selected. For a tab of another
    // kind they are emptied, which turns off the Sql and Line terms, so commands cannot act on
    // text of a tab that is no longer shown.
    if (IsSQLTab(value)) {
        SetSQL(value->property("SQL").toString());
        SetSelectedSQL(value->property("SelectedSQL").toString());
        SetCurrentSQLLine(value->property("CurrentSQLLine").toString());
    } else {
        SetSQL(QString());
        SetSelectedSQL(QString());
        SetCurrentSQLLine(QString());
    }
    // The selected tab decides which of two commands owns the save shortcut, so this follows each
    // change of FSelectedViewModel.
    UpdateSaveShortcut();
    ScheduleEnableActions();
}

void TTallowinMainViewModel::SetSQL(const QString &value)
{
    if (FSQL == value)
        return;
    FSQL = value;
    NotifyPropertyChanged(QStringLiteral("SQL"));
    ScheduleEnableActions();
}

void TTallowinMainViewModel::SetSelectedSQL(const QString &value)
{
    if (FSelectedSQL == value)
        return;
    FSelectedSQL = value;
    NotifyPropertyChanged(QStringLiteral("SelectedSQL"));
    ScheduleEnableActions();
}

void TTallowinMainViewModel::SetCurrentSQLLine(const QString &value)
{
    if (FCurrentSQLLine == value)
        return;
    FCurrentSQLLine = value;
    NotifyPropertyChanged(QStringLiteral("CurrentSQLLine"));
    ScheduleEnableActions();
}

void TTallowinMainViewModel::SetActiveControl(QObject *value)
{
    if (SetContextField(FActiveControl, value, "ActiveControl"))
        ScheduleEnableActions();
}

void TTallowinMainViewModel::SetSelection(QObject *value)
{
    if (SetContextField(FSelection, value, "Selection"))
        ScheduleEnableActions();
}

void TTallowinMainViewModel::SetLastPopupTab(QObject *value)
{
    // EnableActions runs at once, not deferred, so the terms about the tab under the popup are
    // right when this returns.
    if (SetContextField(FLastPopupTab, value, "LastPopupTab"))
        EnableActions();
}

void TTallowinMainViewModel::SetIsGridEditing(bool value)
{
    if (FIsGridEditing == value)
        return;
    FIsGridEditing = value;
    NotifyPropertyChanged(QStringLiteral("IsGridEditing"));
    ScheduleEnableActions();
}

void TTallowinMainViewModel::SetDesignModified(bool value)
{
    if (FDesignModified == value)
        return;
    FDesignModified = value;
    NotifyPropertyChanged(QStringLiteral("DesignModified"));
    // The status text goes with the flag: pending design changes show the hint to apply them, and
    // clearing the flag puts "Ready" back. The flag also turns off the D term of the command
    // states.
    SetQueryStatus(value ? QStringLiteral("Modified - click apply to save changes.") : QStringLiteral("Ready"));
    ScheduleEnableActions();
}

void TTallowinMainViewModel::SetScript(const QString &value)
{
    if (FScript == value)
        return;
    FScript = value;
    NotifyPropertyChanged(QStringLiteral("Script"));
    // The states are applied at once. The ScriptReady term needs a script and a language that are
    // both more than blanks, so either setter can turn it on or off.
    EnableActions();
}

void TTallowinMainViewModel::SetScriptLanguage(const QString &value)
{
    if (FScriptLanguage == value)
        return;
    FScriptLanguage = value;
    NotifyPropertyChanged(QStringLiteral("ScriptLanguage"));
    EnableActions();
}

void TTallowinMainViewModel::SetCanSetEncryptionKey(bool value)
{
    if (FCanSetEncryptionKey == value)
        return;
    FCanSetEncryptionKey = value;
    NotifyPropertyChanged(QStringLiteral("CanSetEncryptionKey"));
    ScheduleEnableActions();
}

void TTallowinMainViewModel::SetSupportsEncryption(bool value)
{
    if (FSupportsEncryption == value)
        return;
    // No update of the commands is scheduled from here. EnableActions itself reaches this setter
    // through UpdateEncryptionSupport and goes on to apply the new value in the same pass.
    FSupportsEncryption = value;
    NotifyPropertyChanged(QStringLiteral("SupportsEncryption"));
}

void TTallowinMainViewModel::SetSupportsEncryptionV2(bool value)
{
    if (FSupportsEncryptionV2 == value)
        return;
    FSupportsEncryptionV2 = value;
    NotifyPropertyChanged(QStringLiteral("SupportsEncryptionV2"));
}

// --- settings mirrors ---------------------------------------------------------------------------

void TTallowinMainViewModel::SetSQLiteLibrary(const QString &value)
{
    // An unknown library ends the call before anything is stored or closed, so the open databases
    // and the loaded library stay as they were.
    if (value == FSQLiteLibrary || !SQLiteLibraryExists(value))
        return;
    FSQLiteLibrary = value;
    QString aliasName;
    QString itemName;
    // The names are taken before the databases close. Names are kept and not pointers, because
    // closing a database frees its model.
    FMetadataList->GetCurrentItemName(aliasName, itemName);
    // The tree selection comes back however the switch ends.
    const auto reselect = qScopeGuard([&]() { FMetadataList->SelectItem(aliasName, itemName); });
    // Both saves need to come before the close, while the list still holds the databases. The
    // close comes before the load, because SQLite connections belong to the library that opened
    // them.
    SaveAutoExtensions();
    SaveDatabaseCache();
    FMetadataList->CloseAllDatabases();
    TSQLite3Driver &driver = ProcessDriver();
    driver.sqlite3drv_load_library(value);
    // The key commands follow what the new library can do.
    UpdateEncryptionSupport();
    // SQLite applies auto-extensions when a connection is opened, so they are registered with the
    // new library before the databases come back.
    LoadAutoExtensions();
    ReopenDatabases();
    UpdateDriverDescription();
    ScheduleEnableActions();
}

void TTallowinMainViewModel::SetSortDatabases(bool value)
{
    // There is no test for an unchanged value: setting true again sorts again. Setting false
    // leaves the list in the order it has.
    FSortDatabases = value;
    if (value && FMetadataList)
        FMetadataList->AlphaSort();
}

void TTallowinMainViewModel::SetCellSelect(bool value)
{
    // Remembered before the field changes. The caption is set on each call, so a first call with
    // the default value still gives the command its text, while only a real change is announced.
    const bool changed = FCellSelect != value;
    FCellSelect = value;
    if (TQeltAction *action = FActions ? FActions->GetItemByName(QStringLiteral("acToggleCellSelect")) : nullptr)
        action->SetCaption(value ? QStringLiteral("Switch to Row Select Mode")
                                 : QStringLiteral("Switch to Cell Select Mode"));
    // The settings follow the toggle through the binding back to them.
    if (changed)
        NotifyPropertyChanged(QStringLiteral("CellSelect"));
}

void TTallowinMainViewModel::SetShowImages(bool value)
{
    FShowImages = value;
}

void TTallowinMainViewModel::SetDblClickOpensRecordEditor(bool value)
{
    FDblClickOpensRecordEditor = value;
}

void TTallowinMainViewModel::SetHorzAlignment(UITypes::TQeltHorzAlignment value)
{
    FHorzAlignment = value;
}

void TTallowinMainViewModel::SetVertAlignment(UITypes::TQeltVertAlignment value)
{
    FVertAlignment = value;
}

int TTallowinMainViewModel::MaxBlobSize() const
{
    // The qualification matters: the plain name would find this method and call itself. The limit
    // is not a field of this model but one value behind the free functions.
    return Tallowin::MaxBlobSize();
}

void TTallowinMainViewModel::SetMaxBlobSize(int value)
{
    Tallowin::SetMaxBlobSize(value);
}

int TTallowinMainViewModel::TabWidth() const
{
    // The width lives in TSQLBuilder as a static value and has no copy here, so a change made
    // elsewhere shows at once.
    return TSQLBuilder::IndentWidth();
}

void TTallowinMainViewModel::SetTabWidth(int value)
{
    TSQLBuilder::SetIndentWidth(value);
}

void TTallowinMainViewModel::SetStorageOption(const std::function<void(TSQLiteStorageSettings &)> &change)
{
    // Works on a copy of the whole record and stores it back, so an option setter changes its own
    // field and leaves the others: SetGuidType, for example, keeps the boolean texts.
    TSQLiteStorageSettings settings = StorageSettings();
    change(settings);
    SetStorageSettings(settings);
}

StorageTypes::TTimeType TTallowinMainViewModel::TimeType() const
{
    return StorageSettings().TimeType;
}

void TTallowinMainViewModel::SetTimeType(StorageTypes::TTimeType value)
{
    SetStorageOption([value](TSQLiteStorageSettings &settings) { settings.TimeType = value; });
}

StorageTypes::TNumTimeType TTallowinMainViewModel::NumTimeType() const
{
    return StorageSettings().NumTimeType;
}

void TTallowinMainViewModel::SetNumTimeType(StorageTypes::TNumTimeType value)
{
    SetStorageOption([value](TSQLiteStorageSettings &settings) { settings.NumTimeType = value; });
}

StorageTypes::TGuidType TTallowinMainViewModel::GuidType() const
{
    return StorageSettings().GuidType;
}

void TTallowinMainViewModel::SetGuidType(StorageTypes::TGuidType value)
{
    SetStorageOption([value](TSQLiteStorageSettings &settings) { settings.GuidType = value; });
}

QString TTallowinMainViewModel::BooleanTrueValues() const
{
    return StorageSettings().BooleanTrueValues;
}

void TTallowinMainViewModel::SetBooleanTrueValues(const QString &value)
{
    // Capturing by reference is enough, because SetStorageOption runs the closure before it
    // returns.
    SetStorageOption([&value](TSQLiteStorageSettings &settings) { settings.BooleanTrueValues = value; });
}

QString TTallowinMainViewModel::BooleanFalseValues() const
{
    return StorageSettings().BooleanFalseValues;
}

void TTallowinMainViewModel::SetBooleanFalseValues(const QString &value)
{
    SetStorageOption([&value](TSQLiteStorageSettings &settings) { settings.BooleanFalseValues = value; });
}

void TTallowinMainViewModel::RefreshDesignerChangeScript()
{
    // The tab list does not exist until step 10 of the constructor; an option set earlier has no
    // designer to update.
    if (!FViewModels)
        return;
    // The design tab is added if it is missing but not selected, so changing an option does not
    // move the user to it. The method is called by name, so it must stay known to the meta-object
    // system.
    if (TViewModel *design = FindOrCreateTab(TTallowinDesignViewModel::staticMetaObject))
        QMetaObject::invokeMethod(design, "RefreshChangeScript");
}

void TTallowinMainViewModel::SetCapitalization(SettingsTypes::TCapitalization value)
{
    FCapitalization = value;
    // Only cpLowerCase gives lower case; any other value gives upper case, for keywords and
    // functions alike.
    const TSQLCase sqlCase = value == SettingsTypes::TCapitalization::cpLowerCase ? TSQLCase::Lower : TSQLCase::Upper;
    TSQLBuilder::SetKeywordCase(sqlCase);
    TSQLBuilder::SetFunctionCase(sqlCase);
    RefreshDesignerChangeScript();
}

void TTallowinMainViewModel::SetQuoteChars(SettingsTypes::TQuoteChars value)
{
    FQuoteChars = value;
    // Two enumerations share the name TQuoteChars: the value from the settings is translated to
    // the one the quoting code uses. Anything but double quotes becomes brackets.
    SetIdentifierQuotePair(value == SettingsTypes::TQuoteChars::qcDoubleQuotes ? TQuoteChars::qcDoubleQuotes
                                                                               : TQuoteChars::qcBrackets);
    RefreshDesignerChangeScript();
}

void TTallowinMainViewModel::SetRestoreQuotingStyle(bool value)
{
    FRestoreQuotingStyle = value;
    RefreshDesignerChangeScript();
}

void TTallowinMainViewModel::SetTableRestructureMode(SettingsTypes::TTableRestructureMode value)
{
    FTableRestructureMode = value;
    RefreshDesignerChangeScript();
}

void TTallowinMainViewModel::SetTypeMappings(TDLTypeMappingsExt *value)
{
    // An equal list stops here, which spares refreshing every open database for nothing.
    if (!value || ObjectsEqual(value, FTypeMappings.get()))
        return;
    FTypeMappings->BeginUpdate();
    {
        // The inner scope ends the update before Sort runs, and the guard ends it even when Assign
        // throws, so the list cannot stay in its updating state.
        const auto endUpdate = qScopeGuard([this]() { FTypeMappings->EndUpdate(); });
        FTypeMappings->Assign(*value);
    }
    FTypeMappings->Sort();
    QString aliasName;
    QString itemName;
    FMetadataList->GetCurrentItemName(aliasName, itemName);
    {
        // The guard's scope closes before FOnTypeMappingsChanged is raised, so handlers find the
        // earlier selection back in place, and it is also restored when a refresh throws.
        const auto reselect = qScopeGuard([&]() { FMetadataList->SelectItem(aliasName, itemName); });
        for (int i = 0; i < FMetadataList->Count(); ++i) {
            TDLSQLiteMetadata *metadata = FMetadataList->Items(i);
            // Only a model with a database has mappings to fill, but each model is refreshed. The
            // mappings go first, so that the refresh already works with them.
            if (TDLSQLiteDatabase *database = metadata->Database())
                FTypeMappings->AssignTo(database->TypeMappings());
            metadata->Refresh();
        }
    }
    FOnTypeMappingsChanged(this);
}

void TTallowinMainViewModel::SetFileAssociations(TFileAssociationList *value)
{
    // The test against the own list keeps CopyFrom from reading the list it is writing. An equal
    // list is left alone too, so the desktop is not touched without a change.
    if (!value || value == FFileAssociations.get() || FFileAssociations->SameAs(*value))
        return;
    FFileAssociations->CopyFrom(*value);
    // The desktop follows the choice: extensions are associated or released at once.
    const TTallowinSettings *settings = ApplicationSettings();
    // Without settings the default extensions are passed as an empty list.
    FFileAssociations->Apply(settings ? settings->DefaultDBExtensions() : QStringList());
}

// --- published methods --------------------------------------------------------------------------

void TTallowinMainViewModel::MainViewAfterInitialization(QObject *)
{
    // Comes before the databases are reopened, because a connection picks up auto-extensions when
    // it opens. The SQL tabs are restored even when open databases are not remembered.
    LoadAutoExtensions();
    RestoreSQLTabs();
    if (TTallowinSettings *settings = ApplicationSettings(); settings && settings->RememberOpenDatabases())
        ReopenDatabases();
}

void TTallowinMainViewModel::MainViewAfterLoadSettings(QObject *)
{
    SetQueryStatus(QStringLiteral("Ready"));
    // The first argument is the program itself: for "app a.db b.db" the list passed on is "a.db",
    // "b.db".
    OpenCommandLineFiles(QCoreApplication::arguments().mid(1));
}

void TTallowinMainViewModel::ViewClose(QObject *)
{
    // The window's close event is still on the stack: the model goes once it has returned.
    deleteLater();
}

void TTallowinMainViewModel::ViewDestroy(QObject *) {}

void TTallowinMainViewModel::BeforeRepairDatabase(QObject *)
{
    // Kept in fields and not in locals, because AfterRepairDatabase needs them in a later event.
    // The two methods form a pair with the same order as a library switch: save, close, and after
    // the repair reload and reopen.
    FMetadataList->GetCurrentItemName(FSavedAliasName, FSavedItemName);
    SaveAutoExtensions();
    SaveDatabaseCache();
    FMetadataList->CloseAllDatabases();
}

void TTallowinMainViewModel::AfterRepairDatabase(QObject *)
{
    LoadAutoExtensions();
    ReopenDatabases();
    ScheduleEnableActions();
    // Last, because the saved item can only be selected once its database is open again.
    FMetadataList->SelectItem(FSavedAliasName, FSavedItemName);
}

void TTallowinMainViewModel::QueryStarted(QObject *)
{
    SaveOpenFiles(true);
}

void TTallowinMainViewModel::ScriptingBeforeExecute(QObject *)
{
    SaveOpenFiles(true);
}

void TTallowinMainViewModel::Execute(QObject *)
{
    FOnExecute(this);
}

void TTallowinMainViewModel::OpenRecentScript(QObject *, const QString &) {}

void TTallowinMainViewModel::DropFile(QObject *, const QString &) {}

void TTallowinMainViewModel::CopyObjects(QObject *, const QList<QObject *> &, QObject *, QObject *) {}

void TTallowinMainViewModel::EditorCancelChanges(QObject *) {}

void TTallowinMainViewModel::ShowCurrentObjectInDesigner(QObject *) {}

void TTallowinMainViewModel::GridDblClick(QObject *) {}

void TTallowinMainViewModel::TreePopupMenuPopup(QObject *)
{
    // Set before EnableActions, which reads it as the TreeMenu term.
    FTreePopupMenuVisible = true;
    // The popup shows at once: its commands must be right before it draws.
    EnableActions();
}

void TTallowinMainViewModel::TreePopupMenuCloseUp(QObject *)
{
    FTreePopupMenuVisible = false;
    // Deferred, so the states the popup showed still hold until the queued update runs.
    ScheduleEnableActions();
}

// --- command handlers ---------------------------------------------------------------------------

void TTallowinMainViewModel::acViewTreePanelExecute(QObject *)
{
    FOnViewTreePanel(this);
}

void TTallowinMainViewModel::acViewDatabaseTabExecute(QObject *)
{
    ShowTab(TTallowinDbPropertiesViewModel::staticMetaObject);
}

void TTallowinMainViewModel::acViewExtensionsTabExecute(QObject *)
{
    ShowTab(TTallowinExtensionsViewModel::staticMetaObject);
}

void TTallowinMainViewModel::acViewSchemaTabExecute(QObject *)
{
    ShowTab(TTallowinSchemaViewModel::staticMetaObject);
}

void TTallowinMainViewModel::acViewDataTabExecute(QObject *)
{
    ShowTab(FixedTabClass(TTallowinDataTabStandIn::staticMetaObject));
}

void TTallowinMainViewModel::acViewDDLTabExecute(QObject *)
{
    ShowTab(FixedTabClass(TTallowinDDLTabStandIn::staticMetaObject));
}

void TTallowinMainViewModel::acViewDesignTabExecute(QObject *)
{
    ShowTab(TTallowinDesignViewModel::staticMetaObject);
}

void TTallowinMainViewModel::acViewSQLBuilderTabExecute(QObject *)
{
    ShowTab(TTallowinQueryBuilderViewModel::staticMetaObject);
}

void TTallowinMainViewModel::acViewSQLTabExecute(QObject *)
{
    ShowTab(FixedTabClass(TTallowinSQLTabStandIn::staticMetaObject));
}

void TTallowinMainViewModel::acViewScriptingTabExecute(QObject *)
{
    ShowTab(TTallowinScriptingViewModel::staticMetaObject);
}

// The work of these lands with the database, object, tab, file, tool and grid commands.
void TTallowinMainViewModel::acDataTransferWizardExecute(QObject *) {}
void TTallowinMainViewModel::acImportJSONFileExecute(QObject *) {}
void TTallowinMainViewModel::acImportXMLFileExecute(QObject *) {}
void TTallowinMainViewModel::acImportHTMLFileExecute(QObject *) {}
void TTallowinMainViewModel::acImportODSFileExecute(QObject *) {}
void TTallowinMainViewModel::acExportToHTMLExecute(QObject *) {}
void TTallowinMainViewModel::acExportToXMLExecute(QObject *) {}
void TTallowinMainViewModel::acExportToExcelExecute(QObject *) {}
void TTallowinMainViewModel::acExportToODSExecute(QObject *) {}
void TTallowinMainViewModel::acExportToSQLExecute(QObject *) {}
void TTallowinMainViewModel::acNewTableExecute(QObject *) {}
void TTallowinMainViewModel::acNewViewExecute(QObject *) {}
void TTallowinMainViewModel::acNewVirtualTableExecute(QObject *) {}
void TTallowinMainViewModel::acRenameTableExecute(QObject *) {}
void TTallowinMainViewModel::acReindexTableExecute(QObject *) {}
void TTallowinMainViewModel::acConvertToStrictExecute(QObject *) {}
void TTallowinMainViewModel::acEmptyTableExecute(QObject *) {}
void TTallowinMainViewModel::acDeleteItemExecute(QObject *) {}
void TTallowinMainViewModel::acCopyItemExecute(QObject *) {}
void TTallowinMainViewModel::acPasteItemExecute(QObject *) {}
void TTallowinMainViewModel::acClearTextExecute(QObject *) {}
void TTallowinMainViewModel::acCutTextExecute(QObject *) {}
void TTallowinMainViewModel::acCopyTextExecute(QObject *) {}
void TTallowinMainViewModel::acPasteTextExecute(QObject *) {}
void TTallowinMainViewModel::acSelectAllTextExecute(QObject *) {}
void TTallowinMainViewModel::acDeleteTextExecute(QObject *) {}
void TTallowinMainViewModel::acRecordEditorExecute(QObject *) {}
void TTallowinMainViewModel::acTextEditorExecute(QObject *) {}
void TTallowinMainViewModel::acJsonEditorExecute(QObject *) {}
void TTallowinMainViewModel::acNumericEditorExecute(QObject *) {}
void TTallowinMainViewModel::acValueInspectorExecute(QObject *) {}
void TTallowinMainViewModel::acImageEditorExecute(QObject *) {}
void TTallowinMainViewModel::acHexEditorExecute(QObject *) {}
void TTallowinMainViewModel::acToggleCellSelectExecute(QObject *)
{
    // Goes through the setter, so the caption changes and the bound setting is told.
    SetCellSelect(!FCellSelect);
}
void TTallowinMainViewModel::acSetCellsToNullExecute(QObject *)
{
    // An invalid QVariant stands for NULL. The writer receives the current grid even when that is
    // null.
    if (const TCellsWriter &writer = CellsWriter())
        writer(FCurrentGrid, CurrentDatabase(), QVariant());
}
void TTallowinMainViewModel::acSelectColumnsExecute(QObject *) {}
void TTallowinMainViewModel::acGenerateRandomDataExecute(QObject *) {}
void TTallowinMainViewModel::acCloneRecordExecute(QObject *) {}
void TTallowinMainViewModel::acShowCustomFormatDialogExecute(QObject *) {}
void TTallowinMainViewModel::acPrintExecute(QObject *) {}
void TTallowinMainViewModel::acPreviewExecute(QObject *) {}
void TTallowinMainViewModel::acPrintSetupExecute(QObject *) {}
void TTallowinMainViewModel::acPageSetupExecute(QObject *) {}
void TTallowinMainViewModel::acBuildSQLExecute(QObject *) {}
void TTallowinMainViewModel::acBuildAndExecuteSQLExecute(QObject *) {}
void TTallowinMainViewModel::acStopQueryExecute(QObject *) {}
void TTallowinMainViewModel::acLoadIntoSQLBuilderExecute(QObject *) {}
void TTallowinMainViewModel::acSaveLayoutExecute(QObject *) {}
void TTallowinMainViewModel::acLoadLayoutExecute(QObject *) {}
void TTallowinMainViewModel::acNewScriptExecute(QObject *) {}
void TTallowinMainViewModel::acExecuteScriptExecute(QObject *) {}
void TTallowinMainViewModel::acOpenScriptExecute(QObject *) {}
void TTallowinMainViewModel::acSaveScriptExecute(QObject *) {}
void TTallowinMainViewModel::acSaveScriptAsExecute(QObject *) {}
void TTallowinMainViewModel::acDatabaseCompareExecute(QObject *) {}
void TTallowinMainViewModel::acIncreaseFontSizeExecute(QObject *) {}
void TTallowinMainViewModel::acDecreaseFontSizeExecute(QObject *) {}
void TTallowinMainViewModel::acHelpContentsExecute(QObject *) {}
void TTallowinMainViewModel::acSendFeedbackExecute(QObject *) {}
void TTallowinMainViewModel::acCheckForNewVersionExecute(QObject *) {}
void TTallowinMainViewModel::acGenerateSelectStatementToClipboardExecute(QObject *) {}
void TTallowinMainViewModel::acGenerateUpdateStatementToClipboardExecute(QObject *) {}
void TTallowinMainViewModel::acGenerateInsertStatementToClipboardExecute(QObject *) {}
void TTallowinMainViewModel::acGenerateDeleteStatementToClipboardExecute(QObject *) {}
void TTallowinMainViewModel::acHelpAboutExecute(QObject *)
{
    // Owns the view model while its view is being built, so it is freed if that step throws.
    std::unique_ptr<TViewModel> created;
    CreateViewModelWithView(TTallowinHelpAboutViewModel::staticMetaObject, created);
    // The about box frees its view model when it closes.
    auto *about = static_cast<TTallowinHelpAboutViewModel *>(created.release());
    about->Execute();
}

// --- tab operations -----------------------------------------------------------------------------

TViewModel *TTallowinMainViewModel::FindTab(const QMetaObject &viewModelClass) const
{
    for (int i = 0; i < FViewModels->Count(); ++i) {
        TViewModel *tab = FViewModels->Items(i);
        // A tab of a derived class matches too, and the first one in tab order wins.
        // FindOrCreateTab is stricter and wants the exact class.
        if (tab->metaObject()->inherits(&viewModelClass))
            return tab;
    }
    return nullptr;
}

TViewModel *TTallowinMainViewModel::AppendNewTab(const QMetaObject &viewModelClass)
{
    std::unique_ptr<QObject> object = CreateInstanceByRtti(viewModelClass);
    auto *tab = qobject_cast<TViewModel *>(object.get());
    // A class that is not a view model yields null, and the unique_ptr frees the object that was
    // made.
    if (!tab)
        return nullptr;
    // Let go only after the cast has succeeded; from here on the tab belongs to FViewModels.
    object.release();
    FViewModels->Add(tab);
    return tab;
}

TViewModel *TTallowinMainViewModel::CreateTab(const QMetaObject &viewModelClass)
{
    TViewModel *tab = AppendNewTab(viewModelClass);
    FViewModels->SetSelected(tab);
    return tab;
}

TViewModel *TTallowinMainViewModel::ShowTab(const QMetaObject &viewModelClass)
{
    TViewModel *tab = FindTab(viewModelClass);
    if (!tab)
        tab = CreateTab(viewModelClass);
    // Needed for a tab that was found; a new one has been selected by CreateTab already.
    FViewModels->SetSelected(tab);
    return tab;
}

TViewModel *TTallowinMainViewModel::FindOrCreateTab(const QMetaObject &viewModelClass)
{
    for (int i = 0; i < FViewModels->Count(); ++i) {
        TViewModel *tab = FViewModels->Items(i);
        // Compares the class itself, so a tab of a derived class does not count and a new one is
        // added.
        if (tab->metaObject() == &viewModelClass)
            return tab;
    }
    // Added but not selected, unlike in ShowTab.
    return AppendNewTab(viewModelClass);
}

// --- shared operations --------------------------------------------------------------------------

int TTallowinMainViewModel::CountAttachedDatabases(const TDLSQLiteDatabase &database)
{
    int count = 0;
    // The connection lists its schemas as "name=file".
    for (const QString &entry : database.GetDatabases()) {
        // Takes the part before the first "=", so one inside the file name does no harm. From
        // "main=/x.db", "temp=" and "aux=/y.db" only the last is counted, and the result is 1.
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        if (name.compare(QLatin1String("main"), Qt::CaseInsensitive) != 0 &&
            name.compare(QLatin1String("temp"), Qt::CaseInsensitive) != 0)
            ++count;
    }
    return count;
}

QString TTallowinMainViewModel::FirstTableNameOf(const QString &sql)
{
    const std::shared_ptr<ISQLiteParser> parser = TSQLiteParser::GetParser(sql);
    if (!parser)
        return QString();
    // Only the Name part is returned, so a schema in front of the table name is left out. SQL that
    // gets no parser gives an empty string.
    return SplitObjectName(parser->GetFirstTableName()).Name;
}

void TTallowinMainViewModel::ScheduleEnableActions()
{
    // One queued pass covers all changes made before it runs, so further requests are dropped
    // until EnableActions clears the flag. A null FAsync means the model is being destroyed.
    if (FAsyncEnableActionsPending || !FAsync)
        return;
    FAsyncEnableActionsPending = true;
    FAsync->DoLater(TThreadMethod(this, &TTallowinMainViewModel::EnableActions), TTaskOption::toIfNotQueued);
}

void TTallowinMainViewModel::EnableActions()
{
    // Has to come first: CommandStateTerms reads the database through FCurrentMetadata and would
    // follow a pointer to a freed model.
    EnsureValidMetadata();
    // Cleared before the states are worked out, so that a change made by a listener during this
    // pass can queue another one.
    FAsyncEnableActionsPending = false;
    ++FEnableActionsCount;
    TCommandStateTerms terms = CommandStateTerms();
    UpdateEncryptionSupport();
    // The snapshot was taken before UpdateEncryptionSupport asked the driver, so this term is
    // replaced by the fresh value. CanSetEncryptionKeyFor below depends on it.
    terms.SupportsEncryption = FSupportsEncryption;
    if (const bool canSetKey = CanSetEncryptionKeyFor(terms); canSetKey != FCanSetEncryptionKey) {
        // Written directly, because SetCanSetEncryptionKey would schedule another pass while this
        // one is about to apply the same terms.
        FCanSetEncryptionKey = canSetKey;
        NotifyPropertyChanged(QStringLiteral("CanSetEncryptionKey"));
    }
    ApplyCommandState(*FActions, terms, CommandsAwaitingHandlers());
}

// --- command table and state --------------------------------------------------------------------

void TTallowinMainViewModel::BuildActions()
{
    FillMainCommandTable(*FActions, [this](const QString &name) { return CommandHandler(name); });
}

void TTallowinMainViewModel::BuildMenus()
{
    BuildMainMenu(*FMenus[mkMain]);
    BuildToolbarMenu(*FMenus[mkToolbar]);
    BuildTreePopupMenu(*FMenus[mkTreePopup]);
    BuildMainDataPopupMenu(*FMenus[mkMainDataPopup]);
    BuildDataPopupMenu(*FMenus[mkDataPopup]);
    BuildSQLPopupMenu(*FMenus[mkSQLPopup]);
    BuildSQLTabPopupMenu(*FMenus[mkSQLTabPopup]);
    BuildLogTabPopupMenu(*FMenus[mkLogTabPopup]);
    BuildScriptingPopupMenu(*FMenus[mkScriptingPopup]);
    BuildScriptingOutputPopupMenu(*FMenus[mkScriptingOutputPopup]);
    BuildTextPopupMenu(*FMenus[mkTextPopup]);
    BuildExtensionPopupMenu(*FMenus[mkExtensionPopup]);
}

TNotifyEvent TTallowinMainViewModel::CommandHandler(const QString &commandName)
{
    // The menu's delete command runs the tree's.
    QString handlerName = commandName;
    // "_Menu" has five characters: "acDeleteItem_Menu" becomes "acDeleteItem", and its handler is
    // "acDeleteItemExecute(QObject*)".
    if (handlerName.endsWith(QLatin1String("_Menu")))
        handlerName.chop(5);
    // The text must be the normalized signature, without blanks, or indexOfMethod will not find
    // it.
    const QByteArray signature = (handlerName + QStringLiteral("Execute(QObject*)")).toLatin1();
    const int index = metaObject()->indexOfMethod(signature.constData());
    // Each command in the table needs a handler method that the meta-object system knows, even one
    // with an empty body. A misspelt name is caught here when the model is built, not when the
    // command is first used.
    TALLOWIN_ASSERT(index >= 0, return TNotifyEvent());
    const QMetaMethod method = metaObject()->method(index);
    // The lambda keeps its own copy of the method, so the lookup by name is done once per command.
    // With a direct connection the handler has finished when the event returns.
    return TNotifyEvent(this, signature, [this, method](QObject *sender) {
        method.invoke(this, Qt::DirectConnection, Q_ARG(QObject *, sender));
    });
}

namespace {

// Shadow and strict tables are kept apart from plain ones because only plain tables count as
// SelectedStrictable; elsewhere IsTableKind treats both alike.
enum class TObjectKind { None, Table, ShadowOrStrictTable, View, VirtualTable, Other };

TObjectKind KindOf(const QObject *item)
{
    if (const auto *table = qobject_cast<const TSQLiteTableInfo *>(item))
        return table->IsShadow() || table->Strict() ? TObjectKind::ShadowOrStrictTable : TObjectKind::Table;
    if (qobject_cast<const TSQLiteVirtualTableInfo *>(item))
        return TObjectKind::VirtualTable;
    if (qobject_cast<const TSQLiteViewInfo *>(item))
        return TObjectKind::View;
    // Separates an item of some other class from no item at all; neither counts as a table or as
    // deletable.
    return item ? TObjectKind::Other : TObjectKind::None;
}

bool IsTableKind(TObjectKind kind)
{
    return kind == TObjectKind::Table || kind == TObjectKind::ShadowOrStrictTable;
}

bool IsMemoryFile(const QString &fileName)
{
    return fileName.compare(QLatin1String(":memory:"), Qt::CaseInsensitive) == 0;
}

// Binary and graphic fields count as textual too, so for an ftBlob field both the Blob and the
// Textual term are true.
bool IsTextualType(FieldTypes::TFieldType type)
{
    using FieldTypes::TFieldType;
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
    case TFieldType::ftBlob:
    case TFieldType::ftMemo:
    case TFieldType::ftGraphic:
    case TFieldType::ftWideString:
    case TFieldType::ftWideMemo:
        return true;
    default:
        return false;
    }
}

} // namespace

// Takes a snapshot of the model without changing or announcing anything, which lets
// RefreshItemDescription use it as well. Facts held by the views come through the callbacks in
// FCommandStateSources; a callback that is not set is skipped, and the code falls back to a plain
// answer or leaves the term at its default.
TCommandStateTerms TTallowinMainViewModel::CommandStateTerms() const
{
    const TCommandStateSources &sources = FCommandStateSources;
    TCommandStateTerms t;
    t.D = !FDesignModified;

    const TDLSQLiteDatabase *database = FCurrentMetadata ? FCurrentMetadata->Database() : nullptr;
    t.Db = database != nullptr;
    t.AnyDb = FMetadataList && FMetadataList->Count() > 0;
    if (database) {
        t.Connected = database->Connected();
        t.Mem = IsMemoryFile(database->FileName());
        // ":memory:" gives Mem and "/data/a.db" gives FileBacked. An empty name gives neither, as
        // SQLite opens a temporary database for it.
        t.FileBacked = !database->FileName().isEmpty() && !t.Mem;
        // Transactions, savepoints and attached databases are asked of an open connection only;
        // otherwise the terms keep their defaults.
        if (t.Connected) {
            t.InTx = database->GetInTransaction();
            t.Sp = database->GetSavepointCount() > 0;
            t.Att = CountAttachedDatabases(*database) > 0;
        }
    }

    t.ExtSel = FCurrentExtension != nullptr;
    if (t.ExtSel) {
        // Without sources of their own the terms come from the Extensions tab's row.
        const auto *info = qobject_cast<const TSQLiteExtensionInfo *>(FCurrentExtension.data());
        // A callback, when set, decides alone. Without one the row must be a TSQLiteExtensionInfo,
        // and an object of another class counts as not automatic.
        t.ExtSelIsAuto = sources.IsAutoExtension ? sources.IsAutoExtension(FCurrentExtension) : info && info->Auto();
        t.ExtSelInProfile = sources.ExtensionInDatabaseProfile
                                ? sources.ExtensionInDatabaseProfile(FCurrentExtension)
                                : info && IsExtensionRemembered(info->FileName(), info->EntryPoint());
    }

    // Text made of blanks only counts as no selection, and without a database there is nothing to
    // run it on.
    t.Sql = t.Db && !FSelectedSQL.trimmed().isEmpty();
    t.Line = t.Db && !FCurrentSQLLine.trimmed().isEmpty();
    t.SqlTab = IsSQLTab(FSelectedViewModel.data());
    t.ScriptingTab = qobject_cast<TTallowinScriptingViewModel *>(FSelectedViewModel.data()) != nullptr;
    t.PopupTabIsSql = IsSQLTab(FLastPopupTab.data());
    if (t.PopupTabIsSql && FViewModels) {
        // Stops at the first SQL tab other than the one under the popup, since only its existence
        // matters.
        for (int i = 0; i < FViewModels->Count() && !t.OtherSqlTabExists; ++i) {
            TViewModel *tab = FViewModels->Items(i);
            t.OtherSqlTabExists = tab != FLastPopupTab.data() && IsSQLTab(tab);
        }
    }

    const QList<QObject *> selection = sources.Selection ? sources.Selection() : QList<QObject *>();
    t.SelectionExists = !selection.isEmpty();
    // Starts as false for an empty selection, so "all selected" does not become true merely
    // because nothing is selected.
    t.AllSelectedAreObjects = t.SelectionExists;
    for (const QObject *item : selection) {
        const TObjectKind kind = KindOf(item);
        const bool table = IsTableKind(kind);
        // For a plain table, a strict table, a virtual table and a view, SelectedTables is 2,
        // SelectedStrictable 1, SelectedTablesVt 3 and SelectedDeletable 4, and
        // AllSelectedAreObjects stays true. One more item of kind Other leaves the counts alone
        // but makes it false.
        t.SelectedTables += table ? 1 : 0;
        t.SelectedStrictable += kind == TObjectKind::Table ? 1 : 0;
        t.SelectedTablesVt += table || kind == TObjectKind::VirtualTable ? 1 : 0;
        const bool deletable = table || kind == TObjectKind::VirtualTable || kind == TObjectKind::View;
        t.SelectedDeletable += deletable ? 1 : 0;
        t.AllSelectedAreObjects = t.AllSelectedAreObjects && deletable;
    }
    // Without a callback the selection is taken to lie in one database.
    t.SameDb = !sources.SelectionInOneDatabase || sources.SelectionInOneDatabase();

    const TObjectKind currentKind = KindOf(FCurrentObject.data());
    t.CurTable = IsTableKind(currentKind) || currentKind == TObjectKind::VirtualTable;
    t.CurDeletable = t.CurTable || currentKind == TObjectKind::View;
    if (IsTableKind(currentKind))
        t.CurrentObjectKind = QStringLiteral("Table");
    else if (currentKind == TObjectKind::View)
        t.CurrentObjectKind = QStringLiteral("View");
    else if (currentKind == TObjectKind::VirtualTable)
        t.CurrentObjectKind = QStringLiteral("Virtual Table");
    // The name is set for any metadata item, even where the kind stays empty; readers must test
    // CurrentObjectKind to know whether it is a table, view or virtual table.
    if (const auto *item = qobject_cast<const TMetadataBaseItem *>(FCurrentObject.data()))
        t.CurrentObjectName = item->Name();

    if (FCurrentDataSet && FCurrentDataSet->Active()) {
        t.DsActive = true;
        // Either sign is enough, so a dataset that is not empty counts as having rows even when
        // RecordCount gives no positive number.
        t.DsRows = FCurrentDataSet->RecordCount() > 0 || !FCurrentDataSet->IsEmpty();
        t.DsEditable = FCurrentDataSet->CanModify();
        const TDataSetState state = FCurrentDataSet->State();
        t.DsEditing = state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
    }

    QObject *control = FActiveControl.data();
    QObject *grid = FCurrentGrid.data();
    // Each of these terms needs its object and its callback; the tests come before the call, so an
    // absent grid, control or callback gives false.
    t.Filter = grid && sources.IsFilterRowFocused && sources.IsFilterRowFocused(grid);
    t.GridEditing = FIsGridEditing;
    t.GridKeys = grid && control && sources.GridHandlesClipboardKeys && sources.GridHandlesClipboardKeys(grid, control);
    t.EditTarget = control && sources.HasEditTarget && sources.HasEditTarget(control);
    if (control && sources.FindTarget)
        t.FindTarget = sources.FindTarget(control);
    t.DataSearchHasText = sources.DataSearchHasText && sources.DataSearchHasText();
    t.TreeFocus = control && sources.IsTreeControl && sources.IsTreeControl(control);
    t.TreeMenu = FTreePopupMenuVisible;

    if (const TField *field = sources.CurrentField ? sources.CurrentField() : nullptr) {
        t.NotRecNo = !IsRecNoField(field);
        t.Blob = field->DataType() == FieldTypes::TFieldType::ftBlob ||
                 field->DataType() == FieldTypes::TFieldType::ftGraphic;
        t.Textual = IsTextualType(field->DataType());
        t.Numeric = sources.IsNumericField && sources.IsNumericField(field);
    }

    t.ScriptReady = !FScript.trimmed().isEmpty() && !FScriptLanguage.trimmed().isEmpty();
    t.ClipboardHasObjects = sources.ClipboardHasObjects && sources.ClipboardHasObjects();
    if (sources.DbProperties)
        t.DbProperties = sources.DbProperties();

    const TSQLite3Driver &driver = ProcessDriver();
    t.LibraryLoaded = driver.DriverLoaded();
    // The driver is asked about recovery only when a library is loaded.
    t.SupportsRecover = t.LibraryLoaded && driver.sqlite3drv_supports_recover();
    t.SupportsEncryption = FSupportsEncryption;
    const TTallowinSettings *settings = ApplicationSettings();
    // Only the fact that a key is set enters the terms, not the key itself.
    t.DefaultKeySet = settings && !settings->DefaultEncryptionKey().isEmpty();
    return t;
}

void TTallowinMainViewModel::EnsureValidMetadata()
{
    if (!FCurrentMetadata)
        return;
    // The model may be gone already: only a live one is asked for its database.
    if (IsValidObject(FCurrentMetadata, QString(), QString())) {
        const TDLSQLiteDatabase *database = FCurrentMetadata->Database();
        // A live model without a database is valid as well; it is dropped only when its database
        // pointer leads to an object that is gone.
        if (!database || IsValidObject(database, QString(), QString()))
            return;
    }
    // Announced without scheduling an update of the commands, because EnableActions is itself a
    // caller and goes on to compute the states.
    FCurrentMetadata = nullptr;
    NotifyPropertyChanged(QStringLiteral("CurrentMetadata"));
}

void TTallowinMainViewModel::UpdateSaveShortcut()
{
    if (!FActions)
        return;
    const bool sqlTab = IsSQLTab(FSelectedViewModel.data());
    const bool scriptingTab = qobject_cast<TTallowinScriptingViewModel *>(FSelectedViewModel.data()) != nullptr;
    // Both save commands use the same key, so the one whose kind of tab is selected gets it and
    // the other gets 0, which means none. On other tabs neither has it.
    if (TQeltAction *action = FActions->GetItemByName(QStringLiteral("acSaveSQLScript")))
        action->SetShortcut(sqlTab ? SaveShortcut() : 0);
    if (TQeltAction *action = FActions->GetItemByName(QStringLiteral("acSaveScript")))
        action->SetShortcut(scriptingTab ? SaveShortcut() : 0);
}

void TTallowinMainViewModel::UpdateEncryptionSupport()
{
    const TSQLite3Driver &driver = ProcessDriver();
    // With no library loaded both flags become false and the driver is not asked.
    const bool loaded = driver.DriverLoaded();
    SetSupportsEncryption(loaded && driver.sqlite3drv_supports_encryption());
    SetSupportsEncryptionV2(loaded && driver.sqlite3drv_supports_encryption_v2());
}

void TTallowinMainViewModel::RefreshDescriptions()
{
    // Order matters little to the texts, but both parts read the current context anew, so a run
    // queued before several changes shows the last of them.
    RefreshItemDescription();
    RefreshDatabaseDescription();
}

void TTallowinMainViewModel::RefreshItemDescription()
{
    const TCommandStateTerms terms = CommandStateTerms();
    // Only tables, views and virtual tables have a kind, and they give a text such as "Table:
    // Orders". For anything else the text is emptied, even when the item has a name.
    if (terms.CurrentObjectKind.isEmpty())
        SetItemDescription(QString());
    else
        SetItemDescription(Localize(terms.CurrentObjectKind) + QStringLiteral(": ") + terms.CurrentObjectName);
}

void TTallowinMainViewModel::RefreshDatabaseDescription()
{
    // This runs some time after the change that asked for it, and the model may have been freed
    // meanwhile, so the pointer is checked before it is used.
    EnsureValidMetadata();
    const TDLSQLiteDatabase *database = FCurrentMetadata ? FCurrentMetadata->Database() : nullptr;
    if (!database) {
        SetDatabaseDescription(Localize(QStringLiteral("No database")));
        SetFileDescription(QString());
        return;
    }
    QString description = Localize(QStringLiteral("Database")) + QStringLiteral(": ") + FCurrentMetadata->AliasName();
    // A closed connection is not asked, so its database shows no read-only mark. Only the main
    // schema is looked at, not attached ones.
    if (database->Connected() && database->GetDatabaseReadOnly(QStringLiteral("main")))
        description += Localize(QStringLiteral(" (read-only)"));
    SetDatabaseDescription(description);
    // An in-memory database has no file, so a placeholder is shown in place of ":memory:".
    const QString fileName = IsMemoryFile(database->FileName()) ? QStringLiteral("<none>") : database->FileName();
    SetFileDescription(Localize(QStringLiteral("File")) + QStringLiteral(": ") + fileName);
}

void TTallowinMainViewModel::UpdateRecordNumberStatus()
{
    const TTallowinSettings *settings = ApplicationSettings();
    const auto *dataSet = dynamic_cast<const TDLSQLDataSet *>(FCurrentDataSet);
    // The text is emptied unless an open TDLSQLDataSet is shown as a grid; a dataset of another
    // class casts to null and counts as none. Without settings the grid is assumed.
    if (!dataSet || !dataSet->Active() || (settings && settings->ShowResults() != UITypes::TShowResults::srGrid)) {
        SetRecordNumberStatus(QString());
        return;
    }
    // At record 5 with a known count of 120 the text is "Record 5 of 120". While the count is not
    // valid and the last record number is 50, it is "Record 5 of at least 50".
    if (dataSet->ValidRecordCount()) {
        SetRecordNumberStatus(QStringLiteral("Record %1 of %2").arg(dataSet->RecNo()).arg(dataSet->RecordCount()));
    } else {
        SetRecordNumberStatus(
            QStringLiteral("Record %1 of at least %2").arg(dataSet->RecNo()).arg(dataSet->LastRecNo()));
    }
}

void TTallowinMainViewModel::UpdateDriverDescription()
{
    const TSQLite3Driver &driver = ProcessDriver();
    // The driver is asked for its description only when a library is loaded, so callers run this
    // after the load and not before.
    const QString description = driver.DriverLoaded() ? driver.GetDescription() : QStringLiteral("<none>");
    SetDriverDescription(QStringLiteral("SQLite library") + QStringLiteral(": ") + description);
    // Logged on each call, even when the status text has not changed and its setter does nothing.
    TLogging::Log(QStringLiteral("SQLite library: ") + description);
}

} // namespace Tallowin
