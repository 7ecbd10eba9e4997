/*
 * Counts the rows of tables and views in the open databases once their changes have settled.
 * Events of the database list leave a time-stamped task per database, and a timer tick counts
 * those that have been quiet long enough. A count runs as a background task of the connection, on
 * a queue kept for an attached file, or at once on the connection itself. All three ways end in
 * DoRecordCount, which calls the listener. The counter owns the tasks and the file queues, and its
 * destructor stops the timer before it frees them.
 */
#include "browsing/TRecordCounter.h"

#include "foundation/IAsync.h"
#include "foundation/SwallowFailure.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataList.h"
#include "schema/TSQLiteViewInfo.h"
#include "sql/SQLQuoting.h"
#include "sql/TSQLiteParser.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TDLSQLiteDatabaseExt.h"
#include "ui/TActionBinding.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace Tallowin {

namespace {

// The list's events and the counter's methods they are bound to.
struct TListEventBinding
{
    const char *Event;
    const char *Method;
};

// BindList and UnbindList both walk this table, so an entry added here is also removed again. The
// methods are bound by name as text: renaming one needs the same change here.
constexpr TListEventBinding ListEventBindings[] = {
    {"AfterRefresh", "MetadataAfterRefresh"},
    {"AfterExecute", "MetadataAfterExecute"},
    {"OnChange", "MetadataChange"},
};

// The file of a schema in the connection's name=file list; empty when the schema has none or the
// file does not exist (an in-memory or temporary schema).
QString AttachedFileName(const TDLSQLiteDatabase &database, const QString &schema)
{
    for (const QString &line : database.GetDatabases()) {
        const qsizetype at = line.indexOf(QLatin1Char('='));
        if (at < 0 || line.left(at).compare(schema, Qt::CaseInsensitive) != 0)
            continue;
        const QString fileName = line.mid(at + 1);
        // Cut at the first '=' only, so a file name that contains one stays whole:
        // "aux=/data/a=b.db" gives "/data/a=b.db".
        return !fileName.isEmpty() && QFileInfo(fileName).isFile() ? fileName : QString();
    }
    return {};
}

} // namespace

// --- TMetadataTasks ------------------------------------------------------------------------------

TMetadataTask *TMetadataTasks::Find(const TDLSQLiteMetadata *metadata) const
{
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) {
        if ((*it)->Metadata == metadata)
            return it->get();
    }
    return nullptr;
}

// Does not look for an existing task; ScheduleMetadata calls Find first to keep one per database.
// Each task is allocated on its own, so its address stays valid while the list grows, which Tick
// relies on.
TMetadataTask &TMetadataTasks::Add(TDLSQLiteMetadata *metadata)
{
    auto task = std::make_unique<TMetadataTask>();
    task->Metadata = metadata;
    FItems.push_back(std::move(task));
    return *FItems.back();
}

// The index must be in range, as erase does not check it.
void TMetadataTasks::Delete(int index)
{
    FItems.erase(FItems.begin() + index);
}

void TMetadataTasks::RemoveTasks(const TDLSQLiteMetadata *metadata)
{
    // Runs backwards because Delete moves the later items down by one; going forwards would skip
    // the item after each deleted one.
    for (int i = Count() - 1; i >= 0; --i) {
        if (FItems[static_cast<std::size_t>(i)]->Metadata == metadata)
            Delete(i);
    }
}

// --- TRecordCountTask ----------------------------------------------------------------------------

TRecordCountTask::TRecordCountTask(QString aliasName, QString objectName, TTerminateEvent onTerminate,
                                   const QString &sqlObjectName)
    : TQueryTask(CountSQL(sqlObjectName.isEmpty() ? objectName : sqlObjectName), std::move(onTerminate)),
      FAliasName(std::move(aliasName)), FObjectName(std::move(objectName))
{}

// The constructor calls this while building its base class, before objectName is moved into its
// own member, so the name is still intact here.
QString TRecordCountTask::CountSQL(const QString &objectName)
{
    return QStringLiteral("select count(*) from ") + QuoteQualifiedNameIfNeeded(objectName);
}

// --- TRecordCounter ------------------------------------------------------------------------------

TRecordCounter::TRecordCounter(QObject *parent)
    : QObject(parent), FClock([]() { return QDateTime::currentMSecsSinceEpoch(); })
{
    FAsync = CreateAsync(this);
    FAsync->DoEvery(StoreBoolFunc([this]() {
                        Tick();
                        return true;
                    }),
                    TickIntervalMs);
}

TRecordCounter::~TRecordCounter()
{
    // The timer callback holds a bare pointer to this counter, so no tick may come once the
    // members below start to go.
    FAsync->SetActive(false);
    FAsync.reset();
    if (FMetadataList)
        UnbindList(*FMetadataList);
    FMetadataTasks.Clear();
    // A queue's destructor frees the tasks still waiting in it, unreported.
    for (auto &[fileName, queue] : FFileQueues) {
        // The thread must have ended before its queue object is destroyed, so this waits for each
        // queue in turn.
        queue->Terminate();
        queue->wait();
    }
    FFileQueues.clear();
}

void TRecordCounter::SetEnabled(bool value)
{
    if (FEnabled == value)
        return;
    FEnabled = value;
    // Switching off leaves the waiting tasks in place; CountMetadata then returns at once for them
    // and Tick drops them. Switching on therefore schedules every database afresh.
    if (FEnabled)
        ScheduleAll();
}

TMetadataList *TRecordCounter::MetadataList() const
{
    return FMetadataList;
}

void TRecordCounter::SetMetadataList(TMetadataList *value)
{
    if (FMetadataList == value)
        return;
    // The old list is released before the new one is bound, so events of a replaced list no longer
    // reach this counter.
    if (FMetadataList)
        UnbindList(*FMetadataList);
    FMetadataList = value;
    if (!FMetadataList)
        return;
    BindList(*FMetadataList);
    ScheduleAll();
}

void TRecordCounter::BindList(TMetadataList &list)
{
    for (const TListEventBinding &binding : ListEventBindings)
        ActionBinder().Add(&list, QString::fromLatin1(binding.Event), this, QString::fromLatin1(binding.Method));
    list.AddObserver(this, &TRecordCounter::MetadataListNotify);
}

void TRecordCounter::UnbindList(TMetadataList &list)
{
    for (const TListEventBinding &binding : ListEventBindings)
        ActionBinder().Remove(&list, QString::fromLatin1(binding.Event), this, QString::fromLatin1(binding.Method));
    list.RemoveObserver(this, &TRecordCounter::MetadataListNotify);
}

QStringList TRecordCounter::FileQueueNames() const
{
    QStringList names;
    for (const auto &[fileName, queue] : FFileQueues)
        names.append(fileName);
    return names;
}

void TRecordCounter::ScheduleMetadata(TDLSQLiteMetadata *metadata)
{
    if (!FEnabled || !metadata || !metadata->Database())
        return;
    TMetadataTask *task = FMetadataTasks.Find(metadata);
    if (!task)
        task = &FMetadataTasks.Add(metadata);
    // Each new change restarts the wait: changes at 1000 and 1400 ms leave one task stamped 1400,
    // and the count waits for more than QuietPeriodMs from then. A burst of edits thus costs one
    // count.
    task->LastModified = FClock();
}

void TRecordCounter::ScheduleAll()
{
    if (!FMetadataList)
        return;
    for (int i = 0; i < FMetadataList->Count(); ++i)
        ScheduleMetadata(FMetadataList->Items(i));
}

void TRecordCounter::MetadataChange(QObject *sender)
{
    ScheduleMetadata(qobject_cast<TDLSQLiteMetadata *>(sender));
}

void TRecordCounter::MetadataAfterRefresh(QObject *sender)
{
    ScheduleMetadata(qobject_cast<TDLSQLiteMetadata *>(sender));
}

bool TRecordCounter::CanChangeRecordCounts(const QString &sql)
{
    // Stays scUnknown when the parser raises an exception, and scUnknown counts as a possible
    // change: a needless count is preferred to a stale number.
    TSQLCommand command = TSQLCommand::scUnknown;
    RunSwallowingFailure([&]() { command = TSQLiteParser::GetParser(sql)->GetMainSQLCommand(); });
    switch (command) {
    case TSQLCommand::scUnknown:
    case TSQLCommand::scAnalyze:
    case TSQLCommand::scCommit:
    case TSQLCommand::scDelete:
    case TSQLCommand::scEnd:
    case TSQLCommand::scExplain:
    case TSQLCommand::scInsert:
    case TSQLCommand::scRelease:
    case TSQLCommand::scRollback:
    case TSQLCommand::scUpdate:
    case TSQLCommand::scWith:
        return true;
    default:
        // Schema changes reach the counter through the refresh.
        return false;
    }
}

void TRecordCounter::MetadataAfterExecute(QObject *sender, const QString &sql)
{
    auto *connection = qobject_cast<TDLSQLiteDatabase *>(sender);
    if (!connection || !FMetadataList || !CanChangeRecordCounts(sql))
        return;
    // The event comes from the connection, while tasks are kept per metadata object, so the alias
    // leads from one to the other. ScheduleMetadata ignores a null result.
    ScheduleMetadata(FMetadataList->FindAlias(connection->AliasName()));
}

void TRecordCounter::MetadataListNotify(QObject *, QObject *item, TQeltCollectionNotification action)
{
    // A database that leaves the list loses its waiting tasks, so that a later tick does not count
    // it.
    if (action != TQeltCollectionNotification::qnRemoved && action != TQeltCollectionNotification::qnExtracted)
        return;
    if (auto *metadata = qobject_cast<TDLSQLiteMetadata *>(item))
        FMetadataTasks.RemoveTasks(metadata);
}

void TRecordCounter::Tick()
{
    // An exception that gets this far ends only the current tick, and the remaining tasks wait for
    // the next one.
    RunSwallowingFailure([this]() {
        const qint64 now = FClock();
        for (int i = FMetadataTasks.Count() - 1; i >= 0; --i) {
            // A count can remove other tasks too. With three tasks and i = 2, losing one other
            // task and then its own leaves one, so i = 1 is past the end and is skipped.
            if (i >= FMetadataTasks.Count())
                continue;
            TMetadataTask *task = &FMetadataTasks.Items(i);
            if (now - task->LastModified <= QuietPeriodMs)
                continue;
            if (TDLSQLiteMetadata *metadata = task->Metadata)
                CountMetadata(*metadata);
            // A synchronous count may have reached the list; the task is looked up again.
            for (int j = FMetadataTasks.Count() - 1; j >= 0; --j) {
                // Compares addresses only and never reads through task, which may already have
                // been freed during the count.
                if (&FMetadataTasks.Items(j) == task) {
                    FMetadataTasks.Delete(j);
                    break;
                }
            }
        }
        PruneFileQueues();
    });
}

void TRecordCounter::CountMetadata(TDLSQLiteMetadata &metadata)
{
    if (!FEnabled || !metadata.Database())
        return;
    // Counting may destroy the metadata object, so the guard is checked before each name and
    // before each further list.
    const QPointer<TDLSQLiteMetadata> guard(&metadata);
    const auto countAll = [&](const TQeltObjectListBase &list, bool canUseFileQueue) {
        // The names are copied first because a count may change the list it would otherwise be
        // walking.
        QStringList names;
        for (int i = 0; i < list.Count(); ++i) {
            if (auto *item = qobject_cast<TMetadataBaseItem *>(list.Items(i)))
                names.append(item->Name());
        }
        for (const QString &name : names) {
            if (!guard || !guard->Database())
                return;
            // Each object has its own boundary, so one that cannot be counted, such as a broken
            // view, does not stop the others.
            RunSwallowingFailure([&]() { CountObject(*guard, name, canUseFileQueue); });
        }
    };
    countAll(*metadata.Tables(), true);
    if (guard)
        countAll(*metadata.Views(), false);
    if (guard)
        countAll(*metadata.VirtualTables(), true);
}

void TRecordCounter::CountObject(TDLSQLiteMetadata &metadata, const QString &objectName, bool canUseFileQueue)
{
    // The caller must have checked that the database is not null.
    TDLSQLiteDatabase &database = *metadata.Database();
    const TObjectName name = SplitObjectName(objectName);
    const QString aliasName = metadata.AliasName();
    // The destructor does not stop the connection's own tasks, so one may finish after the counter
    // is gone; the guarded pointer then drops its result.
    const QPointer<TRecordCounter> self(this);
    const auto done = [self](TThreadTask &sender) {
        if (self)
            self->RecordCountTaskDone(sender);
    };
    // A background connection would not see the rows of an open transaction.
    if (!database.GetInTransaction()) {
        if (name.Schema.isEmpty() || name.Schema.compare(u"main", Qt::CaseInsensitive) == 0) {
            // Without query threads (a database without a file) the task comes back: such a
            // database is counted only inside a transaction.
            if (auto *extended = qobject_cast<TDLSQLiteDatabaseExt *>(&database))
                (void)extended->RunAsyncTask(std::make_unique<TRecordCountTask>(aliasName, objectName, done));
            return;
        }
        if (canUseFileQueue) {
            // Views come with canUseFileQueue false, so a view outside the main schema falls
            // through to the direct count below.
            const QString fileName = AttachedFileName(database, name.Schema);
            if (!fileName.isEmpty()) {
                // The queue's connection has that file as its main database.
                TQueryQueue &queue =
                    GetFileQueue(database.SQLite3Driver(), fileName, database.GetEncryptionKeys(name.Schema));
                // For "aux.t" the queue runs "select count(*) from t", since the alias aux is
                // unknown on its connection, but the result is still reported as "aux.t".
                queue.AddTask(std::make_unique<TRecordCountTask>(aliasName, objectName, done,
                                                                 QuoteIdentifierIfNeeded(name.Name)));
                return;
            }
        }
    }
    // Reached inside a transaction, for a schema without a file, and for views outside main. It
    // blocks the calling thread until the count is done.
    const qint64 count =
        database.GetRecordCount(QStringLiteral("select * from ") + QuoteQualifiedNameIfNeeded(objectName));
    DoRecordCount(aliasName, objectName, count);
}

TQueryQueue &TRecordCounter::GetFileQueue(TSQLite3Driver *driver, const QString &fileName, const QByteArray &key)
{
    // One queue serves each file name, shared by all databases that attach it. The driver and key
    // are used only when the queue is created.
    const auto found = std::find_if(FFileQueues.begin(), FFileQueues.end(),
                                    [&fileName](const auto &entry) { return entry.first == fileName; });
    if (found != FFileQueues.end())
        return *found->second;
    auto queue = std::make_unique<TQueryQueue>(driver, key, fileName);
    queue->start();
    FFileQueues.emplace_back(fileName, std::move(queue));
    return *FFileQueues.back().second;
}

void TRecordCounter::PruneFileQueues()
{
    // Without a list nothing tells which files are still attached, so the queues stay until the
    // destructor or a later list.
    if (!FMetadataList)
        return;
    QSet<QString> attached;
    for (int i = 0; i < FMetadataList->Count(); ++i) {
        const TDLSQLiteDatabase *database = FMetadataList->Items(i)->Database();
        if (!database)
            continue;
        for (const QString &line : database->GetDatabases()) {
            // The main file of each connection gets into the set as well, which does no harm: it
            // only keeps a queue of that name alive.
            const QString fileName = line.mid(line.indexOf(QLatin1Char('=')) + 1);
            if (!fileName.isEmpty())
                attached.insert(fileName);
        }
    }
    for (auto it = FFileQueues.end(); it != FFileQueues.begin();) {
        --it;
        if (attached.contains(it->first))
            continue;
        // Moved out before the erase, so that the thread can be ended while its object still
        // exists. Erase returns the next entry, and the decrement at the top of the loop then
        // reaches the previous one.
        std::unique_ptr<TQueryQueue> queue = std::move(it->second);
        it = FFileQueues.erase(it);
        queue->Terminate();
        queue->wait();
    }
}

void TRecordCounter::RecordCountTaskDone(TThreadTask &sender)
{
    // The cast holds because CountObject hands this callback only to TRecordCountTask objects.
    auto &task = static_cast<TRecordCountTask &>(sender);
    // A null result would convert to 0 and show a table as empty, so it is dropped and no count is
    // reported.
    if (task.Result().isNull())
        return;
    DoRecordCount(task.AliasName(), task.ObjectName(), task.Result().toLongLong());
}

void TRecordCounter::DoRecordCount(const QString &aliasName, const QString &objectName, qint64 recordCount)
{
    if (FOnRecordCount)
        FOnRecordCount(this, aliasName, objectName, recordCount);
}

} // namespace Tallowin
