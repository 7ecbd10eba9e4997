/*
 * Wraps one SQLite statement for reading rows as text: the constructor compiles it, Next steps it,
 * and Text and IsNull read the row that the last successful Next reached. A result code other than
 * success, row or done goes to Check, which raises the engine's error.
 */
#include "compare/TCompareQuery_p.h"
#include "sqlite/SQLiteText.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"

namespace Tallowin {

namespace {
constexpr int SQLITE_OK_CODE = 0;
constexpr int SQLITE_NULL_TYPE = 5;
constexpr int SQLITE_ROW_CODE = 100;
constexpr int SQLITE_DONE_CODE = 101;
} // namespace

TCompareQuery::TCompareQuery(TDLSQLiteDatabase &database, const QString &sql)
    : FDatabase(database), FDriver(*database.SQLite3Driver()), FStatement(*database.SQLite3Driver())
{
    database.CheckConnected();
    const int code = FDriver.sqlite3_prepare16_v2(database.Handle(), sql.utf16(), -1, FStatement.Receive(), nullptr);
    if (code != SQLITE_OK_CODE) {
        FStatement.Reset();
        Check(code);
    }
}

bool TCompareQuery::Next()
{
    if (!FStatement)
        return false;
    const int code = FDriver.sqlite3_step(FStatement.Get());
    if (code == SQLITE_ROW_CODE)
        return true;
    if (code != SQLITE_DONE_CODE)
        Check(code);
    return false;
}

int TCompareQuery::ColumnCount() const
{
    return FStatement ? FDriver.sqlite3_column_count(FStatement.Get()) : 0;
}

QString TCompareQuery::Text(int column) const
{
    // The statement and column go to the driver as given, so this needs a Next that has just
    // returned true and a column below ColumnCount.
    return ColumnText16(FDriver, FStatement.Get(), column);
}

bool TCompareQuery::IsNull(int column) const
{
    return FDriver.sqlite3_column_type(FStatement.Get(), column) == SQLITE_NULL_TYPE;
}

qint64 TCompareQuery::Count(TDLSQLiteDatabase &database, const QString &sql)
{
    TCompareQuery query(database, sql);
    // Text that is not an integer also gives 0, as toLongLong does.
    return query.Next() ? query.Text(0).toLongLong() : 0;
}

void TCompareQuery::Check(int code) const
{
    // Raises ESQLiteException with the engine's own message (no statement text appended).
    FDriver.sqlite3drv_check_error_msg(FDatabase.Handle(), code);
}

} // namespace Tallowin
