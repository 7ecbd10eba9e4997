// What the open statements tests share: an engine statement compiled on a connection outside
// the connection's own handles, stepped once (busy) or never (idle), finalized with the object.
#pragma once

#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"

#include <QString>

namespace Tallowin::Test {

class TRawStatement
{
public:
    TRawStatement(TDLSQLiteDatabase &database, const QString &sql, bool stepOnce) : FDriver(*database.SQLite3Driver())
    {
        FDriver.sqlite3_prepare_v2(database.Handle(), sql.toUtf8().constData(), -1, &FStatement, nullptr);
        if (stepOnce)
            FDriver.sqlite3_step(FStatement);
    }
    ~TRawStatement() { FDriver.sqlite3_finalize(FStatement); }
    TRawStatement(const TRawStatement &) = delete;
    TRawStatement &operator=(const TRawStatement &) = delete;

    sqlite3_stmt *Handle() const { return FStatement; }
    /// Ends the execution: the statement stays compiled and no longer holds.
    void Reset() { FDriver.sqlite3_reset(FStatement); }
    void Step() { FDriver.sqlite3_step(FStatement); }

private:
    TSQLite3Driver &FDriver;
    sqlite3_stmt *FStatement = nullptr;
};

/// A statement that yields several rows, so that one step leaves it mid-execution.
inline QString RowsStatement(const QString &tag)
{
    return QStringLiteral("select '%1' union all select 2 union all select 3").arg(tag);
}

} // namespace Tallowin::Test
