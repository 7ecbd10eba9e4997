// The file sink of the process-wide log: writes this run's log file, one time-stamped line
// per message, and the start-up time check.
#pragma once

#include "foundation/ILogger.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace Tallowin {

class TLogThread;

/// The clock the file logger reads; replaceable so that tests can move time.
using TLogClock = std::function<QDateTime()>;

/// The log sink that writes the per-run log file through the diagnostics writer. In direct
/// mode (the default) each line reaches the disk before Log returns; in cached mode its log
/// thread writes pending lines every 50 ms. Shared with TLogging; any thread.
class TFileLogger : public ILogger
{
public:
    /// Records the start time from the clock (the current local time when none is given)
    /// and starts the log thread.
    explicit TFileLogger(TLogClock clock = TLogClock());
    ~TFileLogger() override;
    TFileLogger(const TFileLogger &) = delete;
    TFileLogger &operator=(const TFileLogger &) = delete;

    bool Enabled() const;
    void SetEnabled(bool enabled);
    QString Folder() const;
    void SetFolder(const QString &folder);
    QString FileName() const;
    void SetFileName(const QString &fileName);
    bool Cached() const;
    void SetCached(bool cached);

    QDateTime StartTime() const { return FStartTime; }

    void Log(const QString &msg, const QString &params) override;
    /// Logs "Slow startup detected: hh:mm:ss.zzz" when more than maxTime passed since creation.
    void CheckStartupTime(std::chrono::milliseconds maxTime) override;

private:
    TLogClock FClock;
    QDateTime FStartTime;
    std::unique_ptr<TLogThread> FLogThread; ///< owned; stopped and joined by the destructor
    bool FCached = false;                   ///< guarded by the log thread's lock
};

/// One pass over the text: blanks and tabs become one blank each, leading blanks and
/// those after a line break vanish, a run of CR/LF between text becomes " | ".
QString FlattenLogText(const QString &text);

/// A finished log line (without CR LF): the time, two blanks, the flattened message, one
/// blank, the flattened parameters, with trailing blanks and control characters cut.
QString FormatLogLine(const QDateTime &time, const QString &msg, const QString &params);

/// Start-up: unless the level is dlOff, switches logging on, registers a direct-mode file
/// logger for this run's log file and logs "Program started". Main thread, once.
void InitializeFileLogger();

/// Shut-down: logs "Program stopped" and unregisters the file logger.
void FinalizeFileLogger();

} // namespace Tallowin
