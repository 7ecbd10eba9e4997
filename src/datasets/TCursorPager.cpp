/*
 * Pages through the rows of one SQL query, holding one window of rows at a time. LoadWindow opens
 * the pager when needed and leaves the fetching to FetchWindow, while LoadLastWindow does its own
 * full scan. The shared helpers prepare a statement with its parameters, step it, and hand each
 * row to OnRow or store it as text in the window. Cancelling from a progress callback sets
 * FCancelled, which makes StepRow return false just as the end of the rows does, so code that
 * loops over StepRow must check the flag afterwards. Open has to fetch the driver and the handle
 * before a statement can be prepared.
 */
#include "datasets/TCursorPager.h"

#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TStatementGuards.h"

#include <deque>

#include <sqlite3.h>

namespace Tallowin {

// The pager's stand-in for the connection's progress handler. A named functor rather than a
// lambda so that the destructor can recognise its own handler in the connection's slot.
struct TPagerEngineProgress
{
    // Not owned; the pager's destructor takes this handler out of the connection, so the pointer
    // is not used after the pager is gone.
    TCursorPager *Pager = nullptr;
    void operator()(TDLSQLiteDatabase *sender, bool &continueRunning) const
    {
        Pager->EngineProgress(sender, continueRunning);
    }
};

QString PagerRouteName(TPagerRoute route)
{
    switch (route) {
    case TPagerRoute::prNone:
        return QStringLiteral("-");
    case TPagerRoute::prCacheHit:
        return QStringLiteral("cache");
    case TPagerRoute::prStepForward:
        return QStringLiteral("step-forward");
    case TPagerRoute::prRewindAndScan:
        return QStringLiteral("REWIND+SCAN");
    case TPagerRoute::prKeysetSeek:
        return QStringLiteral("keyset-seek");
    case TPagerRoute::prKeysetLast:
        return QStringLiteral("keyset-last");
    case TPagerRoute::prKeysetAnchor:
        return QStringLiteral("keyset-anchor");
    case TPagerRoute::prKeysetRowExact:
        return QStringLiteral("keyset-row");
    case TPagerRoute::prKeysetRowNear:
        return QStringLiteral("keyset-row (approx)");
    }
    return QStringLiteral("-");
}

TCursorPager::TCursorPager(TDLSQLiteDatabase *database, const QString &sql, int windowSize)
    : FDatabase(database), FSQL(sql), FWindowSize(windowSize)
{
    // The connection may still be closed at this point; Open is what requires it to be connected.
    if (database == nullptr)
        throw ECursorPager(QStringLiteral("A pager needs a database"));
}

TDLSQLiteDatabase *TCursorPager::Database() const
{
    return FDatabase.data();
}

TCursorPager::~TCursorPager()
{
    // Has to come before the depth is reset, because with a depth of 0 RestoreEngineProgress does
    // nothing.
    RestoreEngineProgress();
    FEngineProgressDepth = 0;
    // Strategies close their own statements in their destructors (CloseCursor is virtual and
    // cannot reach them from here); what is left is the window.
    FOpen = false;
}

void TCursorPager::RestoreEngineProgress()
{
    if (FDatabase.isNull() || FEngineProgressDepth == 0)
        return;
    // The slot is restored only while it still holds this pager's own functor. A handler installed
    // later, by other code or by another pager on the same connection, stays in place.
    const TPagerEngineProgress *installed = FDatabase->OnProgress.target<TPagerEngineProgress>();
    if (installed != nullptr && installed->Pager == this)
        FDatabase->OnProgress = FSavedEngineProgress;
    FSavedEngineProgress = nullptr;
}

void TCursorPager::Open()
{
    if (FOpen)
        return;
    if (FDatabase.isNull() || !FDatabase->Connected())
        throw ECursorPager(QStringLiteral("The database is not connected"));
    FDriver = FDatabase->SQLite3Driver();
    FHandle = FDatabase->Handle();
    FStats.Clear();
    FCancelled = false;
    // -1 stands for an end not yet reached; LoadLastWindow puts the row count here.
    FEofRow = -1;
    OpenCursor();
    // Set last, so that an exception from OpenCursor leaves the pager closed and the next call
    // tries again.
    FOpen = true;
}

void TCursorPager::Close()
{
    if (!FOpen)
        return;
    CloseCursor();
    FWindow.Clear();
    FOpen = false;
}

void TCursorPager::Invalidate(bool keepFacts)
{
    Q_UNUSED(keepFacts);
    FWindow.Clear();
    // With an offset of -1, LoadNextWindow starts again at row 0.
    FWindow.SetOffset(-1);
    FEofRow = -1;
    FCancelled = false;
    FLastRoute = TPagerRoute::prNone;
}

int TCursorPager::LoadWindow(qint64 offset)
{
    if (!FOpen)
        Open();
    if (offset < 0)
        throw ECursorPager(QStringLiteral("Negative offset"));
    // A cancelled load must not stop the next one: StepRow refuses to step while this flag is set.
    FCancelled = false;
    FLastRoute = TPagerRoute::prNone;
    int count = 0;
    {
        // The block limits the progress scope to the fetch and ends it even when FetchWindow
        // throws; a window that failed that way is not counted.
        const TEngineProgressScope progress(*this);
        count = FetchWindow(offset);
    }
    ++FStats.Windows;
    return count;
}

int TCursorPager::LoadNextWindow()
{
    if (FWindow.Offset() < 0)
        return LoadWindow(0);
    // Advances by the window size, not by the rows received: offset 200 with size 100 leads to
    // 300, even if the current window came back short.
    return LoadWindow(FWindow.Offset() + FWindowSize);
}

int TCursorPager::LoadPrevWindow()
{
    // Offset 30 with size 100 gives -70, which becomes 0; the same happens when no window has been
    // loaded.
    const qint64 offset = FWindow.Offset() - FWindowSize;
    return LoadWindow(offset < 0 ? 0 : offset);
}

// Runs the whole query in a statement of its own and keeps just the newest FWindowSize rows. With
// 250 rows and a size of 100, rows 150 to 249 remain and the offset becomes 150.
int TCursorPager::LoadLastWindow()
{
    if (!FOpen)
        Open();
    FCancelled = false;
    FLastRoute = TPagerRoute::prRewindAndScan;
    std::deque<QStringList> kept;
    qint64 rowCount = 0;
    {
        const TStatementGuard guard(*FDriver, PrepareStatement(FSQL));
        sqlite3_stmt *stmt = guard.Get();
        FColumnCount = FDriver->sqlite3_column_count(stmt);
        while (StepRow(stmt, false)) {
            kept.push_back(ReadRowText(stmt));
            ++rowCount;
            if (static_cast<qint64>(kept.size()) > FWindowSize)
                kept.pop_front();
        }
    }
    // The loop ends the same way on a cancel, when rowCount is only partial. Returning here leaves
    // the previous window and FEofRow untouched.
    if (FCancelled)
        return 0;
    FEofRow = rowCount;
    FWindow.Clear();
    FWindow.SetOffset(rowCount - static_cast<qint64>(kept.size()));
    for (const QStringList &row : kept)
        FWindow.Add(row);
    ++FStats.Windows;
    ++FStats.Rewinds;
    return FWindow.Count();
}

sqlite3_stmt *TCursorPager::PrepareStatement(const QString &sql)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const int rc = FDriver->sqlite3_prepare_v2(FHandle, utf8.constData(), -1, &stmt, nullptr);
    // Takes the statement before the checks, so it is finalized if binding the parameters throws.
    // Release then passes ownership to the caller.
    TStatementGuard guard(*FDriver, stmt);
    // SQLite reports success with a null statement for SQL that is empty or only a comment, hence
    // the second test.
    if (rc != SQLITE_OK || stmt == nullptr)
        throw ECursorPager(QStringLiteral("Could not prepare: %1\r\n%2").arg(LastErrorMessage(), sql));
    if (FParams != nullptr && FParams->Count() > 0)
        FDatabase->BindParamsToStatement(stmt, FParams, sql);
    ++FStats.StatementsPrepared;
    return guard.Release();
}

// Takes the pointer by reference and clears it, so a repeated call does nothing.
void TCursorPager::FinalizeStatement(sqlite3_stmt *&stmt)
{
    if (stmt == nullptr)
        return;
    FDriver->sqlite3_finalize(stmt);
    stmt = nullptr;
}

bool TCursorPager::StepRow(sqlite3_stmt *stmt, bool discard)
{
    if (stmt == nullptr || FCancelled)
        return false;
    const int rc = FDriver->sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        ++FStats.EngineSteps;
        if (discard)
            ++FStats.RowsDiscarded;
        // EngineSteps runs on across statements until Open clears it, so an interval of 1000
        // reports at steps 1000, 2000 and so on, not per window.
        if (OnProgress && FProgressInterval > 0 && FStats.EngineSteps % FProgressInterval == 0) {
            bool cancel = false;
            OnProgress(this, FStats.EngineSteps, cancel);
            if (cancel)
                FCancelled = true;
        }
        // A cancel on this row returns false although the row was read and counted, so the caller
        // does not deliver it.
        return !FCancelled;
    }
    if (rc == SQLITE_DONE)
        return false;
    // SQLite returns SQLITE_INTERRUPT when the progress handler asks it to stop, so this counts as
    // a cancel and not as an error.
    if (rc == SQLITE_INTERRUPT || rc == SQLITE_ABORT) {
        FCancelled = true;
        return false;
    }
    throw ECursorPager(QStringLiteral("Step failed: %1").arg(LastErrorMessage()));
}

// The caller must have set FColumnCount for this statement. SQL NULL becomes a null QString.
QStringList TCursorPager::ReadRowText(sqlite3_stmt *stmt) const
{
    QStringList row;
    row.reserve(FColumnCount);
    for (int i = 0; i < FColumnCount; ++i) {
        const auto *text = static_cast<const char16_t *>(FDriver->sqlite3_column_text16(stmt, i));
        if (text == nullptr) {
            row.append(QString());
            continue;
        }
        // Asked for after the text, since fetching the text may convert the value and change its
        // size. Half the byte count is the number of UTF-16 units, and passing it keeps text after
        // an embedded zero.
        const int bytes = FDriver->sqlite3_column_bytes16(stmt, i);
        row.append(QString::fromUtf16(text, bytes / 2));
    }
    return row;
}

void TCursorPager::DeliverRow(sqlite3_stmt *stmt, TCursorWindow &window)
{
    // With a handler the row is read straight from the statement, and no text is stored in the
    // window.
    if (OnRow) {
        OnRow(this, stmt);
        window.Bump();
        ++FRowsSinceProgress;
        return;
    }
    window.Add(ReadRowText(stmt));
}

void TCursorPager::HookEngineProgress()
{
    ++FEngineProgressDepth;
    // Only the outermost hook saves the old handler. A nested one would save the pager's own
    // functor, and EngineProgress would then call itself without end.
    if (FEngineProgressDepth != 1 || FDatabase.isNull())
        return;
    FRowsSinceProgress = 0;
    FSavedEngineProgress = FDatabase->OnProgress;
    FDatabase->OnProgress = TPagerEngineProgress{this};
}

void TCursorPager::UnhookEngineProgress()
{
    if (FEngineProgressDepth == 0)
        return;
    --FEngineProgressDepth;
    if (FEngineProgressDepth > 0)
        return;
    if (!FDatabase.isNull())
        FDatabase->OnProgress = FSavedEngineProgress;
    FSavedEngineProgress = nullptr;
}

void TCursorPager::EngineProgress(TDLSQLiteDatabase *sender, bool &continueRunning)
{
    continueRunning = true;
    // The handler that was there before is asked first, and its stop is final: OnProgress is not
    // called then.
    if (FSavedEngineProgress) {
        FSavedEngineProgress(sender, continueRunning);
        if (!continueRunning) {
            FCancelled = true;
            return;
        }
    }
    if (OnProgress) {
        bool cancel = false;
        // Passes -1 when no row has been counted since the hook was set, for example while the
        // engine is still searching for the first one.
        OnProgress(this, FRowsSinceProgress > 0 ? FRowsSinceProgress : -1, cancel);
        if (cancel) {
            FCancelled = true;
            continueRunning = false;
        }
    }
}

QString TCursorPager::LastErrorMessage() const
{
    if (FDriver == nullptr || FHandle == nullptr)
        return QString();
    const auto *text = static_cast<const char16_t *>(FDriver->sqlite3_errmsg16(FHandle));
    return text == nullptr ? QString() : QString::fromUtf16(text);
}

} // namespace Tallowin
