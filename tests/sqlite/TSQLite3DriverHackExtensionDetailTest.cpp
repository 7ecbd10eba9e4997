/*
 * Checks that a driver can run an SQLite extension's entry point just to record the functions and
 * collations it creates, and that this leaves the driver as it was. The tests load an engine
 * library, call TakeInventory with a file and an entry point, and compare the records as text.
 * Later tests follow those records through UpdateExtensionInfo into one info object, and through
 * TExtensionInfoList::Update, which merges the driver's auto-extensions with those loaded into a
 * host. An engine library must be loaded before an inventory can record anything.
 */
#include "sqlite/TSQLite3DriverHackExtensionDetail.h"

#include "SQLiteTestHelpers.h"
#include "SQLiteTestLibraries.h"
#include "foundation/AddressSanitizer.h"
#include "sqlite/ISQLiteExtensionHost.h"
#include "sqlite/TExtensionInfoList.h"
#include "sqlite/TSQLite3DriverList.h"

#include <QTest>

// Keeps the macros of sqlite3ext.h out. Otherwise sqlite3_create_function would expand to
// sqlite3_api->create_function, and driver.sqlite3_create_function would not compile.
#define SQLITE_CORE 1
#include <sqlite3ext.h>

using namespace Tallowin;
using namespace Tallowin::Test;

#if defined(TALLOWIN_ADDRESS_SANITIZER)
// Debian's pcre.so hands each connection a cache without a destructor; that memory belongs to
// the extension, which the inventory runs on a scratch connection.
// Full unwinding lets the suppression see through pcre.so, which keeps no frame pointers.
extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" const char *__lsan_default_suppressions()
{
    // The pattern is matched as text against the frames of the allocation stack, so it must follow
    // a rename of the method or its class.
    return "leak:Tallowin::TSQLite3DriverHackExtensionDetail::TakeInventory\n";
}
#endif

namespace {

const QString GEntry = QStringLiteral("sqlite3_tallowintest_init");

// Flattens each record to name, installing call, argument count and text representation, so that
// one QCOMPARE checks a whole inventory, order included.
QStringList Functions(const TExtensionInventory &inventory)
{
    QStringList result;
    for (const TRecordedFunction &f : inventory.Functions)
        result << QStringLiteral("%1 %2 %3 %4").arg(f.Name, f.InstallFunction).arg(f.Args).arg(f.TextRep);
    return result;
}

QStringList Collations(const TExtensionInventory &inventory)
{
    QStringList result;
    for (const TRecordedCollation &c : inventory.Collations)
        result << QStringLiteral("%1 %2 %3").arg(c.Name, c.InstallFunction).arg(c.TextRep);
    return result;
}

// Opens a fresh connection, so the answer tells whether the test extension runs as an
// auto-extension at that moment. If the function is unknown, Value gives a text other than 42.
bool HasTestFunction(const TSQLite3Driver &driver)
{
    TScratchDatabase db(driver);
    return db.Value("select tallowin_twice(21)") == QStringLiteral("42");
}

/// A connection stand-in: a driver and the extensions loaded into it.
class TFakeHost : public ISQLiteExtensionHost
{
public:
    // The driver is borrowed, not deleted here, so it must outlive the host.
    explicit TFakeHost(TSQLite3Driver *driver) : FDriver(driver) {}
    TSQLite3Driver *ExtensionDriver() const override { return FDriver; }
    const TExtensionList &LoadedExtensions() const override { return Loaded; }
    TExtensionList Loaded;

private:
    TSQLite3Driver *FDriver;
};

} // namespace

class TSQLite3DriverHackExtensionDetailTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void RecordsEveryFunctionAndCollationAnExtensionCreates_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QStringList>("functions");
        QTest::addColumn<QStringList>("collations");
        // An argument count of -1 means a variable number. The last number is the text
        // representation as registered: 1 is UTF-8, 4 is UTF-16, and 2049 is 0x800 | 1, UTF-8 with
        // the deterministic flag.
        const QStringList common{"tallowin_half sqlite3_create_function_v2 1 2049",
                                 "tallowin_twice sqlite3_create_function 1 1",
                                 "tallowin_wide sqlite3_create_function16 -1 4"};
        const QStringList collations{"tallowin_reverse sqlite3_create_collation 1",
                                     "tallowin_reverse2 sqlite3_create_collation_v2 1",
                                     "tallowin_wc sqlite3_create_collation16 2"};
        QTest::newRow("SQLite") << DebianSQLite()
                                << common + QStringList{"tallowin_wsum sqlite3_create_window_function 1 1"}
                                << collations;
        // SQLCipher's older table has no window-function member; the extension skips it.
        QTest::newRow("SQLCipher") << DebianSQLCipher() << common << collations;
    }
    void RecordsEveryFunctionAndCollationAnExtensionCreates()
    {
        QFETCH(QString, library);
        QFETCH(QStringList, functions);
        QFETCH(QStringList, collations);
        TSQLite3DriverHackExtensionDetail driver;
        QVERIFY(driver.sqlite3drv_load_library(library));
        const TExtensionInventory inventory = driver.TakeInventory(TestLib("testext"), GEntry);
        QCOMPARE(Functions(inventory), functions);
        QCOMPARE(Collations(inventory), collations);
        // Nothing of the studied extension stays registered.
        QVERIFY(!HasTestFunction(driver));
    }

    void RecordsTheRegularExpressionFunctionOfDebiansPcreExtension()
    {
        TSQLite3DriverHackExtensionDetail driver;
        QVERIFY(driver.sqlite3drv_load_library(DebianSQLite()));
        const TExtensionInventory inventory = driver.TakeInventory(PcreExtension(), "sqlite3_extension_init");
        QCOMPARE(inventory.Functions.size(), size_t(1));
        QCOMPARE(inventory.Functions.front().Name, QStringLiteral("REGEXP"));
        QCOMPARE(inventory.Functions.front().Args, 2);
        // The prefix lets sqlite3_create_function, its _v2 form and its 16 form pass, so the test
        // does not depend on which one the extension calls.
        QVERIFY(inventory.Functions.front().InstallFunction.startsWith(QStringLiteral("sqlite3_create_function")));
        QVERIFY(inventory.Collations.empty());
    }

    // A failing entry point still yields an inventory: the function created before the failure is
    // kept, and comparing the whole list shows that no other was recorded.
    void RecordsWhatAFailingEntryPointRegisteredFirst()
    {
        TSQLite3DriverHackExtensionDetail driver;
        QVERIFY(driver.sqlite3drv_load_library(DebianSQLite()));
        const TExtensionInventory inventory = driver.TakeInventory(TestLib("testext"), "sqlite3_tallowinfail_init");
        QCOMPARE(Functions(inventory), QStringList{"tallowin_before_failure sqlite3_create_function 0 1"});
    }

    void GivesAnEmptyInventoryForWhatCannotLoad_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("entryPoint");
        // Each row lacks one thing: the extension file, the entry point, or the engine library,
        // where an empty name makes the test skip the load.
        QTest::newRow("missing library") << DebianSQLite() << TestLibFolder() + "/libmissing.so" << GEntry;
        QTest::newRow("missing entry point") << DebianSQLite() << TestLib("testext") << "sqlite3_nothing_init";
        QTest::newRow("no library loaded") << QString() << TestLib("testext") << GEntry;
    }
    void GivesAnEmptyInventoryForWhatCannotLoad()
    {
        QFETCH(QString, library);
        QFETCH(QString, fileName);
        QFETCH(QString, entryPoint);
        TSQLite3DriverHackExtensionDetail driver;
        if (!library.isEmpty())
            QVERIFY(driver.sqlite3drv_load_library(library));
        // The call has to return normally; an exception would fail the test.
        const TExtensionInventory inventory = driver.TakeInventory(fileName, entryPoint);
        QVERIFY(inventory.Functions.empty());
        QVERIFY(inventory.Collations.empty());
    }

    void PutsTheAutoExtensionsBackAsFound_data()
    {
        QTest::addColumn<bool>("suspended");
        QTest::newRow("running") << false;
        QTest::newRow("suspended") << true;
    }
    // Takes the inventory of one extension while another is registered for new connections. Had
    // the registered one run too, its functions and collations would be in the result. Both rows
    // then check that the driver is still running or suspended as before.
    void PutsTheAutoExtensionsBackAsFound()
    {
        QFETCH(bool, suspended);
        TSQLite3DriverHackExtensionDetail driver;
        QVERIFY(driver.sqlite3drv_load_library(DebianSQLite()));
        driver.sqlite3drv_auto_load_extension(TestLib("testext"), GEntry);
        if (suspended)
            driver.sqlite3drv_suspend_auto_extensions();

        const TExtensionInventory inventory = driver.TakeInventory(PcreExtension(), "sqlite3_extension_init");
        QCOMPARE(inventory.Functions.size(), size_t(1));
        // The auto-extension did not run on the scratch connection.
        QVERIFY(inventory.Collations.empty());
        QCOMPARE(HasTestFunction(driver), !suspended);
        QCOMPARE(driver.Suspended(), suspended);
        // The suspension made before the inventory is still the caller's, so one resume must bring
        // the extension back.
        if (suspended) {
            driver.sqlite3drv_resume_auto_extensions();
            QVERIFY(HasTestFunction(driver));
        }
        TScratchDatabase db(driver);
        // SQLite hands the REGEXP operator to a user function and has none built in, so error 1
        // shows that the studied extension was not left registered for new connections.
        QCOMPARE(db.Value("select 'abc' regexp 'b'"), QStringLiteral("<error 1>"));
    }

    // The second run of the entry point changes the table pointer that an already open
    // connection's functions work with. They must go on working, so the copied table has to stay
    // valid after TakeInventory returns.
    void KeepsAnExtensionInUseWorkingAfterItsInventory()
    {
        TSQLite3DriverHackExtensionDetail driver;
        QVERIFY(driver.sqlite3drv_load_library(DebianSQLite()));
        driver.sqlite3drv_auto_load_extension(TestLib("testext"), GEntry);
        TScratchDatabase db(driver);
        QCOMPARE(db.Value("select tallowin_twice(21)"), QStringLiteral("42"));
        // The inventory hands the same library a table copy; it keeps that pointer.
        QCOMPARE(driver.TakeInventory(TestLib("testext"), GEntry).Functions.size(), size_t(4));
        // Value gives the first column, so 8 is twice(4); the result of half(3) is checked by the
        // next query.
        QCOMPARE(db.Value("select tallowin_twice(4), tallowin_half(3)"), QStringLiteral("8"));
        QCOMPARE(db.Value("select tallowin_half(3)"), QStringLiteral("1.5"));
        QCOMPARE(db.Value("select 'b' < 'a' collate tallowin_reverse"), QStringLiteral("1"));
        QVERIFY(driver.ApiRoutines()->create_function == driver.sqlite3_create_function);
    }

    void FillsTheInfoListsOfAnExtension()
    {
        TSQLite3DriverHackExtensionDetail driver;
        QVERIFY(driver.sqlite3drv_load_library(DebianSQLite()));
        TSQLiteExtensionInfo info;
        info.SetFileName(TestLib("testext"));
        info.SetEntryPoint(GEntry);
        driver.UpdateExtensionInfo(info);
        QCOMPARE(info.Functions()->Count(), 4);
        QCOMPARE(info.Collations()->Count(), 3);
        // Items keep the recorded order: half, twice, wide, then the window function. The encoding
        // of half is empty because its 2049 includes the deterministic flag.
        const TSQLiteFunction *half = info.Functions()->Items(0);
        QCOMPARE(half->Name(), QStringLiteral("tallowin_half"));
        QCOMPARE(half->Encoding(), QString());
        QCOMPARE(info.Functions()->Items(1)->Encoding(), QStringLiteral("UTF-8"));
        QCOMPARE(info.Functions()->Items(2)->Encoding(), QStringLiteral("UTF-16"));
        QCOMPARE(info.Collations()->Items(2)->Encoding(), QStringLiteral("UTF16-LE"));
        // A second inventory replaces the first.
        driver.UpdateExtensionInfo(info);
        QCOMPARE(info.Functions()->Count(), 4);
    }

    // The number is looked up whole, with no flag masked out: 1 gives UTF-8, but 1 | 0x800 gives
    // an empty text, as do 0 and 8.
    void NamesTheTextRepresentation_data()
    {
        QTest::addColumn<int>("textRep");
        QTest::addColumn<QString>("encoding");
        QTest::newRow("1") << 1 << "UTF-8";
        QTest::newRow("2") << 2 << "UTF16-LE";
        QTest::newRow("3") << 3 << "UTF16-BE";
        QTest::newRow("4") << 4 << "UTF-16";
        QTest::newRow("5") << 5 << "ANY";
        QTest::newRow("0") << 0 << QString();
        QTest::newRow("8 (aligned UTF-16)") << 8 << QString();
        QTest::newRow("UTF-8 with the deterministic flag") << (1 | 0x800) << QString();
    }
    void NamesTheTextRepresentation()
    {
        QFETCH(int, textRep);
        QFETCH(QString, encoding);
        QCOMPARE(ExtensionTextRepEncoding(textRep), encoding);
    }

    // Update returns true when the list changed and false when it already matched. An unchanged
    // entry keeps its info object and its recorded functions, which is why pointers taken before
    // the second call are compared after it.
    void UpdateListsTheAutoExtensionsOnceWithTheirInventory()
    {
        TSQLite3DriverHackExtensionDetail driver;
        QVERIFY(driver.sqlite3drv_load_library(DebianSQLite()));
        driver.sqlite3drv_auto_load_extension(TestLib("testext"), GEntry);
        TExtensionInfoList list;
        list.SetProcessDriver(&driver);
        QVERIFY(list.Update(nullptr));
        QCOMPARE(list.Count(), 1);
        TSQLiteExtensionInfo *info = list.Items(0);
        QVERIFY(info->Auto());
        QVERIFY(!info->Loaded());
        QCOMPARE(info->Functions()->Count(), 4);
        const TSQLiteFunction *first = info->Functions()->Items(0);

        QVERIFY(!list.Update(nullptr));
        QCOMPARE(list.Items(0), info);
        // No second inventory: the recorded objects are the same.
        QCOMPARE(info->Functions()->Items(0), first);

        driver.sqlite3drv_reset_auto_extension();
        QVERIFY(list.Update(nullptr));
        QCOMPARE(list.Count(), 0);
    }

    // The auto-extension and the host's first extension share a file, and their entry points
    // differ just in letter case, so they merge: one auto plus two loaded gives 2 items, not 3.
    // While the host has it loaded, the item shows Loaded and not Auto.
    void UpdateShowsAnAutoExtensionLoadedIntoTheDatabaseAsOneItem()
    {
        TSQLite3DriverHackExtensionDetail driver;
        QVERIFY(driver.sqlite3drv_load_library(DebianSQLite()));
        driver.sqlite3drv_auto_load_extension(TestLib("testext"), GEntry);
        TFakeHost host(&driver);
        host.Loaded.Add(std::make_unique<TSQLiteExtension>(TestLib("testext"), GEntry.toUpper(), false));
        host.Loaded.Add(std::make_unique<TSQLiteExtension>(PcreExtension(), "sqlite3_extension_init", false));
        TExtensionInfoList list;
        list.SetProcessDriver(&driver);

        QVERIFY(list.Update(&host));
        QCOMPARE(list.Count(), 2);
        QVERIFY(list.Items(0)->Loaded());
        QVERIFY(!list.Items(0)->Auto());
        QCOMPARE(list.Items(1)->FileName(), PcreExtension());
        QVERIFY(list.Items(1)->Loaded());
        QCOMPARE(list.Items(1)->Functions()->Count(), 1);
        QVERIFY(!list.Update(&host));

        // The database goes: only the auto-extension is left, no longer loaded.
        QVERIFY(list.Update(nullptr));
        QCOMPARE(list.Count(), 1);
        QVERIFY(list.Items(0)->Auto());
        QVERIFY(!list.Items(0)->Loaded());
    }

    // The info list tells file names apart by letter case, while the driver's own registration
    // list ignores it, so the two must not share one comparison.
    void UpdateKeepsFileNamesThatDifferInLetterCaseApart()
    {
        TSQLite3DriverHackExtensionDetail driver;
        QVERIFY(driver.sqlite3drv_load_library(DebianSQLite()));
        TFakeHost host(&driver);
        host.Loaded.Add(std::make_unique<TSQLiteExtension>("dir/a.so", GEntry, false));
        host.Loaded.Add(std::make_unique<TSQLiteExtension>("dir/A.so", GEntry, false));
        TExtensionInfoList list;
        list.SetProcessDriver(&driver);

        QVERIFY(list.Update(&host));
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.Items(0)->FileName(), QStringLiteral("dir/a.so"));
        QCOMPARE(list.Items(1)->FileName(), QStringLiteral("dir/A.so"));
        QVERIFY(!list.Update(&host));

        // One of the two goes: only that item is removed.
        host.Loaded.Delete(0);
        QVERIFY(list.Update(&host));
        QCOMPARE(list.Count(), 1);
        QCOMPARE(list.Items(0)->FileName(), QStringLiteral("dir/A.so"));
    }

    // The host's driver is not the process driver, so what the host has loaded is left out and the
    // list shows the process driver's auto-extensions instead.
    void UpdateOfADatabaseOnAnotherDriverListsTheProcessAutoExtensions()
    {
        TSQLite3DriverHackExtensionDetail processDriver;
        QVERIFY(processDriver.sqlite3drv_load_library(DebianSQLite()));
        processDriver.sqlite3drv_auto_load_extension(TestLib("testext"), GEntry);
        TSQLite3Driver plain;
        TFakeHost host(&plain);
        host.Loaded.Add(std::make_unique<TSQLiteExtension>(PcreExtension(), "sqlite3_extension_init", false));
        TExtensionInfoList list;
        list.SetProcessDriver(&processDriver);
        QVERIFY(list.Update(&host));
        QCOMPARE(list.Count(), 1);
        QCOMPARE(list.Items(0)->FileName(), TestLib("testext"));
    }

    void RegistersTheDetailDriverAsTheProcessDriverClass()
    {
        TSQLite3DriverList list;
        RegisterSQLiteDriverClasses(list);
        // Comparing meta object addresses accepts this exact class; the qobject_cast below would
        // also accept a class derived from it.
        QCOMPARE(list.DriverClass(), &TSQLite3DriverHackExtensionDetail::staticMetaObject);
        QVERIFY(qobject_cast<TSQLite3DriverHackExtensionDetail *>(list.SQLite3Driver()) != nullptr);
    }
};

// Needs no display. The .moc include below is required because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_GUILESS_MAIN(TSQLite3DriverHackExtensionDetailTest)
#include "TSQLite3DriverHackExtensionDetailTest.moc"
