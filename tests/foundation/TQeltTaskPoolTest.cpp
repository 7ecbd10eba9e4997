/*
 * Checks how a task pool sizes itself and hands out work. The sizing rule is tested on plain
 * numbers and then against the process-wide instance; the other pool tests build small pools of
 * their own. Tasks write into locals of the test through captured references, so each test waits
 * with a QTRY macro for its last task before it reads the results.
 */
#include "foundation/TQeltTaskPool.h"

#include "foundation/TTestGate.h"

#include <QTest>

#include <mutex>
#include <thread>
#include <vector>

using namespace Tallowin;
using Tallowin::Test::TGate;

class TQeltTaskPoolTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void SizesThePoolByProcessorCount_data()
    {
        QTest::addColumn<int>("processors");
        QTest::addColumn<int>("threads");
        QTest::newRow("one processor") << 1 << 8;
        QTest::newRow("two processors") << 2 << 8;
        // This row is the edge of the lower bound: twice 4 is exactly 8, fewer processors still
        // give 8, and 6 already gives 12.
        QTest::newRow("four processors") << 4 << 8;
        QTest::newRow("six processors") << 6 << 12;
        QTest::newRow("sixteen processors") << 16 << 32;
    }
    void SizesThePoolByProcessorCount()
    {
        QFETCH(int, processors);
        QFETCH(int, threads);
        QCOMPARE(TQeltTaskPool::PoolSizeFor(processors), threads);
    }

    void ProcessPoolHasOneThreadPerSizeRule()
    {
        // The standard lets hardware_concurrency return 0 when the count is unknown, hence the
        // floor of 1.
        const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        QCOMPARE(TQeltTaskPool::Instance().ThreadCount(), TQeltTaskPool::PoolSizeFor(processors));
    }

    void DealsTasksInTurnStartingAtTheFirstThread_data()
    {
        QTest::addColumn<int>("threadCount");
        QTest::addColumn<int>("taskCount");
        QTest::newRow("one thread") << 1 << 3;
        QTest::newRow("three threads, seven tasks") << 3 << 7;
        QTest::newRow("eight threads, twenty tasks") << 8 << 20;
    }
    void DealsTasksInTurnStartingAtTheFirstThread()
    {
        QFETCH(int, threadCount);
        QFETCH(int, taskCount);
        TQeltTaskPool pool(threadCount);
        std::mutex lock;
        // The filler is -2 because -1 is what CurrentThreadIndex gives outside the pool; a slot
        // never written stays distinguishable.
        std::vector<int> ranOn(static_cast<std::size_t>(taskCount), -2);
        std::atomic<int> done = 0;
        for (int i = 0; i < taskCount; ++i) {
            const int dealt = pool.Post([&, i] {
                std::lock_guard guard(lock);
                ranOn[static_cast<std::size_t>(i)] = TQeltTaskPool::CurrentThreadIndex();
                ++done;
            });
            QCOMPARE(dealt, i % threadCount);
        }
        QTRY_COMPARE(done.load(), taskCount);
        std::lock_guard guard(lock);
        for (int i = 0; i < taskCount; ++i)
            QCOMPARE(ranOn[static_cast<std::size_t>(i)], i % threadCount);
    }

    void RunsEachThreadsTasksFirstInFirstOut()
    {
        TQeltTaskPool pool(2);
        std::mutex lock;
        std::vector<int> order[2];
        constexpr int taskCount = 200;
        std::atomic<int> done = 0;
        for (int i = 0; i < taskCount; ++i)
            pool.Post([&, i] {
                std::lock_guard guard(lock);
                order[TQeltTaskPool::CurrentThreadIndex()].push_back(i);
                ++done;
            });
        QTRY_COMPARE(done.load(), taskCount);
        for (const auto &list : order) {
            QCOMPARE(static_cast<int>(list.size()), taskCount / 2);
            // With two threads the even numbers land on one and the odd on the other, 100 each,
            // and an ascending list means none overtook another.
            QVERIFY(std::is_sorted(list.begin(), list.end()));
        }
    }

    void TaskWaitsBehindTheBusyThreadItWasDealtTo()
    {
        TQeltTaskPool pool(2);
        TGate gate;
        std::atomic<bool> behindBusy = false;
        std::atomic<bool> onFreeThread = false;
        pool.Post([&] { gate.Wait(); });
        // Uses up the second thread's turn, so the next task is dealt to the blocked first thread
        // and the one after it to the free second.
        pool.Post([] {});
        pool.Post([&] { behindBusy = true; });
        pool.Post([&] { onFreeThread = true; });
        QTRY_VERIFY(onFreeThread.load());
        QVERIFY(!behindBusy.load());
        gate.Open();
        QTRY_VERIFY(behindBusy.load());
    }

    void KeepsTheWorkerRunningAfterATaskFails()
    {
        TQeltTaskPool pool(1);
        std::atomic<bool> after = false;
        pool.Post([] { throw std::runtime_error("task failed"); });
        // An int is no std::exception, so a handler for that type alone would not catch it.
        pool.Post([] { throw 42; });
        pool.Post([&after] { after = true; });
        QTRY_VERIFY(after.load());
    }

    void ReportsNoPoolThreadOutsideThePool() { QCOMPARE(TQeltTaskPool::CurrentThreadIndex(), -1); }
};

QTEST_GUILESS_MAIN(TQeltTaskPoolTest)
#include "TQeltTaskPoolTest.moc"
