// The process-wide task pool: a fixed set of worker threads, each with its own
// first-in-first-out queue, to which closures are dealt in turn.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace Tallowin {

/// A closure run on a pool thread.
using TProc = std::function<void()>;

class TQeltPoolThread;

/// A fixed set of worker threads; tasks are dealt round-robin, not balanced by load, so a task
/// waits behind the earlier tasks of the thread it was dealt to. The process-wide pool
/// (Instance) starts on first use and lives until the process ends; a pool made with the
/// constructor is owned by its creator and stops (waiting for its threads) when destroyed.
/// Run may be called from any thread.
class TQeltTaskPool
{
public:
    /// Starts threadCount worker threads (at least 1).
    explicit TQeltTaskPool(int threadCount);
    ~TQeltTaskPool();
    TQeltTaskPool(const TQeltTaskPool &) = delete;
    TQeltTaskPool &operator=(const TQeltTaskPool &) = delete;

    /// The pool size for a machine with processorCount processors: max(2 x processorCount, 8).
    static int PoolSizeFor(int processorCount);

    /// The process-wide pool, sized by PoolSizeFor(the processor count); created on first use.
    static TQeltTaskPool &Instance();

    /// Deals func to the process-wide pool.
    static void Run(TProc func);

    /// Index of the pool thread running the caller, or -1 outside any pool thread.
    static int CurrentThreadIndex();

    int ThreadCount() const { return static_cast<int>(FThreads.size()); }

    /// Appends func to the queue of the next thread in turn; returns that thread's index.
    int Post(TProc func);

private:
    // Pool threads, in dealing order; owned.
    std::vector<std::unique_ptr<TQeltPoolThread>> FThreads;
    // The index of the thread that received the last task (count - 1 at start).
    std::atomic<unsigned> FLastDealt = 0;
};

} // namespace Tallowin
