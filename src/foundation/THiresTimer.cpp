/*
 * Measures time as a total of finished segments in milliseconds plus one open segment, which
 * begins at FStart and is read from a nanosecond clock.
 */
#include "THiresTimer.h"

#include <chrono>
#include <utility>

namespace Tallowin {

namespace {

std::int64_t ClockNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

THiresTimer::THiresTimer() : FClock(ClockNs) {}

THiresTimer::THiresTimer(TClock clock) : FClock(std::move(clock)) {}

void THiresTimer::Start()
{
    FTotal = 0;
    FPaused = false;
    FStart = FClock();
}

std::int64_t THiresTimer::Elapsed()
{
    FStop = FClock();
    // Integer division drops the part millisecond: 2,999,999 ns gives 2.
    return (FStop - FStart) / 1000000;
}

void THiresTimer::Pause()
{
    // FStart stays put while paused, so a second Pause would add the same segment again.
    if (FPaused)
        return;
    FTotal += Elapsed();
    FPaused = true;
}

void THiresTimer::Resume()
{
    FPaused = false;
    FStart = FClock();
}

std::int64_t THiresTimer::Total()
{
    // While paused the segment is already in the total.
    return FPaused ? FTotal : FTotal + Elapsed();
}

QString FormatMilliseconds(std::int64_t value)
{
    return QStringLiteral("%1 ms").arg(value);
}

} // namespace Tallowin
