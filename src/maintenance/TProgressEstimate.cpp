/*
 * Estimates how far a maintenance run has come and how long it will still take, and learns from
 * finished runs. AddStep plans operations from stored or built-in ratios of ticks per unit,
 * BeginStep marks where each one starts, and the fraction is the weighted work done over the
 * weighted total. SetKnownProgress replaces that estimate with figures from the caller. Finish
 * measures the steps, and Save blends the results into the settings for later plans. FLock guards
 * the shared state; the methods ending in Locked expect the caller to hold it.
 */
#include "maintenance/TProgressEstimate.h"

#include "foundation/IKeyValueSettings.h"
#include "values/NumberParsing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QThread>

#include <cmath>

namespace Tallowin {

namespace {

struct TBuiltInRatio
{
    const char *Operation;
    double Ratio;
};

// Expected ticks per unit while the settings hold no ratio. A 0 adds nothing to the planned total.
// PlanningCost also uses this table as its list of operations, so one missing here does not enter
// its average.
constexpr TBuiltInRatio BuiltInRatios[] = {
    {"IntegrityCheck", 5.8}, {"ForeignKeyCheck", 1.7}, {"SchemaCheck", 0}, {"IndexCheck", 4.2}, {"Vacuum", 3.2},
    {"VacuumInto", 3.2},     {"Reindex", 3.4},         {"Repair", 0.001},  {"Recover", 0.001},  {"CompareDamage", 0},
};

const QString RatioKeyPrefix = QStringLiteral("ProgressEstimate.");
const QString CostKeyPrefix = QStringLiteral("ProgressEstimate.Cost.");

// Every rounding of the estimate goes to the nearest integer with halves to even.
qint64 RoundHalfEven(double value)
{
    // With the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    return static_cast<qint64>(std::nearbyint(value));
}

bool IsMainThread()
{
    // Without an application object the answer is false, and Finish then leaves the saving to a
    // later call of Save.
    const QCoreApplication *app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

TMillisecondClock StartedTimer()
{
    // Shared by the lambda's copies, so that they all count from the same start.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return timer->elapsed(); };
}

} // namespace

TProgressEstimate::TProgressEstimate(qint64 units, std::shared_ptr<IKeyValueSettings> settings, TMillisecondClock clock)
    : FSettings(std::move(settings)), FClock(clock ? std::move(clock) : StartedTimer()), FUnits(units > 0 ? units : 0)
{
    // Times are differences from this reading, so a clock passed in may start at any value.
    FStartMs = FClock();
}

TProgressEstimate::~TProgressEstimate() = default;

qint64 TProgressEstimate::Total() const
{
    std::lock_guard lock(FLock);
    return FTotal;
}

double TProgressEstimate::TotalWork() const
{
    std::lock_guard lock(FLock);
    return FTotalWork;
}

std::vector<TProgressEstimate::TStep> TProgressEstimate::Steps() const
{
    // Returns a copy, so that the caller can read it without holding the lock.
    std::lock_guard lock(FLock);
    return FSteps;
}

std::vector<TProgressEstimate::TMeasurement> TProgressEstimate::Measurements() const
{
    std::lock_guard lock(FLock);
    return FMeasured;
}

bool TProgressEstimate::Done() const
{
    std::lock_guard lock(FLock);
    return FDone;
}

// --- stored values ---

double TProgressEstimate::BuiltInRatio(const QString &operation)
{
    for (const TBuiltInRatio &entry : BuiltInRatios)
        if (operation.compare(QLatin1String(entry.Operation), Qt::CaseInsensitive) == 0)
            return entry.Ratio;
    return 0;
}

double TProgressEstimate::StoredValue(const QString &key) const
{
    if (!FSettings)
        return 0;
    QLocale c = QLocale::c();
    // Stored numbers are read in the C locale whatever the user's settings, and text such as 1,234
    // is rejected instead of being read as a number. Missing, malformed, infinite and non-positive
    // values all come back as 0, which callers take as nothing stored.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(FSettings->GetValues(key).trimmed(), &ok);
    return ok && value > 0 && std::isfinite(value) ? value : 0;
}

double TProgressEstimate::StoredRatio(const QString &operation) const
{
    const double stored = StoredValue(RatioKeyPrefix + operation);
    return stored > 0 ? stored : BuiltInRatio(operation);
}

double TProgressEstimate::StoredCost(const QString &operation) const
{
    return StoredValue(CostKeyPrefix + operation);
}

double TProgressEstimate::PlanningCost(const QString &operation) const
{
    // Without a cost of its own, the operation gets the average of the stored ones: costs of 2 and
    // 4 give 3. With none stored, all steps weigh 1 and work equals ticks.
    const double stored = StoredCost(operation);
    if (stored > 0)
        return stored;
    double sum = 0;
    int count = 0;
    for (const TBuiltInRatio &entry : BuiltInRatios) {
        const double cost = StoredCost(QLatin1String(entry.Operation));
        if (cost > 0) {
            sum += cost;
            ++count;
        }
    }
    return count > 0 ? sum / count : 1.0;
}

// --- planning and running ---

void TProgressEstimate::AddStep(const QString &operation)
{
    TStep step;
    step.Operation = operation;
    // At a ratio of 5.8, 1000 units give an estimate of 5800 ticks.
    step.Estimate = RoundHalfEven(StoredRatio(operation) * double(FUnits));
    step.Cost = PlanningCost(operation);
    std::lock_guard lock(FLock);
    FSteps.push_back(step);
    FTotal += step.Estimate;
    FTotalWork += step.Cost * double(step.Estimate);
}

// Starts the first planned step of that name not yet started, so an operation may be planned
// twice. A name that is not planned changes nothing.
void TProgressEstimate::BeginStep(const QString &operation)
{
    const qint64 now = ElapsedMs();
    std::lock_guard lock(FLock);
    for (TStep &step : FSteps) {
        if (step.StartedAt >= 0 || step.Operation.compare(operation, Qt::CaseInsensitive) != 0)
            continue;
        const qint64 ticks = Ticks();
        step.StartedAt = ticks;
        step.StartedAtMs = now;
        // Closes the running step with its own weight before the new one is set: 500 ticks at a
        // cost of 2 add 1000 to FDoneBase.
        if (FCurrentFrom >= 0)
            FDoneBase += double(ticks - FCurrentFrom) * FCurrentWeight;
        // The cost fixed when the step was planned: the settings belong to the main thread.
        FCurrentWeight = step.Cost;
        FCurrentFrom = ticks;
        return;
    }
}

void TProgressEstimate::SetKnownProgress(double total, double done)
{
    std::lock_guard lock(FLock);
    FKnown = true;
    FTotalWork = total;
    FKnownDone = done;
}

double TProgressEstimate::WorkDoneLocked() const
{
    if (FKnown)
        return FKnownDone;
    double work = FDoneBase;
    if (FCurrentFrom >= 0)
        work += double(Ticks() - FCurrentFrom) * FCurrentWeight;
    return work;
}

double TProgressEstimate::WorkDone() const
{
    std::lock_guard lock(FLock);
    return WorkDoneLocked();
}

double TProgressEstimate::FractionLocked() const
{
    if (FDone)
        return 1;
    // The value -1 means that no fraction can be given.
    if (!FKnown && FTotal <= 0)
        return -1;
    if (!(FTotalWork > 0))
        return -1;
    // Capped because a run can exceed its estimate; only Finish brings the fraction to 1.
    return std::min(WorkDoneLocked() / FTotalWork, 0.99);
}

double TProgressEstimate::Fraction() const
{
    std::lock_guard lock(FLock);
    return FractionLocked();
}

// --- the end of a run ---

void TProgressEstimate::Finish()
{
    {
        const qint64 elapsed = ElapsedMs();
        std::lock_guard lock(FLock);
        FDone = true;
        if (FUnits > 0) {
            const qint64 ticksNow = Ticks();
            for (std::size_t i = 0; i < FSteps.size(); ++i) {
                const TStep &step = FSteps[i];
                if (step.StartedAt < 0)
                    continue;
                qint64 ticks = ticksNow - step.StartedAt;
                qint64 ms = elapsed - step.StartedAtMs;
                // A step ends where the next planned one began, or now if that one never started.
                // If the difference is not positive, the step gives no measurement.
                if (i + 1 < FSteps.size() && FSteps[i + 1].StartedAt >= 0) {
                    ticks = FSteps[i + 1].StartedAt - step.StartedAt;
                    ms = FSteps[i + 1].StartedAtMs - step.StartedAtMs;
                }
                if (ticks <= 0)
                    continue;
                TMeasurement measurement;
                measurement.Operation = step.Operation;
                measurement.Ratio = double(ticks) / double(FUnits);
                // Milliseconds per tick. A 0 stands for no usable time, and Save then leaves the
                // stored cost alone.
                measurement.Weight = ms > 0 ? double(ms) / double(ticks) : 0;
                FMeasured.push_back(measurement);
            }
        }
    }
    // Save takes the lock itself, so it is called after the block above has released it. On
    // another thread the measurements wait in FMeasured.
    if (IsMainThread())
        Save();
}

void TProgressEstimate::Save()
{
    std::vector<TMeasurement> measured;
    {
        std::lock_guard lock(FLock);
        // Taking the measurements out means that a second call does not blend them in again.
        measured.swap(FMeasured);
    }
    if (!FSettings)
        return;
    for (const TMeasurement &m : measured) {
        if (!(m.Ratio > 0))
            continue;
        const double ratio = StoredRatio(m.Operation);
        // Moves the old ratio part of the way to the new one: 5.8 stored and 4.8 measured give
        // 5.4. The old value may be the built-in one; if that is 0, the measurement is taken as it
        // is.
        FSettings->SetValues(RatioKeyPrefix + m.Operation,
                             GeneralFloatText(ratio > 0 ? 0.6 * ratio + 0.4 * m.Ratio : m.Ratio));
        if (m.Weight > 0) {
            const double cost = StoredCost(m.Operation);
            FSettings->SetValues(CostKeyPrefix + m.Operation,
                                 GeneralFloatText(cost > 0 ? 0.6 * cost + 0.4 * m.Weight : m.Weight));
        }
    }
}

// --- times ---

qint64 TProgressEstimate::ElapsedMs() const
{
    return FClock() - FStartMs;
}

QString TProgressEstimate::ElapsedText() const
{
    return DurationText(ElapsedMs());
}

// Measures recent speed in work per millisecond between an older mark and now. Once the newer mark
// is 2 seconds old, it becomes the older one, so with frequent calls the window stays between
// about 2 and 4 seconds. A result of 0 means that there is no usable rate yet.
double TProgressEstimate::RateLocked(qint64 elapsed, double work)
{
    if (!FMarked) {
        FMarked = true;
        FMarkMs = FNextMarkMs = elapsed;
        FMarkWork = FNextMarkWork = work;
        return 0;
    }
    if (elapsed - FNextMarkMs >= 2000) {
        FMarkMs = FNextMarkMs;
        FMarkWork = FNextMarkWork;
        FNextMarkMs = elapsed;
        FNextMarkWork = work;
    }
    if (elapsed - FMarkMs >= 750 && work - FMarkWork > 0)
        return (work - FMarkWork) / double(elapsed - FMarkMs);
    return 0;
}

QString TProgressEstimate::RemainingText()
{
    const qint64 elapsed = ElapsedMs();
    std::lock_guard lock(FLock);
    if (FDone)
        return QString();
    const double fraction = FractionLocked();
    const double work = WorkDoneLocked();
    // Called before the thresholds below, so that the marks are already set when the first text is
    // due.
    const double rate = RateLocked(elapsed, work);
    if (!(fraction >= 0.02 && elapsed >= 2000))
        return QString();
    if (!FKnown && FTotalWork <= work)
        return QCoreApplication::translate("TProgressEstimate", "longer than expected");
    // Without a recent rate, the average so far is extended: 10 seconds at a fraction of 0.25 mean
    // 40 in all and 30 remaining.
    qint64 remaining =
        rate > 0 ? RoundHalfEven((FTotalWork - work) / rate) : RoundHalfEven(double(elapsed) / fraction) - elapsed;
    if (remaining < 1000)
        remaining = 1000;
    return QCoreApplication::translate("TProgressEstimate", "about %1 remaining").arg(DurationText(remaining));
}

QString TProgressEstimate::DurationText(qint64 ms)
{
    if (ms < 0)
        ms = 0;
    // 65000 ms gives 1:05, and 3725000 ms gives 1:02:05.
    const qint64 seconds = (ms / 1000) % 60;
    if (ms < 3600000)
        return QString::asprintf("%d:%.2d", int(ms / 60000), int(seconds));
    return QString::asprintf("%d:%.2d:%.2d", int(ms / 3600000), int((ms / 60000) % 60), int(seconds));
}

QString TProgressEstimate::WidestTimeText()
{
    // Gives 9:59:59, the longest text for durations under ten hours.
    return DurationText(35999000);
}

QStringList TProgressEstimate::RemainingTextCandidates()
{
    // These must stay the same wordings as in RemainingText.
    return {QCoreApplication::translate("TProgressEstimate", "about %1 remaining").arg(WidestTimeText()),
            QCoreApplication::translate("TProgressEstimate", "longer than expected")};
}

} // namespace Tallowin
