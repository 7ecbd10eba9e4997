// The database classes scripts use: creating a database, queries with their record numbers and
// fields, and the driver object over the process's one SQLite driver, which refuses to change the
// library under open databases.
#include "platform/dataaccess/TField.h"
#include "scripting/SQLite.h"
#include "sqlite/SQLiteConnectionCount.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TSQLite3DriverList.h"
#include "support/RaisedMessage.h"
#include "support/TTestDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The driver reports back the very string it was given to load, so these two constants serve both
// as arguments and as the expected FileName. Both libraries have to be installed under exactly
// these names.
const QString DebianSQLite = QStringLiteral("libsqlite3.so.0");
const QString DebianSQLCipher = QStringLiteral("libsqlcipher.so.0");

// Gives a reference to the list's own object, so tests can compare its address with the driver a
// database is bound to. The pointer is dereferenced unchecked.
TSQLite3Driver &ProcessDriver()
{
    return *TSQLite3DriverList::Instance().SQLite3Driver();
}

} // namespace

// Qt Test runs the slots in the order of their declaration, and they share the process driver and
// one directory. Tests that switch the library put DebianSQLite back at their end, because later
// ones start from it.
class SQLiteScriptClassesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void CreatesADatabaseWithSmallPages();
    void RefusesToCreate_data();
    void RefusesToCreate();
    void ReadsAQueryFromRecordOne();
    void TellsTheQueryConnectionsClass();
    void FollowsTheProcessDriver();
    void RefusesToChangeTheLibraryWhileADatabaseIsOpen();
    void ReportsALibraryThatDoesNotLoad();

private:
    // One directory serves the whole class, and creating a database refuses an existing file. A
    // new test therefore needs a file name of its own.
    QTemporaryDir FDir;
};

void SQLiteScriptClassesTest::initTestCase()
{
    QVERIFY(FDir.isValid());
    // SQLCipher's crypto library registers an exit handler: kept loaded until the process ends, it is
    // still there when that handler runs, however often the process driver switches.
    QVERIFY(Driver(DebianSQLCipher).DriverLoaded());
    // This comes second so that the plain library is the one in use when the first test starts.
    QVERIFY(ProcessDriver().sqlite3drv_load_library(DebianSQLite));
}

void SQLiteScriptClassesTest::CreatesADatabaseWithSmallPages()
{
    TSQLiteDatabase db;
    // A database made without arguments is already bound to the process's driver; the addresses
    // are compared, not just the library names.
    QCOMPARE(db.SQLite3Driver(), &ProcessDriver());
    db.SetFileName(FDir.filePath(QStringLiteral("new.db")));
    db.CreateDatabase();
    QVERIFY(db.Connected());
    // Current SQLite would choose pages of 4096 bytes by default, so 1024 shows that
    // CreateDatabase sets the size itself.
    QCOMPARE(db.GetStringValue(QStringLiteral("pragma page_size")), QStringLiteral("1024"));
    QCOMPARE(db.GetStringValue(QStringLiteral("pragma encoding")), QStringLiteral("UTF-8"));
    QCOMPARE(db.GetStringValue(QStringLiteral("pragma auto_vacuum")), QStringLiteral("0"));
    QVERIFY(!db.InTransaction());
    // The transaction is begun in the SQL text and left open when Execute returns. InTransaction
    // must see it although no method of the class started it.
    db.Execute(QStringLiteral("create table t(a); begin; insert into t values (1)"));
    QVERIFY(db.InTransaction());
    db.Commit();
    QVERIFY(!db.InTransaction());
    QCOMPARE(RaisedMessage([&] { db.SetFileName(QStringLiteral("other.db")); }),
             QStringLiteral("Cannot change FileName while connected"));
    // Without a connection InTransaction has to answer false instead of asking the library.
    db.SetConnected(false);
    QVERIFY(!db.InTransaction());
    // Reopened by Connected, the file still has its pages of 1024 bytes.
    db.SetConnected(true);
    QCOMPARE(db.GetStringValue(QStringLiteral("pragma page_size")), QStringLiteral("1024"));
    // The inserted row is found after reconnecting, which shows that Commit really ended the
    // transaction begun in the SQL text.
    QCOMPARE(db.GetStringValue(QStringLiteral("select count(*) from t")), QStringLiteral("1"));
}

void SQLiteScriptClassesTest::RefusesToCreate_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("connectFirst");
    // %1 stands for the full path, known only when the row runs. An empty error means that the
    // creation is expected to succeed.
    QTest::addColumn<QString>("error");
    QTest::newRow("already connected") << "connected.db" << true << "Already connected";
    QTest::newRow("an existing file") << "existing.db" << false << "File %1 already exists";
    QTest::newRow("in memory") << ":memory:" << false << "";
}

void SQLiteScriptClassesTest::RefusesToCreate()
{
    QFETCH(QString, fileName);
    QFETCH(bool, connectFirst);
    QFETCH(QString, error);
    // ":memory:" must be passed unchanged; joined to the directory it would name an ordinary file.
    const QString path = fileName.startsWith(u':') ? fileName : FDir.filePath(fileName);
    // The block closes the first database at its end, so the file exists but is no longer held
    // when the second object tries to create it.
    if (!fileName.startsWith(u':')) {
        TSQLiteDatabase first;
        first.SetFileName(path);
        first.CreateDatabase();
    }
    TSQLiteDatabase db;
    db.SetFileName(path);
    // In this row the file exists as well, yet "Already connected" is expected: the connection is
    // checked before the file.
    if (connectFirst)
        db.SetConnected(true);
    QCOMPARE(RaisedMessage([&] { db.CreateDatabase(); }), QString(error).replace(QStringLiteral("%1"), path));
    // A refusal leaves the state as it was: the row connected first stays connected, the existing
    // file stays unopened, and the database in memory is connected by its creation.
    QCOMPARE(db.Connected(), connectFirst || error.isEmpty());
}

void SQLiteScriptClassesTest::ReadsAQueryFromRecordOne()
{
    TSQLiteDatabase db;
    db.SetFileName(QStringLiteral(":memory:"));
    db.SetConnected(true);
    db.Execute(QStringLiteral("create table t(id integer, name text); insert into t values (1, 'one'), (2, 'two'), "
                              "(3, 'three')"));
    TSQLiteQuery query;
    query.SetDatabase(&db);
    QCOMPARE(query.Database(), &db);
    // Mixed line ends and a final line break go in; three lines joined by CRLF, with none after
    // the last, come out.
    query.SetSQL(QStringLiteral("select id, name\nfrom t\r\norder by id\n"));
    QCOMPARE(query.SQL(), QStringLiteral("select id, name\r\nfrom t\r\norder by id"));
    // The qualified call reaches the base class's list of lines, which the text version in
    // TSQLiteQuery hides.
    QCOMPARE(query.TDLSQLiteQuery::SQL().size(), 3);
    query.Open();
    // Records count from 1 but fields from 0: right after Open the query is on record 1, and
    // Fields(0) is the id column.
    QCOMPARE(query.RecNo(), 1);
    QCOMPARE(query.Fields(0)->AsString(), QStringLiteral("1"));
    QCOMPARE(query.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("one"));
    query.SetRecNo(3);
    QCOMPARE(query.RecNo(), 3);
    QCOMPARE(query.Fields(1)->AsString(), QStringLiteral("three"));
    QCOMPARE(query.RecordCount(), 3);
    // The count is the first index past the end. With two columns 0 and 1 are valid, and Fields(2)
    // raises with "(2)" in its text.
    const int count = query.FieldCount();
    QCOMPARE(RaisedMessage([&] { query.Fields(count); }), QStringLiteral("Field index out of range (%1)").arg(count));
    QCOMPARE(RaisedMessage([&] { query.Fields(-1); }), QStringLiteral("Field index out of range (-1)"));
    QCOMPARE(RaisedMessage([&] { query.FieldByName(QStringLiteral("missing")); }),
             QStringLiteral("Field 'missing' not found"));
}

void SQLiteScriptClassesTest::TellsTheQueryConnectionsClass()
{
    TSQLiteQuery query;
    // No connection is a valid state and gives null, unlike a connection of the wrong class below.
    QCOMPARE(query.Database(), nullptr);
    // The setter accepts the base class, while Database() promises the derived one. The mismatch
    // therefore shows when the connection is read, not when it is set.
    Tallowin::TDLSQLiteDatabase plain;
    query.SetDatabase(&plain);
    QCOMPARE(RaisedMessage([&] { query.Database(); }), QStringLiteral("Invalid class typecast"));
    // The message alone would not prove the type that callers may want to catch, so the
    // exception's class is checked too.
    QVERIFY_THROWS_EXCEPTION(EInvalidCast, query.Database());
}

void SQLiteScriptClassesTest::FollowsTheProcessDriver()
{
    // Whoever loads another library (the setting SQLiteLibrary through the driver list, here the
    // test), the driver object names it.
    QCOMPARE(SQLiteDriver().FileName(), DebianSQLite);
    // This load goes round the driver object; the name it gives next must come from the process
    // driver, not from a copy of its own.
    QVERIFY(ProcessDriver().sqlite3drv_load_library(DebianSQLCipher));
    QCOMPARE(SQLiteDriver().FileName(), DebianSQLCipher);
    TSQLiteDatabase db;
    QCOMPARE(db.SQLite3Driver(), &ProcessDriver());
    // With nothing open the object switches the library itself, back and forth.
    QCOMPARE(OpenConnectionCount(ProcessDriver()), 0);
    SQLiteDriver().SetFileName(DebianSQLite);
    QCOMPARE(SQLiteDriver().FileName(), DebianSQLite);
    SQLiteDriver().SetFileName(DebianSQLCipher);
    QCOMPARE(SQLiteDriver().FileName(), DebianSQLCipher);
    // Plain SQLite does not export these key functions, so finding one shows that the functions,
    // and not just the name, come from the newly loaded library. Either one is enough.
    QVERIFY(ProcessDriver().sqlite3_key != nullptr || ProcessDriver().sqlite3_key_v2 != nullptr);
    SQLiteDriver().SetFileName(DebianSQLite);
    QCOMPARE(SQLiteDriver().FileName(), DebianSQLite);
    QCOMPARE(ProcessDriver().DriverLoaded(), true);
}

void SQLiteScriptClassesTest::RefusesToChangeTheLibraryWhileADatabaseIsOpen()
{
    QCOMPARE(OpenConnectionCount(ProcessDriver()), 0);
    {
        TSQLiteDatabase db;
        db.SetFileName(FDir.filePath(QStringLiteral("open.db")));
        db.CreateDatabase();
        db.Execute(QStringLiteral("create table t(a); insert into t values (42)"));
        TSQLiteDatabase memory;
        memory.SetFileName(QStringLiteral(":memory:"));
        memory.SetConnected(true);
        // A database in memory counts like one on a file. After it is closed a single connection
        // is left, and that is still enough to refuse the change.
        QCOMPARE(OpenConnectionCount(ProcessDriver()), 2);
        memory.SetConnected(false);
        QCOMPARE(OpenConnectionCount(ProcessDriver()), 1);
        QCOMPARE(RaisedMessage([] { SQLiteDriver().SetFileName(DebianSQLCipher); }),
                 QStringLiteral("The SQLite library cannot be changed while databases are open."));
        // The refusal has to come before anything is unloaded: the name is unchanged and the open
        // connection still answers.
        QCOMPARE(SQLiteDriver().FileName(), DebianSQLite);
        QCOMPARE(db.GetStringValue(QStringLiteral("select a from t")), QStringLiteral("42"));
        // A failed open leaves nothing counted.
        TSQLiteDatabase missing;
        // Nothing created this file, and connecting must fail rather than make an empty database.
        missing.SetFileName(FDir.filePath(QStringLiteral("missing.db")));
        QVERIFY(!RaisedMessage([&] { missing.SetConnected(true); }).isEmpty());
        TSQLiteDatabase broken;
        const QString notADatabase = FDir.filePath(QStringLiteral("text.db"));
        QFile text(notADatabase);
        QVERIFY(text.open(QIODevice::WriteOnly));
        // SQLite reads the header late, so a handle may already exist when this text turns out not
        // to be a database. It must not stay counted.
        text.write(QByteArray(4096, 'x'));
        text.close();
        broken.SetFileName(notADatabase);
        QVERIFY(!RaisedMessage([&] { broken.SetConnected(true); }).isEmpty());
        QCOMPARE(OpenConnectionCount(ProcessDriver()), 1);
    } // the destructor closes the last one
    QCOMPARE(OpenConnectionCount(ProcessDriver()), 0);
    // The change refused above succeeds once the count is zero.
    SQLiteDriver().SetFileName(DebianSQLCipher);
    QCOMPARE(SQLiteDriver().FileName(), DebianSQLCipher);
    SQLiteDriver().SetFileName(DebianSQLite);
}

void SQLiteScriptClassesTest::ReportsALibraryThatDoesNotLoad()
{
    const QString notALibrary = FDir.filePath(QStringLiteral("libnothing.so"));
    QCOMPARE(RaisedMessage([&] { SQLiteDriver().SetFileName(notALibrary); }),
             QStringLiteral("Could not load the SQLite library ") + notALibrary);
    // A failed load does not keep the former library: the driver is left with none until another
    // load succeeds.
    QVERIFY(!ProcessDriver().DriverLoaded());
    // The object can be made and named without a library; the error comes when it first needs one.
    TSQLiteDatabase db;
    db.SetFileName(FDir.filePath(QStringLiteral("unloaded.db")));
    QCOMPARE(RaisedMessage([&] { db.CreateDatabase(); }), QStringLiteral("SQLite Library not loaded"));
    SQLiteDriver().SetFileName(DebianSQLite);
    // The same object works after the reload, without being made again. The failed attempt must
    // also have left no file behind, or this one would be refused.
    db.CreateDatabase();
    QVERIFY(db.Connected());
}

QTEST_GUILESS_MAIN(SQLiteScriptClassesTest)
#include "SQLiteScriptClassesTest.moc"
