#include "transfer/TSQLiteDestinationFrame.h"

#include "foundation/ECustomException.h"
#include "foundation/TUpdateScope.h"
#include "schema/SQLGeneration.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLitePragmaOptions.h"
#include "transfer/TDataMigrationService.h"

namespace Tallowin {

const QString TSQLiteDestinationFrame::TransferSavepoint = QStringLiteral("tallowin_data_transfer");
const QString TSQLiteDestinationFrame::ObjectSavepoint = QStringLiteral("tallowin_object");

namespace {

QString ForeignKeysSQL(const QString &value)
{
    return GetPragmaSQL(QString(), QStringLiteral("foreign_keys"), value);
}

bool ForeignKeysOn(TDLSQLiteDatabase &destination)
{
    const TSQLitePragmaOption *pragma = destination.PragmaOptions().GetByName(QStringLiteral("foreign_keys"));
    const QString value = pragma != nullptr ? pragma->GetValue(QString())
                                            : destination.GetStringValue(QStringLiteral("pragma foreign_keys"));
    return value.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0;
}

/// The page cache a run gives the destination, in KiB: with a cache smaller than the tables and
/// indexes being written, the engine writes pages out and reads them back for every row.
constexpr qint64 TransferCacheKiB = 65536;

/// The destination's page cache in KiB, or -1 when the engine's answer is no number.
qint64 CacheKiB(TDLSQLiteDatabase &destination, const QString &cacheSize)
{
    // SQLite gives cache_size in two forms: a negative number is a size in KiB, a positive one a
    // count of pages. So -2000 means 2000 KiB, while 2000 pages of 4096 bytes make 2000 * 4096 /
    // 1024 = 8000 KiB.
    bool isNumber = false;
    const qint64 value = cacheSize.toLongLong(&isNumber);
    if (!isNumber)
        return -1;
    if (value < 0)
        return -value;
    const qint64 pageSize = destination.GetStringValue(QStringLiteral("pragma main.page_size")).toLongLong();
    return value * pageSize / 1024;
}

} // namespace

QString MigrationErrorMessage(const std::exception &error)
{
    if (const auto *custom = dynamic_cast<const ECustomException *>(&error))
        return custom->Message();
    return QString::fromUtf8(error.what());
}

TSQLiteDestinationFrame::TSQLiteDestinationFrame(TDataMigrationService &service, TDLSQLiteDatabase &destination,
                                                 const TDestinationFrameOptions &options)
    : FService(service), FDestination(destination), FOptions(options)
{}

void TSQLiteDestinationFrame::Run(const std::function<void()> &body)
{
    try {
        // A flag left from an earlier run would make RunInTransaction roll this one back.
        FService.SetAborted(false);
        FDestination.DisableChangeNotifications();
        TClosingScope resumeNotifications([this] { FDestination.EnableChangeNotifications(); });
        {
            // The inner block ends before the summary and the completion event, so both run with
            // foreign keys and cache size already restored, while notifications are still held
            // back.
            const bool foreignKeysOn = ForeignKeysOn(FDestination);
            if (foreignKeysOn) {
                // Switching foreign keys off would have no effect in an open transaction, so the
                // run stops before it changes any data.
                if (FDestination.GetInTransaction())
                    throw ECustomException(
                        QStringLiteral("Active transaction on destination database, transfer aborted"));
                FDestination.Execute(ForeignKeysSQL(QStringLiteral("off")));
            }
            TClosingScope restoreForeignKeys([this, foreignKeysOn] {
                if (foreignKeysOn)
                    FDestination.Execute(ForeignKeysSQL(QStringLiteral("on")));
            });
            // A larger page cache for the run; the user's own size comes back after it.
            const QString cacheBefore = FDestination.GetStringValue(QStringLiteral("pragma main.cache_size"));
            const qint64 cacheKiB = CacheKiB(FDestination, cacheBefore);
            const bool raiseCache = cacheKiB >= 0 && cacheKiB < TransferCacheKiB;
            if (raiseCache)
                FDestination.Execute(QStringLiteral("pragma main.cache_size = %1").arg(-TransferCacheKiB));
            TClosingScope restoreCache([this, raiseCache, &cacheBefore] {
                if (raiseCache)
                    FDestination.Execute(QStringLiteral("pragma main.cache_size = %1").arg(cacheBefore.toLongLong()));
            });
            if (FOptions.UseTransaction)
                RunInTransaction(body);
            else
                body();
        }
        if (FOptions.LogSkippedSummary)
            FService.LogSkippedSummary();
        FService.DoTransferComplete();
    } catch (const std::exception &error) {
        // The boundary of a run: the service reports every failure through its error event.
        FService.DoTransferError(MigrationErrorMessage(error));
        if (!FOptions.HideExceptions)
            throw;
    }
}

void TSQLiteDestinationFrame::RunInTransaction(const std::function<void()> &body)
{
    // Has to be read before the savepoint, which itself opens a transaction when none is active.
    // In that case a plain rollback ends everything; otherwise only the work since the savepoint
    // is undone and the caller's transaction stays open.
    const bool transactionBefore = FDestination.GetInTransaction();
    const QString rollbackSQL =
        transactionBefore ? QStringLiteral("rollback to ") + TransferSavepoint : QStringLiteral("rollback");
    FDestination.Execute(QStringLiteral("savepoint ") + TransferSavepoint);
    TClosingScope rollbackOnError([this, &rollbackSQL] { FDestination.Execute(rollbackSQL); });
    body();
    // The body has returned, so the branch below decides how the savepoint ends. An abort arrives
    // here as a normal return with the flag set, not as an exception.
    rollbackOnError.Dismiss();
    if (FService.Aborted())
        FDestination.Execute(rollbackSQL);
    else
        FDestination.Execute(QStringLiteral("release ") + TransferSavepoint);
}

void BeginObjectSavepoint(TDLSQLiteDatabase &destination, bool continueOnError)
{
    if (continueOnError)
        destination.Execute(QStringLiteral("savepoint ") + TSQLiteDestinationFrame::ObjectSavepoint);
}

// Must get the same continueOnError as BeginObjectSavepoint, or it would address a savepoint that
// was never opened.
void EndObjectSavepoint(TDLSQLiteDatabase &destination, bool continueOnError, bool failed)
{
    if (!continueOnError)
        return;
    const QString rollbackSQL = QStringLiteral("rollback to ") + TSQLiteDestinationFrame::ObjectSavepoint;
    const QString releaseSQL = QStringLiteral("release ") + TSQLiteDestinationFrame::ObjectSavepoint;
    // Errors from this release reach the caller, as there is no earlier error they could hide.
    if (!failed) {
        destination.Execute(releaseSQL);
        return;
    }
    // The object's own error is what gets reported; a savepoint the failure already ended is
    // not a second one.
    for (const QString &sql : {rollbackSQL, releaseSQL}) {
        // Each statement has its own try, so the release is attempted even when the rollback
        // fails. It is needed after a successful rollback too, because "rollback to" leaves the
        // savepoint open.
        try {
            destination.Execute(sql);
        } catch (const ECustomException &) {
        }
    }
}

} // namespace Tallowin
