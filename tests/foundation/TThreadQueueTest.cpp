/*
 * Checks that a queue runs its tasks on a worker thread and hands each one back on the thread that
 * created the queue. Journalling tasks note their name at three stages, namely execution, the
 * terminate event and destruction, and the tests compare the resulting lists. The handing back
 * goes through the creating thread's event loop, so a test lets it happen with the QTRY macros and
 * holds it off by not running the loop. A gate keeps the worker busy while further tasks pile up.
 * The pool tests deal tasks to queues that are not started yet, so the dealing can be read before
 * anything runs.
 */
#include "foundation/TThreadQueue.h"

#include "foundation/TTestGate.h"

#include <QTest>

#include <mutex>

using namespace Tallowin;
using Tallowin::Test::TGate;

namespace {

// What the tasks of one test did, shared with the test body.
struct TJournal
{
    // Guards Executed and ExecutedOn, the lists written from worker threads. The other lists are
    // appended to without it and so rely on the terminate event and the destructor running on the
    // test's own thread.
    std::mutex Lock;
    QStringList Executed;
    // Kept in step with Executed: both are appended under one lock, so the same index gives a task
    // and the thread it ran on.
    QList<QThread *> ExecutedOn;
    QStringList Terminated;
    QList<QThread *> TerminatedOn;
    // Filled by the task's destructor, the last stage, so waiting for a name here also waits for
    // the stages before it.
    QStringList Freed;
};

// Keeps only a reference to the journal and a pointer to the gate, so both must outlive the task.
// A null gate means the task runs without blocking.
class TJournalTask : public TThreadTask
{
public:
    TJournalTask(TJournal &journal, QString name, TGate *gate = nullptr, bool throws = false)
        : FJournal(journal), FName(std::move(name)), FGate(gate), FThrows(throws)
    {
        // The event captures this, so it must not be called once the task is gone. A later
        // SetOnTerminate takes its place, and the task then leaves no entry in Terminated.
        SetOnTerminate([this](TThreadTask &sender) {
            QVERIFY(&sender == this);
            FJournal.Terminated.append(FName);
            FJournal.TerminatedOn.append(QThread::currentThread());
        });
    }
    ~TJournalTask() override { FJournal.Freed.append(FName); }

    void Execute() override
    {
        // Waits before taking the journal lock, so a blocked task does not shut others out of the
        // journal, and its name appears in Executed only after the gate has opened.
        if (FGate)
            FGate->Wait();
        {
            std::lock_guard lock(FJournal.Lock);
            FJournal.Executed.append(FName);
            FJournal.ExecutedOn.append(QThread::currentThread());
        }
        // Throws after the entry is made and the lock is released, so a failing task still shows
        // in Executed.
        if (FThrows)
            throw std::runtime_error("task failed");
    }

private:
    TJournal &FJournal;
    QString FName;
    TGate *FGate = nullptr;
    bool FThrows = false;
};

// Records the thread each hook ran on; null means the hook has not run. The pointers are atomic
// because the worker writes them while the test body polls.
class THookedQueue : public TThreadQueue
{
public:
    std::atomic<QThread *> StartedOn = nullptr;
    std::atomic<QThread *> EndedOn = nullptr;

protected:
    void ExecuteStarting() override { StartedOn = QThread::currentThread(); }
    void ExecuteEnding() override { EndedOn = QThread::currentThread(); }
};

} // namespace

// Qt Test runs each private slot as a test, once for each row of the slot with the same name and
// the ending _data.
class TThreadQueueTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void RunsTasksOnTheWorkerAndHandsThemBackOnTheCreatingThread()
    {
        // Declared before the queue and therefore destroyed after it, so tasks that the queue
        // still frees in its destructor find the journal alive.
        TJournal journal;
        TThreadQueue queue;
        queue.start();
        for (const char *name : {"a", "b", "c"})
            queue.AddTask(std::make_unique<TJournalTask>(journal, QString::fromLatin1(name)));
        // Runs the event loop while it waits, without which no task would be handed back.
        QTRY_COMPARE(journal.Freed.size(), 3);
        QCOMPARE(journal.Executed, (QStringList{"a", "b", "c"}));
        QCOMPARE(journal.Terminated, (QStringList{"a", "b", "c"}));
        // The queue is itself the QThread, so the current thread seen inside Execute must be the
        // queue object.
        for (QThread *thread : journal.ExecutedOn)
            QCOMPARE(thread, &queue);
        for (QThread *thread : journal.TerminatedOn)
            QCOMPARE(thread, QThread::currentThread());
        QCOMPARE(queue.ActiveTasks(), 0);
    }

    void RunsAHighPriorityTaskBeforeTheWaitingOnes_data()
    {
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("three normal, then one high")
            << QStringList{"n1", "n2", "n3", "H1"} << QStringList{"busy", "H1", "n1", "n2", "n3"};
        // A high task goes in front of everything that waits, earlier high ones included: n1, then
        // H1 n1, then H1 n1 n2, then H2 H1 n1 n2.
        QTest::newRow("the later high goes first")
            << QStringList{"n1", "H1", "n2", "H2"} << QStringList{"busy", "H2", "H1", "n1", "n2"};
        QTest::newRow("normal only") << QStringList{"n1", "n2"} << QStringList{"busy", "n1", "n2"};
    }
    void RunsAHighPriorityTaskBeforeTheWaitingOnes()
    {
        QFETCH(QStringList, added);
        QFETCH(QStringList, order);
        TJournal journal;
        TGate gate;
        TThreadQueue queue;
        queue.start();
        // Holds the worker at the gate; otherwise it could take n1 before H1 is added, and the
        // order would depend on timing.
        queue.AddTask(std::make_unique<TJournalTask>(journal, QStringLiteral("busy"), &gate));
        // The worker has taken the gated task once nothing else waits.
        QTRY_COMPARE(queue.ActiveTasks(), 0);
        // The first letter of the name sets the priority argument, so H1 is added as high and n1
        // as normal.
        for (const QString &name : added)
            queue.AddTask(std::make_unique<TJournalTask>(journal, name), name.startsWith(QLatin1Char('H')));
        // The running task is not part of the count: with four added tasks it reads 4 although
        // busy is still blocked.
        QCOMPARE(queue.ActiveTasks(), added.size());
        gate.Open();
        QTRY_COMPARE(journal.Freed.size(), order.size());
        QCOMPARE(journal.Executed, order);
        QCOMPARE(journal.Terminated, order);
    }

    void KeepsTasksAddedBeforeTheStart()
    {
        TJournal journal;
        TThreadQueue queue;
        queue.AddTask(std::make_unique<TJournalTask>(journal, QStringLiteral("early")));
        queue.AddTask(std::make_unique<TJournalTask>(journal, QStringLiteral("later")));
        QCOMPARE(queue.ActiveTasks(), 2);
        // No worker runs yet, so the list can be read without the lock.
        QCOMPARE(journal.Executed, QStringList{});
        queue.start();
        QTRY_COMPARE(journal.Terminated, (QStringList{"early", "later"}));
        QCOMPARE(queue.ActiveTasks(), 0);
    }

    void SwallowsFailuresOfTasksAndTheirEvents_data()
    {
        QTest::addColumn<bool>("taskThrows");
        QTest::addColumn<bool>("eventThrows");
        QTest::newRow("task throws") << true << false;
        QTest::newRow("event throws") << false << true;
    }
    void SwallowsFailuresOfTasksAndTheirEvents()
    {
        QFETCH(bool, taskThrows);
        QFETCH(bool, eventThrows);
        TJournal journal;
        TThreadQueue queue;
        queue.start();
        auto failing = std::make_unique<TJournalTask>(journal, QStringLiteral("failing"), nullptr, taskThrows);
        // Must be set before AddTask, which takes over the task. It replaces the journalling event
        // rather than adding to it.
        if (eventThrows)
            failing->SetOnTerminate([](TThreadTask &) { throw std::runtime_error("event failed"); });
        queue.AddTask(std::move(failing));
        queue.AddTask(std::make_unique<TJournalTask>(journal, QStringLiteral("next")));
        // Both names in order show that the failure neither ended the worker nor kept the failing
        // task from being freed.
        QTRY_COMPARE(journal.Freed, (QStringList{"failing", "next"}));
        QCOMPARE(journal.Executed, (QStringList{"failing", "next"}));
        // A task whose Execute threw still gets its event. In the other row the journalling event
        // was replaced, so only the next task appears.
        QCOMPARE(journal.Terminated, (eventThrows ? QStringList{"next"} : QStringList{"failing", "next"}));
    }

    void FreesLeftTasksWithoutTheirEventsWhenDestroyed_data()
    {
        QTest::addColumn<bool>("started");
        QTest::newRow("waiting in a queue never started") << false;
        QTest::newRow("finished but not handed back") << true;
    }
    void FreesLeftTasksWithoutTheirEventsWhenDestroyed()
    {
        QFETCH(bool, started);
        TJournal journal;
        {
            // Lives in a block of its own so that its destructor runs while both tasks still
            // belong to it.
            TThreadQueue queue;
            if (started)
                queue.start();
            queue.AddTask(std::make_unique<TJournalTask>(journal, QStringLiteral("one")));
            queue.AddTask(std::make_unique<TJournalTask>(journal, QStringLiteral("two")));
            if (started) {
                // Without running the event loop, so nothing is handed back. A task is journalled
                // inside Execute but reaches the finished list only after Execute returns, so
                // wait for both, or the count can catch the last task in neither list.
                auto executed = [&journal] {
                    std::lock_guard lock(journal.Lock);
                    return journal.Executed.size();
                };
                QElapsedTimer clock;
                clock.start();
                // The limit of five seconds turns a stuck worker into a failed comparison below
                // instead of an endless loop.
                while ((executed() < 2 || queue.ActiveTasks() < 2) && clock.elapsed() < 5000)
                    QThread::yieldCurrentThread();
                QCOMPARE(executed(), 2);
            }
            // Finished tasks count until they are handed back, so both rows read 2: two waiting,
            // or two finished.
            QCOMPARE(queue.ActiveTasks(), 2);
        }
        QCOMPARE(journal.Freed, (QStringList{"one", "two"}));
        QVERIFY(journal.Terminated.isEmpty());
        // Gives a hand-back posted before the queue went away its chance to arrive; even then no
        // event may run.
        QCoreApplication::processEvents();
        QVERIFY(journal.Terminated.isEmpty());
    }

    void RunsItsHooksOnTheWorkerThread()
    {
        auto queue = std::make_unique<THookedQueue>();
        queue->start();
        QTRY_VERIFY(queue->StartedOn.load() != nullptr);
        QCOMPARE(queue->StartedOn.load(), queue.get());
        QVERIFY(queue->EndedOn.load() == nullptr);
        queue->Terminate();
        // The ending hook runs on the worker before the thread finishes, so EndedOn is read only
        // after wait has reported the end.
        QVERIFY(queue->wait(5000));
        QCOMPARE(queue->EndedOn.load(), queue.get());
    }

    void PoolDealsTasksOverItsQueuesInTurn_data()
    {
        QTest::addColumn<int>("queues");
        QTest::addColumn<int>("tasks");
        QTest::newRow("two queues, four tasks") << 2 << 4;
        QTest::newRow("three queues, five tasks") << 3 << 5;
        QTest::newRow("one queue") << 1 << 3;
    }
    void PoolDealsTasksOverItsQueuesInTurn()
    {
        QFETCH(int, queues);
        QFETCH(int, tasks);
        TJournal journal;
        TThreadPool pool;
        QList<TThreadQueue *> created;
        for (int i = 0; i < queues; ++i) {
            auto queue = std::make_unique<TThreadQueue>();
            // The raw pointer is taken before the pool becomes the owner and stays usable as long
            // as the pool keeps the queue.
            created.append(queue.get());
            pool.AddQueue(std::move(queue));
        }
        QCOMPARE(pool.ThreadCount(), queues);
        QList<TThreadQueue *> dealtTo;
        for (int i = 0; i < tasks; ++i) {
            auto task = std::make_unique<TJournalTask>(journal, QString::number(i));
            TThreadTask *raw = task.get();
            // A null result means a queue took the task. Reading raw afterwards depends on the
            // queues not being started: nothing can run and free the task in between.
            QVERIFY(!pool.AddTask(std::move(task)));
            dealtTo.append(raw->Queue());
        }
        QCOMPARE(pool.ActiveTasks(), tasks);
        for (int i = 0; i < tasks; ++i)
            QCOMPARE(dealtTo[i], created[i % queues]);
        for (TThreadQueue *queue : created)
            queue->start();
        QTRY_COMPARE(journal.Freed.size(), tasks);
        QCOMPARE(pool.ActiveTasks(), 0);
    }

    void PoolWithoutQueuesGivesTheTaskBack()
    {
        TJournal journal;
        TThreadPool pool;
        auto task = std::make_unique<TJournalTask>(journal, QStringLiteral("kept"));
        TThreadTask *raw = task.get();
        // With no queue to take it, the same task comes back to the caller, who owns it again; its
        // destructor has not run.
        auto back = pool.AddTask(std::move(task));
        QCOMPARE(back.get(), raw);
        QVERIFY(!raw->Queue());
        QVERIFY(journal.Freed.isEmpty());
    }
};

// Creates a QCoreApplication, which supplies the event loop that the hand-back needs, without a
// display.
QTEST_GUILESS_MAIN(TThreadQueueTest)
#include "TThreadQueueTest.moc"
