// Soft assertions: a failed check is logged and the caller recovers with the given action.
#pragma once

namespace Tallowin {

/// Writes one "Assertion failure" line with the condition and its place to the log.
/// Never raises; safe from any thread.
void LogAssertionFailure(const char *condition, const char *file, int line) noexcept;

} // namespace Tallowin

/// Checks an internal invariant (never user input): when `cond` is false, logs it and runs
/// `action` (for example `return false` or `break`).
#define TALLOWIN_ASSERT(cond, action)                                                                                  \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            ::Tallowin::LogAssertionFailure(#cond, __FILE__, __LINE__);                                                \
            action;                                                                                                    \
        }                                                                                                              \
    } while (false)
