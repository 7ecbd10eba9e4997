// Connection lifecycle: construction and destruction, connect, open and create, keys,
// collations installed on demand, the engine callbacks, the text encoding and the header test.
#include "sqlite/TDLSQLiteDatabase.h"

#include "foundation/IAsync.h"
#include "foundation/TLogging.h"
#include "platform/dataaccess/TDataAccessTypes.h"
#include "platform/dataaccess/TDataSet.h"
#include "sql/SQLQuoting.h"
#include "sqlite/ESQLiteException.h"
#include "sqlite/IDLCursorHolder.h"
#include "sqlite/SQLiteCollations.h"
#include "sqlite/SQLiteConnectionCount.h"
#include "sqlite/SQLiteText.h"
#include "sqlite/TSQLStatementInfo.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TSQLite3DriverList.h"
#include "sqlite/TSQLiteSQLHandle.h"
#include "sqlite/TStatementCache.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>

#include <sqlite3.h>

namespace Tallowin {

namespace {

const QString MemoryName = QStringLiteral(":memory:");

bool IsMemoryName(const QString &fileName)
{
    return fileName.compare(MemoryName, Qt::CaseInsensitive) == 0;
}

// False as well when no application object exists yet, so a connection created that early gets no
// idle reset.
bool OnMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

// Keys are recorded under the dequoted, lower-cased database name; an empty name is main.
QString KeyName(const QString &databaseName)
{
    const QString name = DequoteIdentifier(databaseName.trimmed()).toLower();
    return name.isEmpty() ? QStringLiteral("main") : name;
}

void WipeKey(QByteArray &key)
{
    key.fill('\0');
    key.clear();
}

} // namespace

// The C callbacks of the engine. No exception leaves them.
struct TDLSQLiteDatabaseCallbacks
{
    // A nonzero result makes the engine abandon the running statement with SQLITE_INTERRUPT. A
    // handler that leaves continueRunning alone lets the statement go on.
    static int Progress(void *context)
    {
        auto *db = static_cast<TDLSQLiteDatabase *>(context);
        if (db == nullptr)
            return 0;
        bool continueRunning = true;
        try {
            db->DoOnProgress(continueRunning);
        } catch (...) {
            // A failing progress handler stops the statement rather than unwinding the engine.
            return 1;
        }
        return continueRunning ? 0 : 1;
    }

    static void Profile(void *context, const char *sql, sqlite3_uint64 nanoseconds)
    {
        auto *db = static_cast<TDLSQLiteDatabase *>(context);
        // A statement that finishes on another thread is dropped without an event, so OnProfile
        // handlers run on the main thread only.
        if (db == nullptr || !OnMainThread() || !db->OnProfile)
            return;
        try {
            db->OnProfile(db, db->MaskedForOutside(ProfiledStatementText(sql)), nanoseconds);
        } catch (...) {
        }
    }

    static void CollationNeeded(void *context, sqlite3 *handle, int, const char *name)
    {
        auto *db = static_cast<TDLSQLiteDatabase *>(context);
        // Returning without registering anything leaves the collation unknown, and the engine then
        // fails the statement that asked for it.
        if (db == nullptr || name == nullptr || !db->AutoInstallGenericCollations())
            return;
        try {
            db->InstallCollation(handle, name);
        } catch (...) {
        }
    }

    static int CompareNumeric(void *, int length1, const void *text1, int length2, const void *text2)
    {
        return CompareNumericStrings(Utf16View(text1, length1), Utf16View(text2, length2));
    }

    static int CompareNoCase(void *, int length1, const void *text1, int length2, const void *text2)
    {
        return CompareTextNoCase(Utf16View(text1, length1), Utf16View(text2, length2));
    }

    static int CompareCase(void *, int length1, const void *text1, int length2, const void *text2)
    {
        return CompareTextCase(Utf16View(text1, length1), Utf16View(text2, length2));
    }

    // The engine passes lengths in bytes and does not promise a terminating zero: 10 bytes make a
    // view of 5 UTF-16 units. Nothing is copied, so the view is good only during the comparison.
    static QStringView Utf16View(const void *text, int bytes)
    {
        return QStringView(static_cast<const char16_t *>(text), bytes / 2);
    }
};

namespace {

// One slot serves all connections of the process. Being a local static, it is constructed at first
// use, whatever the order in which other static objects are set up.
std::function<void(TDLSQLiteDatabase *)> &FirstHoldHookSlot()
{
    static std::function<void(TDLSQLiteDatabase *)> hook;
    return hook;
}

} // namespace

// --- TSQLiteDatabaseParams ---

int TSQLiteDatabaseParams::AutoVacuum() const
{
    return FOwner->GetStringValue(QStringLiteral("pragma auto_vacuum")).toInt();
}

void TSQLiteDatabaseParams::SetAutoVacuum(int value)
{
    FOwner->Execute(QStringLiteral("pragma auto_vacuum = \"%1\"").arg(value));
}

int TSQLiteDatabaseParams::PageSize() const
{
    return FOwner->GetStringValue(QStringLiteral("pragma page_size")).toInt();
}

void TSQLiteDatabaseParams::SetPageSize(int value)
{
    FOwner->Execute(QStringLiteral("pragma page_size = \"%1\"").arg(value));
}

QString TSQLiteDatabaseParams::Encoding() const
{
    return FOwner->GetStringValue(QStringLiteral("pragma encoding"));
}

void TSQLiteDatabaseParams::SetEncoding(const QString &value)
{
    // Doubled quotes keep the value inside one quoted token: a"b is sent as "a""b".
    QString quoted = value;
    quoted.replace(u'"', QStringLiteral("\"\""));
    FOwner->Execute(QStringLiteral("pragma encoding = \"%1\"").arg(quoted));
}

// --- construction ---

TDLSQLiteDatabase::TDLSQLiteDatabase(QObject *parent, TSQLite3Driver *driver)
    : TBaseDatabase(parent),
      FSQLite3Driver(driver != nullptr ? driver : TSQLite3DriverList::Instance().SQLite3Driver()),
      FTypeMappings(DefaultTypeMappings()), FKeptStatements(std::make_unique<TStatementCache>())
{
    // Readers are reset from the creating thread's event loop; the repeating callbacks of
    // IAsync run on the main thread, so only main-thread connections get the idle reset.
    if (OnMainThread()) {
        FAsync = CreateAsync(this);
        FAsync->DoEvery(TThreadBoolMethod(this, &TDLSQLiteDatabase::IdleStatementReset), 100);
    }
}

TDLSQLiteDatabase::~TDLSQLiteDatabase()
{
    // Raised before anything else, because the disconnect below can still reach code that asks for
    // it: IdleStatementReset then starts no reset and UnregisterCursorHolder leaves the list
    // alone.
    FDestroying = true;
    try {
        // Inside a destructor virtual calls stop at this class, so a descendant's DoDisconnect is
        // not run from here.
        SetConnected(false);
    } catch (...) {
        // A destructor does not raise; the handle is closed by DoDisconnect in any case.
    }
    if (FAsync) {
        FAsync->SetActive(false);
        FAsync.reset();
    }
    // The list does not own the handles and they may outlive the connection, so their back
    // pointers are cleared rather than left pointing at a destroyed object.
    for (TSQLiteSQLHandle *handle : FSQLHandles)
        handle->FDatabase = nullptr;
    FSQLHandles.clear();
    FCursorHolders.clear();
    for (QByteArray &key : FEncryptionKeys)
        WipeKey(key);
}

TFieldFactory TDLSQLiteDatabase::GetFieldClass(TFieldType fieldType)
{
    return FieldClass(fieldType);
}

// --- properties ---

void TDLSQLiteDatabase::SetSQLite3Driver(TSQLite3Driver *driver)
{
    if (driver == FSQLite3Driver)
        return;
    // The open handle belongs to the library that created it; calls on it through another driver's
    // entry points would mix two libraries. Setting the same driver again is accepted even while
    // connected.
    if (Connected())
        throw EAssertionFailed(QStringLiteral("Cannot change the SQLite driver while connected"));
    FSQLite3Driver = driver;
}

void TDLSQLiteDatabase::SetFileName(const QString &value)
{
    if (value == FFileName)
        return;
    if (Connected())
        throw CreateError(QStringLiteral("Cannot change FileName while connected"), false);
    FFileName = value;
}

void TDLSQLiteDatabase::SetOpenReadOnly(bool value)
{
    if (value == FOpenReadOnly)
        return;
    if (Connected())
        throw ECustomException(QStringLiteral("Cannot set ReadOnly while connected"));
    FOpenReadOnly = value;
}

void TDLSQLiteDatabase::SetLoadExtensionEnabled(bool value)
{
    // On a closed connection the call has no effect and the value is not remembered;
    // OpenConnection switches extension loading on at each open.
    if (!Connected() || value == FLoadExtensionEnabled)
        return;
    FLoadExtensionEnabled = value;
    if (FSQLite3Driver->sqlite3_enable_load_extension == nullptr) {
        FLoadExtensionEnabled = false;
        return;
    }
    CheckResult(FSQLite3Driver->sqlite3_enable_load_extension(FHandle, value ? 1 : 0), QString());
}

// --- status ---

TDatabaseStatus TDLSQLiteDatabase::GetStatus() const
{
    // The order of the tests matters: an open connection wins, then a file that is not there, and
    // the mark of a failed connect counts only for a file that exists.
    if (Connected())
        return TDatabaseStatus::dsConnected;
    if (!QFileInfo::exists(FFileName))
        return TDatabaseStatus::dsUnavailable;
    if (FCorruptedFile)
        return TDatabaseStatus::dsAccessError;
    return TDatabaseStatus::dsDisconnected;
}

bool TDLSQLiteDatabase::Exists() const
{
    return IsMemoryName(FFileName) || QFileInfo(FFileName).isFile();
}

void TDLSQLiteDatabase::CheckConnected() const
{
    if (!Connected())
        throw CreateError(QStringLiteral("Database not connected."), false);
}

void TDLSQLiteDatabase::Interrupt()
{
    sqlite3 *handle = FHandle;
    if (handle != nullptr)
        FSQLite3Driver->sqlite3_interrupt(handle);
}

QStringConverter::Encoding TDLSQLiteDatabase::GetEncoding()
{
    if (!FEncodingKnown && Connected()) {
        const QString encoding = FDatabaseParams.Encoding();
        if (encoding.compare(u"UTF-16be", Qt::CaseInsensitive) == 0)
            FEncoding = QStringConverter::Utf16BE;
        else if (encoding.compare(u"UTF-16", Qt::CaseInsensitive) == 0 ||
                 encoding.compare(u"UTF-16le", Qt::CaseInsensitive) == 0)
            FEncoding = QStringConverter::Utf16LE;
        else
            FEncoding = QStringConverter::Utf8;
        FEncodingKnown = true;
    }
    return FEncodingKnown ? FEncoding : QStringConverter::Utf8;
}

int TDLSQLiteDatabase::SQLiteFileVersion(const QString &fileName)
{
    QFile file(fileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return 0;
    // Version 3 files begin with their signature, while version 2 files carry "SQLite 2" inside a
    // longer sentence; hence startsWith for one and contains for the other. Fifty bytes cover
    // both.
    const QByteArray header = file.read(50);
    if (!header.contains("SQLite"))
        return 0;
    if (header.startsWith("SQLite format 3"))
        return 3;
    if (header.contains("SQLite 2"))
        return 2;
    return 0;
}

// --- keys ---

void TDLSQLiteDatabase::SetEncryptionKeys(const QString &databaseName, const QByteArray &value)
{
    // The subscript adds an empty entry for a name not seen before. The reference is used again by
    // record, so nothing between here and there may insert or remove keys, which could move the
    // entries.
    QByteArray &slot = FEncryptionKeys[KeyName(databaseName)];
    // While closed the key is only recorded; OpenConnection hands the one recorded for main to the
    // library.
    if (!Connected()) {
        WipeKey(slot);
        slot = value;
        return;
    }
    // The recorded key changes only once the file has taken the new one.
    const auto record = [&slot, &value]() {
        WipeKey(slot);
        slot = value;
    };
    // An empty key goes to the library as a null pointer with length 0, the request to remove the
    // encryption.
    const void *bytes = value.isEmpty() ? nullptr : value.constData();
    const int count = static_cast<int>(value.size());
    // The v2 entry point comes first because it takes a database name. The older one re-keys main
    // only, so any other name is refused before it is called.
    if (FSQLite3Driver->sqlite3_rekey_v2 != nullptr) {
        const QByteArray name = databaseName.isEmpty() ? QByteArray("main") : databaseName.toUtf8();
        CheckResult(FSQLite3Driver->sqlite3_rekey_v2(FHandle, name.constData(), bytes, count), QString());
        record();
    } else if (FSQLite3Driver->sqlite3_rekey != nullptr) {
        if (!databaseName.isEmpty() && !SameIdentifier(databaseName, QStringLiteral("main")))
            throw CreateError(QStringLiteral("Encryption v2 is not supported by the SQLite library."), true);
        CheckResult(FSQLite3Driver->sqlite3_rekey(FHandle, bytes, count), QString());
        record();
    } else {
        throw CreateError(QStringLiteral("Encryption is not supported by the SQLite library."), true);
    }
}

QByteArray TDLSQLiteDatabase::GetEncryptionKeys(const QString &databaseName) const
{
    return FEncryptionKeys.value(KeyName(databaseName));
}

// --- connect, open, create, disconnect ---

void TDLSQLiteDatabase::DoConnect()
{
    if (Connected())
        return;
    TLogging::Log(this, QStringLiteral("connect ") + QFileInfo(FFileName).fileName() +
                            (FOpenReadOnly ? QStringLiteral(" (read-only)") : QString()));
    // Cleared before the attempt, so that GetStatus reports the outcome of the latest connect and
    // not of an earlier one.
    FCorruptedFile = false;
    FSavepoints.Clear();
    try {
        if (!FSQLite3Driver->sqlite3drv_driver_present())
            throw CreateError(QStringLiteral("SQLite Library not loaded"), true);
        // The open would fail on a missing file too, since it does not ask for creation; testing
        // first gives a message that names the file.
        if (!IsMemoryName(FFileName) && !QFileInfo::exists(FFileName))
            throw CreateError(QStringLiteral("File %1 does not exist").arg(FFileName), true);
        OpenConnection(false);
        FSQLite3Driver->sqlite3_collation_needed(FHandle, this, &TDLSQLiteDatabaseCallbacks::CollationNeeded);
    } catch (const ECustomException &error) {
        FCorruptedFile = true;
        TLogging::Log(this, QStringLiteral("connect failed: ") + error.Message());
        // A failed open can leave a handle behind, and GetConnected takes any handle for a
        // connection. It is closed here so that the object is really closed when the error reaches
        // the caller.
        if (FHandle != nullptr)
            DoDisconnect();
        throw;
    }
    TBaseDatabase::DoConnect();
    if (Connected()) {
        // The order counts: the version questions are asked for each database in the list, so the
        // list is read first, and the baseline is taken last so that a fresh connection shows no
        // pending changes.
        RefreshDatabases();
        CheckForChanges();
        SetCommittedBaseline();
    }
}

void TDLSQLiteDatabase::OpenConnection(bool create)
{
    // The guard lowers the mark on every way out, exceptions included.
    FOpening = true;
    const auto opened = qScopeGuard([this] { FOpening = false; });

    // Creating needs a writable file, so OpenReadOnly plays no part when create is set.
    int flags = create ? (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
                       : (FOpenReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    // Full-mutex mode lets the engine serialize calls on the handle; Busy and Interrupt may come
    // from other threads while a statement runs.
    flags |= SQLITE_OPEN_FULLMUTEX;
    // The engine knows only the lower-case spelling of the in-memory name; any other spelling
    // would name a file.
    const QByteArray fileName = IsMemoryName(FFileName) ? MemoryName.toUtf8() : FFileName.toUtf8();
    const int openResult = FSQLite3Driver->sqlite3_open_v2(fileName.constData(), &FHandle, flags, nullptr);
    // The engine hands out a handle even when opening fails; DoDisconnect closes it and lowers the count.
    if (FHandle != nullptr)
        NoteConnectionOpened(*FSQLite3Driver);
    CheckResult(openResult, QString());

    // Libraries without defensive mode answer with an error; the connection then runs without it.
    int defensive = 0;
    FSQLite3Driver->sqlite3_db_config(FHandle, SQLITE_DBCONFIG_DEFENSIVE, 1, &defensive);
    FDefensiveSuspended = false;
    FLibraryCatalog.ResetSupportsTableList();

    // The key has to be given before the first statement reads the file, and the query on
    // sqlite_master below is that statement.
    const QByteArray key = GetEncryptionKeys(QStringLiteral("main"));
    if (!key.isEmpty()) {
        int rc = 0;
        if (FSQLite3Driver->sqlite3_key != nullptr)
            rc = FSQLite3Driver->sqlite3_key(FHandle, key.constData(), static_cast<int>(key.size()));
        else if (FSQLite3Driver->sqlite3_key_v2 != nullptr)
            rc = FSQLite3Driver->sqlite3_key_v2(FHandle, "main", key.constData(), static_cast<int>(key.size()));
        else
            throw CreateError(QStringLiteral("SQLite library does not support encryption."), true);
        CheckResult(rc, QString());
    }

    // Opening does not yet read the file's content. This query returns no rows but makes the
    // engine load the schema, so a wrong key or a foreign file shows up here and not at the user's
    // first statement.
    try {
        Execute(QStringLiteral("select name from sqlite_master limit 0, 0"));
    } catch (ESQLiteException &error) {
        // Code 26 is SQLITE_NOTADB. With a key the message names the key as a possible cause;
        // without one the header is looked at for version 2; otherwise the engine's own message
        // stays.
        if (error.GetParam(QStringLiteral("ErrorCode")) == u"26") {
            error.SetIsFatal(true);
            if (!key.isEmpty())
                error.SetMessage(
                    QStringLiteral("File is encrypted or not a SQLite3 database or encryption key does not match"));
            else if (SQLiteFileVersion(FFileName) == 2)
                error.SetMessage(QStringLiteral("Database version is not supported"));
        }
        throw;
    }

    // Installed only after the probe above, so no progress or profile event is raised for it. The
    // engine calls the progress function about every 100 of its virtual machine instructions.
    FSQLite3Driver->sqlite3_progress_handler(FHandle, 100, &TDLSQLiteDatabaseCallbacks::Progress, this);
    if (FSQLite3Driver->sqlite3drv_supports_profile())
        FSQLite3Driver->sqlite3_profile(FHandle, &TDLSQLiteDatabaseCallbacks::Profile, this);
    // A lock held by another connection is waited for up to three seconds before the engine gives
    // up with SQLITE_BUSY.
    FSQLite3Driver->sqlite3_busy_timeout(FHandle, 3000);
    Execute(QStringLiteral("pragma full_column_names = 0"));
    Execute(QStringLiteral("pragma foreign_keys = ON"));
    // The flag may still be true from an earlier connection, and SetLoadExtensionEnabled returns
    // at once when the value is unchanged. Lowering it first makes sure the call reaches the new
    // handle.
    FLoadExtensionEnabled = false;
    SetLoadExtensionEnabled(true);
    try {
        // A savepoint outside a transaction opens one, and the rollback ends both. A library
        // without savepoints already fails at the first statement.
        Execute(QStringLiteral("savepoint test"));
        Execute(QStringLiteral("rollback"));
    } catch (const ECustomException &) {
        throw CreateError(QStringLiteral("SQLite versions prior to 3.6.8 are not supported"), true);
    }
    // Object texts cached from an earlier open may belong to another file or an older schema.
    FSchemaQueries.ClearDDLCache();
}

void TDLSQLiteDatabase::CreateDatabase(int autoVacuum, int pageSize, const QString &encoding,
                                       const QByteArray &encryptionKey)
{
    // Tested before the key is recorded: on an open connection SetEncryptionKeys would re-key the
    // current file.
    if (Connected())
        throw CreateError(QStringLiteral("Already connected"), true);
    // The connection is closed here, so this only records the key. OpenConnection then applies it
    // to the empty file before anything is written.
    SetEncryptionKeys(QStringLiteral("main"), encryptionKey);
    try {
        if (!FSQLite3Driver->sqlite3drv_driver_present())
            throw CreateError(QStringLiteral("SQLite Library not loaded"), true);
        if (!IsMemoryName(FFileName) && QFileInfo::exists(FFileName))
            throw CreateError(QStringLiteral("File %1 already exists").arg(FFileName), true);
        OpenConnection(true);
        // The page size first: once auto-vacuum is set the engine keeps its default page size.
        // An encrypted file keeps the encryption library's page size: a plain page size that
        // differs from the cipher's makes the new file unreadable.
        if (encryptionKey.isEmpty())
            FDatabaseParams.SetPageSize(pageSize);
        FDatabaseParams.SetAutoVacuum(autoVacuum);
        FDatabaseParams.SetEncoding(encoding);
    } catch (const ECustomException &) {
        // Also reached when the open was never tried; without a handle DoDisconnect skips the
        // engine calls.
        DoDisconnect();
        throw;
    }
    TBaseDatabase::DoConnect();
}

void TDLSQLiteDatabase::DoDisconnect()
{
    TLogging::Log(this, QStringLiteral("disconnect ") + QFileInfo(FFileName).fileName());
    try {
        if (GetInTransaction())
            Rollback();
    } catch (const ECustomException &) {
        // The handle is closed below whatever the rollback said; closing discards the transaction.
    }
    if (FHandle != nullptr) {
        // Both callbacks carry a plain pointer to this object, so they are taken off before
        // statements are finalized and the handle closes.
        if (FSQLite3Driver->sqlite3drv_supports_profile())
            FSQLite3Driver->sqlite3_profile(FHandle, nullptr, nullptr);
        FSQLite3Driver->sqlite3_progress_handler(FHandle, 100, nullptr, nullptr);
        // Statements go before the connection they were compiled on. Left open, they would make
        // sqlite3_close refuse with SQLITE_BUSY.
        DropKeptStatements();
        for (TSQLiteSQLHandle *handle : FSQLHandles)
            handle->Finalize();
        // Preferred because it accepts statements that are still open and frees the connection
        // once the last of them is finalized.
        if (FSQLite3Driver->sqlite3_close_v2 != nullptr)
            FSQLite3Driver->sqlite3_close_v2(FHandle);
        else
            FSQLite3Driver->sqlite3_close(FHandle);
        FHandle = nullptr;
        // Pairs with the count raised in OpenConnection. It sits inside the handle test, so a
        // second disconnect does not lower the count twice.
        NoteConnectionClosed(*FSQLite3Driver);
    }
    RefreshDatabases();
    FSavepoints.Clear();
    // The encoding belongs to the file just closed; the next open may meet another.
    FEncodingKnown = false;
    TBaseDatabase::DoDisconnect();
}

// --- collations on demand ---

void TDLSQLiteDatabase::InstallCollation(sqlite3 *handle, const char *name)
{
    const QString collation = QString::fromUtf8(name);
    // CompareNoCase is the fallback for every name not recognized below: "numericstring" gets the
    // numeric order, while "GERMAN" sorts as text without regard to case.
    SQLite3Types::CompareFunc compare = &TDLSQLiteDatabaseCallbacks::CompareNoCase;
    if (collation.compare(u"NUMERICSTRING", Qt::CaseInsensitive) == 0)
        compare = &TDLSQLiteDatabaseCallbacks::CompareNumeric;
    else if (collation.compare(u"IUNICODE", Qt::CaseInsensitive) == 0)
        compare = &TDLSQLiteDatabaseCallbacks::CompareCase;
    // The handle belongs to this connection's library, so its own entry point registers it.
    FSQLite3Driver->sqlite3_create_collation(handle, name, SQLITE_UTF16_ALIGNED, this, compare);
}

// --- callbacks and hooks ---

void TDLSQLiteDatabase::DoOnProgress(bool &continueRunning)
{
    if (OnProgress)
        OnProgress(this, continueRunning);
}

void TDLSQLiteDatabase::DoChange()
{
    if (OnChange)
        OnChange(this);
}

void TDLSQLiteDatabase::DoLoadExtension()
{
    // Counted even when nobody listens, so code that compares ExtensionLoadCount with a value it
    // kept still sees the load.
    ++FExtensionLoadCount;
    if (OnLoadExtension)
        OnLoadExtension(this);
}

void TDLSQLiteDatabase::DoBeforePrepare(const QString &sql)
{
    if (BeforePrepare)
        BeforePrepare(this, MaskedForOutside(sql));
}

void TDLSQLiteDatabase::DoAfterPrepare(const QString &sql, int errorCode)
{
    if (AfterPrepare)
        AfterPrepare(this, MaskedForOutside(sql), errorCode);
}

QString TDLSQLiteDatabase::MaskedForOutside(const QString &sql) const
{
    return MaskEncryptionKeys(sql);
}

// --- statement holds and readers ---

void TDLSQLiteDatabase::SetFirstHoldHook(std::function<void(TDLSQLiteDatabase *)> hook)
{
    FirstHoldHookSlot() = std::move(hook);
}

void TDLSQLiteDatabase::BeginHold()
{
    // A failed exchange reloads before with the current depth, so the loop ends with the depth
    // this hold really started from. When two threads start from 0, one ends with 0 and the other
    // with 1, and only the first can run the hook.
    int before = FHoldDepth.load();
    while (!FHoldDepth.compare_exchange_weak(before, before + 1)) {
    }
    // A first hold taken on a worker thread passes without the hook, and a later nested hold does
    // not make up for it.
    if (before == 0 && OnMainThread()) {
        const auto &hook = FirstHoldHookSlot();
        if (hook) {
            try {
                hook(this);
            } catch (...) {
            }
        }
    }
}

void TDLSQLiteDatabase::EndHold()
{
    // The loop stops at 0, so an EndHold without a matching BeginHold leaves the depth at 0 and
    // does not cancel out a later hold.
    int before = FHoldDepth.load();
    while (before > 0 && !FHoldDepth.compare_exchange_weak(before, before - 1)) {
    }
}

bool TDLSQLiteDatabase::Busy() const
{
    // Holds are asked first because they need no engine call and count even on a closed
    // connection.
    if (FHoldDepth.load() > 0)
        return true;
    if (!Connected())
        return false;
    // With a null schema name the engine reports the highest state among all databases of the
    // connection, so an open read already counts as busy.
    if (FSQLite3Driver->sqlite3_txn_state != nullptr)
        return FSQLite3Driver->sqlite3_txn_state(FHandle, nullptr) != SQLITE_TXN_NONE;
    // Libraries without sqlite3_txn_state are asked in two steps: an open transaction first, then
    // any statement stopped in the middle of its run.
    if (GetInTransaction())
        return true;
    if (FSQLite3Driver->sqlite3_next_stmt == nullptr)
        return false;
    for (sqlite3_stmt *stmt = FSQLite3Driver->sqlite3_next_stmt(FHandle, nullptr); stmt != nullptr;
         stmt = FSQLite3Driver->sqlite3_next_stmt(FHandle, stmt)) {
        if (StatementIsBusy(stmt))
            return true;
    }
    return false;
}

void TDLSQLiteDatabase::RegisterCursorHolder(IDLCursorHolder *holder)
{
    // A holder already listed is not added again, so ReleaseCursors asks it once.
    if (holder == nullptr || std::find(FCursorHolders.begin(), FCursorHolders.end(), holder) != FCursorHolders.end())
        return;
    FCursorHolders.push_back(holder);
}

void TDLSQLiteDatabase::UnregisterCursorHolder(IDLCursorHolder *holder)
{
    // During destruction the list stays as it is; the destructor empties it in one go.
    if (holder == nullptr || FDestroying)
        return;
    FCursorHolders.erase(std::remove(FCursorHolders.begin(), FCursorHolders.end(), holder), FCursorHolders.end());
}

void TDLSQLiteDatabase::ReleaseCursors()
{
    // Last to first; a holder may unregister itself or others while it releases.
    for (auto i = static_cast<qsizetype>(FCursorHolders.size()) - 1; i >= 0; --i) {
        if (i >= static_cast<qsizetype>(FCursorHolders.size()))
            continue;
        FCursorHolders[static_cast<size_t>(i)]->ReleaseCursor();
    }
}

bool TDLSQLiteDatabase::AnyCursorReading() const
{
    return std::any_of(FCursorHolders.begin(), FCursorHolders.end(),
                       [](const IDLCursorHolder *holder) { return holder->IsLoading(); });
}

// The floor of 1 keeps a noted read apart from 0, which stands for none.
void TDLSQLiteDatabase::NoteRead()
{
    // The monotonic clock: a change of the wall clock neither delays nor hurries the reset.
    FLastLockTime = std::max<qint64>(
        1, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count());
}

void TDLSQLiteDatabase::ResetHandles()
{
    // A statement left in the middle of its rows keeps its read lock on the file; resetting it
    // lets the lock go.
    for (TSQLiteSQLHandle *handle : FSQLHandles)
        handle->Reset();
    ReleaseCursors();
    // Reached only when no call above threw. After an exception the time stays set, and the idle
    // reset tries again at a later tick.
    FLastLockTime = 0;
}

bool TDLSQLiteDatabase::IdleStatementReset()
{
    if (FDestroying)
        return false;
    // A held connection is in use elsewhere (a worker may be stepping its statements and setting
    // the lock time), so the hold is asked first and the lock time read only when none is left.
    if (FHoldDepth.load() > 0 || FLastLockTime <= 0)
        return true;
    const qint64 now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    // With ticks every 100 ms, a read noted at 5000 is not yet due at 6000, since the difference
    // must exceed 1000, but is at 6100. A reader that is still loading puts the reset off to a
    // later tick.
    if (now - FLastLockTime > 1000 && !AnyCursorReading()) {
        try {
            ResetHandles();
        } catch (...) {
        }
    }
    return true;
}

bool TDLSQLiteDatabase::IsOwnStatement(sqlite3_stmt *statement) const
{
    if (statement == nullptr)
        return false;
    // Two sources are compared: the registered handles' current statements and the cursors of the
    // registered readers. Statements held in the reuse cache are not looked up here.
    for (const TSQLiteSQLHandle *handle : FSQLHandles) {
        if (handle->Handle() == statement)
            return true;
    }
    return std::any_of(FCursorHolders.begin(), FCursorHolders.end(),
                       [statement](const IDLCursorHolder *holder) { return holder->CursorStatement() == statement; });
}

QList<TOpenStatement> TDLSQLiteDatabase::GetOpenStatements() const
{
    QList<TOpenStatement> list;
    if (!Connected() || FSQLite3Driver->sqlite3_next_stmt == nullptr)
        return list;
    // Passing null yields the engine's first statement, and passing a statement yields the one
    // after it; null ends the walk.
    for (sqlite3_stmt *stmt = FSQLite3Driver->sqlite3_next_stmt(FHandle, nullptr); stmt != nullptr;
         stmt = FSQLite3Driver->sqlite3_next_stmt(FHandle, stmt)) {
        // Statements kept for reuse are idle and the connection's own.
        if (FKeptStatements->Holds(stmt))
            continue;
        QString sql;
        if (FSQLite3Driver->sqlite3_sql != nullptr)
            sql = MaskedForOutside(QString::fromUtf8(FSQLite3Driver->sqlite3_sql(stmt)));
        list.append({sql, stmt});
    }
    return list;
}

int TDLSQLiteDatabase::OpenStatementCount() const
{
    if (!Connected() || FSQLite3Driver->sqlite3_next_stmt == nullptr)
        return 0;
    int count = 0;
    // Skips the same kept statements as GetOpenStatements, so the count agrees with that list's
    // length, but copies and masks no texts.
    for (sqlite3_stmt *stmt = FSQLite3Driver->sqlite3_next_stmt(FHandle, nullptr); stmt != nullptr;
         stmt = FSQLite3Driver->sqlite3_next_stmt(FHandle, stmt))
        count += FKeptStatements->Holds(stmt) ? 0 : 1;
    return count;
}

bool TDLSQLiteDatabase::StatementIsBusy(sqlite3_stmt *statement) const
{
    // Busy means stepped at least once and neither run to its end nor reset. A library without the
    // entry point gives false, so Busy then finds no running statement this way.
    return statement != nullptr && FSQLite3Driver->sqlite3_stmt_busy != nullptr &&
           FSQLite3Driver->sqlite3_stmt_busy(statement) != 0;
}

void TDLSQLiteDatabase::RegisterHandle(TSQLiteSQLHandle *handle)
{
    FSQLHandles.push_back(handle);
}

void TDLSQLiteDatabase::UnregisterHandle(TSQLiteSQLHandle *handle)
{
    // A handle that is not in the list leaves it unchanged.
    FSQLHandles.erase(std::remove(FSQLHandles.begin(), FSQLHandles.end(), handle), FSQLHandles.end());
}

} // namespace Tallowin
