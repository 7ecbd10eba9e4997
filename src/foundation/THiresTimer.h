// A high-resolution stopwatch that can be paused, and the millisecond text of the timings.
#pragma once

#include <QString>

#include <cstdint>

namespace Tallowin {

/// A stopwatch over the monotonic clock, in milliseconds. A value; one thread at a time.
class THiresTimer
{
public:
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
    std::int64_t FTotal = 0;
    // Clock readings in nanoseconds.
    std::int64_t FStart = 0;
    std::int64_t FStop = 0;
    bool FPaused = false;
};

/// "1234 ms".
QString FormatMilliseconds(std::int64_t value);

} // namespace Tallowin
