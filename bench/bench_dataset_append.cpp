// 100,000 Append + Post on a keyset-paged TDLTable with controls disabled, inside one
// transaction of its connection, and, in the same run on the same file database, a prepared
// INSERT bound and stepped 100,000 times in one transaction. Prints both times and, last, the
// speed ratio (reference / ours). An argument sets another row count.
#include "BenchDatabase.h"
#include "datasets/TDLTable.h"
#include "platform/dataaccess/TField.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

#include <sqlite3.h>

using namespace Tallowin;

namespace {

// Set at most once, in main before either run, so both loops and the per-row figure use the same
// count.
int RowCount = 100000;

QString NameOf(int i)
{
    return QStringLiteral("name %1").arg(i);
}

// Opening the table and looking up the fields happen before the timer starts, so the result in
// seconds covers the appends, the posts and the commit, not the setup.
double AppendThroughTable(TDLSQLiteDatabase &db)
{
    TDLTable table;
    table.SetDatabase(&db);
    table.SetTableName(QStringLiteral("viaTable"));
    table.SetKeysetPaging(true);
    table.Open();
    TField *a = table.FieldByName(QStringLiteral("a"));
    TField *r = table.FieldByName(QStringLiteral("r"));
    TField *i = table.FieldByName(QStringLiteral("i"));
    QElapsedTimer timer;
    timer.start();
    {
        // Lives in its own block so that its destructor runs after the commit but before the timer
        // is read; whatever leaving the disabled state costs is counted.
        const TControlsDisabled controlsDisabled(table);
        db.BeginTransaction();
        for (int n = 1; n <= RowCount; ++n) {
            table.Append();
            a->SetAsString(NameOf(n));
            r->SetAsFloat(n * 0.5);
            i->SetAsLargeInt(n % 1000);
            table.Post();
        }
        db.Commit();
    }
    return timer.nsecsElapsed() / 1e9;
}

// Uses the same row values as AppendThroughTable; here preparing and finalizing the statement fall
// inside the measured time. Returns 0 when the prepare fails, which makes the printed ratio 0.
double AppendThroughStatement(TDLSQLiteDatabase &db, TSQLite3Driver &d)
{
    QElapsedTimer timer;
    timer.start();
    db.BeginTransaction();
    sqlite3_stmt *stmt = nullptr;
    if (d.sqlite3_prepare_v2(db.Handle(), "insert into viaStatement(a, r, i) values(?, ?, ?)", -1, &stmt, nullptr) !=
        SQLITE_OK)
        return 0;
    for (int n = 1; n <= RowCount; ++n) {
        const QString name = NameOf(n);
        // The length is in bytes, two per UTF-16 unit: "name 1" has 6 units, so 12.
        // SQLITE_TRANSIENT makes SQLite take its own copy, because the binding outlasts the reset
        // while name dies at the end of each pass.
        d.sqlite3_bind_text16(stmt, 1, name.utf16(), static_cast<int>(name.size() * 2), SQLITE_TRANSIENT);
        d.sqlite3_bind_double(stmt, 2, n * 0.5);
        d.sqlite3_bind_int64(stmt, 3, n % 1000);
        d.sqlite3_step(stmt);
        // A stepped statement must be reset before its parameters can be bound again for the next
        // row.
        d.sqlite3_reset(stmt);
    }
    d.sqlite3_finalize(stmt);
    db.Commit();
    return timer.nsecsElapsed() / 1e9;
}

// Returns the first column of the first row, or -1 if the statement can't be prepared or gives no
// row.
qint64 RowsOf(TDLSQLiteDatabase &db, TSQLite3Driver &d, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    qint64 rows = -1;
    if (d.sqlite3_prepare_v2(db.Handle(), sql, -1, &stmt, nullptr) == SQLITE_OK && d.sqlite3_step(stmt) == SQLITE_ROW)
        rows = d.sqlite3_column_int64(stmt, 0);
    d.sqlite3_finalize(stmt);
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number converts to 0 and is raised to 1, which also keeps the division by
    // RowCount valid.
    if (argc > 1)
        RowCount = std::max(1, QByteArray(argv[1]).toInt());
    Bench::TBenchDatabase bench;
    if (!bench.Open())
        return 1;
    TDLSQLiteDatabase &db = *bench.Database;
    TSQLite3Driver &driver = bench.Driver;
    db.Execute(QStringLiteral("create table viaTable(id integer primary key, a text, r real, i integer);"
                              "create table viaStatement(id integer primary key, a text, r real, i integer);"));
    const double ours = AppendThroughTable(db);
    const double reference = AppendThroughStatement(db, driver);
    std::printf("rows: %lld (table) %lld (statement)\n",
                static_cast<long long>(RowsOf(db, driver, "select count(*) from viaTable")),
                static_cast<long long>(RowsOf(db, driver, "select count(*) from viaStatement")));
    std::printf("append: table %.3f s (%.3f ms a row), statement %.3f s\n", ours, ours * 1000 / RowCount, reference);
    // Above 1 the table is faster: 0.2 s for the statement against 0.8 s for the table gives 0.25.
    std::printf("speed ratio: %.4f\n", ours > 0 ? reference / ours : 0.0);
    return 0;
}
