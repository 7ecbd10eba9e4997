/*
 * Each guard takes something in its constructor and gives it back in its destructor. The statement
 * guard sends every finalize through Reset, so Receive, the destructor and move assignment share
 * one rule. The other two reach the connection through a QPointer, which turns null when the
 * connection is destroyed first.
 */
#include "sqlite/TStatementGuards.h"

#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"

#include <utility>

namespace Tallowin {

// --- TStatementGuard ---

TStatementGuard::TStatementGuard(const TSQLite3Driver &driver, sqlite3_stmt *statement) noexcept
    : FDriver(&driver), FStatement(statement)
{}

TStatementGuard::~TStatementGuard()
{
    Reset();
}

TStatementGuard::TStatementGuard(TStatementGuard &&other) noexcept
    : FDriver(other.FDriver), FStatement(std::exchange(other.FStatement, nullptr))
{}

TStatementGuard &TStatementGuard::operator=(TStatementGuard &&other) noexcept
{
    if (this != &other) {
        // The old statement is finalized while FDriver is still the driver that came with it;
        // switching drivers first would pass it to the wrong one.
        Reset(std::exchange(other.FStatement, nullptr));
        FDriver = other.FDriver;
    }
    return *this;
}

sqlite3_stmt **TStatementGuard::Receive() noexcept
{
    Reset();
    return &FStatement;
}

void TStatementGuard::Reset(sqlite3_stmt *statement) noexcept
{
    // Resetting to the statement already held keeps it alive instead of storing a finalized
    // pointer.
    if (FStatement != nullptr && FStatement != statement)
        FDriver->sqlite3_finalize(FStatement);
    FStatement = statement;
}

sqlite3_stmt *TStatementGuard::Release() noexcept
{
    return std::exchange(FStatement, nullptr);
}

// --- THoldScope ---

THoldScope::THoldScope(TDLSQLiteDatabase &database) : FDatabase(&database)
{
    database.BeginHold();
}

THoldScope::~THoldScope()
{
    if (FDatabase)
        FDatabase->EndHold();
}

// --- TProgressHandlerScope ---

TProgressHandlerScope::TProgressHandlerScope(TDLSQLiteDatabase &database, TProgressEvent handler)
    : FDatabase(&database), FPrevious(database.OnProgress)
{
    database.OnProgress = std::move(handler);
}

TProgressHandlerScope::~TProgressHandlerScope()
{
    if (FDatabase)
        FDatabase->OnProgress = std::move(FPrevious);
}

} // namespace Tallowin
