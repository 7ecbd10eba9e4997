// One statement kept compiled on a connection while the same text comes again, for writes that
// run once per row with new parameter values each time.
#pragma once

#include "sqlite/RowInsertStatement.h"

#include <QString>

#include <memory>

struct sqlite3_stmt;

namespace Tallowin {

class TDLSQLiteDatabase;
class TParams;
class TStatementGuard;

/// Compiles its statement on first use and again whenever the text changes; every run resets it,
/// binds the values and steps it once. The connection is not owned and outlives the object; the
/// statement is finalized when the object goes. The connection's thread.
///
/// Each compile raises the connection's AfterPrepare event; errors of compiling, binding and
/// stepping are the connection's engine errors.
class TRepeatedStatement
{
public:
    explicit TRepeatedStatement(TDLSQLiteDatabase &database);
    ~TRepeatedStatement();
    TRepeatedStatement(const TRepeatedStatement &) = delete;
    TRepeatedStatement &operator=(const TRepeatedStatement &) = delete;

    /// Runs the one statement of sql with params bound in order (params may be null).
    void Execute(const QString &sql, const TParams *params);
    TDLSQLiteDatabase &Database() const { return FDatabase; }
    /// How many times a text was compiled.
    int CompileCount() const { return FCompileCount; }
    /// The text of the row inserts run through this statement.
    TRowInsertText &InsertText() { return FInsertText; }

private:
    TDLSQLiteDatabase &FDatabase;
    std::unique_ptr<TStatementGuard> FStatement;
    QString FSQL;
    // FSQL as the connection's events show it, keys masked.
    QString FShownSQL;
    int FCompileCount = 0;
    TRowInsertText FInsertText;
};

} // namespace Tallowin
