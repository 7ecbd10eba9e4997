/*
 * Runs the same statement text repeatedly on one connection while compiling it only when the text
 * changes. Execute compiles if needed, binds the values, steps once and resets, and raises the
 * connection's events along the way. The reset sits in a scope guard, so it also happens when
 * binding, stepping or a listener throws.
 */
#include "sqlite/TRepeatedStatement.h"

#include "platform/dataaccess/TParams.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLStatementInfo.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TStatementGuards.h"

#include <QScopeGuard>

#include <sqlite3.h>

namespace Tallowin {

TRepeatedStatement::TRepeatedStatement(TDLSQLiteDatabase &database) : FDatabase(database) {}

TRepeatedStatement::~TRepeatedStatement() = default;

void TRepeatedStatement::Execute(const QString &sql, const TParams *params)
{
    FDatabase.CheckConnected();
    TSQLite3Driver &driver = *FDatabase.SQLite3Driver();
    THoldScope hold(FDatabase);
    if (!FStatement || !*FStatement || FSQL != sql) {
        FStatement = std::make_unique<TStatementGuard>(driver);
        // The old text is forgotten before compiling and the new one stored only after success, so
        // a failed compile can't make the next call take its text for compiled.
        FSQL.clear();
        const int code =
            driver.sqlite3_prepare16_v2(FDatabase.Handle(), sql.utf16(), -1, FStatement->Receive(), nullptr);
        ++FCompileCount;
        // Listeners see the text as the connection's own events show it, keys masked.
        FShownSQL = MaskEncryptionKeys(sql);
        if (FDatabase.AfterPrepare)
            FDatabase.AfterPrepare(&FDatabase, FShownSQL, code);
        if (code != SQLITE_OK) {
            FStatement->Reset();
            FDatabase.CheckResult(code, sql);
        }
        FSQL = sql;
    }
    sqlite3_stmt *statement = FStatement->Get();
    // A reset statement holds no lock between rows, whatever the step said.
    const auto reset = qScopeGuard([&driver, statement] { driver.sqlite3_reset(statement); });
    if (params != nullptr && params->Count() > 0)
        FDatabase.BindParamsToStatement(statement, params, sql);
    if (FDatabase.BeforeExecute)
        FDatabase.BeforeExecute(&FDatabase, FShownSQL);
    // A single step completes a plain write. A statement that returns rows stops at its first one,
    // which is not read. AfterExecute is raised before the guard resets the statement.
    const int code = driver.sqlite3_step(statement);
    if (code != SQLITE_ROW && code != SQLITE_DONE)
        FDatabase.CheckResult(code, sql);
    if (FDatabase.AfterExecute)
        FDatabase.AfterExecute(&FDatabase, FShownSQL);
}

} // namespace Tallowin
