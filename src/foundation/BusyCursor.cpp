/*
 * Counts nested busy sections and calls the installed hook only at the outermost begin and end, so
 * inner pairs do not switch the cursor.
 */
#include "foundation/BusyCursor.h"

namespace Tallowin {

namespace {

struct TBusyCursorState
{
    int Depth = 0;
    TBusyCursorHook Hook;
};

TBusyCursorState &State()
{
    static TBusyCursorState state;
    return state;
}

} // namespace

void SetBusyCursorHook(TBusyCursorHook hook)
{
    State().Hook = std::move(hook);
}

void BeginBusyCursor()
{
    TBusyCursorState &state = State();
    if (state.Depth == 0 && state.Hook)
        state.Hook(true);
    ++state.Depth;
}

void EndBusyCursor()
{
    TBusyCursorState &state = State();
    // An end without a begin is ignored, so the depth never goes negative.
    if (state.Depth <= 0)
        return;
    --state.Depth;
    if (state.Depth == 0 && state.Hook)
        state.Hook(false);
}

int BusyCursorDepth()
{
    return State().Depth;
}

} // namespace Tallowin
