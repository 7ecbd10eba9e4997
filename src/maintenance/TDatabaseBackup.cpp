/*
 * Copies the connected database to a file chosen in the view, with progress, cancelling and
 * clean-up. One button serves both ways: Start begins a copy, or clears FRunning when one is under
 * way. Run blocks in the database's Backup, whose callback Progress lets the view handle events,
 * so the second click arrives inside the first call. FRunning carries the wish to go on, FAborted
 * says that the target must be removed, and FCancelled that the user asked for it. Finish restores
 * the view however Run ends.
 */
#include "maintenance/TDatabaseBackup.h"

#include "foundation/ECustomException.h"
#include "sqlite/ESQLiteException.h"
#include "sqlite/SQLiteErrors.h"
#include "sqlite/TDLSQLiteDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace Tallowin {

namespace {

const QString StartCaption = QStringLiteral("Start");
const QString CancelCaption = QStringLiteral("Cancel");

qint64 SteadyMilliseconds()
{
    // Started by the first call and monotonic, so a change of the system time does not disturb the
    // progress interval. Only differences between readings matter.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

/// The file a path names, symlinks resolved; the absolute path when the file does not exist.
QString CanonicalOf(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

TDatabaseBackup::TDatabaseBackup(TDLSQLiteDatabase &database, IBackupView &view)
    : FDatabase(database), FView(view), FClock(&SteadyMilliseconds)
{}

void TDatabaseBackup::Show()
{
    FAborted = true;
    FRunning = false;
    CompleteFileName();
    UpdateControls();
}

void TDatabaseBackup::CompleteFileName()
{
    const QString name = FView.FileName();
    // Only a bare name is completed: "a.db" with the folder "/home/u" becomes "/home/u/a.db",
    // while "sub/a.db" stays as typed.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QDir::separator()))
        return;
    QString folder = FView.InitialDir();
    if (folder.isEmpty())
        return;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    FView.SetFileName(folder + name);
}

bool TDatabaseBackup::CanStart() const
{
    return !FView.FileName().isEmpty() && !FRunning;
}

void TDatabaseBackup::UpdateControls()
{
    // The button stays enabled during a copy because it is then the cancel button.
    FView.SetStartEnabled(FRunning || CanStart());
}

bool TDatabaseBackup::IsTheDatabaseItself(const QString &fileName) const
{
    const QString target = CanonicalOf(fileName);
    for (const QString &line : FDatabase.GetDatabases()) {
        // Takes everything after the first "=", so "main=/d/a=b.db" gives "/d/a=b.db". Entries
        // without a file are skipped; attached databases are compared as well as the main one.
        const QString file = line.section(QLatin1Char('='), 1);
        if (!file.isEmpty() && CanonicalOf(file) == target)
            return true;
    }
    return CanonicalOf(FDatabase.FileName()) == target;
}

void TDatabaseBackup::Start()
{
    if (FRunning) {
        // The next progress call stops the copy.
        FRunning = false;
        return;
    }
    const QString fileName = FView.FileName();
    if (fileName.isEmpty())
        return;
    // Both refusals come before the overwrite question, so that nothing is deleted for a copy
    // that would then be refused.
    if (!FDatabase.GetEncryptionKeys(QStringLiteral("main")).isEmpty()) {
        FView.Notify(IBackupView::TNotice::Warning, QStringLiteral("Cannot backup encrypted database."));
        return;
    }
    if (IsTheDatabaseItself(fileName)) {
        FView.Notify(IBackupView::TNotice::Warning,
                     QStringLiteral("The backup cannot be written over the database it copies."));
        return;
    }
    const QFileInfo target(fileName);
    // exists() is false for a dangling link, which is still an entry in the target's place.
    // Removing a link deletes the link and not the file it points to.
    if (target.exists() || target.isSymLink()) {
        if (!FView.AskYesNo(QStringLiteral("Overwrite existing file?")))
            return;
        QFile::remove(fileName);
        // Thrown before Run has changed any state or control, so there is nothing to reset.
        if (QFileInfo::exists(fileName))
            throw ECustomException(QStringLiteral("Could not delete file ") + fileName);
    }
    Run(fileName);
}

void TDatabaseBackup::Run(const QString &fileName)
{
    FAborted = false;
    FCancelled = false;
    FLastTotal = 0;
    FRunning = true;
    // Lets the first progress call report at once: at clock 5000 this is 4800, and the interval of
    // 200 ms has already passed.
    FLastReport = FClock() - 200;
    FView.SetBusy(true);
    FView.SetStartCaption(CancelCaption);
    FView.SetCloseEnabled(false);
    UpdateControls();
    // Set up after the controls are switched, so that they are switched back on a normal return
    // and on an exception alike.
    const auto reset = qScopeGuard([this, &fileName] { Finish(fileName); });
    const int rc = FDatabase.Backup(
        fileName, [this](int remaining, int pageCount, bool &stop) { Progress(remaining, pageCount, stop); });
    // A cancelled copy may also return a code other than 0; FAborted keeps that from being raised
    // as an error.
    if (rc != 0 && !FAborted) {
        // A failed copy is reset as a cancelled one: its partial file goes.
        FAborted = true;
        FRunning = false;
        ESQLiteException error(SQLiteErrorText(rc));
        // The low byte of an extended SQLite code is its primary code: 261 gives 5.
        error.SetParam(QStringLiteral("ErrorCode"), QString::number(rc & 0xFF));
        error.SetParam(QStringLiteral("ExtendedErrorCode"), QString::number(rc));
        throw error;
    }
    if (!FAborted) {
        // Also a database of no pages ends complete, with the bar full.
        const int total = qMax(FLastTotal, 1);
        FView.SetProgress(total, total);
        FView.SetProgressText(QStringLiteral("Backup complete!"));
    }
}

void TDatabaseBackup::Finish(const QString &fileName)
{
    if (FAborted) {
        // A failed copy is aborted but not cancelled: its file is removed without this notice, as
        // the exception reports it.
        if (FCancelled)
            FView.Notify(IBackupView::TNotice::Information, QStringLiteral("Backup operation was canceled."));
        if (QFileInfo::exists(fileName) || QFileInfo(fileName).isSymLink())
            QFile::remove(fileName);
        QFile::remove(fileName + QStringLiteral("-journal"));
        FView.SetProgress(100, 0);
        FView.SetProgressText(QString());
    }
    FView.SetStartCaption(StartCaption);
    FView.SetCloseEnabled(true);
    FRunning = false;
    FView.SetBusy(false);
    UpdateControls();
}

void TDatabaseBackup::Progress(int remaining, int pageCount, bool &stop)
{
    // Until the source has been read, a step (busy, or locked by another connection) reports
    // 0 of 0 pages; that is no progress and certainly not the end.
    if (pageCount > 0) {
        FLastTotal = pageCount;
        const qint64 now = FClock();
        // The last step is shown even within the interval, or the bar could stop short of the end.
        // With 250 of 1000 pages remaining the text is "Copying 750/1000 pages...".
        if (remaining == 0 || now - FLastReport >= 200) {
            FLastReport = now;
            const int done = pageCount - remaining;
            FView.SetProgress(pageCount, done);
            FView.SetProgressText(remaining > 0 ? QString::asprintf("Copying %d/%d pages...", done, pageCount)
                                                : QStringLiteral("Backup complete!"));
        }
    }
    // Called even when no pages are known yet, so a copy waiting for a lock can be cancelled. A
    // click handled here clears FRunning, which is why the test follows it.
    FView.ProcessEvents();
    if (!FRunning) {
        stop = true;
        FAborted = true;
        FCancelled = true;
    }
}

} // namespace Tallowin
