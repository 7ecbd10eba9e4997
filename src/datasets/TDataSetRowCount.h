// The counting of an SQL dataset's rows: at once on the dataset's own connection, or in the
// background as a task of the process's task pool on a connection of its own, the result coming
// back through a mailbox.
#pragma once

#include "datasets/TRecordCountMailbox.h"

#include <QString>

#include <memory>

namespace Tallowin {

class TDLSQLiteDatabase;
class TParams;

/// A member of its dataset, used on the main thread. At most one background count runs at a
/// time; its result goes to the receiver (the dataset) unless the count was stopped meanwhile.
class TDataSetRowCount
{
public:
    explicit TDataSetRowCount(IRecordCountReceiver &receiver) : FReceiver(receiver) {}
    ~TDataSetRowCount() { Stop(); }
    TDataSetRowCount(const TDataSetRowCount &) = delete;
    TDataSetRowCount &operator=(const TDataSetRowCount &) = delete;

    /// Whether the rows of sql are being counted in the background.
    bool Running(const QString &sql) const { return FMailbox && FSQL == sql; }
    /// Whether a delivered count is the one of the latest background count.
    bool IsLatest(const QString &sql) const { return !FSQL.isEmpty() && sql == FSQL; }

    /// Starts counting sql in the background (stopping a count under way). False, and nothing
    /// started, when the rows must be counted at once: the database lives in memory or the
    /// statement has parameter values (the count task knows none).
    bool Start(TDLSQLiteDatabase &db, const QString &sql, const TParams *params);
    /// Abandons the count under way: its statement is interrupted, its result dropped, and the
    /// caller waits (at most five seconds; an interrupted count ends within milliseconds) until
    /// the task has closed its connection, so that the connection's driver and library may go
    /// as soon as this returns.
    void Stop();

    /// Counts the rows of sql at once on the connection, binding params when there are any.
    /// -1 when the engine gives no count that fits an int.
    static int CountNow(TDLSQLiteDatabase &db, const QString &sql, const TParams *params);

private:
    static int CountWithParams(TDLSQLiteDatabase &db, const QString &sql, const TParams &params);

    IRecordCountReceiver &FReceiver;
    std::shared_ptr<TRecordCountMailbox> FMailbox; // shared with the count task
    QString FSQL;                                  // the statement of the latest background count
};

} // namespace Tallowin
