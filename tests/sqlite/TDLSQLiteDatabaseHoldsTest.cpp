// Statement holds, cursor holders, the idle reset and the open-statement listing of
// TDLSQLiteDatabase.
#include "TDLSQLiteDatabaseFixture.h"
#include "sqlite/TDLSQLiteDatabase.h"

#include <QTest>

#include <thread>
#include <vector>

using namespace Tallowin;
using namespace Tallowin::Test;

// Three mechanisms meet in these tests. A hold count marks the connection as in use, registered
// cursor holders give up their statements on request, and an idle timer started by a read makes
// that request unless a hold or a loading reader delays it. TRecordingHolder stands in for a
// reader and counts the requests.
class TDLSQLiteDatabaseHoldsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void CountsHoldsAndIgnoresUnmatchedEnds();
    void CountsHoldsTakenOnManyThreads();
    void CallsTheFirstHoldHookOnceOnTheMainThread();
    void ExecuteHoldsTheConnectionForTheWholeScript();
    void RegistersEachHolderOnce();
    void ReleasesHoldersLastToFirstBeforeDrop_data();
    void ReleasesHoldersLastToFirstBeforeDrop();
    void SurvivesAHolderThatUnregistersWhileReleasing();
    void ResetsIdleReadersAfterASecond();
    void LeavesAHeldConnectionAlone();
    void LeavesAReaderAloneWhileItLoads();
    void TellsWhenTheConnectionIsBusy();
    void ListsTheOpenStatementsWithKeysMasked();

private:
    // One folder serves all tests and data rows, so a test that needs a fresh file must remove the
    // old one itself.
    QTemporaryDir FDir;
};

void TDLSQLiteDatabaseHoldsTest::initTestCase()
{
    QVERIFY(Driver().DriverLoaded());
    QVERIFY(FDir.isValid());
}

void TDLSQLiteDatabaseHoldsTest::cleanup()
{
    // The hook is static and captures a test's locals by reference. Clearing it here, which Qt
    // Test does even after a failed test, keeps a later hold from calling into variables that are
    // gone.
    TDLSQLiteDatabase::SetFirstHoldHook(nullptr);
}

void TDLSQLiteDatabaseHoldsTest::CountsHoldsAndIgnoresUnmatchedEnds()
{
    TDLSQLiteDatabase db(nullptr, &Driver());
    // Holds are counted on a connection that has not been opened, so this part needs no database.
    db.BeginHold();
    db.BeginHold();
    QVERIFY(db.Busy());
    db.EndHold();
    db.EndHold();
    // One end too many. If the count went to -1 here, the next BeginHold would bring it to 0 and
    // the connection would look free while held.
    db.EndHold();
    QCOMPARE(db.HoldDepth(), 0);
    QVERIFY(!db.Busy());
    db.BeginHold();
    QCOMPARE(db.HoldDepth(), 1);
}

void TDLSQLiteDatabaseHoldsTest::CountsHoldsTakenOnManyThreads()
{
    TDLSQLiteDatabase db(nullptr, &Driver());
    constexpr int threads = 8;
    constexpr int rounds = 20000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&db] {
            for (int i = 0; i < rounds; ++i)
                db.BeginHold();
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    // 8 times 20000 is 160000. A count that is not updated atomically would lose some of the
    // begins and come out lower.
    QCOMPARE(db.HoldDepth(), threads * rounds);
    workers.clear();
    // More ends than begins, from many threads at once: the count stops at zero.
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&db] {
            // 8 times 20100 gives 160800 ends for 160000 begins, so 800 of them meet a count of
            // zero. Testing for zero and subtracting must be one step, or two threads could both
            // pass the test and push the count below it.
            for (int i = 0; i < rounds + 100; ++i)
                db.EndHold();
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    QCOMPARE(db.HoldDepth(), 0);
}

void TDLSQLiteDatabaseHoldsTest::CallsTheFirstHoldHookOnceOnTheMainThread()
{
    TDLSQLiteDatabase db(nullptr, &Driver());
    int calls = 0;
    TDLSQLiteDatabase::SetFirstHoldHook([&](TDLSQLiteDatabase *sender) {
        QCOMPARE(sender, &db);
        ++calls;
        // BeginHold has to swallow this, since nothing around the calls below catches it and the
        // hold must still be counted.
        throw std::runtime_error("a hook that fails changes nothing");
    });
    db.BeginHold();
    // Raises the depth from 1 to 2, which is not a first hold, so the hook stays at one call.
    db.BeginHold();
    QCOMPARE(calls, 1);
    db.EndHold();
    db.EndHold();
    // A first hold on a worker thread does not call it.
    std::thread([&db] { db.BeginHold(); }).join();
    QCOMPARE(calls, 1);
    // The worker's hold is counted like any other, and it outlives its thread; only the hook is
    // skipped.
    QCOMPARE(db.HoldDepth(), 1);
}

void TDLSQLiteDatabaseHoldsTest::ExecuteHoldsTheConnectionForTheWholeScript()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("create table t(a)"));
    QList<int> depths;
    // Reads the depth from inside the run, once before each statement of the script.
    db->BeforeExecute = [&](TDLSQLiteDatabase *sender, const QString &) { depths << sender->HoldDepth(); };
    db->Execute(QStringLiteral("insert into t values (1); insert into t values (2)"));
    // Two statements, each seen at depth 1: the script is held as a whole, with no additional hold
    // per statement.
    QCOMPARE(depths, (QList<int>{1, 1}));
    QCOMPARE(db->HoldDepth(), 0);
    QVERIFY(!RaisedMessage([&] { db->Execute(QStringLiteral("insert into nowhere values (1)")); }).isEmpty());
    // The hold is given back when a statement fails too; otherwise the connection would stay busy
    // for good.
    QCOMPARE(db->HoldDepth(), 0);
}

void TDLSQLiteDatabaseHoldsTest::RegistersEachHolderOnce()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    TRecordingHolder holder;
    TRecordingHolder stranger;
    db->RegisterCursorHolder(&holder);
    db->RegisterCursorHolder(&holder);
    // Null and unknown holders are accepted and ignored in both directions, so callers need no
    // check of their own.
    db->RegisterCursorHolder(nullptr);
    db->UnregisterCursorHolder(&stranger);
    db->UnregisterCursorHolder(nullptr);
    db->ReleaseCursors();
    // Registered twice but released once, so the list holds no duplicates. One Unregister below is
    // then enough to take it off.
    QCOMPARE(holder.ReleaseCount, 1);
    QCOMPARE(stranger.ReleaseCount, 0);
    db->UnregisterCursorHolder(&holder);
    db->ReleaseCursors();
    QCOMPARE(holder.ReleaseCount, 1);
}

void TDLSQLiteDatabaseHoldsTest::ReleasesHoldersLastToFirstBeforeDrop_data()
{
    QTest::addColumn<QString>("sql");
    // Each row names an object that the test's setup creates, and each is a statement before which
    // the holders must let go.
    QTest::newRow("drop table") << "drop table t";
    QTest::newRow("drop index") << "drop index i";
    QTest::newRow("drop view") << "drop view v";
    QTest::newRow("drop trigger") << "drop trigger tr";
    QTest::newRow("detach") << "detach other";
}

void TDLSQLiteDatabaseHoldsTest::ReleasesHoldersLastToFirstBeforeDrop()
{
    QFETCH(QString, sql);
    const QString path = FDir.filePath(QStringLiteral("drop.db"));
    // An earlier row has already dropped something from this file, and create table would fail on
    // a table that is still there.
    QFile::remove(path);
    auto db = OpenDatabase(path, QStringLiteral("create table t(a); insert into t values (1), (2), (3);"
                                                "create index i on t(a); create view v as select a from t;"
                                                "create trigger tr after insert on t begin select 1; end"));
    const QString other = FDir.filePath(QStringLiteral("drop-other.db"));
    // Opened only so that the second file can be attached; the detach row needs it.
    OpenDatabase(other);
    db->Attach(other, QStringLiteral("other"));
    QStringList order;
    TRecordingHolder first(&order, QStringLiteral("first"));
    TRecordingHolder second(&order, QStringLiteral("second"));
    // Each holds a stepped statement over t, as an open result grid does.
    for (TRecordingHolder *holder : {&first, &second}) {
        // ReleaseCursor finalizes the statement only when both the driver and the statement are
        // set.
        holder->Driver = db->SQLite3Driver();
        holder->Statement = SteppedStatement(*db, "select a from t");
        db->RegisterCursorHolder(holder);
    }
    // The statement was prepared directly on the engine, but it counts as the connection's own
    // because a registered holder reports it.
    QVERIFY(db->IsOwnStatement(first.Statement));
    // SQLite refuses to drop a table while a select of the same connection is still reading, so
    // this succeeds only if both holders have finalized their statements first.
    db->Execute(sql);
    // Only the first two calls are compared, so further release requests during the same Execute
    // do not fail the test.
    QCOMPARE(order.mid(0, 2), (QStringList{"second", "first"}));
    QVERIFY(first.Statement == nullptr && second.Statement == nullptr);
    // The holders are declared after db and destroyed before it, so they must leave the list while
    // they still exist.
    db->UnregisterCursorHolder(&first);
    db->UnregisterCursorHolder(&second);
}

void TDLSQLiteDatabaseHoldsTest::SurvivesAHolderThatUnregistersWhileReleasing()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    QStringList order;
    TRecordingHolder a(&order, QStringLiteral("a"));
    TRecordingHolder b(&order, QStringLiteral("b"));
    TRecordingHolder c(&order, QStringLiteral("c"));
    for (TRecordingHolder *holder : {&a, &b, &c})
        db->RegisterCursorHolder(holder);
    // The last one takes itself and the one before it off the list.
    c.OnRelease = [&] {
        // Changes the list while ReleaseCursors is walking it. The walk must not step past the
        // end, nor call a holder that has just been removed.
        db->UnregisterCursorHolder(&c);
        db->UnregisterCursorHolder(&b);
    };
    db->ReleaseCursors();
    // b was registered when the walk began but is gone when its turn comes, so it is skipped and a
    // is still reached.
    QCOMPARE(order, (QStringList{"c", "a"}));
}

void TDLSQLiteDatabaseHoldsTest::ResetsIdleReadersAfterASecond()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("create table t(a)"));
    TRecordingHolder holder;
    db->RegisterCursorHolder(&holder);
    // Starts the idle period; the reset is due about a second after this read.
    db->NoteRead();
    QTest::qWait(500);
    QCOMPARE(holder.ReleaseCount, 0);
    QTRY_COMPARE_WITH_TIMEOUT(holder.ReleaseCount, 1, 2000);
    // The reset also clears the recorded lock time, so zero means that no read is waiting to be
    // reset.
    QCOMPARE(db->GetLastLockTime(), 0);
    // No further resets until the next read.
    QTest::qWait(1200);
    QCOMPARE(holder.ReleaseCount, 1);
    db->UnregisterCursorHolder(&holder);
}

void TDLSQLiteDatabaseHoldsTest::LeavesAHeldConnectionAlone()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    TRecordingHolder holder;
    db->RegisterCursorHolder(&holder);
    db->NoteRead();
    db->BeginHold();
    // Longer than the idle second, so the reset has come due and been put off because of the hold.
    QTest::qWait(1300);
    QCOMPARE(holder.ReleaseCount, 0);
    db->EndHold();
    // No new read is noted, so the postponed reset must still be pending and follow soon after the
    // hold ends.
    QTRY_COMPARE_WITH_TIMEOUT(holder.ReleaseCount, 1, 1000);
    db->UnregisterCursorHolder(&holder);
}

void TDLSQLiteDatabaseHoldsTest::LeavesAReaderAloneWhileItLoads()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    TRecordingHolder holder;
    // The holder reports that it is still fetching rows; releasing it now would cut its result
    // short.
    holder.Loading = true;
    db->RegisterCursorHolder(&holder);
    db->NoteRead();
    QTest::qWait(1300);
    QCOMPARE(holder.ReleaseCount, 0);
    // As with a hold, the reset is only delayed: it comes once loading ends, without another read.
    holder.Loading = false;
    QTRY_COMPARE_WITH_TIMEOUT(holder.ReleaseCount, 1, 1000);
    db->UnregisterCursorHolder(&holder);
}

void TDLSQLiteDatabaseHoldsTest::TellsWhenTheConnectionIsBusy()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("create table t(a); insert into t values (1)"));
    QVERIFY(!db->Busy());
    db->BeginTransaction();
    QVERIFY(db->Busy());
    db->Rollback();
    QVERIFY(!db->Busy());
    // One step has delivered the row but not the end of the result, so the statement is still
    // active and keeps the connection busy.
    sqlite3_stmt *stmt = SteppedStatement(*db, "select a from t");
    QVERIFY(db->StatementIsBusy(stmt));
    QVERIFY(db->Busy());
    // Prepared directly on the engine and reported by no holder, so it is foreign to the
    // connection, yet it still makes it busy.
    QVERIFY(!db->IsOwnStatement(stmt));
    db->SQLite3Driver()->sqlite3_finalize(stmt);
    QVERIFY(!db->Busy());
    QVERIFY(!db->StatementIsBusy(nullptr));
    QVERIFY(!db->IsOwnStatement(nullptr));
    db->SetConnected(false);
    // Asking a closed connection is allowed and gives false, with no engine handle left to ask.
    QVERIFY(!db->Busy());
}

void TDLSQLiteDatabaseHoldsTest::ListsTheOpenStatementsWithKeysMasked()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("create table t(a)"));
    QCOMPARE(db->OpenStatementCount(), 0);
    sqlite3_stmt *stmt = nullptr;
    // Prepared past the connection's own interface, so the listing can find it only by asking the
    // engine.
    db->SQLite3Driver()->sqlite3_prepare_v2(db->Handle(), "pragma key = 'open sesame'", -1, &stmt, nullptr);
    auto handle = db->CreateSQLHandle(QStringLiteral("select a from t"));
    db->Prepare(handle.get());
    const QList<TOpenStatement> statements = db->GetOpenStatements();
    QCOMPARE(statements.size(), 2);
    QCOMPARE(db->OpenStatementCount(), 2);
    QStringList texts;
    for (const TOpenStatement &statement : statements) {
        texts << statement.SQL;
        // Exactly one of the two is foreign: the statement prepared directly. The one from the SQL
        // handle belongs to the connection.
        QCOMPARE(db->IsOwnStatement(statement.Statement), statement.Statement != stmt);
    }
    // Sorted so that the test does not depend on the order in which the statements are listed.
    texts.sort();
    // The key's text is replaced by three asterisks, while the rest of the statement stays
    // readable.
    QCOMPARE(texts, (QStringList{QStringLiteral("pragma key = '***'"), QStringLiteral("select a from t")}));
    // The connection does not own this statement, so the test has to finalize it before
    // disconnecting.
    db->SQLite3Driver()->sqlite3_finalize(stmt);
    // Disconnecting finalizes the statements of live handles.
    db->SetConnected(false);
    // The handle object outlives the disconnect but no longer has a statement, so it reports
    // itself as not prepared and holds no stale pointer.
    QVERIFY(!handle->Prepared());
    QVERIFY(db->GetOpenStatements().isEmpty());
}

QTEST_GUILESS_MAIN(TDLSQLiteDatabaseHoldsTest)
#include "TDLSQLiteDatabaseHoldsTest.moc"
