// The handle behind IAsync, and the speed-up factor that shortens every delay for tests
// and diagnostics (QELT_ASYNC_FAST).
#pragma once

#include "foundation/IAsync.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace Tallowin {

class TAsyncState;

/// The IAsync handle. Its state is shared with its pending callbacks and repeat entries and
/// outlives the handle until the last of them lets go; dropping the handle switches the state
/// off. Delays are waited out on the task pool, repeats are timed by one scheduler thread,
/// callbacks run on the main thread. Created on the owner's thread; operations from any thread.
class TAsync final : public IAsync
{
public:
    explicit TAsync(QObject *owner = nullptr);
    ~TAsync() override;
    TAsync(const TAsync &) = delete;
    TAsync &operator=(const TAsync &) = delete;

    void DoLater(const TStoredProc &proc, TTaskOption option = TTaskOption::toAlways) override;
    void DoLater(const TThreadMethod &method, TTaskOption option = TTaskOption::toAlways) override;
    void DoLater(TThreadProcedure proc, TTaskOption option = TTaskOption::toAlways) override;
    void DoAfter(const TStoredProc &proc, std::uint32_t delay, TTaskOption option = TTaskOption::toAlways) override;
    void DoAfter(const TThreadMethod &method, std::uint32_t delay, TTaskOption option = TTaskOption::toAlways) override;
    void DoAfter(TThreadProcedure proc, std::uint32_t delay, TTaskOption option = TTaskOption::toAlways) override;
    void DoEvery(const TStoredBoolFunc &func, std::uint32_t delay) override;
    void DoEvery(const TThreadBoolMethod &method, std::uint32_t delay) override;
    void DoEvery(TThreadBoolFunction func, std::uint32_t delay) override;
    void StopAllTasks() override;
    bool GetActive() const override;
    void SetActive(bool value) override;

    /// Procedures of every kind that are scheduled and not yet finished (repeating ones until
    /// the scheduler retires them).
    int PendingCount() const;

private:
    std::shared_ptr<TAsyncState> FState;
};

/// The factor a QELT_ASYNC_FAST text stands for: the trimmed number when above 1, else 1.
int ParseAsyncSpeedUp(const QString &text);

/// The process-wide speed-up factor, read from QELT_ASYNC_FAST on first use.
int AsyncSpeedUp();

/// delay divided by factor (at least 1) when factor is above 1 and delay is not 0; else delay.
std::uint32_t ScaleDelay(std::uint32_t delay, int factor);

/// ScaleDelay with the process-wide factor; applied to every delay and repeat interval.
std::uint32_t ScaleDelay(std::uint32_t delay);

} // namespace Tallowin
