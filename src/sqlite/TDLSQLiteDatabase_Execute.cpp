// Statements, parameters and execution: statement handles, compiling and stepping with the
// bookkeeping before and after each statement, parameter binding, field values as parameters,
// the small queries and probes, and the error reports.
#include "foundation/MetaTypeKinds.h"
#include "platform/dataaccess/TDataAccessTypes.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "sql/SQLQuoting.h"
#include "sql/SQLiteParseHelpers.h"
#include "sql/SplitSQLScript.h"
#include "sql/TSQLiteParser.h"
#include "sql/TSelectStmt.h"
#include "sqlite/ChangeCheckSkip_p.h"
#include "sqlite/ESQLiteException.h"
#include "sqlite/ParamBindings.h"
#include "sqlite/SQLiteErrors.h"
#include "sqlite/SQLiteText.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLStatementInfo.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TSQLiteSQLHandle.h"
#include "sqlite/TStatementCache.h"
#include "sqlite/TStatementGuards.h"
#include "values/DayCount.h"
#include "values/StoredDateTime.h"
#include "values/StoredGuids.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QUuid>
#include <QVarLengthArray>

#include <sqlite3.h>

namespace Tallowin {

// --- statement handles ---

TSQLiteSQLHandle::TSQLiteSQLHandle(TDLSQLiteDatabase *database, const QString &sql)
    : FDatabase(database), FItems(SplitSQLScript(sql))
{
    // A handle may be made without a database, so every later use of FDatabase in this class tests
    // the pointer first.
    if (FDatabase != nullptr)
        FDatabase->RegisterHandle(this);
}

// Finalize comes first because it still needs the driver of FDatabase. The handle leaves the
// database's list only once it holds no statement.
TSQLiteSQLHandle::~TSQLiteSQLHandle()
{
    Finalize();
    if (FDatabase != nullptr)
        FDatabase->UnregisterHandle(this);
}

// Gives an empty text when FCurrent points at no item, so callers can pass the result on without a
// range check of their own.
QString TSQLiteSQLHandle::CurrentStatement() const
{
    if (FCurrent < 0 || FCurrent >= FItems.size())
        return {};
    return FItems.at(FCurrent);
}

void TSQLiteSQLHandle::Reset()
{
    // The driver is called only while the connection is open. The result of the reset is not
    // looked at, since it repeats the error of the last step.
    if (FSQLHandle != nullptr && FDatabase != nullptr && FDatabase->Connected())
        FDatabase->SQLite3Driver()->sqlite3_reset(FSQLHandle);
    FLastSteppedRecNo = 0;
}

// May be called repeatedly: the pointer is cleared at the end, so a second call does nothing.
// Without a connection the pointer is dropped and the engine is not called.
void TSQLiteSQLHandle::Finalize()
{
    if (FSQLHandle != nullptr && FDatabase != nullptr && FDatabase->Connected())
        FDatabase->SQLite3Driver()->sqlite3_finalize(FSQLHandle);
    FSQLHandle = nullptr;
}

// The caller owns the handle. The script is split at once, but nothing is compiled until Prepare.
std::unique_ptr<TSQLHandle> TDLSQLiteDatabase::CreateSQLHandle(const QString &sql)
{
    return std::make_unique<TSQLiteSQLHandle>(this, sql);
}

// --- compiling ---

namespace {

using TUtf8Bytes = QVarLengthArray<char, 512>;

/// Puts text into bytes as UTF-8 followed by a NUL and returns its length without the NUL;
/// -1 (bytes untouched) when the text holds a surrogate. The engine reads a lone surrogate from
/// UTF-16 in its own way, so such a text must go in as UTF-16 to be read as before; any other
/// text gives the engine the bytes it would convert it to itself.
qsizetype ToUtf8WithoutSurrogates(const QString &text, TUtf8Bytes &bytes)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    unsigned surrogates = 0;
    // The mask keeps the top five bits, which are the same for all of D800 to DFFF: D83D gives
    // D800 and counts, E000 stays E000 and does not. Proper pairs count as well as lone
    // surrogates. The loop has no early exit and gathers the answer in one variable.
    for (qsizetype i = 0; i < text.size(); ++i)
        surrogates |= unsigned((units[i] & 0xF800) == 0xD800);
    if (surrogates != 0)
        return -1;
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    // requiredSpace is an upper bound, not the exact length, hence the pointer difference returned
    // below. The extra byte is for the NUL.
    bytes.resize(utf8.requiredSpace(text.size()) + 1);
    char *end = utf8.appendToBuffer(bytes.data(), text);
    *end = '\0';
    return end - bytes.data();
}

} // namespace

// Returns the engine's code and leaves it to the caller whether a failure is an error or an
// answer, as in the probes further down. On SQLITE_OK the statement can still be empty, when the
// text holds only blanks or comments.
int TDLSQLiteDatabase::PrepareStatement(const QString &sql, TStatementGuard &statement)
{
    CheckConnected();
    SuspendDefensiveIfNeeded(sql);
    DoBeforePrepare(sql);
    // Compiled from UTF-8 where the text allows it, which spares the engine a converted copy;
    // both forms stop at the first NUL character.
    TUtf8Bytes bytes;
    // The conversion runs in the condition, so the bytes are filled before either call reads them.
    // The null tail pointer means that only the first statement of the text is compiled and what
    // follows it is ignored.
    const int code = ToUtf8WithoutSurrogates(sql, bytes) >= 0
                         ? FSQLite3Driver->sqlite3_prepare_v2(FHandle, bytes.data(), -1, statement.Receive(), nullptr)
                         : FSQLite3Driver->sqlite3_prepare16_v2(FHandle, sql.utf16(), -1, statement.Receive(), nullptr);
    // Taken right after the compile, because a later call on the connection could replace the
    // engine's error. AddErrorContext uses it to mark the place in the text.
    FLastErrorByteOffset = code != SQLITE_OK ? FSQLite3Driver->sqlite3drv_get_error_byte_offset(FHandle) : -1;
    // The profile event of the statement can then hand on this text instead of a converted copy.
    if (OnProfile && code == SQLITE_OK)
        NoteCompiledStatementText(sql);
    DoAfterPrepare(sql, code);
    return code;
}

// The guard can be empty although nothing was raised, since an empty text compiles to no
// statement. Callers that step must test it.
TStatementGuard TDLSQLiteDatabase::PrepareStatementOrRaise(const QString &sql)
{
    TStatementGuard statement(*FSQLite3Driver);
    const int code = PrepareStatement(sql, statement);
    if (code != SQLITE_OK) {
        statement.Reset();
        CheckResult(code, sql);
    }
    return statement;
}

// Compiles the next statement of the script into the handle. Each call moves one statement on and
// ExecuteNext then runs it, so the two calls must alternate.
void TDLSQLiteDatabase::Prepare(TSQLHandle *sqlHandle)
{
    CheckConnected();
    auto *handle = static_cast<TSQLiteSQLHandle *>(sqlHandle);
    handle->Finalize();
    handle->FCurrent = handle->FNext;
    // The advance happens even when the compile raises. With FNext at 2, a failure leaves FCurrent
    // at 2, so that CurrentStatement names the failed text, and FNext at 3, so that another call
    // goes on with the following statement.
    const auto advance = qScopeGuard([handle] { ++handle->FNext; });
    // Release hands the statement over to the handle, which from here on has to finalize it.
    handle->FSQLHandle = PrepareStatementOrRaise(handle->CurrentStatement()).Release();
}

// Steps the prepared statement once and finalizes it, so a handle needs a new Prepare before each
// run. Rows are not handed out; GetRecordSet is the way to read them.
void TDLSQLiteDatabase::ExecuteNext(TSQLHandle *sqlHandle)
{
    CheckConnected();
    auto *handle = static_cast<TSQLiteSQLHandle *>(sqlHandle);
    // Whatever happens, a connection back in autocommit mode has no savepoint open.
    const auto afterStep = qScopeGuard([this] {
        if (!GetInTransaction())
            FSavepoints.Clear();
    });
    // Null after a text that compiled to nothing. No events are raised for it, but the savepoint
    // check above still runs.
    if (handle->FSQLHandle == nullptr)
        return;
    const QString statement = handle->CurrentStatement();
    BeforeExecuteSQL(statement);
    {
        // The step's own error is what the engine reports until the statement is finalized.
        const auto finalize = qScopeGuard([handle] { handle->Finalize(); });
        const int code = FSQLite3Driver->sqlite3_step(handle->FSQLHandle);
        if (code != SQLITE_ROW && code != SQLITE_DONE)
            CheckResult(code, statement);
    }
    // Reached only when no error was raised, and after the inner block has finalized the
    // statement. The events therefore do not meet it half-run.
    AfterExecuteSQL(statement);
}

void TDLSQLiteDatabase::Execute(const QString &sql)
{
    Execute(sql, static_cast<const TParams *>(nullptr));
}

// A single short write takes the path through ExecuteKept; everything else is split and run one
// statement at a time.
void TDLSQLiteDatabase::Execute(const QString &sql, const TParams *params)
{
    CheckConnected();
    switch (TSQLStatementInfo::MainCommand(sql)) {
    case TSQLCommand::scDetach:
    case TSQLCommand::scDropIndex:
    case TSQLCommand::scDropTable:
    case TSQLCommand::scDropTrigger:
    case TSQLCommand::scDropView:
        // SQLite refuses to drop a table or detach a database while a statement is still reading
        // from it, so the open cursors have to let go first.
        ReleaseCursors();
        break;
    default:
        break;
    }
    if (ExecuteKept(sql, params))
        return;
    THoldScope hold(*this);
    TSQLiteSQLHandle handle(this, sql);
    // Each statement is compiled just before it runs, not all of them beforehand: an insert may
    // need the table that the statement before it creates.
    while (!handle.Complete()) {
        Prepare(&handle);
        // The same parameters are offered to each statement of the script. An unnamed first one
        // goes to parameter 1 of every statement that has one, and those without a match are
        // passed over.
        if (params != nullptr && params->Count() > 0)
            BindParams(&handle, params);
        ExecuteNext(&handle);
    }
}

// --- kept statements ---
//
// A kept statement runs with the same bookkeeping as a compiled one: the prepare events, the
// handle resets and the execute events come in the same order, so only the compile is saved.

namespace {

// Whether the text holds "sqlite_" in any case (a name of the schema tables, say). Looks only
// at the underscores: a case-blind search of the whole text would cost more than the write.
bool MentionsSQLitePrefix(QStringView text)
{
    static constexpr QLatin1StringView Prefix("sqlite");
    // The search starts at index 6, the length of the prefix, so the six characters before the
    // underscore always exist. In "sqlite_master" the underscore is at 6 and characters 0 to 5
    // match. A longer name such as "mysqlite_x" matches too, which only costs the shortcut in
    // RunWrite.
    for (qsizetype at = text.indexOf(u'_', Prefix.size()); at >= 0; at = text.indexOf(u'_', at + 1))
        if (text.mid(at - Prefix.size(), Prefix.size()).compare(Prefix, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Only row writes qualify. Execute runs all other commands through a statement handle.
bool IsKeptWrite(const QString &statement)
{
    switch (TSQLStatementInfo::MainCommand(statement)) {
    case TSQLCommand::scInsert:
    case TSQLCommand::scUpdate:
    case TSQLCommand::scDelete:
        return true;
    default:
        return false;
    }
}

// Whether sql may be one write worth the split that tells: only a short text that starts as a
// write is split to see whether it is one statement, a long script is split once, by its run.
bool IsShortWrite(const QString &sql)
{
    // Counted in UTF-16 units, and exactly 8192 still qualifies. The size is tested first, so a
    // longer text is not even looked at for its command.
    constexpr qsizetype LongestKeptText = 8192;
    return sql.size() <= LongestKeptText && IsKeptWrite(sql);
}

} // namespace

int TDLSQLiteDatabase::KeptStatementCount() const
{
    return FKeptStatements->Count();
}

// FKeptScript and FKeptScriptStatement stay as they are. They hold only text, and
// TakeKeptStatement compiles again when the cache has no statement for it.
void TDLSQLiteDatabase::DropKeptStatements()
{
    FKeptStatements->Clear();
}

// The caller owns what it gets and returns it with GiveBack after a successful run. If an error
// comes between, the guard finalizes the statement and it does not go back into the cache.
TStatementGuard TDLSQLiteDatabase::TakeKeptStatement(const QString &sql)
{
    TStatementGuard statement = FKeptStatements->Take(sql, *FSQLite3Driver);
    if (!statement)
        return PrepareStatementOrRaise(sql);
    DoBeforePrepare(sql);
    // The value a successful compile leaves, so that the next error does not show a position from
    // an older text.
    FLastErrorByteOffset = -1;
    DoAfterPrepare(sql, SQLITE_OK);
    return statement;
}

// False means that nothing was run and the caller must execute the text itself. True means that it
// ran; a failure of the statement is raised, not returned.
bool TDLSQLiteDatabase::ExecuteKept(const QString &sql, const TParams *params)
{
    // The cheapest case comes first: the same script as last time needs one comparison. Next comes
    // the remembered split, and only then a new one.
    if (sql != FKeptScript) {
        if (const QString *split = FKeptStatements->FindSplit(sql)) {
            FKeptScriptStatement = *split;
        } else {
            if (!IsShortWrite(sql))
                return false;
            const QStringList statements = SplitSQLScript(sql);
            // The text starting as a write is not enough. "insert into t values (1); delete from
            // t" splits into two statements and goes back to Execute.
            if (statements.size() != 1 || !IsKeptWrite(statements.front()))
                return false;
            FKeptScriptStatement = statements.front();
            FKeptStatements->RememberSplit(sql, FKeptScriptStatement);
        }
        // Set only once FKeptScriptStatement holds the matching statement. The early returns above
        // leave both fields as they were, so the pair always belongs together.
        FKeptScript = sql;
    }
    // A copy: what runs inside the events may execute another script.
    const QString statementText = FKeptScriptStatement;
    RunWrite(statementText, params, true);
    return true;
}

// Runs one statement of a script that the caller has already taken apart, with the same events as
// Execute but without filling the statement cache for a short write.
void TDLSQLiteDatabase::ExecuteScriptStatement(const QString &statement)
{
    CheckConnected();
    // The same test as Execute's, without the caches: the text of a script comes once.
    if (IsShortWrite(statement)) {
        const QStringList statements = SplitSQLScriptUncached(statement);
        if (statements.size() == 1 && IsKeptWrite(statements.front())) {
            RunWrite(statements.front(), nullptr, false);
            return;
        }
    }
    // Everything else takes the general way, which also releases the cursors before a drop or
    // detach.
    Execute(statement);
}

// Runs one write from compile to change check. With keep the statement comes from the cache and
// returns to it; without, it is compiled and finalized here. The text must be the single statement
// itself, as it is the key of the cache.
void TDLSQLiteDatabase::RunWrite(const QString &statementText, const TParams *params, bool keep)
{
    THoldScope hold(*this);
    TStatementGuard statement = keep ? TakeKeptStatement(statementText) : PrepareStatementOrRaise(statementText);
    // A text that compiled to nothing ends here, without execute events.
    if (!statement)
        return;
    // Bound before the execute events, so an unsupported parameter type is raised before
    // BeforeExecute is told of the statement.
    if (params != nullptr && params->Count() > 0)
        BindParamsToStatement(statement.Get(), params, statementText);
    // Whatever happens, a connection back in autocommit mode has no savepoint open.
    const auto afterStep = qScopeGuard([this] {
        if (!GetInTransaction())
            FSavepoints.Clear();
    });
    // Must stay ahead of the lock test that follows: a handler of BeforeExecute can run statements
    // of its own, and so begin or end a transaction.
    BeforeExecuteSQL(statementText);
    // A row write that starts with the write lock of every database already held (and does not
    // name the schema tables) leaves the versions as the last check saw them.
    const bool locksHeldBefore =
        !MentionsSQLitePrefix(statementText) && ChangeCheck::HoldsEveryWriteLock(*FSQLite3Driver, FHandle, FDatabases);
    // A failing statement is finalized by its guard, after its error was read.
    const int code = FSQLite3Driver->sqlite3_step(statement.Get());
    // A write with a RETURNING clause answers its first step with a row, so SQLITE_ROW is success
    // here as well.
    if (code != SQLITE_ROW && code != SQLITE_DONE)
        CheckResult(code, statementText);
    // Finalized before the events after it, as a compiled statement of a script is.
    if (keep)
        FKeptStatements->GiveBack(statementText, std::move(statement), *FSQLite3Driver);
    else
        statement.Reset();
    // Opened only now, since BeforeExecuteSQL clears VersionsUnchangedFor. It spans just the call
    // that may end in CheckForChanges. When the locks were not held beforehand it gets a null and
    // vouches for no database.
    const ChangeCheck::TVersionsUnchangedScope versionsUnchanged(locksHeldBefore ? this : nullptr);
    AfterExecuteSQL(statementText);
}

// Reads the first column of the first row through the cache, without execute events. The result is
// 0 without a connection, without a row and for a NULL; an engine error is raised.
qint64 TDLSQLiteDatabase::KeptIntegerValue(const QString &sql)
{
    if (!Connected())
        return 0;
    TStatementGuard statement = TakeKeptStatement(sql);
    if (!statement)
        return 0;
    const int code = FSQLite3Driver->sqlite3_step(statement.Get());
    // Gets the code of a good step too, so CheckResult has to let SQLITE_ROW and SQLITE_DONE pass.
    CheckResult(code, sql);
    // The value is read while the statement still stands on its row; the next line gives the
    // statement away.
    const qint64 value = code == SQLITE_ROW ? FSQLite3Driver->sqlite3_column_int64(statement.Get(), 0) : 0;
    FKeptStatements->GiveBack(sql, std::move(statement), *FSQLite3Driver);
    return value;
}

// The parameters get no names, so they bind by position: with the values 5 and "a", parameter 1
// becomes the integer 5 and parameter 2 the text "a".
void TDLSQLiteDatabase::Execute(const QString &sql, const QVariantList &values)
{
    TParams params;
    for (const QVariant &value : values) {
        TParam &param = params.CreateParam(TFieldType::ftUnknown, QString());
        if (IsIntegerMetaType(value.typeId())) {
            param.SetDataType(TFieldType::ftLargeint);
            param.SetValue(value.toLongLong());
            continue;
        }
        switch (value.typeId()) {
        case QMetaType::Bool:
            param.SetDataType(TFieldType::ftBoolean);
            param.SetValue(value);
            break;
        case QMetaType::QChar:
        case QMetaType::QString:
            param.SetDataType(TFieldType::ftString);
            param.SetValue(value.toString());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            param.SetDataType(TFieldType::ftFloat);
            param.SetValue(value.toDouble());
            break;
        case QMetaType::QByteArray:
            param.SetDataType(TFieldType::ftBlob);
            param.SetValue(value);
            break;
        default:
            // Untyped: binding reports the unsupported type.
            param.SetValue(value);
            // Set after the value, so the type is ftUnknown when the parameter is bound, whatever
            // SetValue makes of it.
            param.SetDataType(TFieldType::ftUnknown);
            break;
        }
    }
    Execute(sql, &params);
}

// --- before and after each statement ---

const TSQLStatementInfo &TDLSQLiteDatabase::StatementInfo(const QString &sql)
{
    // Keeps the analysis of the last text only. The reference returned is good until a call with
    // another text replaces it, so do not hold it across an event, whose handler may execute
    // something else.
    if (!FInfoCache || FInfoCacheSQL != sql) {
        // Analyzed before the text is stored: if the analysis raises, the former text and its
        // analysis stay paired.
        FInfoCache = std::make_unique<TSQLStatementInfo>(TSQLStatementInfo::Analyze(sql));
        FInfoCacheSQL = sql;
    }
    return *FInfoCache;
}

void TDLSQLiteDatabase::BeforeExecuteSQL(const QString &sql)
{
    // Whatever runs now (also inside the events of another statement) may move a version.
    ChangeCheck::VersionsUnchangedFor = nullptr;
    // A half-read statement keeps its read transaction open and can block what follows. A SELECT
    // disturbs no other reader, so it leaves the handles alone.
    if (TSQLStatementInfo::MainCommand(sql) != TSQLCommand::scSelect)
        ResetHandles();
    if (BeforeExecute)
        BeforeExecute(this, MaskedForOutside(sql));
}

// Called only after a successful step. It first brings the keys, savepoints and database list up
// to date, then raises the event, and looks for changes last.
void TDLSQLiteDatabase::AfterExecuteSQL(const QString &sql)
{
    // Only a cached answer can go stale; without one the text need not be searched.
    if (FEncodingKnown && sql.contains(QLatin1StringView("encoding"), Qt::CaseInsensitive))
        DropCachedEncoding();
    const TSQLCommand command = TSQLStatementInfo::MainCommand(sql);
    switch (command) {
    case TSQLCommand::scAttach: {
        const TSQLStatementInfo &info = StatementInfo(sql);
        // The name is stored unquoted and in lower case, so a database attached as "Aux" is found
        // again by a detach of AUX.
        if (!info.DatabaseName.isEmpty())
            FEncryptionKeys[DequoteIdentifier(info.DatabaseName).toLower()] = info.EncryptionKey;
        break;
    }
    case TSQLCommand::scCommit:
    case TSQLCommand::scEnd:
        // A commit ends all savepoints along with the transaction.
        FSavepoints.Clear();
        SetCommittedBaseline();
        break;
    case TSQLCommand::scDetach: {
        const TSQLStatementInfo &info = StatementInfo(sql);
        auto it = FEncryptionKeys.find(DequoteIdentifier(info.DatabaseName).toLower());
        if (it != FEncryptionKeys.end()) {
            it->fill('\0');
            FEncryptionKeys.erase(it);
        }
        break;
    }
    case TSQLCommand::scPragma:
        RecordKeyOfPragma(StatementInfo(sql));
        RestoreDefensiveIfNeeded(sql);
        break;
    case TSQLCommand::scRelease:
        FSavepoints.Release(StatementInfo(sql).SavepointName);
        break;
    case TSQLCommand::scRollback:
        // Serves both forms: ROLLBACK TO passes its savepoint's name, while a plain ROLLBACK names
        // none. Unlike a commit it sets no new baseline.
        FSavepoints.Rollback(StatementInfo(sql).SavepointName);
        break;
    case TSQLCommand::scSavepoint:
        FSavepoints.Savepoint(StatementInfo(sql).SavepointName);
        break;
    default:
        break;
    }
    switch (command) {
    case TSQLCommand::scAttach:
    case TSQLCommand::scCreateTable:
    case TSQLCommand::scCreateView:
    case TSQLCommand::scCreateVirtualTable:
    case TSQLCommand::scDetach:
    case TSQLCommand::scDropTable:
    case TSQLCommand::scDropView:
        // Stands in a second switch, so that the key of an attached database is already recorded,
        // or that of a detached one removed, when the list is read again.
        RefreshDatabases();
        break;
    default:
        break;
    }
    // Raised after the bookkeeping, so a handler already sees the new state of savepoints and
    // databases.
    DoAfterExecute(MaskedForOutside(sql));
    // Reading commands start no change check, and while FChangeLockCount is above 0 no other
    // command does either.
    if (FChangeLockCount == 0 && command != TSQLCommand::scPragma && command != TSQLCommand::scSelect)
        CheckForChanges();
}

void TDLSQLiteDatabase::DoAfterExecute(const QString &maskedSQL)
{
    if (AfterExecute)
        AfterExecute(this, maskedSQL);
}

void TDLSQLiteDatabase::RecordKeyOfPragma(const TSQLStatementInfo &info)
{
    if (!FSQLite3Driver->sqlite3drv_supports_encryption() && !FSQLite3Driver->sqlite3drv_supports_encryption_v2())
        return;
    const QString name = info.PragmaName.toLower();
    const bool hex = name == u"hexkey" || name == u"hexrekey";
    if (!hex && name != u"key" && name != u"rekey")
        return;
    try {
        QByteArray &slot = FEncryptionKeys[QStringLiteral("main")];
        // Converted before the slot is touched, so a value that raises leaves the key recorded
        // earlier in place.
        QByteArray key = KeyValueToBytes(info.PragmaValue, hex);
        slot.fill('\0');
        slot = key;
    } catch (const ECustomException &) {
        // Digits the engine accepted but that are no hexadecimal key: nothing is recorded.
    }
}

// --- defensive mode around writable_schema ---

namespace {

// 0 not applicable, 1 switching on, -1 switching off.
int WritableSchemaSwitch(const QString &sql)
{
    if (TSQLStatementInfo::MainCommand(sql) != TSQLCommand::scPragma ||
        !sql.contains(QLatin1StringView("writable_schema"), Qt::CaseInsensitive))
        return 0;
    const TSQLStatementInfo info = TSQLStatementInfo::Analyze(sql);
    if (info.PragmaName.compare(u"writable_schema", Qt::CaseInsensitive) != 0)
        return 0;
    const QString value = DequoteIdentifier(info.PragmaValue.trimmed());
    const bool on = value.compare(u"on", Qt::CaseInsensitive) == 0 || value.compare(u"yes", Qt::CaseInsensitive) == 0 ||
                    value.compare(u"true", Qt::CaseInsensitive) == 0 || value == u"1";
    return on ? 1 : -1;
}

} // namespace

void TDLSQLiteDatabase::SuspendDefensiveIfNeeded(const QString &sql)
{
    if (FDefensiveSuspended || WritableSchemaSwitch(sql) != 1)
        return;
    int value = 0;
    // The third argument 0 switches defensive mode off. The engine writes the resulting setting
    // into value, which is not needed here.
    FSQLite3Driver->sqlite3_db_config(FHandle, SQLITE_DBCONFIG_DEFENSIVE, 0, &value);
    FDefensiveSuspended = true;
}

void TDLSQLiteDatabase::RestoreDefensiveIfNeeded(const QString &sql)
{
    if (!FDefensiveSuspended || WritableSchemaSwitch(sql) != -1)
        return;
    int value = 0;
    FSQLite3Driver->sqlite3_db_config(FHandle, SQLITE_DBCONFIG_DEFENSIVE, 1, &value);
    FDefensiveSuspended = false;
}

// --- parameters ---

void TDLSQLiteDatabase::GetParamNames(const QString &sql, QStringList &paramNames)
{
    // Cleared before anything can fail, so the caller gets an empty list without a connection or
    // for a text that does not compile. Neither case is raised.
    paramNames.clear();
    if (!Connected())
        return;
    TStatementGuard stmt(*FSQLite3Driver);
    if (PrepareStatement(sql, stmt) != SQLITE_OK || !stmt)
        return;
    const int count = FSQLite3Driver->sqlite3_bind_parameter_count(stmt.Get());
    // The engine numbers parameters from 1. The names keep their prefix, and a plain "?" has none
    // and adds an empty text, so entry i - 1 always belongs to parameter i. "select :a, ?, :a"
    // gives ":a" and an empty name, as a repeated name is one parameter.
    for (int i = 1; i <= count; ++i)
        paramNames.append(QString::fromUtf8(FSQLite3Driver->sqlite3_bind_parameter_name(stmt.Get(), i)));
}

// Values set earlier are lost. The new parameters have no type yet, which must be set before a
// value other than null can be bound.
void TDLSQLiteDatabase::CreateParams(const QString &sql, TParams &params)
{
    params.Clear();
    QStringList names;
    GetParamNames(sql, names);
    for (const QString &name : names)
        params.CreateParam(TFieldType::ftUnknown, name);
}

void TDLSQLiteDatabase::BindParams(TSQLHandle *sqlHandle, const TParams *params)
{
    if (sqlHandle == nullptr)
        throw EAssertionFailed(QStringLiteral("BindParams: no statement handle"));
    auto *handle = static_cast<TSQLiteSQLHandle *>(sqlHandle);
    // Not an error: an empty statement of a script has nothing to bind to.
    if (handle->FSQLHandle == nullptr)
        return;
    BindParamsToStatement(handle->FSQLHandle, params, handle->CurrentStatement());
}

// Finds the number of each parameter by its name, or by its place in the list. A name without a
// prefix, such as "id", keeps the index -1 and is not bound.
void TDLSQLiteDatabase::BindParamsToStatement(sqlite3_stmt *stmt, const TParams *params, const QString &statementText)
{
    if (stmt == nullptr || params == nullptr)
        return;
    const int parameterCount = FSQLite3Driver->sqlite3_bind_parameter_count(stmt);
    for (int i = 0; i < params->Count(); ++i) {
        const TParam &param = (*params)[i];
        const QString &name = param.Name();
        int index = -1;
        if (name.isEmpty()) {
            index = i + 1;
        } else if (name.front() == u'$' || name.front() == u':' || name.front() == u'@') {
            // The engine compares the name with its prefix and answers 0 for an unknown one, which
            // the range test below passes over.
            index = FSQLite3Driver->sqlite3_bind_parameter_index(stmt, name.toUtf8().constData());
        } else if (name.front() == u'?') {
            if (name.size() == 1) {
                index = i + 1;
            } else {
                bool ok = false;
                // "?3" means parameter 3, wherever it stands in the list. "?x" is raised as a
                // conversion error.
                index = name.mid(1).toInt(&ok);
                if (!ok)
                    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(name.mid(1)));
            }
        }
        // Skipped silently, because one list of parameters serves all statements of a script and
        // not each of them uses all.
        if (index < 1 || index > parameterCount)
            continue;
        BindParam(stmt, index, param, statementText);
    }
}

namespace {

/// Binds a copy of text. Text without surrogates goes in as UTF-8, which the engine keeps as it
/// is in a UTF-8 database (from UTF-16 it would convert it at the bind); text with surrogates
/// goes in as UTF-16, so that a lone one is treated by the engine as before.
int BindTextToStatement(const TSQLite3Driver &d, sqlite3_stmt *stmt, int index, const QString &text)
{
    TUtf8Bytes bytes;
    const qsizetype length = ToUtf8WithoutSurrogates(text, bytes);
    // The length is in bytes, two for each UTF-16 unit.
    if (length < 0)
        return d.sqlite3_bind_text16(stmt, index, text.utf16(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
    // Given its length, a text with a NUL inside is bound whole. An empty text has length 0 but a
    // valid pointer, so it is bound as an empty text and not as NULL. SQLITE_TRANSIENT makes the
    // engine copy the bytes, which is needed because the buffer ends with this function.
    return d.sqlite3_bind_text(stmt, index, bytes.data(), static_cast<int>(length), SQLITE_TRANSIENT);
}

} // namespace

void TDLSQLiteDatabase::BindParam(sqlite3_stmt *stmt, int index, const TParam &param, const QString &statementText)
{
    const TSQLite3Driver &d = *FSQLite3Driver;
    auto bindText = [&](const QString &text) { return BindTextToStatement(d, stmt, index, text); };
    auto bindBytes = [&](const QByteArray &bytes) {
        // Empty bytes are stored as NULL, so a reader cannot tell an empty blob from a missing
        // value.
        if (bytes.isEmpty())
            return d.sqlite3_bind_null(stmt, index);
        return d.sqlite3_bind_blob(stmt, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    };
    int code = SQLITE_OK;
    if (param.IsNull()) {
        code = d.sqlite3_bind_null(stmt, index);
    } else {
        const QVariant &value = param.Value();
        // The field type decides how the value is bound, not the type held by the variant. The
        // variant is converted to fit.
        switch (ParamBindingOf(param.DataType())) {
        case TParamBinding::Text:
            code = bindText(value.toString());
            break;
        case TParamBinding::Integer:
            code = d.sqlite3_bind_int64(stmt, index, value.toLongLong());
            break;
        case TParamBinding::Boolean:
            code = d.sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
            break;
        case TParamBinding::Float:
            code = d.sqlite3_bind_double(stmt, index, value.toDouble());
            break;
        case TParamBinding::Date:
            code = bindText(DateToISOText(ParamValueToDateTime(value)));
            break;
        case TParamBinding::Time:
            code = bindText(TimeToISOText(ParamValueToDateTime(value)));
            break;
        case TParamBinding::DateTime:
            code = bindText(DateTimeToISOText(ParamValueToDateTime(value)));
            break;
        case TParamBinding::Bytes:
            code = bindBytes(value.toByteArray());
            break;
        case TParamBinding::Guid: {
            // The stored form of a GUID is either bytes or text, and the type of the result tells
            // which of the two binds applies.
            const QVariant stored = GUIDToStoredValue(ParamValueToGUID(value));
            code = stored.typeId() == QMetaType::QByteArray ? bindBytes(stored.toByteArray())
                                                            : bindText(stored.toString());
            break;
        }
        case TParamBinding::Unsupported:
            throw CreateError(
                QStringLiteral("Unsupported field type in BindParams: ") + FieldTypeName(param.DataType()), false);
        }
    }
    // One check for all the binds above: each leaves its code and none raises by itself.
    CheckResult(code, statementText);
}

// --- small queries ---

QString TDLSQLiteDatabase::GetStringValue(const QString &sql)
{
    // Without a connection the answer is an empty text, whereas GetColumnValues raises. A query
    // without a row also gives an empty text. No execute events are raised.
    if (!Connected())
        return {};
    const TStatementGuard stmt = PrepareStatementOrRaise(sql);
    if (!stmt)
        return {};
    const int code = FSQLite3Driver->sqlite3_step(stmt.Get());
    CheckResult(code, sql);
    return code == SQLITE_ROW ? ColumnText16(*FSQLite3Driver, stmt.Get(), 0) : QString();
}

void TDLSQLiteDatabase::GetColumnValues(const QString &sql, QStringList &list, int column)
{
    CheckConnected();
    const TStatementGuard stmt = PrepareStatementOrRaise(sql);
    if (!stmt)
        return;
    int code = 0;
    // Rows are added to what the list already holds. If a step fails, those read before it stay in
    // the list and the error is raised after the loop.
    while ((code = FSQLite3Driver->sqlite3_step(stmt.Get())) == SQLITE_ROW)
        list.append(ColumnText16(*FSQLite3Driver, stmt.Get(), column));
    CheckResult(code, sql);
}

void TDLSQLiteDatabase::GetValues(const QString &sql, QStringList &values)
{
    CheckConnected();
    GetColumnValues(sql, values, 0);
}

// Reads only the first statement of the text, and steps it here because ExecuteNext would discard
// the rows. All values are copied as text, so the result does not depend on the statement.
std::shared_ptr<IRecordSet> TDLSQLiteDatabase::GetRecordSet(const QString &sql)
{
    auto recordSet = CreateRecordSet();
    TSQLiteSQLHandle handle(this, sql);
    Prepare(&handle);
    // The local handle still owns the statement and finalizes it on every way out, also when a
    // step raises.
    sqlite3_stmt *stmt = handle.Handle();
    if (stmt == nullptr)
        return recordSet;
    const TSQLite3Driver &d = *FSQLite3Driver;
    const int columns = d.sqlite3_column_count(stmt);
    for (int i = 0; i < columns; ++i) {
        recordSet->AddField(Utf16Text(d.sqlite3_column_name16(stmt, i)));
    }
    int code = 0;
    while ((code = d.sqlite3_step(stmt)) == SQLITE_ROW) {
        recordSet->Append();
        const int row = recordSet->GetRecordCount() - 1;
        for (int i = 0; i < columns; ++i)
            recordSet->SetValue(row, i, ColumnText16(d, stmt, i));
    }
    CheckResult(code, handle.CurrentStatement());
    return recordSet;
}

qint64 TDLSQLiteDatabase::GetRecordCount(const QString &sql)
{
    // The test must come first: CountRows steps what it is given, and would carry out an INSERT in
    // order to count it.
    return HasSQLCursor(sql) ? CountRows(sql) : 0;
}

std::optional<qint64> TDLSQLiteDatabase::CountFromText(const QString &text)
{
    bool ok = false;
    const qint64 count = text.toLongLong(&ok);
    // "12" gives 12 and "0" gives 0, while an empty text and "-1" give no count, so the caller can
    // tell zero rows from no answer.
    if (!ok || count < 0)
        return std::nullopt;
    return count;
}

qint64 TDLSQLiteDatabase::CountRows(const QString &sql)
{
    CheckConnected();
    if (TSQLStatementInfo::MainCommand(sql) == TSQLCommand::scSelect) {
        try {
            // "select * from t" becomes "select count(*) from (select * from t)", which lets the
            // engine count without handing over each row. A trailing semicolon makes the wrapped
            // text invalid, for example, and the original is then stepped instead.
            if (const std::optional<qint64> count =
                    CountFromText(GetStringValue(QStringLiteral("select count(*) from (%1)").arg(sql))))
                return *count;
        } catch (const ECustomException &) {
            // Not every SELECT can be wrapped; stepping counts it.
        }
    }
    const TStatementGuard stmt = PrepareStatementOrRaise(sql);
    if (!stmt)
        return 0;
    qint64 count = 0;
    int code = 0;
    while ((code = FSQLite3Driver->sqlite3_step(stmt.Get())) == SQLITE_ROW)
        ++count;
    CheckResult(code, sql);
    return count;
}

bool TDLSQLiteDatabase::HasSQLCursor(const QString &sql)
{
    const TSQLStatementInfo info = TSQLStatementInfo::Analyze(sql);
    switch (info.Command) {
    case TSQLCommand::scUnknown: {
        if (!Connected())
            return false;
        TStatementGuard stmt(*FSQLite3Driver);
        // For a command the parser does not know, the engine is asked: the text is compiled but
        // not stepped, and it has a cursor if it has columns.
        const int code = PrepareStatement(sql, stmt);
        // A failed probe is an answer and not an error, so its position must not turn up in the
        // next error report.
        FLastErrorByteOffset = -1;
        return code == SQLITE_OK && stmt && FSQLite3Driver->sqlite3_column_count(stmt.Get()) > 0;
    }
    case TSQLCommand::scExplain:
    case TSQLCommand::scPragma:
        return true;
    case TSQLCommand::scSelect:
        // A lone "select" has one token and no cursor. A call of icu_load_collation is made for
        // its effect, so it is not treated as a query either.
        return info.TokenCount >= 2 && info.SecondToken.compare(u"icu_load_collation", Qt::CaseInsensitive) != 0;
    default:
        return false;
    }
}

bool TDLSQLiteDatabase::IsSelectSQL(const QString &sql)
{
    return TSQLStatementInfo::MainCommand(sql) == TSQLCommand::scSelect;
}

// Tells only whether the first statement compiles. An empty text passes too.
bool TDLSQLiteDatabase::IsPreparableSQL(const QString &sql)
{
    CheckConnected();
    TStatementGuard stmt(*FSQLite3Driver);
    return PrepareStatement(sql, stmt) == SQLITE_OK;
}

bool TDLSQLiteDatabase::IsValidSQL(const QString &sql)
{
    CheckConnected();
    TStatementGuard stmt(*FSQLite3Driver);
    int code = PrepareStatement(sql, stmt);
    if (code == SQLITE_OK && stmt && IsSelectSQL(sql)) {
        // A first step finds errors that appear only when a query runs. Other commands are just
        // compiled, so the check writes no rows.
        code = FSQLite3Driver->sqlite3_step(stmt.Get());
        if (code == SQLITE_ROW || code == SQLITE_DONE)
            code = SQLITE_OK;
    }
    return code == SQLITE_OK;
}

void TDLSQLiteDatabase::CheckValidSQL(const QString &sql)
{
    // Compiled to see that it compiles, and given back at once.
    PrepareStatementOrRaise(sql);
}

QString TDLSQLiteDatabase::SyntaxErrorMessage(const QString &sql)
{
    TStatementGuard stmt(*FSQLite3Driver);
    const int code = PrepareStatement(sql, stmt);
    QString message;
    if (code != SQLITE_OK)
        message = FSQLite3Driver->sqlite3drv_get_error_msg(FHandle, code);
    // The message has been copied by now; from here on the engine may forget the error.
    stmt.Reset();
    FLastErrorByteOffset = -1;
    // Other failures count as none here: "no such table: t" gives an empty text, while a message
    // such as near "frm": syntax error is returned in its own spelling.
    return message.toLower().contains(QLatin1StringView("syntax error")) ? message : QString();
}

QString TDLSQLiteDatabase::IntegrityCheck()
{
    QStringList lines;
    GetValues(QStringLiteral("pragma integrity_check"), lines);
    QString result;
    // Each row becomes a line with its own line end, so a sound database gives "ok" followed by CR
    // LF.
    for (const QString &line : lines)
        result += line + QStringLiteral("\r\n");
    return result;
}

qint64 TDLSQLiteDatabase::GetChanges() const
{
    // A closed connection answers 0 here and in the two getters below, instead of raising.
    return Connected() ? FSQLite3Driver->sqlite3drv_changes(FHandle) : 0;
}

qint64 TDLSQLiteDatabase::GetTotalChanges() const
{
    return Connected() ? FSQLite3Driver->sqlite3drv_total_changes(FHandle) : 0;
}

qint64 TDLSQLiteDatabase::GetLastInsertRowID() const
{
    return Connected() ? FSQLite3Driver->sqlite3_last_insert_rowid(FHandle) : 0;
}

// --- error reports ---

ESQLiteException TDLSQLiteDatabase::CreateError(const QString &message, bool fatal) const
{
    // Only built here; the caller throws it. It carries no statement text, unlike an error that
    // went through AddErrorContext.
    ESQLiteException error(message);
    error.SetIsFatal(fatal);
    error.SetParam(QStringLiteral("Database Alias"), AliasName());
    error.SetParam(QStringLiteral("File"), FFileName);
    return error;
}

// Turns a failing code into an exception and returns any other, so it can be called after every
// step. Callers pass the original text of the statement; the masking is done in AddErrorContext.
int TDLSQLiteDatabase::CheckResult(int resultCode, const QString &sql)
{
    try {
        FSQLite3Driver->sqlite3drv_check_error_msg(FHandle, resultCode);
    } catch (ESQLiteException &error) {
        // Caught by reference and thrown on with a bare throw, so the additions are made to the
        // very exception the driver raised.
        AddErrorContext(error, sql);
        throw;
    }
    return resultCode;
}

void TDLSQLiteDatabase::AddErrorContext(ESQLiteException &error, const QString &sql)
{
    QList<TMaskedSpan> spans;
    const QString masked = MaskEncryptionKeys(sql, &spans);
    // The engine counts UTF-8 bytes, the report characters from 1. In "é x" the x is at byte 3,
    // because é takes two bytes, and becomes position 3 as the third character. The offset is
    // cleared after this one use, so a later error does not show it again.
    const int position = Utf8OffsetToCharIndex(sql, FLastErrorByteOffset);
    FLastErrorByteOffset = -1;
    QString message = error.Message();
    if (position > 0) {
        // The offset is the caller's (the original text); the excerpt shows the masked text.
        error.SetErrorOffset(position);
        error.SetErrorLength(TokenLengthAt(sql, position));
        // The mapping works from 0 and the excerpt from 1, hence the minus and plus. Mapping is
        // needed because a masked key can differ in length from the original and shift all that
        // follows it.
        const QString excerpt = FormatErrorPosition(masked, MapToMaskedPosition(spans, position - 1) + 1);
        if (!excerpt.isEmpty())
            message += QStringLiteral("\r\n\r\n") + excerpt;
    }
    error.SetParam(QStringLiteral("Database Alias"), AliasName());
    error.SetParam(QStringLiteral("File"), FFileName);
    // The parameter carries the whole masked statement, while the message below shows only its
    // beginning.
    if (!sql.isEmpty())
        error.SetParam(QStringLiteral("SQL"), masked);
    if (!sql.trimmed().isEmpty()) {
        QStringList lines = masked.trimmed().split(QStringLiteral("\n"));
        // Exactly five lines are shown whole. Of seven, the first five remain, with "..." directly
        // after the fifth.
        const bool cut = lines.size() > 5;
        if (cut)
            lines = lines.mid(0, 5);
        QString abbreviated = lines.join(u'\n');
        if (cut)
            abbreviated += QStringLiteral("...");
        message += QStringLiteral("\r\n\r\nSQL Statement:\r\n\r\n") + abbreviated;
    }
    error.SetMessage(message);
}

} // namespace Tallowin
