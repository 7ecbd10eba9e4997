/*
 * These tests run TDatabaseTask on generated databases and check its outcome, its texts, what it
 * saves to the settings and which connection it used. Most replace the task's clock, sleeper or
 * open hook before Start, because the worker thread uses them from then on. The usual path is to
 * let the worker run into a hold, act or look from the main thread while it stands still, release
 * it, and wait for the end. A held worker must be released before that wait, or the task cannot
 * finish. Databases on file are expected to use a second connection, while in-memory ones, and
 * files whose second open fails, borrow the caller's.
 */
#include "maintenance/TDatabaseTask.h"

#include "foundation/ECustomException.h"
#include "maintenance/EstimateTestSupport.h"
#include "sqlite/IDLCursorHolder.h"
#include "support/TTestDatabase.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Rows enough for some hundred progress calls, half of them deleted so VACUUM has free pages.
const QString FreePagesSetup =
    QStringLiteral("create table t(a integer primary key, b blob);"
                   "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000)"
                   " insert into t(b) select randomblob(200) from n;"
                   "create index t_b on t(b);"
                   "delete from t where a % 2 = 0;");

/// The clock of a run: moves 1 ms on every call from the worker (never from the main thread)
/// and, when told, holds the worker at its n-th call until the test lets it go.
class TWorkerClock
{
public:
    // Worker calls are counted from 1, so the default of 0 matches no call and the worker runs
    // through. Construct it on the test's thread, since that thread is remembered as the main one.
    explicit TWorkerClock(int blockAt = 0) : FState(std::make_shared<TState>())
    {
        FState->BlockAt = blockAt;
        FState->MainThread = QThread::currentThread();
    }

    TMillisecondClock Function() const
    {
        // The lambda shares ownership of the state, so a copy kept by the task stays valid even
        // after the TWorkerClock is gone.
        return [state = FState] {
            // Calls from the main thread only read the time. They neither count nor block, so
            // Refresh can be called while the worker is held without a deadlock and without
            // shifting the call that blocks.
            if (QThread::currentThread() != state->MainThread) {
                const int call = ++state->WorkerCalls;
                if (state->AdvanceOnWorker)
                    state->Now.fetch_add(1);
                // Equality makes the hold happen once: with 60, call 60 waits and call 61 passes.
                // The time has already advanced by then, so a clock blocking at call 1 stands at 1
                // ms.
                if (call == state->BlockAt) {
                    state->Reached.store(true);
                    while (!state->Released.load())
                        QThread::msleep(1);
                }
            }
            // Read after the hold, so a time given to Set while the worker waited is what the
            // worker gets back.
            return state->Now.load();
        };
    }
    bool Reached() const { return FState->Reached.load(); }
    void Release() { FState->Released.store(true); }
    void Set(qint64 ms) { FState->Now.store(ms); }
    // The flag is a plain bool that the worker reads, so set it before the task starts.
    void SetAdvanceOnWorker(bool value) { FState->AdvanceOnWorker = value; }

private:
    // The atomic members are touched by both threads during a run; the plain ones are written
    // before Start and only read afterwards.
    struct TState
    {
        std::atomic<qint64> Now{0};
        std::atomic<int> WorkerCalls{0};
        std::atomic<bool> Reached{false};
        std::atomic<bool> Released{false};
        bool AdvanceOnWorker = true;
        int BlockAt = 0;
        QThread *MainThread = nullptr;
    };
    std::shared_ptr<TState> FState;
};

// Stands in for an open cursor and counts how often the database asks it to let go. It reports no
// statement and no loading.
class TCountingHolder : public IDLCursorHolder
{
public:
    void ReleaseCursor() override { ++ReleaseCount; }
    bool IsLoading() const override { return false; }
    sqlite3_stmt *CursorStatement() const override { return nullptr; }
    int ReleaseCount = 0;
};

// Gives an empty array when the file cannot be opened.
QByteArray FileBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps processing main-thread events while it waits, so timers and queued calls still run, and
// returns false after 20 seconds.
bool WaitForEnd(const TDatabaseTask &task)
{
    return QTest::qWaitFor([&task] { return task.Finished(); }, 20000);
}

} // namespace

class TDatabaseTaskTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void VacuumsAFileOnASecondConnectionAndLearns()
    {
        TTestDatabaseFile file(FreePagesSetup);
        const qint64 sizeBefore = QFileInfo(file.FileName).size();
        auto settings = std::make_shared<TFakeKeyValueSettings>();
        TWorkerClock clock;
        TDatabaseTask task(*file.Database, VacuumTaskArgs(), settings);
        task.SetClock(clock.Function());
        task.Start();
        QVERIFY(task.Running());
        QVERIFY(WaitForEnd(task));
        QVERIFY(!task.Borrowed());
        QCOMPARE(int(task.Result().Outcome), int(TTaskOutcome::toDone));
        QVERIFY(task.Result().ErrorMessage.isEmpty());
        QVERIFY(task.FinalText().startsWith(QStringLiteral("Vacuum completed OK\r\nTotal time: 0:")));
        QCOMPARE(task.Fraction(), 1.0);
        // Deleting rows only leaves free pages inside the file, so a smaller size shows that the
        // vacuum itself took place.
        QVERIFY(QFileInfo(file.FileName).size() < sizeBefore);
        QCOMPARE(file.Database->GetStringValue(QStringLiteral("select count(*) from t")), QStringLiteral("1500"));
        // A run that completes saves what it measured under two keys; the stopped and failed runs
        // below expect no writes at all.
        QCOMPARE(settings->Keys(), (QStringList{"ProgressEstimate.Vacuum", "ProgressEstimate.Cost.Vacuum"}));
    }

    void ReindexesAndReportsTheTotalTime()
    {
        TTestDatabaseFile file(FreePagesSetup);
        // No clock is injected here, so the 0:00 below is time measured by the task's own clock.
        TDatabaseTask task(*file.Database, ReindexTaskArgs(), std::make_shared<TFakeKeyValueSettings>());
        task.Start();
        QVERIFY(WaitForEnd(task));
        QCOMPARE(int(task.Result().Outcome), int(TTaskOutcome::toDone));
        QCOMPARE(task.FinalText(), QStringLiteral("Reindex completed OK\r\nTotal time: 0:00"));
        QCOMPARE(task.Result().Elapsed, QStringLiteral("0:00"));
    }

    void StopsAtTheFirstTickAndChangesNothing()
    {
        TTestDatabaseFile file(FreePagesSetup);
        const QByteArray before = FileBytes(file.FileName);
        auto settings = std::make_shared<TFakeKeyValueSettings>();
        // Holding the worker at its first clock call guarantees that Stop arrives while the
        // command is still under way, however fast the machine is.
        TWorkerClock clock(1);
        TDatabaseTask task(*file.Database, VacuumTaskArgs(), settings);
        task.SetClock(clock.Function());
        task.Start();
        QTRY_VERIFY(clock.Reached());
        task.Stop();
        QVERIFY(task.Stopping());
        task.Stop(); // once only
        clock.Release();
        QVERIFY(WaitForEnd(task));
        QCOMPARE(int(task.Result().Outcome), int(TTaskOutcome::toStopped));
        QCOMPARE(task.FinalText(), QStringLiteral("Stopped. Nothing was changed."));
        QVERIFY(task.Result().ErrorMessage.isEmpty());
        QVERIFY(!task.Result().Elapsed.isEmpty());
        // Compares the whole file byte by byte, which would also reveal a change that leaves the
        // size and the row count alike.
        QCOMPARE(FileBytes(file.FileName), before);
        QCOMPARE(settings->Writes, 0);
        QVERIFY(task.Estimate()->Measurements().empty());
    }

    // A stop takes effect only through a progress call. A command that ends without one has done
    // its work, so the task must report done, not stopped.
    void ACommandTheStopDidNotReachIsDone()
    {
        TTestDatabaseFile file(FreePagesSetup);
        TDatabaseTaskArgs args = ReindexTaskArgs();
        args.SQL = QStringLiteral("pragma user_version = 7"); // ends before any progress call
        std::atomic<bool> opening{false};
        std::atomic<bool> go{false};
        TDatabaseTask task(*file.Database, args, std::make_shared<TFakeKeyValueSettings>());
        // The hook runs on the worker and holds it before the command starts, so Stop is certain
        // to come first. Run on the main thread, it would block Start for good.
        task.SetBeforeOpen([&](TDLSQLiteDatabase &) {
            opening.store(true);
            while (!go.load())
                QThread::msleep(1);
        });
        task.Start();
        QTRY_VERIFY(opening.load());
        task.Stop();
        go.store(true);
        QVERIFY(WaitForEnd(task));
        QCOMPARE(int(task.Result().Outcome), int(TTaskOutcome::toDone));
        QVERIFY(task.FinalText().startsWith(QStringLiteral("Reindex completed OK\r\n")));
        // The value is stored in the file, so reading it through the caller's connection proves
        // that the command took effect despite the stop.
        QCOMPARE(file.Database->GetStringValue(QStringLiteral("pragma user_version")), QStringLiteral("7"));
    }

    void FailsWithTheEnginesMessage()
    {
        TTestDatabaseFile file(FreePagesSetup);
        const QString target = file.Folder.filePath(QStringLiteral("copy.db"));
        // SQLite refuses VACUUM INTO when the target exists and is not empty, so a table is
        // created there first. The temporary connection closes at the end of this statement.
        QVERIFY(TTestSQLiteConnection(target).Exec(QStringLiteral("create table other(x)")).isEmpty());
        QVERIFY(QFileInfo(target).size() > 0);
        auto settings = std::make_shared<TFakeKeyValueSettings>();
        TDatabaseTask task(*file.Database, VacuumIntoTaskArgs(target), settings);
        QCOMPARE(task.Args().SQL, "VACUUM INTO '" + target + "'");
        task.Start();
        QVERIFY(WaitForEnd(task));
        QCOMPARE(int(task.Result().Outcome), int(TTaskOutcome::toFailed));
        QVERIFY2(task.Result().ErrorMessage.contains(QStringLiteral("output file already exists")),
                 qPrintable(task.Result().ErrorMessage));
        QCOMPARE(task.FinalText(), task.Result().ErrorMessage);
        QCOMPARE(settings->Writes, 0);
    }

    void QuotesTheTargetOfVacuumInto()
    {
        // A quote inside an SQL string literal is doubled, so it's becomes it''s; the Done text
        // shows the path as it is.
        QCOMPARE(VacuumIntoTaskArgs(QStringLiteral("/tmp/it's.db")).SQL, QStringLiteral("VACUUM INTO '/tmp/it''s.db'"));
        QCOMPARE(VacuumIntoTaskArgs(QStringLiteral("/tmp/a.db")).Done,
                 QStringLiteral("The compacted database was written to\r\n/tmp/a.db"));
    }

    // An in-memory database belongs to its one connection, so the worker has to use the caller's.
    // The test checks that the main thread stays responsive, keeps its hands off meanwhile, and
    // gets its handlers back afterwards.
    void BorrowsTheConnectionOfAnInMemoryDatabase()
    {
        std::unique_ptr<TDLSQLiteDatabase> db = OpenMemoryDatabase(FreePagesSetup);
        int callerProgress = 0;
        db->OnProgress = [&](TDLSQLiteDatabase *, bool &) { ++callerProgress; };
        int changes = 0;
        bool changeOnWorker = false;
        db->OnChange = [&](TDLSQLiteDatabase *) {
            ++changes;
            // Here thread() is the test object's own thread, so the flag stays set once any change
            // notice has arrived on another one.
            changeOnWorker = changeOnWorker || QThread::currentThread() != thread();
        };
        TCountingHolder holder;
        db->RegisterCursorHolder(&holder);

        TWorkerClock clock(1);
        TDatabaseTask task(*db, VacuumTaskArgs(), std::make_shared<TFakeKeyValueSettings>());
        task.SetClock(clock.Function());
        int timerTicks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] { ++timerTicks; });
        timer.start(20);
        task.Start();
        QVERIFY(task.Borrowed());
        QTRY_VERIFY(clock.Reached());
        // The worker is inside the command; the main thread keeps running and leaves it alone:
        // a read noted now would have the idle reset reset the worker's statement after a second.
        const int releasesBefore = holder.ReleaseCount;
        db->NoteRead();
        QTest::qWait(1300);
        // A 20 ms timer could fire about 65 times in 1300 ms; asking for more than 20 leaves room
        // for a slow machine.
        QVERIFY(timerTicks > 20);
        QCOMPARE(holder.ReleaseCount, releasesBefore);
        QCOMPARE(changes, 0);
        QCOMPARE(callerProgress, 0);
        clock.Release();
        QVERIFY(WaitForEnd(task));
        QCOMPARE(int(task.Result().Outcome), int(TTaskOutcome::toDone));
        // Exactly one notice comes for the whole run, after the worker is done; none was seen
        // while it was held.
        QCOMPARE(changes, 1);
        QVERIFY(!changeOnWorker);
        QCOMPARE(db->HoldDepth(), 0);
        // The caller's handler is back.
        db->GetStringValue(QStringLiteral("select count(*) from t a, t b where a.a < 200 and b.a < 200"));
        QVERIFY(callerProgress > 0);
        // The holder is a local declared after db and is destroyed first, so it must be
        // unregistered before the scope ends.
        db->UnregisterCursorHolder(&holder);
    }

    void BorrowsWhenTheSecondConnectionCannotOpen()
    {
        TTestDatabaseFile file(FreePagesSetup);
        const qint64 sizeBefore = QFileInfo(file.FileName).size();
        TDatabaseTask task(*file.Database, VacuumTaskArgs(), std::make_shared<TFakeKeyValueSettings>());
        // Throwing from the hook plays the part of a failed open. It happens on the worker, after
        // Start, which is why Borrowed is checked only once the task has ended.
        task.SetBeforeOpen([](TDLSQLiteDatabase &) { throw ECustomException(QStringLiteral("no second connection")); });
        task.Start();
        QVERIFY(WaitForEnd(task));
        QVERIFY(task.Borrowed());
        QCOMPARE(int(task.Result().Outcome), int(TTaskOutcome::toDone));
        QVERIFY(QFileInfo(file.FileName).size() < sizeBefore);
        QCOMPARE(file.Database->HoldDepth(), 0);
        QCOMPARE(file.Database->GetStringValue(QStringLiteral("select count(*) from t")), QStringLiteral("1500"));
    }

    void ShowsTheStatusOnlyWhenItChanges()
    {
        TTestDatabaseFile file(FreePagesSetup);
        // Sixty worker calls let the fraction pass 0.02 before the hold. With the advance off,
        // time moves only through Set, and with automatic refresh off, only the Refresh calls
        // below can emit.
        TWorkerClock clock(60);
        clock.SetAdvanceOnWorker(false);
        TDatabaseTask task(*file.Database, VacuumTaskArgs(), std::make_shared<TFakeKeyValueSettings>());
        task.SetClock(clock.Function());
        task.SetRefreshEnabled(false);
        QSignalSpy status(&task, &TDatabaseTask::StatusChanged);
        QSignalSpy fraction(&task, &TDatabaseTask::FractionChanged);
        task.Start();
        QCOMPARE(task.StatusText(), QStringLiteral("Rebuilding the database file..."));
        QTRY_VERIFY(clock.Reached());
        const QString base = QStringLiteral("Rebuilding the database file...  ");
        task.Refresh();
        task.Refresh();
        // Two refreshes at the same time and fraction give one signal. Start set its text without
        // emitting, since the first signal recorded already carries the time.
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.at(0).at(0).toString(), base + "0:00");
        QCOMPARE(fraction.count(), 1);
        QVERIFY(fraction.at(0).at(0).toDouble() > 0.02);
        clock.Set(1000);
        task.Refresh();
        QCOMPARE(status.count(), 2);
        QCOMPARE(task.StatusText(), base + "0:01");
        clock.Set(3000);
        task.Refresh();
        // After one second only the elapsed time is shown; at three seconds the estimate of the
        // remaining time has joined it.
        QCOMPARE(status.count(), 3);
        QVERIFY2(task.StatusText().startsWith(base + "0:03  --  about "), qPrintable(task.StatusText()));
        QVERIFY(task.StatusText().endsWith(QStringLiteral(" remaining")));
        task.Stop();
        task.Refresh();
        task.Refresh();
        QCOMPARE(status.count(), 4);
        QCOMPARE(task.StatusText(), QStringLiteral("Stopping..."));
        clock.Release();
        QVERIFY(WaitForEnd(task));
        QCOMPARE(int(task.Result().Outcome), int(TTaskOutcome::toStopped));
    }

    // The clock moves 1 ms per worker call, so simulated time follows the ticks and the number of
    // pauses can be predicted exactly.
    void SleepsAtMostOnceEvery20Ms()
    {
        TTestDatabaseFile file(FreePagesSetup);
        TWorkerClock clock;
        std::atomic<int> sleeps{0};
        TDatabaseTask task(*file.Database, VacuumTaskArgs(), std::make_shared<TFakeKeyValueSettings>());
        task.SetClock(clock.Function());
        // Replaces the real pause, so the run only counts the requests. A wrong length fails the
        // test and leaves the lambda before counting.
        task.SetSleeper([&](int ms) {
            QCOMPARE(ms, 1);
            ++sleeps;
        });
        task.Start();
        QVERIFY(WaitForEnd(task));
        const qint64 ticks = task.Estimate()->Ticks();
        QVERIFY(ticks > 40);
        // Integer division drops the unfinished interval: 137 ticks would give 6 sleeps. The check
        // for more than 40 ticks keeps this from passing as 0 equals 0.
        QCOMPARE(qint64(sleeps.load()), ticks / 20);
    }

    void RefreshesOnItsOwnWhileRunning()
    {
        TTestDatabaseFile file(FreePagesSetup);
        TWorkerClock clock(1);
        TDatabaseTask task(*file.Database, ReindexTaskArgs(), std::make_shared<TFakeKeyValueSettings>());
        task.SetClock(clock.Function());
        QSignalSpy status(&task, &TDatabaseTask::StatusChanged);
        task.Start();
        QTRY_VERIFY(clock.Reached());
        // Nothing here calls Refresh, so a signal within the second must come from the task's own
        // refreshing while the worker is held.
        QTRY_VERIFY_WITH_TIMEOUT(status.count() >= 1, 1000);
        // The held clock stands at 1 ms, which still shows as 0:00.
        QCOMPARE(task.StatusText(), QStringLiteral("Rebuilding every index...  0:00"));
        clock.Release();
        QVERIFY(WaitForEnd(task));
    }
};

// Supplies a QCoreApplication without a GUI, whose event processing the timers and waits above
// depend on.
QTEST_GUILESS_MAIN(TDatabaseTaskTest)
#include "TDatabaseTaskTest.moc"
