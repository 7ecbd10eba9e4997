// The background row count of an SQL dataset: a task of the process's task pool with a read-only
// connection of its own to the same database file (the other databases attached by name)
// running "select count(*)".
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace Tallowin {

class TRecordCountMailbox;
class TSQLite3Driver;

/// What a count task is given: the connection's driver (not owned; the task keeps an extra
/// load of its library file), the main file, the statement and the name=file pairs of the
/// connection's databases. A plain value.
struct TRecordCountRequest
{
    TSQLite3Driver *Driver = nullptr;
    QString FileName;
    QString SQL;
    QStringList Databases;
};

/// Starts counting as a task of the process-wide task pool (TQeltTaskPool). The result (-1 on
/// any failure) is queued to the main thread and handed to the mailbox's Deliver, unless the
/// mailbox was abandoned meanwhile; Finished is signalled in every case, after the connection
/// closed. An abandoned count is interrupted inside the engine; the mailbox's Detach waits for it.
class TRecordCountThread
{
public:
    TRecordCountThread() = delete;

    static void Start(std::shared_ptr<TRecordCountMailbox> mailbox, TRecordCountRequest request);

    /// The counting itself, on the calling thread: open read-only, attach, count. -1 on any
    /// failure (no open function, opening, attaching, preparing, stepping, a count beyond 32 bits).
    static int Count(TRecordCountMailbox &mailbox, const TRecordCountRequest &request);
};

} // namespace Tallowin
