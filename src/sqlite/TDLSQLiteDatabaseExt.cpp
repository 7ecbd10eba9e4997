/*
 * Adds background workers, an extension record and file watches to the base connection by
 * overriding its connect, execute and disconnect steps. Opening an existing file starts the
 * workers; once the base has connected, the driver's auto-extensions are recorded and the watches
 * built. After a statement has run, its main command decides whether the watches are rebuilt or
 * the text is searched for loaded extensions. File notifications end in one delayed
 * CheckForChanges call on this connection. Teardown drops the watches and stops the workers before
 * the base disconnects.
 */
#include "sqlite/TDLSQLiteDatabaseExt.h"

#include "foundation/IAsync.h"
#include "foundation/TQeltFileNotification.h"
#include "foundation/TThreadQueue.h"
#include "sql/ISQLiteExtensionCollector.h"
#include "sql/TSQLiteParser.h"
#include "sqlite/ESQLiteException.h"
#include "sqlite/TQueryQueue.h"
#include "sqlite/TSQLStatementInfo.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TSQLite3DriverHackExtensions.h"
#include "values/TDLTypeMappingsExt.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace Tallowin {

namespace {

constexpr int WorkerCount = 4;
// A burst of writes by another program becomes one change check this long after it began.
constexpr std::uint32_t ChangeCheckDelayMs = 250;

// Hands the extensions a statement analysis finds to the connection's record.
class TExtensionRecorder : public ISQLiteExtensionCollector
{
public:
    explicit TExtensionRecorder(TDLSQLiteDatabaseExt &database) : FDatabase(database) {}

    void AddExtension(const QString &fileName, const QString &entryPoint, bool) override
    {
        // Entries without a file name are skipped. The rest are recorded as not automatic,
        // whatever the collector's third argument says.
        if (!fileName.isEmpty())
            FDatabase.AddExtension(fileName, entryPoint, false);
    }

private:
    TDLSQLiteDatabaseExt &FDatabase;
};

// The file of one "name=file" line of the database list; the name never holds "=" unquoted,
// the file may.
QString FileOfDatabaseLine(const QString &line)
{
    // Splitting at the first "=" keeps later ones in the path: "main=/data/a=b.db" gives
    // "/data/a=b.db". A line without "=" gives an empty name, which WatchDatabaseFiles skips.
    const qsizetype separator = line.indexOf(u'=');
    return separator < 0 ? QString() : line.mid(separator + 1);
}

} // namespace

TDLSQLiteDatabaseExt::TDLSQLiteDatabaseExt(QObject *parent, TSQLite3Driver *driver)
    : TDLSQLiteDatabase(parent, driver), FAsyncCalls(CreateAsync(this)), FCheckForChangesProc(StoreProc([this] {
          // The check runs after a delay, and the connection may have closed in the meantime.
          if (Connected())
              CheckForChanges();
      })),
      FTypeMappingsList(new TDLTypeMappingsExt(this))
{}

TDLSQLiteDatabaseExt::~TDLSQLiteDatabaseExt()
{
    try {
        // Disconnecting here, not in the base destructor, lets virtual calls still reach this
        // class's overrides.
        SetConnected(false);
    } catch (...) {
        // A destructor does not raise; the base closes the handle in any case.
    }
    // Repeats the teardown in case the disconnect threw before finishing; after a normal
    // disconnect these steps find nothing left to do.
    FFileNotifications.clear();
    FinalizeQueryQueue();
    // The stored closure captures this object, so no delayed check may run once it is gone.
    FAsyncCalls->SetActive(false);
}

// --- published events ---

void TDLSQLiteDatabaseExt::DoAfterConnect()
{
    // In these overrides the base acts first, so an exception from it keeps the published event
    // from being raised.
    TDLSQLiteDatabase::DoAfterConnect();
    FAfterConnect(this);
}

void TDLSQLiteDatabaseExt::DoBeforeDisconnect()
{
    TDLSQLiteDatabase::DoBeforeDisconnect();
    FBeforeDisconnect(this);
}

void TDLSQLiteDatabaseExt::DoChange()
{
    TDLSQLiteDatabase::DoChange();
    FOnChange(this);
}

void TDLSQLiteDatabaseExt::DoRenameAlias(const QString &oldAlias)
{
    TDLSQLiteDatabase::DoRenameAlias(oldAlias);
    // The published event carries only the sender; the old alias goes to the base alone.
    FOnRenameAlias(this);
}

void TDLSQLiteDatabaseExt::DoAfterExecute(const QString &maskedSQL)
{
    TDLSQLiteDatabase::DoAfterExecute(maskedSQL);
    FAfterExecute(this, maskedSQL);
}

// --- type mappings ---

TDLTypeMappingsExt *TDLSQLiteDatabaseExt::TypeMappingsList() const
{
    // The same list object is returned each time, so edits made to it are lost on the next read
    // unless SetTypeMappingsList stores them first.
    FTypeMappingsList->Assign(const_cast<TDLSQLiteDatabaseExt *>(this)->TypeMappings());
    return FTypeMappingsList;
}

void TDLSQLiteDatabaseExt::SetTypeMappingsList(TDLTypeMappingsExt *value)
{
    if (value == nullptr)
        return;
    TDLTypeMappings mappings;
    value->AssignTo(mappings);
    SetTypeMappings(mappings);
}

// --- connect and disconnect ---

void TDLSQLiteDatabaseExt::DoConnect()
{
    // Returning before the clear keeps a repeated connect from emptying the record of a live
    // connection.
    if (Connected())
        return;
    FExtensions.Clear();
    TDLSQLiteDatabase::DoConnect();
    // With any other driver type the cast gives null and no auto-extensions are recorded.
    if (const auto *driver = qobject_cast<const TSQLite3DriverHackExtensions *>(SQLite3Driver())) {
        const TExtensionList &autoExtensions = driver->AutoExtensions();
        for (int i = 0; i < autoExtensions.Count(); ++i)
            AddExtension(autoExtensions.Item(i)->FileName(), autoExtensions.Item(i)->EntryPoint(), true);
    }
    WatchDatabaseFiles();
}

void TDLSQLiteDatabaseExt::DoDisconnect()
{
    FFileNotifications.clear();
    FinalizeQueryQueue();
    FExtensions.Clear();
    TDLSQLiteDatabase::DoDisconnect();
}

void TDLSQLiteDatabaseExt::OpenConnection(bool create)
{
    TDLSQLiteDatabase::OpenConnection(create);
    // A file being created has no header yet: an encrypting library would give workers keyed
    // now a salt of their own, and they could never read the file. Their first task starts them.
    if (!create)
        InitializeQueryQueue();
}

void TDLSQLiteDatabaseExt::SetEncryptionKeys(const QString &databaseName, const QByteArray &value)
{
    // Compared before the base stores the new key; afterwards the two would always match.
    const bool differs = GetEncryptionKeys(databaseName) != value;
    TDLSQLiteDatabase::SetEncryptionKeys(databaseName, value);
    if (differs && Connected())
        InitializeQueryQueue();
}

// --- the query queue ---

std::unique_ptr<TThreadTask> TDLSQLiteDatabaseExt::RunAsyncTask(std::unique_ptr<TThreadTask> task, bool highPriority)
{
    if (!Connected())
        return task;
    if (!FThreadPool)
        InitializeQueryQueue();
    if (!FThreadPool)
        return task;
    return FThreadPool->AddTask(std::move(task), highPriority);
}

void TDLSQLiteDatabaseExt::InitializeQueryQueue()
{
    if (!Connected())
        return;
    // Old workers go first, so a restart also drops the tasks still waiting in their queues.
    FinalizeQueryQueue();
    // Created before the file test, so ":memory:" ends with a pool without workers, and later
    // RunAsyncTask calls do not initialize again.
    FThreadPool = std::make_unique<TThreadPool>();
    if (FileName().compare(QStringLiteral(":memory:"), Qt::CaseInsensitive) == 0 || !QFileInfo(FileName()).isFile())
        return;
    const QByteArray key = GetEncryptionKeys(QStringLiteral("main"));
    for (int i = 0; i < WorkerCount; ++i) {
        auto queue = std::make_unique<TQueryQueue>(SQLite3Driver(), key, FileName());
        queue->start();
        // The raw pointer is taken before the move below, which leaves queue null.
        FQueues.push_back(queue.get());
        FThreadPool->AddQueue(std::move(queue));
    }
}

void TDLSQLiteDatabaseExt::FinalizeQueryQueue()
{
    // Closing a database never waits for a long count: every worker is told to stop and its
    // running statement interrupted before the pool waits for the threads.
    for (TQueryQueue *queue : FQueues) {
        // Stop is requested before the interrupt, so a worker thrown out of its statement already
        // finds the request.
        queue->Terminate();
        queue->Interrupt();
    }
    // These pointers do not own the workers and would dangle once the pool is destroyed.
    FQueues.clear();
    FThreadPool.reset();
}

// --- extensions ---

void TDLSQLiteDatabaseExt::LoadExtension(const QString &fileName, const QString &entryPoint)
{
    // Unlike AddExtension, a repeated load ends here without raising OnLoadExtension.
    if (FExtensions.Find(fileName, entryPoint) != nullptr)
        return;
    CheckConnected();
    const TSQLite3Driver &driver = *SQLite3Driver();
    const QByteArray file = fileName.toUtf8();
    const QByteArray entry = entryPoint.toUtf8();
    char *message = nullptr;
    // Captured by reference because message is still null here; the engine's text is freed on
    // every exit, including the throw.
    const auto freeMessage = qScopeGuard([&driver, &message] {
        if (message != nullptr)
            driver.sqlite3_free(message);
    });
    const int rc = driver.sqlite3_load_extension(Handle(), file.constData(),
                                                 entryPoint.isEmpty() ? nullptr : entry.constData(), &message);
    if (rc != 0) {
        const QString text =
            message != nullptr ? QString::fromUtf8(message) : QStringLiteral("Cannot load extension %1").arg(fileName);
        ESQLiteException error = CreateError(text, false);
        error.SetParam(QStringLiteral("ErrorCode"), QString::number(rc));
        throw error;
    }
    AddExtension(fileName, entryPoint, false);
}

void TDLSQLiteDatabaseExt::AddExtension(const QString &fileName, const QString &entryPoint, bool isAuto)
{
    FExtensions.Add(std::make_unique<TSQLiteExtension>(fileName, entryPoint, isAuto));
    DoLoadExtension();
}

void TDLSQLiteDatabaseExt::AfterExecuteSQL(const QString &sql)
{
    TDLSQLiteDatabase::AfterExecuteSQL(sql);
    switch (TSQLStatementInfo::MainCommand(sql)) {
    case TSQLCommand::scAttach:
    case TSQLCommand::scDetach:
        WatchDatabaseFiles();
        break;
    case TSQLCommand::scSelect:
        // A cheap text test that spares most SELECTs the parser. It also matches the word inside a
        // string literal, so the parser decides what is recorded.
        if (sql.contains(QLatin1StringView("load_extension"), Qt::CaseInsensitive)) {
            TExtensionRecorder recorder(*this);
            TSQLiteParser::GetParser(sql)->GetExtensionInfo(recorder);
        }
        break;
    default:
        break;
    }
}

// --- file watches ---

void TDLSQLiteDatabaseExt::WatchDatabaseFiles()
{
    FFileNotifications.clear();
    for (const QString &line : GetDatabases()) {
        const QString file = FileOfDatabaseLine(line);
        // Temporary and in-memory databases have no file name. "main=/data/a.db", "temp=" and
        // "aux=/data/b.db" give two watches if both files exist.
        if (file.isEmpty() || !QFileInfo(file).isFile())
            continue;
        auto watch = std::make_unique<TQeltFileNotification>();
        watch->SetFileName(file);
        watch->SetOnChanged([this](TQeltFileNotification &) { DatabaseFileChanged(); });
        watch->SetEnabled(true);
        FFileNotifications.push_back(std::move(watch));
    }
}

QStringList TDLSQLiteDatabaseExt::WatchedFiles() const
{
    QStringList files;
    for (const auto &watch : FFileNotifications)
        files.append(watch->FileName());
    return files;
}

void TDLSQLiteDatabaseExt::DatabaseFileChanged()
{
    // Notifications at 0, 100 and 200 ms share one check at about 250 ms; one at 300 ms queues the
    // next.
    FAsyncCalls->DoAfter(FCheckForChangesProc, ChangeCheckDelayMs, TTaskOption::toIfNotQueued);
}

} // namespace Tallowin
