/*
 * Runs one maintenance command on a worker thread while the main thread stays responsive. `Start`
 * plans the estimate, then `StartWorker` launches `RunOnWorker`, which opens a second connection
 * or uses the caller's, executes the SQL and queues `OnWorkerEnded` back to the main thread. From
 * there the run either starts again on the borrowed connection, when the second one could not
 * open, or goes to `End`, which sets the result and emits `TaskFinished`. The threads meet in the
 * atomic `FStopping`, in `FWorking` under its lock, and in the error fields, which the main thread
 * reads after joining.
 */
#include "maintenance/TDatabaseTask.h"

#include "foundation/IAsync.h"
#include "foundation/IKeyValueSettings.h"
#include "foundation/TServices.h"
#include "sql/SQLQuoting.h"
#include "sqlite/TDLSQLiteDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>

#include <exception>

namespace Tallowin {

namespace {

// Free functions have no `tr()`, so the context is named here; it keeps their texts and the task's
// under one heading.
QString Translate(const char *text)
{
    return QCoreApplication::translate("TDatabaseTask", text);
}

// SQLite gives each connection to an unnamed or `:memory:` database its own private content, so a
// second connection would work on another, empty database. Such a database has to be borrowed.
bool IsInMemory(const TDLSQLiteDatabase &database)
{
    return database.FileName().isEmpty() ||
           database.FileName().compare(QStringLiteral(":memory:"), Qt::CaseInsensitive) == 0;
}

// Prefers the `QString` message of the project's own exception; any other exception's `what()` is
// read as UTF-8.
QString MessageOf(const std::exception &error)
{
    if (const auto *custom = dynamic_cast<const ECustomException *>(&error))
        return custom->Message();
    return QString::fromUtf8(error.what());
}

} // namespace

TDatabaseTaskArgs VacuumTaskArgs()
{
    return {Translate("Vacuum"), Translate("Rebuilding the database file..."), Translate("Vacuum completed OK"),
            QStringLiteral("Vacuum"), QStringLiteral("VACUUM")};
}

TDatabaseTaskArgs VacuumIntoTaskArgs(const QString &fileName)
{
    return {Translate("Vacuum into"), Translate("Writing the compacted copy..."),
            Translate("The compacted database was written to\r\n%1").arg(fileName), QStringLiteral("VacuumInto"),
            QStringLiteral("VACUUM INTO ") + QuoteWithPair(fileName, QStringLiteral("''"))};
}

TDatabaseTaskArgs ReindexTaskArgs()
{
    return {Translate("Reindex All Tables"), Translate("Rebuilding every index..."), Translate("Reindex completed OK"),
            QStringLiteral("Reindex"), QStringLiteral("REINDEX")};
}

// `FClock` stays empty here and `Start` fills it only if still empty, so a clock set in between is
// kept.
TDatabaseTask::TDatabaseTask(TDLSQLiteDatabase &database, const TDatabaseTaskArgs &args,
                             std::shared_ptr<IKeyValueSettings> settings, QObject *parent)
    : QObject(parent), FDatabase(database), FArgs(args),
      FSettings(settings ? std::move(settings) : GetService<IKeyValueSettings>())
{
    FSleeper = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
}

// The refresh goes first, then the stop, so that the join waits for an interrupted command rather
// than a full one. The worker uses members of this object until it is joined, so nothing may be
// torn down earlier. `End` clears `FRunning`, which keeps the connection from being given back
// twice.
TDatabaseTask::~TDatabaseTask()
{
    if (FAsync)
        FAsync->SetActive(false);
    Stop();
    JoinWorker();
    // A run still borrowing when its owner goes (the end was never handled) gives back here.
    if (FRunning && FBorrowed)
        GiveBack();
}

double TDatabaseTask::Fraction() const
{
    return FEstimate ? FEstimate->Fraction() : -1;
}

qint64 TDatabaseTask::NowMs() const
{
    return FClock();
}

void TDatabaseTask::Start()
{
    if (FStarted)
        return;
    FStarted = true;
    // The estimate and the progress handler share this clock, so it must exist before either is
    // used.
    if (!FClock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        FClock = [timer] { return timer->elapsed(); };
    }
    FStatusText = FArgs.Status;
    qint64 pages = 0;
    try {
        pages = FDatabase.PragmaOptions().PageCount();
    } catch (const std::exception &) {
        pages = 0; // an unknown size only leaves the bar running as a marquee
    }
    FEstimate = std::make_unique<TProgressEstimate>(pages, FSettings, FClock);
    FEstimate->AddStep(FArgs.Operation);
    FEstimate->BeginStep(FArgs.Operation);
    // Set before the refresh and the worker start: the refresh callback returns this flag, and
    // `Stop` ignores a run that is not marked running.
    FRunning = true;

    if (FRefreshEnabled) {
        FAsync = CreateAsync(this);
        FAsync->DoEvery(TThreadBoolFunction([this] {
                            try {
                                Refresh();
                            } catch (...) {
                                // A failing refresh only misses one display update.
                            }
                            return FRunning;
                        }),
                        200);
    }

    const bool ownConnection = !IsInMemory(FDatabase);
    if (!ownConnection)
        Borrow();
    StartWorker(ownConnection);
}

void TDatabaseTask::StartWorker(bool ownConnection)
{
    // Assigning to a `std::thread` that is still joinable terminates the program, so the earlier
    // worker is joined first.
    JoinWorker();
    FLastYield = NowMs();
    TConnectionSetup setup;
    if (ownConnection) {
        setup.Driver = FDatabase.SQLite3Driver();
        setup.GenericCollations = FDatabase.AutoInstallGenericCollations();
        setup.ReadOnly = FDatabase.OpenReadOnly();
        setup.FileName = FDatabase.FileName();
        setup.MainKey = FDatabase.GetEncryptionKeys(QStringLiteral("main"));
    }
    // The setup is captured by value because the local one is gone before the worker finishes with
    // it.
    FThread = std::thread([this, ownConnection, setup] { RunOnWorker(ownConnection, setup); });
}

void TDatabaseTask::JoinWorker()
{
    if (FThread.joinable())
        FThread.join();
}

void TDatabaseTask::RunOnWorker(bool ownConnection, const TConnectionSetup &setup)
{
    std::unique_ptr<TDLSQLiteDatabase> own;
    TDLSQLiteDatabase *working = &FDatabase;
    if (ownConnection) {
        try {
            own = std::make_unique<TDLSQLiteDatabase>(nullptr, setup.Driver);
            own->SetAutoInstallGenericCollations(setup.GenericCollations);
            own->SetOpenReadOnly(setup.ReadOnly);
            own->SetFileName(setup.FileName);
            if (!setup.MainKey.isEmpty())
                own->SetEncryptionKeys(QStringLiteral("main"), setup.MainKey);
            if (FBeforeOpen)
                FBeforeOpen(*own);
            own->SetConnected(true);
            own->OnProgress = [this](TDLSQLiteDatabase *, bool &continueRunning) { Progress(continueRunning); };
            working = own.get();
        } catch (...) {
            // Any failure to open the second connection: the main thread borrows the caller's.
            own.reset();
            // Queued, so the handler runs on the main thread; called directly it would make the
            // worker join itself.
            QMetaObject::invokeMethod(
                this, [this] { OnWorkerEnded(true); }, Qt::QueuedConnection);
            return;
        }
    }
    {
        // Published only once the connection is ready, so `Stop` finds either null or a connection
        // it can interrupt.
        std::lock_guard lock(FWorkingLock);
        FWorking = working;
    }
    // A stop asked for before the connection was known interrupts the first progress call.
    try {
        working->Execute(FArgs.SQL);
    } catch (const std::exception &error) {
        FCommandFailed = true;
        // An error that arrives after a stop request is taken as the interrupt's effect. `FError`
        // then stays empty, which `End` reports as stopped, not failed.
        if (!FStopping.load())
            FError = MessageOf(error);
    } catch (...) {
        FCommandFailed = true;
        if (!FStopping.load())
            FError = Translate("The command failed.");
    }
    {
        // Cleared under the lock before the connection is destroyed, so `Stop` cannot interrupt an
        // object that is going away.
        std::lock_guard lock(FWorkingLock);
        FWorking = nullptr;
    }
    if (own) {
        try {
            own->SetConnected(false);
        } catch (...) {
            // Closing after the command cannot undo it; the destructor closes the handle anyway.
        }
        own.reset();
    }
    QMetaObject::invokeMethod(
        this, [this] { OnWorkerEnded(false); }, Qt::QueuedConnection);
}

// Called on the worker from inside the running command; setting `continueRunning` to false ends
// that command.
void TDatabaseTask::Progress(bool &continueRunning)
{
    if (FStopping.load()) {
        continueRunning = false;
        return;
    }
    FEstimate->Tick();
    const qint64 now = NowMs();
    // Sleeps 1 ms at most once per 20 ms. With the last yield at 100, a call at 110 goes straight
    // on, and one at 120 sleeps and moves the mark to 120.
    if (now - FLastYield >= 20) {
        FLastYield = now;
        FSleeper(1);
    }
}

void TDatabaseTask::Borrow()
{
    FBorrowed = true;
    // The command releases the connection's readers first; they belong to this thread.
    FDatabase.ResetHandles();
    FSavedOnProgress = FDatabase.OnProgress;
    FDatabase.DisableChangeNotifications();
    FDatabase.BeginHold();
    FDatabase.OnProgress = [this](TDLSQLiteDatabase *, bool &continueRunning) { Progress(continueRunning); };
}

// Undoes `Borrow` in reverse order, with notifications coming back last. `FBorrowed` stays set, so
// `Borrowed` still answers correctly after the end.
void TDatabaseTask::GiveBack()
{
    FDatabase.OnProgress = FSavedOnProgress;
    FSavedOnProgress = nullptr;
    FDatabase.EndHold();
    FDatabase.EnableChangeNotifications();
}

void TDatabaseTask::OnWorkerEnded(bool openFailed)
{
    JoinWorker();
    // The retry passes false, so the second worker skips the opening step and its end leads to
    // `End`.
    if (openFailed && !FBorrowed) {
        Borrow();
        StartWorker(false);
        return;
    }
    End();
}

void TDatabaseTask::Stop()
{
    // The running test comes first, so a call before `Start` or after the end leaves `FStopping`
    // untouched. The exchange lets only the first stop through.
    if (!FRunning || FStopping.exchange(true))
        return;
    // Holding the lock across `Interrupt` makes the worker wait before it clears `FWorking` and
    // closes its connection. If `FWorking` is still null, the flag alone stops the run at its
    // first progress call.
    std::lock_guard lock(FWorkingLock);
    if (FWorking != nullptr)
        FWorking->Interrupt();
}

void TDatabaseTask::Refresh()
{
    if (!FEstimate)
        return;
    QString text;
    if (FStopping.load()) {
        text = Translate("Stopping...");
    } else {
        text = FArgs.Status + QStringLiteral("  ") + FEstimate->ElapsedText();
        const QString remaining = FEstimate->RemainingText();
        if (!remaining.isEmpty())
            text += QStringLiteral("  --  ") + remaining;
    }
    if (text != FStatusText) {
        FStatusText = text;
        Q_EMIT StatusChanged(text);
    }
    const double fraction = FEstimate->Fraction();
    // `FLastFraction` starts at -2, so a first fraction of 0 already counts as a change and is
    // emitted.
    if (fraction != FLastFraction) {
        FLastFraction = fraction;
        Q_EMIT FractionChanged(fraction);
    }
}

// `OnWorkerEnded` has joined the worker, so its error fields are read here without a lock. The
// connection is given back and the result complete before `TaskFinished`, so a slot may use both
// at once.
void TDatabaseTask::End()
{
    FRunning = false;
    if (FAsync)
        FAsync->SetActive(false);
    if (FBorrowed)
        GiveBack();
    // A command that completed before the interrupt reached it did its work: that is no stop.
    if (FCommandFailed) {
        FFinalText = !FError.isEmpty() ? FError : Translate("Stopped. Nothing was changed.");
        FResult.Outcome = !FError.isEmpty() ? TTaskOutcome::toFailed : TTaskOutcome::toStopped;
        FResult.ErrorMessage = FError;
    } else {
        FEstimate->Finish();
        FFinalText = FArgs.Done + QStringLiteral("\r\n") + Translate("Total time: %1").arg(FEstimate->ElapsedText());
        FResult.Outcome = TTaskOutcome::toDone;
    }
    FResult.Elapsed = FEstimate->ElapsedText();
    FFinished = true;
    Q_EMIT TaskFinished();
}

TTaskResult RunDatabaseTaskWithoutWindow(TDLSQLiteDatabase &database, const TDatabaseTaskArgs &args,
                                         std::shared_ptr<IKeyValueSettings> settings)
{
    TDatabaseTask task(database, args, std::move(settings));
    QEventLoop loop;
    // Connected before `Start` so the signal cannot be missed. The worker's end arrives as a
    // queued event, so the loop must run for the task to finish at all.
    QObject::connect(&task, &TDatabaseTask::TaskFinished, &loop, &QEventLoop::quit);
    task.Start();
    if (!task.Finished())
        loop.exec();
    return task.Result();
}

} // namespace Tallowin
