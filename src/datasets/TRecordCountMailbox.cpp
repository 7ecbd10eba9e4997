/*
 * Lets a count's receiver leave before the result arrives: Detach drops it, raises the flag the
 * task polls, interrupts the engine and waits on a separate mutex for Finished.
 */
#include "datasets/TRecordCountMailbox.h"

#include "sqlite/TSQLite3Driver.h"

#include <chrono>

namespace Tallowin {

void TRecordCountMailbox::SetConnection(TSQLite3Driver *driver, sqlite3 *db)
{
    QMutexLocker locker(&FLock);
    FDriver = driver;
    FDB = db;
}

bool TRecordCountMailbox::Detach(int waitMs)
{
    {
        QMutexLocker locker(&FLock);
        FReceiver = nullptr;
        FAbandoned = true;
    }
    {
        // The thread clears the handle under this lock before it closes the connection, so the
        // interrupt never reaches a closed connection.
        QMutexLocker locker(&FLock);
        if (FDriver && FDB && FDriver->sqlite3_interrupt)
            FDriver->sqlite3_interrupt(FDB);
    }
    // FLock is released by now: the task takes it in Abandoned and SetConnection on its way to
    // Finished.
    return WaitFinished(waitMs);
}

bool TRecordCountMailbox::Abandoned() const
{
    QMutexLocker locker(&FLock);
    return FAbandoned;
}

void TRecordCountMailbox::Deliver(const QString &sql, int count)
{
    QMutexLocker locker(&FLock);
    // FLock is recursive, so CountArrived may call Detach on this thread.
    if (FReceiver)
        FReceiver->CountArrived(sql, count);
}

void TRecordCountMailbox::Finished()
{
    {
        std::lock_guard<std::mutex> locker(FFinishedLock);
        FFinished = true;
    }
    FFinishedSignal.notify_all();
}

bool TRecordCountMailbox::WaitFinished(int waitMs) const
{
    std::unique_lock<std::mutex> locker(FFinishedLock);
    // The flag covers a Finished that came before the wait.
    return FFinishedSignal.wait_for(locker, std::chrono::milliseconds(waitMs), [this] { return FFinished; });
}

} // namespace Tallowin
