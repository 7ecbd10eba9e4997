/*
 * Serves row windows by stepping one statement forward. FetchWindow either continues that
 * statement or finalizes it and steps a new one from row 0, passing over rows before the offset.
 * The row count, end flag and expected next offset describe that statement, so Invalidate resets
 * them with it.
 */
#include "datasets/TSteppingCursorPager.h"

#include "sqlite/TSQLite3Driver.h"

namespace Tallowin {

TSteppingCursorPager::TSteppingCursorPager(TDLSQLiteDatabase *database, const QString &sql, int windowSize)
    : TCursorPager(database, sql, windowSize)
{}

TSteppingCursorPager::~TSteppingCursorPager()
{
    Close();
}

QString TSteppingCursorPager::DisplayName() const
{
    return QStringLiteral("stepping (6.0.1 behaviour)");
}

QString TSteppingCursorPager::StrategyDescription() const
{
    return DisplayName() +
           QStringLiteral(" -- one statement, kept only when the request continues where the last stopped");
}

void TSteppingCursorPager::OpenCursor()
{
    FStmt = nullptr;
    FSteppedRow = 0;
    FLastRecordLoaded = -1;
}

void TSteppingCursorPager::CloseCursor()
{
    FinalizeStatement(FStmt);
}

void TSteppingCursorPager::Invalidate(bool keepFacts)
{
    TCursorPager::Invalidate(keepFacts);
    FinalizeStatement(FStmt);
    FStmtDone = false;
    FSteppedRow = 0;
    FLastRecordLoaded = -1;
}

int TSteppingCursorPager::FetchWindow(qint64 offset)
{
    // With windows of 100, a fetch at 0 leaves 100 here: a request for 100 continues, one for 250
    // starts over and passes 250 rows first.
    if (offset != FLastRecordLoaded) {
        FinalizeStatement(FStmt);
        FStmtDone = false;
        ++FStats.Rewinds;
    }
    if (FStmt == nullptr) {
        FStmt = PrepareStatement(Statement());
        FColumnCount = FDriver->sqlite3_column_count(FStmt);
        FSteppedRow = 0;
        FStmtDone = false;
    }
    FWindow.Clear();
    FWindow.SetOffset(offset);
    const qint64 end = offset + WindowSize();
    while (!FStmtDone) {
        if (!StepRow(FStmt, FSteppedRow < offset)) {
            // A cancelled step says nothing about where the result ends, so only an uncancelled
            // one records the end row.
            if (!Cancelled()) {
                FStmtDone = true;
                SetEofRow(FSteppedRow);
            }
            break;
        }
        if (FSteppedRow >= offset && FSteppedRow < end)
            DeliverRow(FStmt, FWindow);
        ++FSteppedRow;
        // Stopping before row end is stepped leaves it for the next window.
        if (FSteppedRow >= end)
            break;
    }
    FLastRecordLoaded = end;
    SetLastRoute(TPagerRoute::prRewindAndScan);
    return FWindow.Count();
}

} // namespace Tallowin
