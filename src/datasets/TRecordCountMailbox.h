// The meeting point of a dataset and the task that counts its rows: lets the dataset
// abandon and interrupt the count and carries the result back on the main thread.
#pragma once

#include <QMutex>
#include <QString>

#include <condition_variable>
#include <mutex>

struct sqlite3;

namespace Tallowin {

class TSQLite3Driver;

/// What takes a delivered row count (the SQL dataset). Called on the main thread only.
class IRecordCountReceiver
{
public:
    virtual ~IRecordCountReceiver() = default;
    /// The count of sql; -1 when counting failed.
    virtual void CountArrived(const QString &sql, int count) = 0;
};

/// Shared (std::shared_ptr) by the dataset, the count task and the queued result closure; it
/// goes with the last of them. Every field is guarded by the mailbox's lock. Detach and Deliver
/// run on the main thread; SetConnection, Abandoned and Finished on the pool thread of the count.
class TRecordCountMailbox
{
public:
    explicit TRecordCountMailbox(IRecordCountReceiver *receiver) : FReceiver(receiver) {}
    TRecordCountMailbox(const TRecordCountMailbox &) = delete;
    TRecordCountMailbox &operator=(const TRecordCountMailbox &) = delete;

    /// The count connection while it is open (null, null once it closes).
    void SetConnection(TSQLite3Driver *driver, sqlite3 *db);
    /// The receiver no longer wants the result: later deliveries do nothing, a count still
    /// inside the engine is interrupted, and the caller waits up to waitMs (0: not at all) for the task to
    /// let go of the mailbox. True when the task finished in time.
    bool Detach(int waitMs = 5000);
    bool Abandoned() const;
    /// Hands the result to the receiver unless detached; the lock is held during the call.
    void Deliver(const QString &sql, int count);
    /// The task is done with the mailbox.
    void Finished();
    /// Waits up to waitMs for Finished; true when it came.
    bool WaitFinished(int waitMs) const;

private:
    mutable QRecursiveMutex FLock;
    IRecordCountReceiver *FReceiver = nullptr; // not owned; null once detached
    bool FAbandoned = false;
    TSQLite3Driver *FDriver = nullptr; // not owned
    sqlite3 *FDB = nullptr;            // the count task's connection, not owned
    mutable std::mutex FFinishedLock;
    mutable std::condition_variable FFinishedSignal;
    bool FFinished = false; // guarded by FFinishedLock
};

} // namespace Tallowin
