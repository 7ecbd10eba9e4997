// The crash guard: reports fatal faults (stack overflow, fail-fast, heap corruption) into the log.
#pragma once

namespace Tallowin {

/// Arms the calling thread's alternate signal stack for overflow handling.
/// Every worker thread of the system calls this first thing.
void GuardThreadStack();

} // namespace Tallowin
