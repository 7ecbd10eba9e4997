#include "shell/TTallowinMainViewModel.h"

#include "datasets/TDLSQLDataSet.h"
#include "datasets/TSQLiteResultLoader.h"
#include "foundation/TLogging.h"
#include "foundation/TRtti.h"
#include "schema/TMetadataList.h"
#include "shell/SplashScreen.h"
#include "shell/TFileAssociation.h"
#include "shell/TMetadataListSettings.h"
#include "shell/TTabPlaceholders.h"
#include "shell/TTallowinSettings.h"
#include "shell/TVersion.h"
#include "sql/SQLQuoting.h"
#include "sql/TSQLBuilder.h"
#include "sql/TSQLiteParser.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TSQLite3DriverList.h"
#include "ui/TPropertyBinding.h"
#include "ui/TQeltAction.h"
#include "ui/TQeltActionList.h"
#include "ui/TQeltMenu.h"
#include "ui/TViewModelList.h"
#include "values/TDLTypeMappingsExt.h"

#include <QScopeGuard>

namespace Tallowin {

namespace {

TTallowinMainViewModel::TLibraryLister &LibraryLister()
{
    static TTallowinMainViewModel::TLibraryLister lister;
    return lister;
}

QStringList ListUsableLibraries()
{
    if (const TTallowinMainViewModel::TLibraryLister &lister = LibraryLister())
        return lister();
    QStringList names;
    TSQLite3DriverList::Instance().ListSQLiteLibraries(QString(), names);
    return names;
}

TSQLite3Driver &ProcessDriver()
{
    return *TSQLite3DriverList::Instance().SQLite3Driver();
}

} // namespace

TTallowinMainViewModel::TTallowinMainViewModel(QObject *parent) : TViewModel(parent)
{
    // 1. The auto-save closure and the deferred-call handle.
    FAutoSave = StoreBoolFunc([]() {
        try {
            SaveOpenFiles(true);
        } catch (...) {
            // An auto-save that fails is tried again at the next round.
        }
        return true;
    });
    FUpdateRecordNumberStatus = StoreProc([this]() { UpdateRecordNumberStatus(); });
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

    // 7. Commands and menus; the command table fills them.
    FActions = std::make_unique<TQeltActionList>();
    for (auto &menu : FMenus)
        menu = std::make_unique<TQeltMenu>();

    // 8. The current database and object follow the open-database list.
    FMetadataList->Notifier().AddObserver(this, &TTallowinMainViewModel::MetadataListChanged);
    SetCurrentMetadata(FMetadataList->CurrentMetadata());
    SetCurrentObject(FMetadataList->CurrentObject());

    // 10. The fixed tabs.
    FViewModels = std::make_unique<TViewModelList>();
    CreateFixedTabs();

    // 13. The settings' lists.
    if (TTallowinSettings *settings = ApplicationSettings()) {
        PropertyBinder().Add(settings, QStringLiteral("TypeMappings"), this, QStringLiteral("TypeMappings"));
        PropertyBinder().Add(settings, QStringLiteral("FileAssociations"), this, QStringLiteral("FileAssociations"));
    }

    // 18. Every five minutes the open files are saved.
    FAsync->DoEvery(FAutoSave, 300000);
}

TTallowinMainViewModel::~TTallowinMainViewModel()
{
    // 1. No deferred or repeating callback of this model runs from here on.
    FAsync->SetActive(false);
    FAsync.reset();
    // Nothing freed below may reach a setter of this half-destroyed model through a binding.
    PropertyBinder().RemoveBindingsForObject(this);

    // 5. The caches of the open databases.
    if (TTallowinSettings *settings = ApplicationSettings(); settings && settings->RememberOpenDatabases())
        SaveDatabaseCache();
    SaveAutoExtensions();

    // 6. The current dataset, field and grid.
    DetachCurrentDataSet();
    FCurrentGrid = nullptr;

    // 7. In this order.
    FMetadataList->Notifier().RemoveObserver(this, &TTallowinMainViewModel::MetadataListChanged);
    FMetadataList.reset();
    FActions.reset();
    for (auto &menu : FMenus)
        menu.reset();
    FViewModels.reset();
    FTypeMappings.reset();
    FFileAssociations.reset();
}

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
    SetSupportsEncryption(driver.DriverLoaded() && driver.sqlite3drv_supports_encryption());
    SetSupportsEncryptionV2(driver.DriverLoaded() && driver.sqlite3drv_supports_encryption_v2());
    FSQLiteLibrary = library;
    UpdateDriverDescription();
}

void TTallowinMainViewModel::CreateFixedTabs()
{
    for (const QMetaObject *classRef :
         {&TTallowinDbPropertiesViewModel::staticMetaObject, &TTallowinExtensionsViewModel::staticMetaObject,
          &TTallowinSchemaViewModel::staticMetaObject, &TTallowinDataViewModel::staticMetaObject,
          &TTallowinDDLViewModel::staticMetaObject, &TTallowinDesignViewModel::staticMetaObject,
          &TTallowinQueryBuilderViewModel::staticMetaObject, &TTallowinERDiagramViewModel::staticMetaObject,
          &TTallowinSQLViewModel::staticMetaObject, &TTallowinScriptingViewModel::staticMetaObject})
        AppendNewTab(*classRef);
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

void TTallowinMainViewModel::SetLibraryLister(TLibraryLister lister)
{
    LibraryLister() = std::move(lister);
}

void TTallowinMainViewModel::MetadataListChanged(QObject *, const QString &propertyName)
{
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
    NotifyPropertyChanged(QStringLiteral("CurrentMetadata"));
    ScheduleEnableActions();
}

void TTallowinMainViewModel::SetCurrentObject(QObject *value)
{
    if (SetContextField(FCurrentObject, value, "CurrentObject"))
        ScheduleEnableActions();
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
    SetCurrentDataSet(qobject_cast<TDataSet *>(value));
}

void TTallowinMainViewModel::DetachCurrentDataSet()
{
    if (!FCurrentDataSet)
        return;
    QObject::disconnect(FCurrentDataSetDestroyed);
    FCurrentDataSet->AfterOpen = nullptr;
    FCurrentDataSet->AfterClose = nullptr;
    FCurrentDataSet->AfterPost = nullptr;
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
    DetachCurrentDataSet();
    FCurrentDataSet = value;
    if (value) {
        // A freed dataset is forgotten without an announcement or handler detaching.
        FCurrentDataSetDestroyed = connect(value, &QObject::destroyed, this, [this]() { FCurrentDataSet = nullptr; });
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
    if (auto *sqlTab = qobject_cast<TTallowinSQLViewModel *>(value)) {
        SetSQL(sqlTab->SQL());
        SetSelectedSQL(sqlTab->SelectedSQL());
        SetCurrentSQLLine(sqlTab->CurrentSQLLine());
    } else {
        SetSQL(QString());
        SetSelectedSQL(QString());
        SetCurrentSQLLine(QString());
    }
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

void TTallowinMainViewModel::SetLastPopupTab(QObject *value)
{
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
    SetQueryStatus(value ? QStringLiteral("Modified - click apply to save changes.") : QStringLiteral("Ready"));
    ScheduleEnableActions();
}

void TTallowinMainViewModel::SetScript(const QString &value)
{
    if (FScript == value)
        return;
    FScript = value;
    NotifyPropertyChanged(QStringLiteral("Script"));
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
    if (value == FSQLiteLibrary || !SQLiteLibraryExists(value))
        return;
    FSQLiteLibrary = value;
    QString aliasName;
    QString itemName;
    FMetadataList->GetCurrentItemName(aliasName, itemName);
    // The tree selection comes back however the switch ends.
    const auto reselect = qScopeGuard([&]() { FMetadataList->SelectItem(aliasName, itemName); });
    SaveAutoExtensions();
    SaveDatabaseCache();
    FMetadataList->CloseAllDatabases();
    TSQLite3Driver &driver = ProcessDriver();
    driver.sqlite3drv_load_library(value);
    // The key commands follow what the new library can do.
    SetSupportsEncryption(driver.DriverLoaded() && driver.sqlite3drv_supports_encryption());
    SetSupportsEncryptionV2(driver.DriverLoaded() && driver.sqlite3drv_supports_encryption_v2());
    LoadAutoExtensions();
    ReopenDatabases();
    UpdateDriverDescription();
    ScheduleEnableActions();
}

void TTallowinMainViewModel::SetSortDatabases(bool value)
{
    FSortDatabases = value;
    if (value && FMetadataList)
        FMetadataList->AlphaSort();
}

void TTallowinMainViewModel::SetCellSelect(bool value)
{
    FCellSelect = value;
    if (TQeltAction *action = FActions ? FActions->GetItemByName(QStringLiteral("acToggleCellSelect")) : nullptr)
        action->SetCaption(value ? QStringLiteral("Switch to Row Select Mode")
                                 : QStringLiteral("Switch to Cell Select Mode"));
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
    return Tallowin::MaxBlobSize();
}

void TTallowinMainViewModel::SetMaxBlobSize(int value)
{
    Tallowin::SetMaxBlobSize(value);
}

int TTallowinMainViewModel::TabWidth() const
{
    return TSQLBuilder::IndentWidth();
}

void TTallowinMainViewModel::SetTabWidth(int value)
{
    TSQLBuilder::SetIndentWidth(value);
}

void TTallowinMainViewModel::SetStorageOption(const std::function<void(TSQLiteStorageSettings &)> &change)
{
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
    if (!FViewModels)
        return;
    if (TViewModel *design = FindOrCreateTab(TTallowinDesignViewModel::staticMetaObject))
        QMetaObject::invokeMethod(design, "RefreshChangeScript");
}

void TTallowinMainViewModel::SetCapitalization(SettingsTypes::TCapitalization value)
{
    FCapitalization = value;
    const TSQLCase sqlCase = value == SettingsTypes::TCapitalization::cpLowerCase ? TSQLCase::Lower : TSQLCase::Upper;
    TSQLBuilder::SetKeywordCase(sqlCase);
    TSQLBuilder::SetFunctionCase(sqlCase);
    RefreshDesignerChangeScript();
}

void TTallowinMainViewModel::SetQuoteChars(SettingsTypes::TQuoteChars value)
{
    FQuoteChars = value;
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
    if (!value || ObjectsEqual(value, FTypeMappings.get()))
        return;
    FTypeMappings->BeginUpdate();
    {
        const auto endUpdate = qScopeGuard([this]() { FTypeMappings->EndUpdate(); });
        FTypeMappings->Assign(*value);
    }
    FTypeMappings->Sort();
    QString aliasName;
    QString itemName;
    FMetadataList->GetCurrentItemName(aliasName, itemName);
    {
        const auto reselect = qScopeGuard([&]() { FMetadataList->SelectItem(aliasName, itemName); });
        for (int i = 0; i < FMetadataList->Count(); ++i) {
            TDLSQLiteMetadata *metadata = FMetadataList->Items(i);
            if (TDLSQLiteDatabase *database = metadata->Database())
                FTypeMappings->AssignTo(database->TypeMappings());
            metadata->Refresh();
        }
    }
    FOnTypeMappingsChanged(this);
}

void TTallowinMainViewModel::SetFileAssociations(TFileAssociationList *value)
{
    if (!value || value == FFileAssociations.get())
        return;
    FFileAssociations->CopyFrom(*value);
}

// --- published methods --------------------------------------------------------------------------

void TTallowinMainViewModel::MainViewAfterInitialization(QObject *)
{
    LoadAutoExtensions();
    RestoreSQLTabs();
    if (TTallowinSettings *settings = ApplicationSettings(); settings && settings->RememberOpenDatabases())
        ReopenDatabases();
}

void TTallowinMainViewModel::MainViewAfterLoadSettings(QObject *)
{
    SetQueryStatus(QStringLiteral("Ready"));
}

void TTallowinMainViewModel::ViewClose(QObject *)
{
    // The window's close event is still on the stack: the model goes once it has returned.
    deleteLater();
}

void TTallowinMainViewModel::ViewDestroy(QObject *) {}

void TTallowinMainViewModel::ViewCloseQuery(QObject *, bool &) {}

void TTallowinMainViewModel::BeforeRepairDatabase(QObject *)
{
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

void TTallowinMainViewModel::AfterExecuteSQL(QObject *, const QString &) {}

void TTallowinMainViewModel::NewSQLTabWithSQL(QObject *, const QString &) {}

void TTallowinMainViewModel::Execute(QObject *)
{
    FOnExecute(this);
}

void TTallowinMainViewModel::OpenRecentDatabase(QObject *, const QString &) {}

void TTallowinMainViewModel::OpenRecentSQLScript(QObject *, const QString &) {}

void TTallowinMainViewModel::OpenRecentScript(QObject *, const QString &) {}

void TTallowinMainViewModel::DropFile(QObject *, const QString &) {}

void TTallowinMainViewModel::CopyObjects(QObject *, const QList<QObject *> &, QObject *, QObject *) {}

void TTallowinMainViewModel::EditorCancelChanges(QObject *) {}

void TTallowinMainViewModel::ShowCurrentObjectInDesigner(QObject *) {}

void TTallowinMainViewModel::GridDblClick(QObject *) {}

void TTallowinMainViewModel::TreePopupMenuPopup(QObject *)
{
    FTreePopupMenuVisible = true;
    ScheduleEnableActions();
}

void TTallowinMainViewModel::TreePopupMenuCloseUp(QObject *)
{
    FTreePopupMenuVisible = false;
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
    ShowTab(TTallowinDataViewModel::staticMetaObject);
}

void TTallowinMainViewModel::acViewDDLTabExecute(QObject *)
{
    ShowTab(TTallowinDDLViewModel::staticMetaObject);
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
    ShowTab(TTallowinSQLViewModel::staticMetaObject);
}

void TTallowinMainViewModel::acViewScriptingTabExecute(QObject *)
{
    ShowTab(TTallowinScriptingViewModel::staticMetaObject);
}

// --- tab operations -----------------------------------------------------------------------------

TViewModel *TTallowinMainViewModel::FindTab(const QMetaObject &viewModelClass) const
{
    for (int i = 0; i < FViewModels->Count(); ++i) {
        TViewModel *tab = FViewModels->Items(i);
        if (tab->metaObject()->inherits(&viewModelClass))
            return tab;
    }
    return nullptr;
}

TViewModel *TTallowinMainViewModel::AppendNewTab(const QMetaObject &viewModelClass)
{
    std::unique_ptr<QObject> object = CreateInstanceByRtti(viewModelClass);
    auto *tab = qobject_cast<TViewModel *>(object.get());
    if (!tab)
        return nullptr;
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
    FViewModels->SetSelected(tab);
    return tab;
}

TViewModel *TTallowinMainViewModel::FindOrCreateTab(const QMetaObject &viewModelClass)
{
    for (int i = 0; i < FViewModels->Count(); ++i) {
        TViewModel *tab = FViewModels->Items(i);
        if (tab->metaObject() == &viewModelClass)
            return tab;
    }
    return AppendNewTab(viewModelClass);
}

// --- shared operations --------------------------------------------------------------------------

int TTallowinMainViewModel::CountAttachedDatabases(const TDLSQLiteDatabase &database)
{
    int count = 0;
    // The connection lists its schemas as "name=file".
    for (const QString &entry : database.GetDatabases()) {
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
    return SplitObjectName(parser->GetFirstTableName()).Name;
}

void TTallowinMainViewModel::ScheduleEnableActions()
{
    if (FAsyncEnableActionsPending || !FAsync)
        return;
    FAsyncEnableActionsPending = true;
    FAsync->DoLater(TThreadMethod(this, &TTallowinMainViewModel::EnableActions), TTaskOption::toIfNotQueued);
}

void TTallowinMainViewModel::EnableActions()
{
    FAsyncEnableActionsPending = false;
    ++FEnableActionsCount;
}

void TTallowinMainViewModel::UpdateRecordNumberStatus()
{
    const TTallowinSettings *settings = ApplicationSettings();
    const auto *dataSet = dynamic_cast<const TDLSQLDataSet *>(FCurrentDataSet);
    if (!dataSet || !dataSet->Active() || (settings && settings->ShowResults() != UITypes::TShowResults::srGrid)) {
        SetRecordNumberStatus(QString());
        return;
    }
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
    const QString description = driver.DriverLoaded() ? driver.GetDescription() : QStringLiteral("<none>");
    SetDriverDescription(QStringLiteral("SQLite library") + QStringLiteral(": ") + description);
    TLogging::Log(QStringLiteral("SQLite library: ") + description);
}

// The bodies of these come with the database, tab and file commands.
void TTallowinMainViewModel::LoadAutoExtensions() {}
void TTallowinMainViewModel::ReopenDatabases() {}
void TTallowinMainViewModel::SaveDatabaseCache() {}
void TTallowinMainViewModel::SaveAutoExtensions() {}
void TTallowinMainViewModel::RestoreSQLTabs() {}
void TTallowinMainViewModel::SaveOpenFiles(bool) {}

} // namespace Tallowin
