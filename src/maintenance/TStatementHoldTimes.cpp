/*
 * Measures how long each holder has kept a lock across refreshes, using two tables: StartOfHold
 * looks a key up in FSeen and records it in FPass, and EndPass swaps them, so a key not recorded
 * during a pass loses its start. Each refresh therefore has to run BeginPass, its HeldText or
 * StartOfHold calls, then EndPass.
 */
#include "maintenance/TStatementHoldTimes.h"

#include <QDateTime>

#include <cmath>
#include <utility>

namespace Tallowin {

namespace {

// Days between the platform's day 0 (1899-12-30) and the Unix epoch.
constexpr double UnixEpochDayCount = 25569.0;
constexpr double SecondsPerDay = 86400.0;

} // namespace

QString TStatementHoldTimes::KeyFor(const QString &alias, const QString &sql, const void *statement)
{
    const QString handle =
        QStringLiteral("%1").arg(reinterpret_cast<quintptr>(statement), int(sizeof(void *) * 2), 16, QLatin1Char('0'));
    return alias + QLatin1Char('|') + handle.toUpper() + QLatin1Char('|') + sql;
}

void TStatementHoldTimes::BeginPass()
{
    FPass.clear();
}

double TStatementHoldTimes::StartOfHold(const QString &key, bool holding, double now)
{
    if (!holding)
        return 0;
    const double start = FSeen.value(key, now);
    FPass.insert(key, start);
    return start;
}

void TStatementHoldTimes::EndPass()
{
    std::swap(FSeen, FPass);
    FPass.clear();
}

QString HeldSecondsText(double seconds)
{
    const double whole = std::nearbyint(seconds);
    return whole > 0 ? QStringLiteral("%1s").arg(static_cast<qint64>(whole)) : QString();
}

QString HeldText(TStatementHoldTimes &times, const QString &key, bool busy, double now, double start)
{
    if (start <= 0)
        start = times.StartOfHold(key, busy, now);
    if (start <= 0)
        return QString();
    // Both times are day counts, so the difference is scaled to seconds: a hold begun 0.00005 days
    // ago is 4.32 seconds old and reads "4s".
    return HeldSecondsText((now - start) * SecondsPerDay);
}

double NowAsDayCount()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Local wall-clock time, as the lock watch stamps its holds.
    const qint64 localMs = now.toMSecsSinceEpoch() + static_cast<qint64>(now.offsetFromUtc()) * 1000;
    return UnixEpochDayCount + static_cast<double>(localMs) / (SecondsPerDay * 1000.0);
}

} // namespace Tallowin
