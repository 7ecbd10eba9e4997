/*
 * Collects statement timings and preparation errors from open connections and shows them as rows
 * of an in-memory dataset. Hook puts handlers on each connection; they lead to the static Add,
 * which builds an entry on the calling thread and passes it to Append on the main thread. Append
 * queues the entry and arms a timer, whose tick runs Refresh: the queue is written as one batch
 * and the grid is released. ApplyCap bounds written and queued rows together. A shared alive token
 * decides whether a late entry may still touch the log.
 */
#include "maintenance/TTallowinLogViewModel.h"

#include "datasets/DLFieldClasses.h"
#include "datasets/TDLBlobField.h"
#include "datasets/TDLDateTimeField.h"
#include "datasets/TDLMemDataSet.h"
#include "foundation/StackTrace.h"
#include "foundation/TDestroyObservers.h"
#include "foundation/TMainThreadQueue.h"
#include "foundation/TThreadTimer.h"
#include "schema/TMetadataList.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLStatementInfo.h"
#include "sqlite/TSQLite3Driver.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <limits>

#include <unistd.h>

namespace Tallowin {

namespace {

// Date-time values count days as doubles, so this factor converts between them and milliseconds.
constexpr qint64 MsPerDay = 86400000;
// Day 0 of the date-time values (1899-12-30) is 25569 days before the epoch.
constexpr double EpochDay = 25569.0;
// This and ErrorMessageLength serve both as the declared field sizes and as the cuts in
// WriteQueue, so a text never exceeds its field.
constexpr int AliasLength = 100;
constexpr int ErrorMessageLength = 500;
// Counted in entries, not bytes.
constexpr size_t QueueCapacityKept = 4096;

// The values index FFields. The constructor fills the slots in this same order, and a new value
// needs its slot filled there before WriteQueue uses it.
enum TLogField {
    lfID,
    lfDateTime,
    lfDelta,
    lfTotalTime,
    lfAlias,
    lfSQL,
    lfErrorCode,
    lfErrorMessage,
    lfThreadID,
    lfStack
};

// The grid's texts of the four fields that show their values in a form of their own.
class TLogDateTimeField : public TDLDateTimeField
{
protected:
    void GetText(QString &text, bool displayText) const override
    {
        // A null value and a request for the plain value keep the base class's text.
        if (!displayText || IsNull())
            return TDLDateTimeField::GetText(text, displayText);
        // WriteQueue has already shifted the stored value to local time, so it is formatted
        // without another conversion.
        text = TTallowinLogViewModel::DateTimeText(AsDateTime());
    }
};

class TLogDeltaField : public TDLTimeField
{
protected:
    void GetText(QString &text, bool displayText) const override
    {
        if (!displayText || IsNull())
            return TDLTimeField::GetText(text, displayText);
        text = TTallowinLogViewModel::DeltaText(AsDateTime());
    }
};

class TLogSQLField : public TDLWideMemoField
{
protected:
    void GetText(QString &text, bool displayText) const override
    {
        // The base is asked for the value text in both cases and only the display form is
        // shortened, so a caller that wants the value gets the whole statement.
        TDLWideMemoField::GetText(text, false);
        if (displayText)
            text = TTallowinLogViewModel::ShownSQL(text);
    }
};

class TLogStackField : public TDLWideMemoField
{
protected:
    void GetText(QString &text, bool displayText) const override
    {
        // As with the SQL field, the full trace stays available as the value text.
        TDLWideMemoField::GetText(text, false);
        if (displayText)
            text = TTallowinLogViewModel::GridStack(text);
    }
};

// Ownership passes to the dataset. The plain pointer that comes back is what FFields keeps, so it
// must not be used once FDataSet is gone.
TField *AddLogField(TDLMemDataSet &dataSet, std::unique_ptr<TField> field, const char *name, const char *label,
                    int size = 0)
{
    field->SetFieldName(QLatin1String(name));
    field->SetDisplayLabel(QLatin1String(label));
    field->SetSize(size);
    return dataSet.AddField(std::move(field));
}

bool OnMainThread()
{
    // Cached per thread once the application object exists; threads do not change identity.
    thread_local int cached = -1;
    // -1 means not yet known. Without an application object the answer is false but is not stored,
    // so the same thread asks again later.
    if (cached < 0) {
        const QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return false;
        cached = app->thread() == QThread::currentThread() ? 1 : 0;
    }
    return cached == 1;
}

// A burst's worth of room is kept for the next one; a cap's worth is given back.
void EmptyQueue(std::vector<TLogEntry> &queue)
{
    // clear() keeps the capacity, so giving the memory back takes a swap with an empty temporary.
    if (queue.capacity() > QueueCapacityKept)
        std::vector<TLogEntry>().swap(queue);
    else
        queue.clear();
}

// Expects milliseconds that already include the local offset: 43200000, half a day after the
// epoch, gives 25569.5.
double ToDateTime(qint64 localMs)
{
    return double(localMs) / double(MsPerDay) + EpochDay;
}

// The inverse of ToDateTime. It rounds because most day fractions have no exact binary form, and
// cutting them off could lose a millisecond.
qint64 ToMilliseconds(double dateTime)
{
    return std::llround((dateTime - EpochDay) * double(MsPerDay));
}

} // namespace

// --- construction and destruction ---------------------------------------------------------------

TTallowinLogViewModel::TTallowinLogViewModel(QObject *parent)
    : TViewModel(parent), FAliveToken(std::make_shared<TLogAliveToken>()), FDataSet(std::make_unique<TDLMemDataSet>()),
      FTimer(std::make_unique<TThreadTimer>())
{
    SetTitle(QStringLiteral("Log"));
    RegisterDLFieldClasses();
    TDLMemDataSet &ds = *FDataSet;
    // Fields with a display text of their own are handed over as objects, the others are created
    // by type. All of them are added before CreateDataSet.
    FFields[lfID] = ds.AddField(QStringLiteral("ID"), TFieldType::ftLargeint);
    FFields[lfDateTime] = AddLogField(ds, std::make_unique<TLogDateTimeField>(), "DateTime", "Date/Time");
    FFields[lfDelta] = AddLogField(ds, std::make_unique<TLogDeltaField>(), "Delta", "Delta");
    FFields[lfTotalTime] = ds.AddField(QStringLiteral("TotalTime"), TFieldType::ftLargeint);
    FFields[lfAlias] = ds.AddField(QStringLiteral("Alias"), TFieldType::ftWideString, AliasLength);
    FFields[lfSQL] = AddLogField(ds, std::make_unique<TLogSQLField>(), "SQL", "SQL");
    FFields[lfErrorCode] = ds.AddField(QStringLiteral("ErrorCode"), TFieldType::ftLargeint);
    FFields[lfErrorMessage] = ds.AddField(QStringLiteral("ErrorMessage"), TFieldType::ftWideString, ErrorMessageLength);
    FFields[lfThreadID] = ds.AddField(QStringLiteral("ThreadID"), TFieldType::ftLargeint);
    FFields[lfStack] = AddLogField(ds, std::make_unique<TLogStackField>(), "Stack", "Stack");
    FFields[lfID]->SetDisplayLabel(QStringLiteral("ID"));
    FFields[lfTotalTime]->SetDisplayLabel(QStringLiteral("Total Time"));
    FFields[lfAlias]->SetDisplayLabel(QStringLiteral("Database"));
    FFields[lfErrorCode]->SetDisplayLabel(QStringLiteral("Error Code"));
    FFields[lfErrorMessage]->SetDisplayLabel(QStringLiteral("Error Message"));
    FFields[lfThreadID]->SetDisplayLabel(QStringLiteral("Thread ID"));
    ds.CreateDataSet();
    ds.Open();

    // The timer is only set up here; Append enables it when an entry arrives.
    FTimer->SetInterval(RefreshInterval);
    FTimer->SetOnTimer([this](TThreadTimer &) { Refresh(); });
}

TTallowinLogViewModel::~TTallowinLogViewModel()
{
    // Appends still queued from other threads find the token dead and do nothing.
    FAliveToken->Kill();
    RemoveDestroyObserver(this, &TTallowinLogViewModel::ListDestroyed);
    DetachList(true);
    // The timer goes before the queue and the dataset because its handler, Refresh, uses both.
    FTimer.reset();
    FQueue.clear();
    FDataSet.reset();
}

// --- the list of open databases -----------------------------------------------------------------

void TTallowinLogViewModel::SetMetadataList(TMetadataList *value)
{
    // Setting the same list again must not add the observer a second time.
    if (FMetadataList == value)
        return;
    DetachList(true);
    FMetadataList = value;
    if (value) {
        // Connections already open are hooked here, later ones through ListNotification.
        for (int i = 0; i < value->Count(); ++i)
            if (auto *metadata = qobject_cast<TDLSQLiteMetadata *>(value->Items(i)))
                Hook(metadata->Database());
        value->AddObserver(this, &TTallowinLogViewModel::ListNotification);
        WatchObject(value);
        AddDestroyObserver(this, &TTallowinLogViewModel::ListDestroyed);
    }
    NotifyPropertyChanged(QStringLiteral("MetadataList"));
}

// With unhook false only the pointer is dropped and the list itself is not touched.
void TTallowinLogViewModel::DetachList(bool unhook)
{
    TMetadataList *list = FMetadataList;
    if (!list)
        return;
    // Cleared before the list is worked on, so a nested call finds no list and returns at once.
    FMetadataList = nullptr;
    if (!unhook)
        return;
    list->RemoveObserver(this, &TTallowinLogViewModel::ListNotification);
    for (int i = 0; i < list->Count(); ++i)
        if (auto *metadata = qobject_cast<TDLSQLiteMetadata *>(list->Items(i)))
            Unhook(metadata->Database());
}

void TTallowinLogViewModel::ListNotification(QObject *, QObject *item, TQeltCollectionNotification action)
{
    auto *metadata = qobject_cast<TDLSQLiteMetadata *>(item);
    if (!metadata)
        return;
    if (action == TQeltCollectionNotification::qnAdded)
        Hook(metadata->Database());
    else if (action == TQeltCollectionNotification::qnRemoved || action == TQeltCollectionNotification::qnExtracted)
        Unhook(metadata->Database());
}

void TTallowinLogViewModel::ListDestroyed(QObject *sender)
{
    // DetachList does not take back the destroy watch, so the end of a replaced list may still
    // arrive here; it must not drop the current one.
    if (sender != FMetadataList)
        return;
    // The list has freed its connections before it announces its end: there is nothing to unhook.
    DetachList(false);
    NotifyPropertyChanged(QStringLiteral("MetadataList"));
}

void TTallowinLogViewModel::Hook(TDLSQLiteDatabase *connection)
{
    if (!connection)
        return;
    // Worker connections get a copy of the after-prepare handler (script databases), which may
    // run after this log is gone: it reaches the log only through the token's check on the main
    // thread.
    const std::shared_ptr<TLogAliveToken> token = FAliveToken;
    // The raw log pointer is only passed along, not dereferenced here. The error code is tested
    // first, so a successful preparation costs next to nothing.
    connection->AfterPrepare = [token, log = this](TDLSQLiteDatabase *sender, const QString &sql, int errorCode) {
        if (errorCode != 0 && token->IsAlive())
            LogPreparation(token, log, sender, sql, errorCode);
    };
    connection->OnProfile = [token, log = this](TDLSQLiteDatabase *sender, const QString &sql, quint64 nanoseconds) {
        if (token->IsAlive())
            log->DatabaseOnProfile(sender, sql, nanoseconds);
    };
}

void TTallowinLogViewModel::Unhook(TDLSQLiteDatabase *connection)
{
    if (!connection)
        return;
    // Hook keeps no earlier handler, so there is none to restore.
    connection->AfterPrepare = nullptr;
    connection->OnProfile = nullptr;
}

// --- entries ------------------------------------------------------------------------------------

TTallowinLogViewModel::TClock &TTallowinLogViewModel::Clock()
{
    // currentMSecsSinceEpoch reads the system clock only; local time waits for the batch.
    static TClock clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    // Handed out by reference: assigning to the result changes the time source of every log in the
    // process.
    return clock;
}

qint64 TTallowinLogViewModel::CurrentThreadID()
{
    // Kept per thread, which saves a system call for each entry.
    thread_local const qint64 id = static_cast<qint64>(::gettid());
    return id;
}

void TTallowinLogViewModel::DatabaseOnProfile(TDLSQLiteDatabase *sender, const QString &sql, quint64 nanoseconds)
{
    // Whole milliseconds, rounded down: 1999999 ns is logged as 1 and 999999 ns as 0. The -1 means
    // no error code, so no stack is captured either.
    Add(sender, sql, QString(), static_cast<qint64>(nanoseconds / 1000000), -1, CurrentThreadID());
}

void TTallowinLogViewModel::DatabaseAfterPrepare(TDLSQLiteDatabase *sender, const QString &sql, int errorCode)
{
    LogPreparation(FAliveToken, this, sender, sql, errorCode);
}

void TTallowinLogViewModel::LogPreparation(const std::shared_ptr<TLogAliveToken> &token, TTallowinLogViewModel *log,
                                           TDLSQLiteDatabase *sender, const QString &sql, int errorCode)
{
    if (errorCode == 0)
        return;
    // The text is fetched now, while the connection is at hand. The entry carries only copied
    // strings, not the sender.
    QString message;
    if (sender && sender->SQLite3Driver())
        message = sender->SQLite3Driver()->sqlite3drv_get_error_msg(sender->Handle(), errorCode);
    // A failed preparation has no duration; -1 leaves TotalTime unset.
    Add(token, log, sender, sql, message, -1, errorCode, CurrentThreadID());
}

void TTallowinLogViewModel::Add(QObject *sender, const QString &sql, const QString &errorMsg, qint64 time,
                                qint64 errorCode, qint64 threadID)
{
    Add(FAliveToken, this, sender, sql, errorMsg, time, errorCode, threadID);
}

// Works without an instance, since it may run on another thread after the log is gone. The log
// pointer is used only on the main thread and after the token's check.
void TTallowinLogViewModel::Add(const std::shared_ptr<TLogAliveToken> &token, TTallowinLogViewModel *log,
                                QObject *sender, const QString &sql, const QString &errorMsg, qint64 time,
                                qint64 errorCode, qint64 threadID)
{
    TLogEntry entry;
    // Taken here and not in Append, so waiting for the main thread does not shift the time.
    entry.Time = Clock()();
    entry.TotalTime = time;
    entry.ErrorCode = errorCode;
    entry.ThreadID = threadID;
    // A null sender, or one of another type, leaves the alias empty.
    if (auto *connection = qobject_cast<TBaseDatabase *>(sender))
        entry.Alias = connection->AliasName();
    // Whoever calls: a key text never reaches the log.
    entry.SQL = MaskEncryptionKeys(sql);
    entry.ErrorMessage = errorMsg;
    // The exception captures the stack where it is made; it is not thrown, since the compiler moves
    // a throw into a cold part of the function that the trace could not name.
    if (errorCode >= 0)
        entry.Stack = TStackException().StackTrace();
    if (OnMainThread()) {
        if (token->IsAlive())
            log->Append(std::move(entry));
        return;
    }
    // The token is checked when the procedure runs, because the log may be destroyed between
    // queueing and running. The lambda is mutable so that the entry can be moved out of it.
    TMainThreadQueue::Queue(GuardQueuedProc([token, log, entry = std::move(entry)]() mutable {
        if (token->IsAlive())
            log->Append(std::move(entry));
    }));
}

void TTallowinLogViewModel::Append(TLogEntry entry)
{
    // IDs follow arrival on the main thread, which can differ from the order of the times when
    // several threads log. ID 1, also the first after Clear, sets the zero point of the deltas.
    entry.ID = ++FLastID;
    if (entry.ID == 1)
        FFirstTime = entry.Time;
    if (!FTimerArmed) {
        // Until the timer runs nothing shows the dataset, which changes in batches meanwhile.
        FTimerArmed = true;
        // Paired with the EnableControls in Refresh; FTimerArmed keeps the two calls balanced.
        FDataSet->DisableControls();
        FTimer->SetEnabled(true);
    }
    FQueue.push_back(std::move(entry));
    if (FWrittenCount + static_cast<int>(FQueue.size()) >= MaxRecords)
        ApplyCap();
}

void TTallowinLogViewModel::ApplyCap()
{
    // Written rows are older than queued ones, so they go first. If DeletedRecords were 100 with
    // 30 rows written, those 30 would be marked and the 70 oldest queue entries dropped.
    const int fromWritten = std::min(DeletedRecords, FWrittenCount);
    FWrittenCount -= fromWritten;
    // The rows leave the dataset later, in WriteQueue. FWrittenCount already excludes them, so a
    // second cap before that does not mark them twice.
    FPendingDeletes += fromWritten;
    const int fromQueue = std::min(DeletedRecords - fromWritten, static_cast<int>(FQueue.size()));
    FQueue.erase(FQueue.begin(), FQueue.begin() + fromQueue);
}

void TTallowinLogViewModel::Flush()
{
    // Deletions can be pending with an empty queue, and they need a flush too.
    if (FQueue.empty() && FPendingDeletes == 0)
        return;
    const TControlsDisabled controlsDisabled(*FDataSet);
    WriteQueue();
}

void TTallowinLogViewModel::WriteQueue()
{
    TDLMemDataSet &ds = *FDataSet;
    // The pending count refers to rows from earlier batches, which stand at the front of the
    // dataset.
    if (FPendingDeletes > 0) {
        ds.DeleteFirstRecords(FPendingDeletes);
        FPendingDeletes = 0;
    }
    if (FQueue.empty())
        return;
    // One offset for the batch unless it spans a change of the local offset.
    const auto offsetOf = [](qint64 ms) { return qint64(QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc()) * 1000; };
    // Only the first and last entries are compared; when their offsets agree, that one offset
    // serves the whole batch and saves a time zone lookup per entry.
    const qint64 firstOffset = offsetOf(FQueue.front().Time);
    const bool oneOffset = firstOffset == offsetOf(FQueue.back().Time);
    for (TLogEntry &entry : FQueue) {
        const qint64 offset = oneOffset ? firstOffset : offsetOf(entry.Time);
        ds.Append();
        FFields[lfID]->SetAsLargeInt(entry.ID);
        FFields[lfDateTime]->SetAsDateTime(ToDateTime(entry.Time + offset));
        // Both times are without the local offset, so a daylight saving change causes no jump in
        // the delta. A span of 43200000 ms is stored as 0.5.
        FFields[lfDelta]->SetAsDateTime(double(entry.Time - FFirstTime) / double(MsPerDay));
        // Negative means no value and leaves the field unset, while 0 is a real duration. The
        // error code below follows the same rule.
        if (entry.TotalTime >= 0)
            FFields[lfTotalTime]->SetAsLargeInt(entry.TotalTime);
        if (!entry.Alias.isEmpty())
            FFields[lfAlias]->SetAsWideString(entry.Alias.left(AliasLength));
        FFields[lfSQL]->SetAsWideString(entry.SQL);
        if (entry.ErrorCode >= 0)
            FFields[lfErrorCode]->SetAsLargeInt(entry.ErrorCode);
        if (!entry.ErrorMessage.isEmpty())
            FFields[lfErrorMessage]->SetAsWideString(entry.ErrorMessage.left(ErrorMessageLength));
        FFields[lfThreadID]->SetAsLargeInt(entry.ThreadID);
        if (!entry.Stack.isEmpty())
            FFields[lfStack]->SetAsWideString(entry.Stack);
        ds.Post();
    }
    FWrittenCount += static_cast<int>(FQueue.size());
    EmptyQueue(FQueue);
}

void TTallowinLogViewModel::Refresh()
{
    // The batch is written while the controls are still disabled, so the grid is released once,
    // with all rows in place.
    Flush();
    // Each arming gives one tick; the next Append starts the timer again.
    FTimer->SetEnabled(false);
    // A call with nothing armed must not enable controls that Append did not disable.
    if (FTimerArmed) {
        FTimerArmed = false;
        FDataSet->EnableControls();
        // Brings the newest entry into view.
        FDataSet->Last();
    }
}

void TTallowinLogViewModel::Clear(QObject *)
{
    EmptyQueue(FQueue);
    // A count left over would delete rows logged after the clearing.
    FPendingDeletes = 0;
    {
        const TControlsDisabled controlsDisabled(*FDataSet);
        // A count no smaller than any row count, so every row goes.
        FDataSet->DeleteFirstRecords(std::numeric_limits<int>::max());
    }
    FWrittenCount = 0;
    // The next entry gets ID 1 and restarts the deltas. An armed timer stays armed, and its tick
    // enables the controls again even though the queue is empty.
    FLastID = 0;
}

// --- the grid's texts ---------------------------------------------------------------------------

QString TTallowinLogViewModel::DateTimeText(double dateTime)
{
    // The value is local time already; reading it as UTC keeps the offset from being added twice.
    return QDateTime::fromMSecsSinceEpoch(ToMilliseconds(dateTime), Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

// Splits the rounded span into days and the rest of a day: 93784005 ms is one day and 7384005 ms,
// shown as "1 days 02:03:04.005". The days part is left out when it is zero.
QString TTallowinLogViewModel::DeltaText(double span)
{
    const qint64 ms = std::llround(span * double(MsPerDay));
    const qint64 days = ms / MsPerDay;
    const qint64 rest = ms % MsPerDay;
    QString text = days > 0 ? QStringLiteral("%1 days ").arg(days) : QString();
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    text += two(rest / 3600000) + QLatin1Char(':') + two(rest / 60000 % 60) + QLatin1Char(':') + two(rest / 1000 % 60) +
            QLatin1Char('.') + QStringLiteral("%1").arg(rest % 1000, 3, 10, QLatin1Char('0'));
    return text;
}

QString TTallowinLogViewModel::ShownSQL(const QString &sql)
{
    // A statement shorter than the limit comes back whole.
    return sql.left(ShownSQLLength);
}

// Keeps the last two words of each of the first 11 lines and joins them with bars: "#3 in Foo
// file.cpp:12" becomes "Foo file.cpp:12".
QString TTallowinLogViewModel::CondensedStack(const QString &trace)
{
    if (trace.isEmpty())
        return {};
    const QStringList lines = trace.split(QLatin1Char('\n'));
    QStringList condensed;
    for (qsizetype i = 0; i < lines.size() && i < 11; ++i) {
        const QStringList words = lines[i].trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The lower bound of 0 is for lines with fewer than two words, where the start would be
        // negative.
        condensed.append(words.mid(std::max<qsizetype>(0, words.size() - 2)).join(QLatin1Char(' ')));
    }
    return condensed.join(QLatin1Char('|'));
}

// Cuts the condensed trace after its sixth bar: "a|b|c|d|e|f|g" becomes "a|b|c|d|e|f|...". With
// fewer than six bars, so at most six lines, the text is returned whole.
QString TTallowinLogViewModel::GridStack(const QString &trace)
{
    QString text = CondensedStack(trace);
    qsizetype at = -1;
    for (int n = 0; n < 6; ++n) {
        at = text.indexOf(QLatin1Char('|'), at + 1);
        if (at < 0)
            return text;
    }
    text.truncate(at + 1);
    return text + QStringLiteral("...");
}

} // namespace Tallowin
