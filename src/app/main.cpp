// The composition root: start-up in a fixed order, then the event loop, then shut-down.
// Static libraries drop self-registering globals, so every start-up step is an explicit
// call here, in the order the units depend on each other.

#include "foundation/DebugSwitches.h"
#include "foundation/QueueGuard.h"
#include "foundation/TFileLogger.h"
#include "foundation/TLogging.h"
#include "foundation/TQeltTaskPool.h"
#include "foundation/TallowinFolders.h"
#include "sql/TSQLiteHelperParser.h"
#include "sqlite/TSQLite3DriverHackExtensionDetail.h"
#include "sqlite/TSQLite3DriverList.h"
#include "ui/TEventSourceInfos.h"
#include "values/TDLTypeMappingsExt.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    using namespace Tallowin;
    QCoreApplication app(argc, argv);

    // Folders and the portable switch come first: everything below names files in them.
    InitializeTallowinFolders();
    // The level, this run's log file, the guard variables and the crash guard.
    InitializeDebugSwitches();
    ArmQueueGuard();
    // The facade and the file logger, which writes "Program started".
    InitializeFileLogger();

    // Registries: the type-mapping classes the settings file names, and the driver classes.
    // Creating the driver list also masks floating-point exceptions before any library loads.
    RegisterTypeMappingClasses();
    RegisterSQLiteDriverClasses(TSQLite3DriverList::Instance());
    // Text setters of the statement model parse through the helper parser from now on.
    RegisterSQLiteFragmentParser();
    // The action binder's adapters of the window and view events.
    RegisterWindowEventHandlers();
    // The task pool starts before anything can post work to it.
    TQeltTaskPool::Instance();

    TLogging::Log(QStringLiteral("dpr start"));

    TLogging::Log(QStringLiteral("Program stopping normally"));
    // The process ends at once: the log is on disk already (direct mode), and no shut-down
    // of the units runs after the main block.
    std::fflush(nullptr);
    std::_Exit(0);
}
