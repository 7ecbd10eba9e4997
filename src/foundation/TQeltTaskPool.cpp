#include "TQeltTaskPool.h"

#include "CrashGuard.h"
#include "TLogging.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace Tallowin {

namespace {
thread_local int CurrentPoolThreadIndex = -1;
} // namespace

/// One worker of a pool: waits on its work signal and runs its queued closures in order.
/// Owned by its pool; Add is called from any thread.
class TQeltPoolThread
{
public:
    explicit TQeltPoolThread(int index) : FThread([this, index] { Execute(index); }) {}

    ~TQeltPoolThread()
    {
        {
            std::lock_guard lock(FLock);
            FTerminated = true;
        }
        FWork.notify_one();
        FThread.join();
    }

    void Add(TProc func)
    {
        bool wake = false;
        {
            std::lock_guard lock(FLock);
            FFuncs.push_back(std::move(func));
            FQueued.store(static_cast<int>(FFuncs.size()), std::memory_order_release);
            wake = FWaiting;
        }
        // A busy worker finds the task when it comes back for more; only a waiting one needs waking.
        if (wake)
            FWork.notify_one();
    }

private:
    void Execute(int index)
    {
        GuardThreadStack();
        CurrentPoolThreadIndex = index;
        std::deque<TProc> batch;
        std::unique_lock lock(FLock);
        for (;;) {
            if (FFuncs.empty() && !FTerminated) {
                lock.unlock();
                SpinForWork();
                lock.lock();
            }
            while (!FTerminated && FFuncs.empty()) {
                FWaiting = true;
                FWork.wait(lock);
                FWaiting = false;
            }
            if (FTerminated)
                return;
            // Everything queued so far, in order: one lock round trip per batch, not per task.
            batch.swap(FFuncs);
            FQueued.store(0, std::memory_order_relaxed);
            lock.unlock();
            while (!batch.empty()) {
                if (FTerminated.load(std::memory_order_relaxed))
                    return;
                TProc func = std::move(batch.front());
                batch.pop_front();
                Run(func);
            }
            lock.lock();
        }
    }

    // A failing task is logged; it must neither end the worker nor the process.
    static void Run(const TProc &func)
    {
        try {
            func();
        } catch (const std::exception &ex) {
            TLogging::Log(QStringLiteral("Pool task failed"), QString::fromUtf8(ex.what()));
        } catch (...) {
            TLogging::Log(QStringLiteral("Pool task failed"));
        }
    }

    // Short tasks often come in streams: looking for the next one a little while before going
    // to sleep saves a sleep and a wake-up per task.
    void SpinForWork()
    {
        using namespace std::chrono;
        const auto until = steady_clock::now() + microseconds(SpinMicroseconds);
        while (FQueued.load(std::memory_order_acquire) == 0 && !FTerminated.load(std::memory_order_relaxed)) {
            if (steady_clock::now() >= until)
                return;
            std::this_thread::yield();
        }
    }

    static constexpr int SpinMicroseconds = 50;

    std::mutex FLock;
    std::condition_variable FWork;
    // The number of closures in FFuncs, readable without the lock.
    std::atomic<int> FQueued = 0;
    // Waiting closures, first in first out; guarded by FLock.
    std::deque<TProc> FFuncs;
    // Set under FLock (so a waiting worker cannot miss it), read without it between tasks.
    std::atomic<bool> FTerminated = false;
    // True while the worker sleeps on FWork; guarded by FLock.
    bool FWaiting = false;
    std::thread FThread;
};

TQeltTaskPool::TQeltTaskPool(int threadCount)
{
    const int count = std::max(threadCount, 1);
    FThreads.reserve(count);
    for (int i = 0; i < count; ++i)
        FThreads.push_back(std::make_unique<TQeltPoolThread>(i));
    FLastDealt = static_cast<unsigned>(count - 1);
}

TQeltTaskPool::~TQeltTaskPool() = default;

int TQeltTaskPool::PoolSizeFor(int processorCount)
{
    return std::max(2 * processorCount, 8);
}

TQeltTaskPool &TQeltTaskPool::Instance()
{
    // Never destroyed: a normal exit ends the process without stopping the workers.
    static TQeltTaskPool *pool =
        new TQeltTaskPool(PoolSizeFor(static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))));
    return *pool;
}

void TQeltTaskPool::Run(TProc func)
{
    Instance().Post(std::move(func));
}

int TQeltTaskPool::CurrentThreadIndex()
{
    return CurrentPoolThreadIndex;
}

int TQeltTaskPool::Post(TProc func)
{
    const auto count = static_cast<unsigned>(FThreads.size());
    unsigned last = FLastDealt.load(std::memory_order_relaxed);
    unsigned next = 0;
    do {
        next = (last + 1) % count;
    } while (!FLastDealt.compare_exchange_weak(last, next, std::memory_order_relaxed));
    FThreads[next]->Add(std::move(func));
    return static_cast<int>(next);
}

} // namespace Tallowin
