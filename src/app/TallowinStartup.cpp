#include "app/TallowinStartup.h"

#include "app/TImageToolsPictureFormats.h"
#include "browsing/SchemaTreeRegistration.h"
#include "browsing/TTreeViewAdapterSQLiteMetadata.h"
#include "foundation/DebugSwitches.h"
#include "foundation/DiagnosticsPurge.h"
#include "foundation/ECustomException.h"
#include "foundation/HeapProbe.h"
#include "foundation/QueueGuard.h"
#include "foundation/StackTrace.h"
#include "foundation/TFileLogger.h"
#include "foundation/TLogging.h"
#include "foundation/TProfiler.h"
#include "foundation/TQeltTaskPool.h"
#include "foundation/TRtti.h"
#include "foundation/TallowinFolders.h"
#include "foundation/Watchdog.h"
#include "platform/charset/TUchardetEncodingDetector.h"
#include "platform/crashreport/TCrashReport.h"
#include "schema/SchemaRegistration.h"
#include "schema/TMetadataList.h"
#include "scripting/ScriptEngines.h"
#include "shell/SettingsPersistence.h"
#include "shell/SplashScreen.h"
#include "shell/TColumnsCache.h"
#include "shell/TDbCache.h"
#include "shell/TExtensionProfiles.h"
#include "shell/TFileAssociation.h"
#include "shell/TFileAssociationViewModel.h"
#include "shell/TTabPlaceholders.h"
#include "shell/TTallowinMainViewModel.h"
#include "shell/TTallowinSettings.h"
#include "shell/TTypeMappingViewModel.h"
#include "sql/TSQLiteHelperParser.h"
#include "sqlite/TSQLite3DriverHackExtensionDetail.h"
#include "sqlite/TSQLite3DriverList.h"
#include "sqlite/TSQLiteExtension.h"
#include "transfer/DataMigrationRegistration.h"
#include "transfer/views/GridClipboard.h"
#include "ui/FileTypeUtils.h"
#include "ui/IMessageDialog.h"
#include "ui/TEventSourceInfos.h"
#include "ui/TPropertyBinding.h"
#include "ui/views/OverrideBusyCursor.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TEditTargetsVcl.h"
#include "ui/views/TFindTargetsVcl.h"
#include "ui/views/TMessageBoxDialog.h"
#include "ui/views/TOpenDialogVcl.h"
#include "ui/views/TOptionDialogVcl.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TUxGuide.h"
#include "ui/views/TfrmFieldMapping.h"
#include "ui/views/TfrmGenericTextInput.h"
#include "ui/views/TfrmPasswordInput.h"
#include "values/TDLTypeMappingsExt.h"
#include "values/TFormatSettings.h"

#include <QApplication>
#include <QLocale>
#include <QPointer>
#include <QWidget>

namespace Tallowin {

namespace {

// Step 1: the unit initializations, in the order the units depend on each other.
void InitializeUnits(const TRegisterViews &registerViews)
{
    // Folders and the portable switch come first: everything below names files in them.
    InitializeTallowinFolders();
    // The level, this run's log file, the guard variables and the crash guard.
    InitializeDebugSwitches();
    InitializeHeapProbe();
    ArmQueueGuard();
    // The facade and the file logger, which writes "Program started".
    InitializeFileLogger();
    InitializeProfiler();

    // Text files without a byte-order mark are read in the encoding the detector guesses.
    RegisterUchardetEncodingDetector();
    // Registries: the type-mapping classes the settings file names, and the driver classes.
    // Creating the driver list also masks floating-point exceptions before any library loads.
    RegisterTypeMappingClasses();
    for (const QMetaObject *classRef :
         {&TSQLiteExtension::staticMetaObject, &TFileAssociation::staticMetaObject, &TDbCacheItem::staticMetaObject,
          &TDbItem::staticMetaObject, &TColumnsCacheItem::staticMetaObject, &TExtensionProfile::staticMetaObject})
        RegisterPersistentClass(*classRef);
    RegisterSQLiteDriverClasses(TSQLite3DriverList::Instance());
    // Text setters of the statement model parse through the helper parser from now on.
    RegisterSQLiteFragmentParser();
    // The identifier type, its property comparer and the schema classes found by name.
    RegisterSchemaClasses();
    // The data migration services, looked up by their source and destination classes.
    RegisterDataMigrationServices();
    // The layout cache is served by the open-database list once one exists.
    RegisterLayoutCacheService();
    // The action binder's adapters of the window and view events.
    RegisterWindowEventHandlers();
    // The script engines, one per language, in the order of the Scripting tab's language box.
    RegisterScriptEngines();
    // The task pool starts before anything can post work to it.
    TQeltTaskPool::Instance();
    // Stack traces of exceptions made for them (the SQL log's failed preparations).
    InstallStackTraceProvider();

    // The window framework's services: layout metrics, the system colours of the palette and the
    // hourglass of long work.
    RegisterUxGuide();
    InstallSystemColorResolver();
    InstallOverrideBusyCursor();
    RegisterOpenDialogService();
    RegisterOptionDialogService();
    // The Edit commands' targets (code editors, memos, rich edits and text edits), then the Find
    // commands' (code memos and rich edits).
    RegisterEditTargets();
    RegisterFindTargets();
    // The exporters recognise the pictures they embed through the image tools.
    RegisterPictureFormats();
    // The grids copy and paste rows in the row formats of the transfer subsystem.
    RegisterGridClipboard();
    RegisterMapFieldsService();
    // The prompts of the database commands.
    TTallowinMainViewModel::TDatabasePrompts prompts;
    prompts.Password = &InputPassword;
    prompts.AliasPassword = &InputAliasPassword;
    prompts.TextInput = &ShowGenericTextInput;
    TTallowinMainViewModel::SetDefaultDatabasePrompts(std::move(prompts));
    // The Options dialog's row models of the type mappings and the file associations.
    RegisterTypeMappingViewModel();
    RegisterFileAssociationViewModel();
    // The schema tree of the main window, whose busy poll rests while the window is minimized.
    RegisterSchemaTree();
    TTreeViewAdapterSQLiteMetadata::SetMinimizedQuery([] {
        const QWidget *form = ApplicationMainForm();
        return form && form->isMinimized();
    });
    // Dropped and opened files count as databases also by the extensions associated with us.
    SetAssociatedExtensionsSource(
        [] { return GetAssociatedExtensions(DatabaseProgId(), QCoreApplication::applicationFilePath()); });
    // The settings: created, offered under their interfaces and read (asking about an earlier
    // version's settings through the message box).
    SetMessageDialog(std::make_shared<TMessageBoxDialog>());
    InitializeSettings();

    // The view factories: the window and tab views, then empty ones for the tabs still waiting
    // for their own.
    if (registerViews)
        registerViews();
    RegisterPlaceholderTabViews();
}

} // namespace

int RunTallowin(const TRegisterViews &registerViews)
{
    InitializeUnits(registerViews);

    TLogging::Log(QStringLiteral("dpr start"));
    // The process error mode of the original platform (no critical-error boxes from the system)
    // has no counterpart here: the system never shows such boxes for a process.
    // The crash reports: shown in the detail box, written next to this run's log only when
    // asked, without the command line.
    TCrashReportSettings crashSettings;
    crashSettings.ShowSetting = TCrashShowSetting::ssDetailBox;
    crashSettings.ReportFile = BugReportFileName(GetLogFileName());
    crashSettings.AutoSave = false;
    crashSettings.IncludeCommandLine = false;
    SetCrashReportSettings(crashSettings);
    TidyDiagnosticsFolder();
    StartWatchdog(GetProgramFolder());
    if (!qEnvironmentVariableIsEmpty("QELT_HEAP_PROBE_SELFTEST"))
        RunHeapProbeSelfTest();

    SelectLanguage();
    ApplicationSettings()->ApplyThemeAtStartup();
    // The user's regional notation, before anything formats a value for display.
    SetUserFormatSettings(TFormatSettings::FromLocale(QLocale::system()));

    ShowSplashScreen();
    std::unique_ptr<TViewModel> created;
    QObject *view = CreateViewModelWithView(TTallowinMainViewModel::staticMetaObject, created);
    // The model frees itself when its window closes (ViewClose); until then the window owns
    // nothing of it, and the process may end without freeing it.
    [[maybe_unused]] const QPointer<TViewModel> mainViewModel = created.release();
    if (auto *mainForm = qobject_cast<QWidget *>(view))
        mainForm->show();

    TLogging::Log(QStringLiteral("before Application.Run"));
    QApplication::exec();
    // A view model freed on closing is gone before the way out starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TLogging::Log(QStringLiteral("Program stopping normally"));

    // The profiler's report is written here because no shut-down runs after the main block.
    try {
        FinalizeProfiler();
    } catch (const ECustomException &) {
        // A report that cannot be saved must not change the exit code.
    }
    try {
        SaveSettings();
    } catch (...) {
        // A failure to save at exit is ignored: the next run starts from the file as it was.
    }
    return 0;
}

} // namespace Tallowin
