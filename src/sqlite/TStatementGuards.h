// Scope guards of the connection: a compiled statement, a statement hold and an overridden
// progress handler, each given back on every path out of the scope that took it.
#pragma once

#include <QPointer>

#include <functional>

struct sqlite3_stmt;

namespace Tallowin {

class TDLSQLiteDatabase;
class TSQLite3Driver;

/// Progress of a long statement; set continueRunning to false to interrupt it (as declared with
/// the connection).
using TProgressEvent = std::function<void(TDLSQLiteDatabase *sender, bool &continueRunning)>;

/// Owns a compiled statement and finalizes it through the driver that compiled it when the guard
/// goes (or takes another). Movable, not copyable; any thread, the one that uses the statement.
class TStatementGuard
{
public:
    explicit TStatementGuard(const TSQLite3Driver &driver, sqlite3_stmt *statement = nullptr) noexcept;
    ~TStatementGuard();
    TStatementGuard(TStatementGuard &&other) noexcept;
    TStatementGuard &operator=(TStatementGuard &&other) noexcept;
    TStatementGuard(const TStatementGuard &) = delete;
    TStatementGuard &operator=(const TStatementGuard &) = delete;

    sqlite3_stmt *Get() const noexcept { return FStatement; }
    explicit operator bool() const noexcept { return FStatement != nullptr; }
    /// Finalizes the statement held, if any, and gives the slot for a prepare call to fill.
    sqlite3_stmt **Receive() noexcept;
    /// Finalizes the statement held, if any, and takes the one given.
    void Reset(sqlite3_stmt *statement = nullptr) noexcept;
    /// Gives the statement up without finalizing it.
    sqlite3_stmt *Release() noexcept;

private:
    const TSQLite3Driver *FDriver;
    sqlite3_stmt *FStatement = nullptr;
};

/// Keeps a statement hold on the connection (BeginHold) until the scope ends (EndHold).
class THoldScope
{
public:
    explicit THoldScope(TDLSQLiteDatabase &database);
    ~THoldScope();
    THoldScope(const THoldScope &) = delete;
    THoldScope &operator=(const THoldScope &) = delete;

private:
    // A connection destroyed during the scope (its owner closed it) is left alone.
    QPointer<TDLSQLiteDatabase> FDatabase;
};

/// Installs a progress handler on the connection for the scope and puts the previous one back
/// however the scope ends. A handler that chains to the previous one captures a copy of the
/// connection's OnProgress taken before the scope. A connection destroyed meanwhile is left alone.
/// The connection's thread.
class TProgressHandlerScope
{
public:
    TProgressHandlerScope(TDLSQLiteDatabase &database, TProgressEvent handler);
    ~TProgressHandlerScope();
    TProgressHandlerScope(const TProgressHandlerScope &) = delete;
    TProgressHandlerScope &operator=(const TProgressHandlerScope &) = delete;

    /// The handler that was installed before this scope (empty when none was).
    const TProgressEvent &Previous() const noexcept { return FPrevious; }

private:
    QPointer<TDLSQLiteDatabase> FDatabase;
    TProgressEvent FPrevious;
};

} // namespace Tallowin
