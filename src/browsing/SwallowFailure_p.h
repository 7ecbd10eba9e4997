// The boundaries of the schema tree whose failures must neither stop them nor reach the user: the
// counter's tick, one object's count, the busy poll and the busy hook.
#pragma once

#include <utility>

namespace Tallowin {

/// Runs action; any exception it raises ends it and is dropped. True when it finished.
template <class TAction> bool RunSwallowingFailure(TAction &&action) noexcept
{
    try {
        std::forward<TAction>(action)();
        return true;
    } catch (...) {
        // Dropped on purpose: see the callers.
        return false;
    }
}

} // namespace Tallowin
