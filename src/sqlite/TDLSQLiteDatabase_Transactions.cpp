// Transactions, change tracking, attach and detach, and the online backup.
#include "foundation/ECustomException.h"
#include "sql/SQLQuoting.h"
#include "sqlite/ChangeCheckSkip_p.h"
#include "sqlite/ESQLiteException.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"
#include "values/SQLBlobLiterals.h"

#include <QScopeGuard>
#include <QThread>

#include <sqlite3.h>

namespace Tallowin {

// --- transactions ---

bool TDLSQLiteDatabase::GetInTransaction() const
{
    return Connected() && FSQLite3Driver->sqlite3_get_autocommit(FHandle) == 0;
}

void TDLSQLiteDatabase::BeginTransaction()
{
    CheckConnected();
    if (GetInTransaction())
        throw CreateError(QStringLiteral("Transaction already open"), false);
    Execute(QStringLiteral("BEGIN TRANSACTION"));
}

void TDLSQLiteDatabase::Commit()
{
    CheckConnected();
    if (!GetInTransaction())
        throw CreateError(QStringLiteral("No open transaction"), false);
    Execute(QStringLiteral("COMMIT"));
}

void TDLSQLiteDatabase::Rollback()
{
    CheckConnected();
    if (!GetInTransaction())
        throw CreateError(QStringLiteral("No open transaction"), false);
    Execute(QStringLiteral("ROLLBACK"));
}

// --- change tracking ---
//
// The last seen versions (FSchemaVersion, FDataVersion, FTotalChanges) start empty and survive
// disconnects, so the first check after a connect fires. The committed baseline is reset at
// every connect and every COMMIT; HasPendingChanges compares against it.

void TDLSQLiteDatabase::SetCommittedBaseline()
{
    FCommittedChanges = GetTotalChanges();
    FCommittedSchemaVersion = GetSchemaVersion();
}

QString TDLSQLiteDatabase::CombinedPragma(const QStringList &statements, TVersionText &memo)
{
    // Asked after every statement that writes: each question stays compiled, and the text is
    // written again only when a number moved.
    std::vector<qint64> numbers;
    numbers.reserve(static_cast<size_t>(statements.size()));
    for (const QString &statement : statements)
        numbers.push_back(KeptIntegerValue(statement));
    if (memo.Valid && numbers == memo.Numbers)
        return memo.Text;
    QString text;
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            text += u',';
        text += QString::number(numbers[i]);
    }
    memo.Numbers = std::move(numbers);
    memo.Text = text;
    memo.Valid = true;
    return text;
}

QString TDLSQLiteDatabase::GetSchemaVersion()
{
    return CombinedPragma(FSchemaVersionSQL, FSchemaVersionText);
}

QString TDLSQLiteDatabase::GetDataVersion()
{
    return CombinedPragma(FDataVersionSQL, FDataVersionText);
}

bool TDLSQLiteDatabase::HasPendingChanges()
{
    if (GetTotalChanges() - FCommittedChanges > 0)
        return true;
    return GetSchemaVersion() != FCommittedSchemaVersion;
}

void TDLSQLiteDatabase::EnableChangeNotifications()
{
    --FChangeLockCount;
    if (FChangeLockCount == 0)
        CheckForChanges();
}

thread_local const void *ChangeCheck::VersionsUnchangedFor = nullptr;

bool ChangeCheck::HoldsEveryWriteLock(const TSQLite3Driver &driver, sqlite3 *handle, const QStringList &databases)
{
    if (handle == nullptr || driver.sqlite3_txn_state == nullptr || databases.isEmpty())
        return false;
    for (const QString &line : databases) {
        const QStringView name = QStringView(line).left(line.indexOf(u'='));
        // The temporary database is this connection's alone.
        if (name == u"temp")
            continue;
        const int state = name == u"main" ? driver.sqlite3_txn_state(handle, "main")
                                          : driver.sqlite3_txn_state(handle, name.toUtf8().constData());
        if (state != SQLITE_TXN_WRITE)
            return false;
    }
    return true;
}

void TDLSQLiteDatabase::CheckForChanges()
{
    if (FOpening || FChangeLockCount != 0)
        return;
    // After a row write that ran while this connection held the write lock of every database,
    // no other connection can have committed, and a row write changes no schema: the versions
    // are those of the last check. The change count is read as always.
    const bool versionsUnchanged = ChangeCheck::VersionsUnchangedFor == this && !FSchemaVersion.isEmpty() &&
                                   !FDataVersion.isEmpty() && Connected() &&
                                   ChangeCheck::HoldsEveryWriteLock(*FSQLite3Driver, FHandle, FDatabases);
    const QString schemaVersion = versionsUnchanged ? FSchemaVersion : GetSchemaVersion();
    const QString dataVersion = versionsUnchanged ? FDataVersion : GetDataVersion();
    const qint64 totalChanges = GetTotalChanges();
    if (schemaVersion != FSchemaVersion) {
        FSchemaQueries.ClearDDLCache();
        DropKeptStatements();
    }
    if (schemaVersion == FSchemaVersion && dataVersion == FDataVersion && totalChanges == FTotalChanges)
        return;
    FSchemaVersion = schemaVersion;
    FDataVersion = dataVersion;
    FTotalChanges = totalChanges;
    DoChange();
}

// --- attach and detach ---

void TDLSQLiteDatabase::Attach(const QString &fileName, const QString &alias, const QByteArray &encryptionKey)
{
    QString file = fileName;
    file.replace(u'\'', QStringLiteral("''"));
    file = u'\'' + file + u'\'';
    const QString attach = QStringLiteral("attach %1 as %2").arg(file, QuoteIdentifier(alias));
    if (!encryptionKey.isEmpty()) {
        Execute(attach + QStringLiteral(" key ") + BytesToSQLLiteral(encryptionKey));
        return;
    }
    try {
        Execute(attach);
    } catch (const ECustomException &) {
        // Encryption libraries want an explicit empty key to attach a plain file to an
        // encrypted connection.
        Execute(attach + QStringLiteral(" key ") + BytesToSQLLiteral(QByteArray()));
    }
}

void TDLSQLiteDatabase::Detach(const QString &alias)
{
    Execute(QStringLiteral("detach %1").arg(QuoteIdentifier(alias)));
}

void TDLSQLiteDatabase::GetDatabaseNames(QStringList &list) const
{
    list.clear();
    if (!Connected())
        return;
    for (const QString &line : FDatabases)
        list.append(line.section(u'=', 0, 0));
}

bool TDLSQLiteDatabase::GetDatabaseReadOnly(const QString &database) const
{
    if (!Connected())
        return false;
    return FSQLite3Driver->sqlite3_db_readonly(FHandle, database.toUtf8().constData()) == 1;
}

bool TDLSQLiteDatabase::IsAttachedDatabase(const QString &name) const
{
    if (name.isEmpty())
        return true;
    for (const QString &line : FDatabases) {
        if (SameIdentifier(line.section(u'=', 0, 0), name))
            return true;
    }
    return false;
}

void TDLSQLiteDatabase::RefreshDatabases()
{
    FDatabases.clear();
    FSchemaVersionSQL.clear();
    FDataVersionSQL.clear();
    // Kept statements go with the list of databases they were compiled against.
    DropKeptStatements();
    if (!Connected())
        return;
    const auto recordSet = GetRecordSet(QStringLiteral("pragma database_list"));
    for (int row = 0; row < recordSet->GetRecordCount(); ++row) {
        const QString name = recordSet->GetValueByName(row, QStringLiteral("name"));
        FDatabases.append(name + u'=' + recordSet->GetValueByName(row, QStringLiteral("file")));
        const QString prefix = QStringLiteral("pragma ") + QuoteIdentifier(name) + u'.';
        FSchemaVersionSQL.append(prefix + QStringLiteral("schema_version"));
        FDataVersionSQL.append(prefix + QStringLiteral("data_version"));
    }
}

// --- online backup ---

int TDLSQLiteDatabase::Backup(const QString &fileName, const TBackupProgress &progress)
{
    if (!GetEncryptionKeys(QStringLiteral("main")).isEmpty())
        throw ECustomException(QStringLiteral("Cannot backup encrypted database"));
    if (!FSQLite3Driver->sqlite3drv_supports_backup())
        throw ECustomException(QStringLiteral("SQLite library does not support the online backup API"));
    CheckConnected();
    const TSQLite3Driver &d = *FSQLite3Driver;
    sqlite3 *destination = nullptr;
    const auto closeDestination = qScopeGuard([&d, &destination] {
        if (destination != nullptr)
            d.sqlite3_close(destination);
    });
    int rc = d.sqlite3_open_v2(fileName.toUtf8().constData(), &destination,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_backup *backup = d.sqlite3_backup_init(destination, "main", FHandle, "main");
    if (backup != nullptr) {
        const auto finish = qScopeGuard([&d, backup] { d.sqlite3_backup_finish(backup); });
        // The flag means "stop": it starts false and a callback that sets it ends the copy.
        bool stop = false;
        do {
            rc = d.sqlite3_backup_step(backup, 256);
            if (progress)
                progress(d.sqlite3_backup_remaining(backup), d.sqlite3_backup_pagecount(backup), stop);
            if (stop)
                break;
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                QThread::msleep(50);
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    }
    return d.sqlite3_errcode(destination);
}

} // namespace Tallowin
