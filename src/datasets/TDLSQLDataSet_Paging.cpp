// The SQL dataset's paging: the pager of its statement, loading a window of rows, counting,
// random access, order clauses and the changes others made.
#include "datasets/TDLBufferedData.h"
#include "datasets/TDLSQLDataSet.h"
#include "datasets/TKeysetCursorPager.h"
#include "datasets/TSteppingCursorPager.h"
#include "foundation/ECustomException.h"
#include "foundation/TUpdateScope.h"
#include "platform/dataaccess/TDataSource.h"
#include "sql/SQLQuoting.h"
#include "sql/TSQLiteParser.h"
#include "sqlite/ESQLiteException.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TStatementGuards.h"

#include <QScopeGuard>

#include <limits>

#include <sqlite3.h>

namespace Tallowin {

// Callers append an order clause to the result, which a semicolon left at the end would break:
// "select 1;;" becomes "select 1", ready for " order by x".
QString RemoveTrailingSemicolons(const QString &sql)
{
    QString result = sql.trimmed();
    while (result.endsWith(QLatin1Char(';')))
        result.chop(1);
    return result;
}

// Accepts one plain column name and compares it without regard to case: for the key id, ORDER BY
// "Id" DESC loses its first 9 characters, then " DESC" (5 more), and the dequoted Id matches. A
// term such as "id collate nocase" does not match. descending is meaningful when the answer is
// true; a refused clause may also have set it.
bool OrderClauseOrdersByKey(const QString &orderClause, const QString &keyColumn, bool &descending)
{
    descending = false;
    const QString clause = orderClause.trimmed();
    if (!clause.startsWith(QLatin1String("order by "), Qt::CaseInsensitive))
        return false;
    QString rest = clause.mid(9).trimmed();
    // A comma refuses the clause even inside a quoted name. That costs little, since CreatePager
    // then reads the statement with the order clause appended.
    if (rest.contains(QLatin1Char(',')))
        return false;
    if (rest.endsWith(QLatin1String(" desc"), Qt::CaseInsensitive)) {
        descending = true;
        rest.chop(5);
    } else if (rest.endsWith(QLatin1String(" asc"), Qt::CaseInsensitive)) {
        rest.chop(4);
    }
    rest = DequoteIdentifier(rest.trimmed());
    return !rest.isEmpty() && rest.compare(keyColumn, Qt::CaseInsensitive) == 0;
}

// --- Paging and loading ----------------------------------------------------------------------------
//
// LoadRecords: lock-out after a cancel (500 ms) -> hold -> pager -> window -> end known? else
// count (at once or in the background). A failure inside the window closes the dataset.

void TDLSQLDataSet::FreeDoomedPager()
{
    if (FLoad.PagerDoomed() && !IsLoading()) {
        FPager.reset();
        FLoad.SetPagerDoomed(false);
    }
}

void TDLSQLDataSet::DropPager()
{
    // A loading pager is still on the call stack, delivering rows through OnRow, so destroying it
    // here would pull it from under its own call. It is cancelled and marked instead, and freed
    // once the load has ended.
    if (IsLoading() && FPager) {
        FPager->Cancel();
        FLoad.SetPagerDoomed(true);
    } else {
        FLoad.SetPagerDoomed(false);
        FPager.reset();
    }
}

void TDLSQLDataSet::DiscardPagerForRebuild()
{
    // LoadRecords calls CreatePager before taking its own bracket, so unless an outer caller holds
    // one, a pager for another statement is freed at once rather than doomed.
    if (FLoad.InBracket())
        DropPager();
    else
        FPager.reset();
}

// Replaces and destroys the pager held so far, so pointers to the old one are invalid afterwards.
// The new one is returned unopened: the caller sets a key column if it has one and then calls
// Open.
TCursorPager *TDLSQLDataSet::NewPager(const QString &sql)
{
    std::unique_ptr<TCursorPager> pager;
    if (FKeysetPaging)
        pager = std::make_unique<TKeysetCursorPager>(FDatabase.data(), sql, DefaultRecordLimit);
    else
        pager = std::make_unique<TSteppingCursorPager>(FDatabase.data(), sql, DefaultRecordLimit);
    pager->OnRow = [this](TCursorPager *, sqlite3_stmt *stmt) {
        // Rows a doomed pager still delivers are discarded, because the dataset has already given
        // that pager up.
        if (FLoad.PagerDoomed())
            return;
        // LoadWindow works out the highest row seen from this counter, and LoadProgressEvent uses
        // it to tell whether the first row has arrived.
        ++FRowsThisWindow;
        FLoader->LoadRecord(this, stmt, false);
    };
    pager->OnProgress = [this](TCursorPager *, qint64 rowsRead, bool &cancel) {
        cancel = false;
        if (OnLoadProgress)
            OnLoadProgress(this, rowsRead, cancel);
        if (cancel)
            FLoad.NoteCancelled();
    };
    pager->SetParams(GetPagerParams());
    FPager = std::move(pager);
    FLoad.SetPagerDoomed(false);
    return FPager.get();
}

// Reuses the pager while its statement stays the same, otherwise builds and opens one. The order
// reaches the rows in one of two ways: as text appended to the statement, or, when it is just the
// single key column under keyset paging, as a key column and direction given to the keyset pager.
TCursorPager *TDLSQLDataSet::CreatePager()
{
    QString orderedSQL = FCurrentSQL;
    if (!FOrderClause.isEmpty()) {
        const QString candidate = RemoveTrailingSemicolons(FCurrentSQL) + QLatin1Char(' ') + FOrderClause;
        // An order clause the statement cannot take is left out, so the rows still load, unordered
        // by it.
        if (FDatabase->IsPreparableSQL(candidate))
            orderedSQL = candidate;
    }
    const QString keyColumn = DequoteIdentifier(KeyFieldNames());
    bool descending = false;
    // With the key Id and ORDER BY Id DESC, the pager gets the bare statement plus the column Id,
    // descending. A key of several fields, such as A;B, does not qualify.
    const bool explicitKey = FKeysetPaging && !FOrderClause.isEmpty() && !keyColumn.isEmpty() &&
                             !KeyFieldNames().contains(QLatin1Char(';')) &&
                             OrderClauseOrdersByKey(FOrderClause, keyColumn, descending);
    const QString pagerSQL = explicitKey ? FCurrentSQL : orderedSQL;
    // ORDER BY Id and ORDER BY Id DESC can both lead to the same bare statement, so this
    // comparison misses a change of direction. SetOrderClause therefore drops the pager itself
    // before loading.
    if (FPager && FPager->Statement() != pagerSQL)
        DiscardPagerForRebuild();
    if (FPager && !FLoad.PagerDoomed())
        return FPager.get();
    TCursorPager *pager = NewPager(pagerSQL);
    if (explicitKey) {
        auto *keyset = static_cast<TKeysetCursorPager *>(pager);
        keyset->SetKeyColumn(keyColumn, descending);
        keyset->Open();
        // The bare statement carries no order, so when the key cannot be used the pager must be
        // rebuilt over the ordered text, or the requested order would be lost.
        if (!keyset->KeysetAvailable()) {
            pager = NewPager(orderedSQL);
            pager->Open();
        }
    } else {
        pager->Open();
    }
    return pager;
}

// The cast gives null both without a pager and for a stepping pager, so either case answers false.
bool TDLSQLDataSet::KeysetReady() const
{
    const auto *keyset = dynamic_cast<const TKeysetCursorPager *>(FPager.get());
    return keyset && keyset->KeysetAvailable();
}

TDLSQLDataSet::TConnectionProgress TDLSQLDataSet::LoadProgressEvent(TConnectionProgress previous, bool whileNoRows)
{
    // The connection's own handler goes first; the dataset's then hears of work without rows.
    return [this, previous = std::move(previous), whileNoRows](TDLSQLiteDatabase *sender, bool &continueRunning) {
        continueRunning = true;
        // previous is the handler that was installed before this one took its place. If it stops
        // the engine, the stop is recorded as a cancel and OnLoadProgress is not asked.
        if (previous) {
            previous(sender, continueRunning);
            if (!continueRunning) {
                FLoad.SetCancelled();
                return;
            }
        }
        // Once a window has its first row, the pager's own OnProgress reports the row numbers, so
        // the -1 reports stop. A count passes false for whileNoRows, because rows left from the
        // last window must not silence it.
        if ((!whileNoRows || FRowsThisWindow == 0) && OnLoadProgress) {
            bool cancel = false;
            OnLoadProgress(this, -1, cancel);
            if (cancel) {
                FLoad.SetCancelled();
                continueRunning = false;
            }
        }
    };
}

void TDLSQLDataSet::LoadRecords(qint64 offset, qint64 limit)
{
    if (FLoad.InCancelLockOut()) {
        FLoad.SetCancelled();
        return;
    }
    // A progress handler that pumps events can ask for another window while one is being read;
    // that request is dropped without an error.
    if (FLoad.Reading())
        return;
    DataAccessAssert(FDatabase != nullptr, "Loading needs a connection");
    FAborted = false;
    // Must come before the reading state begins, since the check does nothing while a load runs.
    CheckExternalChanges();
    // Left in reverse order: the bracket, the hold, then reading (which frees a doomed pager).
    TDataSetLoadState::TReading reading(FLoad);
    // The connection may go while the window loads (a progress handler that pumps events).
    FDatabase->BeginHold();
    // The guard holds its own QPointer, which turns null if the connection is destroyed meanwhile,
    // so EndHold is then skipped.
    const auto endHold = qScopeGuard([db = FDatabase] {
        if (db)
            db->EndHold();
    });
    TCursorPager *pager = CreatePager();
    const TDataSetLoadState::TBracket bracket(FLoad);
    // A far jump prepares random access first, instead of going there row by row. The distance
    // counts in both directions from the end of the last window, or from 0 before any. If
    // DefaultRecordLimit were 100 and the last window ended at 200, offset 600 would load directly
    // and 601 would prepare.
    if (!CanSeekToRow() && KeysetReady()) {
        const qint64 lastEnd = FLastRecordLoaded < 1 ? 0 : FLastRecordLoaded;
        if (qAbs(offset - lastEnd) > 4 * qint64(DefaultRecordLimit))
            EnsureRandomAccess();
    }
    {
        // A window that fails to load closes the dataset; the failure goes on to the caller.
        TClosingScope close([&] {
            // The order matters: the pager is dropped while still loading and so is doomed, ending
            // the reading frees it, and Close then meets neither a running load nor a pager.
            Uninitialize();
            DropPager();
            reading.End();
            Close();
        });
        LoadWindow(*pager, offset, limit);
        close.Dismiss();
    }
    // A read the user stopped is not counted either: counting runs the whole statement again.
    if (!FEofReached && !FLoad.Cancelled()) {
        if (FRecordCounting)
            CountRecordsNow(FCurrentSQL);
        else
            StartBackgroundCount(FCurrentSQL);
    }
}

void TDLSQLDataSet::LoadWindow(TCursorPager &pager, qint64 offset, qint64 limit)
{
    // The store is emptied and moved to the new offset before the first row arrives, since OnRow
    // fills it during the load. An offset beyond int raises a range error here.
    if (auto *store = dynamic_cast<TDLBufferedData *>(DataSetData())) {
        store->SetOffset(CheckedInt(offset));
        store->Clear();
    }
    FRowsThisWindow = 0;
    {
        const TProgressHandlerScope progress(*FDatabase, LoadProgressEvent(FDatabase->OnProgress, true));
        pager.LoadWindow(offset);
    }
    // This is the end of the window asked for, not of the rows found: offset 200 with limit 100
    // gives 300 even if 40 rows came. LoadRecords measures its next jump from it.
    FLastRecordLoaded = offset + limit;
    FDatabase->NoteRead();
    // A negative EofRow means the end was not met. The highest row seen then only rises: 100 rows
    // from offset 200 make it 300, and reading offset 0 again leaves it there. A bulk copy leaves
    // FLastRecNo untouched in both branches.
    if (pager.EofRow() < 0) {
        if (offset + FRowsThisWindow > FLastRecNo && !FBulkCopy)
            FLastRecNo = offset + FRowsThisWindow;
    } else {
        FEofReached = true;
        if (!FBulkCopy)
            FLastRecNo = pager.EofRow();
    }
    FAborted = pager.Cancelled();
    if (FLoad.Cancelled() || pager.Cancelled())
        FLoad.NoteCancelled();
}

void TDLSQLDataSet::CountRecordsNow(const QString &sql)
{
    if (!FDatabase)
        return;
    int count = -1;
    try {
        const TProgressHandlerScope progress(*FDatabase, LoadProgressEvent(FDatabase->OnProgress, false));
        count = TDataSetRowCount::CountNow(*FDatabase, sql, GetPagerParams());
    } catch (const ESQLiteException &error) {
        // The user's stop interrupts the count: the rows read so far stay, as after a stopped
        // window. Any other failure goes on to the caller.
        if (!FLoad.Cancelled() || error.ErrorCode() != SQLITE_INTERRUPT)
            throw;
        FAborted = true;
    }
    // A cancelled count leaves FEofReached and FLastRecNo as they were, so the number of rows
    // stays unknown.
    if (!FLoad.Cancelled() && count >= 0) {
        FEofReached = true;
        FLastRecNo = count;
    }
}

bool TDLSQLDataSet::IsLinkedTo(const TDataSource *source) const
{
    // Walk the chain of masters; a chain that comes back to this dataset would be circular.
    for (int depth = 0; source && depth < 64; ++depth) {
        const TDataSet *master = source->DataSet();
        if (!master)
            return false;
        if (master == this)
            return true;
        const auto *sqlMaster = qobject_cast<const TDLSQLDataSet *>(master);
        source = sqlMaster ? sqlMaster->GetDataSource() : nullptr;
    }
    // Reached when the chain ends elsewhere, or after 64 links; the limit ends the walk if other
    // datasets form a loop that does not include this one.
    return false;
}

void TDLSQLDataSet::CalcRecordCount()
{
    if (!ValidRecordCount())
        CountRecordsNow(FCurrentSQL);
}

int TDLSQLDataSet::GetUnfilteredCount() const
{
    if (!DataSetData())
        return 0;
    // While the end is unknown the answer is an estimate of twice the rows seen: 300 seen gives
    // 600. The sum is done in 64 bits so that the check below can catch a result too large for
    // int.
    const qint64 count = FEofReached ? FLastRecNo : 2 * FLastRecNo;
    if (count > std::numeric_limits<int>::max())
        throw ECustomException(QStringLiteral("Integer overflow"));
    return static_cast<int>(count);
}

TDLScrollStrategy TDLSQLDataSet::ScrollStrategy() const
{
    if (!FPager)
        return TDLScrollStrategy::ssUnknown;
    return KeysetReady() ? TDLScrollStrategy::ssKeyset : TDLScrollStrategy::ssSequential;
}

QString TDLSQLDataSet::ScrollStrategyDescription() const
{
    return FPager ? FPager->StrategyDescription() : QString();
}

// Stricter than KeysetReady: the keyset must also have finished preparing its random access.
bool TDLSQLDataSet::CanSeekToRow() const
{
    const auto *keyset = dynamic_cast<const TKeysetCursorPager *>(FPager.get());
    return keyset && keyset->RandomAccessReady();
}

bool TDLSQLDataSet::EnsureRandomAccess()
{
    // A call made while the preparation is already running gets the present state instead of
    // starting a second one.
    if (FInRandomAccess)
        return CanSeekToRow();
    const TDataSetLoadState::TBracket bracket(FLoad);
    FInRandomAccess = true;
    const auto leaving = qScopeGuard([this] { FInRandomAccess = false; });
    auto *keyset = dynamic_cast<TKeysetCursorPager *>(FPager.get());
    // Without a usable keyset the rows are counted instead; true then means that their number is
    // known, not that CanSeekToRow holds.
    if (!keyset || !keyset->KeysetAvailable()) {
        CalcRecordCount();
        return ValidRecordCount();
    }
    // A total already known is handed to the keyset before it prepares. During a bulk copy
    // FLastRecNo is not kept up to date, so it is not passed on.
    if (FEofReached && !FBulkCopy && FLastRecNo >= 0 && keyset->TotalRows() < 0)
        keyset->NoteTotalRows(FLastRecNo);
    qint64 total = -1;
    bool answer = false;
    if (keyset->PrepareRandomAccess(total) && total >= 0) {
        FEofReached = true;
        if (!FBulkCopy)
            FLastRecNo = total;
        answer = true;
    }
    // Passes the stop on to the load state, where InternalLast and LoadRecords look for it.
    if (keyset->Cancelled())
        FLoad.SetCancelled();
    return answer;
}
bool TDLSQLDataSet::PrepareForRecNo(int recNo)
{
    // The count is compared last because EnsureRandomAccess may have just replaced the estimate
    // with the real number. Row numbers start at 1.
    return recNo > 0 && (CanSeekToRow() || EnsureRandomAccess()) && GetUnfilteredCount() >= recNo;
}

void TDLSQLDataSet::SetRecNo(int value)
{
    // Applies to a jump beyond the rows seen so far while the end is unknown. The reading state
    // ends with this block, before the inherited call, because LoadRecords refuses a window while
    // Reading is true.
    if (value > 0 && Active() && FLastRecNo < value && !FEofReached && !FLoad.Reading() && !FBulkCopy &&
        KeysetReady()) {
        const TDataSetLoadState::TReading reading(FLoad);
        EnsureRandomAccess();
    }
    TDLDataSet::SetRecNo(value);
}
void TDLSQLDataSet::InternalLast()
{
    const TDataSetLoadState::TBracket bracket(FLoad);
    if (!CanSeekToRow() && !FBulkCopy && KeysetReady())
        EnsureRandomAccess();
    // After a cancelled preparation the cursor goes to the highest row seen, without the inherited
    // move to the end.
    if (!FLoad.Cancelled())
        TDLDataSet::InternalLast();
    else if (FLastRecNo > 0)
        FCurRec = CheckedInt(FLastRecNo);
}
void TDLSQLDataSet::SetOrderClause(const QString &value)
{
    // The clause is kept even when the dataset is closed or the statement cannot take it;
    // CreatePager tests it again when it builds a pager.
    FOrderClause = value;
    if (!FDatabase || !Active())
        return;
    const QString candidate = RemoveTrailingSemicolons(FCurrentSQL) + QLatin1Char(' ') + value;
    if (!FDatabase->IsPreparableSQL(candidate))
        return;
    // Everything learned under the old order is dropped before the reload: the pager, the running
    // count, the window's end and the row number. The lock-out must end too, or LoadRecords would
    // return without reading after a recent cancel.
    DropPager();
    StopBackgroundCount();
    FLastRecordLoaded = -1;
    FLoad.EndCancelLockOut();
    FEofReached = false;
    FLastRecNo = 0;
    const auto *store = dynamic_cast<TDLBufferedData *>(DataSetData());
    LoadRecords(0, store ? store->Limit() : DefaultRecordLimit);
    First();
}

bool TDLSQLDataSet::Sortable() const
{
    if (DataSetData() && DataSetData()->Sortable())
        return true;
    if (!Active() || !FDatabase || FieldCount() == 0)
        return false;
    // A statement that has its own ORDER BY cannot take a second one appended.
    if (TSQLiteParser::GetParser(FCurrentSQL)->HasOrderBy())
        return false;
    return FDatabase->IsPreparableSQL(RemoveTrailingSemicolons(FCurrentSQL) + QLatin1Char(' ') + FOrderClause);
}

// Sets the mark CheckExternalChanges compares with, so that changes up to this moment are not
// taken for someone else's.
void TDLSQLDataSet::NoteChangesSeen()
{
    if (FDatabase && FDatabase->Connected())
        FChangesSeen = FDatabase->GetTotalChanges();
}

void TDLSQLDataSet::CheckExternalChanges()
{
    if (!FDatabase || !FDatabase->Connected() || IsLoading())
        return;
    const qint64 total = FDatabase->GetTotalChanges();
    if (total == FChangesSeen)
        return;
    FChangesSeen = total;
    // The keyset pager hears of the change at once below, while this flag waits for the next
    // refresh, which clears it.
    FRowsMayHaveMoved = true;
    if (auto *keyset = dynamic_cast<TKeysetCursorPager *>(FPager.get()))
        keyset->NoteRowWritten(0, false, 0);
}

void TDLSQLDataSet::InternalRefresh()
{
    // Runs first because it may set FRowsMayHaveMoved, which the next line reads: with 5000 rows
    // and the end known, the refresh keeps 5000 and true, but after a change 5000 and false.
    CheckExternalChanges();
    FRefresh = TRefreshInPlace{FLastRecNo, FEofReached && !FRowsMayHaveMoved};
    const auto done = qScopeGuard([this] {
        FRefresh.reset();
        FRowsMayHaveMoved = false;
    });
    TDLDataSet::InternalRefresh();
}

void TDLSQLDataSet::SetFiltered(bool value)
{
    // Ends the lock-out so that a load caused by the new filter is not refused because of an
    // earlier cancel.
    FLoad.EndCancelLockOut();
    TDLDataSet::SetFiltered(value);
}

void TDLSQLDataSet::BeginBulkCopy()
{
    if (FBulkCopy)
        return;
    // The settings are saved before they change. A nested call returns above, so it cannot
    // overwrite them with the bulk copy's own values.
    FBulkCopy = TBulkCopySaved{FKeysetPaging, FRefreshAfterPost};
    SetKeysetPaging(true);
    FRefreshAfterPost = false;
}

void TDLSQLDataSet::EndBulkCopy()
{
    if (!FBulkCopy)
        return;
    const TBulkCopySaved saved = *FBulkCopy;
    // Cleared before the settings are restored, so code run by SetKeysetPaging already sees the
    // bulk copy as over.
    FBulkCopy.reset();
    FRefreshAfterPost = saved.RefreshAfterPost;
    SetKeysetPaging(saved.KeysetPaging);
}

// --- Background row counting -----------------------------------------------------------------------

void TDLSQLDataSet::StartBackgroundCount(const QString &sql)
{
    if (!FBackgroundRecordCounting || FCounting.Running(sql) || sql.isEmpty() || !FDatabase)
        return;
    // The count task has no parameter values: a statement with parameters is counted here,
    // with the values the pager binds; so is a database in memory.
    if (!FCounting.Start(*FDatabase, sql, GetPagerParams()))
        CountRecordsNow(sql);
}

void TDLSQLDataSet::StopBackgroundCount()
{
    FCounting.Stop();
}

void TDLSQLDataSet::CountArrived(const QString &sql, int count)
{
    // The result is dropped if another statement is being counted by now, the dataset was closed,
    // or a window has met the end in the meantime.
    if (!FCounting.IsLatest(sql) || !Active() || FEofReached)
        return;
    // A negative count reports a failed background count; the rows are then counted here, on the
    // calling thread.
    if (count < 0) {
        CountRecordsNow(sql);
        return;
    }
    if (count < FLastRecNo)
        return; // stale: fewer rows than already seen
    FEofReached = true;
    FLastRecNo = count;
    // During destruction the count is still stored, but no handler is called on an object that is
    // going away.
    if (!FDestroying) {
        DataEvent(TDataEvent::deDataSetChange, 0);
        if (OnRecordCountChanged)
            OnRecordCountChanged(this);
    }
}

} // namespace Tallowin
