// The load state of an SQL dataset: whether a window is being read, how deep the load brackets
// nest, whether the user cancelled (and the short lock-out after a cancel), and whether the pager
// waits to be freed once no load runs. Entered and left only through its scope objects.
#pragma once

#include <QtGlobal>

#include <functional>

namespace Tallowin {

/// A member of its dataset, main thread only.
///
/// Invariants:
///  1. Loading() is true exactly while a reading scope or a bracket is open.
///  2. Cancelled() is cleared when the outermost bracket opens, never in between.
///  3. OnScopeEnd runs after every scope has left (Loading() already updated); its argument is
///     true when that scope was the outermost bracket. The handlers run from the scopes'
///     destructors: what they raise leaves the scope on a normal exit, but must not come while a
///     failure unwinds, so handlers of the dataset's OnLoadEnd should not raise.
class TDataSetLoadState
{
public:
    /// The outermost bracket opened.
    std::function<void()> OnLoadBegin;
    /// A reading scope or a bracket closed; loadEnded when it was the outermost bracket.
    std::function<void(bool loadEnded)> OnScopeEnd;

    /// A window is being read into the store (LoadRecords, or the jump of SetRecNo).
    bool Reading() const { return FReading; }
    /// A read or a bracket (a load, a count, a jump) is under way.
    bool Loading() const { return FDepth > 0 || FReading; }
    /// A bracket is open.
    bool InBracket() const { return FDepth > 0; }

    bool Cancelled() const { return FCancelled; }
    /// The user cancelled: loads are refused for a moment (CancelLockOutMs).
    void NoteCancelled();
    /// Marks the load cancelled without a lock-out (a connection's own handler stopped it).
    void SetCancelled() { FCancelled = true; }
    /// Within the lock-out after a cancel.
    bool InCancelLockOut() const;
    /// Ends the lock-out (a new order or filter is a new request).
    void EndCancelLockOut() { FCancelledTick = 0; }

    /// The pager is to be freed as soon as no load runs.
    bool PagerDoomed() const { return FPagerDoomed; }
    void SetPagerDoomed(bool value) { FPagerDoomed = value; }

    static constexpr qint64 CancelLockOutMs = 500;

    /// While a window is read; reading is not re-entrant (check Reading() first).
    class TReading
    {
    public:
        explicit TReading(TDataSetLoadState &state);
        ~TReading() noexcept(false) { End(); }
        TReading(const TReading &) = delete;
        TReading &operator=(const TReading &) = delete;
        /// Ends reading early (before a close that must see no read under way).
        void End();

    private:
        TDataSetLoadState *FState;
    };

    /// One level of the load bracket (OnLoadBegin at the outermost).
    class TBracket
    {
    public:
        explicit TBracket(TDataSetLoadState &state);
        ~TBracket() noexcept(false);
        TBracket(const TBracket &) = delete;
        TBracket &operator=(const TBracket &) = delete;

    private:
        TDataSetLoadState &FState;
    };

    /// Milliseconds of a monotonic clock, never 0.
    static qint64 TickCount();

private:
    void ScopeEnded(bool loadEnded);

    bool FReading = false;
    int FDepth = 0;
    bool FCancelled = false;
    qint64 FCancelledTick = 0; // 0: no lock-out
    bool FPagerDoomed = false;
};

} // namespace Tallowin
