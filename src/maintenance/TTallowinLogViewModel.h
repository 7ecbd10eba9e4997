// The SQL log tab's model: every statement the open connections finish on the main thread, with
// its time, and every failed preparation on any thread, with the engine's message and the stack.
#pragma once

#include "ui/TViewModel.h"

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

namespace Tallowin {

class TDLMemDataSet;
class TDLSQLiteDatabase;
class TDLSQLiteMetadata;
class TField;
class TMetadataList;
class TThreadTimer;
enum class TQeltCollectionNotification;

/// Shared by the log and every append still queued to the main thread: the log kills it (on the
/// main thread) before its memory goes, so a queued append that runs later does nothing.
class TLogAliveToken
{
public:
    bool IsAlive() const { return FAlive.load(std::memory_order_acquire); }
    void Kill() { FAlive.store(false, std::memory_order_release); }

private:
    std::atomic<bool> FAlive{true};
};

/// One entry as Add makes it, before it becomes a record. A value.
struct TLogEntry
{
    qint64 ID = 0;
    /// Wall-clock milliseconds since the epoch (UTC).
    qint64 Time = 0;
    qint64 TotalTime = -1;
    qint64 ErrorCode = -1;
    qint64 ThreadID = 0;
    QString Alias;
    QString SQL;
    QString ErrorMessage;
    QString Stack;
};

/// The log's view model (title "Log"). Hooks the profile and after-prepare events of every
/// connection of MetadataList and keeps the entries in DataSet (owned), at most 20000 records:
/// reaching them deletes the 10000 oldest, and the numbering goes on.
///
/// Batching, as the grid sees it:
///  1. An entry gets its number and time when it reaches the main thread and waits in a queue;
///     the first entry after a refresh disables the dataset's controls and starts the 100 ms
///     timer, later ones leave both alone.
///  2. The timer, Flush and Clear write the queue in one batch (Clear then deletes everything);
///     the timer then enables the controls, goes to the last record and stops until the next entry.
///  3. The cap counts written and waiting entries: an entry the cap deletes before it is written
///     is never written, and written ones go in one bulk removal at the next write. So the dataset
///     holds the records an append-at-once log would hold.
/// Main thread, except Add and the hooked after-prepare handler, which take any thread.
class TTallowinLogViewModel : public TViewModel
{
    Q_OBJECT
    Q_MOC_INCLUDE("datasets/TDLMemDataSet.h")
    Q_MOC_INCLUDE("schema/TMetadataList.h")
    Q_PROPERTY(Tallowin::TDLMemDataSet *DataSet READ DataSet)
    Q_PROPERTY(Tallowin::TMetadataList *MetadataList READ MetadataList WRITE SetMetadataList)
public:
    static constexpr int MaxRecords = 20000;
    static constexpr int DeletedRecords = 10000;
    static constexpr int RefreshInterval = 100;
    static constexpr int ShownSQLLength = 300;

    Q_INVOKABLE explicit TTallowinLogViewModel(QObject *parent = nullptr);
    ~TTallowinLogViewModel() override;

    TDLMemDataSet *DataSet() const { return FDataSet.get(); }
    TMetadataList *MetadataList() const { return FMetadataList; }
    /// Unhooks the old list's connections and stops observing it; hooks the new list's, replacing
    /// their handlers, and follows its added, removed and extracted databases and its destruction.
    void SetMetadataList(TMetadataList *value);

    const std::shared_ptr<TLogAliveToken> &AliveToken() const { return FAliveToken; }
    /// The number of the last entry (0 after creation and Clear).
    qint64 LastID() const { return FLastID; }
    /// Entries not written to DataSet yet.
    int PendingCount() const { return static_cast<int>(FQueue.size()); }
    TThreadTimer &Timer() const { return *FTimer; }

    /// A finished statement (main thread): total time in whole milliseconds, no error code.
    void DatabaseOnProfile(TDLSQLiteDatabase *sender, const QString &sql, quint64 nanoseconds);
    /// A compiled statement (any thread): nothing for result code 0, else an entry with the
    /// driver's text for the code and no total time.
    void DatabaseAfterPrepare(TDLSQLiteDatabase *sender, const QString &sql, int errorCode);
    /// Records one entry; the SQL's encryption keys are masked here whoever calls, and a stack is
    /// captured when errorCode is 0 or more. On the main thread the entry is appended at once;
    /// elsewhere the append is queued to the main thread and dropped if the log is gone by then.
    void Add(QObject *sender, const QString &sql, const QString &errorMsg, qint64 time, qint64 errorCode,
             qint64 threadID);
    /// Deletes every entry and restarts the numbering.
    Q_INVOKABLE void Clear(QObject *sender = nullptr);
    /// Writes the waiting entries to DataSet now (controls stay as they are).
    void Flush();
    /// The timer's work: Flush, then enable the controls and go to the last record.
    void Refresh();

    /// The wall clock of new entries, milliseconds since the epoch (UTC); tests replace it.
    using TClock = qint64 (*)();
    static TClock &Clock();

    /// The operating-system id of the calling thread (read once per thread).
    static qint64 CurrentThreadID();

    // --- the grid's texts ---
    /// A date-time value as "yyyy-mm-dd hh:mm:ss.zzz".
    static QString DateTimeText(double dateTime);
    /// A time span as "hh:mm:ss.zzz", after "<n> days " when it holds whole days.
    static QString DeltaText(double span);
    /// The SQL's first 300 characters.
    static QString ShownSQL(const QString &sql);
    /// The first 11 lines of a trace, each reduced to its last two words, joined by "|".
    static QString CondensedStack(const QString &trace);
    /// The condensed stack cut after its sixth "|", with "..." appended.
    static QString GridStack(const QString &trace);

private:
    // The halves of an entry's making that may run off the main thread: they touch the log only
    // on the main thread and while the token lives, since a worker may get here after it is gone.
    static void LogPreparation(const std::shared_ptr<TLogAliveToken> &token, TTallowinLogViewModel *log,
                               TDLSQLiteDatabase *sender, const QString &sql, int errorCode);
    static void Add(const std::shared_ptr<TLogAliveToken> &token, TTallowinLogViewModel *log, QObject *sender,
                    const QString &sql, const QString &errorMsg, qint64 time, qint64 errorCode, qint64 threadID);
    void Append(TLogEntry entry);
    void ApplyCap();
    void WriteQueue();
    void Hook(TDLSQLiteDatabase *connection);
    static void Unhook(TDLSQLiteDatabase *connection);
    void ListNotification(QObject *sender, QObject *item, TQeltCollectionNotification action);
    void ListDestroyed(QObject *sender);
    void DetachList(bool unhook);

    std::shared_ptr<TLogAliveToken> FAliveToken;
    std::unique_ptr<TDLMemDataSet> FDataSet; // owned
    std::unique_ptr<TThreadTimer> FTimer;    // owned
    TMetadataList *FMetadataList = nullptr;  // not owned; forgotten when it is destroyed
    qint64 FLastID = 0;
    qint64 FFirstTime = 0;         // ms since the epoch of entry 1
    std::vector<TLogEntry> FQueue; // oldest first
    int FWrittenCount = 0;         // records of DataSet that stay
    int FPendingDeletes = 0;       // oldest records of DataSet the cap has deleted already
    bool FTimerArmed = false;
    TField *FFields[10] = {};
};

} // namespace Tallowin
