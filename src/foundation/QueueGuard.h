// The queue guard: watches closures queued to the main thread for lost references.
#pragma once

#include <functional>

namespace Tallowin {

/// A closure queued to another thread.
using TThreadProcedure = std::function<void()>;

/// Wraps a closure about to be queued to the main thread so that its arrival can be checked;
/// returns the closure itself when the guard is not armed. Safe from any thread.
TThreadProcedure GuardQueuedProc(TThreadProcedure inner);

} // namespace Tallowin
