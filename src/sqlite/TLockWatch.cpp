#include "sqlite/TLockWatch.h"

#include <QDateTime>

namespace Tallowin {

namespace {

// Days between the platform's day 0 (1899-12-30) and the Unix epoch.
constexpr double UnixEpochDayCount = 25569.0;

double NowAsDayCount()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Local wall-clock time: shift by the current offset from UTC.
    const qint64 localMs = now.toMSecsSinceEpoch() + static_cast<qint64>(now.offsetFromUtc()) * 1000;
    return UnixEpochDayCount + static_cast<double>(localMs) / 86400000.0;
}

} // namespace

qint32 TLockWatch::Hold(const QString &owner, const QString &what)
{
    QMutexLocker locker(&FLock);
    const qint32 token = ++FNextToken;
    FHolds.push_back(TLockHold{token, owner, what, NowAsDayCount()});
    return token;
}

void TLockWatch::Release(qint32 token)
{
    QMutexLocker locker(&FLock);
    for (auto it = FHolds.rbegin(); it != FHolds.rend(); ++it) {
        if (it->Token == token) {
            FHolds.erase(std::next(it).base());
            return;
        }
    }
}

std::vector<TLockHold> TLockWatch::Snapshot() const
{
    QMutexLocker locker(&FLock);
    return FHolds;
}

TLockWatch &LockWatch()
{
    // A function-local static: created once, thread-safe, on first use.
    static TLockWatch instance;
    return instance;
}

} // namespace Tallowin
