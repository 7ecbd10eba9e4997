// Since when each holder of a database lock (an open statement mid-execution, a registered lock
// hold) has been seen holding, across the refreshes of the open statements window.
#pragma once

#include <QHash>
#include <QString>

namespace Tallowin {

/// Remembers the start of holding per key from one refresh to the next. A holder keeps its start
/// only while every refresh sees it holding: a refresh in which it does not hold (or is gone)
/// drops it, and it starts again from the next refresh that sees it holding. Times are day counts
/// (days since 1899-12-30, as TLockHold::Since). A plain object owned by its window; main thread.
class TStatementHoldTimes
{
public:
    /// The key of a statement: "%s|%p|%s" with the alias, the handle as hexadecimal and the SQL.
    static QString KeyFor(const QString &alias, const QString &sql, const void *statement);

    /// Starts a refresh: forgets what the current pass has seen.
    void BeginPass();
    /// 0 (nothing recorded) when not holding; otherwise the start kept from the last pass, or now
    /// when there is none, recorded for the current pass and returned.
    double StartOfHold(const QString &key, bool holding, double now);
    /// Ends a refresh: what this pass saw becomes what was seen.
    void EndPass();
    /// The keys seen holding in the last finished pass.
    int TrackedCount() const { return static_cast<int>(FSeen.size()); }

private:
    QHash<QString, double> FSeen; // start of holding per key of the last finished pass
    QHash<QString, double> FPass; // the same, being filled by the current pass
};

/// "%ds" for the seconds rounded to the nearest whole (a half to the even neighbour) when that
/// is above 0, else an empty text.
QString HeldSecondsText(double seconds);

/// The held text of a holder: the start is the given one when above 0, else StartOfHold (key,
/// busy, now); the seconds from it to now as HeldSecondsText, empty without a start.
QString HeldText(TStatementHoldTimes &times, const QString &key, bool busy, double now, double start = 0);

/// The current local date and time as a day count.
double NowAsDayCount();

} // namespace Tallowin
