#include "sqlite/TSQLiteLibraryCatalog.h"

#include "SQLiteTestLibraries.h"
#include "TDLSQLiteDatabaseFixture.h"
#include "sqlite/ESQLiteException.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

using enum TSQLiteLibraryCapability;

// Gives a braced list a definite type, so that a data row streams exactly the QList<int> its
// column was declared with. The call's parentheses also keep the commas from splitting the
// arguments of QCOMPARE.
QList<int> Ints(std::initializer_list<int> values)
{
    return QList<int>(values);
}

// The kind is part of the search because one name can stand for several routines, as min does for
// a scalar and a window function. The returned pointer still belongs to the list and is valid only
// while the list holds that routine; nullptr means no match.
const TSQLiteRoutine *FindRoutine(const TSQLiteRoutineList &list, const QString &name, TSQLiteRoutineKind kind)
{
    for (const auto &routine : list) {
        if (routine->Name.compare(name, Qt::CaseInsensitive) == 0 && routine->Kind == kind)
            return routine.get();
    }
    return nullptr;
}

// Turns a capability set into names, so that a failed QCOMPARE works on readable lists. The result
// follows the numeric order of the enum: a set holding only values 6 and 10 gives
// "lcCollationList", "lcAuthorizer".
QStringList CapabilityNames(TSQLiteLibraryCapabilities capabilities)
{
    // The position of a name must equal the numeric value of its enumerator. A new or moved
    // enumerator needs the same change here and in the loop bound of 11, or the tests would
    // compare wrong names.
    static const char *const names[] = {
        "lcFunctionList",         "lcFunctionListBuiltin", "lcFunctionListKind", "lcFunctionListEncoding",
        "lcFunctionListArgCount", "lcFunctionListFlags",   "lcCollationList",    "lcModuleList",
        "lcPragmaList",           "lcTableList",           "lcAuthorizer"};
    QStringList result;
    for (int i = 0; i < 11; ++i) {
        if (capabilities.Contains(static_cast<TSQLiteLibraryCapability>(i)))
            result.append(QLatin1String(names[i]));
    }
    return result;
}

} // namespace

// Qt Test stores column values by meta-type, and the data rows below use a QList<int> column. The
// macro specialises a Qt template, so it has to stand outside the unnamed namespace above.
Q_DECLARE_METATYPE(QList<int>)
Q_DECLARE_METATYPE(Tallowin::TSQLiteLibraryCapability)

class TSQLiteLibraryCatalogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    // Qt Test does not run a slot ending in _data as a test. It calls it first to fill a table,
    // then runs the slot of the same name once for each row.
    void ProbesWhatTheLibraryCanTell_data();
    void ProbesWhatTheLibraryCanTell();
    void ProbesOncePerDriverLoad();
    void ReportsOnlyDriverCapabilitiesWhileClosed();
    void ProbesAgainAfterTheDriverLoadsAnotherLibrary();
    void HasNoCapabilityBeyondSixteenBits();
    void AsksTheDriverForTableListSupportUntilTold();

    void ListsCollationsSorted();
    void ListsFunctionsOnceIgnoringCase();
    void ListsModulesWithoutTablePragmas();
    void ListsPragmasSortedAndUnique();
    void ListsTheNamesOfAnAttachedDatabase();
    void AppendsToTheCallersList();
    void RaisesForADatabaseThatIsNotAttached();
    void ReadsNamesAfreshSoALoadedExtensionCounts();

    void GathersFunctionRowsIntoRoutines();
    void ListsOnlyCollationsWithoutFunctionList();

    void WritesArgumentCounts_data();
    void WritesArgumentCounts();
    void KeepsEachArgumentCountOnce();
    void TellsFlagsOnlyWhenRead_data();
    void TellsFlagsOnlyWhenRead();

private:
    // Set once in initTestCase, which Qt Test runs before the other slots. While it is false,
    // tests that need SQLCipher skip or leave out their part.
    bool FHasCipher = false;
};

void TSQLiteLibraryCatalogTest::initTestCase()
{
    // The default library is required: when initTestCase fails, Qt Test runs none of the tests.
    // SQLCipher is optional, so its result is only remembered.
    QVERIFY(Driver().DriverLoaded());
    FHasCipher = CipherDriver().DriverLoaded();
}

void TSQLiteLibraryCatalogTest::ProbesWhatTheLibraryCanTell_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("SQLite 3.40")
        << DebianSQLite()
        << QStringList{
               "lcFunctionList",         "lcFunctionListBuiltin", "lcFunctionListKind", "lcFunctionListEncoding",
               "lcFunctionListArgCount", "lcFunctionListFlags",   "lcCollationList",    "lcModuleList",
               "lcPragmaList",           "lcTableList",           "lcAuthorizer"};
    // SQLCipher 3.4.1 stands on SQLite 3.15.2: only collation_list of the introspection pragmas.
    QTest::newRow("SQLCipher 3.4.1") << DebianSQLCipher() << QStringList{"lcCollationList", "lcAuthorizer"};
}

void TSQLiteLibraryCatalogTest::ProbesWhatTheLibraryCanTell()
{
    QFETCH(QString, library);
    QFETCH(QStringList, expected);
    // Skips the current row only, so the other library is still tested.
    if (!Driver(library).DriverLoaded())
        QSKIP("library not installed");
    auto db = OpenDatabase(QStringLiteral(":memory:"), QString(), Driver(library));
    QCOMPARE(CapabilityNames(db->LibraryCatalog().GetCapabilities()), expected);
    // The single question and the full set have to agree, both for a library with function_list
    // and for one without it.
    QCOMPARE(db->LibraryCatalog().HasCapability(lcFunctionList), expected.contains(QLatin1String("lcFunctionList")));
}

void TSQLiteLibraryCatalogTest::ProbesOncePerDriverLoad()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    int probes = 0;
    // The hook sees the SQL of statements prepared from here on. It is installed after opening, so
    // a count of 1 below also shows that the probe waits for the first question instead of running
    // during the open.
    db->BeforePrepare = [&](TDLSQLiteDatabase *, const QString &sql) {
        if (sql.contains(QLatin1String("function_list")))
            ++probes;
    };
    const TSQLiteLibraryCapabilities first = db->LibraryCatalog().GetCapabilities();
    QCOMPARE(db->LibraryCatalog().GetCapabilities(), first);
    QVERIFY(db->LibraryCatalog().HasCapability(lcPragmaList));
    // Three questions were asked above, but only the first may prepare a function_list statement;
    // the others have to be answered from the remembered result.
    QCOMPARE(probes, 1);
}

void TSQLiteLibraryCatalogTest::ReportsOnlyDriverCapabilitiesWhileClosed()
{
    auto db = MakeDatabase(QStringLiteral(":memory:"));
    // Without a connection no SQL can be run, so only the two capabilities known from the driver
    // remain. This partial answer must not be kept as the final one: after opening, the next check
    // expects lcFunctionList.
    QCOMPARE(CapabilityNames(db->LibraryCatalog().GetCapabilities()), (QStringList{"lcTableList", "lcAuthorizer"}));
    db->SetConnected(true);
    QVERIFY(db->LibraryCatalog().HasCapability(lcFunctionList));
}

void TSQLiteLibraryCatalogTest::ProbesAgainAfterTheDriverLoadsAnotherLibrary()
{
    if (!FHasCipher)
        QSKIP("SQLCipher not installed");
    // The test swaps the library under the driver, so it uses one of its own instead of the one
    // Driver() hands out. Being declared before the database, it also outlives it.
    TSQLite3Driver driver;
    QVERIFY(driver.sqlite3drv_load_library(DebianSQLite()));
    auto db = OpenDatabase(QStringLiteral(":memory:"), QString(), driver);
    QVERIFY(db->LibraryCatalog().HasCapability(lcFunctionList));

    // The connection has to be closed first, because its handle belongs to the library about to be
    // unloaded. The answers remembered for the first library must then give way to a new probe.
    db->SetConnected(false);
    driver.sqlite3drv_unload_library();
    QVERIFY(driver.sqlite3drv_load_library(DebianSQLCipher()));
    db->SetConnected(true);
    QVERIFY(!db->LibraryCatalog().HasCapability(lcFunctionList));
    QVERIFY(db->LibraryCatalog().HasCapability(lcCollationList));
    db->SetConnected(false);
}

void TSQLiteLibraryCatalogTest::HasNoCapabilityBeyondSixteenBits()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    // A plain shift by 16, 40 or -1 would leave a sixteen-bit set or be undefined in C++, so
    // values outside the range have to be answered with false.
    QVERIFY(!db->LibraryCatalog().HasCapability(static_cast<TSQLiteLibraryCapability>(16)));
    QVERIFY(!db->LibraryCatalog().HasCapability(static_cast<TSQLiteLibraryCapability>(40)));
    QVERIFY(!db->LibraryCatalog().HasCapability(static_cast<TSQLiteLibraryCapability>(-1)));
}

void TSQLiteLibraryCatalogTest::AsksTheDriverForTableListSupportUntilTold()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    QVERIFY(db->GetSupportsTableList());
    // Overrides the driver's answer for this connection, and the override lasts only until the
    // next open, as the steps below show.
    db->LibraryCatalog().SetSupportsTableList(false);
    QVERIFY(!db->GetSupportsTableList());
    // Every open asks the driver again.
    db->SetConnected(false);
    db->SetConnected(true);
    QVERIFY(db->GetSupportsTableList());
    if (FHasCipher) {
        auto cipherDb = OpenDatabase(QStringLiteral(":memory:"), QString(), CipherDriver());
        QVERIFY(!cipherDb->GetSupportsTableList());
    }
}

void TSQLiteLibraryCatalogTest::ListsCollationsSorted()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    QStringList names;
    db->GetCollationNames(QString(), names);
    QCOMPARE(names, (QStringList{"BINARY", "NOCASE", "RTRIM"}));
}

void TSQLiteLibraryCatalogTest::ListsFunctionsOnceIgnoringCase()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    QStringList names;
    db->LibraryCatalog().GetFunctionNames(QString(), names);
    QVERIFY(names.contains(QLatin1String("substr")));
    QVERIFY(names.contains(QLatin1String("like")));
    // SQLite lists min in several rows, as a scalar and as a window function, yet the name may
    // appear only once.
    QCOMPARE(names.count(QStringLiteral("min")), 1);
    QStringList unique;
    for (const QString &name : names) {
        QVERIFY2(!unique.contains(name, Qt::CaseInsensitive), qPrintable(name));
        unique.append(name);
    }
    // The check above has ruled out names equal but for case, so this comparison leaves exactly
    // one valid order and an unstable sort is enough.
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QCOMPARE(names, sorted);
}

void TSQLiteLibraryCatalogTest::ListsModulesWithoutTablePragmas()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    QStringList names;
    db->LibraryCatalog().GetModuleNames(QString(), names);
    QVERIFY(names.contains(QLatin1String("fts5")));
    QVERIFY(names.contains(QLatin1String("rtree")));
    // A table-valued pragma registers its module on first use.
    db->GetStringValue(QStringLiteral("select count(*) from pragma_table_info('x')"));
    QStringList all;
    db->GetValues(QStringLiteral("pragma module_list"), all);
    QVERIFY(all.contains(QLatin1String("pragma_table_info")));
    names.clear();
    db->LibraryCatalog().GetModuleNames(QString(), names);
    QVERIFY(names.contains(QLatin1String("fts5")));
    for (const QString &name : names)
        QVERIFY2(!name.startsWith(QLatin1String("pragma_"), Qt::CaseInsensitive), qPrintable(name));
}

void TSQLiteLibraryCatalogTest::ListsPragmasSortedAndUnique()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    QStringList names;
    db->LibraryCatalog().GetPragmaNames(QString(), names);
    QVERIFY(names.contains(QLatin1String("table_info")));
    QCOMPARE(names.count(QStringLiteral("user_version")), 1);
    QStringList sorted = names;
    // Sorting a copy with case ignored must change nothing, which proves the order the catalogue
    // delivered.
    sorted.sort(Qt::CaseInsensitive);
    QCOMPARE(names, sorted);
}

void TSQLiteLibraryCatalogTest::ListsTheNamesOfAnAttachedDatabase()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    db->Attach(QStringLiteral(":memory:"), QStringLiteral("other db"));
    QStringList main;
    QStringList other;
    db->LibraryCatalog().GetFunctionNames(QString(), main);
    db->LibraryCatalog().GetFunctionNames(QStringLiteral("other db"), other);
    // SQLite registers functions and collations per connection, not per database, so asking
    // through the attached alias has to give the same names.
    QCOMPARE(other, main);
    QStringList collations;
    db->GetCollationNames(QStringLiteral("other db"), collations);
    QCOMPARE(collations, (QStringList{"BINARY", "NOCASE", "RTRIM"}));
}

void TSQLiteLibraryCatalogTest::AppendsToTheCallersList()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    // "zzz" sorts after the collations but has to stay in front: the caller's entries are kept
    // where they are and only the added names are sorted among themselves.
    QStringList names{QStringLiteral("zzz")};
    db->GetCollationNames(QString(), names);
    QCOMPARE(names, (QStringList{"zzz", "BINARY", "NOCASE", "RTRIM"}));
}

void TSQLiteLibraryCatalogTest::RaisesForADatabaseThatIsNotAttached()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    QStringList names;
    // An unknown alias is expected to raise an SQLite error instead of quietly giving an empty
    // list. Names and routines are tried separately, as they are separate entry points.
    CatchSQLiteError([&] { db->LibraryCatalog().GetFunctionNames(QStringLiteral("nope"), names); });
    TSQLiteRoutineList routines;
    CatchSQLiteError([&] { db->LibraryCatalog().GetRoutines(QStringLiteral("nope"), routines); });
}

void TSQLiteLibraryCatalogTest::ReadsNamesAfreshSoALoadedExtensionCounts()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    QStringList before;
    db->LibraryCatalog().GetFunctionNames(QString(), before);
    QVERIFY(!before.contains(QLatin1String("tallowin_half")));
    TParams params;
    params.Add(QString(), TestLib(QStringLiteral("testext")));
    // Names the entry point explicitly. Without it SQLite tries a default name and then one
    // derived from the file name.
    params.Add(QString(), QStringLiteral("sqlite3_tallowintest_init"));
    db->Execute(QStringLiteral("select load_extension(?, ?)"), &params);
    // The same connection is asked again without reopening, so a list remembered from the first
    // call would lack the new function.
    QStringList after;
    db->LibraryCatalog().GetFunctionNames(QString(), after);
    QVERIFY(after.contains(QLatin1String("tallowin_half")));
    TSQLiteRoutineList routines;
    db->LibraryCatalog().GetRoutines(QString(), routines);
    const TSQLiteRoutine *half = FindRoutine(routines, QStringLiteral("tallowin_half"), TSQLiteRoutineKind::rkScalar);
    QVERIFY(half != nullptr);
    // Built-in status and flags come from the row of this function, so an extension function can
    // be deterministic without being built in.
    QVERIFY(!half->BuiltIn);
    QVERIFY(half->Deterministic());
    QCOMPARE(half->ArgCountText(), QStringLiteral("1"));
    QVERIFY(FindRoutine(routines, QStringLiteral("tallowin_reverse"), TSQLiteRoutineKind::rkCollation) != nullptr);
}

void TSQLiteLibraryCatalogTest::GathersFunctionRowsIntoRoutines()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    TSQLiteRoutineList routines;
    db->LibraryCatalog().GetRoutines(QString(), routines);

    const TSQLiteRoutine *substr = FindRoutine(routines, QStringLiteral("substr"), TSQLiteRoutineKind::rkScalar);
    QVERIFY(substr != nullptr);
    // SQLite gives one row for each argument count. The rows for 2 and 3 arguments have to end up
    // in a single routine whose text joins both counts.
    QCOMPARE(substr->ArgCountText(), QStringLiteral("2, 3"));
    QVERIFY(substr->BuiltIn);
    QVERIFY(substr->Deterministic());
    QCOMPARE(substr->Encoding, QStringLiteral("utf8"));
    // min is a scalar function of any number of arguments and a window (aggregate) function of one.
    const TSQLiteRoutine *minScalar = FindRoutine(routines, QStringLiteral("min"), TSQLiteRoutineKind::rkScalar);
    const TSQLiteRoutine *minWindow = FindRoutine(routines, QStringLiteral("min"), TSQLiteRoutineKind::rkWindow);
    QVERIFY(minScalar != nullptr && minWindow != nullptr);
    QCOMPARE(minScalar->ArgCountText(), QStringLiteral("any"));
    QCOMPARE(minWindow->ArgCountText(), QStringLiteral("1"));
    QVERIFY(FindRoutine(routines, QStringLiteral("row_number"), TSQLiteRoutineKind::rkWindow) != nullptr);
    QVERIFY(!FindRoutine(routines, QStringLiteral("random"), TSQLiteRoutineKind::rkScalar)->Deterministic());

    const TSQLiteRoutine *nocase = FindRoutine(routines, QStringLiteral("NOCASE"), TSQLiteRoutineKind::rkCollation);
    QVERIFY(nocase != nullptr);
    QVERIFY(nocase->BuiltIn);
    // Collation rows carry no function flags, so FlagsKnown has to stay false; otherwise zero
    // flags would look like a value that had been read.
    QVERIFY(!nocase->FlagsKnown);
    const TSQLiteRoutine *fts5 = FindRoutine(routines, QStringLiteral("fts5"), TSQLiteRoutineKind::rkModule);
    QVERIFY(fts5 != nullptr && fts5->BuiltIn);
    QVERIFY(FindRoutine(routines, QStringLiteral("pragma_table_info"), TSQLiteRoutineKind::rkModule) == nullptr);

    // Counts over all kinds, which shows that the rows of substr were merged and not turned into
    // one routine each.
    int substrCount = 0;
    for (const auto &routine : routines)
        substrCount += routine->Name == QLatin1String("substr") ? 1 : 0;
    QCOMPARE(substrCount, 1);
}

void TSQLiteLibraryCatalogTest::ListsOnlyCollationsWithoutFunctionList()
{
    if (!FHasCipher)
        QSKIP("SQLCipher not installed");
    auto db = OpenDatabase(QStringLiteral(":memory:"), QString(), CipherDriver());
    QVERIFY(!db->LibraryCatalog().HasCapability(lcFunctionList));
    TSQLiteRoutineList routines;
    db->LibraryCatalog().GetRoutines(QString(), routines);
    // An empty list would let the loop below pass without checking anything.
    QVERIFY(!routines.empty());
    for (const auto &routine : routines)
        QCOMPARE(routine->Kind, TSQLiteRoutineKind::rkCollation);
    QStringList functions;
    // A library without function_list leads to an empty list here, not to an error.
    db->LibraryCatalog().GetFunctionNames(QString(), functions);
    QVERIFY(functions.isEmpty());
}

void TSQLiteLibraryCatalogTest::WritesArgumentCounts_data()
{
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QString>("text");
    // Counts below -2 mean a minimum: -3 becomes 1+, that is -(-3) - 2 = 1. The counts are written
    // in numeric order, -3, -1, 1, hence "1+, any, 1".
    QTest::newRow("at least one, any, exactly one") << Ints({1, -1, -3}) << "1+, any, 1";
    QTest::newRow("sorted ascending") << Ints({2, -1, 0}) << "any, 0, 2";
    // By the same rule -5 gives 5 - 2 = 3, so "3+".
    QTest::newRow("at least three") << Ints({-5}) << "3+";
    QTest::newRow("-2 writes nothing") << Ints({-2, 4}) << "4";
    QTest::newRow("none") << Ints({}) << "";
}

void TSQLiteLibraryCatalogTest::WritesArgumentCounts()
{
    QFETCH(QList<int>, counts);
    QFETCH(QString, text);
    TSQLiteRoutine routine(QStringLiteral("f"), TSQLiteRoutineKind::rkScalar);
    for (const int count : counts)
        routine.AddArgCount(count);
    QCOMPARE(routine.ArgCountText(), text);
    // Only the text is sorted. ArgCounts() keeps the order of adding, so {1, -1, -3} comes back
    // unchanged.
    QCOMPARE(routine.ArgCounts(), counts);
}

void TSQLiteLibraryCatalogTest::KeepsEachArgumentCountOnce()
{
    TSQLiteRoutine routine(QStringLiteral("f"), TSQLiteRoutineKind::rkScalar);
    // The return value is the position of the count in the list. Adding 2 again gives its old
    // position 0 and does not lengthen the list.
    QCOMPARE(routine.AddArgCount(2), 0);
    QCOMPARE(routine.AddArgCount(-1), 1);
    QCOMPARE(routine.AddArgCount(2), 0);
    QCOMPARE(routine.ArgCounts(), Ints({2, -1}));
}

void TSQLiteLibraryCatalogTest::TellsFlagsOnlyWhenRead_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("deterministic");
    QTest::addColumn<bool>("directOnly");
    QTest::newRow("deterministic") << 0x800 << true << true << false;
    QTest::newRow("direct only") << 0x80000 << true << false << true;
    // Carries an extra low bit beside the two tested ones, so the answers must come from testing
    // single bits and not from comparing the whole value.
    QTest::newRow("both") << 0x80801 << true << true << true;
    // Both bits are set but known is false, so both answers have to be false: unread flags count
    // for nothing.
    QTest::newRow("flags never read") << 0x80800 << false << false << false;
    QTest::newRow("no flags") << 0 << true << false << false;
}

void TSQLiteLibraryCatalogTest::TellsFlagsOnlyWhenRead()
{
    QFETCH(int, flags);
    QFETCH(bool, known);
    QFETCH(bool, deterministic);
    QFETCH(bool, directOnly);
    TSQLiteRoutine routine;
    routine.Flags = flags;
    routine.FlagsKnown = known;
    QCOMPARE(routine.Deterministic(), deterministic);
    QCOMPARE(routine.DirectOnly(), directOnly);
}

QTEST_GUILESS_MAIN(TSQLiteLibraryCatalogTest)
#include "TSQLiteLibraryCatalogTest.moc"
