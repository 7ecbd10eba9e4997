/*
 * Wraps a precise QTimer as a switchable repeating timer. The setters store their value and call
 * UpdateTimer, which derives the running state afresh from FEnabled and FInterval. Each timeout
 * goes through the virtual Timer to the handler.
 */
#include "TThreadTimer.h"

#include "ExceptionHandling.h"

#include <QAbstractEventDispatcher>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace Tallowin {

TThreadTimer::TThreadTimer() : FTimer(new QTimer(this))
{
    FTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(FTimer, &QTimer::timeout, this, [this] { Timer(); });
}

TThreadTimer::~TThreadTimer()
{
    FEnabled = false;
    FTimer->stop();
}

void TThreadTimer::SetEnabled(bool value)
{
    // Setting the same value again leaves the current countdown undisturbed.
    if (value == FEnabled)
        return;
    FEnabled = value;
    UpdateTimer();
}

void TThreadTimer::SetInterval(std::uint32_t value)
{
    if (value == FInterval)
        return;
    FInterval = value;
    UpdateTimer();
}

void TThreadTimer::SetOnTimer(TTimerEvent handler)
{
    FOnTimer = std::move(handler);
    UpdateTimer();
}

void TThreadTimer::Timer()
{
    if (!FOnTimer)
        return;
    try {
        FOnTimer(*this);
    } catch (...) {
        PassToApplicationExceptionHandler(std::current_exception());
    }
}

void TThreadTimer::UpdateTimer()
{
    // Stopping first means the early return below leaves the timer off.
    FTimer->stop();
    if (FInterval == 0 || !FEnabled)
        return;
    // A thread without an event loop has nothing to deliver timer events.
    if (!QAbstractEventDispatcher::instance(thread()))
        throw EOutOfResources(QStringLiteral("Not enough timers available"));
    // QTimer takes an int, so an interval of 3000000000 is cut to 2147483647 instead of turning
    // negative.
    FTimer->start(static_cast<int>(std::min<std::uint32_t>(FInterval, INT_MAX)));
}

} // namespace Tallowin
