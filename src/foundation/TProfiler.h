// The developer's call profiler: measures named scopes of the main thread, with and without
// the scopes they open, and writes one CSV report per run.
#pragma once

#include "foundation/ILogger.h"
#include "foundation/THashContainer.h"
#include "foundation/TLIFO.h"

#include <QStringList>

#include <functional>

namespace Tallowin {

/// The counter the profiler reads, in ticks of TProfiler::Freq per second; replaceable so
/// that tests can move time.
using TProfilerClock = std::function<qint64()>;

/// What the profiler knows about one title: calls, and ticks spent in the scope itself and
/// in total. Owned by the profiler's container.
class TProfilerEntry : public TIndexableObject
{
public:
    explicit TProfilerEntry(const QString &title) : FTitle(title) {}

    const QString &KeyValue() const override { return FTitle; }
    const QString &Title() const { return FTitle; }
    int Calls() const { return FCalls; }
    qint64 Time() const { return FTime; }
    qint64 TotalTime() const { return FTotalTime; }

    void Add(qint64 ownTicks, qint64 totalTicks)
    {
        ++FCalls;
        FTime += ownTicks;
        FTotalTime += totalTicks;
    }

private:
    QString FTitle;
    int FCalls = 0;
    qint64 FTime = 0;      ///< ticks in the scope itself
    qint64 FTotalTime = 0; ///< ticks including the scopes it opened
};

class TFunctionCall;

/// Called with a call when it ends in order.
using TFunctionCallLog = std::function<void(const TFunctionCall &call)>;

/// One open scope. Pushes itself on the profiler's stack when made and ends when released
/// (or by End). Held by the caller for the length of the scope; main thread only.
class TFunctionCall : public IProfilerScope
{
public:
    /// The stack and the clock are the profiler's and must outlive the call.
    TFunctionCall(const QString &name, const QString &params, TLIFO<TFunctionCall> &stack, const TProfilerClock &clock,
                  TFunctionCallLog log);
    /// Ends the scope when End has not; an end out of order is logged as an assertion failure.
    ~TFunctionCall() override;
    TFunctionCall(const TFunctionCall &) = delete;
    TFunctionCall &operator=(const TFunctionCall &) = delete;

    const QString &Name() const { return FName; }
    const QString &Params() const { return FParams; }
    /// The name, one blank and the parameters.
    const QString &Title() const { return FTitle; }
    qint64 Start() const { return FStart; }
    qint64 Stop() const { return FStop; }
    /// Ticks spent in the scopes opened inside this one.
    qint64 Children() const { return FChildren; }

    /// Ends the scope: when it is the top of the stack, reads the stop time, pops itself,
    /// charges its time to its caller and logs itself. Otherwise it leaves the stack without
    /// being recorded and raises ECustomException "Expected "<own>", found "<top>" on stack".
    /// A second End does nothing.
    void End();

private:
    /// The text of an out-of-order end, or empty when the end was in order.
    QString Finish();

    QString FName;
    QString FParams;
    QString FTitle;
    qint64 FStart = 0;
    qint64 FStop = 0;
    qint64 FChildren = 0;
    TLIFO<TFunctionCall> &FStack; ///< the profiler's stack of open calls; not owned
    const TProfilerClock &FClock; ///< the profiler's
    TFunctionCallLog FLog;
    bool FEnded = false;
};

/// Switches measuring on or off for the whole process (the profiler's start-up switches it
/// on). Main thread.
void SetProfiling(bool on);
bool IsProfiling();

/// Measures the scopes of the main thread and writes the report. Made by the profiler's
/// start-up and shared with the logging facade; main thread only.
class TProfiler : public IProfiler
{
public:
    /// Counter ticks per second: the clock counts nanoseconds.
    static constexpr qint64 Freq = 1000000000;

    /// The clock is std::chrono::steady_clock unless given.
    explicit TProfiler(TProfilerClock clock = TProfilerClock());
    ~TProfiler() override;
    TProfiler(const TProfiler &) = delete;
    TProfiler &operator=(const TProfiler &) = delete;

    /// The folder of the report, with trailing '/'.
    const QString &Folder() const { return FFolder; }
    void SetFolder(const QString &folder) { FFolder = folder; }
    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &fileName) { FFileName = fileName; }

    /// A new measured call on the main thread while profiling is on; null otherwise.
    std::unique_ptr<IProfilerScope> BeginProc(const QString &name, const QString &params) override;

    /// The entry of a title, or null.
    const TProfilerEntry *Entry(const QString &title) const;
    int EntryCount() const { return FLogData.Count(); }

    /// The report's lines: the header and one row per entry in the container's order, each
    /// with eight fields and "." in numbers; empty when nothing was measured.
    QStringList ReportLines() const;
    /// Saves the report in Windows-1252, every line ending with CR LF, to Folder + FileName;
    /// writes nothing when nothing was measured. Throws ECustomException when it cannot save.
    void WriteReport() const;

private:
    void Record(const TFunctionCall &call);

    TProfilerClock FClock;
    THashContainer FLogData{true}; ///< owns the entries
    TLIFO<TFunctionCall> FStack;   ///< the open calls; not owned (their callers hold them)
    QString FFolder;
    QString FFileName;
};

/// Start-up: when "Enabled" in section "Profiler" of the ini file is true, switches
/// profiling on, makes a profiler whose report goes to the user data folder's "Profiling/"
/// (made when missing) as "yyyy-MM-dd_HHmmss.csv", deletes the files there last written
/// more than 7 days ago and hands the profiler to the logging facade. Main thread, once.
void InitializeProfiler(const QString &iniFileName);
/// The same with the ini file next to the executable.
void InitializeProfiler();

/// Shut-down: takes the profiler from the logging facade and writes its report. Throws
/// ECustomException when the report cannot be saved. Main thread.
void FinalizeProfiler();

} // namespace Tallowin
