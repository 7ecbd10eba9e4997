/*
 * Turns log calls into single, time-stamped lines and hands them to AppendToLog, either at once on
 * the caller's thread or, in cached mode, through a queue that a worker thread empties. The
 * settings, the queue and the writing share the worker's lock. InitializeFileLogger creates the
 * process's logger and registers it with TLogging; FinalizeFileLogger logs a last line,
 * unregisters it and drops the reference held here.
 */
#include "TFileLogger.h"

#include "foundation/CrashGuard.h"
#include "foundation/DebugSwitches.h"
#include "foundation/DiagnosticsWriter.h"
#include "foundation/TAppFolders.h"
#include "foundation/TLogging.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace Tallowin {

/// The logger's worker: in cached mode writes the pending lines every 50 ms. Its lock also
/// serialises every writer of the file logger. Owned by TFileLogger.
class TLogThread
{
public:
    TLogThread() = default;
    ~TLogThread() { Stop(); }

    // Call once only: assigning to a std::thread that is still running ends the process, and after
    // Stop the termination flag stays set.
    void Start()
    {
        FThread = std::thread([this] { Execute(); });
    }

    // May be called again, as happens when ~TFileLogger and then ~TLogThread run: a joined thread
    // is no longer joinable. The lock must be released before the join, because the worker needs
    // it to leave its wait and finish.
    void Stop()
    {
        {
            std::lock_guard<std::mutex> guard(FLock);
            FTerminated = true;
        }
        FWake.notify_all();
        if (FThread.joinable()) {
            FThread.join();
        }
    }

    std::mutex FLock;
    QString FFolder;
    QString FFileName;
    bool FEnabled = false;
    QStringList FMessages;

private:
    void Execute()
    {
        GuardThreadStack();
        std::unique_lock<std::mutex> lock(FLock);
        // The termination test comes before each wait, and the pass after it still writes
        // what was queued before Stop.
        bool terminated = false;
        while (!terminated) {
            terminated = FTerminated;
            if (!terminated) {
                // The wait gives up the lock, which lets other threads queue lines; it is held
                // again for the write below. An early or spurious wake-up does no harm, since the
                // queue is simply checked.
                FWake.wait_for(lock, std::chrono::milliseconds(50));
            }
            if (!FMessages.isEmpty()) {
                try {
                    AppendToLog(FMessages.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
                } catch (...) {
                    // The lines are lost; the loop goes on.
                }
                // Cleared after a failed write too, so a lasting failure can't make the queue grow
                // without end.
                FMessages.clear();
            }
        }
    }

    std::thread FThread;
    std::condition_variable FWake;
    bool FTerminated = false;
};

namespace {

bool IsBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20;
}

} // namespace

// Makes one line of a text. A run of line breaks becomes one " | ", written only when a further
// visible character arrives, so breaks at the start or end leave no separator. Blanks at the start
// or after a break are dropped; elsewhere each space or tab gives one space. For example,
// "a\r\n\tb\n" becomes "a | b".
QString FlattenLogText(const QString &text)
{
    QString result;
    // A line break can grow from one character to the three of " | ", so this is enough for any
    // text.
    result.reserve(text.size() * 3);
    bool breakPending = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (!breakPending && !result.isEmpty()) {
                result.append(QLatin1Char(' '));
            }
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            breakPending = true;
        } else {
            if (breakPending) {
                if (!result.isEmpty()) {
                    result.append(QStringLiteral(" | "));
                }
                breakPending = false;
            }
            result.append(c);
        }
    }
    return result;
}

QString FormatLogLine(const QDateTime &time, const QString &msg, const QString &params)
{
    // A fixed format with ":" separators, whatever the user's locale says.
    QString line = time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("  ") +
                   FlattenLogText(msg) + QLatin1Char(' ') + FlattenLogText(params);
    // Cuts the blank left by empty params, as well as blanks that end the message itself.
    qsizetype end = line.size();
    while (end > 0 && IsBlankOrControl(line.at(end - 1))) {
        --end;
    }
    line.truncate(end);
    return line;
}

// FStartTime is read from FClock, so FClock must be declared before it in the class. A null clock
// is replaced by the system time.
TFileLogger::TFileLogger(TLogClock clock)
    : FClock(clock ? std::move(clock) : TLogClock([] { return QDateTime::currentDateTime(); })), FStartTime(FClock()),
      FLogThread(std::make_unique<TLogThread>())
{
    FLogThread->FEnabled = true;
    FLogThread->Start();
}

TFileLogger::~TFileLogger()
{
    // Joins the worker, which first writes the lines still queued.
    FLogThread->Stop();
}

bool TFileLogger::Enabled() const
{
    std::lock_guard<std::mutex> guard(FLogThread->FLock);
    return FLogThread->FEnabled;
}

void TFileLogger::SetEnabled(bool enabled)
{
    std::lock_guard<std::mutex> guard(FLogThread->FLock);
    // Affects new lines only: those already queued are still written, as the worker doesn't look
    // at this flag.
    FLogThread->FEnabled = enabled;
}

QString TFileLogger::Folder() const
{
    std::lock_guard<std::mutex> guard(FLogThread->FLock);
    return FLogThread->FFolder;
}

void TFileLogger::SetFolder(const QString &folder)
{
    std::lock_guard<std::mutex> guard(FLogThread->FLock);
    FLogThread->FFolder = folder;
}

QString TFileLogger::FileName() const
{
    std::lock_guard<std::mutex> guard(FLogThread->FLock);
    return FLogThread->FFileName;
}

void TFileLogger::SetFileName(const QString &fileName)
{
    std::lock_guard<std::mutex> guard(FLogThread->FLock);
    FLogThread->FFileName = fileName;
}

bool TFileLogger::Cached() const
{
    std::lock_guard<std::mutex> guard(FLogThread->FLock);
    return FCached;
}

void TFileLogger::SetCached(bool cached)
{
    std::lock_guard<std::mutex> guard(FLogThread->FLock);
    FCached = cached;
}

void TFileLogger::Log(const QString &msg, const QString &params)
{
    try {
        std::lock_guard<std::mutex> guard(FLogThread->FLock);
        if (!FLogThread->FEnabled) {
            return;
        }
        // The clock runs under the lock, which is not recursive, so a custom clock must not call
        // back into this logger. Taking the time here also keeps queued lines in the order of
        // their time stamps as long as the clock doesn't go back.
        const QString line = FormatLogLine(FClock(), msg, params);
        if (FCached) {
            FLogThread->FMessages.append(line);
            return;
        }
        // Direct mode: the file is opened, appended to and closed under the lock, so
        // lines of different threads never interleave.
        if (!FLogThread->FFolder.isEmpty() && !QFileInfo::exists(FLogThread->FFolder)) {
            QDir().mkpath(FLogThread->FFolder);
        }
        AppendToLog(line + QStringLiteral("\r\n"));
    } catch (...) {
        // Logging never raises to its caller.
    }
}

// Measures from the logger's construction to now; a span equal to maxTime is not reported.
void TFileLogger::CheckStartupTime(std::chrono::milliseconds maxTime)
{
    const qint64 elapsed = FStartTime.msecsTo(FClock());
    if (elapsed <= maxTime.count()) {
        return;
    }
    // Splits the milliseconds into hours, minutes, seconds and rest: 3723045 gives 01:02:03.045.
    const QString span = QStringLiteral("%1:%2:%3.%4")
                             .arg(elapsed / 3600000, 2, 10, QLatin1Char('0'))
                             .arg(elapsed / 60000 % 60, 2, 10, QLatin1Char('0'))
                             .arg(elapsed / 1000 % 60, 2, 10, QLatin1Char('0'))
                             .arg(elapsed % 1000, 3, 10, QLatin1Char('0'));
    // FormatLogLine cuts the blanks at the end again. Log takes the lock itself, so it must not be
    // held here.
    Log(QStringLiteral("Slow startup detected: ") + span + QStringLiteral("   "), QString());
}

namespace {

// Kept so that FinalizeFileLogger can unregister the same logger; non-null means initialised.
std::shared_ptr<TFileLogger> GFileLogger;

} // namespace

void InitializeFileLogger()
{
    // A second call changes nothing while the first logger is still in place.
    if (!IsLoggingEnabled() || GFileLogger) {
        return;
    }
    TLogging::SetEnabled(true);
    auto logger = std::make_shared<TFileLogger>();
    logger->SetCached(false);
    const QFileInfo logFile(GetLogFileName());
    logger->SetFolder(IncludeTrailingSlash(logFile.absolutePath()));
    logger->SetFileName(logFile.fileName());
    GFileLogger = logger;
    // Registered only once mode, folder and file name are set, and before the start message is
    // logged.
    TLogging::RegisterLogger(logger);
    TLogging::Log(QStringLiteral("Program started"));
}

void FinalizeFileLogger()
{
    if (!GFileLogger) {
        return;
    }
    // Must come before unregistering, while the file logger is still registered to receive it.
    TLogging::Log(QStringLiteral("Program stopped"));
    TLogging::UnregisterLogger(GFileLogger);
    GFileLogger.reset();
}

} // namespace Tallowin
