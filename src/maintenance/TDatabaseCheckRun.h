// The four database checks (integrity, foreign keys, schema references, index consistency) run
// one after another on a worker thread, with a queue the main thread drains, a bounded log and a
// result sink that receives every finding.
#pragma once

#include "maintenance/TProgressEstimate.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Tallowin {

class IAsync;
class IKeyValueSettings;
class TDLSQLiteDatabase;

enum class TCheckMessageKind {
    /// A problem row.
    cmkResult,
    /// A log line; its text is the detail.
    cmkLog
};

struct TCheckMessage
{
    TCheckMessageKind Kind = TCheckMessageKind::cmkLog;
    /// The check's label.
    QString Check;
    QString ObjectName;
    QString Detail;
};

/// One database of the checked connection, as it was when the run started.
struct TCheckSchema
{
    QString Alias;
    QString FileName;
    /// The schema's encryption key, empty when none; kept in memory only.
    QByteArray Key;
};

/// The checks, in the order they run.
enum class TCheckKind { ckIntegrity, ckForeignKeys, ckSchema, ckIndexes };

/// Which checks a run makes; all of them by default.
struct TCheckChoice
{
    bool Integrity = true;
    bool ForeignKeys = true;
    bool Schema = true;
    bool Indexes = true;

    bool Wants(TCheckKind kind) const;
    bool Any() const { return Integrity || ForeignKeys || Schema || Indexes; }
};

/// The texts of one check.
struct TCheckTexts
{
    /// The switch's caption.
    QString Caption;
    /// The label of its rows and log lines.
    QString Label;
    /// The status while it runs.
    QString Status;
    /// The estimate's operation name.
    QString Step;
};

/// Every check in run order.
const std::vector<TCheckKind> &AllChecks();
TCheckTexts CheckTexts(TCheckKind kind);

/// The lines shown in the log: at most `MaxLines`, then one line saying so, then nothing more.
/// Main thread only.
class TCheckLog
{
public:
    static constexpr int MaxLines = 5000;

    void Clear();
    void Add(const QString &line);
    const QStringList &Lines() const { return FLines; }
    /// Whether a line was added since the last call; clears the flag.
    bool TakeChanged();
    /// The line that ends a full log.
    static QString LimitLine();

private:
    QStringList FLines;
    bool FFull = false;
    bool FChanged = false;
};

/// One run of the checks on the connection of an open database (not owned, must outlive the
/// run). Created, started, stopped and destroyed on the main thread.
///
/// The checks run on a connection of their own, opened on the worker with the caller's library,
/// collation option, read-only mode, attachments and keys. When any database is in memory they
/// run on the caller's connection instead ("borrowed"): from the start until the end step, the
/// main thread leaves it alone (change notifications suspended, a hold against the idle reset,
/// the run's progress handler standing in for the caller's), and all of that is undone on the
/// main thread after the worker ended.
///
/// The worker touches no widget and no dataset: findings, log lines and the status are queued
/// under one lock and reach the result sink and the log only through `Drain`, on the main thread.
///
/// States: idle -> running (`Start`) -> [stopping (`Stop`)] -> idle (`RunFinished` emitted after
/// the end step). The destructor stops a running check and waits for the worker.
class TDatabaseCheckRun : public QObject
{
    Q_OBJECT

public:
    /// settings null: the registered key/value settings, if any.
    explicit TDatabaseCheckRun(TDLSQLiteDatabase &database, std::shared_ptr<IKeyValueSettings> settings = nullptr,
                               QObject *parent = nullptr);
    ~TDatabaseCheckRun() override;

    bool Running() const { return FRunning; }
    /// Whether the current or last run used the caller's connection.
    bool Borrowed() const { return FBorrowed; }
    /// Whether the last run ended by a stop.
    bool Stopped() const { return FStopped; }
    const TCheckChoice &Choice() const { return FChoice; }
    /// The schemas of the current or last run.
    const std::vector<TCheckSchema> &Schemas() const { return FSchemas; }
    /// Null before the first `Start`.
    TProgressEstimate *Estimate() const { return FEstimate.get(); }
    /// The estimate's fraction (negative while unknown); -1 before a run.
    double Fraction() const;
    /// The status as last handed out by `Drain`.
    const QString &StatusShown() const { return FStatusShown; }
    const TCheckLog &Log() const { return FLog; }
    /// Whether the log changed since the last call, so that a view rewrites it at most once a drain.
    bool TakeLogChanged() { return FLog.TakeChanged(); }
    /// Result rows handed to the sink in the current or last run.
    int ProblemCount() const { return FProblemCount; }

    /// Waits for a finished worker, clears the log and starts the chosen checks. Nothing when
    /// running.
    void Start(const TCheckChoice &choice);
    /// Ends the run as soon as possible: no further check starts and the running statement is
    /// interrupted. Nothing when idle.
    void Stop();
    /// Hands the queued status and messages to the sink and the log; true when it stopped early
    /// (after 60 ms) and more is pending.
    bool Drain();
    /// Drains until nothing is pending.
    void DrainAll();

    /// Receives every result row, on the main thread.
    std::function<void(const TCheckMessage &)> OnResult;
    /// Called around a batch of messages holding result rows: true before, false after.
    std::function<void(bool begins)> OnResultBatch;
    /// Receives the status whenever the shown text changes.
    std::function<void(const QString &)> OnStatus;

    // --- seams for tests and benchmarks; set before Start ---
    /// The estimate's stopwatch, the progress handler's clock and the drain's clock.
    void SetClock(TMillisecondClock clock) { FClock = std::move(clock); }
    /// Replaces the 1 ms sleep of the progress handler.
    void SetSleeper(std::function<void(int ms)> sleeper) { FSleeper = std::move(sleeper); }
    /// Whether the run drains itself every 200 ms (on by default).
    void SetTimerEnabled(bool value) { FTimerEnabled = value; }
    /// Called on the worker from every progress event of the three checkers, with the label.
    void SetCheckerProgressHook(std::function<void(const QString &label)> hook) { FCheckerHook = std::move(hook); }
    /// Called on the worker when the snapshot is taken and the connection is about to be made.
    void SetBeforeConnect(std::function<void()> hook) { FBeforeConnect = std::move(hook); }
    /// The pending queue, for tests of the drain.
    void QueueForTest(const TCheckMessage &message) { Queue(message); }

Q_SIGNALS:
    /// After every timed drain, on the main thread.
    void Refreshed();
    /// After the end step of a run.
    void RunFinished();

private:
    void SnapshotSchemas();
    void RunOnWorker();
    std::unique_ptr<TDLSQLiteDatabase> OpenCheckConnection();
    void RunCheck(TCheckKind kind, TDLSQLiteDatabase &db);
    void CheckIntegrity(TDLSQLiteDatabase &db, const QString &label);
    void CheckForeignKeys(TDLSQLiteDatabase &db, const QString &label);
    void CheckSchemaReferences(TDLSQLiteDatabase &db, const QString &label);
    void CheckIndexes(TDLSQLiteDatabase &db, const QString &label);
    bool CheckerCancels(const QString &label);
    void Progress(bool &continueRunning);
    void Queue(const TCheckMessage &message);
    void QueueResult(const QString &check, const QString &objectName, const QString &detail);
    void QueueLog(const QString &line);
    void SetStatusText(const QString &text);
    QString ShownStatus(const QString &status);
    void Borrow();
    void GiveBack();
    void End();
    void JoinWorker();
    qint64 NowMs() const { return FClock(); }

    TDLSQLiteDatabase &FDatabase;
    std::shared_ptr<IKeyValueSettings> FSettings;
    TMillisecondClock FClock;
    std::function<void(int)> FSleeper;
    std::function<void(const QString &)> FCheckerHook;
    std::function<void()> FBeforeConnect;
    bool FTimerEnabled = true;
    std::shared_ptr<IAsync> FAsync;
    std::unique_ptr<TProgressEstimate> FEstimate;
    std::thread FThread;
    bool FRunning = false;
    bool FBorrowed = false;
    bool FStopped = false;
    // Written by the main thread, read by the worker as stop signals.
    std::atomic<bool> FProcessing{false};
    std::atomic<bool> FStopping{false};
    // Set by the worker when it has nothing left to do; a stop after that changes nothing.
    std::atomic<bool> FWorkerDone{false};
    // Fixed before the worker starts, read by it.
    TCheckChoice FChoice;
    std::vector<TCheckSchema> FSchemas;
    bool FSourceReadOnly = false;
    bool FSourceCollations = false;
    // The borrowed connection's progress handler, given back on the main thread after the run.
    std::function<void(TDLSQLiteDatabase *, bool &)> FSavedOnProgress;
    // Used by the progress handler on the worker only.
    qint64 FLastYield = 0;

    // Guards the three below.
    std::mutex FLock;
    std::deque<TCheckMessage> FPending;
    QString FStatusText;
    TDLSQLiteDatabase *FCheckDatabase = nullptr;

    // Main thread only.
    QString FStatusShown;
    TCheckLog FLog;
    int FProblemCount = 0;
};

} // namespace Tallowin
