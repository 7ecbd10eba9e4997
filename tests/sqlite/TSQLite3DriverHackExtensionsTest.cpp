/*
 * Checks how a driver manages auto-extensions, the entry points that the SQLite engine runs on
 * each new connection. Loading an engine library captures its API table, registering a file and
 * entry point adds to the list, and suspend, resume and reset decide whether the list is in force.
 * Results are read from a query on a fresh connection, from the AutoExtensionsChanged signal, and
 * from log lines in a logger that the tests share. Reloading the engine clears the list, and
 * extension libraries may be freed only after the old engine shuts down.
 */
#include "sqlite/TSQLite3DriverHackExtensions.h"

#include "SQLiteTestHelpers.h"
#include "SQLiteTestLibraries.h"
#include "foundation/ECustomException.h"
#include "foundation/ILogger.h"
#include "foundation/TLogging.h"

#include <QSignalSpy>
#include <QTest>

// Without this, the macros of sqlite3ext.h would turn driver.sqlite3_libversion into an access
// through sqlite3_api.
#define SQLITE_CORE 1
#include <sqlite3ext.h>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

const QString GEntry = QStringLiteral("sqlite3_tallowintest_init");

// The lookup must not load the library itself, or the checks that it is gone could not succeed.
bool IsLoadedInProcess(const QString &path)
{
    return TDynamicLibrary::OpenIfLoaded(path).IsOpen();
}

// Uses a new connection each time, because auto-extensions run when a connection is opened; one
// opened earlier would not show a later change.
bool HasTestFunction(const TSQLite3Driver &driver)
{
    TScratchDatabase db(driver);
    return db.Value("select tallowin_twice(21)") == QStringLiteral("42");
}

/// Keeps the driver's log lines (those about extensions) for the test to read.
class TCapturingLogger : public ILogger
{
public:
    void Log(const QString &msg, const QString &) override
    {
        // Also matches the plural "auto extensions". The tests compare exact lines and counts, so
        // other messages must stay out.
        if (msg.contains(QStringLiteral("auto extension")))
            Lines << msg;
    }
    void CheckStartupTime(std::chrono::milliseconds) override {}
    QStringList Lines;
};

/// Notes, at the moment the engine is about to shut down, whether the test extension is still loaded.
class TProbeDriver : public TSQLite3DriverHackExtensions
{
public:
    // -1 means the hook has not run, 0 that the extension was already gone, 1 that it was still
    // loaded.
    int ExtensionLoadedAtShutdown = -1;

protected:
    void BeforeUnloadLibrary() override
    {
        // The base class goes first, so the probe sees the state its work leaves; had it freed the
        // extension libraries, the result would be 0.
        TSQLite3DriverHackExtensions::BeforeUnloadLibrary();
        ExtensionLoadedAtShutdown = IsLoadedInProcess(TestLib("testext")) ? 1 : 0;
    }
};

} // namespace

class TSQLite3DriverHackExtensionsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        TLogging::SetEnabled(true);
        TLogging::RegisterLogger(FLog);
    }
    // Runs before each test and each data row; the logger stays registered throughout, so old
    // lines would otherwise be counted again.
    void init() { FLog->Lines.clear(); }
    void cleanupTestCase() { TLogging::UnregisterLogger(FLog); }

    // The table is captured by an entry point run as an auto-extension. When the engine does not
    // run those, loading still succeeds and ApiRoutines stays null, so callers must check it.
    void LeavesTheTableUncapturedWhenAutoExtensionsDoNotRun()
    {
        TSQLite3DriverHackExtensions driver;
        QVERIFY(driver.sqlite3drv_load_library(TestLib("shim_noautoext")));
        QVERIFY(driver.DriverLoaded());
        QVERIFY(driver.ApiRoutines() == nullptr);
    }

    void CapturesTheEngineApiTableOnLoad_data()
    {
        QTest::addColumn<QString>("library");
        QTest::newRow("SQLite") << DebianSQLite();
        QTest::newRow("SQLCipher") << DebianSQLCipher();
    }
    void CapturesTheEngineApiTableOnLoad()
    {
        QFETCH(QString, library);
        TSQLite3DriverHackExtensions driver;
        QVERIFY(driver.ApiRoutines() == nullptr);
        QVERIFY(driver.sqlite3drv_load_library(library));
        QVERIFY(driver.ApiRoutines() != nullptr);
        // Equal addresses show that the table belongs to the library this driver loaded.
        QVERIFY(driver.ApiRoutines()->libversion == driver.sqlite3_libversion);
        QVERIFY(driver.ApiRoutines()->create_function == driver.sqlite3_create_function);
        // The capture entry point is gone again: new connections open normally.
        QVERIFY(!HasTestFunction(driver));
        {
            // The enclosing block ends the connection before the library is unloaded.
            TScratchDatabase db(driver);
            QCOMPARE(db.Value("select 2 + 2"), QStringLiteral("4"));
        }
        driver.sqlite3drv_unload_library();
        QVERIFY(driver.ApiRoutines() == nullptr);
    }

    void RegistersAnExtensionThatRunsOnNewConnections()
    {
        TSQLite3DriverHackExtensions driver;
        QVERIFY(driver.sqlite3drv_load_library(DebianSQLite()));
        QSignalSpy changed(&driver, &TSQLite3Driver::AutoExtensionsChanged);
        driver.sqlite3drv_auto_load_extension(TestLib("testext"), GEntry);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(driver.AutoExtensions().Count(), 1);
        const TSQLiteExtension *entry = driver.AutoExtensions().Item(0);
        QCOMPARE(entry->FileName(), TestLib("testext"));
        QCOMPARE(entry->EntryPoint(), GEntry);
        QVERIFY(entry->Auto());
        QVERIFY(entry->ExtensionHandle != nullptr);
        QVERIFY(entry->EntryPointAddr != nullptr);
        QVERIFY(HasTestFunction(driver));
        // The log gives the file name without its folder.
        QCOMPARE(FLog->Lines,
                 QStringList{QStringLiteral("auto extension registered: libtallowin_testext.so (%1)").arg(GEntry)});
    }

    // The count is the list size expected after the second call; -1 marks a call that must raise
    // an error. The upper-case path names no file on a case-sensitive file system, so its row
    // passes only if the duplicate is found before a load is tried.
    void RegistersTheSameFileAndEntryPointOnce_data()
    {
        QTest::addColumn<QString>("secondFile");
        QTest::addColumn<QString>("secondEntry");
        QTest::addColumn<int>("count");
        QTest::newRow("same file and entry point") << TestLib("testext") << GEntry << 1;
        QTest::newRow("file name in other letter case") << TestLib("testext").toUpper() << GEntry << 1;
        QTest::newRow("entry point in other letter case is another entry")
            << TestLib("testext") << GEntry.toUpper() << -1;
        QTest::newRow("other entry point of the same file")
            << TestLib("testext") << QStringLiteral("sqlite3_tallowinalt_init") << 2;
    }
    void RegistersTheSameFileAndEntryPointOnce()
    {
        QFETCH(QString, secondFile);
        QFETCH(QString, secondEntry);
        QFETCH(int, count);
        TSQLite3DriverHackExtensions driver;
        QVERIFY(driver.sqlite3drv_load_library(DebianSQLite()));
        driver.sqlite3drv_auto_load_extension(TestLib("testext"), GEntry);
        QSignalSpy changed(&driver, &TSQLite3Driver::AutoExtensionsChanged);
        try {
            driver.sqlite3drv_auto_load_extension(secondFile, secondEntry);
        } catch (const ECustomException &error) {
            // Entry points are exported names: another letter case is not found.
            QCOMPARE(count, -1);
            QVERIFY(error.Message().startsWith(QStringLiteral("Entry point ")));
            QCOMPARE(driver.AutoExtensions().Count(), 1);
            QCOMPARE(changed.count(), 0);
            return;
        }
        // A row marked -1 that raised no error fails here.
        QCOMPARE(driver.AutoExtensions().Count(), count);
        // The spy was attached after the first registration, so a duplicate gives 1 - 1 = 0
        // signals and a new entry 2 - 1 = 1. The log includes the first registration and so has
        // count lines.
        QCOMPARE(changed.count(), count - 1);
        QCOMPARE(FLog->Lines.size(), count);
    }

    void RecordsNothingWhenTheExtensionCannotLoad_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("entryPoint");
        QTest::addColumn<QString>("messageStart");
        const QString missing = TestLibFolder() + "/libmissing.so";
        QTest::newRow("missing library") << missing << GEntry << "Could not load library: " + missing + "\r\n";
        QTest::newRow("missing entry point") << TestLib("testext") << "nope"
                                             << "Entry point nope not found in library: " + TestLib("testext");
    }
    void RecordsNothingWhenTheExtensionCannotLoad()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, entryPoint);
        QFETCH(QString, messageStart);
        TSQLite3DriverHackExtensions driver;
        QVERIFY(driver.sqlite3drv_load_library(DebianSQLite()));
        VerifyAutoLoadFails(driver, fileName, entryPoint, messageStart);
        // A failed check in the helper returns from the helper alone, so the test has to stop
        // itself.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(driver.AutoExtensions().Count(), 0);
        QVERIFY(FLog->Lines.isEmpty());
    }

    // Suspensions are counted: after two, the first resume leaves 1 and the extension stays off,
    // and the second reaches 0 and turns it on.
    void NestedSuspensionsEndWithTheOutermostResume()
    {
        TSQLite3DriverHackExtensions driver;
        QVERIFY(driver.sqlite3drv_load_library(DebianSQLite()));
        driver.sqlite3drv_auto_load_extension(TestLib("testext"), GEntry);

        driver.sqlite3drv_suspend_auto_extensions();
        driver.sqlite3drv_suspend_auto_extensions();
        QVERIFY(driver.Suspended());
        QCOMPARE(driver.SuspendCount(), 2);
        QVERIFY(!HasTestFunction(driver));

        driver.sqlite3drv_resume_auto_extensions();
        QVERIFY(driver.Suspended());
        QCOMPARE(driver.SuspendCount(), 1);
        QVERIFY(!HasTestFunction(driver));

        driver.sqlite3drv_resume_auto_extensions();
        QVERIFY(!driver.Suspended());
        QCOMPARE(driver.SuspendCount(), 0);
        QVERIFY(HasTestFunction(driver));

        // A resume without a suspension changes nothing.
        driver.sqlite3drv_resume_auto_extensions();
        QCOMPARE(driver.SuspendCount(), 0);
        QVERIFY(HasTestFunction(driver));
        QCOMPARE(driver.AutoExtensions().Count(), 1);
        // mid(1) drops the registration line. Two suspensions and three resumes leave one line of
        // each kind, so inner and unmatched calls are not logged.
        QCOMPARE(FLog->Lines.mid(1), (QStringList{QStringLiteral("auto extensions suspended: 1"),
                                                  QStringLiteral("auto extensions resumed: 1")}));
    }

    // A registration made while suspended enters the list at once but reaches new connections only
    // after the resume.
    void RegistrationDuringASuspensionRunsAfterTheResume()
    {
        TSQLite3DriverHackExtensions driver;
        QVERIFY(driver.sqlite3drv_load_library(DebianSQLite()));
        driver.sqlite3drv_suspend_auto_extensions();
        driver.sqlite3drv_auto_load_extension(TestLib("testext"), GEntry);
        QCOMPARE(driver.AutoExtensions().Count(), 1);
        QVERIFY(!HasTestFunction(driver));
        driver.sqlite3drv_resume_auto_extensions();
        QVERIFY(HasTestFunction(driver));
    }

    // Reset also ends a suspension in progress. The test requires at least one signal and leaves
    // the exact number open.
    void ResetEmptiesTheList()
    {
        TSQLite3DriverHackExtensions driver;
        QVERIFY(driver.sqlite3drv_load_library(DebianSQLite()));
        driver.sqlite3drv_auto_load_extension(TestLib("testext"), GEntry);
        driver.sqlite3drv_suspend_auto_extensions();
        QSignalSpy changed(&driver, &TSQLite3Driver::AutoExtensionsChanged);
        driver.sqlite3drv_reset_auto_extension();
        QVERIFY(changed.count() >= 1);
        QCOMPARE(driver.AutoExtensions().Count(), 0);
        QVERIFY(!driver.Suspended());
        QVERIFY(!HasTestFunction(driver));
    }

    // Loading a second engine unloads the first and clears the list. The extension's code must
    // stay in memory until the old engine shuts down, as the engine may still hold addresses
    // inside it. The probe therefore has to read 1, and the library has to be gone afterwards.
    void ReloadingFreesExtensionLibrariesOnlyAfterTheEngine()
    {
        TProbeDriver driver;
        QVERIFY(driver.sqlite3drv_load_library(DebianSQLite()));
        driver.sqlite3drv_auto_load_extension(TestLib("testext"), GEntry);
        QVERIFY(IsLoadedInProcess(TestLib("testext")));

        QVERIFY(driver.sqlite3drv_load_library(DebianSQLCipher()));
        QCOMPARE(driver.AutoExtensions().Count(), 0);
        QCOMPARE(driver.ExtensionLoadedAtShutdown, 1);
        QVERIFY(!IsLoadedInProcess(TestLib("testext")));
        QVERIFY(!HasTestFunction(driver));
        QCOMPARE(FLog->Lines.last(), QStringLiteral("auto extensions cleared: 1"));
    }

    // The explicit reset destroys the driver while events still exists. At the end of the scope
    // events would go first, as it is declared later, and the lambda's reference would dangle
    // during the driver's destruction.
    void RaisesNoEventWhileItIsDestroyed()
    {
        auto driver = std::make_unique<TSQLite3DriverHackExtensions>();
        QVERIFY(driver->sqlite3drv_load_library(DebianSQLite()));
        driver->sqlite3drv_auto_load_extension(TestLib("testext"), GEntry);
        int events = 0;
        QObject::connect(driver.get(), &TSQLite3Driver::AutoExtensionsChanged, [&events] { ++events; });
        driver.reset();
        QCOMPARE(events, 0);
        QVERIFY(!IsLoadedInProcess(TestLib("testext")));
    }

private:
    // TLogging is given this same pointer to register and unregister, while the tests read Lines
    // through it.
    std::shared_ptr<TCapturingLogger> FLog = std::make_shared<TCapturingLogger>();
};

QTEST_GUILESS_MAIN(TSQLite3DriverHackExtensionsTest)
#include "TSQLite3DriverHackExtensionsTest.moc"
