// One property change propagated through 10,000 property bindings, against a direct
// signal-slot connection per target doing the same copy.

#include "foundation/TNotifyPropertyChanged.h"
#include "ui/TPropertyBinding.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace Tallowin;

namespace {

constexpr int Targets = 10000;
constexpr int Changes = 200;

/// The source: announces Value by name (for the binder) and by signal (for the reference).
class TBenchSource : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(int Value READ Value WRITE SetValue)
public:
    int Value() const { return FValue; }
    void SetValue(int value)
    {
        if (FValue == value)
            return;
        FValue = value;
        NotifyPropertyChanged(QStringLiteral("Value"));
        Q_EMIT ValueChanged();
    }
Q_SIGNALS:
    void ValueChanged();

private:
    int FValue = 0;
};

class TBenchTarget : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Value READ Value WRITE SetValue)
public:
    int Value() const { return FValue; }
    void SetValue(int value) { FValue = value; }

private:
    int FValue = 0;
};

using TTargets = std::vector<std::unique_ptr<TBenchTarget>>;

TTargets MakeTargets()
{
    TTargets targets;
    for (int i = 0; i < Targets; ++i)
        targets.push_back(std::make_unique<TBenchTarget>());
    return targets;
}

bool AllHold(const TTargets &targets, int value)
{
    for (const auto &target : targets)
        if (target->Value() != value)
            return false;
    return true;
}

/// Milliseconds for Changes changes of source, each reaching every target.
double TimeChanges(TBenchSource &source, const TTargets &targets)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= Changes; ++i)
        source.SetValue(i);
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (!AllHold(targets, Changes)) {
        std::fprintf(stderr, "a target missed a change\n");
        std::exit(1);
    }
    return elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    // Ours: every target bound to the source's Value through the binder.
    auto boundSource = std::make_unique<TBenchSource>();
    TTargets boundTargets = MakeTargets();
    for (const auto &target : boundTargets)
        PropertyBinder().Add(boundSource.get(), QStringLiteral("Value"), target.get(), QStringLiteral("Value"));
    const double ours = TimeChanges(*boundSource, boundTargets);

    // Reference: one direct connection per target copying the value.
    auto signalSource = std::make_unique<TBenchSource>();
    TTargets connectedTargets = MakeTargets();
    for (const auto &target : connectedTargets) {
        TBenchTarget *receiver = target.get();
        TBenchSource *sender = signalSource.get();
        QObject::connect(sender, &TBenchSource::ValueChanged, receiver,
                         [sender, receiver] { receiver->SetValue(sender->Value()); });
    }
    const double reference = TimeChanges(*signalSource, connectedTargets);

    // The source goes first, taking all its bindings with it.
    boundSource.reset();
    signalSource.reset();

    std::printf("%d targets, %d changes\n", Targets, Changes);
    std::printf("binder: %.2f ms (%.1f ns per target update)\n", ours, ours * 1e6 / (double(Targets) * Changes));
    std::printf("signal-slot: %.2f ms (%.1f ns per target update)\n", reference,
                reference * 1e6 / (double(Targets) * Changes));
    std::printf("speed ratio: %.3f\n", reference / ours);
    return 0;
}

#include "bench_binding.moc"
