// The composition root: start-up in a fixed order, then the event loop, then shut-down.
// Static libraries drop self-registering globals, so every start-up step is an explicit
// call here, in the order the units depend on each other.

#include "foundation/DebugSwitches.h"
#include "foundation/DiagnosticsPurge.h"
#include "foundation/ECustomException.h"
#include "foundation/HeapProbe.h"
#include "foundation/QueueGuard.h"
#include "foundation/TAppFolders.h"
#include "foundation/TFileLogger.h"
#include "foundation/TLogging.h"
#include "foundation/TProfiler.h"
#include "foundation/TQeltTaskPool.h"
#include "foundation/TRtti.h"
#include "foundation/TallowinFolders.h"
#include "foundation/Watchdog.h"
#include "schema/SchemaRegistration.h"
#include "schema/TMetadataList.h"
#include "shell/SettingsPersistence.h"
#include "shell/TColumnsCache.h"
#include "shell/TDbCache.h"
#include "shell/TExtensionProfiles.h"
#include "shell/TFileAssociation.h"
#include "shell/TTallowinSettings.h"
#include "sql/TSQLiteHelperParser.h"
#include "sqlite/TSQLite3DriverHackExtensionDetail.h"
#include "sqlite/TSQLite3DriverList.h"
#include "sqlite/TSQLiteExtension.h"
#include "ui/IMessageDialog.h"
#include "ui/TEventSourceInfos.h"
#include "ui/views/OverrideBusyCursor.h"
#include "ui/views/TMessageBoxDialog.h"
#include "ui/views/TOpenDialogVcl.h"
#include "ui/views/TOptionDialogVcl.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TUxGuide.h"
#include "values/TDLTypeMappingsExt.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    using namespace Tallowin;
    QApplication app(argc, argv);

    // Folders and the portable switch come first: everything below names files in them.
    InitializeTallowinFolders();
    // The level, this run's log file, the guard variables and the crash guard.
    InitializeDebugSwitches();
    InitializeHeapProbe();
    ArmQueueGuard();
    // The facade and the file logger, which writes "Program started".
    InitializeFileLogger();
    InitializeProfiler();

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
    // The layout cache is served by the open-database list once one exists.
    RegisterLayoutCacheService();
    // The action binder's adapters of the window and view events.
    RegisterWindowEventHandlers();
    // The task pool starts before anything can post work to it.
    TQeltTaskPool::Instance();

    TLogging::Log(QStringLiteral("dpr start"));
    TidyDiagnosticsFolder();
    StartWatchdog(GetProgramFolder());
    if (!qEnvironmentVariableIsEmpty("QELT_HEAP_PROBE_SELFTEST")) {
        RunHeapProbeSelfTest();
    }

    // The window framework's services: layout metrics, the system colours of the palette and the
    // hourglass of long work.
    RegisterUxGuide();
    InstallSystemColorResolver();
    InstallOverrideBusyCursor();
    RegisterOpenDialogService();
    RegisterOptionDialogService();

    // The settings: created, offered under their interfaces and read (asking about an earlier
    // version's settings through the message box); then the theme of this run.
    SetMessageDialog(std::make_shared<TMessageBoxDialog>());
    InitializeSettings();
    ApplicationSettings()->ApplyThemeAtStartup();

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
    // The process ends at once: the log is on disk already (direct mode), and no shut-down
    // of the units runs after the main block.
    std::fflush(nullptr);
    std::_Exit(0);
}
