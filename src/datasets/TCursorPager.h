// The cursor pager base: one statement text over one connection, read a window of rows at a
// time, with the route and statistics vocabulary every paging strategy shares.
#pragma once

#include "datasets/TCursorWindow.h"
#include "foundation/ECustomException.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace Tallowin {

class TCursorPager;
class TDLSQLiteDatabase;
class TParams;
class TSQLite3Driver;

/// Every failure of a pager.
class ECursorPager : public ECustomException
{
public:
    using ECustomException::ECustomException;
};

/// How the last window was obtained.
enum class TPagerRoute {
    prNone,
    prCacheHit,
    prStepForward,
    prRewindAndScan,
    prKeysetSeek,
    prKeysetLast,
    prKeysetAnchor,
    prKeysetRowExact,
    prKeysetRowNear
};

/// "-", "cache", "step-forward", "REWIND+SCAN", "keyset-seek", "keyset-last", "keyset-anchor",
/// "keyset-row" and "keyset-row (approx)".
QString PagerRouteName(TPagerRoute route);

/// Counters since the pager was last opened.
struct TPagerStats
{
    int Windows = 0;
    /// Rows the engine returned to any step of the pager.
    qint64 EngineSteps = 0;
    /// Rows stepped over only to reach a position.
    qint64 RowsDiscarded = 0;
    int StatementsPrepared = 0;
    /// Times a strategy threw its statement away and started again from the first row.
    int Rewinds = 0;
    int CacheHits = 0;
    int KeysetSeeks = 0;

    void Clear() { *this = TPagerStats(); }
};

/// Progress of a load: rows read so far; setting cancel stops it.
using TCursorProgressEvent = std::function<void(TCursorPager *sender, qint64 rowsRead, bool &cancel)>;
/// Called once per row while stmt is positioned on it; the receiver reads the columns itself.
using TCursorRowSink = std::function<void(TCursorPager *sender, sqlite3_stmt *stmt)>;

/// Base of the paging strategies. Owns its window and the statements a strategy keeps; the
/// connection and the parameter list are not owned (the connection is watched and may go
/// first). Used on the thread that owns the connection; nothing is locked. Progress events
/// run synchronously inside the engine's step; Cancel only sets a flag.
///
/// Invariants:
///  1. StepRow is the only place where any pager advances a statement, so EngineSteps and
///     RowsDiscarded count every row the engine produced for the pager.
///  2. While a window loads through LoadWindow the connection's progress handler is the
///     pager's own; the handler it replaced is called first and put back afterwards, also
///     when the load fails.
///  3. EofRow is -1 until a load reached the end of the result without being cancelled.
///
/// States: closed --Open / first load--> open --Close--> closed (and may be opened again).
class TCursorPager
{
public:
    /// A null database raises "A pager needs a database".
    TCursorPager(TDLSQLiteDatabase *database, const QString &sql, int windowSize);
    virtual ~TCursorPager();
    TCursorPager(const TCursorPager &) = delete;
    TCursorPager &operator=(const TCursorPager &) = delete;

    const TParams *Params() const { return FParams; }
    /// Not owned; bound into every statement the pager prepares.
    void SetParams(const TParams *value) { FParams = value; }
    const TCursorWindow &Rows() const { return FWindow; }
    int WindowSize() const { return FWindowSize; }
    const TPagerStats &Stats() const { return FStats; }
    const QString &Statement() const { return FSQL; }
    bool Cancelled() const { return FCancelled; }
    bool IsOpen() const { return FOpen; }
    /// Rows of the result (one past the last row); -1 while unknown.
    qint64 EofRow() const { return FEofRow; }
    void SetEofRow(qint64 value) { FEofRow = value; }
    int ProgressInterval() const { return FProgressInterval; }
    void SetProgressInterval(int value) { FProgressInterval = value; }
    TPagerRoute LastRoute() const { return FLastRoute; }
    TDLSQLiteDatabase *Database() const;

    /// "The database is not connected" on a closed connection; nothing when already open.
    void Open();
    void Close();
    /// The running or the next step sees it.
    void Cancel() { FCancelled = true; }
    /// Forgets the window and the end of the result; the next load starts over.
    virtual void Invalidate(bool keepFacts);

    /// Each leaves the requested window in Rows and returns its Count.
    int LoadWindow(qint64 offset);
    int LoadFirstWindow() { return LoadWindow(0); }
    virtual int LoadNextWindow();
    virtual int LoadPrevWindow();
    /// Rewinds and scans to the end, keeping the last WindowSize rows.
    virtual int LoadLastWindow();

    QString RouteDescription() const { return PagerRouteName(FLastRoute); }
    virtual QString DisplayName() const = 0;
    virtual QString StrategyDescription() const { return DisplayName(); }
    /// The statement a strategy keeps open between windows; null in the base.
    virtual sqlite3_stmt *StatementHandle() const { return nullptr; }

    TCursorProgressEvent OnProgress;
    /// While set, rows go to the sink instead of being kept (and nothing is cached).
    TCursorRowSink OnRow;

protected:
    virtual void OpenCursor() {}
    virtual void CloseCursor() {}
    /// Loads the window at offset into FWindow and returns its Count.
    virtual int FetchWindow(qint64 offset) = 0;

    /// Prepares sql (UTF-8, length -1), binds Params and counts it; "Could not prepare: ..."
    /// on failure or when the text holds no statement.
    sqlite3_stmt *PrepareStatement(const QString &sql);
    /// Finalizes and clears the handle; nothing for null.
    void FinalizeStatement(sqlite3_stmt *&stmt);
    /// Advances stmt by one row; false at the end, when cancelled or interrupted.
    bool StepRow(sqlite3_stmt *stmt, bool discard);
    /// The row as text, FColumnCount columns; NULL reads as empty text.
    QStringList ReadRowText(sqlite3_stmt *stmt) const;
    void DeliverRow(sqlite3_stmt *stmt, TCursorWindow &window);
    /// The pager's progress handler on the connection for the scope (nested scopes share the
    /// outermost override; the connection's own event is chained and put back at the end).
    class TEngineProgressScope
    {
    public:
        explicit TEngineProgressScope(TCursorPager &pager) : FPager(pager) { FPager.HookEngineProgress(); }
        ~TEngineProgressScope() { FPager.UnhookEngineProgress(); }
        TEngineProgressScope(const TEngineProgressScope &) = delete;
        TEngineProgressScope &operator=(const TEngineProgressScope &) = delete;

    private:
        TCursorPager &FPager;
    };
    /// The connection's last error message.
    QString LastErrorMessage() const;
    void SetLastRoute(TPagerRoute route) { FLastRoute = route; }
    void SetCancelled(bool value) { FCancelled = value; }

    TSQLite3Driver *FDriver = nullptr; // the connection's, taken at Open
    sqlite3 *FHandle = nullptr;        // the connection's, taken at Open
    int FColumnCount = 0;
    TCursorWindow FWindow;
    TPagerStats FStats;

private:
    friend struct TPagerEngineProgress;
    void HookEngineProgress();
    void UnhookEngineProgress();
    void EngineProgress(TDLSQLiteDatabase *sender, bool &continueRunning);
    void RestoreEngineProgress();

    QPointer<TDLSQLiteDatabase> FDatabase;
    const TParams *FParams = nullptr;
    QString FSQL;
    int FWindowSize = 0;
    int FProgressInterval = 100;
    TPagerRoute FLastRoute = TPagerRoute::prNone;
    bool FCancelled = false;
    qint64 FEofRow = -1;
    bool FOpen = false;
    // The connection's handler the hook replaced (held while the depth is above 0).
    std::function<void(TDLSQLiteDatabase *, bool &)> FSavedEngineProgress;
    int FEngineProgressDepth = 0;
    qint64 FRowsSinceProgress = 0;
};

} // namespace Tallowin
