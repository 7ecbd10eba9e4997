/*
 * Counts a statement's rows through a background task or at once on the caller's connection. Start
 * shares a mailbox with the task, and Stop detaches it, so a new count first ends the old one.
 * Statements with parameters take the direct path, which wraps them in a count query and binds the
 * values.
 */
#include "datasets/TDataSetRowCount.h"

#include "datasets/TDLSQLDataSet.h"
#include "datasets/TRecordCountThread.h"
#include "platform/dataaccess/TParams.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TStatementGuards.h"

#include <limits>

#include <sqlite3.h>

namespace Tallowin {

bool TDataSetRowCount::Start(TDLSQLiteDatabase &db, const QString &sql, const TParams *params)
{
    const QString fileName = db.FileName();
    // SQLite gives each connection its own database for these names, so a second connection would
    // not see the rows. Refusing here leaves a count under way untouched.
    if (fileName.isEmpty() || fileName.compare(QLatin1String(":memory:"), Qt::CaseInsensitive) == 0 ||
        (params && params->Count() > 0))
        return false;
    Stop();
    FMailbox = std::make_shared<TRecordCountMailbox>(&FReceiver);
    FSQL = sql;
    TRecordCountRequest request;
    request.Driver = db.SQLite3Driver();
    request.FileName = fileName;
    request.SQL = sql;
    request.Databases = db.GetDatabases();
    TRecordCountThread::Start(FMailbox, std::move(request));
    return true;
}

void TDataSetRowCount::Stop()
{
    if (FMailbox) {
        FMailbox->Detach();
        FMailbox.reset();
    }
    // With the text empty, IsLatest turns down a result that still arrives.
    FSQL.clear();
}

int TDataSetRowCount::CountNow(TDLSQLiteDatabase &db, const QString &sql, const TParams *params)
{
    if (params && params->Count() > 0)
        return CountWithParams(db, sql, *params);
    // The connection counts in 64 bits; a dataset's record numbers are ints.
    const qint64 value = db.GetRecordCount(sql);
    // 2147483647 passes; 2147483648 gives -1 instead of wrapping to a negative count.
    return value >= 0 && value <= std::numeric_limits<int>::max() ? static_cast<int>(value) : -1;
}

int TDataSetRowCount::CountWithParams(TDLSQLiteDatabase &db, const QString &sql, const TParams &params)
{
    TSQLite3Driver &d = *db.SQLite3Driver();
    db.CheckConnected();
    // A semicolon left inside the parentheses would be a syntax error.
    const QString countSQL = QStringLiteral("select count(*) from (%1)").arg(RemoveTrailingSemicolons(sql));
    const QByteArray text = countSQL.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const int rc = d.sqlite3_prepare_v2(db.Handle(), text.constData(), -1, &stmt, nullptr);
    // Set up before the checks, so an exception from them or from binding still runs the guard's
    // destructor.
    const TStatementGuard guard(d, stmt);
    db.CheckResult(rc, countSQL);
    if (!stmt)
        return -1;
    db.BindParamsToStatement(stmt, &params, countSQL);
    if (d.sqlite3_step(stmt) != SQLITE_ROW)
        return -1;
    const qint64 value = d.sqlite3_column_int64(stmt, 0);
    return value >= 0 && value <= std::numeric_limits<int>::max() ? static_cast<int>(value) : -1;
}

} // namespace Tallowin
