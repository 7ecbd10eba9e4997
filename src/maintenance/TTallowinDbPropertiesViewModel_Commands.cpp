// The maintenance commands of the Database tab's view model.
#include "foundation/BusyCursor.h"
#include "foundation/ExceptionHandling.h"
#include "foundation/IKeyValueSettings.h"
#include "foundation/TServices.h"
#include "maintenance/IMaintenanceUi.h"
#include "maintenance/RebuildDestination.h"
#include "maintenance/TDatabaseTask.h"
#include "maintenance/TTallowinDbPropertiesViewModel.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataList.h"
#include "sql/SQLQuoting.h"
#include "sqlite/ESQLiteException.h"
#include "sqlite/IRecordSet.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "ui/Localization.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <optional>

#include <sqlite3.h>

namespace Tallowin {

namespace {

/// The integer of the text, 0 when it is none.
qint64 IntegerOrZero(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

/// The localized pattern with each "%s" or "%d" replaced by the next argument, in order (the
/// arguments themselves are not searched again).
QString FormatMessage(const QString &pattern, const QStringList &args)
{
    const QString text = Localize(pattern);
    QString result;
    qsizetype next = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(QLatin1Char('%'), from);
        if (at < 0 || at + 1 >= text.size()) {
            result += text.mid(from);
            return result;
        }
        const QChar kind = text.at(at + 1);
        result += text.mid(from, at - from);
        if ((kind == QLatin1Char('s') || kind == QLatin1Char('d')) && next < args.size())
            result += args.at(next++);
        else
            result += text.mid(at, 2);
        from = at + 2;
    }
}

QString LastDatabaseFolderKey()
{
    return QStringLiteral("LastDatabaseFolder");
}

/// The localized title, the folder last used for database files and the options.
TDatabaseFileDialogSetup FileDialogSetup(const QString &title, const IKeyValueSettings *settings, TOpenOptions options)
{
    return {Localize(title), settings ? settings->GetValues(LastDatabaseFolderKey()) : QString(), options};
}

/// Whether another connection holds a lock on the file: a probe connection that cannot read it,
/// or cannot lock it exclusively, at once because it is busy. A file that is no database is free.
bool LockedByAnotherConnection(TSQLite3Driver *driver, const QString &fileName)
{
    TDLSQLiteDatabase probe(nullptr, driver);
    probe.SetFileName(fileName);
    try {
        probe.Open();
        probe.Execute(QStringLiteral("pragma busy_timeout = 0"));
        probe.Execute(QStringLiteral("begin exclusive"));
        probe.Execute(QStringLiteral("rollback"));
    } catch (const ESQLiteException &error) {
        const int code = error.ErrorCode() & 0xff;
        return code == SQLITE_BUSY || code == SQLITE_LOCKED;
    } catch (const ECustomException &) {
        return false;
    }
    return false;
}

/// Deletes the existing file that a compacted copy is to replace, with the journal and log files
/// beside it (a stale journal or log would be applied to the new copy). False, with nothing
/// deleted, when the file is one of this connection's own, another open database of the program
/// or locked by another connection; false too when a file could not be deleted.
bool ReplaceExistingFile(TDLSQLiteDatabase &database, const QString &fileName)
{
    QStringList ownFiles;
    if (database.Connected())
        database.GetColumnValues(QStringLiteral("pragma database_list"), ownFiles, 2);
    ownFiles.append(database.FileName());
    for (const QString &ownFile : std::as_const(ownFiles))
        if (!ownFile.isEmpty() && SameFile(ownFile, fileName))
            return false;
    if (const TMetadataList *openDatabases = TMetadataList::Instance())
        if (openDatabases->GetMetadata(fileName))
            return false;
    if (LockedByAnotherConnection(database.SQLite3Driver(), fileName))
        return false;
    if (!QFile::remove(fileName))
        return false;
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        const QString companion = fileName + QLatin1String(suffix);
        if (QFileInfo::exists(companion) && !QFile::remove(companion))
            return false;
    }
    return true;
}

} // namespace

QString TTallowinDbPropertiesViewModel::CommandSchema() const
{
    const QString schema = SelectedSchema();
    return schema.isEmpty() ? QStringLiteral("main") : schema;
}

QString TTallowinDbPropertiesViewModel::SchemaPragma(const QString &pragma) const
{
    return QStringLiteral("pragma ") + QuoteIdentifier(CommandSchema()) + QLatin1Char('.') + pragma;
}

void TTallowinDbPropertiesViewModel::RunQuickCommand(const std::function<TOutcome(TDLSQLiteDatabase &)> &command)
{
    TDLSQLiteDatabase *database = Database();
    if (!FMetadata || !database)
        return;
    std::optional<TOutcome> outcome;
    {
        const TBusyCursorScope busy;
        // The schema model follows whatever the statements changed, also when one failed; the
        // cursor comes back after that.
        const auto refresh = qScopeGuard([this] {
            if (FMetadata)
                RunReportingFailure([this] { FMetadata->Refresh(); });
        });
        // A command is a boundary: its failure is shown by the handler, and no outcome follows.
        RunReportingFailure([&] { outcome = command(*database); });
    }
    if (outcome)
        if (IMaintenanceUi *ui = MaintenanceUi())
            ui->ShowMessage(outcome->Text, outcome->Type);
}

void TTallowinDbPropertiesViewModel::Analyze(QObject *)
{
    RunQuickCommand([this](TDLSQLiteDatabase &database) {
        const QString schema = CommandSchema();
        database.Execute(QStringLiteral("ANALYZE ") + QuoteIdentifier(schema));
        return TOutcome{FormatMessage(
            QStringLiteral("Analyze completed OK.\r\n\r\nQuery plans for %s now use the statistics in sqlite_stat1."),
            {schema})};
    });
}

void TTallowinDbPropertiesViewModel::Optimize(QObject *)
{
    RunQuickCommand([this](TDLSQLiteDatabase &database) {
        // Mask 3 lists the ANALYZE statements the library finds worth running, without running them.
        QStringList statements;
        database.GetValues(SchemaPragma(QStringLiteral("optimize(3)")), statements);
        QString analyzed;
        for (const QString &statement : statements)
            analyzed += QStringLiteral("  ") + statement + QStringLiteral("\r\n");
        database.Execute(SchemaPragma(QStringLiteral("optimize")));
        if (analyzed.isEmpty())
            return TOutcome{Localize(QStringLiteral("Optimize completed OK.\r\n\r\nNothing needed analyzing."))};
        return TOutcome{FormatMessage(QStringLiteral("Optimize completed OK.\r\n\r\nIt analyzed:\r\n%s"), {analyzed})};
    });
}

void TTallowinDbPropertiesViewModel::IncrementalVacuum(QObject *)
{
    RunQuickCommand([this](TDLSQLiteDatabase &database) {
        const QString freeList = SchemaPragma(QStringLiteral("freelist_count"));
        const qint64 before = IntegerOrZero(database.GetStringValue(freeList));
        // The pragma frees one page per row it returns: every row is read, not just the first.
        QStringList pages;
        database.GetValues(SchemaPragma(QStringLiteral("incremental_vacuum")), pages);
        const qint64 freed = before - IntegerOrZero(database.GetStringValue(freeList));
        if (freed <= 0)
            return TOutcome{Localize(QStringLiteral("There were no free pages to reclaim."))};
        return TOutcome{
            FormatMessage(QStringLiteral("%d free pages were returned to the file system."), {QString::number(freed)})};
    });
}

void TTallowinDbPropertiesViewModel::CheckpointPassive(QObject *)
{
    Checkpoint(QStringLiteral("PASSIVE"));
}

void TTallowinDbPropertiesViewModel::CheckpointFull(QObject *)
{
    Checkpoint(QStringLiteral("FULL"));
}

void TTallowinDbPropertiesViewModel::CheckpointRestart(QObject *)
{
    Checkpoint(QStringLiteral("RESTART"));
}

void TTallowinDbPropertiesViewModel::CheckpointTruncate(QObject *)
{
    Checkpoint(QStringLiteral("TRUNCATE"));
}

void TTallowinDbPropertiesViewModel::Checkpoint(const QString &mode)
{
    RunQuickCommand([this, &mode](TDLSQLiteDatabase &database) {
        const std::shared_ptr<IRecordSet> result =
            database.GetRecordSet(SchemaPragma(QStringLiteral("wal_checkpoint(") + mode + QLatin1Char(')')));
        QString busy = QStringLiteral("0");
        QString log;
        QString written;
        if (result && result->GetRecordCount() > 0) {
            busy = result->GetValue(0, 0);
            log = result->GetValue(0, 1);
            written = result->GetValue(0, 2);
        }
        // PASSIVE never reports busy: pages a reader still needs show as written below the log.
        // A log of -1 means the schema is not in WAL mode, which counts as empty.
        bool logIsNumber = false;
        const qint64 logPages = log.toLongLong(&logIsNumber);
        bool writtenIsNumber = false;
        const qint64 writtenPages = written.toLongLong(&writtenIsNumber);
        const bool incomplete = logIsNumber && writtenIsNumber && writtenPages >= 0 && writtenPages < logPages;
        if (busy != QLatin1String("0") || incomplete)
            return TOutcome{FormatMessage(QStringLiteral("The checkpoint could not finish -- another connection is "
                                                         "reading the database.\r\n\r\n%s of the log's %s pages "
                                                         "were written back. Try again when the database is idle."),
                                          {written, log}),
                            TMsgDlgType::mtWarning};
        if (!log.isEmpty() && log != QLatin1String("0") && !(logIsNumber && logPages < 0))
            return TOutcome{FormatMessage(QStringLiteral("Checkpoint completed OK.\r\n\r\nThe write-ahead log held "
                                                         "%s pages and %s of them were written back."),
                                          {log, written})};
        return TOutcome{Localize(QStringLiteral("Checkpoint completed OK.\r\n\r\nThe write-ahead log is empty."))};
    });
}

void TTallowinDbPropertiesViewModel::IntegrityCheck(QObject *)
{
    RunWindowCommand([](IMaintenanceUi &ui, TDLSQLiteDatabase &database) { ui.ShowDatabaseCheck(database); }, true);
}

void TTallowinDbPropertiesViewModel::Vacuum(QObject *)
{
    RunWindowCommand([](IMaintenanceUi &ui, TDLSQLiteDatabase &database) { ui.RunTask(database, VacuumTaskArgs()); },
                     true);
}

void TTallowinDbPropertiesViewModel::Reindex(QObject *)
{
    RunWindowCommand([](IMaintenanceUi &ui, TDLSQLiteDatabase &database) { ui.RunTask(database, ReindexTaskArgs()); },
                     true);
}

void TTallowinDbPropertiesViewModel::VacuumInto(QObject *)
{
    RunWindowCommand(
        [](IMaintenanceUi &ui, TDLSQLiteDatabase &database) {
            const std::shared_ptr<IKeyValueSettings> settings = GetService<IKeyValueSettings>();
            const TDatabaseFileDialogSetup setup =
                FileDialogSetup(QStringLiteral("Enter the file name for the compacted database"), settings.get(),
                                TOpenOption::ofOverwritePrompt | TOpenOption::ofPathMustExist);
            QString fileName;
            if (!ui.SaveDatabaseFileName(setup, fileName))
                return;
            if (QFileInfo::exists(fileName) && !ReplaceExistingFile(database, fileName)) {
                ui.ShowMessage(FormatMessage(QStringLiteral("The existing file could not be replaced:\r\n%s\r\n\r\n"
                                                            "It may be open in another application."),
                                             {fileName}),
                               TMsgDlgType::mtError);
                return;
            }
            const TTaskResult result = ui.RunTask(database, VacuumIntoTaskArgs(fileName));
            if (settings)
                settings->SetValues(LastDatabaseFolderKey(), QFileInfo(fileName).absolutePath());
            // A stopped or failed run may have left a partial copy.
            if (result.Outcome != TTaskOutcome::toDone && QFileInfo::exists(fileName))
                QFile::remove(fileName);
        },
        false);
}

void TTallowinDbPropertiesViewModel::Repair(QObject *)
{
    ShowRebuildWindow(&IMaintenanceUi::ShowRepair);
}

void TTallowinDbPropertiesViewModel::Recover(QObject *)
{
    ShowRebuildWindow(&IMaintenanceUi::ShowRecover);
}

void TTallowinDbPropertiesViewModel::ShowRebuildWindow(TShowRebuildWindow show)
{
    RunWindowCommand(
        [this, show](IMaintenanceUi &ui, TDLSQLiteDatabase &database) {
            (ui.*show)(
                database, [this] { FBeforeRepair(this); }, [this] { FAfterRepair(this); });
        },
        false);
}

void TTallowinDbPropertiesViewModel::Backup(QObject *)
{
    RunWindowCommand(
        [](IMaintenanceUi &ui, TDLSQLiteDatabase &database) {
            const std::shared_ptr<IKeyValueSettings> settings = GetService<IKeyValueSettings>();
            const TDatabaseFileDialogSetup setup =
                FileDialogSetup(QStringLiteral("Enter the filename for the backup database"), settings.get(), {});
            const QString fileName = ui.ShowBackup(database, setup);
            if (settings && !fileName.isEmpty() && QFileInfo::exists(fileName))
                settings->SetValues(LastDatabaseFolderKey(), QFileInfo(fileName).absolutePath());
        },
        false);
}

void TTallowinDbPropertiesViewModel::RunWindowCommand(
    const std::function<void(IMaintenanceUi &ui, TDLSQLiteDatabase &database)> &command, bool refreshAfterwards)
{
    TDLSQLiteDatabase *database = Database();
    IMaintenanceUi *ui = MaintenanceUi();
    if (!FMetadata || !database || !ui)
        return;
    // A command is a boundary: a failure is shown by the handler.
    RunReportingFailure([&] { command(*ui, *database); });
    if (refreshAfterwards && FMetadata)
        RunReportingFailure([this] { FMetadata->Refresh(); });
}

} // namespace Tallowin
