/*
 * Answers each comparison by running a kept statement in the engine: Matches compiles it when none
 * fits the current handle, binds both texts, steps once and resets. FStmt, FDB and FDriver are set
 * and cleared together.
 */
#include "datasets/TLikeStatement.h"

#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"

#include <sqlite3.h>

namespace Tallowin {

void TLikeStatement::Finalize(TDLSQLiteDatabase *db)
{
    // FDriver is compared before it is called through, so a driver no longer in use is not
    // touched.
    if (FStmt && db && db->SQLite3Driver() == FDriver)
        FDriver->sqlite3_finalize(FStmt);
    Forget();
}

void TLikeStatement::Forget()
{
    FStmt = nullptr;
    FDB = nullptr;
    FDriver = nullptr;
}

bool TLikeStatement::Matches(TDLSQLiteDatabase *db, const QString &value, const QString &pattern)
{
    if (!db || !db->SQLite3Driver() || !db->Handle())
        return false;
    TSQLite3Driver &d = *db->SQLite3Driver();
    sqlite3 *handle = db->Handle();
    if (FStmt && FDB != handle)
        Finalize(db); // compiled on a connection handle that has been closed
    if (!FStmt) {
        const QString sql = QStringLiteral("select ?1 like ?2");
        sqlite3_stmt *stmt = nullptr;
        if (d.sqlite3_prepare16_v2(handle, sql.utf16(), -1, &stmt, nullptr) != SQLITE_OK || !stmt)
            return false;
        FStmt = stmt;
        FDB = handle;
        FDriver = &d;
    }
    // Lengths are in bytes, two per UTF-16 unit: "abc" passes 6.
    d.sqlite3_bind_text16(FStmt, 1, value.utf16(), static_cast<int>(value.size() * 2), SQLITE_TRANSIENT);
    d.sqlite3_bind_text16(FStmt, 2, pattern.utf16(), static_cast<int>(pattern.size() * 2), SQLITE_TRANSIENT);
    const bool result = d.sqlite3_step(FStmt) == SQLITE_ROW && d.sqlite3_column_int(FStmt, 0) == 1;
    // Without the reset the next call could not bind new values.
    d.sqlite3_reset(FStmt);
    return result;
}

} // namespace Tallowin
