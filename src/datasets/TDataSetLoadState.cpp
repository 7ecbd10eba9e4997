/*
 * Tracks reading and nested loads through scope objects that change a flag and a depth counter. An
 * exit lowers its own mark first and calls the owner's handler after. A cancel stamps a tick that
 * the lock-out test compares with the clock.
 */
#include "datasets/TDataSetLoadState.h"

#include <QElapsedTimer>

namespace Tallowin {

qint64 TDataSetLoadState::TickCount()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // The added 1 keeps 0 free for "no lock-out": a cancel at elapsed 0 stamps 1.
    return timer.elapsed() + 1;
}

void TDataSetLoadState::NoteCancelled()
{
    FCancelled = true;
    FCancelledTick = TickCount();
}

bool TDataSetLoadState::InCancelLockOut() const
{
    return FCancelledTick != 0 && TickCount() - FCancelledTick < CancelLockOutMs;
}

void TDataSetLoadState::ScopeEnded(bool loadEnded)
{
    if (OnScopeEnd)
        OnScopeEnd(loadEnded);
}

TDataSetLoadState::TReading::TReading(TDataSetLoadState &state) : FState(&state)
{
    state.FReading = true;
}

void TDataSetLoadState::TReading::End()
{
    if (!FState)
        return;
    TDataSetLoadState &state = *FState;
    // Cleared before the handler runs, so the destructor's later End() does nothing.
    FState = nullptr;
    state.FReading = false;
    state.ScopeEnded(false);
}

TDataSetLoadState::TBracket::TBracket(TDataSetLoadState &state) : FState(state)
{
    if (FState.FDepth++ == 0) {
        FState.FCancelled = false;
        if (FState.OnLoadBegin)
            FState.OnLoadBegin();
    }
}

TDataSetLoadState::TBracket::~TBracket() noexcept(false)
{
    if (FState.FDepth == 0)
        return;
    --FState.FDepth;
    FState.ScopeEnded(FState.FDepth == 0);
}

} // namespace Tallowin
