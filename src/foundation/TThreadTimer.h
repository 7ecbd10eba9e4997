// A timer for any thread with an event loop, switched by Enabled and Interval, raising OnTimer.
#pragma once

#include "foundation/ECustomException.h"

#include <QObject>

#include <cstdint>
#include <functional>

class QTimer;

namespace Tallowin {

/// Raised when a timer cannot be set.
class EOutOfResources : public ECustomException
{
public:
    using ECustomException::ECustomException;
};

/// A repeating timer that fires on the thread that created it (which must run an event loop).
/// Disabled at creation, interval 1000 ms; an interval of 0 never fires. Owned by its creator,
/// used on its thread only.
class TThreadTimer : public QObject
{
public:
    using TTimerEvent = std::function<void(TThreadTimer &sender)>;

    TThreadTimer();
    ~TThreadTimer() override;

    bool Enabled() const { return FEnabled; }
    /// Restarts the timer when the value changes; throws EOutOfResources when it cannot be set.
    void SetEnabled(bool value);

    std::uint32_t Interval() const { return FInterval; }
    /// Restarts the timer when the value changes.
    void SetInterval(std::uint32_t value);

    const TTimerEvent &OnTimer() const { return FOnTimer; }
    /// Always restarts the timer.
    void SetOnTimer(TTimerEvent handler);

protected:
    /// Raises OnTimer; an exception goes to the application's exception handler, else is dropped.
    virtual void Timer();

private:
    void UpdateTimer();

    std::uint32_t FInterval = 1000;
    // The underlying timer; a child of this object.
    QTimer *FTimer = nullptr;
    TTimerEvent FOnTimer;
    bool FEnabled = false;
};

} // namespace Tallowin
