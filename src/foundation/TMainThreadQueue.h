// The asynchronous queue of the main thread: closures queued from any thread run, in the
// order queued, when the main thread's event loop next picks them up.
#pragma once

#include "foundation/QueueGuard.h"

namespace Tallowin {

/// The process-wide queue of closures for the main thread (the thread of the application
/// object). Queued closures are batched: one posted event carries every closure queued
/// since the last batch ran. Exceptions of a closure are logged and swallowed.
/// Queue may be called from any thread; the closures run on the main thread.
class TMainThreadQueue
{
public:
    TMainThreadQueue() = delete;

    /// Appends proc to the queue; dropped (and logged) when there is no application object.
    static void Queue(TThreadProcedure proc);
};

} // namespace Tallowin
