// Scope guards for the engine's resources: a compiled statement finalized, a connection's hold
// released, a progress handler (the engine's own or the connection's event) put back, on every
// way out of a scope, exceptions included.
#pragma once

#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"

#include <QPointer>

#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace Tallowin {

/// Finalizes a compiled statement (null: nothing) when it goes out of scope. The driver outlives
/// the guard.
class TStatementGuard
{
public:
    TStatementGuard(const TSQLite3Driver &driver, sqlite3_stmt *statement) : FDriver(driver), FStatement(statement) {}
    ~TStatementGuard()
    {
        if (FStatement != nullptr)
            FDriver.sqlite3_finalize(FStatement);
    }
    TStatementGuard(const TStatementGuard &) = delete;
    TStatementGuard &operator=(const TStatementGuard &) = delete;

    sqlite3_stmt *Statement() const { return FStatement; }
    /// Hands the statement over to the caller: the guard no longer finalizes it.
    sqlite3_stmt *Release() { return std::exchange(FStatement, nullptr); }

private:
    const TSQLite3Driver &FDriver;
    sqlite3_stmt *FStatement = nullptr;
};

/// Takes a hold on the connection for the scope (BeginHold) and releases it (EndHold), unless
/// the connection went meanwhile.
class THoldScope
{
public:
    explicit THoldScope(TDLSQLiteDatabase &db) : FDb(&db) { db.BeginHold(); }
    ~THoldScope()
    {
        if (FDb)
            FDb->EndHold();
    }
    THoldScope(const THoldScope &) = delete;
    THoldScope &operator=(const THoldScope &) = delete;

private:
    QPointer<TDLSQLiteDatabase> FDb;
};

/// Installs a progress handler on an engine connection for the scope and removes it at the end
/// (the engine keeps one handler per connection and cannot report the one before). The
/// connection stays open for the guard's lifetime.
class TProgressHandlerGuard
{
public:
    TProgressHandlerGuard(const TSQLite3Driver &driver, sqlite3 *db, int steps, int (*handler)(void *), void *context)
        : FDriver(driver), FDB(db)
    {
        if (FDriver.sqlite3_progress_handler && FDB)
            FDriver.sqlite3_progress_handler(FDB, steps, handler, context);
    }
    ~TProgressHandlerGuard()
    {
        if (FDriver.sqlite3_progress_handler && FDB)
            FDriver.sqlite3_progress_handler(FDB, 0, nullptr, nullptr);
    }
    TProgressHandlerGuard(const TProgressHandlerGuard &) = delete;
    TProgressHandlerGuard &operator=(const TProgressHandlerGuard &) = delete;

private:
    const TSQLite3Driver &FDriver;
    sqlite3 *FDB = nullptr;
};

/// Keeps the connection's progress event of the scope's start and puts it back at the end,
/// unless the connection went meanwhile; Install replaces it in between (Previous() is the one
/// replaced, for a handler that chains to it).
class TProgressEventOverride
{
public:
    explicit TProgressEventOverride(TDLSQLiteDatabase &db) : FDb(&db), FPrevious(db.OnProgress) {}
    ~TProgressEventOverride()
    {
        if (FDb)
            FDb->OnProgress = FPrevious;
    }
    TProgressEventOverride(const TProgressEventOverride &) = delete;
    TProgressEventOverride &operator=(const TProgressEventOverride &) = delete;

    const TProgressEvent &Previous() const { return FPrevious; }
    void Install(TProgressEvent handler)
    {
        if (FDb)
            FDb->OnProgress = std::move(handler);
    }

private:
    QPointer<TDLSQLiteDatabase> FDb;
    TProgressEvent FPrevious;
};

} // namespace Tallowin
