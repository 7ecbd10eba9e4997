// A sink of the process-wide log, and the call profiler it hands scopes to.
#pragma once

#include <QString>

#include <chrono>
#include <memory>

namespace Tallowin {

/// Receives every finished log message from TLogging. Shared (std::shared_ptr) between the
/// facade and whoever registered it; called from any thread, so implementations lock.
class ILogger
{
public:
    virtual ~ILogger() = default;

    virtual void Log(const QString &msg, const QString &params) = 0;
    /// Reports a start-up that took longer than maxTime since the sink was created.
    virtual void CheckStartupTime(std::chrono::milliseconds maxTime) = 0;
};

/// One measured scope of the call profiler; it ends when released.
class IProfilerScope
{
public:
    virtual ~IProfilerScope() = default;
};

/// The call profiler as the logging facade sees it. Installed by the profiler's start-up and
/// used on the main thread only.
class IProfiler
{
public:
    virtual ~IProfiler() = default;

    /// Opens a scope titled with the name and its parameters; null when nothing is measured.
    /// The caller holds the result for the length of the scope.
    virtual std::unique_ptr<IProfilerScope> BeginProc(const QString &name, const QString &params) = 0;
};

} // namespace Tallowin
