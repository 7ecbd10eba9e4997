// One million measured scopes, nested two deep over 5,000 titles, through the logging
// facade and the call profiler, against the same bookkeeping done with a std::vector stack
// and a std::unordered_map keyed by the title.

#include "foundation/TLogging.h"
#include "foundation/TProfiler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHashFunctions>

#include <chrono>
#include <cstdio>
#include <unordered_map>
#include <vector>

using namespace Tallowin;

namespace {

// Counts single scopes. Each loop pass opens two, so the loops run Scopes / 2 = 500,000 times.
constexpr int Scopes = 1000000;
constexpr int Titles = 5000;

// Lets the map hash its keys with Qt's qHash.
struct TQStringHash
{
    std::size_t operator()(const QString &text) const { return qHash(text); }
};

// The reference: what the profiler records, with one hash of each title.
class TReferenceProfiler
{
public:
    // Times are in nanoseconds. Time leaves out nested calls, TotalTime includes them.
    struct TEntry
    {
        int Calls = 0;
        qint64 Time = 0;
        qint64 TotalTime = 0;
    };
    // An open call. Children collects the total time of the calls directly inside it as they end.
    struct TCall
    {
        QString Title;
        qint64 Start = 0;
        qint64 Children = 0;
    };

    void Begin(const QString &name, const QString &params)
    {
        // The braces evaluate left to right, so the title is joined before the clock is read and
        // its cost is not charged to this call.
        FStack.push_back(TCall{name + QLatin1Char(' ') + params, Now(), 0});
    }
    // Closes the most recent Begin; the stack must not be empty.
    void End()
    {
        // The clock is read first, so the bookkeeping below does not count towards this call.
        const qint64 stop = Now();
        TCall call = std::move(FStack.back());
        FStack.pop_back();
        const qint64 total = stop - call.Start;
        if (!FStack.empty()) {
            // Only the direct parent gets the total, which already contains deeper calls. With 100
            // ns outside and 30 ns inside, the parent records Time 70 and TotalTime 100.
            FStack.back().Children += total;
        }
        // The first use of a title creates an entry with zeros.
        TEntry &entry = FEntries[call.Title];
        ++entry.Calls;
        entry.Time += total - call.Children;
        entry.TotalTime += total;
    }
    std::size_t EntryCount() const { return FEntries.size(); }

private:
    // The steady clock never runs backwards, so differences cannot be negative.
    static qint64 Now()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    std::vector<TCall> FStack;
    std::unordered_map<QString, TEntry, TQStringHash> FEntries;
};

double Milliseconds(const QElapsedTimer &clock)
{
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TLogging::SetEnabled(false);
    std::vector<QString> names;
    for (int i = 0; i < Titles; ++i) {
        // The routine number makes each title unique, while the unit repeats every 97: i = 100
        // gives "TUnit3.Routine100".
        names.push_back(QStringLiteral("TUnit%1.Routine%2").arg(i % 97).arg(i));
    }
    const QString params = QStringLiteral("id=42");

    auto profiler = std::make_shared<TProfiler>();
    TLogging::SetProfiler(profiler);
    SetProfiling(true);
    QElapsedTimer clock;
    clock.start();
    // The named objects keep both scopes open until the end of the pass, where inner is destroyed
    // before outer. The two titles always differ, because 6i + 1 is odd and so no multiple of
    // 5000; i = 1000 pairs 1000 with 2001.
    for (int i = 0; i < Scopes / 2; ++i) {
        const auto outer = TLogging::Profile(names[static_cast<std::size_t>(i % Titles)], params);
        const auto inner = TLogging::Profile(names[static_cast<std::size_t>((i * 7 + 1) % Titles)], params);
    }
    const double ours = Milliseconds(clock);

    TReferenceProfiler reference;
    clock.restart();
    for (int i = 0; i < Scopes / 2; ++i) {
        reference.Begin(names[static_cast<std::size_t>(i % Titles)], params);
        reference.Begin(names[static_cast<std::size_t>((i * 7 + 1) % Titles)], params);
        reference.End();
        reference.End();
    }
    const double theirs = Milliseconds(clock);

    // The same loop with profiling off shows what the facade costs by itself.
    SetProfiling(false);
    clock.restart();
    for (int i = 0; i < Scopes / 2; ++i) {
        const auto outer = TLogging::Profile(names[static_cast<std::size_t>(i % Titles)], params);
        const auto inner = TLogging::Profile(names[static_cast<std::size_t>((i * 7 + 1) % Titles)], params);
    }
    const double off = Milliseconds(clock);

    std::printf("%d scopes over %d titles: profiler %.1f ms (%d entries), reference %.1f ms (%zu entries)\n", Scopes,
                Titles, ours, profiler->EntryCount(), theirs, reference.EntryCount());
    // Milliseconds times 1e6 are nanoseconds: 250 ms over a million scopes is 250 ns each.
    std::printf("per scope: profiler %.1f ns, reference %.1f ns, profiling off %.1f ns\n", ours * 1e6 / Scopes,
                theirs * 1e6 / Scopes, off * 1e6 / Scopes);
    std::printf("speed ratio: %.2f\n", theirs / ours);
    // Detaches the profiler from the facade before main ends.
    TLogging::SetProfiler(nullptr);
    return 0;
}
