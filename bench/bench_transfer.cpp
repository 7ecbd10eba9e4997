// Copies a 1,000,000-row table into a new file with the SQLite-to-SQLite transfer (one query on
// the source, one bound insert per row on the destination, one savepoint, row ids kept) and, in
// the same run, with the sqlite3 shell (the same table and index, then ATTACH and one INSERT ...
// SELECT in a transaction). Both copies must equal the source. An argument sets another row
// count; a second argument "limits" also times, each on a new file, three copies that show what
// bounds ours: a row copy straight through the C interface within the transfer's rules (the index
// made first, one bound insert per row, one savepoint, the run's page cache), and two copies by
// the engine on an attached source, in rowid ranges of the progress step and with column lists.

#include "BenchDatabase.h"
#include "SQLiteShell.h"
#include "TransferBenchData.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"
#include "support/ProcessMemory.h"
#include "transfer/TSQLiteToSQLiteDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <sqlite3.h>

using namespace Tallowin;
using namespace Tallowin::Bench;

namespace {

double RunOurs(TSQLite3Driver &driver, const QString &source, const QString &dest)
{
    TSourceModel sourceModel(driver, source);
    TDLSQLiteDatabase destDb(nullptr, &driver);
    destDb.SetFileName(dest);
    destDb.CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray());

    TSQLiteToSQLiteDb service;
    service.SetSourceMetadata(&sourceModel.Model);
    service.SetDestDatabase(&destDb);
    service.InitGlobalOptions();
    service.Options()->SetPreserveRowID(true);
    service.InitDetailOptions();
    QElapsedTimer timer;
    timer.start();
    service.Execute();
    return double(timer.nsecsElapsed()) / 1e6;
}

bool IndexCopied(TSQLite3Driver &driver, const QString &copy)
{
    TDLSQLiteDatabase db(nullptr, &driver);
    db.SetFileName(copy);
    db.SetConnected(true);
    return db.GetStringValue(QStringLiteral("select count(*) from sqlite_master where name = 't_name'")) == u"1";
}

double RunReference(const QString &source, const QString &dest)
{
    const QString script = QLatin1String(TableSQL) + QStringLiteral("ATTACH '%1' AS src; BEGIN;"
                                                                    " INSERT INTO main.t SELECT * FROM src.t; COMMIT;")
                                                         .arg(source);
    return RunSQLiteShell({dest, script}).Milliseconds;
}

// The statements of the limits below go straight to the engine; a failure is said on stderr.
bool Run(TSQLite3Driver &d, sqlite3 *db, const char *sql)
{
    if (d.sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "%s: %s\n", sql, d.sqlite3_errmsg(db));
    return false;
}

sqlite3_stmt *Prepare(TSQLite3Driver &d, sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    if (d.sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "%s: %s\n", sql, d.sqlite3_errmsg(db));
    return statement;
}

const char *const InsertColumns = "\"id\", \"name\", \"amount\", \"qty\", \"note\", \"data\"";

// A new destination with the table and its index, the run's page cache and one savepoint around
// copy, which gets the destination's and (for the engine copies) the attached source's handle.
// Gives the milliseconds of the savepoint, or -1 on a failure.
double TimeLimit(TSQLite3Driver &driver, const QString &source, const QString &dest, bool attach,
                 const std::function<bool(sqlite3 *, sqlite3 *)> &copy)
{
    TDLSQLiteDatabase sourceDb(nullptr, &driver);
    sourceDb.SetFileName(source);
    sourceDb.SetConnected(true);
    TDLSQLiteDatabase destDb(nullptr, &driver);
    destDb.SetFileName(dest);
    destDb.CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray());
    destDb.Execute(QLatin1String(TableSQL) + QStringLiteral("pragma main.cache_size = -65536;"));
    if (attach)
        destDb.Attach(source, QStringLiteral("src"));
    sqlite3 *db = destDb.Handle();
    QElapsedTimer timer;
    timer.start();
    if (!Run(driver, db, "savepoint bench_limit") || !copy(db, sourceDb.Handle()) ||
        !Run(driver, db, "release bench_limit"))
        return -1;
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (attach)
        destDb.Detach(QStringLiteral("src"));
    return ms;
}

// Every row read by one stepping select and written by one kept insert with its values bound.
// Not inlined, so a profiler can collect it alone.
[[gnu::noinline]] bool RowCopy(TSQLite3Driver &d, sqlite3 *dest, sqlite3 *source)
{
    sqlite3_stmt *select = Prepare(
        d, source, "select rowid as rowid, \"id\", \"name\", \"amount\", \"qty\", \"note\", \"data\" from \"t\"");
    const QByteArray insertSQL =
        QByteArray("insert into \"t\"(\"rowid\", ") + InsertColumns + ") values(?, ?, ?, ?, ?, ?, ?)";
    sqlite3_stmt *insert = Prepare(d, dest, insertSQL.constData());
    bool ok = select != nullptr && insert != nullptr;
    while (ok && d.sqlite3_step(select) == SQLITE_ROW) {
        for (int column = 0; column < 7; ++column) {
            switch (d.sqlite3_column_type(select, column)) {
            case SQLITE_INTEGER:
                d.sqlite3_bind_int64(insert, column + 1, d.sqlite3_column_int64(select, column));
                break;
            case SQLITE_FLOAT:
                d.sqlite3_bind_double(insert, column + 1, d.sqlite3_column_double(select, column));
                break;
            case SQLITE_TEXT:
                d.sqlite3_bind_text(insert, column + 1,
                                    reinterpret_cast<const char *>(d.sqlite3_column_text(select, column)),
                                    d.sqlite3_column_bytes(select, column), SQLITE_TRANSIENT);
                break;
            case SQLITE_BLOB:
                d.sqlite3_bind_blob(insert, column + 1, d.sqlite3_column_blob(select, column),
                                    d.sqlite3_column_bytes(select, column), SQLITE_TRANSIENT);
                break;
            default:
                d.sqlite3_bind_null(insert, column + 1);
            }
        }
        ok = d.sqlite3_step(insert) == SQLITE_DONE;
        if (!ok)
            std::fprintf(stderr, "row insert: %s\n", d.sqlite3_errmsg(dest));
        d.sqlite3_reset(insert);
    }
    d.sqlite3_finalize(insert);
    d.sqlite3_finalize(select);
    return ok;
}

// INSERT ... SELECT * in rowid ranges of the progress step: a copy by the engine that could still
// report progress and see an abort every step.
bool ChunkedEngineCopy(TSQLite3Driver &d, sqlite3 *dest, int rows)
{
    sqlite3_stmt *insert = Prepare(d, dest, "insert into main.t select * from src.t where rowid between ? and ?");
    bool ok = insert != nullptr;
    for (int low = 1; ok && low <= rows; low += 100) {
        d.sqlite3_bind_int64(insert, 1, low);
        d.sqlite3_bind_int64(insert, 2, low + 99);
        ok = d.sqlite3_step(insert) == SQLITE_DONE;
        if (!ok)
            std::fprintf(stderr, "chunk insert: %s\n", d.sqlite3_errmsg(dest));
        d.sqlite3_reset(insert);
    }
    d.sqlite3_finalize(insert);
    return ok;
}

// One INSERT ... SELECT naming the row id and the columns, as a copy between tables of other
// shapes must.
bool ColumnListEngineCopy(TSQLite3Driver &d, sqlite3 *dest)
{
    const QByteArray sql =
        QByteArray("insert into main.t(rowid, ") + InsertColumns + ") select rowid, " + InsertColumns + " from src.t";
    return Run(d, dest, sql.constData());
}

void ReportLimits(TSQLite3Driver &driver, const QString &source, const QString &folder, int rows)
{
    struct TLimit
    {
        const char *Name;
        bool Attach;
        std::function<bool(sqlite3 *, sqlite3 *)> Copy;
    };
    const TLimit limits[] = {
        {"row copy through the C interface", false,
         [&](sqlite3 *dest, sqlite3 *from) { return RowCopy(driver, dest, from); }},
        {"engine copy in rowid ranges of 100", true,
         [&](sqlite3 *dest, sqlite3 *) { return ChunkedEngineCopy(driver, dest, rows); }},
        {"engine copy with column lists", true,
         [&](sqlite3 *dest, sqlite3 *) { return ColumnListEngineCopy(driver, dest); }},
    };
    int number = 0;
    for (const TLimit &limit : limits) {
        const QString dest = folder + QStringLiteral("/limit%1.db").arg(++number);
        const double ms = TimeLimit(driver, source, dest, limit.Attach, limit.Copy);
        const bool same = ms >= 0 && SameTransferTable(driver, source, dest, rows);
        std::printf("limit, %s: %.0f ms%s\n", limit.Name, ms, same ? "" : " (the copy differs from the source)");
        QFile::remove(dest);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : RowCount;
    TSQLite3Driver driver;
    if (!LoadSystemSQLite(driver))
        return 1;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.db"));
    const QString ours = dir.filePath(QStringLiteral("ours.db"));
    const QString reference = dir.filePath(QStringLiteral("reference.db"));
    QElapsedTimer build;
    build.start();
    BuildTransferSource(driver, source, rows);
    std::printf("source: %d rows, %.1f MB, built in %.1f s\n", rows, double(QFile(source).size()) / 1e6,
                double(build.elapsed()) / 1e3);

    Test::ResetPeakMemory();
    const qint64 startKb = Test::StatusKilobytes("VmRSS");
    const double oursMs = RunOurs(driver, source, ours);
    const qint64 peakKb = Test::StatusKilobytes("VmHWM");
    const double referenceMs = RunReference(source, reference);
    if (!SameTransferTable(driver, source, ours, rows) || !SameTransferTable(driver, source, reference, rows) ||
        !IndexCopied(driver, ours) || !IndexCopied(driver, reference)) {
        std::fprintf(stderr, "a copy differs from the source\n");
        return 1;
    }
    std::printf("TSQLiteToSQLiteDb: %.0f ms\n", oursMs);
    std::printf("sqlite3 INSERT ... SELECT: %.0f ms\n", referenceMs);
    std::printf("peak resident memory above the start: %.1f MB\n", double(peakKb - startKb) / 1024.0);
    if (argc > 2 && QByteArray(argv[2]) == "limits")
        ReportLimits(driver, source, dir.path(), rows);
    std::printf("speed ratio: %.2f\n", referenceMs / oursMs);
    return 0;
}
