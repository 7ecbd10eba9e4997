// The background record counter of the schema tree: counts the rows of every table, view and
// virtual table of the open databases once each database has been quiet for a second, on
// background connections where they can see the data, and reports every count on the main thread.
#pragma once

#include "foundation/TQeltObjectList.h"
#include "sqlite/TQueryQueue.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Tallowin {

class IAsync;
class TDLSQLiteMetadata;
class TMetadataList;
class TSQLite3Driver;

/// One count (Sender: the counter; the database's alias; the object's name as the schema model
/// gives it; its rows).
using TRecordCountEvent =
    std::function<void(QObject *sender, const QString &aliasName, const QString &objectName, qint64 recordCount)>;

/// A database waiting to be counted and the time of its latest change notice.
struct TMetadataTask
{
    /// Not owned; cleared when the model goes.
    QPointer<TDLSQLiteMetadata> Metadata;
    /// Milliseconds of the counter's clock.
    qint64 LastModified = 0;
};

/// The databases waiting to be counted, in the order their first notice came (owning).
class TMetadataTasks
{
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TMetadataTask &Items(int index) const { return *FItems.at(static_cast<std::size_t>(index)); }
    /// The task of the model, searched from the last entry back; null when none.
    TMetadataTask *Find(const TDLSQLiteMetadata *metadata) const;
    TMetadataTask &Add(TDLSQLiteMetadata *metadata);
    void Delete(int index);
    /// Deletes every task of the model (scanning from the last entry back).
    void RemoveTasks(const TDLSQLiteMetadata *metadata);
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TMetadataTask>> FItems;
};

/// "select count(*) from " the object, each part of its name quoted only where needed. Its
/// result is the count, or Null when the statement failed, stayed busy or returned no row.
class TRecordCountTask : public TQueryTask
{
public:
    /// sqlObjectName: the name the statement counts (empty: objectName).
    TRecordCountTask(QString aliasName, QString objectName, TTerminateEvent onTerminate,
                     const QString &sqlObjectName = QString());

    const QString &AliasName() const { return FAliasName; }
    const QString &ObjectName() const { return FObjectName; }

    /// The statement that counts the object.
    static QString CountSQL(const QString &objectName);

private:
    QString FAliasName;
    QString FObjectName;
};

/// Debounces the change notices of the open databases and counts each database once it has been
/// quiet for more than a second: objects of "main" on the database's own query threads, objects
/// of an attached file on one query thread of that file, everything a background connection
/// cannot see (an open transaction, a schema without a file) synchronously on the connection.
/// Owned by the schema tree adapter; main thread only (the counts themselves run on the query
/// threads, whose results come back on the main thread).
///
/// Invariants:
/// 1. A database has at most one waiting task; it is counted only once enabled, and only at the
///    first tick more than QuietPeriodMs after its latest notice.
/// 2. There is one file queue per distinct attached file name (compared exactly) while any open
///    database attaches that file; the first tick after the last user detaches it stops it.
/// 3. Tasks handed to query threads report after disabling, and after their database closed,
///    but never after the counter is gone.
///
///     idle --notice--> waiting --quiet > 1 s at a tick--> counted (task removed)
///     waiting --notice--> waiting (time moved on)
///     waiting --database closed--> idle (task removed)
class TRecordCounter : public QObject
{
    Q_OBJECT
public:
    /// Milliseconds of a monotonic or wall clock.
    using TClock = std::function<qint64()>;

    static constexpr int TickIntervalMs = 100;
    static constexpr qint64 QuietPeriodMs = 1000;

    explicit TRecordCounter(QObject *parent = nullptr);
    /// Stops the ticks, drops the waiting databases and stops and waits for every file queue;
    /// counts still inside a queue are dropped unreported.
    ~TRecordCounter() override;

    bool Enabled() const { return FEnabled; }
    /// True schedules every open database; false only stops new counting.
    void SetEnabled(bool value);
    TMetadataList *MetadataList() const;
    /// Moves the three event bindings and the list observer to the new list and schedules every
    /// open database of it.
    void SetMetadataList(TMetadataList *value);
    void SetOnRecordCount(TRecordCountEvent value) { FOnRecordCount = std::move(value); }
    /// Replaces the clock the quiet period is measured with (tests).
    void SetClock(TClock clock) { FClock = std::move(clock); }

    /// The databases waiting to be counted.
    const TMetadataTasks &MetadataTasks() const { return FMetadataTasks; }
    /// The files that have a query queue, in creation order.
    QStringList FileQueueNames() const;

    /// Marks the database as changed now (nothing while disabled or without a connection).
    void ScheduleMetadata(TDLSQLiteMetadata *metadata);
    void ScheduleAll();
    /// Counts every quiet database, then stops the queues of files no longer attached. Runs every
    /// TickIntervalMs; never raises.
    void Tick();
    /// Counts every table, view and virtual table of the database (only while enabled).
    void CountMetadata(TDLSQLiteMetadata &metadata);

    // --- the list's events (bound by name) ---
    Q_INVOKABLE void MetadataChange(QObject *sender);
    Q_INVOKABLE void MetadataAfterRefresh(QObject *sender);
    /// sender: the connection that ran sql.
    Q_INVOKABLE void MetadataAfterExecute(QObject *sender, const QString &sql);

    /// Whether a statement of that text can change row counts.
    static bool CanChangeRecordCounts(const QString &sql);

private:
    void CountObject(TDLSQLiteMetadata &metadata, const QString &objectName, bool canUseFileQueue);
    TQueryQueue &GetFileQueue(TSQLite3Driver *driver, const QString &fileName, const QByteArray &key);
    void PruneFileQueues();
    void RecordCountTaskDone(TThreadTask &sender);
    void DoRecordCount(const QString &aliasName, const QString &objectName, qint64 recordCount);
    void MetadataListNotify(QObject *sender, QObject *item, TQeltCollectionNotification action);
    void BindList(TMetadataList &list);
    void UnbindList(TMetadataList &list);

    TRecordCountEvent FOnRecordCount;
    // Not owned.
    QPointer<TMetadataList> FMetadataList;
    bool FEnabled = false;
    TClock FClock;
    TMetadataTasks FMetadataTasks;
    // One queue per attached file (owned), in creation order.
    std::vector<std::pair<QString, std::unique_ptr<TQueryQueue>>> FFileQueues;
    // Runs the tick; released first on destruction.
    std::shared_ptr<IAsync> FAsync;
};

} // namespace Tallowin
