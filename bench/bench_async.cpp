// Posting small closures through the task pool and DoLater callbacks to the main thread,
// each against the same work done with Qt's own thread pool and queued invocation.

#include "foundation/IAsync.h"
#include "foundation/TQeltTaskPool.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QThreadPool>

#include <atomic>
#include <cstdio>
#include <future>

using namespace Tallowin;

namespace {

constexpr int PoolTasks = 1000000;
constexpr int Callbacks = 100000;

// Runs the main loop until count reaches target; returns the elapsed milliseconds since clock started.
double RunUntil(const int &count, int target, const QElapsedTimer &clock)
{
    // Callbacks run inside processEvents on this same thread, so a plain int is enough for the
    // count. The loop has no timeout and ends only once target callbacks have run.
    while (count < target)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// The time covers both posting and running the callbacks. They hold count by reference, which
// works because RunUntil returns only after the last one has raised it.
double TimeDoLater()
{
    auto async = CreateAsync();
    int count = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Callbacks; ++i)
        async->DoLater([&count] { ++count; });
    return RunUntil(count, Callbacks, clock);
}

double TimeInvokeMethod()
{
    int count = 0;
    QObject *receiver = QCoreApplication::instance();
    QElapsedTimer clock;
    clock.start();
    // The receiver lives in this thread, so the default connection type would call the lambda at
    // once; the queued one sends it through the event loop as DoLater's counterpart.
    for (int i = 0; i < Callbacks; ++i)
        QMetaObject::invokeMethod(
            receiver, [&count] { ++count; }, Qt::QueuedConnection);
    return RunUntil(count, Callbacks, clock);
}

// Post hands one closure to the pool under test, so both pools get identical tasks and the same
// way of detecting the end.
template <class Post> double TimePool(Post post)
{
    std::atomic<int> count = 0;
    std::promise<void> done;
    auto finished = done.get_future();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < PoolTasks; ++i)
        post([&count, &done] {
            // fetch_add returns the value before the addition, so just one task sees 999999 + 1
            // and fulfils the promise; a second set_value would throw. Relaxed order suffices for
            // counting, as the future does the waking.
            if (count.fetch_add(1, std::memory_order_relaxed) + 1 == PoolTasks)
                done.set_value();
        });
    finished.wait();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Start both pools before timing.
    TQeltTaskPool::Instance();
    // The empty task makes Qt's pool start a thread ahead of the clock, and waiting for it leaves
    // the pool idle.
    QThreadPool::globalInstance()->start([] {});
    QThreadPool::globalInstance()->waitForDone();

    const double ourLater = TimeDoLater();
    const double refLater = TimeInvokeMethod();
    // The ratio is reference over ours: 30 ms against 20 ms prints 1.50, so above 1 means ours was
    // faster.
    std::printf("DoLater x %d: ours %.1f ms, QMetaObject::invokeMethod %.1f ms, ratio %.2f\n", Callbacks, ourLater,
                refLater, refLater / ourLater);

    const double ourPool = TimePool([](TProc func) { TQeltTaskPool::Run(std::move(func)); });
    const double refPool =
        TimePool([](std::function<void()> func) { QThreadPool::globalInstance()->start(std::move(func)); });
    QThreadPool::globalInstance()->waitForDone();
    std::printf("task pool x %d: ours %.1f ms (%d threads), QThreadPool %.1f ms (%d threads)\n", PoolTasks, ourPool,
                TQeltTaskPool::Instance().ThreadCount(), refPool, QThreadPool::globalInstance()->maxThreadCount());
    std::printf("speed ratio: %.2f\n", refPool / ourPool);
    return 0;
}
