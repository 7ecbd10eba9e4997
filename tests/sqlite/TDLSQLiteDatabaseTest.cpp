/*
 * Checks how TDLSQLiteDatabase opens, creates, encrypts, profiles and closes SQLite databases,
 * along with the collation and text-comparison helpers used with it. Tests build database objects
 * on the plain driver or on the cipher driver, act on them, then compare status, errors, stored
 * keys or query results with fixed expectations. Where a slot has a partner ending in _data, Qt
 * Test fills a table from that partner first and runs the test once per row. File-based tests
 * share one temporary directory, so each works under its own file name. Failures are asserted
 * through captured exceptions and their parameters, mainly the SQLite result code.
 */
#include "sqlite/TDLSQLiteDatabase.h"

#include "TDLSQLiteDatabaseFixture.h"
#include "sqlite/SQLiteCollations.h"
#include "sqlite/SQLiteText.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <vector>

using namespace Tallowin;
using namespace Tallowin::Test;

// Lets the status be used as a column type, so that ReportsOpenErrors can fetch the expected
// status from its data rows.
Q_DECLARE_METATYPE(Tallowin::TDatabaseStatus)

namespace {

// Creates or replaces a file with exactly these bytes. A failed open marks the running test as
// failed, but the return inside QVERIFY leaves only this helper.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // WriteOnly truncates what was there, so header.bin can be rewritten for each row without
    // leftovers from a longer one, and an empty array gives a file of zero bytes.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Qt Test calls the private slots in the order of declaration. A data slot is matched to its test
// by name alone, so renaming a test means renaming its _data partner as well.
class TDLSQLiteDatabaseTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void OpensMemoryDatabasesInAnyLetterCase_data();
    void OpensMemoryDatabasesInAnyLetterCase();
    void ReportsOpenErrors_data();
    void ReportsOpenErrors();
    void OpensAnEmptyFileAsAnEmptyDatabase();
    void TellsTheFileVersionFromItsHeader_data();
    void TellsTheFileVersionFromItsHeader();
    void GivesEveryConnectionItsDefaults();
    void WaitsForALockBeforeReportingBusy();
    void ReportsTheStatusOfAClosedFile();
    void OpensReadOnlyAndRefusesWrites();
    void RefusesChangesThatNeedAClosedConnection();
    void CreatesADatabaseWithItsParameters();
    void RefusesToCreateOverAnOpenOrExistingDatabase();
    void RollsBackAnOpenTransactionOnDisconnect();
    void InterruptsAStatementThroughTheProgressHook();
    void RefusesLoadExtensionInsideAView();
    void InstallsGenericCollationsOnDemand_data();
    void InstallsGenericCollationsOnDemand();
    void FailsOnAMissingCollationWhenNotInstalling();
    void ComparesNumericStrings_data();
    void ComparesNumericStrings();
    void ReadsTheTextEncoding_data();
    void ReadsTheTextEncoding();

    void OpensAnEncryptedFileWithItsKey();
    void ReportsAWrongOrMissingKey_data();
    void ReportsAWrongOrMissingKey();
    void RefusesAKeyWithoutEncryptionSupport();
    void RecordsKeysThatPragmasSet();
    void ReopensWithTheKeyAPragmaSet();
    void RekeysAnOpenDatabase();
    void NeverShowsAKeyInErrorsOrEvents();
    void ProfilesEachStatementWithItsOwnText_data();
    void ProfilesEachStatementWithItsOwnText();
    void TellsTheEngineTextFromACompiledText_data();
    void TellsTheEngineTextFromACompiledText();

private:
    // Shared by all the tests and deleted with its contents when the test object is destroyed. A
    // new test needs a file name of its own, or it will find the tables, or the encryption, that
    // another test left behind.
    QTemporaryDir FDir;
};

// A failure here keeps Qt Test from running any of the tests, which would otherwise each fail for
// want of the library or of a place to write.
void TDLSQLiteDatabaseTest::initTestCase()
{
    QVERIFY(Driver().DriverLoaded());
    QVERIFY(FDir.isValid());
}

// SQLite itself knows only the lower-case name as a memory database and would take the other
// spellings for file names, so these rows pass only if the class handles letter case itself.
void TDLSQLiteDatabaseTest::OpensMemoryDatabasesInAnyLetterCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("lower") << ":memory:";
    QTest::newRow("upper") << ":MEMORY:";
    QTest::newRow("mixed") << ":Memory:";
}

void TDLSQLiteDatabaseTest::OpensMemoryDatabasesInAnyLetterCase()
{
    QFETCH(QString, name);
    auto db = MakeDatabase(name);
    // A closed memory database has no file to come back to, so it is unavailable rather than
    // disconnected, although Exists answers true.
    QCOMPARE(db->GetStatus(), TDatabaseStatus::dsUnavailable);
    QVERIFY(db->Exists());
    db->SetConnected(true);
    QVERIFY(db->Connected());
    QCOMPARE(db->GetStatus(), TDatabaseStatus::dsConnected);
    QCOMPARE(db->GetStringValue(QStringLiteral("select count(*) from sqlite_master")), QStringLiteral("0"));
    db->SetConnected(false);
    QVERIFY(!db->Connected());
    // The list of databases belongs to the open connection: "main=" while it is open, nothing once
    // it is closed.
    QVERIFY(db->GetDatabases().isEmpty());
}

void TDLSQLiteDatabaseTest::ReportsOpenErrors_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<QString>("message");    // %1 is the file name
    QTest::addColumn<QString>("errorCode");
    QTest::addColumn<TDatabaseStatus>("status");
    // This case is refused before the engine reports anything, hence the empty error code and a
    // status of unavailable instead of access error.
    QTest::newRow("missing file") << QByteArray() << "File %1 does not exist"
                                  << "" << TDatabaseStatus::dsUnavailable;
    QTest::newRow("plain text file") << QByteArray("This is not a database at all, just some text.\n")
                                     << "file is not a database"
                                     << "26" << TDatabaseStatus::dsAccessError;
    // The text is padded with zero bytes to 1024, giving the header a file around it. The engine
    // code is 26 as for plain text, but the version 2 header selects a more specific message.
    QTest::newRow("SQLite 2 file")
        << QByteArray("** This file contains an SQLite 2.1 database **").leftJustified(1024, '\0')
        << "Database version is not supported"
        << "26" << TDatabaseStatus::dsAccessError;
}

void TDLSQLiteDatabaseTest::ReportsOpenErrors()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QFETCH(QString, errorCode);
    QFETCH(TDatabaseStatus, status);
    // The row's tag is part of the name, so the missing-file row gets a path that the other rows
    // have not created.
    const QString path = FDir.filePath(QStringLiteral("open-%1.db").arg(QTest::currentDataTag()));
    if (!content.isEmpty())
        WriteFile(path, content);
    auto db = MakeDatabase(path);
    const ESQLiteException error = CatchSQLiteError([&] { db->SetConnected(true); });
    // QString::arg warns when there is no place marker, so the path is filled in only for messages
    // that contain %1.
    const QString expected = message.contains(QStringLiteral("%1")) ? message.arg(path) : message;
    // Only the beginning is compared, because an error message may carry more details after its
    // first sentence.
    QVERIFY2(error.Message().startsWith(expected), qPrintable(error.Message()));
    QVERIFY(error.IsFatal());
    QCOMPARE(error.GetParam(QStringLiteral("ErrorCode")), errorCode);
    QCOMPARE(error.GetParam(QStringLiteral("File")), path);
    QVERIFY(!db->Connected());
    QCOMPARE(db->GetStatus(), status);
    // A failed open must leave the disk as it was: SQLite creates missing files by default, so the
    // missing-file row would end with a new file if the path were simply handed to the engine.
    QCOMPARE(QFileInfo::exists(path), !content.isEmpty());
}

// A file of zero bytes is a valid database without tables for SQLite, unlike a missing file, which
// ReportsOpenErrors expects to be refused.
void TDLSQLiteDatabaseTest::OpensAnEmptyFileAsAnEmptyDatabase()
{
    const QString path = FDir.filePath(QStringLiteral("empty.db"));
    WriteFile(path, QByteArray());
    auto db = MakeDatabase(path);
    db->SetConnected(true);
    QCOMPARE(db->GetStringValue(QStringLiteral("select count(*) from sqlite_master")), QStringLiteral("0"));
}

void TDLSQLiteDatabaseTest::TellsTheFileVersionFromItsHeader_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<int>("version");
    // The length is passed explicitly because the header's 16th byte is a zero, at which the
    // constructor without a length would stop after 15 bytes.
    QTest::newRow("version 3") << QByteArray("SQLite format 3\0", 16) << 3;
    QTest::newRow("version 2") << QByteArray("** This file contains an SQLite 2.1 database **") << 2;
    QTest::newRow("mentions SQLite only") << QByteArray("SQLite is great") << 0;
    QTest::newRow("text") << QByteArray("hello") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    // The signature starts at byte 60 here, too far into the file to count as a header, so the
    // answer is 0.
    QTest::newRow("SQLite after 50 bytes") << QByteArray(60, ' ') + "SQLite format 3" << 0;
}

void TDLSQLiteDatabaseTest::TellsTheFileVersionFromItsHeader()
{
    QFETCH(QByteArray, header);
    QFETCH(int, version);
    const QString path = FDir.filePath(QStringLiteral("header.bin"));
    WriteFile(path, header);
    QCOMPARE(TDLSQLiteDatabase::SQLiteFileVersion(path), version);
    // An absent file gives 0 as well, the same answer as an unknown format, and raises nothing.
    QCOMPARE(TDLSQLiteDatabase::SQLiteFileVersion(FDir.filePath(QStringLiteral("absent.bin"))), 0);
}

void TDLSQLiteDatabaseTest::GivesEveryConnectionItsDefaults()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    // SQLite leaves foreign key checks off unless asked, so the 1 shows that connecting turned
    // them on.
    QCOMPARE(db->GetStringValue(QStringLiteral("pragma foreign_keys")), QStringLiteral("1"));
    QCOMPARE(db->GetStringValue(QStringLiteral("pragma full_column_names")), QStringLiteral("0"));
    QVERIFY(db->LoadExtensionEnabled());
    QCOMPARE(db->GetSavepointCount(), 0);
    // An entry is the database name, an equals sign and the file path, which is empty for a memory
    // database.
    QCOMPARE(db->GetDatabases(), QStringList{QStringLiteral("main=")});
    // Defensive mode is on: the schema table cannot be written even with writable_schema.
    db->Execute(QStringLiteral("create table t(a)"));
    // Starting at -1 makes the comparison fail if the call below does not write an answer.
    int value = -1;
    // Passing -1 as the new setting asks for the current state without changing it.
    db->SQLite3Driver()->sqlite3_db_config(db->Handle(), 1010, -1, &value);
    QCOMPARE(value, 1);
}

// Two connections to one file: the first holds an exclusive lock, the second must keep trying
// before it reports SQLite's busy code, 5. The test therefore takes about three seconds.
void TDLSQLiteDatabaseTest::WaitsForALockBeforeReportingBusy()
{
    const QString path = FDir.filePath(QStringLiteral("locked.db"));
    auto holder = OpenDatabase(path, QStringLiteral("create table t(a)"));
    // Opened before the lock is taken, since connecting reads the file and an exclusive lock could
    // hold that up too, putting the wait in the wrong place.
    auto db = OpenDatabase(path);
    holder->Execute(QStringLiteral("begin exclusive"));
    QElapsedTimer timer;
    timer.start();
    const ESQLiteException error = CatchSQLiteError([&] { db->Execute(QStringLiteral("insert into t values (1)")); });
    // The engine retries for the connection's busy timeout of 3 seconds before it gives up.
    QVERIFY2(timer.elapsed() >= 2500, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(error.GetParam(QStringLiteral("ErrorCode")), QStringLiteral("5"));
    // Ends the transaction that was begun with plain SQL text, so Rollback does not depend on
    // BeginTransaction having been called.
    holder->Rollback();
}

void TDLSQLiteDatabaseTest::ReportsTheStatusOfAClosedFile()
{
    const QString path = FDir.filePath(QStringLiteral("status.db"));
    // Only the file is wanted; the result is not kept, and the checks below start from a new
    // object that has not been connected yet.
    OpenDatabase(path, QStringLiteral("create table t(a)"));
    auto db = MakeDatabase(path);
    QCOMPARE(db->GetStatus(), TDatabaseStatus::dsDisconnected);
    QVERIFY(db->Exists());
    db->SetConnected(true);
    QCOMPARE(db->GetStatus(), TDatabaseStatus::dsConnected);
    db->SetConnected(false);
    QCOMPARE(db->GetStatus(), TDatabaseStatus::dsDisconnected);
    QVERIFY(!MakeDatabase(FDir.filePath(QStringLiteral("none.db")))->Exists());
}

void TDLSQLiteDatabaseTest::OpensReadOnlyAndRefusesWrites()
{
    const QString path = FDir.filePath(QStringLiteral("readonly.db"));
    OpenDatabase(path, QStringLiteral("create table t(a)"));
    auto db = MakeDatabase(path);
    // Must come before connecting, because the setter raises an error on an open connection, as
    // RefusesChangesThatNeedAClosedConnection shows.
    db->SetOpenReadOnly(true);
    db->SetConnected(true);
    QVERIFY(db->GetDatabaseReadOnly(QStringLiteral("main")));
    // An unknown database name answers false instead of raising an error, so false alone does not
    // prove that a database can be written.
    QVERIFY(!db->GetDatabaseReadOnly(QStringLiteral("nosuchdb")));
    const ESQLiteException error = CatchSQLiteError([&] { db->Execute(QStringLiteral("insert into t values (1)")); });
    // 8 is SQLite's read-only code: the refusal comes from the engine when the insert runs, and
    // the connection itself opened normally.
    QCOMPARE(error.GetParam(QStringLiteral("ErrorCode")), QStringLiteral("8"));
    QVERIFY(error.Message().startsWith(QStringLiteral("attempt to write a readonly database")));
}

void TDLSQLiteDatabaseTest::RefusesChangesThatNeedAClosedConnection()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    QCOMPARE(RaisedMessage([&] { db->SetOpenReadOnly(true); }), QStringLiteral("Cannot set ReadOnly while connected"));
    QCOMPARE(RaisedMessage([&] { db->SetFileName(QStringLiteral("other.db")); }),
             QStringLiteral("Cannot change FileName while connected"));
    QCOMPARE(RaisedMessage([&] { db->SetSQLite3Driver(&CipherDriver()); }),
             QStringLiteral("Cannot change the SQLite driver while connected"));
    // A refused setter must leave the old value in place; otherwise the object would describe a
    // connection other than the one it holds.
    QCOMPARE(db->SQLite3Driver(), &Driver());
    QVERIFY(!db->OpenReadOnly());
    db->SetConnected(false);
    // On a closed connection Execute raises an error, while the reading calls below answer with
    // empty or zero values. Callers cannot tell such an empty string from an empty result.
    QCOMPARE(RaisedMessage([&] { db->Execute(QStringLiteral("select 1")); }),
             QStringLiteral("Database not connected."));
    QCOMPARE(db->GetStringValue(QStringLiteral("select 1")), QString());
    QCOMPARE(db->GetTotalChanges(), 0);
    QVERIFY(db->GetOpenStatements().isEmpty());
}

void TDLSQLiteDatabaseTest::CreatesADatabaseWithItsParameters()
{
    const QString path = FDir.filePath(QStringLiteral("created.db"));
    auto db = MakeDatabase(path);
    // The arguments are auto-vacuum mode, page size, encoding and key; the call also leaves the
    // database connected. SQLite takes these settings before the first content is written, so they
    // have to be applied ahead of any table.
    db->CreateDatabase(1, 8192, QStringLiteral("UTF-16le"), QByteArray());
    QVERIFY(db->Connected());
    db->Execute(QStringLiteral("create table t(a)"));
    QCOMPARE(db->DatabaseParams().PageSize(), 8192);
    QCOMPARE(db->DatabaseParams().AutoVacuum(), 1);
    QCOMPARE(db->DatabaseParams().Encoding(), QStringLiteral("UTF-16le"));
    db->SetConnected(false);
    // The parameters describe the open connection, so the page size reads as 0 after closing
    // instead of keeping the old 8192.
    QCOMPARE(db->DatabaseParams().PageSize(), 0);
    QCOMPARE(TDLSQLiteDatabase::SQLiteFileVersion(path), 3);
}

void TDLSQLiteDatabaseTest::RefusesToCreateOverAnOpenOrExistingDatabase()
{
    const QString path = FDir.filePath(QStringLiteral("twice.db"));
    auto db = OpenDatabase(path, QStringLiteral("create table t(a)"));
    ESQLiteException error = CatchSQLiteError([&] { db->CreateDatabase(0, 4096, QStringLiteral("UTF-8"), "k"); });
    QCOMPARE(error.Message(), QStringLiteral("Already connected"));
    QVERIFY(error.IsFatal());
    QVERIFY(db->Connected());
    // The refused call carried the key "k"; recording it would leave this unencrypted database
    // with a key it does not use.
    QVERIFY(db->GetEncryptionKeys(QStringLiteral("main")).isEmpty());
    db->SetConnected(false);
    // Now that the connection is closed, the existing file is what blocks the call. The error
    // names the path, and the object stays disconnected.
    error = CatchSQLiteError([&] { db->CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray()); });
    QCOMPARE(error.Message(), QStringLiteral("File %1 already exists").arg(path));
    QVERIFY(!db->Connected());
}

void TDLSQLiteDatabaseTest::RollsBackAnOpenTransactionOnDisconnect()
{
    const QString path = FDir.filePath(QStringLiteral("rollback.db"));
    auto db = OpenDatabase(path, QStringLiteral("create table t(a)"));
    // The table was created outside this transaction and survives, while the insert inside it is
    // never committed. A count of 0 after reconnecting therefore means that the row was discarded,
    // not that the file was lost.
    db->BeginTransaction();
    db->Execute(QStringLiteral("insert into t values (1)"));
    db->SetConnected(false);
    db->SetConnected(true);
    QCOMPARE(db->GetStringValue(QStringLiteral("select count(*) from t")), QStringLiteral("0"));
}

void TDLSQLiteDatabaseTest::InterruptsAStatementThroughTheProgressHook()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    int calls = 0;
    // The hook lets the statement go on for calls 1 to 4 and clears the flag on the 5th, since 5 <
    // 5 is false. That the count stays at exactly 5 shows that the engine stopped asking after the
    // refusal.
    db->OnProgress = [&](TDLSQLiteDatabase *, bool &continueRunning) { continueRunning = ++calls < 5; };
    const ESQLiteException error = CatchSQLiteError([&] {
        // The recursion has no end condition, so only the hook can end this statement; if the flag
        // were ignored, the test would hang.
        db->Execute(QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c) "
                                   "select count(*) from c"));
    });
    QCOMPARE(error.GetParam(QStringLiteral("ErrorCode")), QStringLiteral("9"));
    QCOMPARE(calls, 5);
    // With the hook still set, a further call would count to 6 and interrupt again. Clearing it
    // shows that the connection itself is usable after an interrupt, and drops the reference to
    // the local counter.
    db->OnProgress = nullptr;
    QCOMPARE(db->GetStringValue(QStringLiteral("select 1")), QStringLiteral("1"));
}

void TDLSQLiteDatabaseTest::RefusesLoadExtensionInsideAView()
{
    // Extension loading is on for the connection, yet a database file cannot make it load a
    // library of its choosing through a view or trigger.
    auto db = OpenDatabase(QStringLiteral(":memory:"),
                           QStringLiteral("create view v as select load_extension('/nonexistent/evil.so') as x"));
    // Creating the view does not run the function; the refusal comes when the view is read.
    // Checking the message matters, as the library path does not exist and loading it would fail
    // anyway, with another error.
    const ESQLiteException error = CatchSQLiteError([&] { db->GetStringValue(QStringLiteral("select x from v")); });
    QVERIFY2(error.Message().startsWith(QStringLiteral("unsafe use of load_extension()")), qPrintable(error.Message()));
}

void TDLSQLiteDatabaseTest::InstallsGenericCollationsOnDemand_data()
{
    QTest::addColumn<QString>("collation");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("ordered");
    // Plain text order would put "10" before "2" and "9"; by value the order is 2, 9, 10. "abc" is
    // no number and follows the digits as text.
    QTest::newRow("numbers in text") << "NUMERICSTRING" << QStringList{"10", "9", "2", "abc"}
                                     << QStringList{"2", "9", "10", "abc"};
    QTest::newRow("numeric, lower-case name")
        << "numericstring" << QStringList{"100", "20"} << QStringList{"20", "100"};
    // The order of a and A is the locale's; only their being apart is checked.
    QTest::newRow("case-sensitive unicode keeps a and A apart") << "IUNICODE" << QStringList{"a", "A"} << QStringList{};
    // "A" and "a" are equal under this collation, so their order in the result comes from the
    // order of insertion: A was added before a.
    QTest::newRow("any other name ignores case")
        << "MYCOLL" << QStringList{"b", "A", "a"} << QStringList{"A", "a", "b"};
}

void TDLSQLiteDatabaseTest::InstallsGenericCollationsOnDemand()
{
    QFETCH(QString, collation);
    QFETCH(QStringList, values);
    QFETCH(QStringList, ordered);
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    // Set before the table is created, because naming an unknown collation already fails in the
    // create statement, as FailsOnAMissingCollationWhenNotInstalling shows.
    db->SetAutoInstallGenericCollations(true);
    db->Execute(QStringLiteral("create table t(v text collate %1)").arg(collation));
    for (const QString &value : values)
        db->Execute(QStringLiteral("insert into t values (?)"), QVariantList{value});
    QStringList result;
    // The rowid settles ties between values the collation holds equal; without it their order
    // would be up to the engine.
    db->GetValues(QStringLiteral("select v from t order by v, rowid"), result);
    if (!ordered.isEmpty())
        QCOMPARE(result, ordered);
    // Distinct uses the column's collation too, so a count of 2 proves that "a" and "A" are
    // different values and not just sorted apart.
    if (collation == u"IUNICODE")
        QCOMPARE(db->GetStringValue(QStringLiteral("select count(distinct v) from t")), QStringLiteral("2"));
    // The comparison takes the column's collation as well, so 'a' finds both "A" and "a".
    if (collation == u"MYCOLL")
        QCOMPARE(db->GetStringValue(QStringLiteral("select count(*) from t where v = 'a'")), QStringLiteral("2"));
}

void TDLSQLiteDatabaseTest::FailsOnAMissingCollationWhenNotInstalling()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    const ESQLiteException error =
        CatchSQLiteError([&] { db->Execute(QStringLiteral("create table t(v text collate NUMERICSTRING)")); });
    QVERIFY2(error.Message().startsWith(QStringLiteral("no such collation sequence: NUMERICSTRING")),
             qPrintable(error.Message()));
}

// Two values that are both numbers compare by value; otherwise both compare as text without regard
// to case. So "1.0" equals "1", while "10" against "abc" is decided by '1' coming before 'a'.
void TDLSQLiteDatabaseTest::ComparesNumericStrings_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("result");
    QTest::newRow("9 before 10") << "9"
                                 << "10" << -1;
    QTest::newRow("equal numbers, other text") << "1.0"
                                               << "1" << 0;
    QTest::newRow("negative") << "-5"
                              << "3" << -1;
    QTest::newRow("number and text compare as text") << "10"
                                                     << "abc" << -1;
    QTest::newRow("text ignores case") << "ABC"
                                       << "abc" << 0;
    // As a floating-point value NaN is neither less than, equal to nor greater than anything,
    // which would break sorting. Treated as text it has a fixed place: 'N' comes after '1', giving
    // 1 here and -1 with the sides swapped.
    QTest::newRow("NaN against a number is text") << "NaN"
                                                  << "1" << 1;
    QTest::newRow("a number against NaN is text") << "1"
                                                  << "NaN" << -1;
    QTest::newRow("NaN against NaN is equal") << "NaN"
                                              << "nan" << 0;
}

void TDLSQLiteDatabaseTest::ComparesNumericStrings()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, result);
    // The result is compared exactly, so the function must return -1, 0 or 1 and not just some
    // value with the right sign.
    QCOMPARE(CompareNumericStrings(a, b), result);
    // The order is antisymmetric: never "less" in both directions.
    QCOMPARE(CompareNumericStrings(b, a), -result);
}

void TDLSQLiteDatabaseTest::ReadsTheTextEncoding_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<int>("expected");
    QTest::newRow("UTF-8") << "UTF-8" << int(QStringConverter::Utf8);
    QTest::newRow("UTF-16le") << "UTF-16le" << int(QStringConverter::Utf16LE);
    QTest::newRow("UTF-16be") << "UTF-16be" << int(QStringConverter::Utf16BE);
}

void TDLSQLiteDatabaseTest::ReadsTheTextEncoding()
{
    QFETCH(QString, encoding);
    QFETCH(int, expected);
    auto db = MakeDatabase(QStringLiteral(":memory:"));
    // Without a connection there is nothing to ask, and UTF-8 is the answer.
    QCOMPARE(int(db->GetEncoding()), int(QStringConverter::Utf8));
    db->SetConnected(true);
    QCOMPARE(int(db->GetEncoding()), int(QStringConverter::Utf8));
    // The cached answer is dropped by any statement that mentions the encoding.
    db->Execute(QStringLiteral("pragma encoding = '%1'").arg(encoding));
    db->Execute(QStringLiteral("create table t(a)"));
    QCOMPARE(int(db->GetEncoding()), expected);
}

// Round trip with a key: create, close, reopen with the same key, then look at the file from
// outside, once through the plain driver and once as raw bytes.
void TDLSQLiteDatabaseTest::OpensAnEncryptedFileWithItsKey()
{
    const QString path = FDir.filePath(QStringLiteral("encrypted.db"));
    {
        auto db = MakeDatabase(path, CipherDriver());
        // UTF-8 matters for the last check: the text would be stored byte for byte in an
        // unencrypted file, so the search for "inside" would find it there.
        db->CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray("correct horse"));
        db->Execute(QStringLiteral("create table t(a); insert into t values ('inside')"));
    }
    auto db = MakeDatabase(path, CipherDriver());
    db->SetEncryptionKeys(QStringLiteral("main"), QByteArray("correct horse"));
    db->SetConnected(true);
    QCOMPARE(db->GetStringValue(QStringLiteral("select a from t")), QStringLiteral("inside"));
    db->SetConnected(false);

    // Plain SQLite cannot read the file.
    auto plain = MakeDatabase(path);
    const ESQLiteException error = CatchSQLiteError([&] { plain->SetConnected(true); });
    QCOMPARE(error.GetParam(QStringLiteral("ErrorCode")), QStringLiteral("26"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("inside"));
}

// With a key set, the message mentions the key as a possible cause; without one it starts with the
// wording for a file that is encrypted or no database.
void TDLSQLiteDatabaseTest::ReportsAWrongOrMissingKey_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong key") << QByteArray("wrong")
                               << "File is encrypted or not a SQLite3 database or encryption key does not match";
    QTest::newRow("no key") << QByteArray() << "file is encrypted or is not a database";
}

void TDLSQLiteDatabaseTest::ReportsAWrongOrMissingKey()
{
    QFETCH(QByteArray, key);
    QFETCH(QString, message);
    const QString path = FDir.filePath(QStringLiteral("wrongkey.db"));
    // Both rows use the same encrypted file. The first one to run creates it, and the block's end
    // drops the creating object before the test opens the file again.
    if (!QFileInfo::exists(path)) {
        auto db = MakeDatabase(path, CipherDriver());
        db->CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray("right"));
        db->Execute(QStringLiteral("create table t(a)"));
    }
    auto db = MakeDatabase(path, CipherDriver());
    db->SetEncryptionKeys(QStringLiteral("main"), key);
    const ESQLiteException error = CatchSQLiteError([&] { db->SetConnected(true); });
    QVERIFY2(error.Message().startsWith(message), qPrintable(error.Message()));
    QVERIFY(error.IsFatal());
    QCOMPARE(db->GetStatus(), TDatabaseStatus::dsAccessError);
    // The key stays recorded, so a retry needs only the right key.
    QCOMPARE(db->GetEncryptionKeys(QStringLiteral("main")), key);
    db->SetEncryptionKeys(QStringLiteral("main"), QByteArray("right"));
    db->SetConnected(true);
    QVERIFY(db->Connected());
}

// Setting the key on a closed database is accepted even though the library cannot use it. The
// error comes on connecting, so the caller does not end up with an unencrypted database in spite
// of having given a key.
void TDLSQLiteDatabaseTest::RefusesAKeyWithoutEncryptionSupport()
{
    auto db = MakeDatabase(QStringLiteral(":memory:"));
    db->SetEncryptionKeys(QStringLiteral("main"), QByteArray("secret"));
    const ESQLiteException error = CatchSQLiteError([&] { db->SetConnected(true); });
    QCOMPARE(error.Message(), QStringLiteral("SQLite library does not support encryption."));
    QVERIFY(error.IsFatal());
    QVERIFY(!db->Connected());
}

void TDLSQLiteDatabaseTest::RecordsKeysThatPragmasSet()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"), QString(), CipherDriver());
    db->Execute(QStringLiteral("pragma key = 'typed'"));
    QCOMPARE(db->GetEncryptionKeys(QStringLiteral("main")), QByteArray("typed"));
    db->Execute(QStringLiteral("PRAGMA rekey = \"x'0A0B'\""));
    QCOMPARE(db->GetEncryptionKeys(QStringLiteral("main")), QByteArray::fromHex("0a0b"));
    db->Execute(QStringLiteral("pragma hexkey = '0C0D'"));
    // The database name is looked up without regard to letter case: "MAIN" finds the key recorded
    // for "main".
    QCOMPARE(db->GetEncryptionKeys(QStringLiteral("MAIN")), QByteArray::fromHex("0c0d"));
    db->Execute(QStringLiteral("pragma key = 'it''s'"));
    QCOMPARE(db->GetEncryptionKeys(QStringLiteral("main")), QByteArray("it's"));

    // A library without keys records nothing from such pragmas.
    auto plain = OpenDatabase(QStringLiteral(":memory:"));
    plain->Execute(QStringLiteral("pragma key = 'typed'"));
    QVERIFY(plain->GetEncryptionKeys(QStringLiteral("main")).isEmpty());
}

void TDLSQLiteDatabaseTest::ReopensWithTheKeyAPragmaSet()
{
    const QString path = FDir.filePath(QStringLiteral("pragma-key.db"));
    auto db = MakeDatabase(path, CipherDriver());
    db->CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray());
    // Comes before the first table so that the key is in force when content is written. The
    // doubled quote tests the record as well: kept as two quotes, it would be a different key and
    // the reopen would fail.
    db->Execute(QStringLiteral("pragma key = 'it''s mine'"));
    db->Execute(QStringLiteral("create table t(a); insert into t values (1)"));
    db->SetConnected(false);
    // The recorded key is the one the engine got, so the next open needs nothing more.
    db->SetConnected(true);
    QCOMPARE(db->GetStringValue(QStringLiteral("select count(*) from t")), QStringLiteral("1"));
}

void TDLSQLiteDatabaseTest::RekeysAnOpenDatabase()
{
    const QString path = FDir.filePath(QStringLiteral("rekey.db"));
    auto db = MakeDatabase(path, CipherDriver());
    db->CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray("old"));
    db->Execute(QStringLiteral("create table t(a)"));
    // On an open connection this call re-encrypts the database, while on a closed one it only
    // records the key for the next connect.
    db->SetEncryptionKeys(QStringLiteral("main"), QByteArray("new"));
    db->SetConnected(false);
    // A new object knows nothing of the earlier keys, so opening with "new" proves that the file
    // itself was changed.
    auto reopened = MakeDatabase(path, CipherDriver());
    reopened->SetEncryptionKeys(QStringLiteral("main"), QByteArray("new"));
    reopened->SetConnected(true);
    QCOMPARE(reopened->GetStringValue(QStringLiteral("select count(*) from t")), QStringLiteral("0"));

    auto plain = OpenDatabase(QStringLiteral(":memory:"));
    QCOMPARE(RaisedMessage([&] { plain->SetEncryptionKeys(QStringLiteral("main"), "k"); }),
             QStringLiteral("Encryption is not supported by the SQLite library."));
}

// Gathers every SQL text that reaches the five hooks, provokes two errors, and then searches
// hooks, messages and error parameters for the key. The key has to appear as '***' in the errors'
// SQL, which shows that it was masked and not that the statement was left out.
void TDLSQLiteDatabaseTest::NeverShowsAKeyInErrorsOrEvents()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"), QString(), CipherDriver());
    QStringList seen;
    db->BeforePrepare = [&](TDLSQLiteDatabase *, const QString &sql) { seen << sql; };
    db->AfterPrepare = [&](TDLSQLiteDatabase *, const QString &sql, int) { seen << sql; };
    db->BeforeExecute = [&](TDLSQLiteDatabase *, const QString &sql) { seen << sql; };
    db->AfterExecute = [&](TDLSQLiteDatabase *, const QString &sql) { seen << sql; };
    db->OnProfile = [&](TDLSQLiteDatabase *, const QString &sql, quint64) { seen << sql; };
    db->Execute(QStringLiteral("pragma key = 'hunter2'"));
    // A failing statement after the key in the same script: its error excerpt and SQL.
    const ESQLiteException error =
        CatchSQLiteError([&] { db->Execute(QStringLiteral("attach 'nofolder/x.db' as x key 'hunter2'")); });
    // The plain library reports error positions; the masking does not depend on the library.
    auto plain = OpenDatabase(QStringLiteral(":memory:"));
    // "garbage" starts at index 25 of this text, so the offset counted from one is 26. Masking
    // shortens 'hunter2' to '***', which would move it to 22, so the position must refer to the
    // unmasked text.
    const ESQLiteException syntax =
        CatchSQLiteError([&] { plain->Execute(QStringLiteral("pragma rekey = 'hunter2' garbage")); });
    for (const ESQLiteException &e : {error, syntax}) {
        QVERIFY2(!e.Message().contains(QStringLiteral("hunter2")), qPrintable(e.Message()));
        QVERIFY(!e.GetParam(QStringLiteral("SQL")).contains(QStringLiteral("hunter2")));
        QVERIFY(e.GetParam(QStringLiteral("SQL")).contains(QStringLiteral("'***'")));
        QVERIFY(e.Message().contains(QStringLiteral("SQL Statement:")));
    }
    // The syntax error points at "garbage" in the text the caller wrote.
    QCOMPARE(syntax.ErrorOffset(),
             int(QStringLiteral("pragma rekey = 'hunter2' garbage").indexOf(QStringLiteral("garbage")) + 1));
    // Guards the loop below, which would pass without checking anything if no hook had been
    // called.
    QVERIFY(!seen.isEmpty());
    for (const QString &sql : std::as_const(seen))
        QVERIFY2(!sql.contains(QStringLiteral("hunter2")), qPrintable(sql));
    // The statement itself ran with the real key.
    QCOMPARE(db->GetEncryptionKeys(QStringLiteral("main")), QByteArray("hunter2"));
}

void TDLSQLiteDatabaseTest::ProfilesEachStatementWithItsOwnText_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("rawData");
    QTest::addColumn<int>("runs");
    QTest::addColumn<QStringList>("profiled");
    QTest::newRow("one statement") << "select 1" << false << 1 << QStringList{"select 1"};
    // Writes are followed by the connection's own change checks; a statement after a line break
    // begins with it.
    const QStringList checks{"pragma [main].schema_version", "pragma [main].data_version"};
    // Eight entries are expected: the create with the database list and two checks, the insert
    // with two checks, and the select alone, because reading is not followed by checks.
    QTest::newRow("a script") << "create table p(a);\ninsert into p values (1);\nselect a from p" << false << 1
                              << QStringList{"create table p(a);", "pragma database_list"} + checks +
                                     QStringList{"\ninsert into p values (1);"} + checks +
                                     QStringList{"\nselect a from p"};
    // The statement's text ends at its semicolon, and the comment left over forms no statement of
    // its own, so it adds no entry.
    QTest::newRow("a comment after the statement") << "select 1; -- done" << false << 1 << QStringList{"select 1;"};
    QTest::newRow("text beyond ASCII") << QStringLiteral("select '\u00e9t\u00e9'") << false << 1
                                       << QStringList{QStringLiteral("select '\u00e9t\u00e9'")};
    // The statement has 5009 characters and must be reported in full, not cut to some shorter
    // length.
    const QString longText = "select '" + QString(5000, u'x') + "'";
    QTest::newRow("a long statement") << longText << false << 1 << QStringList{longText};
    QTest::newRow("a kept write run twice")
        << "insert into kept values (1)" << false << 2
        << QStringList{"insert into kept values (1)"} + checks + QStringList{"insert into kept values (1)"} + checks;
    // The same text compiled from characters the caller owns (the compile takes its own copy),
    // then run again as the kept statement, which is not compiled again.
    QTest::newRow("characters the text does not own")
        << "insert into kept values (1)" << true << 2
        << QStringList{"insert into kept values (1)"} + checks + QStringList{"insert into kept values (1)"} + checks;
    // This runs on the plain driver, so the key has to be masked in profiles even where the
    // library has no encryption.
    QTest::newRow("a key") << "pragma key = 'hunter2'" << false << 1 << QStringList{"pragma key = '***'"};
}

void TDLSQLiteDatabaseTest::ProfilesEachStatementWithItsOwnText()
{
    QFETCH(QString, script);
    QFETCH(bool, rawData);
    QFETCH(int, runs);
    QFETCH(QStringList, profiled);
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    QStringList seen;
    db->OnProfile = [&seen](TDLSQLiteDatabase *, const QString &sql, quint64) { seen << sql; };
    // A statement of another text compiled before, so the one noted last is never the answer by chance.
    db->Execute(QStringLiteral("create table kept(a)"));
    // Removes the entries of the create statement and its checks, so that only the script's own
    // statements are compared.
    seen.clear();
    // A copy of the script's characters that the test can overwrite later, without the terminating
    // zero; the length is therefore passed along wherever the buffer is used.
    std::vector<char16_t> buffer(script.utf16(), script.utf16() + script.size());
    for (int run = 0; run < runs; ++run) {
        // fromRawData refers to the buffer without copying, so the buffer must stay unchanged
        // until the runs are over. The check compiles the text but does not run it, hence no extra
        // entries in the expected list.
        if (rawData)
            QVERIFY(db->IsPreparableSQL(
                QString::fromRawData(reinterpret_cast<const QChar *>(buffer.data()), script.size())));
        db->Execute(script);
    }
    // Texts that shared the caller's characters would change with them.
    std::fill(buffer.begin(), buffer.end(), u'z');
    QCOMPARE(seen, profiled);
}

void TDLSQLiteDatabaseTest::TellsTheEngineTextFromACompiledText_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("same");
    // 16 characters make up one block, and the 40 below are two blocks and a rest of 8, so both
    // whole blocks and the remaining units are compared.
    const QByteArray sixteen = "0123456789abcdef";
    const QByteArray forty = sixteen + sixteen + "01234567";
    QTest::newRow("both empty") << QByteArray("") << QString() << true;
    QTest::newRow("short and the same") << QByteArray("select 1") << "select 1" << true;
    QTest::newRow("short, one letter apart") << QByteArray("select 1") << "select 2" << false;
    // This row and the next have one side as the beginning of the other. Equal characters are not
    // enough; both texts must also end at the same place.
    QTest::newRow("the text longer") << QByteArray("select") << "select 1" << false;
    QTest::newRow("the engine's text longer") << QByteArray("select 1;") << "select 1" << false;
    QTest::newRow("a block of 16, the same") << sixteen << QString::fromLatin1(sixteen) << true;
    QTest::newRow("forty, the same") << forty << QString::fromLatin1(forty) << true;
    // The differing position is put at the first and last character of each block, at the middle
    // of the first one, and at both ends of the rest, where a comparison by blocks is most likely
    // to miss one.
    for (int at : {0, 7, 8, 15, 16, 31, 32, 39}) {
        QByteArray other = forty;
        other[at] = '#';
        QTest::addRow("forty, apart at %d", at) << forty << QString::fromLatin1(other) << false;
    }
    // A unit whose low byte is the engine's byte is another character.
    QString wide = QString::fromLatin1(forty);
    // Character 20 is '4', 0x34, so the unit becomes 0x0134. A comparison that cut units down to
    // bytes would see 0x34 on both sides and wrongly answer true.
    wide[20] = QChar(0x0100 + forty.at(20));
    QTest::newRow("a unit beyond ASCII with the same low byte") << forty << wide << false;
    // Texts beyond ASCII are never answered as the same, wherever the character is.
    QTest::newRow("beyond ASCII in a block")
        << QString("\u00e9" + QString::fromLatin1(forty)).toUtf8() << "\u00e9" + QString::fromLatin1(forty) << false;
    QTest::newRow("beyond ASCII in the last units")
        << QString(QString::fromLatin1(forty) + "\u00e9").toUtf8() << QString::fromLatin1(forty) + "\u00e9" << false;
}

// True means surely the same text, but false does not mean different: the rows beyond ASCII hold
// equal texts and still expect false. A caller has to compare in another way after a false answer.
void TDLSQLiteDatabaseTest::TellsTheEngineTextFromACompiledText()
{
    QFETCH(QByteArray, utf8);
    QFETCH(QString, text);
    QFETCH(bool, same);
    QCOMPARE(IsSameAsciiText(utf8.constData(), text), same);
    // A null pointer gives false for every row, even the one with an empty text, so it is kept
    // apart from an empty engine text.
    QVERIFY(!IsSameAsciiText(nullptr, text));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TDLSQLiteDatabaseTest)
#include "TDLSQLiteDatabaseTest.moc"
