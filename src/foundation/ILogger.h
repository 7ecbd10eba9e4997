// A sink of the process-wide log.
#pragma once

#include <QString>

#include <chrono>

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

} // namespace Tallowin
