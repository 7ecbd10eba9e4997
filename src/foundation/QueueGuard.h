// The queue guard: watches closures queued to the main thread for lost references.
#pragma once

#include <QString>

#include <functional>

namespace Tallowin {

/// A closure queued to another thread.
using TThreadProcedure = std::function<void()>;

/// Wraps a closure about to be queued to the main thread so that its arrival can be checked;
/// returns the closure itself when the guard is not armed. Safe from any thread.
TThreadProcedure GuardQueuedProc(TThreadProcedure inner);

/// The ring size for a value of $QELT_QUEUE_GUARD: 0 (not armed) when empty after trimming;
/// 4,096 for 1 or less or not a number; else the value rounded up to a power of two, at most 2^20.
int QueueGuardRingSize(const QString &value);

/// Start-up: arms the guard when $QELT_QUEUE_GUARD is set and writes the "queue guard armed" line.
/// Arming again starts a fresh ring.
void ArmQueueGuard();

bool IsQueueGuardArmed();

/// Shut-down: drops the ring and disarms.
void DisarmQueueGuard();

} // namespace Tallowin
