#include "TAsync.h"

#include "CrashGuard.h"
#include "TMainThreadQueue.h"
#include "TQeltTaskPool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// How a handle's state works:
//  1. A procedure is in one of the four pending lists from the moment it is scheduled until
//     its completion (or, for a repeat, its retirement) takes it out, or until the handle is
//     switched off, which empties the lists.
//  2. Switching off raises the generation. A completion or repeat entry only acts when the
//     generation it was scheduled in is still current, so switching back on never revives
//     what switching off discarded.
//  3. Delays wait on the stop signal, so switching off ends them at once and frees the pool
//     thread; the completion is still queued and finds the handle inactive.

namespace Tallowin {

namespace {

std::uint64_t TickMs()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void CallProc(const TStoredProc &proc)
{
    (*proc)();
}

void CallProc(const TThreadMethod &method)
{
    method.Invoke();
}

bool CallBool(const TStoredBoolFunc &func)
{
    return (*func)();
}

bool CallBool(const TThreadBoolMethod &method)
{
    return method.Invoke();
}

template <class P> void RemoveFirst(std::deque<P> &list, const P &proc)
{
    auto it = std::find(list.begin(), list.end(), proc);
    if (it != list.end())
        list.erase(it);
}

} // namespace

/// The state shared by a handle, its pending callbacks and its repeat entries.
class TAsyncState
{
public:
    explicit TAsyncState(QObject *owner) : FOwner(owner), FHasOwner(owner != nullptr) {}

    bool IsActive() const { return FActive.load(); }
    std::uint64_t Generation() const { return FGeneration.load(); }

    /// True while the generation is current and the handle active.
    bool IsLive(std::uint64_t generation) const { return FActive.load() && FGeneration.load() == generation; }

    /// Main thread only: false once a given owner was destroyed.
    bool OwnerAlive() const { return !FHasOwner || !FOwner.isNull(); }

    void SetActive(bool value)
    {
        {
            std::lock_guard lock(FLock);
            if (value) {
                FStopped = false;
            } else {
                FGeneration.fetch_add(1);
                FStopped = true;
                FProcs.clear();
                FMethods.clear();
                FBoolFuncs.clear();
                FBoolMethods.clear();
            }
            FActive.store(value);
        }
        FStoppedChanged.notify_all();
    }

    /// Waits delay milliseconds, or less once the handle is switched off after generation began
    /// (also when it was switched on again before the waiting thread woke up).
    void Wait(std::uint32_t delay, std::uint64_t generation)
    {
        if (delay == 0)
            return;
        std::unique_lock lock(FLock);
        FStoppedChanged.wait_for(lock, std::chrono::milliseconds(delay),
                                 [this, generation] { return FStopped || FGeneration.load() != generation; });
    }

    int PendingCount()
    {
        std::lock_guard lock(FLock);
        return static_cast<int>(FProcs.size() + FMethods.size() + FBoolFuncs.size() + FBoolMethods.size());
    }

    std::deque<TStoredProc> &ListFor(const TStoredProc &) { return FProcs; }
    std::deque<TThreadMethod> &ListFor(const TThreadMethod &) { return FMethods; }
    std::deque<TStoredBoolFunc> &ListFor(const TStoredBoolFunc &) { return FBoolFuncs; }
    std::deque<TThreadBoolMethod> &ListFor(const TThreadBoolMethod &) { return FBoolMethods; }

    // Guards the pending lists and the stop signal.
    std::mutex FLock;

private:
    std::atomic<bool> FActive = true;
    std::atomic<std::uint64_t> FGeneration = 0;
    // The stop signal (manual reset): set while inactive; guarded by FLock.
    bool FStopped = false;
    std::condition_variable FStoppedChanged;
    QPointer<QObject> FOwner;
    bool FHasOwner = false;
    // Pending procedures of each kind, oldest first (completions mostly take the front);
    // guarded by FLock.
    std::deque<TStoredProc> FProcs;
    std::deque<TThreadMethod> FMethods;
    std::deque<TStoredBoolFunc> FBoolFuncs;
    std::deque<TThreadBoolMethod> FBoolMethods;
};

namespace {

/// One repeating callback registered with the scheduler.
class TRepeatEntry
{
public:
    std::shared_ptr<TAsyncState> State;
    std::uint64_t Generation = 0;
    TStoredBoolFunc BoolFunc;
    std::optional<TThreadBoolMethod> BoolMethod;
    std::uint32_t Delay = 1;
    // Scheduler thread only.
    std::uint64_t NextDue = 0;
    // 1 while the entry repeats; cleared by the main thread when the callback says stop.
    std::atomic<int> Keep = 1;
    // 1 while a tick is queued or running.
    std::atomic<int> InFlight = 0;

    bool IsLive() const { return Keep.load() == 1 && State->IsLive(Generation); }

    /// The tick, on the main thread.
    void Fire()
    {
        bool result = false;
        if (State->IsLive(Generation) && State->OwnerAlive()) {
            try {
                result = BoolMethod ? CallBool(*BoolMethod) : CallBool(BoolFunc);
            } catch (...) {
                result = false;
            }
        }
        if (!result)
            Keep.store(0);
        InFlight.store(0);
    }

    /// Takes the procedure out of the pending list; the scheduler drops the entry afterwards.
    void Retire()
    {
        std::lock_guard lock(State->FLock);
        if (State->Generation() != Generation)
            return;
        if (BoolMethod)
            RemoveFirst(State->ListFor(*BoolMethod), *BoolMethod);
        else
            RemoveFirst(State->ListFor(BoolFunc), BoolFunc);
    }
};

/// The one thread that times every repeating callback of the process. Never destroyed.
class TQeltRepeatScheduler
{
public:
    static TQeltRepeatScheduler &Instance()
    {
        static auto *scheduler = new TQeltRepeatScheduler;
        return *scheduler;
    }

    void Add(std::shared_ptr<TRepeatEntry> entry)
    {
        {
            std::lock_guard lock(FLock);
            FEntries.push_back(std::move(entry));
            FWake = true;
        }
        FWakeChanged.notify_one();
    }

private:
    TQeltRepeatScheduler() : FThread([this] { Execute(); }) { FThread.detach(); }

    void Execute()
    {
        GuardThreadStack();
        std::unique_lock lock(FLock);
        for (;;) {
            std::vector<std::shared_ptr<TRepeatEntry>> due;
            const std::uint64_t waitMs = Collect(due);
            lock.unlock();
            for (auto &entry : due)
                TMainThreadQueue::Queue(GuardQueuedProc([entry] { entry->Fire(); }));
            due.clear();
            lock.lock();
            FWakeChanged.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return FWake; });
            FWake = false;
        }
    }

    // Under FLock: picks the due entries, retires the finished ones, returns the wait time.
    std::uint64_t Collect(std::vector<std::shared_ptr<TRepeatEntry>> &due)
    {
        const std::uint64_t now = TickMs();
        std::optional<std::uint64_t> earliest;
        for (auto i = static_cast<qsizetype>(FEntries.size()) - 1; i >= 0; --i) {
            const auto &entry = FEntries[static_cast<std::size_t>(i)];
            if (entry->IsLive()) {
                if (entry->NextDue <= now) {
                    int expected = 0;
                    if (entry->InFlight.compare_exchange_strong(expected, 1))
                        due.push_back(entry);
                    entry->NextDue = now + ScaleDelay(entry->Delay);
                }
                earliest = earliest ? std::min(*earliest, entry->NextDue) : entry->NextDue;
            } else if (entry->InFlight.load() == 0) {
                entry->Retire();
                FEntries.erase(FEntries.begin() + i);
            }
        }
        if (!earliest)
            return 1000;
        if (*earliest <= now)
            return 0;
        return std::min<std::uint64_t>(*earliest - now, 1000);
    }

    std::mutex FLock;
    std::condition_variable FWakeChanged;
    // The wake signal (auto reset); guarded by FLock.
    bool FWake = false;
    // Registered entries; guarded by FLock.
    std::vector<std::shared_ptr<TRepeatEntry>> FEntries;
    std::thread FThread;
};

template <class P>
void ScheduleOnce(const std::shared_ptr<TAsyncState> &state, const P &proc, std::uint32_t delay, TTaskOption option)
{
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(state->FLock);
        if (!state->IsActive())
            return;
        auto &list = state->ListFor(proc);
        if (option == TTaskOption::toIfNotQueued && std::find(list.begin(), list.end(), proc) != list.end())
            return;
        list.push_back(proc);
        generation = state->Generation();
    }
    TThreadProcedure complete = [state, proc, generation] {
        bool run = false;
        {
            std::lock_guard lock(state->FLock);
            if (state->Generation() == generation) {
                RemoveFirst(state->ListFor(proc), proc);
                run = state->IsActive();
            }
        }
        if (run && state->OwnerAlive()) {
            try {
                CallProc(proc);
            } catch (...) {
                // A delayed callback's failure is its own business.
            }
        }
    };
    const std::uint32_t scaled = ScaleDelay(delay);
    if (scaled == 0) {
        // Nothing to wait out: queue straight away, which also keeps the order of calls.
        TMainThreadQueue::Queue(GuardQueuedProc(std::move(complete)));
        return;
    }
    TQeltTaskPool::Run([state, scaled, generation, complete = std::move(complete)]() mutable {
        state->Wait(scaled, generation);
        TMainThreadQueue::Queue(GuardQueuedProc(std::move(complete)));
    });
}

template <class P> void ScheduleRepeat(const std::shared_ptr<TAsyncState> &state, const P &proc, std::uint32_t delay)
{
    auto entry = std::make_shared<TRepeatEntry>();
    {
        std::lock_guard lock(state->FLock);
        if (!state->IsActive())
            return;
        state->ListFor(proc).push_back(proc);
        entry->Generation = state->Generation();
    }
    entry->State = state;
    if constexpr (std::is_same_v<P, TThreadBoolMethod>)
        entry->BoolMethod = proc;
    else
        entry->BoolFunc = proc;
    entry->Delay = std::max<std::uint32_t>(delay, 1);
    entry->NextDue = TickMs() + ScaleDelay(entry->Delay);
    TQeltRepeatScheduler::Instance().Add(std::move(entry));
}

} // namespace

TAsync::TAsync(QObject *owner) : FState(std::make_shared<TAsyncState>(owner))
{
    if (owner) {
        std::weak_ptr<TAsyncState> weak = FState;
        QObject::connect(owner, &QObject::destroyed, [weak] {
            if (auto state = weak.lock())
                state->SetActive(false);
        });
    }
}

TAsync::~TAsync()
{
    FState->SetActive(false);
}

void TAsync::DoLater(const TStoredProc &proc, TTaskOption option)
{
    DoAfter(proc, 0, option);
}

void TAsync::DoLater(const TThreadMethod &method, TTaskOption option)
{
    DoAfter(method, 0, option);
}

void TAsync::DoLater(TThreadProcedure proc, TTaskOption option)
{
    DoAfter(StoreProc(std::move(proc)), 0, option);
}

void TAsync::DoAfter(const TStoredProc &proc, std::uint32_t delay, TTaskOption option)
{
    if (proc && *proc)
        ScheduleOnce(FState, proc, delay, option);
}

void TAsync::DoAfter(const TThreadMethod &method, std::uint32_t delay, TTaskOption option)
{
    ScheduleOnce(FState, method, delay, option);
}

void TAsync::DoAfter(TThreadProcedure proc, std::uint32_t delay, TTaskOption option)
{
    DoAfter(StoreProc(std::move(proc)), delay, option);
}

void TAsync::DoEvery(const TStoredBoolFunc &func, std::uint32_t delay)
{
    if (func && *func)
        ScheduleRepeat(FState, func, delay);
}

void TAsync::DoEvery(const TThreadBoolMethod &method, std::uint32_t delay)
{
    ScheduleRepeat(FState, method, delay);
}

void TAsync::DoEvery(TThreadBoolFunction func, std::uint32_t delay)
{
    DoEvery(StoreBoolFunc(std::move(func)), delay);
}

void TAsync::StopAllTasks()
{
    SetActive(false);
}

bool TAsync::GetActive() const
{
    return FState->IsActive();
}

void TAsync::SetActive(bool value)
{
    FState->SetActive(value);
}

int TAsync::PendingCount() const
{
    return FState->PendingCount();
}

std::shared_ptr<IAsync> CreateAsync(QObject *owner)
{
    return std::make_shared<TAsync>(owner);
}

int ParseAsyncSpeedUp(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value > 1 ? value : 1;
}

int AsyncSpeedUp()
{
    static const int factor = ParseAsyncSpeedUp(qEnvironmentVariable("QELT_ASYNC_FAST"));
    return factor;
}

std::uint32_t ScaleDelay(std::uint32_t delay, int factor)
{
    if (factor <= 1 || delay == 0)
        return delay;
    return std::max<std::uint32_t>(delay / static_cast<std::uint32_t>(factor), 1);
}

std::uint32_t ScaleDelay(std::uint32_t delay)
{
    return ScaleDelay(delay, AsyncSpeedUp());
}

} // namespace Tallowin
