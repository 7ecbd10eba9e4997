#include "sqlite/SQLiteConnectionCount.h"

#include <QHash>

#include <mutex>

namespace Tallowin {

namespace {

// Connections open on other threads (row counters, workers) count too, hence the lock.
std::mutex CountLock;
QHash<const TSQLite3Driver *, int> &Counts()
{
    static QHash<const TSQLite3Driver *, int> counts;
    return counts;
}

} // namespace

int OpenConnectionCount(const TSQLite3Driver &driver)
{
    std::lock_guard<std::mutex> lock(CountLock);
    return Counts().value(&driver);
}

void NoteConnectionOpened(const TSQLite3Driver &driver)
{
    std::lock_guard<std::mutex> lock(CountLock);
    ++Counts()[&driver];
}

void NoteConnectionClosed(const TSQLite3Driver &driver)
{
    std::lock_guard<std::mutex> lock(CountLock);
    auto it = Counts().find(&driver);
    if (it != Counts().end() && --it.value() <= 0)
        Counts().erase(it);
}

} // namespace Tallowin
