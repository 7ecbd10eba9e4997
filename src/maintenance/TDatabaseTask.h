// One long SQL command (VACUUM, VACUUM INTO, REINDEX) run on a worker thread over a second
// connection to the same database, with a learned progress estimate, a status text refreshed
// every 200 ms, and a stop that interrupts the engine.
#pragma once

#include "maintenance/TProgressEstimate.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Tallowin {

class IAsync;
class IKeyValueSettings;
class TDLSQLiteDatabase;
class TSQLite3Driver;

enum class TTaskOutcome { toDone, toStopped, toFailed };

/// How a run ended.
struct TTaskResult
{
    TTaskOutcome Outcome = TTaskOutcome::toDone;
    QString ErrorMessage;
    /// The elapsed-time text of the run.
    QString Elapsed;
};

/// What a run shows and does.
struct TDatabaseTaskArgs
{
    QString Caption;
    /// The status text while running.
    QString Status;
    /// The text shown on success.
    QString Done;
    /// The estimate's operation name.
    QString Operation;
    QString SQL;
};

/// The three maintenance commands.
TDatabaseTaskArgs VacuumTaskArgs();
/// The file becomes an SQL string literal.
TDatabaseTaskArgs VacuumIntoTaskArgs(const QString &fileName);
TDatabaseTaskArgs ReindexTaskArgs();

/// The run of one command, without a window. Created, started, stopped and destroyed on the
/// main thread; the caller's connection (not owned) must outlive it.
///
/// The working connection is a second connection to the caller's file (same library,
/// generic-collation option, read-only mode and "main" key), created, opened and closed on the
/// worker thread: a connection belongs to the thread that opened it. An in-memory database,
/// and any database whose second connection fails to open, runs on the caller's connection
/// instead ("borrowed"). While borrowed, the main thread leaves that connection alone: change
/// notifications are suspended, a hold keeps the idle reset away, and the task's progress
/// handler stands in for the caller's; all three are undone on the main thread after the end,
/// so the one change notification of the command comes there.
///
/// States: created -> running (`Start`) -> [stopping (`Stop`)] -> finished (`Finished` emitted
/// on the main thread after the worker ended; `FinalText` and `Result` set). The destructor
/// waits for the worker.
class TDatabaseTask : public QObject
{
    Q_OBJECT

public:
    /// settings null: the registered key/value settings, if any.
    TDatabaseTask(TDLSQLiteDatabase &database, const TDatabaseTaskArgs &args,
                  std::shared_ptr<IKeyValueSettings> settings = nullptr, QObject *parent = nullptr);
    ~TDatabaseTask() override;

    const TDatabaseTaskArgs &Args() const { return FArgs; }
    bool Running() const { return FRunning; }
    bool Stopping() const { return FStopping.load(); }
    bool Finished() const { return FFinished; }
    /// Whether the command runs on the caller's connection.
    bool Borrowed() const { return FBorrowed; }
    /// The status text as last refreshed.
    const QString &StatusText() const { return FStatusText; }
    /// The estimate's fraction (negative while unknown); 1 once done.
    double Fraction() const;
    /// After the end: the error, "Stopped. Nothing was changed." or the done text with the total time.
    const QString &FinalText() const { return FFinalText; }
    TTaskResult Result() const { return FResult; }
    /// Null before `Start`.
    TProgressEstimate *Estimate() const { return FEstimate.get(); }

    /// Plans the estimate over the database's pages, prepares the working connection and starts
    /// the worker and the 200 ms refresh. Once only.
    void Start();
    /// Once: marks the run as stopping and interrupts the working connection. Any later call,
    /// and a call when not running, does nothing.
    void Stop();
    /// Recomputes the status text (emitting `StatusChanged` only when it changed) and the fraction.
    void Refresh();

    // --- seams for tests and benchmarks; set before Start ---
    /// Replaces the estimate's stopwatch and the progress handler's clock.
    void SetClock(TMillisecondClock clock) { FClock = std::move(clock); }
    /// Replaces the 1 ms sleep of the progress handler.
    void SetSleeper(std::function<void(int ms)> sleeper) { FSleeper = std::move(sleeper); }
    /// Called on the worker with the second connection just before it opens; raising makes
    /// the open fail.
    void SetBeforeOpen(std::function<void(TDLSQLiteDatabase &)> hook) { FBeforeOpen = std::move(hook); }
    /// Whether the 200 ms refresh runs (on by default).
    void SetRefreshEnabled(bool value) { FRefreshEnabled = value; }

Q_SIGNALS:
    void StatusChanged(const QString &text);
    void FractionChanged(double fraction);
    /// On the main thread, after the worker ended.
    void TaskFinished();

private:
    /// What the second connection copies from the caller's, read on the main thread.
    struct TConnectionSetup
    {
        TSQLite3Driver *Driver = nullptr;
        bool GenericCollations = false;
        bool ReadOnly = false;
        QString FileName;
        QByteArray MainKey;
    };

    void StartWorker(bool ownConnection);
    void RunOnWorker(bool ownConnection, const TConnectionSetup &setup);
    void Borrow();
    void GiveBack();
    void OnWorkerEnded(bool openFailed);
    void End();
    void JoinWorker();
    void Progress(bool &continueRunning);
    qint64 NowMs() const;

    // The caller's connection (not owned).
    TDLSQLiteDatabase &FDatabase;
    TDatabaseTaskArgs FArgs;
    std::shared_ptr<IKeyValueSettings> FSettings;
    TMillisecondClock FClock;
    std::function<void(int)> FSleeper;
    std::function<void(TDLSQLiteDatabase &)> FBeforeOpen;
    bool FRefreshEnabled = true;
    std::unique_ptr<TProgressEstimate> FEstimate;
    std::shared_ptr<IAsync> FAsync;
    std::thread FThread;
    bool FStarted = false;
    bool FRunning = false;
    bool FFinished = false;
    bool FBorrowed = false;
    std::atomic<bool> FStopping{false};
    // The connection the command runs on, for Stop's interrupt; set and cleared by the worker.
    std::mutex FWorkingLock;
    TDLSQLiteDatabase *FWorking = nullptr;
    // Written by the worker, read on the main thread after it ended.
    QString FError;
    bool FCommandFailed = false;
    // The borrowed connection's progress handler, given back after the run.
    std::function<void(TDLSQLiteDatabase *, bool &)> FSavedOnProgress;
    // Used by the progress handler on the worker only.
    qint64 FLastYield = 0;
    QString FStatusText;
    double FLastFraction = -2;
    QString FFinalText;
    TTaskResult FResult;
};

/// Runs the command to its end without a window: starts a task over the connection and waits
/// in a local event loop until it finished. For callers without widgets (tests, benchmarks).
/// settings null: the registered key/value settings, if any.
TTaskResult RunDatabaseTaskWithoutWindow(TDLSQLiteDatabase &database, const TDatabaseTaskArgs &args,
                                         std::shared_ptr<IKeyValueSettings> settings = nullptr);

} // namespace Tallowin
