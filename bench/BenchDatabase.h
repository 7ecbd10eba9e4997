// A file database for the benchmarks, in a temporary folder, on the system's SQLite library.
#pragma once

#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace Tallowin::Bench {

/// Loads the system's libsqlite3.so.0 into driver; says on stderr when it cannot.
inline bool LoadSystemSQLite(TSQLite3Driver &driver)
{
    if (driver.sqlite3drv_load_library(QStringLiteral("libsqlite3.so.0")))
        return true;
    std::fprintf(stderr, "cannot load libsqlite3.so.0\n");
    return false;
}

/// Open loads libsqlite3.so.0 and creates an empty UTF-8 database file; it says on stderr why
/// it could not. The folder and its file go with the object.
struct TBenchDatabase
{
    TSQLite3Driver Driver;
    QTemporaryDir Folder;
    std::unique_ptr<TDLSQLiteDatabase> Database;

    bool Open()
    {
        if (!LoadSystemSQLite(Driver))
            return false;
        Database = std::make_unique<TDLSQLiteDatabase>(nullptr, &Driver);
        Database->SetFileName(Folder.filePath(QStringLiteral("bench.db")));
        Database->CreateDatabase(0, 4096, QStringLiteral("UTF-8"), {});
        return true;
    }
};

/// The reference of the value benchmarks: the one-row select of a blob, stepped and copied
/// through the driver. Its milliseconds, or -1 (said on stderr) when it read another size.
inline double TimeBlobSelect(TDLSQLiteDatabase &database, const char *sql, qint64 expectedBytes)
{
    TSQLite3Driver &driver = *database.SQLite3Driver();
    sqlite3_stmt *stmt = nullptr;
    driver.sqlite3_prepare_v2(database.Handle(), sql, -1, &stmt, nullptr);
    QElapsedTimer timer;
    timer.start();
    driver.sqlite3_step(stmt);
    const QByteArray bytes(static_cast<const char *>(driver.sqlite3_column_blob(stmt, 0)),
                           driver.sqlite3_column_bytes(stmt, 0));
    const double ms = timer.nsecsElapsed() / 1e6;
    driver.sqlite3_finalize(stmt);
    if (bytes.size() == expectedBytes)
        return ms;
    std::fprintf(stderr, "the select read %lld bytes\n", qint64(bytes.size()));
    return -1;
}

} // namespace Tallowin::Bench
