// The keyset paging strategy: reaches any window of a plain single-table SELECT by seeking on
// one integer key (the rowid, its INTEGER PRIMARY KEY alias, or a key the caller names), with a
// window cache, remembered row/key anchors and whole-result facts for exact row jumps.
#pragma once

#include "datasets/TCursorPager.h"

#include <memory>
#include <vector>

namespace Tallowin {

/// A row number whose key is known.
struct TKeyAnchor
{
    qint64 Row = 0;
    qint64 Key = 0;
};

/// Keyset pager. Owned by its dataset; used on the connection's thread, no locks.
///
/// Invariants:
///  1. KeysetAvailable, KeysetReason, KeyColumn and the generated statements are decided by
///     Open and hold until the pager is opened again.
///  2. Every route is bounded: stepping forward and walking from an anchor only within
///     MaxWalk rows; anything farther is one indexed seek (the plan check guarantees it).
///  3. Cached windows and anchors always describe exact row numbers: an estimated jump is
///     neither cached nor anchored.
///  4. Whenever TotalRows becomes known, EofRow takes the same value.
///  5. Nothing is cached while a row sink is set (the sink keeps no rows to copy).
///
/// Routes of FetchWindow, tried in order:
///   known end -> cache -> step forward (FStmt) -> anchor seek -> row jump -> rewind and scan
class TKeysetCursorPager : public TCursorPager
{
public:
    TKeysetCursorPager(TDLSQLiteDatabase *database, const QString &sql, int windowSize);
    ~TKeysetCursorPager() override;

    bool KeysetAvailable() const { return FKeysetAvailable; }
    /// Why the keyset is not available, or "plan: " and the query plan that made it so.
    const QString &KeysetReason() const { return FKeysetReason; }
    const QString &KeyColumn() const { return FKeyColumn; }
    bool KeyDense() const { return FKeyDense; }
    bool LastWindowExact() const { return FLastWindowExact; }
    qint64 TotalRows() const { return FTotalRows; }
    bool LadderBuilt() const { return FLadderBuilt; }
    bool RangeKnown() const { return FRangeKnown; }
    qint64 MinKey() const { return FMinKey; }
    qint64 MaxKey() const { return FMaxKey; }
    bool AllowEstimatedJumps() const { return FAllowEstimatedJumps; }
    void SetAllowEstimatedJumps(bool value) { FAllowEstimatedJumps = value; }
    int LadderSpacing() const { return FLadderSpacing; }
    /// Values below 1 are ignored (the spacing divides row numbers).
    void SetLadderSpacing(int value);
    int CacheDepth() const { return FCacheDepth; }
    void SetCacheDepth(int value) { FCacheDepth = value; }
    qint64 MaxWalk() const { return FMaxWalk; }
    void SetMaxWalk(qint64 value) { FMaxWalk = value; }
    const std::vector<TKeyAnchor> &Anchors() const { return FAnchors; }
    const std::vector<TKeyAnchor> &Ladder() const { return FLadder; }
    int CachedWindowCount() const { return static_cast<int>(FCache.size()); }
    bool IsWindowCached(qint64 offset) const;
    /// The generated statements (empty until Open found a keyset).
    const QString &SeekSQL() const { return FSeekSQL; }
    const QString &KeyBeforeSQL() const { return FKeyBeforeSQL; }
    const QString &KeyLastSQL() const { return FKeyLastSQL; }
    QString ScanSQL() const;

    /// Names the key and its direction before Open; an empty name means detect it.
    void SetKeyColumn(const QString &columnName, bool descending);

    QString DisplayName() const override;
    QString StrategyDescription() const override;
    void Invalidate(bool keepFacts) override;
    sqlite3_stmt *StatementHandle() const override { return FStmt; }
    int LoadNextWindow() override;
    int LoadPrevWindow() override;
    int LoadLastWindow() override;

    // --- whole-result facts and random access ---
    /// Makes the total row count known, counting when needed; true when it is known.
    bool PrepareRandomAccess(qint64 &total);
    /// Any row can be reached exactly: keyset, total, and a built ladder or dense keys.
    bool RandomAccessReady() const;
    /// Accepts a total known elsewhere; negative totals are ignored.
    void NoteTotalRows(qint64 total);
    /// The row number of a key.
    bool RowOfKey(qint64 key, qint64 &row);
    /// A row with that key was inserted (delta 1), deleted (-1) or changed (0), or the key is
    /// not known; adjusts or forgets the facts.
    void NoteRowWritten(qint64 key, bool keyKnown, int delta);
    /// Runs the one-off key scan that records every LadderSpacing-th key.
    bool BuildLadder();

    /// Adds an anchor unless the row has one; the oldest goes beyond 512. For the dataset and tests.
    void AddAnchor(qint64 row, qint64 key);
    /// The key for a row: dense arithmetic, a ladder rung, or an estimate between anchors.
    bool KeyForRow(qint64 row, qint64 &key, qint64 &skip, bool &exact) const;

protected:
    void OpenCursor() override;
    void CloseCursor() override;
    int FetchWindow(qint64 offset) override;

private:
    // Eligibility and generated SQL.
    QString InnerText() const;
    QString QuotedKey() const;
    QString KeyOrder() const { return FKeyDescending ? QStringLiteral("desc") : QStringLiteral("asc"); }
    QString ReverseOrder() const { return FKeyDescending ? QStringLiteral("asc") : QStringLiteral("desc"); }
    QString SeekOperator() const { return FKeyDescending ? QStringLiteral("<=") : QStringLiteral(">="); }
    QString BeforeOperator() const { return FKeyDescending ? QStringLiteral(">") : QStringLiteral("<"); }
    void AnalyseEligibility();
    QString DetectKey(sqlite3_stmt *stmt);
    QString ResolveKey(sqlite3_stmt *stmt);
    bool IsIntegerPrimaryKey(const QString &database, const QString &table, const QString &column);
    void BuildStatements();
    bool CheckPlan(QString &plan);

    // Cache and anchors.
    const TCursorWindow *CachedWindow(qint64 offset) const;
    void StoreWindow();
    void NoteWindowAnchors(const TCursorWindow &window);
    bool NearestAnchor(qint64 row, TKeyAnchor &anchor) const;

    // A generated statement compiled on its first use and kept between uses, reset after each.
    // While in use it is out of its slot; a close, open or invalidation meanwhile (a new
    // generation) finalizes it when it comes back instead of keeping it.
    struct TKeptStatement
    {
        sqlite3_stmt *Stmt = nullptr; // owned
        QString SQL;
    };
    /// The statement for sql with the user's parameters bound and the pager's own NULL.
    sqlite3_stmt *TakeKept(TKeptStatement &kept, const QString &sql);
    /// Resets the statement and keeps it, unless the pager was closed, opened or invalidated
    /// since it was taken; null is ignored.
    void GiveBackKept(TKeptStatement &kept, const QString &sql, sqlite3_stmt *stmt, int generation);
    void FinalizeKept();

    // Reading primitives.
    void BindPagerParams(sqlite3_stmt *stmt, std::initializer_list<qint64> values);
    int FillWindow(sqlite3_stmt *stmt, TCursorWindow &window, qint64 maxRows);
    int ReadWindowAt(sqlite3_stmt *stmt, qint64 offset);
    int SeekWindow(qint64 skip, qint64 wanted, TCursorWindow &window, qint64 key);
    bool KeyBefore(qint64 count, qint64 startKey, qint64 &key);
    bool KeyFromEnd(qint64 count, qint64 &key);
    bool TryStepForward(qint64 offset, int &count);
    bool TryAnchorSeek(qint64 offset, int &count);
    bool TryRowJump(qint64 offset, int &count);
    int RewindAndScan(qint64 offset);
    void MarkDoneIfShort(int count);

    // Facts.
    void EnsureKeyRange();
    bool QuerySingleInt(const QString &sql, qint64 &value, bool *isNull = nullptr);
    bool FindRung(qint64 row, TKeyAnchor &rung) const;
    void ForgetFacts();
    void RecomputeDensity();

    sqlite3_stmt *FStmt = nullptr; // owned: the last rewind-and-scan statement
    TKeptStatement FSeekKept;      // FSeekSQL
    TKeptStatement FKeyBeforeKept; // FKeyBeforeSQL
    TKeptStatement FKeyLastKept;   // FKeyLastSQL
    int FKeptGeneration = 0;
    qint64 FSteppedRow = 0;
    bool FStmtDone = false;
    std::vector<std::unique_ptr<TCursorWindow>> FCache; // owned copies, oldest first
    int FCacheDepth = 4;
    std::vector<TKeyAnchor> FAnchors; // oldest first, one per row
    int FMaxAnchors = 512;
    QString FKeyColumn;
    int FKeyIndex = -1;
    bool FKeysetAvailable = false;
    QString FKeysetReason;
    qint64 FMaxWalk = 0;
    QString FSeekSQL;
    QString FKeyBeforeSQL;
    QString FKeyLastSQL;
    bool FKeyDescending = false;
    bool FExplicitKey = false;
    qint64 FTotalRows = -1;
    qint64 FMinKey = 0;
    qint64 FMaxKey = 0;
    bool FRangeKnown = false;
    bool FKeyDense = false;
    bool FAllowEstimatedJumps = true;
    bool FLastWindowExact = true;
    std::vector<TKeyAnchor> FLadder; // sorted by row
    int FLadderSpacing = 4096;
    bool FLadderBuilt = false;
};

} // namespace Tallowin
