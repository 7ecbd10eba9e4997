#include "QueueGuard.h"

#include "foundation/DiagnosticsWriter.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <execinfo.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Tallowin {

namespace {

// How the guard sees a closure: while it waits in the queue two references exist, one in
// the ring and one in the closure that was queued. A closure that arrives with fewer has
// lost one on the way (a copy released too often, or its ring entry reused because more
// than a ring's worth of closures were pending) and is reported with the stacks that
// released it. The ring holds std::shared_ptr<TGuardedProc>; the queued closure holds a
// TGuardedHandle, whose destruction before the closure ran counts as a release.

constexpr int DefaultRingSize = 4096;
constexpr int MaxRingSize = 1 << 20;
constexpr int MaxAnomalies = 50;
constexpr int FrameCount = 8;
constexpr int MaxReleases = 4;

struct TFrames
{
    void *Addresses[FrameCount] = {};
};

// Keeps the return addresses above the guard's own frames (skip: frames to leave out).
TFrames CaptureFrames(int skip)
{
    void *buffer[FrameCount + 4] = {};
    const int count = backtrace(buffer, FrameCount + skip);
    TFrames frames;
    for (int i = skip; i < count && i - skip < FrameCount; ++i) {
        frames.Addresses[i - skip] = buffer[i];
    }
    return frames;
}

QString ThreadIdText()
{
    return QStringLiteral("%1").arg(static_cast<qulonglong>(::syscall(SYS_gettid)), 8, 16, QLatin1Char('0')).toUpper();
}

void AddFrames(QString &report, const TFrames &frames)
{
    for (void *address : frames.Addresses) {
        if (address != nullptr) {
            report +=
                QStringLiteral("    ") +
                QStringLiteral("%1").arg(reinterpret_cast<quintptr>(address), 16, 16, QLatin1Char('0')).toUpper() +
                QStringLiteral("\r\n");
        }
    }
}

std::atomic<int> GAnomalies{0};

class TGuardedProc
{
public:
    TGuardedProc(TThreadProcedure inner, const TFrames &queued) : FInner(std::move(inner)), FQueued(queued) {}

    void NoteRelease()
    {
        std::lock_guard<std::mutex> guard(FLock);
        if (FRan) {
            return;
        }
        if (FReleaseCount < MaxReleases) {
            FReleases[FReleaseCount] = CaptureFrames(3);
        }
        ++FReleaseCount;
    }

    void Invoke(long referenceCount)
    {
        TThreadProcedure inner;
        {
            std::lock_guard<std::mutex> guard(FLock);
            FRan = true;
            // The ring may keep this object long after the run; the closure's captures
            // (connections, results) must not live on with it.
            inner = std::move(FInner);
            FInner = nullptr;
        }
        if (referenceCount < 2) {
            Report(referenceCount);
        }
        if (inner) {
            inner();
        }
    }

private:
    void Report(long referenceCount)
    {
        const int number = GAnomalies.fetch_add(1) + 1;
        if (number > MaxAnomalies + 1) {
            return;
        }
        if (number == MaxAnomalies + 1) {
            AppendToLog(QStringLiteral("\r\n") + DiagnosticsTimestamp() + QStringLiteral("=== that is ") +
                        QString::number(MaxAnomalies) +
                        QStringLiteral(" anomalies; the rest of this run is not being written down ===\r\n"));
            return;
        }
        int releaseCount = 0;
        TFrames releases[MaxReleases];
        {
            std::lock_guard<std::mutex> guard(FLock);
            releaseCount = FReleaseCount;
            std::copy(std::begin(FReleases), std::end(FReleases), std::begin(releases));
        }
        QString report = QStringLiteral("\r\n") + DiagnosticsTimestamp() +
                         QStringLiteral("=== queued closure lost a reference ===\r\n");
        report += QStringLiteral("  thread        : ") + ThreadIdText() + QStringLiteral("\r\n");
        report += QStringLiteral("  refcount now  : ") + QString::number(referenceCount) +
                  QStringLiteral("  (expected 2)\r\n");
        report += QStringLiteral("  releases seen : ") + QString::number(releaseCount) + QStringLiteral("\r\n");
        report += QStringLiteral("  queued at:\r\n");
        AddFrames(report, FQueued);
        report += QStringLiteral("  releases below, in order. One of them is legitimate -- the by-value\r\n"
                                 "  parameter of TThread.Queue, released as it returns. The others are\r\n"
                                 "  the bug.\r\n");
        for (int i = 0; i < releaseCount && i < MaxReleases; ++i) {
            report += QStringLiteral("  release ") + QString::number(i + 1) + QStringLiteral(":\r\n");
            AddFrames(report, releases[i]);
        }
        AppendToLog(report);
    }

    TThreadProcedure FInner;
    TFrames FQueued;
    std::mutex FLock;
    TFrames FReleases[MaxReleases];
    int FReleaseCount = 0;
    bool FRan = false;
};

// The reference the queued closure carries. Copies add a reference; each destruction
// before the closure ran is recorded as a release.
class TGuardedHandle
{
public:
    explicit TGuardedHandle(std::shared_ptr<TGuardedProc> proc) : FProc(std::move(proc)) {}
    TGuardedHandle(const TGuardedHandle &other) = default;
    TGuardedHandle(TGuardedHandle &&other) noexcept = default;
    TGuardedHandle &operator=(const TGuardedHandle &) = delete;
    TGuardedHandle &operator=(TGuardedHandle &&) = delete;
    ~TGuardedHandle()
    {
        if (FProc) {
            FProc->NoteRelease();
        }
    }

    void operator()() const
    {
        if (FProc) {
            FProc->Invoke(FProc.use_count());
        }
    }

private:
    std::shared_ptr<TGuardedProc> FProc;
};

struct TRing
{
    std::mutex Lock;
    std::vector<std::shared_ptr<TGuardedProc>> Entries;
    std::atomic<qint64> Counter{-1};
    qint64 Mask = 0;
};

TRing &Ring()
{
    static TRing ring;
    return ring;
}

std::atomic<bool> GArmed{false};

} // namespace

int QueueGuardRingSize(const QString &value)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty()) {
        return 0;
    }
    bool ok = false;
    qint64 requested = trimmed.toLongLong(&ok);
    if (!ok) {
        requested = 1;
    }
    if (requested <= 1) {
        return DefaultRingSize;
    }
    int size = 1;
    while (size < requested && size < MaxRingSize) {
        size *= 2;
    }
    return size;
}

void ArmQueueGuard()
{
    const int size = QueueGuardRingSize(qEnvironmentVariable("QELT_QUEUE_GUARD"));
    if (size == 0) {
        return;
    }
    TRing &ring = Ring();
    {
        std::lock_guard<std::mutex> guard(ring.Lock);
        ring.Entries.assign(static_cast<std::size_t>(size), nullptr);
        ring.Mask = size - 1;
        ring.Counter.store(-1);
    }
    GAnomalies.store(0);
    GArmed.store(true);
    AppendToLog(DiagnosticsTimestamp() + QStringLiteral("queue guard armed: ring ") + QString::number(size) +
                QStringLiteral(" entries\r\n"));
}

bool IsQueueGuardArmed()
{
    return GArmed.load();
}

void DisarmQueueGuard()
{
    GArmed.store(false);
    std::vector<std::shared_ptr<TGuardedProc>> dropped;
    TRing &ring = Ring();
    std::lock_guard<std::mutex> guard(ring.Lock);
    dropped.swap(ring.Entries);
}

TThreadProcedure GuardQueuedProc(TThreadProcedure inner)
{
    if (!GArmed.load()) {
        return inner;
    }
    auto proc = std::make_shared<TGuardedProc>(std::move(inner), CaptureFrames(2));
    TRing &ring = Ring();
    std::shared_ptr<TGuardedProc> replaced;
    {
        std::lock_guard<std::mutex> guard(ring.Lock);
        if (ring.Entries.empty()) {
            return TThreadProcedure(TGuardedHandle(std::move(proc)));
        }
        const qint64 slot = (ring.Counter.fetch_add(1) + 1) & ring.Mask;
        replaced = std::exchange(ring.Entries[static_cast<std::size_t>(slot)], proc);
    }
    // The ring's reference to an older closure goes here; if that closure is still waiting
    // in a queue, this stack is one of the releases its report shows.
    if (replaced) {
        replaced->NoteRelease();
    }
    return TThreadProcedure(TGuardedHandle(std::move(proc)));
}

} // namespace Tallowin
