// The frame every service that writes into a SQLite database runs its work in: change
// notifications held back, foreign keys switched off, one savepoint around the whole run, and
// the per-object savepoints of the services that copy object by object.
#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace Tallowin {

class TDataMigrationService;
class TDLSQLiteDatabase;

/// What the frame takes from the service's options.
struct TDestinationFrameOptions
{
    /// Run inside "savepoint tallowin_data_transfer".
    bool UseTransaction = false;
    /// After OnTransferError, raise nothing.
    bool HideExceptions = false;
    /// Log the skipped summary after the body (every service but the script import).
    bool LogSkippedSummary = true;
};

/// Runs a service's body on a destination connection. Both are not owned and outlive the frame;
/// main thread. Run, in order:
///  1. Aborted := false; change notifications suspended (resumed however the run ends).
///  2. When "foreign_keys" reads "on": inside a transaction "Active transaction on destination
///     database, transfer aborted"; otherwise PRAGMA foreign_keys = off, and = on again however
///     the run ends.
///  3. With UseTransaction the body runs in "savepoint tallowin_data_transfer": released after
///     a body that was not aborted; after an abort or an error "rollback to
///     tallowin_data_transfer" when a transaction was open before, else "rollback".
///  4. After a body without an exception (aborted or not): the skipped summary, OnTransferComplete.
///  5. Any exception: OnTransferError with its message, raised again unless HideExceptions.
class TSQLiteDestinationFrame
{
public:
    TSQLiteDestinationFrame(TDataMigrationService &service, TDLSQLiteDatabase &destination,
                            const TDestinationFrameOptions &options);
    TSQLiteDestinationFrame(const TSQLiteDestinationFrame &) = delete;
    TSQLiteDestinationFrame &operator=(const TSQLiteDestinationFrame &) = delete;

    void Run(const std::function<void()> &body);

    static const QString TransferSavepoint;
    static const QString ObjectSavepoint;

private:
    void RunInTransaction(const std::function<void()> &body);

    TDataMigrationService &FService;
    TDLSQLiteDatabase &FDestination;
    TDestinationFrameOptions FOptions;
};

/// With continueOnError: "savepoint tallowin_object". Otherwise nothing.
void BeginObjectSavepoint(TDLSQLiteDatabase &destination, bool continueOnError);
/// With continueOnError: "rollback to tallowin_object" when failed, then "release
/// tallowin_object"; their errors are swallowed only when failed. Otherwise nothing.
void EndObjectSavepoint(TDLSQLiteDatabase &destination, bool continueOnError, bool failed);

/// The readable message of a caught exception.
QString MigrationErrorMessage(const std::exception &error);

} // namespace Tallowin
