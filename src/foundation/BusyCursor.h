// The hourglass while a long operation runs on the main thread, correct when such operations
// nest. The presentation layer installs the hook that really sets the cursor (an override
// cursor); without a hook the routines only count, so engine code runs without a GUI.
#pragma once

#include <functional>

namespace Tallowin {

/// Called with true when the outermost begin shows the hourglass, with false when the matching
/// end puts the previous cursor back.
using TBusyCursorHook = std::function<void(bool busy)>;

/// Installs the hook (an empty one removes it). Main thread only.
void SetBusyCursorHook(TBusyCursorHook hook);

/// At depth 0 shows the hourglass through the hook; then increments the depth.
void BeginBusyCursor();

/// Above depth 0 decrements it and, on reaching 0, restores the cursor; at depth 0 does nothing.
void EndBusyCursor();

/// The nesting depth.
int BusyCursorDepth();

/// Pairs a begin with an end for one scope, so an error in between still restores the cursor.
class TBusyCursorScope
{
public:
    TBusyCursorScope() { BeginBusyCursor(); }
    ~TBusyCursorScope() { EndBusyCursor(); }
    TBusyCursorScope(const TBusyCursorScope &) = delete;
    TBusyCursorScope &operator=(const TBusyCursorScope &) = delete;
};

} // namespace Tallowin
