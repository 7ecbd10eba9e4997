/*
 * Keeps the grid display defaults in process-wide variables and calls one hook when a display
 * limit takes a new value. Setting the same value again does nothing.
 */
#include "ui/GridDefaults.h"

namespace Tallowin {

namespace {
// Main thread only, like the grids that read them.
int GMaxDisplayTextLength = 1024;
int GMaxCellLines = 16;
bool GThumbTracking = false;
std::function<void()> GChangedHook;

void LimitChanged()
{
    if (GChangedHook)
        GChangedHook();
}
} // namespace

void SetGridDefaultsChangedHook(std::function<void()> hook)
{
    GChangedHook = std::move(hook);
}

int DefaultMaxDisplayTextLength()
{
    return GMaxDisplayTextLength;
}

void SetDefaultMaxDisplayTextLength(int value)
{
    if (value == GMaxDisplayTextLength)
        return;
    // Stored before the hook runs, so a hook that reads the limit back gets the new value.
    GMaxDisplayTextLength = value;
    LimitChanged();
}

int DefaultMaxCellLines()
{
    return GMaxCellLines;
}

void SetDefaultMaxCellLines(int value)
{
    if (value == GMaxCellLines)
        return;
    GMaxCellLines = value;
    LimitChanged();
}

bool ThumbTracking()
{
    return GThumbTracking;
}

// Does not call the hook, unlike the two limit setters.
void SetThumbTracking(bool value)
{
    GThumbTracking = value;
}

} // namespace Tallowin
