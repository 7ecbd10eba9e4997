#include "ui/GridDefaults.h"

namespace Tallowin {

namespace {
// Main thread only, like the grids that read them.
int GMaxDisplayTextLength = 1024;
int GMaxCellLines = 16;
bool GThumbTracking = false;
} // namespace

int DefaultMaxDisplayTextLength()
{
    return GMaxDisplayTextLength;
}

void SetDefaultMaxDisplayTextLength(int value)
{
    GMaxDisplayTextLength = value;
}

int DefaultMaxCellLines()
{
    return GMaxCellLines;
}

void SetDefaultMaxCellLines(int value)
{
    GMaxCellLines = value;
}

bool ThumbTracking()
{
    return GThumbTracking;
}

void SetThumbTracking(bool value)
{
    GThumbTracking = value;
}

} // namespace Tallowin
