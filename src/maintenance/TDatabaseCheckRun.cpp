/*
 * Runs the chosen checks in turn on one worker thread and carries their findings to the main
 * thread. Start copies what the worker needs, picks the connection and launches RunOnWorker, whose
 * checks push messages into FPending under FLock; Drain, called by the timer and by End, moves
 * them to the callbacks and the log. Stop merely signals, through FProcessing and an interrupt of
 * the running statement, and the worker then unwinds by the same path as a normal end. That path
 * posts a call to the main thread which joins the worker first and runs End second, because End
 * may hand back the connection the worker was using.
 */
#include "maintenance/TDatabaseCheckRun.h"

#include "foundation/ECustomException.h"
#include "foundation/IAsync.h"
#include "foundation/IKeyValueSettings.h"
#include "foundation/TServices.h"
#include "maintenance/MaintenanceChecks_p.h"
#include "maintenance/TForeignKeyChecker.h"
#include "maintenance/TIndexChecker.h"
#include "maintenance/TSchemaChecker.h"
#include "sql/SQLQuoting.h"
#include "sqlite/IRecordSet.h"
#include "sqlite/TDLSQLiteDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <exception>

namespace Tallowin {

using MaintenanceChecks::FirstLine;

namespace {

QString Translate(const char *text)
{
    return QCoreApplication::translate("TDatabaseCheckRun", text);
}

// An empty name counts as in memory too: SQLite opens it as a private temporary database. Neither
// kind can be reached from a second connection, which is why such a database forces a run on the
// caller's connection.
bool IsInMemoryFile(const QString &fileName)
{
    return fileName.isEmpty() || fileName.compare(QStringLiteral(":memory:"), Qt::CaseInsensitive) == 0;
}

// An ECustomException hands over its QString directly; what() of other exceptions is read as
// UTF-8.
QString MessageOf(const std::exception &error)
{
    if (const auto *custom = dynamic_cast<const ECustomException *>(&error))
        return custom->Message();
    return QString::fromUtf8(error.what());
}

// For message text, not for SQL: quote characters inside the name are not doubled.
QString Quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Messages handled between two looks at the drain's clock.
constexpr int DrainBatch = 64;
// The clock is read after every 64th message, so a drain can overrun this by the time one such
// group takes.
constexpr qint64 DrainBudgetMs = 60;
// With the 1 ms sleep in Progress, the worker pauses about once in 20 ms of statement work.
constexpr qint64 YieldEveryMs = 20;

} // namespace

bool TCheckChoice::Wants(TCheckKind kind) const
{
    switch (kind) {
    case TCheckKind::ckIntegrity:
        return Integrity;
    case TCheckKind::ckForeignKeys:
        return ForeignKeys;
    case TCheckKind::ckSchema:
        return Schema;
    case TCheckKind::ckIndexes:
        return Indexes;
    }
    // Reached just for a value outside the enumeration, which counts as not wanted.
    return false;
}

const std::vector<TCheckKind> &AllChecks()
{
    // Built on the first call and constant afterwards, so the main thread (Start) and the worker
    // (RunOnWorker) can both walk it without a lock.
    static const std::vector<TCheckKind> checks{TCheckKind::ckIntegrity, TCheckKind::ckForeignKeys,
                                                TCheckKind::ckSchema, TCheckKind::ckIndexes};
    return checks;
}

// The first three texts are translated but Step is not, so the estimate sees the same operation
// name in every interface language. Start passes it to AddStep and RunCheck passes it to
// BeginStep.
TCheckTexts CheckTexts(TCheckKind kind)
{
    switch (kind) {
    case TCheckKind::ckIntegrity:
        return {Translate("Integrity check"), Translate("Integrity"), Translate("Checking integrity"),
                QStringLiteral("IntegrityCheck")};
    case TCheckKind::ckForeignKeys:
        return {Translate("Foreign key check"), Translate("Foreign keys"), Translate("Checking foreign keys"),
                QStringLiteral("ForeignKeyCheck")};
    case TCheckKind::ckSchema:
        return {Translate("Schema references (views and triggers)"), Translate("Schema"),
                Translate("Checking schema references"), QStringLiteral("SchemaCheck")};
    case TCheckKind::ckIndexes:
        return {Translate("Index consistency"), Translate("Indexes"), Translate("Checking indexes"),
                QStringLiteral("IndexCheck")};
    }
    return {};
}

// --- TCheckLog ---------------------------------------------------------------------------------

void TCheckLog::Clear()
{
    FLines.clear();
    FFull = false;
    // Clearing counts as a change, so a view that polls the flag also empties itself.
    FChanged = true;
}

void TCheckLog::Add(const QString &line)
{
    if (FFull)
        return;
    // The limit line takes the place of the line that did not fit: with 5000 lines stored, the
    // next Add makes 5001, and later calls return above without setting FChanged.
    if (FLines.size() >= MaxLines) {
        FLines.append(LimitLine());
        FFull = true;
    } else {
        FLines.append(line);
    }
    FChanged = true;
}

bool TCheckLog::TakeChanged()
{
    const bool changed = FChanged;
    FChanged = false;
    return changed;
}

QString TCheckLog::LimitLine()
{
    return Translate("-- the log stops at %1 lines; the Result tab has them all --").arg(MaxLines);
}

// --- TDatabaseCheckRun -------------------------------------------------------------------------

TDatabaseCheckRun::TDatabaseCheckRun(TDLSQLiteDatabase &database, std::shared_ptr<IKeyValueSettings> settings,
                                     QObject *parent)
    : QObject(parent), FDatabase(database), FSettings(settings ? std::move(settings) : GetService<IKeyValueSettings>())
{
    FSleeper = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
}

// The timer goes first so that no drain starts during teardown, then Stop keeps the join from
// waiting for all remaining checks. Destroying the object also discards the worker's queued call
// to End, as this is that call's context.
TDatabaseCheckRun::~TDatabaseCheckRun()
{
    if (FAsync)
        FAsync->SetActive(false);
    Stop();
    JoinWorker();
    // A run whose end step never came gives the borrowed connection back here.
    if (FRunning && FBorrowed)
        GiveBack();
}

double TDatabaseCheckRun::Fraction() const
{
    return FEstimate ? FEstimate->Fraction() : -1;
}

// Does nothing for a thread that was never started or is already joined, so it may be called
// repeatedly.
void TDatabaseCheckRun::JoinWorker()
{
    if (FThread.joinable())
        FThread.join();
}

// Taken on the main thread before the worker exists, so the worker reads this copy instead of
// asking the caller's connection for its list while the user may be changing it.
void TDatabaseCheckRun::SnapshotSchemas()
{
    FSchemas.clear();
    for (const QString &line : FDatabase.GetDatabases()) {
        // Splits at the first equals sign, so a path may contain more of them: "aux=/data/a=b.db"
        // gives the alias aux and the file /data/a=b.db. A line without one is all alias, and its
        // empty file name later counts as in memory.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString alias = equals >= 0 ? line.left(equals) : line;
        // Temporary tables belong to the connection that made them, so a separate connection could
        // not see them. An entry with an empty file name would also force every run to borrow.
        if (alias.compare(QStringLiteral("temp"), Qt::CaseInsensitive) == 0)
            continue;
        const QString fileName = equals >= 0 ? line.mid(equals + 1) : QString();
        FSchemas.push_back({alias, fileName, FDatabase.GetEncryptionKeys(alias)});
    }
    // OpenCheckConnection takes the front element without a test, so the list must hold at least
    // one entry.
    if (FSchemas.empty())
        FSchemas.push_back(
            {QStringLiteral("main"), FDatabase.FileName(), FDatabase.GetEncryptionKeys(QStringLiteral("main"))});
    FSourceReadOnly = FDatabase.OpenReadOnly();
    FSourceCollations = FDatabase.AutoInstallGenericCollations();
}

void TDatabaseCheckRun::Start(const TCheckChoice &choice)
{
    if (FRunning)
        return;
    // Assigning to FThread while it is still joinable would terminate the program.
    JoinWorker();
    // The lambda shares ownership of the timer, which keeps it alive. It starts once and serves
    // later runs as well; this class uses just differences between readings.
    if (!FClock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        FClock = [timer] { return timer->elapsed(); };
    }
    {
        // Drops messages and status left from an earlier run, so that they are not shown or
        // counted in this one.
        std::lock_guard lock(FLock);
        FPending.clear();
        FStatusText.clear();
    }
    FLog.Clear();
    FStatusShown.clear();
    FProblemCount = 0;
    FStopped = false;

    SnapshotSchemas();
    FChoice = choice;
    // The worker tests this flag before its first check, so it must be set before the thread
    // starts. A stale FWorkerDone would make Stop ignore the new run.
    FProcessing = true;
    FStopping = false;
    FWorkerDone = false;
    FLastYield = NowMs();

    qint64 pages = 0;
    try {
        pages = FDatabase.PragmaOptions().PageCount();
    } catch (const std::exception &) {
        pages = 0; // an unknown size only leaves the bar running as a marquee
    }
    FEstimate = std::make_unique<TProgressEstimate>(pages, FSettings, FClock);
    // Registers the chosen steps alone, before the worker begins the first of them.
    for (TCheckKind kind : AllChecks())
        if (FChoice.Wants(kind))
            FEstimate->AddStep(CheckTexts(kind).Step);
    FRunning = true;

    if (FTimerEnabled) {
        FAsync = CreateAsync(this);
        FAsync->DoEvery(TThreadBoolFunction([this] {
                            if (!FRunning)
                                return false;
                            try {
                                Drain();
                            } catch (...) {
                                // A failing drain only delays the display; the end drains again.
                            }
                            // Sent even when the drain threw. FRunning is read again afterwards,
                            // because a callback or slot may have let the run end meanwhile.
                            Q_EMIT Refreshed();
                            return FRunning;
                        }),
                        200);
    }

    // One such database is enough: a main file on disk with ":memory:" attached is checked as a
    // whole on the caller's connection.
    FBorrowed = std::any_of(FSchemas.begin(), FSchemas.end(),
                            [](const TCheckSchema &schema) { return IsInMemoryFile(schema.FileName); });
    if (FBorrowed)
        Borrow();
    // Started last, since the worker reads the choice, schemas, estimate and FBorrowed without a
    // lock. Starting a thread makes the writes before it visible to it, and Borrow must have
    // finished with the connection.
    FThread = std::thread([this] { RunOnWorker(); });
}

void TDatabaseCheckRun::Borrow()
{
    // The checks release the connection's readers first; they belong to this thread.
    FDatabase.ResetHandles();
    // Kept before the handler is replaced below; GiveBack puts it back.
    FSavedOnProgress = FDatabase.OnProgress;
    FDatabase.DisableChangeNotifications();
    FDatabase.BeginHold();
    FDatabase.OnProgress = [this](TDLSQLiteDatabase *, bool &continueRunning) { Progress(continueRunning); };
}

// Undoes Borrow in reverse order. It must run after the worker was joined, as the worker's
// statements call OnProgress. Emptying the saved copy releases whatever that handler captured.
void TDatabaseCheckRun::GiveBack()
{
    FDatabase.OnProgress = FSavedOnProgress;
    FSavedOnProgress = nullptr;
    FDatabase.EndHold();
    FDatabase.EnableChangeNotifications();
}

// Runs on the worker, with exceptions left to RunOnWorker. The first schema becomes main and the
// others keep their aliases, so the checks can name schemas as on the caller's connection. Nothing
// here looks at FProcessing; a stop during opening takes effect before the first check.
std::unique_ptr<TDLSQLiteDatabase> TDatabaseCheckRun::OpenCheckConnection()
{
    const TCheckSchema &first = FSchemas.front();
    auto own = std::make_unique<TDLSQLiteDatabase>(nullptr, FDatabase.SQLite3Driver());
    own->SetAutoInstallGenericCollations(FSourceCollations);
    own->SetOpenReadOnly(FSourceReadOnly);
    own->SetFileName(first.FileName);
    if (!first.Key.isEmpty())
        own->SetEncryptionKeys(QStringLiteral("main"), first.Key);
    own->SetConnected(true);
    // Starts at 1 because entry 0 is already open as main.
    for (size_t i = 1; i < FSchemas.size(); ++i) {
        // Attaching a missing file would create an empty one and report it healthy.
        if (!QFileInfo::exists(FSchemas[i].FileName))
            throw ECustomException(Translate("File %1 does not exist").arg(FSchemas[i].FileName));
        own->Attach(FSchemas[i].FileName, FSchemas[i].Alias, FSchemas[i].Key);
    }
    own->OnProgress = [this](TDLSQLiteDatabase *, bool &continueRunning) { Progress(continueRunning); };
    return own;
}

// No exception may leave a thread function, as that would terminate the program. A failure outside
// the single checks, such as a file that cannot be opened, becomes a result row without check or
// object, and its message becomes the status.
void TDatabaseCheckRun::RunOnWorker()
{
    std::unique_ptr<TDLSQLiteDatabase> own;
    try {
        if (FBeforeConnect)
            FBeforeConnect();
        TDLSQLiteDatabase *db = &FDatabase;
        if (!FBorrowed) {
            own = OpenCheckConnection();
            db = own.get();
        }
        {
            // From here on Stop can interrupt the running statement.
            std::lock_guard lock(FLock);
            FCheckDatabase = db;
        }
        // The flag is read again for each check, so a stop between two checks starts no further
        // one.
        for (TCheckKind kind : AllChecks())
            if (FChoice.Wants(kind) && FProcessing.load())
                RunCheck(kind, *db);
    } catch (const std::exception &error) {
        const QString message = MessageOf(error);
        QueueResult(QString(), QString(), message);
        SetStatusText(message);
    } catch (...) {
        const QString message = Translate("The check failed.");
        QueueResult(QString(), QString(), message);
        SetStatusText(message);
    }
    {
        // Must come before the connection is destroyed below: Stop calls Interrupt through this
        // pointer under the same lock and would otherwise reach a deleted object.
        std::lock_guard lock(FLock);
        FCheckDatabase = nullptr;
    }
    if (own) {
        try {
            own->SetConnected(false);
        } catch (...) {
            // The checks only read; the destructor closes the handle anyway.
        }
        own.reset();
    }
    // Set before End is posted, so a Stop arriving between the two is ignored and a completed run
    // is not reported as stopped.
    FWorkerDone = true;
    // A thread cannot join itself, so the join and the end step are queued to the thread this
    // object lives in.
    QMetaObject::invokeMethod(
        this,
        [this] {
            JoinWorker();
            End();
        },
        Qt::QueuedConnection);
}

// A standard exception ends this check alone: it becomes a result row and the next check still
// runs. Other exceptions pass on to RunOnWorker and end the whole run.
void TDatabaseCheckRun::RunCheck(TCheckKind kind, TDLSQLiteDatabase &db)
{
    const TCheckTexts texts = CheckTexts(kind);
    FEstimate->BeginStep(texts.Step);
    SetStatusText(texts.Status);
    QueueLog(Translate("Starting: %1").arg(texts.Label));
    try {
        switch (kind) {
        case TCheckKind::ckIntegrity:
            CheckIntegrity(db, texts.Label);
            break;
        case TCheckKind::ckForeignKeys:
            CheckForeignKeys(db, texts.Label);
            break;
        case TCheckKind::ckSchema:
            CheckSchemaReferences(db, texts.Label);
            break;
        case TCheckKind::ckIndexes:
            CheckIndexes(db, texts.Label);
            break;
        }
    } catch (const std::exception &error) {
        QueueResult(texts.Label, QString(), FirstLine(MessageOf(error)));
    }
    QueueLog(Translate("Finished: %1").arg(texts.Label));
}

// Asks each schema separately, so a finding can name its database and one that cannot be read gets
// a row without keeping the rest from being checked.
void TDatabaseCheckRun::CheckIntegrity(TDLSQLiteDatabase &db, const QString &label)
{
    for (const TCheckSchema &schema : FSchemas) {
        if (!FProcessing.load())
            return;
        std::shared_ptr<IRecordSet> rows;
        try {
            rows =
                db.GetRecordSet(QStringLiteral("pragma %1.integrity_check").arg(QuoteIdentifierIfNeeded(schema.Alias)));
        } catch (const std::exception &error) {
            QueueResult(label, schema.Alias, FirstLine(MessageOf(error)));
            continue;
        }
        if (!rows || rows->GetFieldNames().isEmpty())
            continue;
        // A healthy database answers with the single row "ok"; otherwise each row holds one
        // message.
        for (int row = 0; row < rows->GetRecordCount(); ++row) {
            const QString text = rows->GetValue(row, 0).trimmed();
            if (!text.isEmpty() && text.compare(QLatin1String("ok"), Qt::CaseInsensitive) != 0)
                QueueResult(label, schema.Alias, text);
        }
    }
}

// The hook comes before the flag is read, so a stop made inside the hook already cancels at this
// event.
bool TDatabaseCheckRun::CheckerCancels(const QString &label)
{
    if (FCheckerHook)
        FCheckerHook(label);
    return !FProcessing.load();
}

void TDatabaseCheckRun::CheckForeignKeys(TDLSQLiteDatabase &db, const QString &label)
{
    TForeignKeyChecker checker(db);
    checker.OnProgress = [this, label](TForeignKeyChecker *, const QString &, bool &cancel) {
        cancel = CheckerCancels(label);
    };
    for (const TCheckSchema &schema : FSchemas) {
        // Leaves the loop instead of the method, so problems found before a stop are still
        // reported below.
        if (!FProcessing.load() || checker.Cancelled())
            break;
        checker.CheckSchema(schema.Alias);
    }
    for (const auto &problem : checker.Problems()) {
        // A problem without a table is shown under its database name alone.
        const QString object = problem->TableName().isEmpty()
                                   ? problem->DatabaseName()
                                   : QuoteObjectName(problem->DatabaseName(), problem->TableName());
        QString detail;
        switch (problem->Kind()) {
        case TForeignKeyProblemKind::fkpParentMissing:
            detail = Translate("Parent table %1 does not exist").arg(Quoted(problem->Parent()));
            break;
        case TForeignKeyProblemKind::fkpNotChecked:
            detail = problem->Detail();
            break;
        case TForeignKeyProblemKind::fkpViolation:
            // Without a row id the text names just the parent table.
            detail = problem->RowId().isEmpty()
                         ? Translate("References a missing row in %1").arg(Quoted(problem->Parent()))
                         : Translate("Row %1 references a missing row in %2")
                               .arg(problem->RowId(), Quoted(problem->Parent()));
            break;
        }
        QueueResult(label, object, detail);
    }
}

void TDatabaseCheckRun::CheckSchemaReferences(TDLSQLiteDatabase &db, const QString &label)
{
    TSchemaChecker checker(db);
    checker.OnProgress = [this, label](TSchemaChecker *, const QString &, int, int, bool &cancel) {
        cancel = CheckerCancels(label);
    };
    checker.Execute();
    for (const auto &problem : checker.Problems()) {
        QString object = QuoteObjectName(problem->DatabaseName(), problem->ObjectName());
        // A problem tied to an event shows it after the name, for instance " (INSERT)".
        if (!problem->Event().isEmpty())
            object += QStringLiteral(" (") + problem->Event() + QLatin1Char(')');
        QString detail = problem->ErrorMessage();
        if (!problem->TriggerNames().isEmpty())
            detail += QStringLiteral(" -- ") + Translate("Triggers: %1").arg(problem->TriggerNames());
        QueueResult(label, object, detail);
    }
}

void TDatabaseCheckRun::CheckIndexes(TDLSQLiteDatabase &db, const QString &label)
{
    TIndexChecker checker(db);
    checker.OnProgress = [this, label](TIndexChecker *, const QString &, int, int, bool &cancel) {
        cancel = CheckerCancels(label);
    };
    checker.Execute();
    const TIndexProblems &problems = checker.Problems();
    const bool stopped = FStopping.load() || !FProcessing.load();
    // Counts by index because the last problem needs telling apart: in a stopped run with three
    // problems, just the one at index 2 can go to the log instead of the results.
    for (size_t i = 0; i < problems.size(); ++i) {
        const TIndexProblem &problem = *problems[i];
        const QString object = QuoteObjectName(problem.DatabaseName(), problem.IndexName()) + QStringLiteral(" on ") +
                               QuoteIdentifier(problem.TableName());
        QString detail;
        switch (problem.Kind()) {
        case TIndexProblemKind::ipkMissingFromTable:
            detail = Translate("Index entry has no matching row: %1").arg(problem.Detail());
            break;
        case TIndexProblemKind::ipkMissingFromIndex:
            detail = Translate("Row is missing from the index: %1").arg(problem.Detail());
            break;
        case TIndexProblemKind::ipkNotChecked:
            detail = Translate("Not checked -- %1").arg(FirstLine(problem.Detail()));
            break;
        }
        // The stop itself cut the last index short: that is no finding of the database.
        if (stopped && i + 1 == problems.size() && problem.Kind() == TIndexProblemKind::ipkNotChecked)
            QueueLog(object + QStringLiteral(": ") + detail);
        else
            QueueResult(label, object, detail);
    }
}

// Called on the worker while a statement runs. Once FProcessing is false it answers false, which
// asks the statement to end.
void TDatabaseCheckRun::Progress(bool &continueRunning)
{
    continueRunning = FProcessing.load();
    if (!continueRunning)
        return;
    FEstimate->Tick();
    const qint64 now = NowMs();
    // With the last pause at 100 ms, a call at 119 goes straight on; one at 120 notes that time
    // and sleeps, giving other threads a turn.
    if (now - FLastYield >= YieldEveryMs) {
        FLastYield = now;
        FSleeper(1);
    }
}

void TDatabaseCheckRun::Queue(const TCheckMessage &message)
{
    std::lock_guard lock(FLock);
    FPending.push_back(message);
}

void TDatabaseCheckRun::QueueResult(const QString &check, const QString &objectName, const QString &detail)
{
    Queue({TCheckMessageKind::cmkResult, check, objectName, detail});
}

void TDatabaseCheckRun::QueueLog(const QString &line)
{
    Queue({TCheckMessageKind::cmkLog, QString(), QString(), line});
}

// Replaces the text instead of queuing it, so a status overwritten before the next drain is never
// shown.
void TDatabaseCheckRun::SetStatusText(const QString &text)
{
    std::lock_guard lock(FLock);
    FStatusText = text;
}

// Returns without waiting; the run is over when RunFinished is emitted.
void TDatabaseCheckRun::Stop()
{
    if (!FRunning || !FProcessing.load() || FWorkerDone.load())
        return;
    FStopping = true;
    // Cleared before the interrupt, so that the worker, coming out of the broken-off statement,
    // finds the flag down and goes no further.
    FProcessing = false;
    // Held through Interrupt so the worker cannot withdraw and destroy the connection meanwhile.
    // While the pointer is null there is no statement to break off and the flag is enough.
    std::lock_guard lock(FLock);
    if (FCheckDatabase != nullptr)
        FCheckDatabase->Interrupt();
}

// Times are added during a run alone; End clears FRunning first, so its closing status appears as
// written. The elapsed time can change the text between drains although the status is the same.
QString TDatabaseCheckRun::ShownStatus(const QString &status)
{
    QString text = status;
    if (FRunning && FEstimate) {
        const QString elapsed = FEstimate->ElapsedText();
        if (!elapsed.isEmpty())
            text += QStringLiteral("  ") + elapsed;
        const QString remaining = FEstimate->RemainingText();
        if (!remaining.isEmpty())
            text += QStringLiteral("  --  ") + remaining;
    }
    return text;
}

bool TDatabaseCheckRun::Drain()
{
    // Before the first Start there may be no clock, and calling an empty function would throw.
    if (!FClock)
        return false;
    const qint64 began = NowMs();
    QString status;
    std::deque<TCheckMessage> batch;
    {
        // Takes the whole queue at once and releases the lock before any callback, so the worker
        // can go on queuing and a callback that queues does not deadlock.
        std::lock_guard lock(FLock);
        status = FStatusText;
        batch.swap(FPending);
    }
    const QString shown = ShownStatus(status);
    if (shown != FStatusShown) {
        FStatusShown = shown;
        if (OnStatus)
            OnStatus(shown);
    }

    // Determined before the loop empties the batch, so the opening and closing calls match. After
    // an early stop the closing call still comes, and the remainder gets its own pair if it holds
    // result rows.
    const bool holdsRows = std::any_of(batch.begin(), batch.end(), [](const TCheckMessage &message) {
        return message.Kind == TCheckMessageKind::cmkResult;
    });
    if (holdsRows && OnResultBatch)
        OnResultBatch(true);
    bool more = false;
    int handled = 0;
    while (!batch.empty()) {
        const TCheckMessage message = std::move(batch.front());
        batch.pop_front();
        if (message.Kind == TCheckMessageKind::cmkResult) {
            // Counted when handed out, with or without a sink, so the count is complete only once
            // the queue is drained.
            ++FProblemCount;
            if (OnResult)
                OnResult(message);
            // Check "Integrity", object "main" and detail "x" give "Integrity main: x"; trimming
            // drops the space when one of the names is empty.
            FLog.Add((message.Check + QLatin1Char(' ') + message.ObjectName).trimmed() + QStringLiteral(": ") +
                     message.Detail);
        } else {
            FLog.Add(message.Detail);
        }
        // If message 64 is done after 70 ms, the rest waits for the next drain; after 40 ms the
        // loop goes on to message 128. An emptied batch never counts as stopped early.
        if (++handled % DrainBatch == 0 && !batch.empty() && NowMs() - began >= DrainBudgetMs) {
            std::lock_guard lock(FLock);
            // Put back at the front, ahead of what the worker queued meanwhile, to keep the order
            // of messages.
            FPending.insert(FPending.begin(), std::make_move_iterator(batch.begin()),
                            std::make_move_iterator(batch.end()));
            more = true;
            break;
        }
    }
    if (holdsRows && OnResultBatch)
        OnResultBatch(false);
    return more;
}

void TDatabaseCheckRun::DrainAll()
{
    // Ignores the time budget as a whole and blocks until a drain gets through its batch.
    while (Drain()) {
    }
}

void TDatabaseCheckRun::End()
{
    // Read before both flags are cleared in the next lines.
    const bool stopped = FStopping.load() || !FProcessing.load();
    FStopping = false;
    FProcessing = false;
    FStopped = stopped;
    if (FAsync)
        FAsync->SetActive(false);
    // Done before the last callbacks and RunFinished, so their receivers get the connection in its
    // usual state.
    if (FBorrowed)
        GiveBack();
    if (!stopped)
        FEstimate->Finish();
    FRunning = false;
    // Must precede the count below, since FProblemCount grows inside Drain.
    DrainAll();
    const int count = FProblemCount;
    const QString total =
        FEstimate ? QStringLiteral("  --  ") + Translate("Total time: %1").arg(FEstimate->ElapsedText()) : QString();
    QString status;
    if (stopped) {
        QueueLog(Translate("Stopped by the user"));
        status = Translate("Stopped") + QStringLiteral(" -- ") + Translate("Problems found: %1").arg(count) + total;
    } else if (count > 0) {
        status = Translate("Problems found: %1").arg(count) + total;
    } else {
        status = Translate("No problems found") + total;
    }
    SetStatusText(status);
    // Delivers the closing status and, after a stop, the extra log line queued above.
    DrainAll();
    // Emitted last: a slot finds the run idle with its count and log complete, and may call Start
    // again.
    Q_EMIT RunFinished();
}

} // namespace Tallowin
