/*
 * Exercises the scheduler that runs callbacks on the main thread at once, after a delay or
 * repeatedly. A test gets a handle from CreateAsync, queues closures or object methods on it, and
 * then lets the event loop turn through a QTRY macro or Drain, since the main thread runs no
 * callback while a test body merely goes on. Results come back through captured locals or the
 * counters of TTarget, and PendingCount shows whether an entry has been retired. Delays are
 * written at full length and shortened by a factor taken from the environment, which has to be in
 * place before the first handle is used.
 */
#include "foundation/TAsync.h"

#include <QTest>

#include <atomic>
#include <thread>

using namespace Tallowin;

namespace {

// Every delay in this test is divided by this (QELT_ASYNC_FAST, set before first use).
constexpr int SpeedUp = 100;

// Receiver for callbacks that are bound to an object and a method. Tick asks to be repeated until
// the limit is reached: with TickLimit 3 it returns true, true and then false, so Ticks ends at 3.
class TTarget : public QObject
{
public:
    int Hits = 0;
    int Others = 0;
    int Ticks = 0;
    int TickLimit = 3;
    void Hit() { ++Hits; }
    void Other() { ++Others; }
    bool Tick() { return ++Ticks < TickLimit; }
};

// Runs a closure on the main thread after everything queued so far (0-delay calls keep order).
void Drain()
{
    // A handle of its own keeps this independent of the one under test, which may be stopped or
    // already gone. QTRY_VERIFY turns the event loop until the closure has run; if it gives up, it
    // returns from Drain only, and the calling test goes on.
    auto async = CreateAsync();
    bool done = false;
    async->DoLater([&done] { done = true; });
    QTRY_VERIFY(done);
}

} // namespace

class TAsyncTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before the other test functions, so the factor is in the environment
    // before they schedule anything.
    void initTestCase() { qputenv("QELT_ASYNC_FAST", QByteArray::number(SpeedUp)); }

    void ReadsTheSpeedUpFactor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("factor");
        QTest::newRow("number") << "10" << 10;
        QTest::newRow("padded") << "  25 " << 25;
        QTest::newRow("one") << "1" << 1;
        // Zero, negative numbers and text that is no number all fall back to 1, which leaves
        // delays as they are. A factor of 0 would otherwise end up as a divisor.
        QTest::newRow("zero") << "0" << 1;
        QTest::newRow("negative") << "-4" << 1;
        QTest::newRow("not a number") << "fast" << 1;
        QTest::newRow("empty") << "" << 1;
    }
    void ReadsTheSpeedUpFactor()
    {
        QFETCH(QString, text);
        QFETCH(int, factor);
        QCOMPARE(ParseAsyncSpeedUp(text), factor);
    }

    void ScalesDelaysButNeverToZero_data()
    {
        QTest::addColumn<uint>("delay");
        QTest::addColumn<int>("factor");
        QTest::addColumn<uint>("scaled");
        // The delay is divided and rounded down, but a delay that was not 0 stays at least 1: 5 /
        // 10 would be 0 and becomes 1, while 25 / 10 gives 2. Only a delay of 0 may stay 0.
        QTest::newRow("5 ms at 10 waits 1") << 5u << 10 << 1u;
        QTest::newRow("0 ms at 10 waits 0") << 0u << 10 << 0u;
        QTest::newRow("25 ms at 10 rounds down") << 25u << 10 << 2u;
        QTest::newRow("1000 ms at 10") << 1000u << 10 << 100u;
        QTest::newRow("factor 1 keeps delay") << 5u << 1 << 5u;
        // A factor below 1 must not reach the division, so the delay comes back unchanged.
        QTest::newRow("factor 0 keeps delay") << 7u << 0 << 7u;
    }
    void ScalesDelaysButNeverToZero()
    {
        QFETCH(uint, delay);
        QFETCH(int, factor);
        QFETCH(uint, scaled);
        QCOMPARE(ScaleDelay(delay, factor), scaled);
    }

    void TakesTheSpeedUpFactorFromTheEnvironment() { QCOMPARE(AsyncSpeedUp(), SpeedUp); }

    void RunsADelayedCallbackNoEarlierThanItsScaledDelay()
    {
        auto async = CreateAsync();
        QElapsedTimer clock;
        clock.start();
        // -1 means not run yet; 0 would not do, as it is a valid elapsed time.
        qint64 ranAfter = -1;
        // 5 s, scaled to 50 ms.
        async->DoAfter([&] { ranAfter = clock.elapsed(); }, 5000);
        QTRY_VERIFY(ranAfter >= 0);
        // The bound is one below the scaled 50 ms, which leaves room for the clock's rounding to
        // whole milliseconds. There is no upper bound, since a busy machine may run the callback
        // late.
        QVERIFY2(ranAfter >= 49, qPrintable(QString::number(ranAfter)));
    }

    void DeduplicatesPendingCallbacksByOption_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("option");
        // What the two numbers count depends on the kind: first is the closure's calls or the hits
        // on the first target, second is the calls of the other method or the hits on the other
        // target. Kinds with a single counter leave second at 0 and do not check it.
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        const int always = static_cast<int>(TTaskOption::toAlways);
        const int ifNot = static_cast<int>(TTaskOption::toIfNotQueued);
        QTest::newRow("same stored closure, if not queued") << "stored" << ifNot << 1 << 0;
        QTest::newRow("same stored closure, always") << "stored" << always << 2 << 0;
        // Equal code does not make two closures the same task: each DoLater call gets a new one,
        // so both run. A stored closure or the same object and method is recognised as a
        // duplicate.
        QTest::newRow("two fresh closures, if not queued") << "fresh" << ifNot << 2 << 0;
        QTest::newRow("same method, if not queued") << "method" << ifNot << 1 << 0;
        QTest::newRow("same method, always") << "method" << always << 2 << 0;
        QTest::newRow("two methods of one object, if not queued") << "two methods" << ifNot << 1 << 1;
        QTest::newRow("one method of two objects, if not queued") << "two objects" << ifNot << 1 << 1;
    }
    void DeduplicatesPendingCallbacksByOption()
    {
        QFETCH(QString, kind);
        QFETCH(int, option);
        QFETCH(int, first);
        QFETCH(int, second);
        const auto taskOption = static_cast<TTaskOption>(option);
        auto async = CreateAsync();
        TTarget target;
        TTarget otherTarget;
        int calls = 0;
        // StoreProc gives the closure an identity that can be passed twice, which the inline
        // lambda of the fresh kind lacks.
        auto stored = StoreProc([&calls] { ++calls; });
        // Both requests are made before the event loop turns, so the first is still pending when
        // the second arrives. That is the condition under which toIfNotQueued drops a request.
        for (int i = 0; i < 2; ++i) {
            if (kind == "stored")
                async->DoLater(stored, taskOption);
            else if (kind == "fresh")
                async->DoLater([&calls] { ++calls; }, taskOption);
            else if (kind == "method")
                async->DoLater(TThreadMethod(&target, &TTarget::Hit), taskOption);
            else if (kind == "two methods")
                async->DoLater(i == 0 ? TThreadMethod(&target, &TTarget::Hit) : TThreadMethod(&target, &TTarget::Other),
                               taskOption);
            else
                async->DoLater(TThreadMethod(i == 0 ? &target : &otherTarget, &TTarget::Hit), taskOption);
        }
        // Its closure is queued behind the ones above, so these have run by the time it returns.
        Drain();
        if (kind == "stored" || kind == "fresh") {
            QCOMPARE(calls, first);
        } else if (kind == "method") {
            QCOMPARE(target.Hits, first);
        } else if (kind == "two methods") {
            QCOMPARE(target.Hits, first);
            QCOMPARE(target.Others, second);
        } else {
            QCOMPARE(target.Hits, first);
            QCOMPARE(otherTarget.Hits, second);
        }
        // Entries must be gone once they have run, or a later toIfNotQueued request for the same
        // callback would be taken for a duplicate.
        QCOMPARE(std::static_pointer_cast<TAsync>(async)->PendingCount(), 0);
    }

    void SchedulesAgainOnceTheCallbackHasRun()
    {
        auto async = CreateAsync();
        int calls = 0;
        auto stored = StoreProc([&calls] { ++calls; });
        async->DoLater(stored, TTaskOption::toIfNotQueued);
        Drain();
        // The same closure is accepted again because Drain has let the first request run, so
        // nothing is pending any more and the count reaches 2.
        async->DoLater(stored, TTaskOption::toIfNotQueued);
        Drain();
        QCOMPARE(calls, 2);
    }

    void DeliversCallbacksOnTheMainThread_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("fromWorker");
        QTest::newRow("later, from the main thread") << "later" << false;
        QTest::newRow("later, from a worker thread") << "later" << true;
        QTest::newRow("after, from the main thread") << "after" << false;
        QTest::newRow("after, from a worker thread") << "after" << true;
        QTest::newRow("every, from the main thread") << "every" << false;
        QTest::newRow("every, from a worker thread") << "every" << true;
    }
    void DeliversCallbacksOnTheMainThread()
    {
        QFETCH(QString, kind);
        QFETCH(bool, fromWorker);
        auto async = CreateAsync();
        QThread *mainThread = QCoreApplication::instance()->thread();
        // Atomic because a callback delivered on the wrong thread would store here while the main
        // thread is polling.
        std::atomic<QThread *> ranOn = nullptr;
        auto schedule = [&] {
            if (kind == "later")
                async->DoLater([&] { ranOn = QThread::currentThread(); });
            else if (kind == "after")
                async->DoAfter([&] { ranOn = QThread::currentThread(); }, 500);
            else
                async->DoEvery(
                    [&] {
                        ranOn = QThread::currentThread();
                        // One call is enough to learn the thread, so the repetition ends at once.
                        return false;
                    },
                    500);
        };
        // The worker has ended before the event loop turns, so delivery cannot depend on the
        // scheduling thread being alive. The join also keeps the captured locals valid while
        // schedule uses them.
        if (fromWorker)
            std::thread(schedule).join();
        else
            schedule();
        QTRY_VERIFY(ranOn.load() != nullptr);
        QCOMPARE(ranOn.load(), mainThread);
    }

    void KeepsTheOrderOfImmediateCallbacks()
    {
        auto async = CreateAsync();
        QList<int> order;
        for (int i = 0; i < 50; ++i)
            async->DoLater([&order, i] { order.append(i); });
        Drain();
        // Checked before the order, because a list with lost entries could still be sorted.
        QCOMPARE(order.size(), 50);
        QVERIFY(std::is_sorted(order.begin(), order.end()));
    }

    void DropsCallbacksThatWereCancelled_data()
    {
        QTest::addColumn<QString>("cancel");
        QTest::newRow("stop all tasks") << "stop";
        QTest::newRow("switched off and on again") << "off and on";
        QTest::newRow("handle dropped") << "drop";
        QTest::newRow("owner destroyed") << "owner";
    }
    void DropsCallbacksThatWereCancelled()
    {
        QFETCH(QString, cancel);
        auto owner = std::make_unique<QObject>();
        auto async = CreateAsync(owner.get());
        bool ran = false;
        auto stored = StoreProc([&ran] { ran = true; });
        // 500 s, scaled to 5 s: far longer than the waits below allow.
        async->DoAfter(stored, 500000);
        // The waiting delay holds its own reference to the closure. Without this check, the count
        // of 1 expected further down could be reached without anything having been released.
        QVERIFY(stored.use_count() > 1);
        auto *handle = static_cast<TAsync *>(async.get());
        if (cancel == "stop") {
            // Stopping empties the queue and also leaves the handle inactive, so new requests are
            // refused until it is switched on again.
            async->StopAllTasks();
            QCOMPARE(handle->PendingCount(), 0);
            QVERIFY(!async->GetActive());
        } else if (cancel == "off and on") {
            // Switching back on must not revive the old request: the handle is active again, yet
            // nothing is pending.
            async->SetActive(false);
            async->SetActive(true);
            QCOMPARE(handle->PendingCount(), 0);
            QVERIFY(async->GetActive());
        } else if (cancel == "drop") {
            // This destroys the object that handle points to, so the raw pointer must not be used
            // from here on in this branch.
            async.reset();
        } else {
            // The handle outlives its owner here and can still be asked, but it has to report
            // itself inactive.
            owner.reset();
            QVERIFY(!async->GetActive());
        }
        // The delay ends at once: its pool thread lets go of the closure long before 5 s.
        QTRY_COMPARE_WITH_TIMEOUT(stored.use_count(), 1L, 2000);
        Drain();
        // Checked after the release and a drained queue, so a call already posted to the main
        // thread would have shown up.
        QVERIFY(!ran);
    }

    void SchedulesNothingWhileInactive_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("later") << "later";
        QTest::newRow("after") << "after";
        QTest::newRow("every") << "every";
    }
    void SchedulesNothingWhileInactive()
    {
        QFETCH(QString, kind);
        auto async = CreateAsync();
        async->StopAllTasks();
        bool ran = false;
        if (kind == "later")
            async->DoLater([&ran] { ran = true; });
        else if (kind == "after")
            async->DoAfter([&ran] { ran = true; }, 100);
        else
            async->DoEvery([&ran] { return ran = true; }, 100);
        // The count is read before the event loop turns, so it shows that the request was refused
        // at once, not accepted and dropped later.
        QCOMPARE(static_cast<TAsync *>(async.get())->PendingCount(), 0);
        Drain();
        QVERIFY(!ran);
    }

    void DropsAMethodCallWhoseObjectIsGone()
    {
        auto async = CreateAsync();
        auto target = std::make_unique<TTarget>();
        async->DoLater(TThreadMethod(target.get(), &TTarget::Hit));
        async->DoEvery(TThreadBoolMethod(target.get(), &TTarget::Tick), 0);
        // The object dies before the event loop has turned, so both calls are still waiting for
        // it. Its counters go with it; what can be checked is that the run survives and that the
        // repeating entry retires too, instead of staying for good.
        target.reset();
        Drain();
        QTRY_COMPARE(static_cast<TAsync *>(async.get())->PendingCount(), 0);
    }

    void RepeatsUntilTheCallbackSaysStop_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<uint>("delay");
        QTest::addColumn<int>("stopAt");
        QTest::addColumn<int>("calls");
        QTest::newRow("false on the first call") << "func" << 100u << 1 << 1;
        QTest::newRow("false on the third call") << "func" << 100u << 3 << 3;
        // A delay of 0 must not turn the repetition into a single call.
        QTest::newRow("a delay of 0 still repeats") << "func" << 0u << 5 << 5;
        QTest::newRow("exception on the second call") << "throw" << 100u << 2 << 2;
        QTest::newRow("method false on the third call") << "method" << 100u << 3 << 3;
    }
    void RepeatsUntilTheCallbackSaysStop()
    {
        QFETCH(QString, kind);
        QFETCH(uint, delay);
        QFETCH(int, stopAt);
        QFETCH(int, calls);
        auto async = CreateAsync();
        auto *handle = static_cast<TAsync *>(async.get());
        TTarget target;
        target.TickLimit = stopAt;
        int count = 0;
        if (kind == "method") {
            async->DoEvery(TThreadBoolMethod(&target, &TTarget::Tick), delay);
        } else {
            const bool throws = kind == "throw";
            async->DoEvery(
                [&count, stopAt, throws] {
                    // Counted before the throw, so the failing call is included: with stopAt 2 the
                    // first call returns true, the second throws, and count stays at 2. An
                    // exception ends the repetition just as false does.
                    ++count;
                    if (count >= stopAt && throws)
                        throw std::runtime_error("tick failed");
                    return count < stopAt;
                },
                delay);
        }
        QCOMPARE(handle->PendingCount(), 1);
        // The entry is retired at the scheduler's next pass once the callback said stop.
        QTRY_COMPARE(handle->PendingCount(), 0);
        // A tick still queued after the entry was retired would run here and push the count past
        // the expected number.
        Drain();
        QCOMPARE(kind == "method" ? target.Ticks : count, calls);
    }

    void StopsRepeatingWhenSwitchedOff()
    {
        auto async = CreateAsync();
        int count = 0;
        async->DoEvery(
            [&count] {
                ++count;
                return true;
            },
            0);
        QTRY_VERIFY(count >= 3);
        // Stop and snapshot follow each other on the main thread without a turn of the event loop,
        // so no tick can slip in between them.
        async->StopAllTasks();
        const int atStop = count;
        // Some fifty 1 ms intervals pass while this waits for a 50 ms (scaled) delay elsewhere.
        auto other = CreateAsync();
        bool waited = false;
        other->DoAfter([&waited] { waited = true; }, 5000);
        QTRY_VERIFY(waited);
        QCOMPARE(count, atStop);
    }

    void SkipsTicksWhileThePreviousOneIsStillRunning()
    {
        auto async = CreateAsync();
        int depth = 0;
        int maxDepth = 0;
        int count = 0;
        async->DoEvery(
            [&] {
                ++depth;
                maxDepth = std::max(maxDepth, depth);
                // Longer than the 1 ms interval, with the event loop running meanwhile.
                QElapsedTimer clock;
                clock.start();
                // Turning the event loop inside the callback gives further ticks the chance to
                // enter it. A nested one would raise depth to 2, and maxDepth would keep that
                // value after the inner call has returned.
                while (clock.elapsed() < 15)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                --depth;
                // The first three calls return true and the fourth false. Ticks skipped during a
                // call are not made up for, so the total is exactly 4.
                return ++count < 4;
            },
            1);
        QTRY_COMPARE(static_cast<TAsync *>(async.get())->PendingCount(), 0);
        QCOMPARE(count, 4);
        QCOMPARE(maxDepth, 1);
    }

    void SwallowsTheExceptionOfADelayedCallback()
    {
        auto async = CreateAsync();
        bool after = false;
        // The exception must not leave the event loop or take the rest of the queue with it: the
        // closure queued behind it still has to run, and the handle stays active.
        async->DoLater([] { throw std::runtime_error("callback failed"); });
        async->DoLater([&after] { after = true; });
        QTRY_VERIFY(after);
        QVERIFY(async->GetActive());
    }
};

QTEST_GUILESS_MAIN(TAsyncTest)
#include "TAsyncTest.moc"
