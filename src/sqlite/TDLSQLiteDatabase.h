// One connection to one SQLite database file (or ":memory:") with the databases attached to
// it: open, create and key, statements and parameters, transactions and savepoints, change
// tracking, attach and backup, statement holds and the idle reset of readers; the pragma and
// library catalogues and the schema queries it owns answer through it.
#pragma once

#include "platform/dataaccess/TField.h"
#include "platform/dataaccess/TParams.h"
#include "sqlite/IRecordSet.h"
#include "sqlite/ISQLiteQueryConnection.h"
#include "sqlite/TBaseDatabase.h"
#include "sqlite/TDLSQLiteSchemaQueries.h"
#include "sqlite/TSQLiteLibraryCatalog.h"
#include "sqlite/TSQLitePragmaOptions.h"
#include "sqlite/TSQLiteSQLHandle.h"
#include "sqlite/TSavepointList.h"
#include "values/TDLTypeMappings.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringConverter>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Tallowin {

class ESQLiteException;
class IAsync;
class IDLCursorHolder;
class TDataSet;
class TField;
class TSQLite3Driver;
class TStatementCache;
class TStatementGuard;
class TDLSQLiteDatabase;
struct TSQLStatementInfo;

/// What GetStatus reports.
enum class TDatabaseStatus { dsConnected, dsDisconnected, dsUnavailable, dsAccessError };

/// Progress of a long statement; set continueRunning to false to interrupt it.
using TProgressEvent = std::function<void(TDLSQLiteDatabase *sender, bool &continueRunning)>;
/// Around compiling and running a statement. The text has its encryption keys masked.
using TStatementSQLEvent = std::function<void(TDLSQLiteDatabase *sender, const QString &sql)>;
/// After compiling, with the engine's result code.
using TSQLAfterEvent = std::function<void(TDLSQLiteDatabase *sender, const QString &sql, int errorCode)>;
/// The engine's timing of a statement, in nanoseconds (keys masked).
using TProfileEvent = std::function<void(TDLSQLiteDatabase *sender, const QString &sql, quint64 nanoseconds)>;
using TDatabaseEvent = std::function<void(TDLSQLiteDatabase *sender)>;
/// Backup progress after each step: pages remaining and in all. Setting stop to true stops the
/// copy (it starts false).
using TBackupProgress = std::function<void(int remaining, int pageCount, bool &stop)>;

/// One engine statement of a connection, as GetOpenStatements lists them.
struct TOpenStatement
{
    /// The statement's text, keys masked; empty when the library cannot tell.
    QString SQL;
    sqlite3_stmt *Statement = nullptr;
};

/// Auto-vacuum, page size and encoding of a connection's main database, read and written by
/// pragma. Owned by its connection.
class TSQLiteDatabaseParams
{
public:
    explicit TSQLiteDatabaseParams(TDLSQLiteDatabase *owner) : FOwner(owner) {}

    /// 0 when closed or not a number.
    int AutoVacuum() const;
    void SetAutoVacuum(int value);
    int PageSize() const;
    void SetPageSize(int value);
    /// Empty when closed.
    QString Encoding() const;
    void SetEncoding(const QString &value);

private:
    TDLSQLiteDatabase *FOwner = nullptr;
};

/// One SQLite connection. Owned by its creator (a QObject parent or a unique_ptr); used on
/// the thread that created it, except Interrupt, Busy, BeginHold and EndHold, which any thread
/// may call. The engine connection runs in serialized (full-mutex) mode.
///
/// States: closed (no handle) -> opening -> open, or back to closed with the access error
/// marked when any step failed; open -> closed on disconnect; CreateDatabase goes from closed
/// to open. Recorded keys survive disconnects and are reused by the next open.
///
/// The connection owns its pragma catalogue, its library catalogue and its schema queries; they
/// read through the connection's ISQLiteQueryConnection side, and the connection forwards their
/// operations to them.
class TDLSQLiteDatabase : public TBaseDatabase, public ISQLiteQueryConnection
{
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(bool OpenReadOnly READ OpenReadOnly WRITE SetOpenReadOnly)
    Q_PROPERTY(bool LoadExtensionEnabled READ LoadExtensionEnabled WRITE SetLoadExtensionEnabled)
    Q_PROPERTY(
        bool AutoInstallGenericCollations READ AutoInstallGenericCollations WRITE SetAutoInstallGenericCollations)
    Q_PROPERTY(QString SchemaVersion READ SchemaVersion)
    Q_PROPERTY(QString DataVersion READ DataVersion)
    Q_PROPERTY(qint64 TotalChanges READ TotalChanges)

public:
    /// driver null means the process driver (TSQLite3DriverList).
    explicit TDLSQLiteDatabase(QObject *parent = nullptr, TSQLite3Driver *driver = nullptr);
    ~TDLSQLiteDatabase() override;

    // --- properties ---
    TSQLite3Driver *SQLite3Driver() const override { return FSQLite3Driver; }
    /// Refused (EAssertionFailed, driver kept) while connected with a different driver.
    void SetSQLite3Driver(TSQLite3Driver *driver);
    const QString &FileName() const { return FFileName; }
    /// "Cannot change FileName while connected" while connected.
    void SetFileName(const QString &value);
    bool OpenReadOnly() const { return FOpenReadOnly; }
    /// "Cannot set ReadOnly while connected" while connected.
    void SetOpenReadOnly(bool value);
    bool LoadExtensionEnabled() const { return FLoadExtensionEnabled; }
    void SetLoadExtensionEnabled(bool value);
    bool AutoInstallGenericCollations() const { return FAutoInstallGenericCollations; }
    void SetAutoInstallGenericCollations(bool value) { FAutoInstallGenericCollations = value; }
    const QString &SchemaVersion() const { return FSchemaVersion; }
    const QString &DataVersion() const { return FDataVersion; }
    qint64 TotalChanges() const { return FTotalChanges; }
    TSQLiteDatabaseParams &DatabaseParams() { return FDatabaseParams; }
    TDLTypeMappings &TypeMappings() override { return FTypeMappings; }
    /// Copies the entries of the given list into the connection's own.
    void SetTypeMappings(const TDLTypeMappings &value) { FTypeMappings.Assign(value); }
    /// The engine connection, null when closed.
    sqlite3 *Handle() const override { return FHandle; }
    /// How many times OnLoadExtension was raised: what the engine offers may have changed since.
    int ExtensionLoadCount() const { return FExtensionLoadCount; }

    // --- lifecycle ---
    /// Creates a new database file at FileName (with a key: encrypted) and leaves it open.
    void CreateDatabase(int autoVacuum, int pageSize, const QString &encoding, const QByteArray &encryptionKey);
    /// Records the key of a database name ("main", "temp" or an alias; names compared as
    /// identifiers) and, when connected, re-keys that database. An empty key removes encryption.
    virtual void SetEncryptionKeys(const QString &databaseName, const QByteArray &value);
    /// The recorded key, empty when none.
    QByteArray GetEncryptionKeys(const QString &databaseName) const;
    TDatabaseStatus GetStatus() const;
    /// ":memory:" (any case) or an existing file.
    bool Exists() const;
    /// "Database not connected." when closed.
    void CheckConnected() const override;
    /// Stops the running statement (SQLITE_INTERRUPT). Any thread.
    void Interrupt();
    /// The text encoding of main (UTF-8 when closed or unknown).
    QStringConverter::Encoding GetEncoding();
    /// 3 or 2 by the file's header, 0 for a missing file, another file or a read error.
    static int SQLiteFileVersion(const QString &fileName);

    // --- statements ---
    /// A handle over sql; the caller owns it.
    std::unique_ptr<TSQLHandle> CreateSQLHandle(const QString &sql);
    /// Compiles the handle's next statement; the position moves on even when compiling fails.
    void Prepare(TSQLHandle *sqlHandle);
    /// Binds params to the handle's current statement (nothing when none is compiled).
    void BindParams(TSQLHandle *sqlHandle, const TParams *params);
    /// Binds params to the statement in collection order; statementText is for error reports.
    void BindParamsToStatement(sqlite3_stmt *stmt, const TParams *params, const QString &statementText);
    /// Runs the handle's current statement once (a row-returning one yields its first row).
    void ExecuteNext(TSQLHandle *sqlHandle);
    /// Runs every statement of sql in order, each with the same parameters; the first failure
    /// stops the script with that statement's error. A text that is one INSERT, UPDATE or
    /// DELETE keeps its compiled statement for the next run of the same text (the prepare
    /// events are raised as for a compile either way).
    void Execute(const QString &sql);
    void Execute(const QString &sql, const TParams *params) override;
    /// One positional parameter per value (integers, floats, booleans, texts, byte arrays).
    void Execute(const QString &sql, const QVariantList &values);
    /// Runs statement, one statement as a script's split gave it, as Execute(statement) does,
    /// with the same events, errors and change checks; a write's compiled statement is not kept
    /// for a next run, since a script's statement seldom comes again.
    void ExecuteScriptStatement(const QString &statement);
    /// The parameter names of the first statement (empty for a nameless "?").
    void GetParamNames(const QString &sql, QStringList &paramNames);
    void CreateParams(const QString &sql, TParams &params);
    /// Compiled statements kept for reuse: single writes and the questions of CheckForChanges.
    /// Dropped before the handle closes and whenever the databases or the schema change.
    int KeptStatementCount() const;

    // --- small queries (first statement only) ---
    /// First column of the first row as text; empty for no row, NULL or a closed connection.
    QString GetStringValue(const QString &sql) override;
    /// Appends the first column of every row.
    void GetValues(const QString &sql, QStringList &values);
    void GetColumnValues(const QString &sql, QStringList &list, int column) override;
    std::shared_ptr<IRecordSet> GetRecordSet(const QString &sql) override;
    /// Rows sql returns; 0 when it returns none.
    qint64 GetRecordCount(const QString &sql);
    qint64 CountRows(const QString &sql);
    /// The count that "select count(*)" returned as text; none for anything but a whole,
    /// non-negative 64-bit number.
    static std::optional<qint64> CountFromText(const QString &text);
    bool HasSQLCursor(const QString &sql);
    bool IsSelectSQL(const QString &sql);
    bool IsPreparableSQL(const QString &sql);
    bool IsValidSQL(const QString &sql) override;
    /// Raises the engine error when sql does not compile.
    void CheckValidSQL(const QString &sql);
    /// The engine's message when sql does not compile for a syntax error, else empty.
    QString SyntaxErrorMessage(const QString &sql);
    bool IsUnsupportedSyntax(const QString &sql) { return !SyntaxErrorMessage(sql).isEmpty(); }
    /// The lines of "pragma integrity_check", each followed by a line break.
    QString IntegrityCheck();
    qint64 GetChanges() const override;
    qint64 GetTotalChanges() const;
    qint64 GetLastInsertRowID() const;

    // --- error reports ---
    /// A new exception with the connection's context (alias and file); the caller raises it.
    ESQLiteException CreateError(const QString &message, bool fatal) const;
    /// Raises the engine error of a failing code with the statement's context; else returns it.
    int CheckResult(int resultCode, const QString &sql);
    /// Adds the error position, the connection's parameters and the statement (keys masked).
    void AddErrorContext(ESQLiteException &error, const QString &sql);

    // --- transactions and change tracking ---
    bool GetInTransaction() const override;
    void BeginTransaction() override;
    void Commit() override;
    void Rollback() override;
    int GetSavepointCount() const { return FSavepoints.Count(); }
    /// The name at index; 0 is the outermost.
    QString GetSavepoint(int index) const { return FSavepoints.Item(index); }
    void ClearSavepoints() { FSavepoints.Clear(); }
    /// Changes (data or schema) since the last commit or since the connection opened.
    bool HasPendingChanges();
    /// Nested: OnChange is held back until the outermost suspension ends.
    void DisableChangeNotifications() { ++FChangeLockCount; }
    /// Whether the connection checks for changes after its statements (so SchemaVersion is current).
    bool ChangeNotificationsEnabled() const { return FChangeLockCount == 0; }
    void EnableChangeNotifications();
    /// Fires OnChange when the schema version, data version or change count moved.
    void CheckForChanges();
    /// The pragma's value for every attached database, in list order, joined by ",".
    QString GetSchemaVersion();
    QString GetDataVersion();

    // --- attach, detach and backup ---
    void Attach(const QString &fileName, const QString &alias, const QByteArray &encryptionKey = {});
    void Detach(const QString &alias);
    /// name=file lines, main first.
    QStringList GetDatabases() const { return FDatabases; }
    void GetDatabaseNames(QStringList &list) const override;
    bool GetDatabaseReadOnly(const QString &database) const;
    bool IsAttachedDatabase(const QString &name) const override;
    void RefreshDatabases();
    /// Copies main into fileName, 256 pages a step; returns the engine result code (0 on success).
    int Backup(const QString &fileName, const TBackupProgress &progress);

    // --- pragma catalogue ---

    /// The connection's pragma catalogue.
    TSQLitePragmaOptions &PragmaOptions() { return FPragmas; }
    const TSQLitePragmaOptions &PragmaOptions() const { return FPragmas; }

    // --- library catalogue ---
    /// What the loaded library offers this connection: capabilities, routines and names.
    TSQLiteLibraryCatalog &LibraryCatalog() { return FLibraryCatalog; }
    bool GetSupportsTableList() override { return FLibraryCatalog.GetSupportsTableList(); }
    /// Append to the list (not cleared); without a database name the connection's default.
    void GetCollationNames(const QString &databaseName, QStringList &list) override
    {
        FLibraryCatalog.GetCollationNames(databaseName, list);
    }

    // --- schema queries (see TDLSQLiteSchemaQueries) ---
    /// The connection's own schema queries (their DDL cache follows the connection's schema version).
    TDLSQLiteSchemaQueries &SchemaQueries() { return FSchemaQueries; }
    const TDLSQLiteSchemaQueries &SchemaQueries() const { return FSchemaQueries; }

    bool TableExists(const QString &tableName) override { return FSchemaQueries.TableExists(tableName); }

    /// "drop table" / "drop view" of the quoted qualified name.
    void DropTable(const QString &tableName) override { FSchemaQueries.DropTable(tableName); }
    void DropView(const QString &viewName) override { FSchemaQueries.DropView(viewName); }

    // --- row writes ---

    // --- declared types and field classes ---
    bool SupportsDataType(TFieldType dataType) const { return FTypeMappings.SupportsDataType(dataType); }
    QString DataTypeToSQLStr(TFieldType dataType) const { return FTypeMappings.DataTypeToSQLStr(dataType); }
    QString DataTypeToSQLStr(TFieldType dataType, int size, int scale) const
    {
        return FTypeMappings.DataTypeToSQLStr(dataType, size, scale);
    }
    static void SQLStrToDataType(const QString &declaredType, QString &typeName, QString &size, QString &scale)
    {
        TDLTypeMappings::SQLStrToDataType(declaredType, typeName, size, scale);
    }
    void SQLStrToDataType(const QString &declaredType, TFieldType &dataType, QString &size, QString &scale) const
    {
        FTypeMappings.SQLStrToDataType(declaredType, dataType, size, scale);
    }
    void SQLStrToDataType(const QString &declaredType, TFieldType &dataType, int &size, int &scale) const
    {
        FTypeMappings.SQLStrToDataType(declaredType, dataType, size, scale);
    }
    /// The factory the process-wide field-class table holds for the type (null when none).
    static TFieldFactory GetFieldClass(TFieldType fieldType);

    // --- statement holds and readers ---
    /// Not owned; the holder unregisters itself before it goes.
    void RegisterCursorHolder(IDLCursorHolder *holder);
    void UnregisterCursorHolder(IDLCursorHolder *holder);
    /// Asks every holder, last to first, to give its statement up.
    void ReleaseCursors();
    bool AnyCursorReading() const;
    /// Any thread.
    void BeginHold();
    void EndHold();
    int HoldDepth() const { return FHoldDepth.load(); }
    bool Busy() const;
    /// Marks a read now; the idle reset resets the readers about a second later.
    void NoteRead();
    /// Milliseconds of the monotonic clock at the last noted read, 0 when none.
    qint64 GetLastLockTime() const { return FLastLockTime; }
    /// Resets every statement of the connection and releases the readers.
    void ResetHandles();
    bool IsOwnStatement(sqlite3_stmt *statement) const;
    /// The statements compiled on the connection, those kept for reuse (KeptStatementCount) left out.
    QList<TOpenStatement> GetOpenStatements() const;
    int OpenStatementCount() const;
    bool StatementIsBusy(sqlite3_stmt *statement) const;
    /// Called on the main thread when a connection takes its first hold (the schema tree's
    /// busy mark); exceptions it raises are swallowed.
    static void SetFirstHoldHook(std::function<void(TDLSQLiteDatabase *)> hook);

    // --- events ---
    TProgressEvent OnProgress;
    TProfileEvent OnProfile;
    TDatabaseEvent OnChange;
    TDatabaseEvent OnLoadExtension;
    TStatementSQLEvent BeforePrepare;
    TSQLAfterEvent AfterPrepare;
    TStatementSQLEvent BeforeExecute;
    TStatementSQLEvent AfterExecute;

protected:
    void DoConnect() override;
    void DoDisconnect() override;
    bool GetConnected() const override { return FHandle != nullptr; }

    virtual void OpenConnection(bool create);
    virtual void DoBeforePrepare(const QString &sql);
    virtual void DoAfterPrepare(const QString &sql, int errorCode);
    virtual void DoLoadExtension();
    virtual void BeforeExecuteSQL(const QString &sql);
    virtual void AfterExecuteSQL(const QString &sql);
    /// Raises AfterExecute with the statement text, keys masked.
    virtual void DoAfterExecute(const QString &maskedSQL);
    virtual void DoChange();
    virtual void DoOnProgress(bool &continueRunning);

private:
    friend class TSQLiteSQLHandle;
    friend struct TDLSQLiteDatabaseCallbacks;

    int PrepareStatement(const QString &sql, TStatementGuard &statement);
    TStatementGuard PrepareStatementOrRaise(const QString &sql);
    void SuspendDefensiveIfNeeded(const QString &sql);
    void RestoreDefensiveIfNeeded(const QString &sql);
    void RecordKeyOfPragma(const TSQLStatementInfo &info);
    const TSQLStatementInfo &StatementInfo(const QString &sql);
    QString MaskedForOutside(const QString &sql) const;
    void SetCommittedBaseline();
    // The numbers a version question last gave for each database and the text they join to.
    struct TVersionText
    {
        bool Valid = false;
        std::vector<qint64> Numbers;
        QString Text;
    };
    // One number per statement, joined by ",".
    QString CombinedPragma(const QStringList &statements, TVersionText &memo);
    // Execute's path for one kept write; false when sql is not one such statement.
    bool ExecuteKept(const QString &sql, const TParams *params);
    // Runs statementText, one INSERT, UPDATE or DELETE; keep: through the kept statements.
    void RunWrite(const QString &statementText, const TParams *params, bool keep);
    // The first column of the first row as a number, through a kept statement.
    qint64 KeptIntegerValue(const QString &sql);
    TStatementGuard TakeKeptStatement(const QString &sql);
    void DropKeptStatements();
    void InstallCollation(sqlite3 *handle, const char *name);
    void DropCachedEncoding() { FEncodingKnown = false; }
    bool IdleStatementReset();
    void BindParam(sqlite3_stmt *stmt, int index, const TParam &param, const QString &statementText);
    void RegisterHandle(TSQLiteSQLHandle *handle);
    void UnregisterHandle(TSQLiteSQLHandle *handle);

    // The loaded library (not owned).
    TSQLite3Driver *FSQLite3Driver = nullptr;
    bool FCorruptedFile = false;
    TSQLiteDatabaseParams FDatabaseParams{this};
    QString FFileName;
    TDLTypeMappings FTypeMappings;
    bool FLoadExtensionEnabled = false;
    TSavepointList FSavepoints;
    TSQLitePragmaOptions FPragmas{*this};
    TSQLiteLibraryCatalog FLibraryCatalog{*this};
    // Holds the object DDL cache, cleared on every open and whenever the schema version moves.
    TDLSQLiteSchemaQueries FSchemaQueries{*this};
    // Live statement handles (not owned; each registers itself).
    std::vector<TSQLiteSQLHandle *> FSQLHandles;
    // Registered readers (not owned; each unregisters itself).
    std::vector<IDLCursorHolder *> FCursorHolders;
    bool FDestroying = false;
    qint64 FLastLockTime = 0;
    std::atomic<int> FHoldDepth{0};
    bool FOpenReadOnly = false;
    bool FOpening = false;
    bool FDefensiveSuspended = false;
    bool FEncodingKnown = false;
    QStringConverter::Encoding FEncoding = QStringConverter::Utf8;
    // Repeating idle reset; only for connections created on the main thread.
    std::shared_ptr<IAsync> FAsync;
    bool FAutoInstallGenericCollations = false;
    QString FSchemaVersion;
    QString FDataVersion;
    qint64 FTotalChanges = 0;
    qint64 FCommittedChanges = 0;
    QString FCommittedSchemaVersion;
    int FChangeLockCount = 0;
    // Key per database name (lower-cased, dequoted); held in memory only, never shown.
    QHash<QString, QByteArray> FEncryptionKeys;
    int FLastErrorByteOffset = -1;
    int FExtensionLoadCount = 0;
    sqlite3 *FHandle = nullptr;
    QStringList FDatabases;
    // The analysis of the statement last asked about (one entry: before and after execution
    // ask about the same statement).
    std::unique_ptr<TSQLStatementInfo> FInfoCache;
    QString FInfoCacheSQL;
    // The compiled statements kept for reuse (owned).
    std::unique_ptr<TStatementCache> FKeptStatements;
    // The last script found to be one write, and that statement's text as split from it.
    QString FKeptScript;
    QString FKeptScriptStatement;
    // "pragma <database>.schema_version" and data_version per database, in FDatabases order.
    QStringList FSchemaVersionSQL;
    QStringList FDataVersionSQL;
    TVersionText FSchemaVersionText;
    TVersionText FDataVersionText;
};

} // namespace Tallowin
