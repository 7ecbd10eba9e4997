// Step-based progress of a long database operation: a done fraction, elapsed and remaining
// times, and what each kind of operation costs per unit of database size, learned from every
// finished run and kept in the settings' key/value store.
#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Tallowin {

class IKeyValueSettings;

/// Milliseconds of a monotonic clock; only differences between two readings matter.
using TMillisecondClock = std::function<qint64()>;

/// The progress of one run. Owned by whoever creates it.
///
/// Threads: the thread of the work calls `Tick` (a lock-free atomic add) and may call
/// `BeginStep` and `SetKnownProgress`; the main thread reads `Fraction`, `WorkDone`,
/// `ElapsedText` and `RemainingText` from a timer. The step state those share is published under
/// one small lock; readers accept a slightly stale tick count. `AddStep` runs before the work
/// starts, on the thread that created the estimate. The settings are read when steps are added
/// and written by `Save` only, on the main thread (`Finish` elsewhere leaves the measurements
/// pending until `Save`).
///
/// Learned values: "ProgressEstimate." + operation holds ticks per unit and
/// "ProgressEstimate.Cost." + operation milliseconds per tick, as numbers with "." whatever the
/// locale. "Work" is measured in expected milliseconds: a tick of a step is worth its cost.
///
/// States: planning (steps added) -> running (steps begun in turn, ticks counted) -> finished
/// (`Finish`: fraction 1, remaining text empty) -> saved. A run that fails or is stopped is
/// dropped without `Finish` and teaches nothing.
class TProgressEstimate
{
public:
    /// One planned step.
    struct TStep
    {
        QString Operation;
        /// Expected ticks.
        qint64 Estimate = 0;
        /// The tick count when the step began; -1 until then.
        qint64 StartedAt = -1;
        /// The elapsed milliseconds when the step began; -1 until then.
        qint64 StartedAtMs = -1;
        /// The planning cost (milliseconds per tick), fixed when the step is added.
        double Cost = 1.0;
    };

    /// What a finished run measured of one step.
    struct TMeasurement
    {
        QString Operation;
        /// Ticks per unit.
        double Ratio = 0;
        /// Milliseconds per tick; 0 when no time elapsed.
        double Weight = 0;
    };

    /// units of 0 or less count as 0. settings null: nothing is read or stored. clock null: a
    /// QElapsedTimer started now.
    explicit TProgressEstimate(qint64 units, std::shared_ptr<IKeyValueSettings> settings = nullptr,
                               TMillisecondClock clock = nullptr);
    ~TProgressEstimate();
    TProgressEstimate(const TProgressEstimate &) = delete;
    TProgressEstimate &operator=(const TProgressEstimate &) = delete;

    qint64 Units() const { return FUnits; }
    qint64 Ticks() const { return FTicks.load(std::memory_order_relaxed); }
    /// The expected ticks of all planned steps.
    qint64 Total() const;
    /// Expected work of the plan, or the caller's total in known-progress mode.
    double TotalWork() const;
    std::vector<TStep> Steps() const;
    /// Measurements of `Finish` not yet saved.
    std::vector<TMeasurement> Measurements() const;
    bool Done() const;

    /// Appends a step whose expected ticks are the operation's ratio times the units.
    void AddStep(const QString &operation);
    /// Marks the start of the first planned, not yet begun step of that name (ignoring case);
    /// nothing when there is none.
    void BeginStep(const QString &operation);
    void Tick() { FTicks.fetch_add(1, std::memory_order_relaxed); }
    /// Switches to caller-reported progress; called again whenever it moves.
    void SetKnownProgress(double total, double done);

    double WorkDone() const;
    /// 1 after `Finish`; -1 when unknown; else the share of the work done, at most 0.99.
    double Fraction() const;
    /// Ends a completed run and measures each begun step; saves on the main thread.
    void Finish();
    /// Blends the pending measurements into the stored values (0.6 old, 0.4 new) and clears them.
    void Save();

    qint64 ElapsedMs() const;
    QString ElapsedText() const;
    /// Empty after `Finish`, in the first two seconds and below 2 %; "longer than expected" past
    /// the plan; else "about %s remaining", never below one second.
    QString RemainingText();

    /// "m:ss" below an hour, "h:mm:ss" from an hour on.
    static QString DurationText(qint64 ms);
    /// The duration text of 35,999,000 ms, the widest a remaining time shows.
    static QString WidestTimeText();
    /// The widest remaining texts, for sizing a status label.
    static QStringList RemainingTextCandidates();
    /// The table ratio of an operation (ignoring case); 0 when it has none.
    static double BuiltInRatio(const QString &operation);

    /// The stored ratio, else the built-in one.
    double StoredRatio(const QString &operation) const;
    /// The stored cost; 0 when none.
    double StoredCost(const QString &operation) const;
    /// The stored cost, else the average stored cost of the built-in operations, else 1.0.
    double PlanningCost(const QString &operation) const;

private:
    double StoredValue(const QString &key) const;
    double WorkDoneLocked() const;
    double FractionLocked() const;
    double RateLocked(qint64 elapsed, double work);

    std::shared_ptr<IKeyValueSettings> FSettings;
    TMillisecondClock FClock;
    qint64 FStartMs = 0;
    const qint64 FUnits;
    std::atomic<qint64> FTicks{0};

    // Guards everything below.
    mutable std::mutex FLock;
    qint64 FTotal = 0;
    std::vector<TStep> FSteps;
    std::vector<TMeasurement> FMeasured;
    bool FDone = false;
    qint64 FMarkMs = 0;
    double FMarkWork = 0;
    qint64 FNextMarkMs = 0;
    double FNextMarkWork = 0;
    bool FMarked = false;
    double FDoneBase = 0;
    double FCurrentWeight = 1.0;
    qint64 FCurrentFrom = -1;
    double FTotalWork = 0;
    bool FKnown = false;
    double FKnownDone = 0;
};

} // namespace Tallowin
