/*
 * Exercises the SQLite driver against real Debian libraries and small test libraries that lack or
 * alter single features. Most tests load a library into a local driver, open a scratch database
 * through it and compare results, error texts or the load generation, a counter that rises with
 * each successful load and each real unload. Data functions supply the rows for the test of the
 * same name. The keyword list is shared by the whole process, so tests that change it must put the
 * defaults back. Connections are declared after their driver, so they are destroyed first, while
 * the library is still loaded.
 */
#include "sqlite/TSQLite3Driver.h"

#include "SQLiteTestHelpers.h"
#include "SQLiteTestLibraries.h"
#include "foundation/ECustomException.h"
#include "sql/SQLQuoting.h"
#include "sqlite/ESQLiteException.h"
#include "sqlite/SQLiteErrors.h"

#include <QSignalSpy>
#include <QTest>

#include <sqlite3.h>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Asks for the library only if the process already holds it, so the check itself does not load it
// and spoil the answer.
bool IsLoadedInProcess(const QString &path)
{
    return TDynamicLibrary::OpenIfLoaded(path).IsOpen();
}

} // namespace

class TSQLite3DriverTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void LoadsARealLibraryAndBindsItsEntryPoints_data();
    void LoadsARealLibraryAndBindsItsEntryPoints();
    void DescribesTheLibraryInOneLine_data();
    void DescribesTheLibraryInOneLine();
    void LoadingTheSameNameAgainChangesNothing_data();
    void LoadingTheSameNameAgainChangesNothing();
    void LoadingAnEmptyNameBeforeAnyLoadLoadsNothing();
    void RefusesALibraryThatIsNoCompleteSQLite_data();
    void RefusesALibraryThatIsNoCompleteSQLite();
    void LoadsTheSameLibraryAgainAfterAFailedSwitch_data();
    void LoadsTheSameLibraryAgainAfterAFailedSwitch();
    void UnloadingTwiceRaisesTheGenerationOnce();
    void FindsABareNameInTheProgramFolderFirst();
    void LoadsTwoLibrariesSideBySide();
    void ReportsTheLibraryKeywords_data();
    void ReportsTheLibraryKeywords();
    void OnlyTheDriverThatFeedsTheKeywordListChangesIt();
    void CountsChangesWithTheWidestCounterAvailable_data();
    void CountsChangesWithTheWidestCounterAvailable();
    void RaisesEngineErrorsWithTheirCodes_data();
    void RaisesEngineErrorsWithTheirCodes();
    void ShapesTheEngineMessage_data();
    void ShapesTheEngineMessage();
    void RaisesNothingForSuccessCodes_data();
    void RaisesNothingForSuccessCodes();
    void LocatesTheErrorInAMultiLineStatement();
    void ReportsNoErrorOffsetWithoutTheEngineFunction();
    void RegistersABaseAutoExtension();
    void ReportsAutoExtensionLoadFailures_data();
    void ReportsAutoExtensionLoadFailures();

private:
    // Snapshot of the default keywords, taken once before the first test. The keyword tests
    // compare the shared list with it after an unload.
    QStringList FDefaultKeywords;
};

void TSQLite3DriverTest::initTestCase()
{
    LoadDefaultKeywords();
    FDefaultKeywords = SQLiteKeywords();
    // Guards the later comparisons: with an empty or truncated default list they could pass
    // without proving anything.
    QVERIFY(FDefaultKeywords.size() > 100);
}

// The two libraries differ in each optional feature listed here, so every flag is checked once as
// present and once as absent.
void TSQLite3DriverTest::LoadsARealLibraryAndBindsItsEntryPoints_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("versionPrefix");
    QTest::addColumn<bool>("encryption");
    QTest::addColumn<bool>("keywords");
    QTest::addColumn<bool>("windowFunctions");
    QTest::addColumn<bool>("errorOffset");
    QTest::newRow("Debian SQLite") << DebianSQLite() << "3.40." << false << true << true << true;
    QTest::newRow("Debian SQLCipher") << DebianSQLCipher() << "3.15." << true << false << false << false;
}

void TSQLite3DriverTest::LoadsARealLibraryAndBindsItsEntryPoints()
{
    QFETCH(QString, library);
    QFETCH(QString, versionPrefix);
    QFETCH(bool, encryption);
    QFETCH(bool, keywords);
    QFETCH(bool, windowFunctions);
    QFETCH(bool, errorOffset);

    TSQLite3Driver driver;
    QVERIFY(!driver.DriverLoaded());
    // A driver starts at generation 0, and its wrapper calls can be used before any load: the
    // version is empty and no driver is reported present.
    QCOMPARE(driver.LoadGeneration(), 0);
    QVERIFY(driver.sqlite3drv_libversion().isEmpty());
    QVERIFY(!driver.sqlite3drv_driver_present());

    QVERIFY(driver.sqlite3drv_load_library(library));
    QVERIFY(driver.DriverLoaded());
    QCOMPARE(driver.LoadGeneration(), 1);
    QCOMPARE(driver.DLLFileName(), library);
    QCOMPARE(driver.sqlite3drv_filename(), library);
    QVERIFY(driver.sqlite3drv_driver_present());
    QVERIFY2(driver.sqlite3drv_libversion().startsWith(versionPrefix), qPrintable(driver.sqlite3drv_libversion()));

    QVERIFY(driver.sqlite3_db_readonly != nullptr);
    QVERIFY(driver.sqlite3_close_v2 != nullptr);
    // Optional entry points stay null when the library lacks them, and the load still succeeds.
    // Code that calls them directly has to test the pointer first.
    QCOMPARE(driver.sqlite3_create_window_function != nullptr, windowFunctions);
    QCOMPARE(driver.sqlite3_error_offset != nullptr, errorOffset);
    QVERIFY(driver.sqlite3drv_supports_backup());
    QVERIFY(driver.sqlite3drv_supports_column_metadata());
    QVERIFY(driver.sqlite3drv_supports_profile());
    QVERIFY(!driver.sqlite3drv_supports_recover());
    QCOMPARE(driver.sqlite3drv_supports_encryption(), encryption);
    QCOMPARE(driver.sqlite3drv_supports_encryption_v2(), encryption);
    QCOMPARE(driver.sqlite3drv_supports_keywords(), keywords);

    const TSQLiteCapabilities capabilities = driver.GetCapabilities();
    QCOMPARE(capabilities.Version, driver.sqlite3drv_libversion());
    QVERIFY(capabilities.FTS3);
    QVERIFY(capabilities.FTS4);
    // FTS5 goes with the absence of encryption only because of how these two libraries were built;
    // the driver has no such rule to keep. A third library row would need its own column.
    QCOMPARE(capabilities.FTS5, !encryption);
    QVERIFY(capabilities.RTREE);
    QVERIFY(!capabilities.ICU);
    QCOMPARE(capabilities.Encryption, encryption);
    QCOMPARE(capabilities.EncryptionV2, encryption);
    // SQLite reports 1 for a build in serialized mode, where threads may share a connection.
    QCOMPARE(capabilities.ThreadSafe, 1);
    QCOMPARE(driver.sqlite3drv_supports_table_list(), !encryption);

    TScratchDatabase db(driver);
    // Runs a statement through the bound functions, which shows that the pointers work and are not
    // merely set.
    QCOMPARE(db.Value("select 6 * 7"), QStringLiteral("42"));
}

void TSQLite3DriverTest::DescribesTheLibraryInOneLine_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("tags");
    QTest::newRow("SQLite") << DebianSQLite() << DebianSQLite() << "[FTS3 FTS4 FTS5 RTREE]";
    QTest::newRow("SQLCipher with keys") << DebianSQLCipher() << DebianSQLCipher() << "[FTS3 FTS4 RTREE ENC2]";
    QTest::newRow("full path gives the file name only")
        << DebianLibFolder() + "/libsqlite3.so.0" << DebianSQLite() << "[FTS3 FTS4 FTS5 RTREE]";
    // The shims cover builds with fewer features. When no tagged feature is found the brackets
    // remain, so the line ends in "[]".
    QTest::newRow("without FTS5, ICU and keys") << TestLib("shim_nofts5") << "libtallowin_shim_nofts5.so"
                                                << "[FTS3 FTS4 RTREE]";
    QTest::newRow("without any tagged feature") << TestLib("shim_noprobes") << "libtallowin_shim_noprobes.so"
                                                << "[]";
}

void TSQLite3DriverTest::DescribesTheLibraryInOneLine()
{
    QFETCH(QString, library);
    QFETCH(QString, fileName);
    QFETCH(QString, tags);
    TSQLite3Driver driver;
    QVERIFY(driver.sqlite3drv_load_library(library));
    // The version is read from the driver, so the rows do not depend on the exact release. The
    // first row gives, for example, "libsqlite3.so.0", the version and "[FTS3 FTS4 FTS5 RTREE]",
    // separated by single blanks.
    QCOMPARE(driver.GetDescription(), fileName + " " + driver.sqlite3drv_libversion() + " " + tags);
}

void TSQLite3DriverTest::LoadingTheSameNameAgainChangesNothing_data()
{
    QTest::addColumn<QString>("again");
    QTest::newRow("same name") << DebianSQLite();
    // No file of this name exists on a case-sensitive file system, so a true result means the name
    // matched the loaded one without regard to case and no load was tried.
    QTest::newRow("other letter case") << QStringLiteral("LIBSQLITE3.SO.0");
}

void TSQLite3DriverTest::LoadingTheSameNameAgainChangesNothing()
{
    QFETCH(QString, again);
    TSQLite3Driver driver;
    QVERIFY(driver.sqlite3drv_load_library(DebianSQLite()));
    void *handle = driver.Library().Handle();
    QVERIFY(driver.sqlite3drv_load_library(again));
    QCOMPARE(driver.LoadGeneration(), 1);
    QCOMPARE(driver.DLLFileName(), DebianSQLite());
    // An unchanged handle and generation together show that the library was not closed and opened
    // again, which would leave open statements and connections pointing into an old load.
    QCOMPARE(driver.Library().Handle(), handle);
    QVERIFY(driver.DriverLoaded());
}

void TSQLite3DriverTest::LoadingAnEmptyNameBeforeAnyLoadLoadsNothing()
{
    TSQLite3Driver driver;
    // True here does not mean that a library is loaded, so callers need DriverLoaded() to find
    // out. After a successful load an empty name behaves differently: the library is unloaded and
    // the result is false.
    QVERIFY(driver.sqlite3drv_load_library(QString()));
    QVERIFY(!driver.DriverLoaded());
    QCOMPARE(driver.LoadGeneration(), 0);
    QVERIFY(driver.sqlite3_libversion == nullptr);
}

void TSQLite3DriverTest::RefusesALibraryThatIsNoCompleteSQLite_data()
{
    QTest::addColumn<QString>("library");
    QTest::newRow("missing file") << TestLibFolder() + "/libnothing-here.so";
    QTest::newRow("not a SQLite library") << TestLib("notsqlite");
    // The hardest case: the earlier required functions can all be found before the load fails, so
    // every pointer set up to then has to be cleared again.
    QTest::newRow("lacks the last required entry point") << TestLib("shim_noreadonly");
}

void TSQLite3DriverTest::RefusesALibraryThatIsNoCompleteSQLite()
{
    QFETCH(QString, library);
    TSQLite3Driver driver;
    QVERIFY(!driver.sqlite3drv_load_library(library));
    QVERIFY(!driver.DriverLoaded());
    // Nothing was loaded before, so a refused library does not count as a change and the
    // generation stays at 0.
    QCOMPARE(driver.LoadGeneration(), 0);
    QVERIFY(driver.DLLFileName().isEmpty());
    QVERIFY(!driver.Library().IsOpen());
    // Pointers must be null after a refusal, since they would otherwise lead into a library that
    // has been closed. Required and optional ones are both sampled.
    QVERIFY(driver.sqlite3_libversion == nullptr);
    QVERIFY(driver.sqlite3_close_v2 == nullptr);
    QVERIFY(driver.sqlite3_extended_errcode == nullptr);
    QVERIFY(driver.sqlite3_backup_init == nullptr);
    // Refusing is not enough; the library must also be closed, or it would stay mapped into the
    // process.
    QVERIFY(!IsLoadedInProcess(library));
    QVERIFY(!driver.sqlite3drv_driver_present());
}

void TSQLite3DriverTest::LoadsTheSameLibraryAgainAfterAFailedSwitch_data()
{
    QTest::addColumn<QString>("other");
    QTest::newRow("a library that is no SQLite") << TestLib("notsqlite");
    QTest::newRow("a missing library") << TestLibFolder() + "/libmissing.so";
    QTest::newRow("an empty name") << QString();
}

void TSQLite3DriverTest::LoadsTheSameLibraryAgainAfterAFailedSwitch()
{
    QFETCH(QString, other);
    TSQLite3Driver driver;
    QVERIFY(driver.sqlite3drv_load_library(DebianSQLite()));
    QVERIFY(!driver.sqlite3drv_load_library(other));
    QVERIFY(!driver.DriverLoaded());
    // The first load gives 1 and unloading it for the switch gives 2. The failed load adds
    // nothing.
    QCOMPARE(driver.LoadGeneration(), 2);
    // The name of the last library that loaded survives the failed switch. A check for "same name,
    // nothing to do" must therefore also look at whether a library is loaded, or the reload below
    // would be skipped.
    QCOMPARE(driver.DLLFileName(), DebianSQLite());

    QVERIFY(driver.sqlite3drv_load_library(DebianSQLite()));
    QVERIFY(driver.DriverLoaded());
    QCOMPARE(driver.LoadGeneration(), 3);
    TScratchDatabase db(driver);
    QCOMPARE(db.Value("select 1"), QStringLiteral("1"));
}

void TSQLite3DriverTest::UnloadingTwiceRaisesTheGenerationOnce()
{
    TSQLite3Driver driver;
    QVERIFY(driver.sqlite3drv_load_library(DebianSQLCipher()));
    driver.sqlite3drv_unload_library();
    // Generation 1 comes from the load and 2 from the unload. The second unload finds nothing
    // loaded and leaves the number alone, so holders of the old value are not told of a change
    // that did not happen.
    QCOMPARE(driver.LoadGeneration(), 2);
    driver.sqlite3drv_unload_library();
    QCOMPARE(driver.LoadGeneration(), 2);
    QVERIFY(!driver.DriverLoaded());
    // The name outlives the unload, while the function pointers do not.
    QCOMPARE(driver.DLLFileName(), DebianSQLCipher());
    QVERIFY(driver.sqlite3_open == nullptr);
}

void TSQLite3DriverTest::FindsABareNameInTheProgramFolderFirst()
{
    // A library copied next to the executable wins over the loader's search.
    const QString local = TDynamicLibrary::ProgramFolder() + "/tallowin-local-copy.lib";
    // QFile::copy does not overwrite, so a copy left behind by an aborted run would make the next
    // line fail.
    QFile::remove(local);
    QVERIFY(QFile::copy(TestLib("shim_noprobes"), local));
    {
        // The inner block destroys the driver before the copied file is removed.
        TSQLite3Driver driver;
        QVERIFY(driver.sqlite3drv_load_library(QStringLiteral("tallowin-local-copy.lib")));
        // Empty brackets are the mark of the shim without probes, which proves that the local copy
        // was the library loaded.
        QVERIFY(driver.GetDescription().endsWith(QStringLiteral(" []")));
    }
    QVERIFY(QFile::remove(local));
}

void TSQLite3DriverTest::LoadsTwoLibrariesSideBySide()
{
    // Each driver holds its own function pointers, so two engines can run in one process. This one
    // stays loaded throughout, while the other comes and goes in the inner block.
    TSQLite3Driver serving;
    QVERIFY(serving.sqlite3drv_load_library(DebianSQLite()));
    TScratchDatabase servingDb(serving);
    QCOMPARE(servingDb.Exec("create table t(a); insert into t values (1), (2)"), 0);
    {
        TSQLite3Driver other;
        QVERIFY(other.sqlite3drv_load_library(DebianSQLCipher()));
        TScratchDatabase otherDb(other);
        // The version as seen by SQL is compared with the version from the driver on both sides.
        // If one library's calls were bound to the other's functions, these values would not
        // agree, as the two versions differ.
        QCOMPARE(otherDb.Value("select sqlite_version()"), other.sqlite3drv_libversion());
        QCOMPARE(servingDb.Value("select sqlite_version()"), serving.sqlite3drv_libversion());
        QVERIFY(other.sqlite3drv_libversion() != serving.sqlite3drv_libversion());
    }
    // Shutting the other engine down left the serving one running.
    QCOMPARE(servingDb.Value("select count(*) from t"), QStringLiteral("2"));
    QVERIFY(serving.sqlite3drv_can_execute("select 1"));
}

void TSQLite3DriverTest::ReportsTheLibraryKeywords_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<bool>("offered");
    QTest::newRow("SQLite lists its keywords") << DebianSQLite() << true;
    QTest::newRow("SQLCipher has no keyword functions") << DebianSQLCipher() << false;
}

void TSQLite3DriverTest::ReportsTheLibraryKeywords()
{
    QFETCH(QString, library);
    QFETCH(bool, offered);
    TSQLite3Driver driver;
    // Set before the load, because loading is the moment when the library's keywords are published
    // to the shared list.
    driver.SetFeedsKeywordList(true);
    QVERIFY(driver.sqlite3drv_load_library(library));

    // The marker tells two outcomes apart: on success the list is replaced and the marker is gone,
    // and without keyword functions the list is left exactly as it was.
    QStringList keywords{QStringLiteral("untouched")};
    QCOMPARE(driver.GetKeywords(keywords), offered);
    if (offered) {
        QCOMPARE(keywords.size(), driver.sqlite3_keyword_count());
        QVERIFY(keywords.contains(QStringLiteral("SELECT")));
        QVERIFY(keywords.contains(QStringLiteral("RETURNING")));
        QVERIFY(!keywords.contains(QStringLiteral("untouched")));
        QStringList expected = keywords;
        // Both lists are sorted the same way first, so the test compares their contents and does
        // not depend on the order in which either is kept.
        expected.sort(Qt::CaseInsensitive);
        QStringList published = SQLiteKeywords();
        published.sort(Qt::CaseInsensitive);
        QCOMPARE(published, expected);
    } else {
        QCOMPARE(keywords, QStringList{QStringLiteral("untouched")});
        QCOMPARE(SQLiteKeywords(), FDefaultKeywords);
    }
    // Unloading brings the defaults back, so the shared list never describes a library that is
    // gone. Without keyword functions the defaults were in place all along.
    driver.sqlite3drv_unload_library();
    QCOMPARE(SQLiteKeywords(), FDefaultKeywords);
}

void TSQLite3DriverTest::OnlyTheDriverThatFeedsTheKeywordListChangesIt()
{
    const QStringList marker{QStringLiteral("ONLYWORD")};
    // A one-word list that no library would supply makes any unwanted change visible at once.
    SetSQLiteKeywords(marker);
    {
        // SetFeedsKeywordList is not called here, so neither the load nor the destruction at the
        // end of the block may touch the shared list.
        TSQLite3Driver throwAway;
        QVERIFY(throwAway.sqlite3drv_load_library(DebianSQLite()));
        QCOMPARE(SQLiteKeywords(), marker);
    }
    QCOMPARE(SQLiteKeywords(), marker);
    // The list belongs to the process, so the marker would otherwise reach the tests that follow.
    LoadDefaultKeywords();
}

void TSQLite3DriverTest::CountsChangesWithTheWidestCounterAvailable_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<qlonglong>("changes");
    QTest::addColumn<qlonglong>("totalChanges");
    // 3000000000 is above 2147483647, the largest signed 32-bit value, so it comes through whole
    // only if the driver uses the 64-bit counters.
    QTest::newRow("64-bit counters") << TestLib("shim_bigchanges") << 3000000000LL << 3000000001LL;
    // With only the 32-bit functions the same counts wrap: 3000000000 - 4294967296 = -1294967296,
    // and the total becomes -1294967295. The driver passes these values on unchanged.
    QTest::newRow("32-bit counters wrap")
        << TestLib("shim_bigchanges32") << qlonglong(qint32(3000000000U)) << qlonglong(qint32(3000000001U));
}

void TSQLite3DriverTest::CountsChangesWithTheWidestCounterAvailable()
{
    QFETCH(QString, library);
    QFETCH(qlonglong, changes);
    QFETCH(qlonglong, totalChanges);
    TSQLite3Driver driver;
    QVERIFY(driver.sqlite3drv_load_library(library));
    TScratchDatabase db(driver);
    QCOMPARE(driver.sqlite3drv_changes(db.Handle()), changes);
    QCOMPARE(driver.sqlite3drv_total_changes(db.Handle()), totalChanges);
    // Without a connection both counters give 0.
    QCOMPARE(driver.sqlite3drv_changes(nullptr), 0LL);
    QCOMPARE(driver.sqlite3drv_total_changes(nullptr), 0LL);
}

void TSQLite3DriverTest::RaisesEngineErrorsWithTheirCodes_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<bool>("passEngineMessage");
    QTest::newRow("SQLite, message from the connection") << DebianSQLite() << false;
    // sqlite3_exec can hand its error text back through a pointer. This row passes that text
    // along, while the others leave the driver to fetch it from the connection; the exception must
    // be the same either way.
    QTest::newRow("SQLite, message handed back by exec") << DebianSQLite() << true;
    QTest::newRow("SQLCipher, message from the connection") << DebianSQLCipher() << false;
}

void TSQLite3DriverTest::RaisesEngineErrorsWithTheirCodes()
{
    QFETCH(QString, library);
    QFETCH(bool, passEngineMessage);
    TSQLite3Driver driver;
    QVERIFY(driver.sqlite3drv_load_library(library));
    TScratchDatabase db(driver);
    QCOMPARE(db.Exec("create table t(a unique); insert into t values (1); "
                     "create table n(a not null)"),
             0);
    // Real row counts go through the 32-bit counter on SQLCipher and the 64-bit one on SQLite.
    QCOMPARE(db.Exec("insert into t values (2), (3)"), 0);
    // The last statement inserted two rows. The total is three because it also counts the single
    // row from the setup script; creating tables adds nothing.
    QCOMPARE(driver.sqlite3drv_changes(db.Handle()), 2LL);
    QCOMPARE(driver.sqlite3drv_total_changes(db.Handle()), 3LL);

    char *message = nullptr;
    const int rc = driver.sqlite3_exec(db.Handle(), "insert into t values (1)", nullptr, nullptr,
                                       passEngineMessage ? &message : nullptr);
    QCOMPARE(rc, SQLITE_CONSTRAINT);
    try {
        driver.sqlite3drv_check_error_msg(db.Handle(), rc, message);
        QFAIL("no exception");
    } catch (const ESQLiteException &error) {
        QCOMPARE(error.Message(), QStringLiteral("UNIQUE constraint failed: t.a"));
        // The primary code sits in the low byte of the extended one: 2067 = 8 * 256 + 19, a unique
        // constraint. Both codes travel as text parameters of the exception.
        QCOMPARE(error.GetParam(QStringLiteral("ErrorCode")), QStringLiteral("19"));
        QCOMPARE(error.GetParam(QStringLiteral("ExtendedErrorCode")), QStringLiteral("2067"));
    }
    QCOMPARE(driver.sqlite3drv_get_extended_error_code(db.Handle(), 19), 2067);
    // An extended code that does not belong to the given primary code is not reported.
    QCOMPARE(driver.sqlite3drv_get_extended_error_code(db.Handle(), 1), 1);
    QCOMPARE(driver.sqlite3drv_get_extended_error_code(nullptr, 19), 19);

    QCOMPARE(db.Exec("insert into n values (null)"), SQLITE_CONSTRAINT);
    try {
        // The message argument is left out here, so the text comes from the connection. The
        // extended code is 1299 = 5 * 256 + 19, a NOT NULL constraint.
        driver.sqlite3drv_check_error_msg(db.Handle(), SQLITE_CONSTRAINT);
        QFAIL("no exception");
    } catch (const ESQLiteException &error) {
        QCOMPARE(error.Message(), QStringLiteral("NOT NULL constraint failed: n.a"));
        QCOMPARE(error.GetParam(QStringLiteral("ExtendedErrorCode")), QStringLiteral("1299"));
    }
}

namespace {

// The driver that runs the connection of ShapesTheEngineMessage, for its SQL function.
const TSQLite3Driver *GMessageDriver = nullptr;

// SQL function that fails with its own argument as the error text, which lets a test put any
// message on a connection. The calls go through the driver's pointers because a callback must use
// the same library that runs the connection. GMessageDriver has to be set before the function is
// used; -1 means the text runs up to its terminating zero.
void ErrorWithArgument(sqlite3_context *context, int, sqlite3_value **argv)
{
    GMessageDriver->sqlite3_result_error(
        context, reinterpret_cast<const char *>(GMessageDriver->sqlite3_value_text(argv[0])), -1);
}

} // namespace

// The table text is the driver's fixed wording for a result code, here code 1. It completes a
// message that ends in a colon and replaces one that is blank or says "not an error" in any letter
// case.
void TSQLite3DriverTest::ShapesTheEngineMessage_data()
{
    QTest::addColumn<QByteArray>("engineText");
    QTest::addColumn<QString>("message");
    QTest::newRow("kept unchanged") << QByteArray("Something went wrong") << "Something went wrong";
    QTest::newRow("a colon at the end gets the table text")
        << QByteArray("Cannot go on:") << "Cannot go on: SQL error or missing database";
    QTest::newRow("trailing blanks and controls go") << QByteArray("Trimmed \t\r\n ") << "Trimmed";
    QTest::newRow("only blanks: the table text") << QByteArray("  \n") << "SQL error or missing database";
    QTest::newRow("not an error: the table text") << QByteArray("Not An Error") << "SQL error or missing database";
}

void TSQLite3DriverTest::ShapesTheEngineMessage()
{
    QFETCH(QByteArray, engineText);
    QFETCH(QString, message);
    TSQLite3Driver driver;
    QVERIFY(driver.sqlite3drv_load_library(DebianSQLite()));
    GMessageDriver = &driver;
    TScratchDatabase db(driver);
    QCOMPARE(driver.sqlite3_create_function(db.Handle(), "fail_with", 1, SQLITE_UTF8, nullptr, &ErrorWithArgument,
                                            nullptr, nullptr),
             0);
    // The text is pasted into an SQL literal as it stands, so a row must not contain a single
    // quote. Tabs and line breaks are allowed there.
    const QByteArray sql = "select fail_with('" + engineText + "')";
    QCOMPARE(db.Exec(sql.constData()), SQLITE_ERROR);
    QCOMPARE(driver.sqlite3drv_get_error_msg(db.Handle(), SQLITE_ERROR), message);
    // The driver is local to this test, so the global pointer must not outlive it.
    GMessageDriver = nullptr;
}

void TSQLite3DriverTest::RaisesNothingForSuccessCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("ok") << SQLITE_OK;
    QTest::newRow("row") << SQLITE_ROW;
    QTest::newRow("done") << SQLITE_DONE;
}

void TSQLite3DriverTest::RaisesNothingForSuccessCodes()
{
    QFETCH(int, code);
    TSQLite3Driver driver;
    QVERIFY(driver.sqlite3drv_load_library(DebianSQLite()));
    TScratchDatabase db(driver);
    // The check is that nothing is thrown: row and done are not errors, although their codes are
    // not 0.
    driver.sqlite3drv_check_error_msg(db.Handle(), code);
    if (code != SQLITE_OK)
        QVERIFY(driver.sqlite3drv_get_error_msg(db.Handle(), code).isEmpty());
    // Without a connection the message comes from the table alone.
    QCOMPARE(driver.sqlite3drv_get_error_msg(nullptr, 26), QStringLiteral("File is encrypted or not a database"));
    // The connection has no error of its own at this point, so the text for code 5 comes from the
    // table.
    QCOMPARE(driver.sqlite3drv_get_error_msg(db.Handle(), 5), QStringLiteral("The database file is locked"));
}

void TSQLite3DriverTest::LocatesTheErrorInAMultiLineStatement()
{
    TSQLite3Driver driver;
    QVERIFY(driver.sqlite3drv_load_library(DebianSQLite()));
    TScratchDatabase db(driver);
    // The statement mixes both kinds of line end and has a two-byte letter before the error, so
    // byte offsets and character positions drift apart. The unknown column starts at byte 24 but
    // at character 23, both counted from 0, since "ä" takes two bytes in UTF-8.
    const QString sql = QStringLiteral("select 1,\r\n  2,\n  'ä', nosuchcol\nfrom sqlite_master");
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const int rc = driver.sqlite3_prepare_v2(db.Handle(), utf8.constData(), -1, &stmt, nullptr);
    QCOMPARE(rc, SQLITE_ERROR);
    const int byteOffset = driver.sqlite3drv_get_error_byte_offset(db.Handle());
    QVERIFY(byteOffset > 0);
    const int position = Utf8OffsetToCharIndex(sql, byteOffset);
    // Positions count from 1 and QString counts from 0, hence the subtraction: position 24 is
    // index 23.
    QCOMPARE(sql.mid(position - 1, 9), QStringLiteral("nosuchcol"));
    QCOMPARE(TokenLengthAt(sql, position), 9);
    QCOMPARE(FormatErrorPosition(sql, position),
             QStringLiteral("Error at line 3, column 8 of the statement:\r\n    'ä', nosuchcol"));
}

void TSQLite3DriverTest::ReportsNoErrorOffsetWithoutTheEngineFunction()
{
    TSQLite3Driver driver;
    QVERIFY(driver.sqlite3drv_load_library(DebianSQLCipher()));
    TScratchDatabase db(driver);
    QCOMPARE(db.Exec("select nosuchcol"), SQLITE_ERROR);
    // The value -1 means that no offset is known, whether the library lacks the function or there
    // is no connection.
    QCOMPARE(driver.sqlite3drv_get_error_byte_offset(db.Handle()), -1);
    QCOMPARE(driver.sqlite3drv_get_error_byte_offset(nullptr), -1);
    // An unknown offset turns into position 0, which cannot be mistaken for a real one because
    // positions start at 1.
    QCOMPARE(Utf8OffsetToCharIndex(QStringLiteral("select nosuchcol"), -1), 0);
}

void TSQLite3DriverTest::RegistersABaseAutoExtension()
{
    TSQLite3Driver driver;
    QVERIFY(driver.sqlite3drv_load_library(DebianSQLite()));
    // The spy is attached before the first registration, so it sees one signal for registering and
    // a second for the reset.
    QSignalSpy changed(&driver, &TSQLite3Driver::AutoExtensionsChanged);
    driver.sqlite3drv_auto_load_extension(TestLib("testext"), QStringLiteral("sqlite3_tallowintest_init"));
    QCOMPARE(changed.count(), 1);
    {
        // SQLite runs auto extensions while a connection opens, so the database has to be created
        // after the registration.
        TScratchDatabase db(driver);
        QCOMPARE(db.Value("select tallowin_twice(21)"), QStringLiteral("42"));
    }
    driver.sqlite3drv_reset_auto_extension();
    QCOMPARE(changed.count(), 2);
    // A fresh connection is needed to see the reset, which affects only connections opened later.
    // The function is unknown there and the query ends with error 1.
    TScratchDatabase db(driver);
    QCOMPARE(db.Value("select tallowin_twice(21)"), QStringLiteral("<error 1>"));
}

void TSQLite3DriverTest::ReportsAutoExtensionLoadFailures_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("entryPoint");
    QTest::addColumn<QString>("messageStart");
    const QString missing = TestLibFolder() + "/libmissing-extension.so";
    // The path appears twice: once in the driver's own sentence and again at the start of the
    // system loader's text. Only the beginning is given, as the rest of the loader's wording
    // depends on the system.
    QTest::newRow("library does not load") << missing << "sqlite3_extension_init"
                                           << "Could not load library: " + missing + "\r\n" + missing;
    // This library loads, so the failure comes from looking up the entry point, and the message
    // has to name both the function and the file.
    QTest::newRow("entry point missing") << TestLib("testext") << "sqlite3_nothing_init"
                                         << "Entry point sqlite3_nothing_init not found in library: " +
                                                TestLib("testext");
}

void TSQLite3DriverTest::ReportsAutoExtensionLoadFailures()
{
    QFETCH(QString, fileName);
    QFETCH(QString, entryPoint);
    QFETCH(QString, messageStart);
    TSQLite3Driver driver;
    QVERIFY(driver.sqlite3drv_load_library(DebianSQLite()));
    VerifyAutoLoadFails(driver, fileName, entryPoint, messageStart);
}

QTEST_GUILESS_MAIN(TSQLite3DriverTest)
#include "TSQLite3DriverTest.moc"
