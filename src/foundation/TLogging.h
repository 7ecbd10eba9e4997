// The process-wide log: a facade that hands finished lines to every registered sink.
#pragma once

#include <QString>

#include <chrono>
#include <memory>

class QObject;

namespace Tallowin {

class ILogger;
class IProfiler;
class IProfilerScope;

/// One open log scope: logs "<name> enter <id>" when made and "<name> exit  <id>" when the
/// last reference goes. Created by TLogging::BeginProc and held by the caller for the scope.
class TLogItem
{
public:
    TLogItem(const QString &name, const QString &params);
    ~TLogItem();
    TLogItem(const TLogItem &) = delete;
    TLogItem &operator=(const TLogItem &) = delete;

    /// The scope number as ten decimal digits with leading zeros.
    const QString &ID() const { return FID; }

private:
    QString FName;
    QString FParams;
    QString FID;
};

/// Class-level facade of the per-run log; usable from any thread. Off until the file
/// logger's start-up switches it on; never raises to the caller.
class TLogging
{
public:
    TLogging() = delete;

    static bool Enabled();
    static void SetEnabled(bool enabled);

    /// Appends the sink (a sink registered twice is called twice).
    static void RegisterLogger(std::shared_ptr<ILogger> logger);
    /// Removes the first registration of the sink.
    static void UnregisterLogger(const std::shared_ptr<ILogger> &logger);

    /// Logs a message and its parameters to every sink (nothing unless enabled). Off the
    /// main thread the message reads "[thread <id>] <msg>".
    static void Log(const QString &msg, const QString &params = QString());
    /// The same, with the message prefixed by the object's address (signed decimal) and class name.
    static void Log(const QObject *obj, const QString &msg, const QString &params = QString());

    /// Opens a numbered scope (see TLogItem); null when logging is off.
    static std::shared_ptr<TLogItem> BeginProc(const QString &name, const QString &params = QString());

    /// True on the main thread (the thread whose kernel id is the process id).
    static bool IsMainThread();

    /// Installs the call profiler (null removes it). Main thread only.
    static void SetProfiler(std::shared_ptr<IProfiler> profiler);
    /// The installed call profiler, or null. Main thread only.
    static std::shared_ptr<IProfiler> Profiler();
    /// Opens a measured scope through the profiler; null without one, off the main thread,
    /// or while profiling is off. Hold the result for the length of the scope.
    static std::unique_ptr<IProfilerScope> Profile(const QString &name, const QString &params = QString());

    /// Passes the limit to every sink's CheckStartupTime (nothing unless enabled).
    static void CheckStartupTime(std::chrono::milliseconds maxTime);

    /// A scope number as it is written: ten decimal digits with leading zeros (longer numbers stay whole).
    static QString FormatScopeNumber(quint64 number);
};

} // namespace Tallowin
