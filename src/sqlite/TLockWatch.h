// The process-wide registry of work that holds a database open for reading or writing right
// now: who holds it, what it does and since when, for the monitoring view.
#pragma once

#include <QMutex>
#include <QString>

#include <vector>

namespace Tallowin {

/// One registered hold. A plain value.
struct TLockHold
{
    /// Unique for the life of the process; the first hold gets 1.
    qint32 Token = 0;
    QString Owner;
    QString What;
    /// Local date and time as the platform's day count (days since 1899-12-30).
    double Since = 0;
};

/// The registry of current holds, in order of registration. One instance per process, reached
/// through LockWatch(); Hold, Release and Snapshot may be called from any thread, each under
/// the watch's own lock. Holds never expire: whoever registers one releases it.
class TLockWatch
{
public:
    TLockWatch() = default;
    TLockWatch(const TLockWatch &) = delete;
    TLockWatch &operator=(const TLockWatch &) = delete;

    /// Registers a hold and returns its token.
    qint32 Hold(const QString &owner, const QString &what);
    /// Removes the hold with that token (searching from the newest); an unknown token changes
    /// nothing.
    void Release(qint32 token);
    /// A copy of the current holds in registration order.
    std::vector<TLockHold> Snapshot() const;

private:
    mutable QMutex FLock;
    std::vector<TLockHold> FHolds; // guarded by FLock
    qint32 FNextToken = 0;         // guarded by FLock; the last token handed out
};

/// The process's lock watch, created on first use.
TLockWatch &LockWatch();

/// Registers a hold for the life of the scope.
class TLockHoldScope
{
public:
    TLockHoldScope(const QString &owner, const QString &what) : FToken(LockWatch().Hold(owner, what)) {}
    ~TLockHoldScope() { LockWatch().Release(FToken); }
    TLockHoldScope(const TLockHoldScope &) = delete;
    TLockHoldScope &operator=(const TLockHoldScope &) = delete;

private:
    qint32 FToken;
};

} // namespace Tallowin
