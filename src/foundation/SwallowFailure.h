// For boundaries whose failures must neither stop them nor reach the user (a clean-up that must
// never raise, a background tick, a destructor); beside RunReportingFailure of ExceptionHandling.h.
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
