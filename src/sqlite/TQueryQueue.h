// The background query queue of a database: worker threads, each with its own read-only
// connection to the database file, that run small scalar queries (the schema tree's row
// counts) without blocking the window.
#pragma once

#include "foundation/TThreadQueue.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <mutex>

struct sqlite3;

namespace Tallowin {

class TSQLite3Driver;
class TQueryQueue;

/// A statement for a TQueryQueue worker. OnTerminate fires on the main thread once it has run;
/// the queue owns it from AddTask until then.
class TBaseQueryTask : public TThreadTask
{
public:
    explicit TBaseQueryTask(QString sql, TTerminateEvent onTerminate = {});

    const QString &SQL() const { return FSQL; }

    /// The running worker's connection; null when the task runs on no TQueryQueue or the
    /// worker has none. Worker thread only.
    sqlite3 *QueueHandle() const;
    /// The worker's driver; null when the task runs on no TQueryQueue.
    TSQLite3Driver *QueueDriver() const;
    /// The worker's database file without folders; empty when the task runs on no TQueryQueue.
    QString QueueFileName() const;

protected:
    TQueryQueue *QueryQueue() const;

private:
    QString FSQL;
};

/// A scalar query: Result is the first column of the first row by its storage class (64-bit
/// integer, double, text); NULL, a blob, no row or any failure leave it Null. Execute never
/// raises on the worker.
class TQueryTask : public TBaseQueryTask
{
public:
    explicit TQueryTask(QString sql, TTerminateEvent onTerminate = {});

    /// Read it in OnTerminate (main thread) once the task has run.
    const QVariant &Result() const { return FResult; }

    void Execute() override;

private:
    QVariant FResult;
};

/// One worker: a thread with its own read-only (serialized) engine connection to the file,
/// opened when the thread starts and closed on it when it ends. Created not started; owned by
/// the connection's pool; used on the main thread apart from its run.
///
/// Invariants:
/// 1. FDB is set and cleared only on the worker thread, under FHandleLock.
/// 2. Interrupt reaches the engine only while FDB is open (it takes FHandleLock).
/// 3. Once Terminate was called, a statement of the worker ends at its next progress call, also
///    one that had not begun to step when Interrupt came.
///
///     created --start--> opening --> running tasks --Terminate--> closing --> finished
class TQueryQueue : public TThreadQueue
{
public:
    /// encryptionKey: the key of main, empty when none.
    TQueryQueue(TSQLite3Driver *driver, QByteArray encryptionKey, QString dbFileName);
    ~TQueryQueue() override;

    /// Whether the worker has been told to stop; the busy retry gives up then.
    bool IsTerminating() const { return Terminated(); }
    const QString &DBFileName() const { return FDBFileName; }
    TSQLite3Driver *SQLite3Driver() const { return FSQLite3Driver; }
    /// The worker's connection; worker thread only.
    sqlite3 *Handle() const { return FDB; }

    /// Stops the statement the worker runs now (sqlite3_interrupt). Any thread.
    void Interrupt();

protected:
    void ExecuteStarting() override;
    void ExecuteEnding() override;

private:
    // How many engine steps run between two looks at the stop request.
    static constexpr int ProgressCallsBetweenChecks = 1000;
    // The worker connection's progress handler: non-zero ends the running statement.
    static int StopRequested(void *queue);

    QString FDBFileName;
    QByteArray FEncryptionKey;
    sqlite3 *FDB = nullptr;
    // Not owned: the process driver outlives every connection and its workers.
    TSQLite3Driver *FSQLite3Driver = nullptr;
    std::mutex FHandleLock;
};

} // namespace Tallowin
