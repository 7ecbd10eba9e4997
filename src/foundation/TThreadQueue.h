// Work queues: a worker thread that runs tasks one after another and hands each finished task
// back to the thread that created the queue, and a pool that deals tasks over several queues.
#pragma once

#include "foundation/TDeque.h"

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Tallowin {

class TMessageWindow;
class TThreadQueue;

/// One unit of work for a TThreadQueue. Execute runs on the worker thread; OnTerminate fires on
/// the queue's creating thread once the task is handed back, after which the queue frees it.
/// Owned by the queue from AddTask on.
class TThreadTask
{
public:
    using TTerminateEvent = std::function<void(TThreadTask &sender)>;

    TThreadTask() = default;
    virtual ~TThreadTask();
    TThreadTask(const TThreadTask &) = delete;
    TThreadTask &operator=(const TThreadTask &) = delete;

    const TTerminateEvent &OnTerminate() const { return FOnTerminate; }
    void SetOnTerminate(TTerminateEvent handler) { FOnTerminate = std::move(handler); }

    /// The queue the task was added to; null before.
    TThreadQueue *Queue() const { return FQueue; }

    /// The work; empty here.
    virtual void Execute() {}

private:
    friend class TThreadQueue;
    TTerminateEvent FOnTerminate;
    TThreadQueue *FQueue = nullptr;
};

/// A task list guarded by its own lock; high-priority tasks go to the front.
class TTaskList
{
public:
    void Add(TThreadTask *task, bool highPriority);
    /// The front task, taken out; null when empty.
    TThreadTask *Get();
    int Count() const;
    bool IsEmpty() const;

private:
    mutable std::mutex FLock;
    // Not owning: the queue frees what is left when it is destroyed.
    TDeque<TThreadTask> FList;
};

/// A worker thread running its tasks one after another. Created not started (call start());
/// tasks added before the start wait. Each finished task is handed back by a message to a hidden
/// window on the creating thread, whose event loop must run; OnTerminate events come in the
/// order the tasks finished. Owned by its creator (or a TThreadPool); AddTask from any thread;
/// destroy it on the creating thread, never from inside an OnTerminate handler.
class TThreadQueue : public QThread
{
public:
    /// The completion message posted to the queue's window.
    static constexpr std::uint32_t CompletionMessage = 1024 + 20;

    TThreadQueue();
    /// Stops the worker, waits for it, then frees every task still waiting or not yet handed
    /// back, without their OnTerminate.
    ~TThreadQueue() override;

    /// Takes the task over; a high-priority task goes before all waiting ones.
    virtual void AddTask(std::unique_ptr<TThreadTask> task, bool highPriority = false);

    /// Waiting tasks plus finished tasks not yet handed back (the running task is in neither).
    int ActiveTasks() const;

    /// Asks the worker to stop after its current task.
    void Terminate();
    bool Terminated() const { return FTerminated.load(); }

protected:
    /// Run on the worker thread before its first task and after its last; empty here.
    virtual void ExecuteStarting() {}
    virtual void ExecuteEnding() {}

    void run() override;

private:
    void HandBack();
    void SetWakeUp();

    TTaskList FNewTasks;
    TTaskList FFinishedTasks;
    // The wake signal (manual reset); guarded by FWakeLock.
    std::mutex FWakeLock;
    std::condition_variable FWakeChanged;
    bool FWakeUp = false;
    std::atomic<bool> FTerminated = false;
    // Receives the completion messages on the creating thread; owned.
    std::unique_ptr<TMessageWindow> FNotify;
};

/// Deals tasks over its queues in turn, not by load. Owns the queues; the creator starts them.
/// Used on one thread (the creating thread of its queues).
class TThreadPool
{
public:
    TThreadPool() = default;
    /// Asks every queue to stop, then destroys them (each waits for its thread).
    ~TThreadPool();
    TThreadPool(const TThreadPool &) = delete;
    TThreadPool &operator=(const TThreadPool &) = delete;

    void AddQueue(std::unique_ptr<TThreadQueue> queue);

    /// Gives the task to the next queue in turn and returns null; with no queue the task is
    /// returned to the caller.
    [[nodiscard]] std::unique_ptr<TThreadTask> AddTask(std::unique_ptr<TThreadTask> task, bool highPriority = false);

    int ThreadCount() const { return static_cast<int>(FThreads.size()); }
    int ActiveTasks() const;

private:
    std::vector<std::unique_ptr<TThreadQueue>> FThreads;
    // The queue that gets the next task.
    int FCurrent = 0;
};

} // namespace Tallowin
