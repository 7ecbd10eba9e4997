// The engine's LIKE for client-side filters: "select ?1 like ?2" compiled once on a connection
// and run for every comparison, so that a filter matches as the engine's own LIKE does.
#pragma once

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace Tallowin {

class TDLSQLiteDatabase;
class TSQLite3Driver;

/// A member of its dataset, on the connection's thread. The statement belongs to the connection
/// handle it was compiled on: a new handle (the connection reopened) compiles it again, and
/// Finalize or Forget must be called before the connection goes. The engine keeps a closed
/// handle alive until its last statement is finalized, so a statement of an earlier handle is
/// finalized too (through the library it was compiled with), which lets that handle go.
class TLikeStatement
{
public:
    TLikeStatement() = default;
    TLikeStatement(const TLikeStatement &) = delete;
    TLikeStatement &operator=(const TLikeStatement &) = delete;

    /// Whether value is LIKE pattern; false without an open connection or when the statement
    /// does not compile.
    bool Matches(TDLSQLiteDatabase *db, const QString &value, const QString &pattern);
    /// Finalizes the statement when db runs on the library it was compiled with; forgets it anyway.
    void Finalize(TDLSQLiteDatabase *db);
    /// Forgets the statement without finalizing it (its connection has gone).
    void Forget();

private:
    sqlite3_stmt *FStmt = nullptr; // owned; compiled on FDB
    sqlite3 *FDB = nullptr;
    TSQLite3Driver *FDriver = nullptr; // the library FStmt was compiled with
};

} // namespace Tallowin
