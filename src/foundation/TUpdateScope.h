// Scopes that close what they opened however the scope ends: an update bracket (BeginUpdate /
// EndUpdate) or any other closing call.
#pragma once

#include <exception>
#include <utility>

namespace Tallowin {

namespace Detail {

/// Runs close. On a normal end its failure goes on to the caller; while an exception unwinds the
/// scope, a second failure is dropped so that the first one reaches the caller.
template <class F> void CloseScope(int exceptionsAtStart, F &close)
{
    if (std::uncaught_exceptions() == exceptionsAtStart) {
        close();
        return;
    }
    try {
        close();
    } catch (...) {
        // The failure being unwound is the one the caller sees.
    }
}

} // namespace Detail

/// Runs a closing call when the scope ends, with the failure rule of Detail::CloseScope; after
/// Dismiss it runs nothing (an undo that only a failure needs dismisses itself on success).
/// Not copyable; the thread of the scope.
template <class F> class TClosingScope
{
public:
    explicit TClosingScope(F close) : FClose(std::move(close)), FExceptions(std::uncaught_exceptions()) {}
    ~TClosingScope() noexcept(false)
    {
        if (!FDismissed)
            Detail::CloseScope(FExceptions, FClose);
    }
    TClosingScope(const TClosingScope &) = delete;
    TClosingScope &operator=(const TClosingScope &) = delete;

    void Dismiss() { FDismissed = true; }

private:
    F FClose;
    int FExceptions = 0;
    bool FDismissed = false;
};

/// BeginUpdate on target now, EndUpdate when the scope ends (same failure rule). target outlives
/// the scope.
template <class T> class TUpdateScope
{
public:
    explicit TUpdateScope(T &target) : FTarget(target), FExceptions(std::uncaught_exceptions())
    {
        FTarget.BeginUpdate();
    }
    ~TUpdateScope() noexcept(false)
    {
        auto end = [this] { FTarget.EndUpdate(); };
        Detail::CloseScope(FExceptions, end);
    }
    TUpdateScope(const TUpdateScope &) = delete;
    TUpdateScope &operator=(const TUpdateScope &) = delete;

private:
    T &FTarget;
    int FExceptions = 0;
};

} // namespace Tallowin
