/*
 * Passes log lines to the registered sinks and opens log and profiler scopes. Log works on a copy
 * of the sink list, which a mutex guards, and calls the sinks on the caller's thread with nothing
 * locked. BeginProc makes a scope object whose constructor and destructor log through Log, so
 * releasing it ends the scope. The enabled flag and the scope counter are atomic; the installed
 * profiler has no lock and is reached on the main thread alone.
 */
#include "TLogging.h"

#include "foundation/ILogger.h"

#include <QObject>

#include <atomic>
#include <mutex>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

namespace Tallowin {

namespace {

struct TLoggingState
{
    std::mutex Lock;
    std::vector<std::shared_ptr<ILogger>> Loggers;
};

TLoggingState &State()
{
    // Built on first use, so a sink can be registered during static initialization, whatever the
    // order of the source files.
    static TLoggingState state;
    return state;
}

std::atomic<bool> GEnabled{false};
// Read and written on the main thread only.
std::shared_ptr<IProfiler> GProfiler;
std::atomic<quint64> GScopeCounter{0};

// The copied pointers keep every sink alive during a pass. A sink unregistered meanwhile can
// therefore still receive a line after UnregisterLogger has returned.
std::vector<std::shared_ptr<ILogger>> CopyLoggers()
{
    TLoggingState &state = State();
    std::lock_guard<std::mutex> guard(state.Lock);
    return state.Loggers;
}

// The kernel's thread id; the main thread's equals the process id.
long CurrentThreadId()
{
    return static_cast<long>(::syscall(SYS_gettid));
}

bool OnMainThread()
{
    // The kernel's thread id never changes for a thread, so each thread asks once.
    static thread_local const bool onMainThread = CurrentThreadId() == static_cast<long>(::getpid());
    return onMainThread;
}

} // namespace

// fetch_add returns the value before the increment, so the first scope is 0000000000 and no two
// threads share a number.
TLogItem::TLogItem(const QString &name, const QString &params)
    : FName(name), FParams(params), FID(TLogging::FormatScopeNumber(GScopeCounter.fetch_add(1)))
{
    TLogging::Log(FName + QStringLiteral(" enter ") + FID, FParams);
}

TLogItem::~TLogItem()
{
    // Log tests the enabled flag again, so a scope has no exit line when logging was switched off
    // while it was open.
    TLogging::Log(FName + QStringLiteral(" exit  ") + FID, FParams);
}

bool TLogging::Enabled()
{
    return GEnabled.load();
}

void TLogging::SetEnabled(bool enabled)
{
    GEnabled.store(enabled);
}

void TLogging::RegisterLogger(std::shared_ptr<ILogger> logger)
{
    if (!logger) {
        return;
    }
    TLoggingState &state = State();
    std::lock_guard<std::mutex> guard(state.Lock);
    state.Loggers.push_back(std::move(logger));
}

void TLogging::UnregisterLogger(const std::shared_ptr<ILogger> &logger)
{
    TLoggingState &state = State();
    std::lock_guard<std::mutex> guard(state.Lock);
    for (auto it = state.Loggers.begin(); it != state.Loggers.end(); ++it) {
        if (*it == logger) {
            // The erase invalidates the iterator, so the loop must end here; a second registration
            // of the same sink stays.
            state.Loggers.erase(it);
            return;
        }
    }
}

void TLogging::Log(const QString &msg, const QString &params)
{
    if (!Enabled()) {
        return;
    }
    try {
        const long threadId = CurrentThreadId();
        const QString text = threadId == static_cast<long>(::getpid())
                                 ? msg
                                 : QStringLiteral("[thread ") + QString::number(threadId) + QStringLiteral("] ") + msg;
        // Sinks are called outside the lock, so a slow sink never blocks registration.
        for (const std::shared_ptr<ILogger> &logger : CopyLoggers()) {
            try {
                logger->Log(text, params);
            } catch (...) {
                // A failing sink must not keep the others from logging.
            }
        }
    } catch (...) {
        // Logging never raises to its caller.
    }
}

void TLogging::Log(const QObject *obj, const QString &msg, const QString &params)
{
    if (!Enabled()) {
        return;
    }
    const QString className =
        obj != nullptr ? QString::fromLatin1(obj->metaObject()->className()) : QStringLiteral("nil");
    // A null object logs as "0 nil <msg>". A non-null one must still be alive, as its class name
    // is read through a virtual call.
    Log(QString::number(reinterpret_cast<qintptr>(obj)) + QLatin1Char(' ') + className + QLatin1Char(' ') + msg,
        params);
}

std::shared_ptr<TLogItem> TLogging::BeginProc(const QString &name, const QString &params)
{
    if (!Enabled()) {
        return nullptr;
    }
    try {
        return std::make_shared<TLogItem>(name, params);
    } catch (...) {
        return nullptr;
    }
}

bool TLogging::IsMainThread()
{
    return OnMainThread();
}

void TLogging::SetProfiler(std::shared_ptr<IProfiler> profiler)
{
    if (OnMainThread()) {
        GProfiler = std::move(profiler);
    }
}

std::shared_ptr<IProfiler> TLogging::Profiler()
{
    return OnMainThread() ? GProfiler : nullptr;
}

std::unique_ptr<IProfilerScope> TLogging::Profile(const QString &name, const QString &params)
{
    // The thread is tested first, so that other threads never read the unlocked GProfiler.
    if (!OnMainThread() || !GProfiler) {
        return nullptr;
    }
    try {
        return GProfiler->BeginProc(name, params);
    } catch (...) {
        return nullptr;
    }
}

void TLogging::CheckStartupTime(std::chrono::milliseconds maxTime)
{
    if (!Enabled()) {
        return;
    }
    for (const std::shared_ptr<ILogger> &logger : CopyLoggers()) {
        try {
            logger->CheckStartupTime(maxTime);
        } catch (...) {
            // As in Log: the next sink is still asked.
        }
    }
}

QString TLogging::FormatScopeNumber(quint64 number)
{
    // Ten is the minimum width: 42 becomes 0000000042.
    return QStringLiteral("%1").arg(number, 10, 10, QLatin1Char('0'));
}

} // namespace Tallowin
