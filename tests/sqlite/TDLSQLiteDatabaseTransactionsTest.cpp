// Transactions, savepoints, change tracking, attach, detach and backup of TDLSQLiteDatabase.
#include "TDLSQLiteDatabaseFixture.h"
#include "sqlite/TDLSQLiteDatabase.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

// Each slot opens connections of its own, so no slot depends on what another left behind. The
// files do share one folder, which is why each test uses file names found in no other test.
class TDLSQLiteDatabaseTransactionsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void RefusesTransactionCallsOutOfOrder();
    void FollowsSavepointStatements_data();
    void FollowsSavepointStatements();
    void LeavesTheSavepointListAloneWhenAStatementFails();
    void FiresOneChangeForASuspendedBatch();
    void FiresOnlyWhenTheOutermostSuspensionEnds();
    void ChecksForChangesOnlyAfterChangingStatements_data();
    void ChecksForChangesOnlyAfterChangingStatements();
    void NoticesACommitOfAnotherConnection();
    void TellsPendingChangesSinceTheLastCommit();
    void CombinesVersionsOfEveryAttachedDatabase();
    void KeepsTheSeenVersionsCurrentAcrossRowWrites_data();
    void KeepsTheSeenVersionsCurrentAcrossRowWrites();

    void AttachesFilesWithOddNames_data();
    void AttachesFilesWithOddNames();
    void ForgetsTheKeyOfADetachedDatabase();
    void AttachesAPlainFileToAnEncryptedConnection();
    void ReportsAFailedAttachWithoutRecordingIt();
    void BacksUpWithProgress();
    void StopsABackupWhenTheCallbackSaysSo();
    void RefusesToBackUpAnEncryptedDatabase();

private:
    // Writes a file with the given number of bulky rows and returns its path. The connection is
    // local, so the file is closed again before the caller opens it.
    QString FilledDatabase(const QString &name, int rows);

    // Removed with its files when the test object goes. Connections are locals of the slots, so
    // they are closed by then.
    QTemporaryDir FDir;
};

void TDLSQLiteDatabaseTransactionsTest::initTestCase()
{
    // Qt Test runs none of the other slots when this one fails, so a library that did not load
    // shows up as one failure instead of many.
    QVERIFY(Driver().DriverLoaded());
    QVERIFY(FDir.isValid());
}

QString TDLSQLiteDatabaseTransactionsTest::FilledDatabase(const QString &name, int rows)
{
    const QString path = FDir.filePath(name);
    auto db = OpenDatabase(path, QStringLiteral("create table t(a, b)"));
    // The recursive query starts at 1 and adds rows while x is below the limit, so 2000 gives
    // exactly 2000 rows. A limit of 0 or 1 still gives one row. The random blobs of 1000 bytes
    // make the file large enough for a backup of several steps.
    db->Execute(QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < %1) "
                               "insert into t select x, randomblob(1000) from c")
                    .arg(rows));
    return path;
}

void TDLSQLiteDatabaseTransactionsTest::RefusesTransactionCallsOutOfOrder()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("create table t(a)"));
    // Without an open transaction both calls raise the class's own message.
    QCOMPARE(RaisedMessage([&] { db->Commit(); }), QStringLiteral("No open transaction"));
    QCOMPARE(RaisedMessage([&] { db->Rollback(); }), QStringLiteral("No open transaction"));
    db->BeginTransaction();
    QVERIFY(db->GetInTransaction());
    // A second begin is refused and the open transaction survives it, since the insert and the
    // rollback below still work inside it.
    QCOMPARE(RaisedMessage([&] { db->BeginTransaction(); }), QStringLiteral("Transaction already open"));
    db->Execute(QStringLiteral("insert into t values (1)"));
    db->Rollback();
    QVERIFY(!db->GetInTransaction());
    // The count of 0 shows that the insert belonged to the transaction and went with it.
    QCOMPARE(db->GetStringValue(QStringLiteral("select count(*) from t")), QStringLiteral("0"));
    // A transaction opened by SQL text counts the same.
    db->Execute(QStringLiteral("begin"));
    QCOMPARE(RaisedMessage([&] { db->BeginTransaction(); }), QStringLiteral("Transaction already open"));
    // The method also ends a transaction that SQL text began, because both ways share one state.
    db->Commit();
    db->SetConnected(false);
    // On a closed connection the missing connection is what gets reported, not the state of a
    // transaction.
    QCOMPARE(RaisedMessage([&] { db->BeginTransaction(); }), QStringLiteral("Database not connected."));
}

void TDLSQLiteDatabaseTransactionsTest::FollowsSavepointStatements_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QStringList>("savepoints");
    QTest::addColumn<bool>("inTransaction");
    // Rolling back to b undoes c and the work done since b, but b itself stays open, so the list
    // is a, b.
    QTest::newRow("rollback to keeps the savepoint")
        << QStringList{"savepoint a", "savepoint b", "savepoint c", "rollback to b"} << QStringList{"a", "b"} << true;
    // With no begin before it, the first savepoint opened the transaction. Releasing it commits,
    // which leaves no savepoint and no transaction.
    QTest::newRow("releasing the outermost ends the transaction")
        << QStringList{"savepoint a", "savepoint b", "savepoint c", "rollback to b", "release a"} << QStringList{}
        << false;
    // The stack is x, x, y. The release looks for the innermost x, removes it together with y
    // above it and leaves the first x.
    QTest::newRow("a repeated name releases the inner one")
        << QStringList{"savepoint x", "savepoint x", "savepoint y", "release savepoint x"} << QStringList{"x"} << true;
    // Here begin opened the transaction, so releasing a does not end it and b can follow inside
    // the same one.
    QTest::newRow("inside a transaction")
        << QStringList{"begin", "savepoint a", "release a", "savepoint b"} << QStringList{"b"} << true;
    QTest::newRow("commit clears") << QStringList{"begin", "savepoint a", "savepoint b", "commit"} << QStringList{}
                                   << false;
    // END is SQLite's other word for COMMIT, so the tracking has to know both.
    QTest::newRow("end clears") << QStringList{"savepoint a", "savepoint b", "end"} << QStringList{} << false;
    QTest::newRow("plain rollback clears")
        << QStringList{"savepoint a", "savepoint b", "rollback"} << QStringList{} << false;
    // Names are stored without their quotes and compared ignoring case: "MY POINT" finds my point
    // and drops other above it. The list keeps the spelling of the savepoint statement.
    QTest::newRow("quoted names") << QStringList{"savepoint \"my point\"", "savepoint [other]",
                                                 "rollback transaction to savepoint \"MY POINT\""}
                                  << QStringList{"my point"} << true;
}

void TDLSQLiteDatabaseTransactionsTest::FollowsSavepointStatements()
{
    QFETCH(QStringList, statements);
    QFETCH(QStringList, savepoints);
    QFETCH(bool, inTransaction);
    auto db = OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("create table t(a)"));
    for (const QString &statement : statements)
        db->Execute(statement);
    // Index 0 is the outermost savepoint, so the names come out in the order in which they were
    // opened.
    QStringList names;
    for (int i = 0; i < db->GetSavepointCount(); ++i)
        names << db->GetSavepoint(i);
    QCOMPARE(names, savepoints);
    // Checked apart from the list, because a transaction can be open with no savepoint in it.
    QCOMPARE(db->GetInTransaction(), inTransaction);
}

void TDLSQLiteDatabaseTransactionsTest::LeavesTheSavepointListAloneWhenAStatementFails()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("create table t(a primary key)"));
    // Two statements in one text must add two entries, so the tracking has to follow each
    // statement and not just the call.
    db->Execute(QStringLiteral("savepoint a; savepoint b"));
    // The engine refuses to release a name it does not know. The list may change only after a
    // statement succeeded, or it would drift away from the engine's own stack.
    QVERIFY(!RaisedMessage([&] { db->Execute(QStringLiteral("release nosuch")); }).isEmpty());
    QCOMPARE(db->GetSavepointCount(), 2);
    // The second 1 breaks the primary key. SQLite undoes that one statement and keeps the
    // transaction with its savepoints, so the count stays at 2.
    QVERIFY(!RaisedMessage([&] { db->Execute(QStringLiteral("insert into t values (1), (1)")); }).isEmpty());
    QCOMPARE(db->GetSavepointCount(), 2);
    // The rollback method works although no begin was run: a savepoint opened the transaction. It
    // clears the whole list.
    db->Rollback();
    QCOMPARE(db->GetSavepointCount(), 0);
}

void TDLSQLiteDatabaseTransactionsTest::FiresOneChangeForASuspendedBatch()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("create table t(a)"));
    int changes = 0;
    // Set after the table was created, so the setup does not add to the count.
    db->OnChange = [&](TDLSQLiteDatabase *) { ++changes; };
    // From here on the inserts are not reported one by one. The matching enable call makes up for
    // them with a single check.
    db->DisableChangeNotifications();
    for (int i = 0; i < 100; ++i)
        db->Execute(QStringLiteral("insert into t values (?)"), QVariantList{i});
    QCOMPARE(changes, 0);
    db->EnableChangeNotifications();
    // One call for a hundred inserts: the check compares the state before and after the batch, not
    // the number of statements.
    QCOMPARE(changes, 1);
    // The first value is the one the connection remembers from its last check, the second is asked
    // for now. They agree because resuming also refreshed the remembered one.
    QCOMPARE(db->TotalChanges(), db->GetTotalChanges());
}

void TDLSQLiteDatabaseTransactionsTest::FiresOnlyWhenTheOutermostSuspensionEnds()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("create table t(a)"));
    int changes = 0;
    db->OnChange = [&](TDLSQLiteDatabase *) { ++changes; };
    // Suspensions nest. Two calls need two enable calls, and the first of these only brings the
    // depth from 2 to 1.
    db->DisableChangeNotifications();
    db->DisableChangeNotifications();
    db->Execute(QStringLiteral("insert into t values (1)"));
    db->EnableChangeNotifications();
    QCOMPARE(changes, 0);
    // Written at depth 1, so still held back. It joins the first insert in the one call that
    // follows.
    db->Execute(QStringLiteral("insert into t values (2)"));
    QCOMPARE(changes, 0);
    db->EnableChangeNotifications();
    QCOMPARE(changes, 1);
    // Nothing moved since: resuming again fires nothing.
    db->DisableChangeNotifications();
    db->EnableChangeNotifications();
    QCOMPARE(changes, 1);
}

// The second column holds the expected number of OnChange calls for one statement run on a fresh
// connection.
void TDLSQLiteDatabaseTransactionsTest::ChecksForChangesOnlyAfterChangingStatements_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("changes");
    QTest::newRow("insert") << "insert into t values (5)" << 1;
    // It is an insert, but the condition 0 selects no row, so the count of changed rows stands
    // still and nothing fires.
    QTest::newRow("insert that changes no row") << "insert into t select a from t where 0" << 0;
    // Creating a table changes no row. The moved schema version is what makes it fire.
    QTest::newRow("schema change") << "create table u(b)" << 1;
    QTest::newRow("select") << "select * from t" << 0;
    QTest::newRow("pragma") << "pragma user_version = 3" << 0;
}

void TDLSQLiteDatabaseTransactionsTest::ChecksForChangesOnlyAfterChangingStatements()
{
    QFETCH(QString, sql);
    QFETCH(int, changes);
    auto db = OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("create table t(a)"));
    int fired = 0;
    // Installed after the setup statement, so the creation of t does not count.
    db->OnChange = [&](TDLSQLiteDatabase *) { ++fired; };
    db->Execute(sql);
    QCOMPARE(fired, changes);
}

void TDLSQLiteDatabaseTransactionsTest::NoticesACommitOfAnotherConnection()
{
    const QString path = FDir.filePath(QStringLiteral("shared.db"));
    // The log table gives the connection something to run a statement on that has nothing to do
    // with the row written by the other connection.
    auto db = OpenDatabase(path, QStringLiteral("create table t(a); create table log(b)"));
    auto other = OpenDatabase(path);
    int fired = 0;
    db->OnChange = [&](TDLSQLiteDatabase *) { ++fired; };
    other->Execute(QStringLiteral("insert into t values (1)"));
    // The commit of the other connection sends no signal here. It stays unseen until this
    // connection runs a statement that leads to a check.
    QCOMPARE(fired, 0);
    // The next non-select statement of this connection notices it, even one that changes nothing.
    db->Execute(QStringLiteral("delete from log where 0"));
    // The delete matched no row, so the count of changes did not move. What did move is the data
    // version, which SQLite raises for a connection when another one commits.
    QCOMPARE(fired, 1);
}

// Pending here means changed since the last commit made on this connection, which is not the same
// as an open transaction.
void TDLSQLiteDatabaseTransactionsTest::TellsPendingChangesSinceTheLastCommit()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    QVERIFY(!db->HasPendingChanges());
    db->Execute(QStringLiteral("create table t(a)"));
    // The statement ran outside a transaction and is already stored, yet it counts as pending
    // until a commit is seen.
    QVERIFY(db->HasPendingChanges());
    db->BeginTransaction();
    // Even an empty transaction moves the mark, since the commit itself resets it.
    db->Commit();
    QVERIFY(!db->HasPendingChanges());
    db->Execute(QStringLiteral("insert into t values (1)"));
    QVERIFY(db->HasPendingChanges());
    // A commit written as SQL text resets the mark just as the method does.
    db->Execute(QStringLiteral("begin; commit"));
    QVERIFY(!db->HasPendingChanges());
}

void TDLSQLiteDatabaseTransactionsTest::CombinesVersionsOfEveryAttachedDatabase()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("create table t(a)"));
    const QString before = db->GetSchemaVersion();
    // The version text has one number for each database, joined with commas. A single entry means
    // that only main is counted.
    QCOMPARE(before.split(u',').size(), 1);
    const QString other = FDir.filePath(QStringLiteral("versions.db"));
    // The returned connection is dropped at once, so nothing else holds the file when it is
    // attached.
    OpenDatabase(other);
    db->Attach(other, QStringLiteral("other"));
    db->Execute(QStringLiteral("create table other.u(a); create table other.w(a)"));
    // Two tables raise the schema version of the attached database from 0 to 2, while the number
    // of main stays as it was. If main stood at 1, the text goes from "1" to "1,2".
    QCOMPARE(db->GetSchemaVersion(), before + QStringLiteral(",2"));
    QCOMPARE(db->GetDataVersion().split(u',').size(), 2);
    QCOMPARE(db->SchemaVersion(), db->GetSchemaVersion());
    db->SetConnected(false);
    // Without a connection the answer is an empty text and no error.
    QCOMPARE(db->GetSchemaVersion(), QString());
}

// A row write made while this connection already held every write lock takes the versions of
// the last check as they are. Whatever the order of writes, commits of another connection and
// statements run by listeners, the versions the connection saw after each write must be the
// ones the engine gives, and each write that changed rows must fire OnChange once.
void TDLSQLiteDatabaseTransactionsTest::KeepsTheSeenVersionsCurrentAcrossRowWrites_data()
{
    // Steps: "w" a row write into main.t, "a" into the attached file's table, "o" another
    // connection commits a row into main, "O" into the attached file, "d" a listener creates a
    // table during the next write, "b" begin, "c" commit.
    QTest::addColumn<QString>("steps");
    // With false the second file is still made and opened by another connection, but not attached,
    // so main is the only file whose lock matters.
    QTest::addColumn<bool>("attach");
    QTest::newRow("outside a transaction") << "wowow" << true;
    // The commit comes while nothing is locked. The write before begin has to pick it up, and the
    // three inside the transaction then go on from there.
    QTest::newRow("another commit before the transaction") << "owbwwwc" << true;
    QTest::newRow("another commit before the transaction, one file") << "owbwwwc" << false;
    // The commit falls between two transactions, when the lock of the first is gone. The first
    // write of the second transaction must read the versions again and not trust those of the
    // first.
    QTest::newRow("another commit between transactions, one file") << "bwwcobwwc" << false;
    // The first w locks main and the first a locks the attached file, so from the third write on
    // no other connection can commit to either.
    QTest::newRow("writes while every lock is held") << "bwawwwac" << true;
    // The writes lock main alone, so the other connection can still commit to the attached file.
    // Each w after an O must therefore look at the versions anew.
    QTest::newRow("attached file not locked by the writes") << "bwOwOwc" << true;
    QTest::newRow("attached file locked as well") << "bwawwac" << true;
    // The table created by the listener moves the schema version although the locks are all held.
    // Versions taken over from the last check would be out of date at that write.
    QTest::newRow("a listener changes the schema inside the transaction") << "bwawdwwc" << true;
    QTest::newRow("a listener changes the schema, one file") << "bwdwwc" << false;
    // After the commit the locks are gone again, so the writes that follow must notice the commits
    // made in between.
    QTest::newRow("after the commit") << "bwwcowow" << true;
}

void TDLSQLiteDatabaseTransactionsTest::KeepsTheSeenVersionsCurrentAcrossRowWrites()
{
    QFETCH(QString, steps);
    QFETCH(bool, attach);
    // The data tag makes the file names different for each row of the table.
    const QString main = FDir.filePath(QStringLiteral("versions-main-%1.db").arg(QTest::currentDataTag()));
    const QString attached = FDir.filePath(QStringLiteral("versions-other-%1.db").arg(QTest::currentDataTag()));
    QFile::remove(main);
    QFile::remove(attached);
    // Write-ahead logs, so that another connection can commit to a file this one has read.
    auto db = OpenDatabase(main, QStringLiteral("pragma journal_mode = wal; create table t(a)"));
    // Opened only to prepare the file. The log mode is stored in the file and stays after this
    // connection closes.
    OpenDatabase(attached, QStringLiteral("pragma journal_mode = wal; create table u(a)"));
    if (attach)
        db->Attach(attached, QStringLiteral("other"));
    auto other = OpenDatabase(main);
    auto otherAttached = OpenDatabase(attached);
    int fired = 0;
    db->OnChange = [&](TDLSQLiteDatabase *) { ++fired; };
    int listenerTables = 0;
    bool listenerArmed = false;
    db->AfterExecute = [&](TDLSQLiteDatabase *connection, const QString &) {
        if (!listenerArmed)
            return;
        // Disarmed before the nested statement runs, because that statement reaches this listener
        // too and would otherwise create tables without end.
        listenerArmed = false;
        connection->Execute(QStringLiteral("create table listener%1(a)").arg(++listenerTables));
    };
    int step = 0;
    for (const QChar c : steps) {
        ++step;
        const int firedBefore = fired;
        bool rowWrite = false;
        switch (c.unicode()) {
        case 'w':
            // The step number is the value written here, and the other connections write its
            // negative, so a row tells who wrote it and when.
            db->Execute(QStringLiteral("insert into t values (?)"), QVariantList{step});
            rowWrite = true;
            break;
        case 'a':
            db->Execute(QStringLiteral("insert into other.u values (?)"), QVariantList{step});
            rowWrite = true;
            break;
        case 'o':
            other->Execute(QStringLiteral("insert into t values (?)"), QVariantList{-step});
            break;
        case 'O':
            otherAttached->Execute(QStringLiteral("insert into u values (?)"), QVariantList{-step});
            break;
        case 'd':
            listenerArmed = true;
            break;
        case 'b':
            db->BeginTransaction();
            break;
        case 'c':
            db->Commit();
            break;
        default:
            QFAIL("unknown step");
        }
        // Steps of the other connections are not checked on their own: this connection learns of
        // them at its next write.
        if (!rowWrite)
            continue;
        // Asks for more calls, not for exactly one more, since the table a listener creates during
        // the write can add a call.
        QVERIFY2(fired > firedBefore, qPrintable(QStringLiteral("step %1").arg(step)));
        // On the left is what the connection remembers from its last check, on the right what it
        // gets by asking the engine now.
        QCOMPARE(db->SchemaVersion(), db->GetSchemaVersion());
        QCOMPARE(db->DataVersion(), db->GetDataVersion());
        QCOMPARE(db->TotalChanges(), db->GetTotalChanges());
    }
    // Each d must have led to one table. A listener that stayed armed would otherwise leave its
    // case untested without notice.
    QCOMPARE(listenerTables, steps.count(u'd'));
}

// The file name ends up inside a string of the attach statement and the alias is used as an
// identifier, so each needs its own quoting.
void TDLSQLiteDatabaseTransactionsTest::AttachesFilesWithOddNames_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("alias");
    QTest::newRow("plain") << "plain.db"
                           << "other";
    QTest::newRow("quote in the file name") << "it's here.db"
                                            << "quoted";
    QTest::newRow("alias with blanks") << "blanks.db"
                                       << "my data";
    QTest::newRow("alias that is a keyword") << "keyword.db"
                                             << "select";
    QTest::newRow("alias with a double quote") << "dq.db"
                                               << "say \"hi\"";
    // Serves the case check as well: upper case turns Dätën into DÄTËN, which differs outside A to
    // Z and must not match.
    QTest::newRow("non-ASCII names") << "Ünïcødé.db"
                                     << "Dätën";
}

void TDLSQLiteDatabaseTransactionsTest::AttachesFilesWithOddNames()
{
    QFETCH(QString, fileName);
    QFETCH(QString, alias);
    const QString path = FDir.filePath(fileName);
    OpenDatabase(path);
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    int fired = 0;
    db->OnChange = [&](TDLSQLiteDatabase *) { ++fired; };
    db->Attach(path, alias);
    QStringList names;
    db->GetDatabaseNames(names);
    QCOMPARE(names, (QStringList{QStringLiteral("main"), alias}));
    QVERIFY(db->IsAttachedDatabase(alias));
    // Names compare ignoring the case of A to Z only, as the engine's do.
    const bool ascii = std::all_of(alias.cbegin(), alias.cend(), [](QChar c) { return c.unicode() < 128; });
    QCOMPARE(db->IsAttachedDatabase(alias.toUpper()), ascii);
    // An empty name counts as attached, in line with calls that take an empty database name for
    // main.
    QVERIFY(db->IsAttachedDatabase(QString()));
    // Entry 0 is main, entry 1 the new one, written as alias, equals sign and absolute path.
    QCOMPARE(db->GetDatabases().at(1), alias + u'=' + QFileInfo(path).absoluteFilePath());
    // Attaching alone fires OnChange, without any row or table having changed.
    QVERIFY(fired > 0);
    db->Detach(alias);
    // The list still holds two names from the first call, so the result of one name also shows
    // that the method empties the list first.
    db->GetDatabaseNames(names);
    QCOMPARE(names, QStringList{QStringLiteral("main")});
    QVERIFY(!db->IsAttachedDatabase(alias));
}

void TDLSQLiteDatabaseTransactionsTest::ForgetsTheKeyOfADetachedDatabase()
{
    const QString path = FDir.filePath(QStringLiteral("keyed-attach.db"));
    {
        // The creator lives in a block of its own, so the keyed file is closed before another
        // connection attaches it.
        auto creator = MakeDatabase(path, CipherDriver());
        creator->CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray("attach-key"));
        creator->Execute(QStringLiteral("create table secret(a); insert into secret values ('found')"));
    }
    auto db = OpenDatabase(QStringLiteral(":memory:"), QString(), CipherDriver());
    db->Attach(path, QStringLiteral("Vault"), QByteArray("attach-key"));
    // Keys are found by alias ignoring case, as the engine finds the database itself.
    QCOMPARE(db->GetEncryptionKeys(QStringLiteral("vault")), QByteArray("attach-key"));
    QCOMPARE(db->GetStringValue(QStringLiteral("select a from vault.secret")), QStringLiteral("found"));
    db->Detach(QStringLiteral("Vault"));
    // A key kept after the detach would be handed out for the next file attached under this alias.
    QVERIFY(db->GetEncryptionKeys(QStringLiteral("vault")).isEmpty());
    // A wrong key fails and records nothing.
    QVERIFY(!RaisedMessage([&] { db->Attach(path, QStringLiteral("vault"), QByteArray("wrong")); }).isEmpty() ||
            !RaisedMessage([&] { db->GetStringValue(QStringLiteral("select a from vault.secret")); }).isEmpty());
}

void TDLSQLiteDatabaseTransactionsTest::AttachesAPlainFileToAnEncryptedConnection()
{
    const QString encrypted = FDir.filePath(QStringLiteral("enc-main.db"));
    const QString plain = FDir.filePath(QStringLiteral("plain-attached.db"));
    OpenDatabase(plain, QStringLiteral("create table p(a); insert into p values (42)"));
    auto db = MakeDatabase(encrypted, CipherDriver());
    db->CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray("main-key"));
    // No key is passed for this file. SQLCipher would otherwise try the key of main on it, so
    // reading 42 shows that the plain file was opened as plain.
    db->Attach(plain, QStringLiteral("plain"));
    QCOMPARE(db->GetStringValue(QStringLiteral("select a from plain.p")), QStringLiteral("42"));
    QVERIFY(db->GetEncryptionKeys(QStringLiteral("plain")).isEmpty());
}

void TDLSQLiteDatabaseTransactionsTest::ReportsAFailedAttachWithoutRecordingIt()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    const ESQLiteException error = CatchSQLiteError(
        [&] { db->Attach(FDir.filePath(QStringLiteral("no/such/folder/x.db")), QStringLiteral("x")); });
    QVERIFY2(error.Message().startsWith(QStringLiteral("unable to open database")), qPrintable(error.Message()));
    // The message carries the failed statement after the engine's own text, which is why the check
    // above looks only at the start.
    QVERIFY(error.Message().contains(QStringLiteral("SQL Statement:")));
    // Only main is left: the alias is recorded after a successful attach and not before.
    QCOMPARE(db->GetDatabases().size(), 1);
}

void TDLSQLiteDatabaseTransactionsTest::BacksUpWithProgress()
{
    // About 1000 pages of 1024 bytes: four steps of 256 pages, the last one partial.
    const QString path = FDir.filePath(QStringLiteral("pages.db"));
    {
        auto db = MakeDatabase(path);
        db->CreateDatabase(0, 1024, QStringLiteral("UTF-8"), QByteArray());
        // With pages of 1024 bytes only one blob of 600 bytes fits on a page, so 1000 rows take
        // roughly 1000 pages.
        db->Execute(QStringLiteral("create table t(a); with recursive c(x) as (select 1 union all select x + 1 "
                                   "from c where x < 1000) insert into t select randomblob(600) from c"));
    }
    auto db = OpenDatabase(path);
    const int pages = db->GetStringValue(QStringLiteral("pragma page_count")).toInt();
    // Guards the arithmetic below: 769 to 1024 pages need exactly four steps of 256.
    QVERIFY2(pages > 768 && pages <= 1024, qPrintable(QString::number(pages)));
    QList<QPair<int, int>> calls;
    const QString target = FDir.filePath(QStringLiteral("pages-copy.db"));
    const int rc = db->Backup(target, [&](int remaining, int pageCount, bool &) {
        calls.append({remaining, pageCount});
    });
    QCOMPARE(rc, 0);
    // Division rounded up. For 1010 pages it is 1265 / 256, which gives 4.
    QCOMPARE(calls.size(), (pages + 255) / 256);
    for (int i = 0; i < calls.size(); ++i) {
        QCOMPARE(calls.at(i).second, pages);
        // For 1010 pages the calls report 754, 498, 242 and 0 remaining. The maximum keeps the
        // last, partial step from going below zero.
        QCOMPARE(calls.at(i).first, std::max(0, pages - 256 * (i + 1)));
    }
    auto copy = OpenDatabase(target);
    QCOMPARE(copy->GetStringValue(QStringLiteral("select count(*) from t")),
             db->GetStringValue(QStringLiteral("select count(*) from t")));
}

void TDLSQLiteDatabaseTransactionsTest::StopsABackupWhenTheCallbackSaysSo()
{
    const QString path = FilledDatabase(QStringLiteral("stop.db"), 2000);
    auto db = OpenDatabase(path);
    int calls = 0;
    const QString target = FDir.filePath(QStringLiteral("stop-copy.db"));
    // The flag is passed by reference and read after the callback returns, so setting it in the
    // first call prevents a second step.
    db->Backup(target, [&](int, int, bool &stop) {
        ++calls;
        stop = true;
    });
    QCOMPARE(calls, 1);
    // A callback that never touches the flag lets the copy run to its end.
    calls = 0;
    const int rc = db->Backup(FDir.filePath(QStringLiteral("full-copy.db")), [&](int, int, bool &) { ++calls; });
    QCOMPARE(rc, 0);
    // More than one call needs a source larger than one step, which is the reason for the 2000
    // rows.
    QVERIFY(calls > 1);
}

void TDLSQLiteDatabaseTransactionsTest::RefusesToBackUpAnEncryptedDatabase()
{
    const QString path = FDir.filePath(QStringLiteral("enc-backup.db"));
    auto db = MakeDatabase(path, CipherDriver());
    db->CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray("k"));
    const QString target = FDir.filePath(QStringLiteral("enc-backup-copy.db"));
    // The backup is called without a callback here. The refusal is the class's own message, raised
    // before any copying.
    QCOMPARE(RaisedMessage([&] { db->Backup(target, nullptr); }), QStringLiteral("Cannot backup encrypted database"));
    // The check comes before the target is opened, so no empty file is left behind.
    QVERIFY(!QFileInfo::exists(target));
}

// The guiless main sets up a core application without a window system. The moc include after it is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TDLSQLiteDatabaseTransactionsTest)
#include "TDLSQLiteDatabaseTransactionsTest.moc"
