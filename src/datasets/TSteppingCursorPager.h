// The simple paging strategy: one statement kept open, continued only when a request starts
// where the previous one stopped; any other request runs the statement again.
#pragma once

#include "datasets/TCursorPager.h"

namespace Tallowin {

/// Keeps one statement between windows. Owned by its dataset; used on the connection's thread.
///
/// Invariants:
///  1. FStmt, when set, returns row FSteppedRow at its next step.
///  2. FLastRecordLoaded is where the last requested window ended (offset + WindowSize), -1
///     when none; only a request at exactly that row continues FStmt.
class TSteppingCursorPager : public TCursorPager
{
public:
    TSteppingCursorPager(TDLSQLiteDatabase *database, const QString &sql, int windowSize);
    ~TSteppingCursorPager() override;

    QString DisplayName() const override;
    QString StrategyDescription() const override;
    void Invalidate(bool keepFacts) override;
    sqlite3_stmt *StatementHandle() const override { return FStmt; }

protected:
    void OpenCursor() override;
    void CloseCursor() override;
    int FetchWindow(qint64 offset) override;

private:
    sqlite3_stmt *FStmt = nullptr; // owned
    qint64 FSteppedRow = 0;
    qint64 FLastRecordLoaded = -1;
    bool FStmtDone = false;
};

} // namespace Tallowin
