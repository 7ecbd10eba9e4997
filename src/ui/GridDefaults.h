// Process-wide display defaults of the data grids.
#pragma once

#include <functional>

namespace Tallowin {

/// Called after a display limit below changed (the data grids re-lay every live grid).
void SetGridDefaultsChangedHook(std::function<void()> hook);

/// Characters of a text shown in a grid cell (1024 at start).
int DefaultMaxDisplayTextLength();
void SetDefaultMaxDisplayTextLength(int value);

/// Lines of a grid cell (16 at start).
int DefaultMaxCellLines();
void SetDefaultMaxCellLines(int value);

/// Whether grids scroll while the scroll box is dragged (false at start).
bool ThumbTracking();
void SetThumbTracking(bool value);

} // namespace Tallowin
