// The connection the application keeps for each open database: the plain connection with a
// background query queue, a record of the extensions loaded into it, watches on its database
// files and published events that bindings reach by name.
#pragma once

#include "foundation/TEvent.h"
#include "sqlite/ISQLiteExtensionHost.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TExtensionList.h"
#include "values/TDLTypeMappingsExt.h"

#include <memory>
#include <vector>

namespace Tallowin {

class IAsync;
class TQeltFileNotification;
class TQueryQueue;
class TThreadPool;
class TThreadTask;

/// One open database of the application. Owned by its creator (the open-database list); main
/// thread only, like its base; the workers of its query queue run on threads of their own with
/// connections of their own.
///
/// Invariants:
/// 1. Workers exist only while connected: four when the file exists, none for ":memory:" or a
///    file not yet written; they are started on open, on demand by RunAsyncTask and after a key
///    change, and stopped (their running statements interrupted) on disconnect.
/// 2. LoadedExtensions is emptied on connect and disconnect; after connect it starts with the
///    driver's auto-extensions, then every extension loaded by LoadExtension or by a SELECT that
///    calls load_extension, each (file, entry point, Auto) once.
/// 3. There is one file watch per existing database file of GetDatabases() (main and attached),
///    rebuilt on connect and after each ATTACH and DETACH; the "-wal" file is not watched.
///
///     closed --connect--> open (workers, watches, auto-extensions)
///     open --ATTACH/DETACH--> open (watches rebuilt)
///     open --key of main changed--> open (workers restarted)
///     open --disconnect--> closed (watches, workers and extension record dropped)
class TDLSQLiteDatabaseExt : public TDLSQLiteDatabase, public ISQLiteExtensionHost
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TNotifyEvent AfterConnect READ AfterConnectEvent WRITE SetAfterConnectEvent)
    Q_PROPERTY(Tallowin::TNotifyEvent BeforeDisconnect READ BeforeDisconnectEvent WRITE SetBeforeDisconnectEvent)
    Q_PROPERTY(Tallowin::TNotifyEvent OnChange READ OnChangeEvent WRITE SetOnChangeEvent)
    Q_PROPERTY(Tallowin::TNotifyEvent OnRenameAlias READ OnRenameAliasEvent WRITE SetOnRenameAliasEvent)
    Q_PROPERTY(Tallowin::TSQLEvent AfterExecute READ AfterExecuteEvent WRITE SetAfterExecuteEvent)
    Q_PROPERTY(Tallowin::TDLTypeMappingsExt *TypeMappings READ TypeMappingsList WRITE SetTypeMappingsList)

public:
    /// driver null means the process driver.
    explicit TDLSQLiteDatabaseExt(QObject *parent = nullptr, TSQLite3Driver *driver = nullptr);
    ~TDLSQLiteDatabaseExt() override;

    // --- published events (raised where the base raises its function-valued events) ---
    TNotifyEvent AfterConnectEvent() const { return FAfterConnect; }
    void SetAfterConnectEvent(const TNotifyEvent &value) { FAfterConnect = value; }
    TNotifyEvent BeforeDisconnectEvent() const { return FBeforeDisconnect; }
    void SetBeforeDisconnectEvent(const TNotifyEvent &value) { FBeforeDisconnect = value; }
    TNotifyEvent OnChangeEvent() const { return FOnChange; }
    void SetOnChangeEvent(const TNotifyEvent &value) { FOnChange = value; }
    TNotifyEvent OnRenameAliasEvent() const { return FOnRenameAlias; }
    void SetOnRenameAliasEvent(const TNotifyEvent &value) { FOnRenameAlias = value; }
    TSQLEvent AfterExecuteEvent() const { return FAfterExecute; }
    void SetAfterExecuteEvent(const TSQLEvent &value) { FAfterExecute = value; }

    /// A copy of the connection's type mappings as an editable list (owned by the connection,
    /// refreshed on every read).
    TDLTypeMappingsExt *TypeMappingsList() const;
    /// Copies the entries of value into the connection's own mappings (null changes nothing).
    void SetTypeMappingsList(TDLTypeMappingsExt *value);

    // --- ISQLiteExtensionHost ---
    TSQLite3Driver *ExtensionDriver() const override { return SQLite3Driver(); }
    const TExtensionList &LoadedExtensions() const override { return FExtensions; }

    // --- background queries ---
    /// Queues the task on the workers (starting them when none run); a high-priority task goes
    /// before the waiting ones of its worker. The task comes back to the caller, not run, when
    /// the connection is closed or has no workers (":memory:", a file not yet written);
    /// otherwise the queue owns it until its OnTerminate has run on the main thread.
    [[nodiscard]] std::unique_ptr<TThreadTask> RunAsyncTask(std::unique_ptr<TThreadTask> task,
                                                            bool highPriority = false);
    /// Only when connected: stops any workers, then starts four on the file when it exists.
    void InitializeQueryQueue();
    /// Interrupts the workers' running statements, stops them and waits for them; tasks not
    /// handed back are freed without their OnTerminate.
    void FinalizeQueryQueue();
    /// The running workers, in the order tasks are dealt to them (empty when none).
    const std::vector<TQueryQueue *> &QueryQueues() const { return FQueues; }

    // --- extensions ---
    /// Loads the library into the connection unless the same file and entry point (empty: the
    /// default one) are recorded. Throws ESQLiteException with the engine's message; nothing is
    /// recorded then.
    void LoadExtension(const QString &fileName, const QString &entryPoint);
    /// Records one loaded extension (a duplicate is not recorded twice) and raises
    /// OnLoadExtension in either case.
    void AddExtension(const QString &fileName, const QString &entryPoint, bool isAuto);

    // --- file watches ---
    /// Rebuilds the watches: one per existing file of GetDatabases().
    void WatchDatabaseFiles();
    /// The watched files, in database-list order.
    QStringList WatchedFiles() const;

    /// Records the key and, when the bytes differ from those recorded and the connection is
    /// open, restarts the workers with it.
    void SetEncryptionKeys(const QString &databaseName, const QByteArray &value) override;

protected:
    void DoConnect() override;
    void DoDisconnect() override;
    void OpenConnection(bool create) override;
    void AfterExecuteSQL(const QString &sql) override;
    void DoAfterConnect() override;
    void DoBeforeDisconnect() override;
    void DoChange() override;
    void DoRenameAlias(const QString &oldAlias) override;
    void DoAfterExecute(const QString &maskedSQL) override;

private:
    void DatabaseFileChanged();

    TNotifyEvent FAfterConnect;
    TNotifyEvent FBeforeDisconnect;
    TNotifyEvent FOnChange;
    TNotifyEvent FOnRenameAlias;
    TSQLEvent FAfterExecute;
    // The delayed change check after file changes (not the base's idle reset).
    std::shared_ptr<IAsync> FAsyncCalls;
    // One stored closure, so that a burst of file changes is recognised as one pending check.
    std::shared_ptr<const std::function<void()>> FCheckForChangesProc;
    // Extensions loaded into this connection (owned), auto-extensions included.
    TExtensionList FExtensions;
    // One watch per existing database file (owned).
    std::vector<std::unique_ptr<TQeltFileNotification>> FFileNotifications;
    // The four workers (owned); null when no queue runs.
    std::unique_ptr<TThreadPool> FThreadPool;
    // The pool's workers (not owned), to interrupt them before the pool waits.
    std::vector<TQueryQueue *> FQueues;
    // The editable copy TypeMappingsList hands out (owned by this object as its child).
    TDLTypeMappingsExt *FTypeMappingsList = nullptr;
};

} // namespace Tallowin
