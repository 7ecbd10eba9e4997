// A high-resolution stopwatch that can be paused, and the millisecond text of the timings.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace Tallowin {

/// A stopwatch over the monotonic clock, in milliseconds. A value; one thread at a time.
class THiresTimer
{
public:
    /// A clock reading in nanoseconds; only differences between readings count.
    using TClock = std::function<std::int64_t()>;

    /// Over the monotonic clock of the system.
    THiresTimer();
    /// Over clock (tests drive the stopwatch with a clock of their own).
    explicit THiresTimer(TClock clock);

    /// Resets the total and starts a new segment.
    void Start();
    /// Milliseconds since the last Start or Resume.
    std::int64_t Elapsed();
    /// Adds the current segment to the total; the stopwatch stands until Resume.
    void Pause();
    /// Starts a new segment after Pause.
    void Resume();
    /// The total so far, with the running segment unless paused.
    std::int64_t Total();

private:
    TClock FClock;
    std::int64_t FTotal = 0;
    // Clock readings in nanoseconds.
    std::int64_t FStart = 0;
    std::int64_t FStop = 0;
    bool FPaused = false;
};

/// "1234 ms".
QString FormatMilliseconds(std::int64_t value);

} // namespace Tallowin
