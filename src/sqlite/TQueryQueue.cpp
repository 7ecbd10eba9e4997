#include "sqlite/TQueryQueue.h"

#include "sqlite/TLockWatch.h"
#include "sqlite/TSQLite3Driver.h"

#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>

namespace Tallowin {

namespace {

// A statement that meets another connection's lock is stepped again this often, this many
// times, rather than waiting inside the engine: a stopping queue is never held up for long.
constexpr int BusyRetryDelayMs = 100;
constexpr int BusyRetryCount = 100;

} // namespace

// --- tasks ---

TBaseQueryTask::TBaseQueryTask(QString sql, TTerminateEvent onTerminate) : FSQL(std::move(sql))
{
    SetOnTerminate(std::move(onTerminate));
}

TQueryQueue *TBaseQueryTask::QueryQueue() const
{
    return dynamic_cast<TQueryQueue *>(Queue());
}

sqlite3 *TBaseQueryTask::QueueHandle() const
{
    const TQueryQueue *queue = QueryQueue();
    return queue != nullptr ? queue->Handle() : nullptr;
}

TSQLite3Driver *TBaseQueryTask::QueueDriver() const
{
    const TQueryQueue *queue = QueryQueue();
    return queue != nullptr ? queue->SQLite3Driver() : nullptr;
}

QString TBaseQueryTask::QueueFileName() const
{
    const TQueryQueue *queue = QueryQueue();
    return queue != nullptr ? QFileInfo(queue->DBFileName()).fileName() : QString();
}

TQueryTask::TQueryTask(QString sql, TTerminateEvent onTerminate)
    : TBaseQueryTask(std::move(sql), std::move(onTerminate))
{}

void TQueryTask::Execute()
{
    sqlite3 *handle = QueueHandle();
    if (handle == nullptr)
        return;
    const TQueryQueue *queue = QueryQueue();
    const TSQLite3Driver &driver = *queue->SQLite3Driver();
    const TLockHoldScope hold(QueueFileName(), SQL());

    // Compiling reads the schema, so a worker's first statement meets a writer's lock just as
    // stepping does; both are retried the same way, on one count.
    int retries = 0;
    const auto retryWhileBusy = [&retries, queue](int rc) {
        if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || retries >= BusyRetryCount || queue->IsTerminating())
            return false;
        QThread::msleep(BusyRetryDelayMs);
        ++retries;
        return true;
    };
    sqlite3_stmt *statement = nullptr;
    const void *tail = nullptr;
    int rc = driver.sqlite3_prepare16_v2(handle, SQL().utf16(), -1, &statement, &tail);
    while (statement == nullptr && retryWhileBusy(rc))
        rc = driver.sqlite3_prepare16_v2(handle, SQL().utf16(), -1, &statement, &tail);
    if (rc != SQLITE_OK || statement == nullptr) {
        if (statement != nullptr)
            driver.sqlite3_finalize(statement);
        return;
    }
    rc = driver.sqlite3_step(statement);
    while (retryWhileBusy(rc))
        rc = driver.sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        switch (driver.sqlite3_column_type(statement, 0)) {
        case SQLITE_INTEGER:
            FResult = QVariant(qint64(driver.sqlite3_column_int64(statement, 0)));
            break;
        case SQLITE_FLOAT:
            FResult = QVariant(driver.sqlite3_column_double(statement, 0));
            break;
        case SQLITE_TEXT: {
            const auto *text = static_cast<const char16_t *>(driver.sqlite3_column_text16(statement, 0));
            const int bytes = driver.sqlite3_column_bytes16(statement, 0);
            FResult = QVariant(text != nullptr ? QString(reinterpret_cast<const QChar *>(text), bytes / 2) : QString());
            break;
        }
        default:
            break;
        }
        driver.sqlite3_step(statement);
    }
    driver.sqlite3_finalize(statement);
}

// --- the worker ---

TQueryQueue::TQueryQueue(TSQLite3Driver *driver, QByteArray encryptionKey, QString dbFileName)
    : FDBFileName(std::move(dbFileName)), FEncryptionKey(std::move(encryptionKey)), FSQLite3Driver(driver)
{}

TQueryQueue::~TQueryQueue()
{
    // The thread must end (and close its connection) while this object's members still live.
    Terminate();
    Interrupt();
    wait();
    FEncryptionKey.fill('\0');
}

void TQueryQueue::Interrupt()
{
    std::lock_guard lock(FHandleLock);
    if (FDB != nullptr)
        FSQLite3Driver->sqlite3_interrupt(FDB);
}

void TQueryQueue::ExecuteStarting()
{
    TThreadQueue::ExecuteStarting();
    sqlite3 *db = nullptr;
    // The result is not examined: a worker without a connection still runs its tasks, each
    // finding that its statement does not compile.
    FSQLite3Driver->sqlite3_open_v2(FDBFileName.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX,
                                    nullptr);
    if (db != nullptr && !FEncryptionKey.isEmpty()) {
        const int length = static_cast<int>(FEncryptionKey.size());
        if (FSQLite3Driver->sqlite3_key != nullptr)
            FSQLite3Driver->sqlite3_key(db, FEncryptionKey.constData(), length);
        else if (FSQLite3Driver->sqlite3_key_v2 != nullptr)
            FSQLite3Driver->sqlite3_key_v2(db, "main", FEncryptionKey.constData(), length);
    }
    // A stop that comes before the statement steps finds nothing for sqlite3_interrupt to end;
    // the worker's own check ends the statement at its next progress call instead.
    if (db != nullptr && FSQLite3Driver->sqlite3_progress_handler != nullptr)
        FSQLite3Driver->sqlite3_progress_handler(db, ProgressCallsBetweenChecks, &TQueryQueue::StopRequested, this);
    std::lock_guard lock(FHandleLock);
    FDB = db;
}

int TQueryQueue::StopRequested(void *queue)
{
    return static_cast<const TQueryQueue *>(queue)->Terminated() ? 1 : 0;
}

void TQueryQueue::ExecuteEnding()
{
    sqlite3 *db = nullptr;
    {
        std::lock_guard lock(FHandleLock);
        db = FDB;
        FDB = nullptr;
    }
    if (db != nullptr)
        FSQLite3Driver->sqlite3_close(db);
    TThreadQueue::ExecuteEnding();
}

} // namespace Tallowin
